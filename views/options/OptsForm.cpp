/*
 * Shows and runs the dialog that edits one person's password, tabs, mail, notifications, templates
 * and hints. LoadForUser copies the person's record into state_, and showSettings puts that into
 * the controls. From then on an edit goes through EditChange: readControls copies the controls
 * back into state_ and notif_, and UpdateControls enables what these two allow. The record itself
 * stays untouched until OKButtonClick, which validates first and then writes the changed fields
 * through people_, the dataset kept by LoadForUser. InstallUserOptions hands the rest of the
 * client two functions that open the form, one for another person's record and one for the login's
 * own.
 */
#include "OptsForm.h"

#include "client/app/ClientSeams.h"
#include "client/app/ClientState.h"
#include "client/app/StartupConfig.h"
#include "client/app/UserSession.h"
#include "client/app/WindowMessages.h"
#include "client/app/MenuUtil.h"
#include "client/lookups/LookupForm.h"
#include "client/main/PevForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "controls/grid/InfoGrid.h"
#include "data/services/MsgBox.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotify.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "views/templates/PrintDetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The object name matters beyond styling: OKButtonClick finds the control to focus with findChild
// and a name, so renaming a control can lose that focus. The parent owns the button.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// With an empty list the combo's index is -1, which readControls takes as nothing to store.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// The combo's item equal to Name ignoring case, or none.
void selectName(QComboBox* Combo, const QString& Name)
{
    // findText gives -1 for a name that is not listed, and index -1 leaves the combo blank.
    // readControls then keeps the stored name, so a template missing from the folder is not
    // silently replaced by another one.
    Combo->setCurrentIndex(Combo->findText(Name, Qt::MatchFixedString));
}

// Removes the first ampersand, the shortcut mark of a caption: "Force &Attachment" gives "Force
// Attachment". Without one, indexOf is -1 but the length is 0, so nothing is removed.
QString withoutAmpersand(QString text)
{
    return text.remove(text.indexOf(u'&'), text.contains(u'&') ? 1 : 0);
}

} // namespace

// The order matters: controls are built and the template combos filled before any signal is
// connected, so filling them runs no handler. The last step selects a row and thereby runs
// ItemListChange, which needs all pages and the notification list to exist.
TOptsForm::TOptsForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("OptsForm"));
    setWindowTitle(QStringLiteral("User Setup"));
    ItemList = new QListWidget(this);
    ItemList->setObjectName(QStringLiteral("ItemList"));
    ItemList->addItems(TOptsState::CategoryCaptions());
    ItemList->setFixedWidth(130);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    // One grid serves both the mail and the templates page. It starts as a child of the form, and
    // fillDefaultsGrid moves it to the page being shown.
    DefaultsGrid = new TInfoGrid(this);
    DefaultsGrid->setObjectName(QStringLiteral("DefaultsGrid"));
    // The page's layout sets the grid's width: the values take what the
    // captions leave.
    DefaultsGrid->horizontalHeader()->setStretchLastSection(true);
    // The pages must be added in the order of CategoryCaptions: ItemListChange uses the list's row
    // directly as the page index, and fillDefaultsGrid compares that index with TOptsState's page
    // constants.
    Notebook->addWidget(makePasswordPage());
    Notebook->addWidget(makeTabPage());
    Notebook->addWidget(makeMailPage());
    Notebook->addWidget(makeNotifPage());
    Notebook->addWidget(makeTemplatesPage());
    Notebook->addWidget(makeHintPage());

    OKButton = button(this, "OKButton", QStringLiteral("OK"));
    CancelButton = button(this, "CancelButton", QStringLiteral("Cancel"));
    HelpButton = button(this, "HelpButton", QStringLiteral("&Help"));
    OKButton->setDefault(true);
    auto* frame = new QHBoxLayout;
    frame->addWidget(ItemList);
    frame->addWidget(Notebook, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frame, 1);
    layout->addLayout(buttons);
    resize(600, 460);

    // The three combos offer the same files. Adding items to an empty combo selects its first one,
    // which would run EditChange if the combos were already connected.
    QStringList templates;
    TPrintDetail::ListTemplateFiles(templates, clientState().PrintTemplateDir);
    for (QComboBox* c : {PrintTempCombo, MailTempCombo, NotifyTempCombo}) {
        c->addItems(templates);
    }

    connect(ItemList, &QListWidget::currentRowChanged, this, [this] { ItemListChange(); });
    // The dialog closes only when OKButtonClick returns true. After a failed check or a failed
    // store it stays open with the user's input intact.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (OKButtonClick()) {
            accept();
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
    // textChanged, currentIndexChanged and toggled also fire when code sets the control, so
    // showSettings holds EditChange off with loading_.
    for (QLineEdit* e : {newPass, NewPassConfirm, ProfilePath, SMTPServerEdit}) {
        connect(e, &QLineEdit::textChanged, this, [this] { EditChange(); });
    }
    for (QComboBox* c : {EmailCombo, NotifyCombo, SMTPEncCombo, PrintTempCombo, MailTempCombo, NotifyTempCombo}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { EditChange(); });
    }
    for (QCheckBox* c : {PrivateMailCheck, PrivateTemplateCheck, SendMailImagesBox, ForceMailAttachBox,
                         SendNotifyImagesBox, ForceNotifyAttachBox, ToolHintCheck, FieldHintCheck, LongHintCheck,
                         SendNotificationBox, UseCommonBox}) {
        connect(c, &QCheckBox::toggled, this, [this] { EditChange(); });
    }
    // clicked is emitted for the user's click but not for setChecked, so showSettings can set
    // these buttons without ProfileRadioClick changing TabType.
    for (QRadioButton* r : {DefaultRadio, PrivateRadio, FileRadio}) {
        connect(r, &QRadioButton::clicked, this, [this] { ProfileRadioClick(); });
    }
    connect(ClearPassButton, &QPushButton::clicked, this, [this] { ClearButtonClick(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(DefaultMailButton, &QPushButton::clicked, this, [this] { DefaultMailButtonClick(); });
    connect(DefaultTemplateButton, &QPushButton::clicked, this, [this] { DefaultTemplateButtonClick(); });
    setupNotifFocus();
    setCategoryIcons();
    // The list has no current row until now, so this emits currentRowChanged and sets up the first
    // page. No person is loaded yet; LoadForUser refreshes title and controls later.
    ItemList->setCurrentRow(0);
}

TOptsForm::~TOptsForm() = default;

QWidget* TOptsForm::makePasswordPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PasswordPage"));
    newPass = new QLineEdit(page);
    newPass->setObjectName(QStringLiteral("newPass"));
    NewPassConfirm = new QLineEdit(page);
    NewPassConfirm->setObjectName(QStringLiteral("NewPassConfirm"));
    for (QLineEdit* e : {newPass, NewPassConfirm}) {
        e->setEchoMode(QLineEdit::Password);
    }
    ClearPassButton = button(page, "ClearButton", QStringLiteral("C&lear Password"));
    auto* form = new QFormLayout;
    // Given a text, addRow makes the label and ties it to the field as its buddy, which is what
    // makes the ampersand's shortcut move the focus there.
    form->addRow(QStringLiteral("&New Password:"), newPass);
    form->addRow(QStringLiteral("&Confirm Password:"), NewPassConfirm);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(ClearPassButton, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

QWidget* TOptsForm::makeTabPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSettingsPage"));
    TabSourceLabel = new QLabel(page);
    TabSourceLabel->setObjectName(QStringLiteral("TabSourceLabel"));
    // The three radio buttons exclude one another because they share the page as parent; moving
    // one into a container of its own would break that.
    DefaultRadio = new QRadioButton(QStringLiteral("&Default Tabs"), page);
    PrivateRadio = new QRadioButton(QStringLiteral("&Private Tabs"), page);
    FileRadio = new QRadioButton(QStringLiteral("Tabs &File:"), page);
    DefaultRadio->setObjectName(QStringLiteral("DefaultRadio"));
    PrivateRadio->setObjectName(QStringLiteral("PrivateRadio"));
    FileRadio->setObjectName(QStringLiteral("FileRadio"));
    ProfilePath = new QLineEdit(page);
    ProfilePath->setObjectName(QStringLiteral("ProfilePath"));
    LoadButton = button(page, "LoadButton", QStringLiteral("&Load from File"));
    SaveButton = button(page, "SaveButton", QStringLiteral("&Save to File"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(FileRadio);
    fileRow->addWidget(ProfilePath, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(TabSourceLabel);
    layout->addWidget(DefaultRadio);
    layout->addWidget(PrivateRadio);
    layout->addLayout(fileRow);
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(LoadButton);
    fileButtons->addWidget(SaveButton);
    fileButtons->addStretch();
    layout->addLayout(fileButtons);
    layout->addStretch();
    return page;
}

QWidget* TOptsForm::makeMailPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("MailSetupPage"));
    PrivateMailCheck = check(page, "PrivateMailCheck", QStringLiteral("Use &Private Settings"));
    // The order of the items is the stored value: the index is MailType itself, so 0 is disabled,
    // 1 MAPI and 2 SMTP. New kinds can only go at the end without changing the meaning of stored
    // settings.
    EmailCombo = combo(page, "EmailCombo",
                       {QStringLiteral("Mail Disabled"), QStringLiteral("MAPI Mail"), QStringLiteral("SMTP Mail")});
    // There is no disabled entry here, so the index is one less than NotifyType: MAPI is index 0
    // and type 1, SMTP is index 1 and type 2.
    NotifyCombo = combo(page, "NotifyCombo", {QStringLiteral("MAPI Mail"), QStringLiteral("SMTP Mail")});
    SMTPServerEdit = new QLineEdit(page);
    SMTPServerEdit->setObjectName(QStringLiteral("SMTPServerEdit"));
    SMTPEncCombo = combo(page, "SMTPEncCombo", {QStringLiteral("MIME"), QStringLiteral("UU-Encode")});
    DefaultMailButton = button(page, "DefaultMailButton", QStringLiteral("Set as &Default for All Users"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Email Type:"), EmailCombo);
    form->addRow(QStringLiteral("&Notification Type:"), NotifyCombo);
    form->addRow(QStringLiteral("SMTP &Server:"), SMTPServerEdit);
    form->addRow(QStringLiteral("SMTP En&coding:"), SMTPEncCombo);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(PrivateMailCheck);
    layout->addLayout(form);
    layout->addWidget(DefaultMailButton, 0, Qt::AlignLeft);
    // fillDefaultsGrid inserts the grid right before the layout's last item. The label must
    // therefore stay next to last and the stretch last, here and on the templates page.
    layout->addWidget(new QLabel(QStringLiteral("Default Settings:"), page));
    layout->addStretch();
    return page;
}

QWidget* TOptsForm::makeTemplatesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TemplatesPage"));
    PrivateTemplateCheck = check(page, "PrivateTemplateCheck", QStringLiteral("Use &Private Settings"));
    // The three template combos stay empty here; the constructor fills them from the template
    // folder.
    PrintTempCombo = combo(page, "PrintTempCombo", {});
    MailTempCombo = combo(page, "MailTempCombo", {});
    NotifyTempCombo = combo(page, "NotifyTempCombo", {});
    // The captions of these four boxes also appear in the defaults grid, with their ampersand
    // removed, so a new wording shows up in both places.
    SendMailImagesBox = check(page, "SendMailImagesBox", QStringLiteral("&Send Images"));
    ForceMailAttachBox = check(page, "ForceMailAttachBox", QStringLiteral("&Force Attachment"));
    SendNotifyImagesBox = check(page, "SendNotifyImagesBox", QStringLiteral("Send &Images"));
    ForceNotifyAttachBox = check(page, "ForceNotifyAttachBox", QStringLiteral("Force &Attachment"));
    DefaultTemplateButton = button(page, "DefaultTemplateButton", QStringLiteral("Set as &Default for All Users"));
    auto* mailFlags = new QHBoxLayout;
    mailFlags->addWidget(SendMailImagesBox);
    mailFlags->addWidget(ForceMailAttachBox);
    auto* notifyFlags = new QHBoxLayout;
    notifyFlags->addWidget(SendNotifyImagesBox);
    notifyFlags->addWidget(ForceNotifyAttachBox);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("P&rint Template:"), PrintTempCombo);
    form->addRow(QStringLiteral("&Mail Template:"), MailTempCombo);
    form->addRow(QString(), mailFlags);
    form->addRow(QStringLiteral("&Notify Template:"), NotifyTempCombo);
    form->addRow(QString(), notifyFlags);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(PrivateTemplateCheck);
    layout->addLayout(form);
    layout->addWidget(DefaultTemplateButton, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("Default Settings:"), page));
    layout->addStretch();
    return page;
}

QWidget* TOptsForm::makeHintPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("HintPage"));
    ToolHintCheck = check(page, "ToolHintCheck", QStringLiteral("Show &Toolbar Popup Hints"));
    FieldHintCheck = check(page, "FieldHintCheck", QStringLiteral("Show &Window Popup Hints"));
    LongHintCheck = check(page, "LongHintCheck", QStringLiteral("Display &Long Hints"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ToolHintCheck);
    layout->addWidget(FieldHintCheck);
    layout->addWidget(LongHintCheck);
    layout->addStretch();
    return page;
}

// Puts people_ on the record of userID_. When the current row already has that name, found in the
// first field and compared without case, the dataset is not moved, so a record being edited stays
// current. That test does not look at fld_Inactive; the search does, and accepts only records
// where it is 0.
bool TOptsForm::locatePerson()
{
    TField* first = people_->Fields(0);
    if (first->AsString().compare(userID_, Qt::CaseInsensitive) == 0) {
        return true;
    }
    // The person's active record.
    return people_->Locate(fld_Name + u';' + fld_Inactive, QVariantList{userID_, 0}, loCaseInsensitive);
}

// Loads a person into the form and returns false, after a message, when there is no such record.
// The form keeps a pointer to People, so the dataset must outlive it. OwnSettings decides later
// whether OK posts the record or leaves it in edit mode for the caller.
bool TOptsForm::LoadForUser(TDataSet& People, const QString& UserID, bool OwnSettings)
{
    people_ = &People;
    ownSettings_ = OwnSettings;
    // An empty UserID stands for the person logged in.
    userID_ = UserID.isEmpty() ? programState().LoginInfo.UserID : UserID;
    // A dataset in edit or insert state holds unsaved changes of the caller, so it is not
    // refreshed then.
    if (People.State() != dsEdit && People.State() != dsInsert) {
        People.Refresh();
    }
    const bool found = locatePerson();
    if (!found) {
        ShowMsgBox(QStringLiteral("Invalid Login"), QStringLiteral("Invalid Login: ") + userID_, mtError, 0, mbOK);
        return false;
    }
    // The upper-case form is what the title and the messages show. Lookups are unaffected, as
    // locatePerson ignores case.
    userID_ = userID_.toUpper();
    isOwnRecord_ = userID_.compare(programState().LoginInfo.UserID, Qt::CaseInsensitive) == 0;
    auto* pev = qobject_cast<TPevForm*>(clientState().PevForm.data());
    // Taken from the main window once and then kept; it stays null while there is no main window.
    if (logTable_ == nullptr && pev != nullptr) {
        logTable_ = &pev->LogTable;
    }

    // Rights() is a set of bits. Setting defaults needs the EditRules bit, while any bit at all
    // gives the group rights.
    state_.CanSetDefaults = (programState().Permissions.Rights() & TQuorPermission::EditRules) != 0;
    state_.GroupHasRights = programState().Permissions.Rights() != 0;
    int peopleLevel = 0;
    if (sharedLookupCache()) {
        if (TQuorTableCache* cache = sharedLookupCache()->GetTableCache(tblPeople)) {
            peopleLevel = cache->AccessLevel();
        }
    }
    // One of three grounds is enough: the right to set defaults, a level no lower than the people
    // table's, or being the person concerned. With the table at level 5, a login of level 3
    // without EditRules may edit only its own record.
    state_.MayEdit = state_.CanSetDefaults || programState().Permissions.Level() >= peopleLevel || isOwnRecord_;
    // Only a TTable can report being read-only here; any other dataset counts as writable.
    auto* table = dynamic_cast<TTable*>(&People);
    state_.PeopleReadOnly = table != nullptr && table->ReadOnly();
    state_.MailEnabled = clientState().MailEnabled;
    // Locks the password of someone whose group ranks above the login's. The comparison is strict:
    // at login level 3 a person of level 4 is locked, one of level 3 is not. One's own password is
    // never locked by this, nor that of a record without the group field.
    const TField* group = People.FindField(fld_Perm);
    state_.PasswordLocked = !isOwnRecord_ && group != nullptr
        && programState().Permissions.GetGroupLevel(group->AsString()) > programState().Permissions.Level();

    // A snapshot of the stored values. OKButtonClick compares its results with state_.Person() and
    // so writes the settings and the profile type only when they differ.
    OptsPerson person;
    person.Found = true;
    person.UserID = userID_;
    person.Profile = People.FieldByName(fld_Profile)->AsString();
    person.ProfileType = People.FieldByName(fld_Profile_Type)->AsInteger();
    TField* info = People.FieldByName(fld_Profile_Info);
    person.ProfileInfo = info->AsString();
    person.ProfileInfoNull = info->IsNull();
    // The table may lack this column, so the field is looked up with FindField and tested for
    // null, and its presence is passed on separately from its text.
    TField* hash = People.FindField(fld_Password_Hash);
    person.HasPasswordField = hash != nullptr;
    person.PasswordHash = hash ? hash->AsString() : QString();
    person.LegacyPassword = People.FieldByName(fld_Password)->Value();
    person.Settings = People.FieldByName(fld_Settings)->AsString();
    state_.Load(person);
    // Must come before showSettings, which also shows the two boxes held in notif_.
    loadNotifications();
    showSettings();
    return true;
}

// Returns true only when the user confirmed and OKButtonClick succeeded. With OwnSettings false
// the record may then still hold unposted changes.
bool TOptsForm::ShowForUser(TDataSet& People, const QString& UserID, bool OwnSettings)
{
    if (!LoadForUser(People, UserID, OwnSettings)) {
        return false;
    }
    return kest::execDialog(*this) == QDialog::Accepted;
}

// Copies state_ and notif_ into the controls. loading_ must be set throughout: otherwise the first
// setter to change a control would run EditChange, and readControls would overwrite the freshly
// loaded state with controls not yet filled.
void TOptsForm::showSettings()
{
    loading_ = true;
    // The password fields start empty; nothing of a stored password is shown.
    newPass->clear();
    NewPassConfirm->clear();
    TabSourceLabel->setText(TOptsState::TabSourceText(state_.LoadedTabType()));
    DefaultRadio->setChecked(state_.TabType == 1);
    PrivateRadio->setChecked(state_.TabType == 2);
    // Any type other than 1 or 2 is shown as a file, so a type of 0 also selects this button.
    FileRadio->setChecked(state_.TabType != 1 && state_.TabType != 2);
    ProfilePath->setText(state_.ProfilePath);
    PrivateMailCheck->setChecked(state_.PrivateMail);
    EmailCombo->setCurrentIndex(state_.Mail.MailType);
    // NotifyType counts from 1 and the combo from 0. A type of 0 becomes index -1, which shows a
    // blank combo and is kept by readControls.
    NotifyCombo->setCurrentIndex(state_.Mail.NotifyType - 1);
    SMTPServerEdit->setText(state_.Mail.SMTPServer);
    SMTPEncCombo->setCurrentIndex(state_.Mail.SMTPEncoding);
    PrivateTemplateCheck->setChecked(state_.PrivateTemplates);
    selectName(PrintTempCombo, state_.Templates.PrintTemplate);
    selectName(MailTempCombo, state_.Templates.MailTemplate);
    selectName(NotifyTempCombo, state_.Templates.NotifyTemplate);
    SendMailImagesBox->setChecked(state_.Templates.MailImages);
    ForceMailAttachBox->setChecked(state_.Templates.MailAttach);
    SendNotifyImagesBox->setChecked(state_.Templates.NotifyImages);
    ForceNotifyAttachBox->setChecked(state_.Templates.NotifyAttach);
    ToolHintCheck->setChecked(state_.ToolBarHints);
    FieldHintCheck->setChecked(state_.FieldHints);
    LongHintCheck->setChecked(state_.LongHints);
    SendNotificationBox->setChecked(notif_.SendBox);
    UseCommonBox->setChecked(notif_.ReceiveBox);
    loading_ = false;
    // The row has usually not changed, so no signal comes; the direct call puts the person's name
    // in the title and refreshes the defaults and the enabled controls.
    ItemListChange();
}

// Copies the controls into state_ and notif_. The tab type is not read here, as ProfileRadioClick
// sets it, and neither is ProfileText, which LoadButtonClick sets.
void TOptsForm::readControls()
{
    state_.NewPass = newPass->text();
    state_.ConfirmPass = NewPassConfirm->text();
    // While tabs are not allowed, the loaded path stays, whatever the edit shows.
    if (state_.TabAllowed()) {
        state_.ProfilePath = ProfilePath->text();
    }
    state_.PrivateMail = PrivateMailCheck->isChecked();
    // The combos keep what was loaded while they show nothing.
    if (EmailCombo->currentIndex() >= 0) {
        state_.Mail.MailType = EmailCombo->currentIndex();
    }
    if (NotifyCombo->currentIndex() >= 0) {
        // Turns the index back into the type that counts from 1: index 1, SMTP, is stored as 2.
        state_.Mail.NotifyType = NotifyCombo->currentIndex() + 1;
    }
    state_.Mail.SMTPServer = SMTPServerEdit->text();
    if (SMTPEncCombo->currentIndex() >= 0) {
        state_.Mail.SMTPEncoding = SMTPEncCombo->currentIndex();
    }
    state_.PrivateTemplates = PrivateTemplateCheck->isChecked();
    if (PrintTempCombo->currentIndex() >= 0) {
        state_.Templates.PrintTemplate = PrintTempCombo->currentText();
    }
    if (MailTempCombo->currentIndex() >= 0) {
        state_.Templates.MailTemplate = MailTempCombo->currentText();
    }
    if (NotifyTempCombo->currentIndex() >= 0) {
        state_.Templates.NotifyTemplate = NotifyTempCombo->currentText();
    }
    state_.Templates.MailImages = SendMailImagesBox->isChecked();
    state_.Templates.MailAttach = ForceMailAttachBox->isChecked();
    state_.Templates.NotifyImages = SendNotifyImagesBox->isChecked();
    state_.Templates.NotifyAttach = ForceNotifyAttachBox->isChecked();
    state_.ToolBarHints = ToolHintCheck->isChecked();
    state_.FieldHints = FieldHintCheck->isChecked();
    state_.LongHints = LongHintCheck->isChecked();
    notif_.SendBox = SendNotificationBox->isChecked();
    notif_.ReceiveBox = UseCommonBox->isChecked();
    // Computed last, since it depends on the two boxes just read, and state_ needs it to count a
    // notification change among its own.
    state_.NotifyChanged = notif_.Changed();
}

// Common handler of the edits, combos and check boxes. The state is read before the controls are
// updated, because UpdateControls decides from state_ and not from the controls.
void TOptsForm::EditChange()
{
    if (loading_) {
        return;
    }
    readControls();
    UpdateControls();
}

// Applies the decisions of state_ and notif_ to the controls. The rules belong in their Controls
// and Enabling, not here. The text edits of the password and tab pages become read-only instead of
// disabled, so their text can still be selected.
void TOptsForm::UpdateControls()
{
    const TOptsState::Access a = state_.Controls();
    newPass->setReadOnly(!a.PasswordEdits);
    NewPassConfirm->setReadOnly(!a.PasswordEdits);
    ClearPassButton->setEnabled(a.ClearPassword);
    DefaultRadio->setEnabled(a.DefaultRadio);
    PrivateRadio->setEnabled(a.PrivateRadio);
    FileRadio->setEnabled(a.FileRadio);
    ProfilePath->setReadOnly(!a.ProfilePath);
    LoadButton->setEnabled(a.LoadButton);
    // Saving needs the main window as well, since that is what writes the session's tabs.
    SaveButton->setEnabled(a.SaveButton && qobject_cast<TPevForm*>(clientState().PevForm.data()) != nullptr);
    EmailCombo->setEnabled(a.MailCombos);
    NotifyCombo->setEnabled(a.MailCombos);
    SMTPServerEdit->setEnabled(a.SMTPControls);
    SMTPEncCombo->setEnabled(a.SMTPControls);
    DefaultMailButton->setEnabled(a.DefaultMailButton);
    PrintTempCombo->setEnabled(a.TemplateCombos);
    MailTempCombo->setEnabled(a.TemplateCombos);
    NotifyTempCombo->setEnabled(a.TemplateCombos);
    SendMailImagesBox->setEnabled(a.MailTemplateFlags);
    ForceMailAttachBox->setEnabled(a.MailTemplateFlags);
    SendNotifyImagesBox->setEnabled(a.NotifyTemplateFlags);
    ForceNotifyAttachBox->setEnabled(a.NotifyTemplateFlags);
    DefaultTemplateButton->setEnabled(a.DefaultTemplateButton);

    QTreeWidgetItem* current = ComNotifListView->currentItem();
    // In Qt the current item need not be selected. Such an item counts as none and gives -1, so
    // the buttons follow what the user sees highlighted.
    const int selected = current && current->isSelected() ? ComNotifListView->indexOfTopLevelItem(current) : -1;
    const TNotifPageState::Buttons b = notif_.Enabling(selected, ComNotifListView->topLevelItemCount());
    SendNotificationBox->setEnabled(b.SendBox);
    UseCommonBox->setEnabled(b.ReceiveBox);
    ComNotifListView->setEnabled(b.ListEditable);
    NewComNotifBtn->setEnabled(b.New);
    ModComNotifBtn->setEnabled(b.Modify);
    RemComNotifBtn->setEnabled(b.Remove);
    MoveUpBtn->setEnabled(b.MoveUp);
    MoveDownBtn->setEnabled(b.MoveDown);
    OKButton->setEnabled(a.OK);
}

// Follows the list to its page. With no current row, -1, the notebook keeps its page while title
// and controls are still refreshed. Besides the list's signal, showSettings calls it directly.
void TOptsForm::ItemListChange()
{
    const int page = ItemList->currentRow();
    if (page >= 0) {
        Notebook->setCurrentIndex(page);
    }
    setWindowTitle(TOptsState::Caption(page, userID_));
    fillDefaultsGrid();
    UpdateControls();
}

// Shows the defaults for all users, read from the system settings, on the mail and templates
// pages. Elsewhere, or without system settings, the grid is hidden. The two default buttons call
// it again after writing.
void TOptsForm::fillDefaultsGrid()
{
    const int page = Notebook->currentIndex();
    QWidget* host = Notebook->currentWidget();
    if ((page != TOptsState::MailSetupPage && page != TOptsState::TemplatesPage) || !programState().SystemSettings) {
        DefaultsGrid->hide();
        return;
    }
    // Under the "Default Settings:" label, above the page's closing stretch;
    // taken out first, so a page showing it already keeps it in its place.
    if (QLayout* shownIn = DefaultsGrid->parentWidget() ? DefaultsGrid->parentWidget()->layout() : nullptr) {
        shownIn->removeWidget(DefaultsGrid);
    }
    DefaultsGrid->setParent(host);
    // Each of the two pages has five items: check box, form, button, label and stretch. The grid
    // goes in at index 4, between label and stretch. Had it not been removed first, the count
    // would be 6 and the index wrong. The cast relies on both pages using a QVBoxLayout.
    static_cast<QVBoxLayout*>(host->layout())->insertWidget(host->layout()->count() - 1, DefaultsGrid);
    // setParent hides a widget, even when the parent stays the same, so it has to be shown again.
    DefaultsGrid->show();
    DefaultsGrid->ClearLines();
    programState().SystemSettings->UpdateFile();
    if (page == TOptsState::MailSetupPage) {
        const MailInfoType m = kest::readMailInfo(*programState().SystemSettings);
        // Values outside the combo's items fall back to the first one: a MailType of 7 shows "Mail
        // Disabled", and a NotifyType of 0, index -1, shows "MAPI Mail".
        const int mailIndex = m.MailType >= 0 && m.MailType < EmailCombo->count() ? m.MailType : 0;
        const int notifyIndex = m.NotifyType - 1 >= 0 && m.NotifyType - 1 < NotifyCombo->count() ? m.NotifyType - 1 : 0;
        DefaultsGrid->AddLine(QStringLiteral("Email Type:"), EmailCombo->itemText(mailIndex));
        DefaultsGrid->AddLine(QStringLiteral("Notification Type:"), NotifyCombo->itemText(notifyIndex));
        // The server matters when either mail or notifications go by SMTP, so both are tested;
        // notify index 1 is type 2. Otherwise both SMTP lines read "Disabled".
        const bool smtp = m.MailType == 2 || notifyIndex == 1;
        DefaultsGrid->AddLine(QStringLiteral("SMTP Server:"), smtp ? m.SMTPServer : QStringLiteral("Disabled"));
        DefaultsGrid->AddLine(QStringLiteral("SMTP Encoding:"),
                              smtp ? SMTPEncCombo->itemText(m.SMTPEncoding == 1 ? 1 : 0) : QStringLiteral("Disabled"));
    } else {
        const TemplateInfoType t = kest::readTemplateInfo(*programState().SystemSettings);
        // Joins the captions of the flags that are set, for example "[Send Images, Force
        // Attachment]". With neither set the text is empty, and the callers then add no line.
        auto flags = [](bool images, bool attach, const QCheckBox* i, const QCheckBox* a) {
            QStringList parts;
            if (images) {
                parts << withoutAmpersand(i->text());
            }
            if (attach) {
                parts << withoutAmpersand(a->text());
            }
            return parts.isEmpty() ? QString() : u'[' + parts.join(QStringLiteral(", ")) + u']';
        };
        DefaultsGrid->AddLine(QStringLiteral("Print Template:"), t.PrintTemplate);
        DefaultsGrid->AddLine(QStringLiteral("Mail Template:"), t.MailTemplate);
        const QString mailFlags = flags(t.MailImages, t.MailAttach, SendMailImagesBox, ForceMailAttachBox);
        if (!mailFlags.isEmpty()) {
            DefaultsGrid->AddLine(QString(), mailFlags);
        }
        DefaultsGrid->AddLine(QStringLiteral("Notify Template:"), t.NotifyTemplate);
        const QString notifyFlags = flags(t.NotifyImages, t.NotifyAttach, SendNotifyImagesBox, ForceNotifyAttachBox);
        if (!notifyFlags.isEmpty()) {
            DefaultsGrid->AddLine(QString(), notifyFlags);
        }
    }
    DefaultsGrid->SizeColumns(true);
    // frameWidth is the width of one side, so it is added twice, for top and bottom: a height of
    // 100 with a frame of 1 becomes 102.
    DefaultsGrid->setFixedHeight(DefaultsGrid->height() + 2 * DefaultsGrid->frameWidth());
    DefaultsGrid->show();
}

// Only notes the wish to clear the password; the record changes when OK is pressed, and Cancel
// drops it.
void TOptsForm::ClearButtonClick()
{
    const int answer = ShowMsgBox(QStringLiteral("Confirm Remove Password"),
                                  QStringLiteral("Clear password for ") + userID_ + u'?', mtConfirmation, 0,
                                  mbYes | mbNo | mbCancel);
    if (answer == 6) {
        state_.PasswordCleared = true;
        // Clearing a filled edit already runs EditChange, so the flag is set before. The explicit
        // call below is for edits that were empty, which emit nothing.
        newPass->clear();
        NewPassConfirm->clear();
        EditChange();
    }
}

void TOptsForm::ProfileRadioClick()
{
    // Gives 1 for default, 2 for private and 3 for a file. It is set before EditChange, because
    // readControls leaves TabType alone and UpdateControls depends on it.
    state_.TabType = DefaultRadio->isChecked() ? 1 : PrivateRadio->isChecked() ? 2 : 3;
    EditChange();
}

// Lets the user pick a tab file and puts its path in the edit. Nothing reaches the record until
// OK.
void TOptsForm::LoadButtonClick()
{
    QFileDialog dialog(this, QStringLiteral("Load Tab Settings"), ProfilePath->text(),
                       QStringLiteral("Tab Settings (*.qkp)"));
    dialog.setDefaultSuffix(QStringLiteral("qkp"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (kest::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString name = dialog.selectedFiles().constFirst();
    QFile file(name);
    if (!file.exists()) {
        ShowMsgBox(QStringLiteral("File Not Found"), QStringLiteral("File not found: ") + name, mtInformation, 0,
                   mbOK);
        return;
    }
    ProfilePath->setText(name);
    // Only private tabs take over the file's contents, to be stored in the record itself. For the
    // other types the path is all that is taken.
    if (state_.TabType == 2 && file.open(QIODevice::ReadOnly)) {
        state_.ProfileText = QString::fromUtf8(file.readAll());
    }
    // Needed although setText may already have run it: choosing the same path again emits no
    // signal, and ProfileText was set only after that signal.
    EditChange();
}

// Writes the tabs of the running session to a file, not the ProfileText of the person shown.
void TOptsForm::SaveButtonClick()
{
    // The main window holds the session's tabs and writes them.
    auto* pev = qobject_cast<TPevForm*>(clientState().PevForm.data());
    // The same two conditions that UpdateControls uses for the button.
    if (pev == nullptr || !state_.Controls().SaveButton) {
        return;
    }
    TQuorSavedlg dialog(this);
    dialog.setWindowTitle(QStringLiteral("Save Tab Settings"));
    dialog.setNameFilter(QStringLiteral("Tab Settings (*.qkp)"));
    dialog.SetFileExtensions({QStringLiteral(".qkp")});
    dialog.selectFile(ProfilePath->text());
    if (!dialog.Execute()) {
        return;
    }
    const QString name = dialog.FileName();
    if (pev->WriteTabSettings(name)) {
        ShowMsgBox(QStringLiteral("Tab Settings Saved"), QStringLiteral("Tab settings saved to: ") + name,
                   mtInformation, 0, mbOK);
    }
}

// Stores the mail settings now on screen as the default for all users. This happens at once and
// apart from the person's record, so a later Cancel does not undo it.
void TOptsForm::DefaultMailButtonClick()
{
    if (!state_.CanSetDefaults || !programState().SystemSettings) {
        return;
    }
    readControls();
    // One locked, atomic change of the shared file: other clients' keys stay.
    programState().SystemSettings->WriteAll(
        [&] { TOptsState::WriteMail(*programState().SystemSettings, state_.Mail); });
    // Reads the defaults back, so the grid shows what was just stored.
    fillDefaultsGrid();
}

// The counterpart of DefaultMailButtonClick for the templates, equally immediate and independent
// of OK and Cancel.
void TOptsForm::DefaultTemplateButtonClick()
{
    if (!state_.CanSetDefaults || !programState().SystemSettings) {
        return;
    }
    readControls();
    programState().SystemSettings->WriteAll(
        [&] { TOptsState::WriteTemplates(*programState().SystemSettings, state_.Templates); });
    fillDefaultsGrid();
}

void TOptsForm::HelpButtonClick()
{
    ShowWhatsThisHelp(TOptsState::HelpContext(Notebook->currentIndex()));
}

// Checks and stores the options; the result tells whether the dialog may close. The order is
// fixed: read, check, ask, compute the new values, write them, and only after a successful write
// update the running session.
bool TOptsForm::OKButtonClick()
{
    readControls();
    // With nothing changed the dialog closes without touching the record.
    if (!state_.SettingsChanged()) {
        return true;
    }
    // The dataset belongs to the caller and may have moved since loading, so the person is located
    // again before anything is written to the current row.
    if (!locatePerson()) {
        ShowMsgBox(QStringLiteral("Error"), QStringLiteral("Cannot find user in people table: ") + userID_, mtError, 0,
                   mbOK);
        return false;
    }
    // Every check before anything is stored.
    if (const auto problem = state_.Validate()) {
        // The page is switched before the focus is set, so that the control is visible. A negative
        // page leaves the current one, and a name that findChild does not know leaves the focus
        // alone.
        if (problem->Page >= 0) {
            ItemList->setCurrentRow(problem->Page);
        }
        if (QWidget* focus = findChild<QWidget*>(problem->Focus)) {
            focus->setFocus();
        }
        ShowMsgBox(problem->Caption, problem->Text, mtError, 0, mbOK);
        return false;
    }

    const QString question = state_.NotNetworkedQuestion();
    // No question means nothing to confirm. Any answer but 1 returns to the dialog with nothing
    // stored.
    if (!question.isEmpty() && ShowMsgBox(QStringLiteral("Not Networked File"), question, mtConfirmation, 0,
                                          mbOK | mbCancel) != 1) {
        return false;
    }

    // Both flags are taken before writing and used after it as well, for the error caption and for
    // telling the windows.
    const bool notifyChanged = notif_.Changed();
    const bool hintsChanged = state_.HintsChanged();
    const QString settings = state_.SettingsText([&](TIniMemo& doc) {
        if (notifyChanged) {
            TNotifPageState::SaveUserChoices(doc, notif_.ReceiveBox, items_);
        }
    });
    // Empty when the password is to stay as it is, in which case storePeople leaves both password
    // fields alone.
    const std::optional<TOptsState::PasswordWrite> password = state_.PasswordToStore();
    const QString path = state_.StoredProfilePath();
    int profileType = state_.StoredProfileType();
    if (notifyChanged) {
        QList<bool> enabled;
        for (const auto& rule : items_) {
            enabled.append(rule->Enabled);
        }
        // Clears the bit and sets it again only if the person has choices of his own, leaving the
        // other bits as they are. If bit 15 is set on type 2, the value is 32770, which the
        // conversion below turns into -32766, the same number as a signed 16-bit field holds.
        const int bit = TNotifPageState::OwnChoicesBit;
        profileType = (profileType & ~bit) | (TNotifPageState::HasOwnChoices(notif_.ReceiveBox, enabled) ? bit : 0);
    }
    // The field is a small integer: bit 15 is its sign bit.
    profileType = int(qint16(quint16(profileType & 0xFFFF)));
    const bool tabsChanged = state_.TabsChanged();

    // Tells whether the edit was begun by the caller. If so, it is neither started again here nor
    // cancelled after an error, which would throw away the caller's other changes.
    const bool wasEditing = people_->State() == dsEdit || people_->State() == dsInsert;
    // Writes only the fields that changed. It posts only for ownSettings_; otherwise the record
    // stays in edit mode.
    auto storePeople = [&] {
        if (!wasEditing) {
            people_->Edit();
        }
        // The hash replaces the older password field, which is emptied in the same edit so that
        // the two cannot disagree.
        if (password) {
            people_->FieldByName(fld_Password_Hash)->SetAsString(password->Hash);
            people_->FieldByName(fld_Password)->Clear();
        }
        if (settings != state_.Person().Settings) {
            people_->FieldByName(fld_Settings)->SetAsString(settings);
        }
        // Path and tab text describe the same choice, so they are stored together.
        if (tabsChanged) {
            people_->FieldByName(fld_Profile)->SetAsString(path);
            people_->FieldByName(fld_Profile_Info)->SetAsString(state_.ProfileText);
        }
        if (profileType != state_.Person().ProfileType) {
            people_->FieldByName(fld_Profile_Type)->SetAsInteger(profileType);
        }
        if (ownSettings_) {
            people_->Post();
        }
    };
    try {
        // Without a notification change there is nothing shared to write, and the person's record
        // is stored on its own.
        if (programState().SystemSettings && notifyChanged) {
            // The shared rules and the person's record change together: the
            // file is replaced only when the post has succeeded.
            programState().SystemSettings->WriteAll([&] {
                notif_.SaveShared(*programState().SystemSettings, items_);
                storePeople();
            });
        } else {
            storePeople();
        }
    } catch (const std::exception& e) {
        // Drops only an edit begun here, so that the record does not stay half changed and a
        // second OK starts afresh.
        if (!wasEditing && people_->State() == dsEdit) {
            people_->Cancel();
        }
        const auto* ex = dynamic_cast<const Exception*>(&e);
        // A conflict over a rule is recognised by how its message begins. Rewording that message
        // where it is raised would turn the caption into "Database Error".
        const bool conflict = ex && notifyChanged && ex->Message.startsWith(QStringLiteral("The notification rule"));
        ShowMsgBox(conflict ? TNotifPageState::ConflictCaption() : QStringLiteral("Database Error"),
                   ex ? ex->Message : QString::fromLocal8Bit(e.what()), mtError, 0, mbOK);
        return false;
    }

    // Only a change to the login's own tabs concerns the running session; another person's tabs
    // take effect in his own session.
    if (isOwnRecord_ && tabsChanged) {
        // Compared as the session will read them: a person without a tab
        // file of his own who is now given the file type still has the
        // default tabs, and keeps the tab he works in.
        const TabSource stored = SessionTabSource(path, profileType);
        // File names are compared without case, so the same path in other letters does not count
        // as a change. The callers in InstallUserOptions read this flag after the dialog closes.
        TabProfileChanged = stored.File.compare(programState().LoginInfo.ProfileFile, Qt::CaseInsensitive) != 0
            || stored.Type != programState().LoginInfo.ProfileType;
        if (ownSettings_) {
            programState().LoginInfo.TabsChanged = true;
        }
    }
    // Done after the post, so that the session takes over the stored record, and not for a record
    // that the caller has yet to save.
    if (ownSettings_ && isOwnRecord_) {
        LoadUserSession(*people_);
    }
    if (hintsChanged) {
        // The controls' routine: applies the hint options, then tells every window.
        static_cast<void (*)(int)>(NotifyQuorForms)(anHints);
    }
    return true;
}

// Has to run before the client opens either options dialog. Both functions keep the form on the
// stack, so its TabProfileChanged must be read before they return.
void InstallUserOptions()
{
    auto& seams = kest::changeClientSeams();
    // The lookup editor's People "Options...": another person's options,
    // left in edit mode for the editor to save with its own checks.
    seams.ShowPersonOptions = [](TDataSet& People, const QString& UserID, bool& TabProfileChanged) {
        TOptsForm form(TLookupForm::Instance());
        const bool confirmed = form.ShowForUser(People, UserID, false);
        // Handed back whether or not the user confirmed; the form's lifetime ends with this
        // function.
        TabProfileChanged = form.TabProfileChanged;
        return confirmed;
    };
    seams.ShowUserOptions = [] {
        // Without a people table there is no record to show, so the command does nothing.
        if (programState().LoginInfo.PeopleTable == nullptr) {
            return;
        }
        TOptsForm form(clientState().PevForm.data());
        // The empty name selects the login's own record, and true makes OK post it directly.
        form.ShowForUser(*programState().LoginInfo.PeopleTable, QString(), true);
        if (form.TabProfileChanged) {
            // OKButtonClick has set this mark for a pending change of tabs. It is taken back here
            // because the main window reloads its tabs right away.
            programState().LoginInfo.TabsChanged = false;
            if (auto* pev = qobject_cast<TPevForm*>(clientState().PevForm.data())) {
                pev->LoadTabSettings();
            }
        }
    };
}
