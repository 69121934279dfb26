#pragma once
// The select-names dialog: picks people from the People table (and, where
// the caller allows it, placeholders for a work request's person fields)
// into a recipient box. SelectNames makes one for each use.

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TDlgButtonPanel;
class TQuorAddrBox;
class TQuorListView;

class TSelNamesForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelNamesForm(QWidget* Parent = nullptr);
    ~TSelNamesForm() override;

    // TSelNamesRules::RolePlaceholders and MailColumn bits.
    unsigned Flags() const { return flags_; }
    void SetFlags(unsigned Value) { flags_ = Value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int Value) { helpContext_ = Value; }

    // Fills the list: placeholders, columns, the active people; sizes the columns.
    void FormShow();
    // Sizes the columns to the list's client width.
    void SizeNames();
    // Adds the selected entry to the box, or refuses a person without mail.
    void AddbuttonClick();
    void NamesViewChange();
    void HelpButtonClick();

    TQuorListView* NamesView;
    QPushButton* Addbutton;
    QLabel* ToLabel;
    TQuorAddrBox* QuorAddrBox;
    TDlgButtonPanel* DlgButtonPanel1;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddRoleItem(const QString& Field);
    void AddPersonItem();

    unsigned flags_ = 0;
    int helpContext_ = 0;
    bool filled_ = false;
};

// Lets the user choose recipients for AddrBox; AddrBox takes the dialog's
// box when it ends with OK and stays as it was otherwise. Returns the
// dialog's result.
int SelectNames(TQuorAddrBox& AddrBox, unsigned Flags, int HelpContext);
