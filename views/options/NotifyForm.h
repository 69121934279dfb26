#pragma once
// The notification editor: one mail notification rule's subject, title
// flag, recipients and condition. Its decisions live in TNotifyEditState.

#include "views/options/NotifyEditState.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDlgButtonPanel;
class TFilterTable;
class TQuorAddrBox;
class TQuorCondition;
class TQuorNotify;

// Shows the name picker on the recipient box.
using TSendToEvent = std::function<void(TQuorAddrBox& AddrBox)>;

class TNotifyForm : public QDialog {
    Q_OBJECT
public:
    // Rule: the rule to edit, or null for a new one. Table: the work-request
    // table the conditions test. RoleNames: "label=field" lines.
    TNotifyForm(QWidget* Owner, TQuorNotify* Rule, TFilterTable* Table, bool CanEdit, TSendToEvent SendTo,
                QStringList ValidNames, QStringList RoleNames);
    ~TNotifyForm() override;

    void SetButtons();
    void AddClick();
    void ModifyButtonClick();
    void RemoveFilter();
    void ClearButtonClick();
    void SendToBtnClick();
    // Checks the recipients and writes the rule; false keeps the dialog open.
    bool OKButtonClick();
    // The rule OK wrote (the one passed in, or a new one owned by the caller).
    std::unique_ptr<TQuorNotify> TakeNewRule();

    // Drag and drop (see TNotifyEditState::DropFor): what dropping from
    // Source at Pos of Target would do, and doing it; false when nothing.
    bool CanDrop(QWidget* Target, QWidget* Source, const QPoint& Pos) const;
    bool DropOn(QWidget* Target, QWidget* Source, const QPoint& Pos);
    // Entering any control but the field list and "A&dd Condition" drops
    // the field selection.
    void ClearFieldListItem();

    QLineEdit* SubjectEdit;
    QCheckBox* AppendTitleCheck;
    QPushButton* SendToBtn;
    TQuorAddrBox* MailToMemo;
    QListWidget* FieldList;
    TQuorCondition* QuorCondition;
    QPushButton* AddButton;
    QPushButton* ModifyButton;
    QPushButton* RemoveButton;
    QPushButton* ClearButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildWidgets(const QStringList& RoleNames);
    void buildButtons(QHBoxLayout* conditionButtons, QHBoxLayout* bottom);
    // Shows the rule's subject, addresses and conditions, and the table's
    // fields to pick from; only an editor may change them.
    void loadRule(TQuorNotify* Rule, TFilterTable* Table, bool CanEdit);
    void setupDragDrop();
    TNotifyEditState::Drop dropFor(QWidget* Target, QWidget* Source, const QPoint& Pos) const;
    int lineAt(const QPoint& Pos) const;

    TNotifyEditState state_;
    TQuorNotify* rule_;
    TFilterTable* table_;
    TSendToEvent sendTo_;
    QStringList validNames_;
    bool conditionsChanged_ = false;
    std::unique_ptr<TQuorNotify> newRule_;
};

// Edits Rule (null: a new rule) modally. Returns Rule, changed in place,
// or a new rule the caller owns through NewRule; null on Cancel.
TQuorNotify* EditNotification(QWidget* Owner, TQuorNotify* Rule, TFilterTable* Table, bool CanEdit,
                              const TSendToEvent& SendTo, const QStringList& ValidNames,
                              const QStringList& RoleNames, std::unique_ptr<TQuorNotify>& NewRule);
