#pragma once
// The user options dialog ("User Setup"): a person's password, tab
// source, mail, templates, notification choices and hints, and for people
// with the "Edit Rules" right the defaults for all users and the shared
// notification rules. Its decisions live in TOptsState and TNotifPageState;
// the notices page's handlers are in OptsNotifPage.cpp.
//
// OK checks everything first and then stores the person's People fields
// in one post, inside the one locked write of the shared settings file, so
// a failure leaves both as they were.

#include "views/options/NotifPageState.h"
#include "views/options/OptsState.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;
class TFilterTable;
class TInfoGrid;
class TQuorAddrBox;

class TOptsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptsForm(QWidget* Parent = nullptr);
    ~TOptsForm() override;

    // Loads the person (UserID, or the logged-in user when empty) from
    // People and shows the dialog modally. OwnSettings: opened for the
    // session (the record is posted and the session reloaded on OK);
    // otherwise the record is left in edit mode for the caller. False when
    // the person was not found ("Invalid Login") or the dialog was cancelled.
    bool ShowForUser(TDataSet& People, const QString& UserID, bool OwnSettings);
    // Loads without showing (ShowForUser's first steps); false when the
    // person was not found.
    bool LoadForUser(TDataSet& People, const QString& UserID, bool OwnSettings);
    // The work-request table the notification rules test; the main
    // window's when none is set before loading.
    void SetLogTable(TFilterTable* Table) { logTable_ = Table; }
    // Set on OK when the logged-in user's tab file or tab source changed.
    bool TabProfileChanged = false;

    const TOptsState& State() const { return state_; }
    const TNotifPageState& NotifState() const { return notif_; }

    // Handlers.
    void ItemListChange();
    void EditChange();
    void ClearButtonClick();
    void ProfileRadioClick();
    void LoadButtonClick();
    void SaveButtonClick();
    void DefaultMailButtonClick();
    void DefaultTemplateButtonClick();
    // Stores and closes; false when a check failed (the dialog stays).
    bool OKButtonClick();
    void HelpButtonClick();
    // Applies the access rules and the change state to the controls.
    void UpdateControls();

    // Notices page.
    void NewNotifBtnClick();
    void ModNotifBtnClick();
    void RemNotifBtnClick();
    void MoveUpBtnClick();
    void MoveDownBtnClick();
    void NotifListViewChange(QTreeWidgetItem* Item);
    void SelectRecipients(TQuorAddrBox& AddrBox);
    // The columns "Subject" and "Condition" share the list's width.
    void SizeListView();
    // Entering the rule list with no selection selects its first rule;
    // entering the category list, a check box of the page or a dialog
    // button drops the selection.
    void ComNotifListViewEnter();
    void ClearListViewFocus();

    QListWidget* ItemList;
    QStackedWidget* Notebook;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;
    // Password
    QLineEdit* newPass;
    QLineEdit* NewPassConfirm;
    QPushButton* ClearPassButton;
    // Tab settings
    QLabel* TabSourceLabel;
    QRadioButton* DefaultRadio;
    QRadioButton* PrivateRadio;
    QRadioButton* FileRadio;
    QLineEdit* ProfilePath;
    QPushButton* LoadButton;
    QPushButton* SaveButton;
    // Mail
    QCheckBox* PrivateMailCheck;
    QComboBox* EmailCombo;
    QComboBox* NotifyCombo;
    QLineEdit* SMTPServerEdit;
    QComboBox* SMTPEncCombo;
    QPushButton* DefaultMailButton;
    // Notices
    QCheckBox* SendNotificationBox;
    QCheckBox* UseCommonBox;
    QTreeWidget* ComNotifListView;
    QPushButton* NewComNotifBtn;
    QPushButton* ModComNotifBtn;
    QPushButton* RemComNotifBtn;
    QPushButton* MoveUpBtn;
    QPushButton* MoveDownBtn;
    // Templates
    QCheckBox* PrivateTemplateCheck;
    QComboBox* PrintTempCombo;
    QComboBox* MailTempCombo;
    QCheckBox* SendMailImagesBox;
    QCheckBox* ForceMailAttachBox;
    QComboBox* NotifyTempCombo;
    QCheckBox* SendNotifyImagesBox;
    QCheckBox* ForceNotifyAttachBox;
    QPushButton* DefaultTemplateButton;
    // Hints
    QCheckBox* ToolHintCheck;
    QCheckBox* FieldHintCheck;
    QCheckBox* LongHintCheck;
    // The defaults of the mail and template pages.
    TInfoGrid* DefaultsGrid;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* makePasswordPage();
    QWidget* makeTabPage();
    QWidget* makeMailPage();
    QWidget* makeNotifPage();
    QWidget* makeTemplatesPage();
    QWidget* makeHintPage();
    bool locatePerson();
    void showSettings();
    void readControls();
    void fillDefaultsGrid();
    // Notices page.
    void loadNotifications();
    void fillNotifList(int Select);
    void markNotifModified(bool RulesEdited);
    void setupNotifFocus();
    void setCategoryIcons();
    QString conditionText(const TQuorNotify& Rule) const;
    QStringList validNames();

    TOptsState state_;
    TNotifPageState notif_;
    TNotifyRules items_;   // the page's rule copies, in list order
    QStringList roleNames_;
    QStringList validNames_;
    TDataSet* people_ = nullptr;
    TFilterTable* logTable_ = nullptr;
    QString userID_;
    bool ownSettings_ = false;
    bool isOwnRecord_ = false;
    bool loading_ = false;
};

// Installs the dialog as the main window's "&Options..." command.
void InstallUserOptions();
