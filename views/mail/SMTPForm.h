#pragma once
// The "Mail Message" window: the user completes a prepared message
// (recipients, subject, text, attachments) and sends it through SMTP. Its
// decisions live in TSMTPFormLogic; this class wires the controls to it.

#include "SMTPFormLogic.h"

#include "controls/forms/QuorForm.h"

#include <QPointer>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTreeWidgetItem;
class TButtonPanel;
class TQuorAddrBox;
class TQuorEdit;
class TQuorListView;
class TQuorMemo;
class TSpeedBtn;

namespace kest::mail {
class TSmtpClient;
}

class TSMTPForm : public TQuorForm {
    Q_OBJECT
public:
    explicit TSMTPForm(QWidget* parent = nullptr);
    ~TSMTPForm() override;

    // Shows the window modally until it closes (tests replace how, with
    // ViewSeams::RunMailWindow); ModalResult afterwards.
    int ShowModal();
    // QDialog::Accepted once the message went out, else Rejected.
    int ModalResult() const { return modalResult_; }

    // Attaches a file: the path to the list, an item with its name.
    void AddAttachment(const QString& Path);
    void SendButtonClick();
    void CancelButtonClick();
    void AttachButtonClick();
    void DeletedAttachment1Click();
    void CCClick(QAction* Item);
    void MailToClick(TQuorAddrBox* Box);
    // Files dropped on the window.
    void DropFiles(const QStringList& Files);

    const TSMTPFormLogic& Logic() const { return logic_; }
    kest::mail::TSmtpClient& SmtpClient() { return *msSMTP1; }

    TButtonPanel* ToolPanel;
    TSpeedBtn* SendButton;
    TSpeedBtn* CancelButton;
    TSpeedBtn* AttachButton;
    TSpeedBtn* CutButton;
    TSpeedBtn* CopyButton;
    TSpeedBtn* PasteButton;
    QWidget* SendInfoPanel;
    QPushButton* SendToBtn;
    QPushButton* CCBtn;
    QPushButton* BCCBtn;
    TQuorAddrBox* ToEdit;
    TQuorAddrBox* CCEdit;
    TQuorAddrBox* BCCEdit;
    QLabel* SubjectLabel;
    TQuorEdit* SubjectEdit;
    TQuorMemo* BodyMemo;
    TQuorListView* ListView1;
    QStatusBar* StatusPanel1;
    QLabel* StatusText;
    QProgressBar* ProgressBar1;
    QAction* Send1;
    QAction* Cancel1;
    QAction* Attach1;
    QAction* DeletedAttachment1;
    QAction* Close1;
    QAction* Undo1;
    QAction* Cut1;
    QAction* Copy1;
    QAction* Paste1;
    QAction* SelectAll1;
    QAction* LargeButtons1;
    QAction* CC1;
    QAction* BCC1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void applyState();
    void layoutRows();
    // An item for the attachment at Path: its name and the file's icon.
    void addItem(const QString& Path);

    TSMTPFormLogic logic_;
    std::unique_ptr<kest::mail::TSmtpClient> msSMTP1;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    int modalResult_ = 0;
};
