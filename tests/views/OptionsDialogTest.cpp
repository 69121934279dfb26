// The user options dialog on a real server directory, logged in as TESTER:
// what OK stores in the People record and the shared settings, that a
// failed store leaves both as they were, and how people's notification
// choices and the shared rules are kept.

#include "client/app/ClientSeams.h"
#include "client/app/NotifySettings.h"
#include "client/app/StartupConfig.h"
#include "platform/db/Database.h"
#include "controls/forms/QuorHints.h"
#include "client/app/MenuUtil.h"
#include "data/tables/UserPassword.h"
#include "data/routines/QuorNotify.h"
#include "tests/client/DetailClient.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "views/options/NotifyForm.h"
#include "views/options/OptsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <sqlite3.h>

#include "controls/combos/QuorAddrBox.h"
#include "data/views/FilterList.h"
#include "views/lists/FilterDefForm.h"
#include "views/lists/QuorCondition.h"
#include "views/lists/KestDBList.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>

using kest::test::DetailClient;
using kest::test::ScriptedBoxes;
using kest::test::ScriptedDialogs;

namespace {

// Runs the real dialogs in a logged-in client session and then reads back what reached the People
// record and the settings file. A test opens the session first, stores the shared rules it needs,
// builds the dialog with form(), changes its widgets and mostly calls the click handlers directly.
// Modal dialogs and message boxes are answered by scripted steps, which have to be queued before
// the call that brings them up. The session's tables and settings are reached through the global
// program state, so the fixture resets its mail and template parts after each test.
QString settingsFile()
{
    return programState().SystemSettings->FileName;
}

// Reads the raw bytes without text conversion, so a comparison also sees line ends. A file that
// can't be opened reads as empty.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The shared settings without the change stamp, which every save moves.
QByteArray withoutStamp(QByteArray text)
{
    // Cuts from "Updated=" to the end of its line, line break included, so no blank line is left
    // to differ. The break is optional in the pattern, so a stamp at the very end of the file
    // matches too.
    return QString::fromUtf8(text).remove(QRegularExpression(QStringLiteral("Updated=[^\r\n]*\r?\n?"))).toUtf8();
}

// Stores the rules (subjects) as the shared rules, each on a condition-free
// rule mailed to a@b.c.
void storeRules(const QStringList& subjects, bool sendEnabled = true)
{
    // The subject serves as the ID too, so a stored key such as "Second" names the rule in either
    // sense.
    TQuorNotifications rules;
    for (const QString& subject : subjects) {
        TQuorNotify* r = rules.Add();
        r->ID = subject;
        r->Subject = subject;
        r->SetMailTo(QStringLiteral("a@b.c"));
    }
    rules.SendEnabled = sendEnabled;
    rules.SaveToIni(*programState().SystemSettings);
}

// Loads the rules into a list of its own, so a test sees what was stored and not what an open
// dialog still holds in memory.
QStringList storedSubjects()
{
    TQuorNotifications rules;
    programState().SystemSettings->UpdateFile();
    rules.LoadFromIni(*programState().SystemSettings);
    QStringList out;
    for (int i = 0; i < rules.GetCount(); ++i) {
        out << rules.GetItem(i)->Subject;
    }
    return out;
}

// The People record of a person, as the session's table holds it.
struct PersonRow {
    QString settings;
    // Holds bits: 0x8000 is set for a person with notification choices of their own.
    int profileType;
    QString hash;
    QString profile;
    // Compares all four fields, so two snapshots taken around an action show in one check whether
    // it changed any of them.
    bool operator==(const PersonRow&) const = default;
};

// Refreshes first, so the row shows what has been stored since the table was last read. It also
// moves the session's own People table to that person, which matters to code relying on its
// current record. The Locate check is an EXPECT because the ASSERT macros can't be used in a
// function that returns a value.
PersonRow personRow(const QString& id)
{
    TFilterTable& people = *programState().LoginInfo.PeopleTable;
    people.Refresh();
    EXPECT_TRUE(people.Locate(fld_Name, id, loCaseInsensitive));
    return {people.FieldByName(fld_Settings)->AsString(), people.FieldByName(fld_Profile_Type)->AsInteger(),
            people.FieldByName(fld_Password_Hash)->AsString(), people.FieldByName(fld_Profile)->AsString()};
}

// The check box sits in column 0, and the row is the rule's position in the list. The row must
// exist, as topLevelItem gives null beyond the last one.
void check(QTreeWidget* list, int row, bool on)
{
    list->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// A dialog step that edits the rule in the notification editor and OKs it.
ScriptedDialogs::Step editRule(const QString& subject)
{
    // The subject is captured by value because the step runs later, when the editor opens. The
    // cast is to a reference, so any other dialog coming up throws instead of being edited by
    // mistake.
    return [subject](QDialog& d) {
        auto& form = dynamic_cast<TNotifyForm&>(d);
        form.SubjectEdit->setText(subject);
        // A new rule has no recipient, and OK refuses a rule without one. An existing rule keeps
        // the recipients it has.
        if (form.MailToMemo->GetAddressText().isEmpty()) {
            form.MailToMemo->SetAddressText(QStringLiteral("x@y.z"));
        }
        // Passes on whether the editor took the rule, so a refused OK looks to the caller like a
        // cancelled dialog.
        return form.OKButtonClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

// Holds one client session per test. Nothing here works before open(), since the settings, the
// People table and the dialogs all depend on the session.
class OptionsDialog : public ::testing::Test {
protected:
    // The group decides the rights: in these tests "System" may edit the shared rules and "User"
    // may only make personal choices.
    void open(const QString& group)
    {
        client_ = std::make_unique<DetailClient>(group);
        ASSERT_TRUE(client_->loggedIn());
    }
    // Loads the dialog for the person logged in, without naming them. Each call gives a separate
    // dialog with its own loaded rules, so two of them can stand for two people at work.
    std::unique_ptr<TOptsForm> form()
    {
        auto f = std::make_unique<TOptsForm>();
        EXPECT_TRUE(f->LoadForUser(*programState().LoginInfo.PeopleTable, QString(), true));
        return f;
    }
    void TearDown() override
    {
        // A dialog's OK changes the global mail settings, which would otherwise carry over into
        // the next test. They are reset before the session is closed.
        programState().MailInfo = MailInfoType();
        programState().TemplateInfo = TemplateInfoType();
        client_.reset();
    }
    // Owns the session from open() until TearDown.
    std::unique_ptr<DetailClient> client_;
};

} // namespace

// Changes one value of several kinds, a check box, a combo box, a text and a rule's check mark,
// and compares the whole document they produce.
TEST_F(OptionsDialog, OkStoresTheSettingsDocument)
{
    open(QStringLiteral("User"));
    storeRules({QStringLiteral("First"), QStringLiteral("Second")});
    auto f = form();
    f->LongHintCheck->setChecked(false);
    f->PrivateMailCheck->setChecked(true);
    f->EmailCombo->setCurrentIndex(2);
    f->SMTPServerEdit->setText(QStringLiteral("mail.example.org"));
    // Row 1 is "Second". Only unchecked rules are written, so [Notify] gets "Second=-1" and no
    // line for "First".
    check(f->ComNotifListView, 1, false);
    EXPECT_TRUE(f->OKButton->isEnabled());
    ASSERT_TRUE(f->OKButtonClick());

    const PersonRow row = personRow(QStringLiteral("TESTER"));
    // The whole text is compared, so order and layout count: true is written as -1 and false as 0,
    // lines end in CR LF, a blank line parts the sections and the last line has no line end.
    EXPECT_EQ(row.settings, QStringLiteral("[Settings]\r\nToolBarHints=-1\r\nFieldHints=-1\r\nLongHints=0\r\n\r\n"
                                           "[Mail]\r\nMailType=2\r\nNotifyType=1\r\nSMTPServer=mail.example.org\r\n"
                                           "SMTPEncoding=0\r\nPrivate=-1\r\n\r\n[Notify]\r\nSecond=-1"));
    EXPECT_NE(row.profileType & 0x8000, 0) << "the person has choices of their own";
    // The session follows: it is the user's own record.
    EXPECT_FALSE(controlChoices().LongHints);
    EXPECT_EQ(programState().MailInfo.SMTPServer, QStringLiteral("mail.example.org"));
}

TEST_F(OptionsDialog, NewPasswordIsStoredAsTheSaltedHash)
{
    open(QStringLiteral("User"));
    auto f = form();
    f->newPass->setText(QStringLiteral("s3cret"));
    f->NewPassConfirm->setText(QStringLiteral("s3cret"));
    ASSERT_TRUE(f->OKButtonClick());
    TFilterTable& people = *programState().LoginInfo.PeopleTable;
    ASSERT_TRUE(people.Locate(fld_Name, QStringLiteral("TESTER"), loCaseInsensitive));
    // The plain password field stays empty; only the hash can confirm the password.
    EXPECT_TRUE(people.FieldByName(fld_Password)->IsNull());
    EXPECT_TRUE(kest::checkUserPassword(people, QStringLiteral("s3cret")));
    // The counter-check: without it, a check that accepts every password would pass the test.
    EXPECT_FALSE(kest::checkUserPassword(people, QStringLiteral("other")));
}

// OK has two places to write, the People record and the shared settings. When the record is
// refused, the shared rules must not have been written either, so both kinds of change are made
// before OK is pressed.
TEST_F(OptionsDialog, FailedStoreLeavesRecordAndSharedSettingsAlone)
{
    open(QStringLiteral("System"));
    storeRules({QStringLiteral("First")}, false);
    // Both snapshots are taken after the rules are stored and before the dialog is built, so any
    // later difference comes from the dialog.
    const PersonRow before = personRow(QStringLiteral("TESTER"));
    const QByteArray shared = fileBytes(settingsFile());

    // The database refuses every change of People from now on.
    sqlite3* db = nullptr;
    // A second connection to the same database file. The trigger belongs to the schema, so it also
    // stops updates made through the client's own connection; RAISE(ABORT) fails the statement and
    // undoes it. Reading still works, so the dialog can load.
    ASSERT_EQ(
        sqlite3_open(
            (clientState().MainDatabase->Directory() + QStringLiteral("/kestdata.sqlite")).toUtf8().constData(), &db),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON People BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    auto f = form();
    // Sending was stored as off, so this alone changes the shared settings; the edited rule below
    // is a second change.
    f->SendNotificationBox->setChecked(true);
    ScriptedDialogs dialogs;
    dialogs.then(editRule(QStringLiteral("First, edited")));
    f->ComNotifListView->setCurrentItem(f->ComNotifListView->topLevelItem(0));
    f->ModNotifBtnClick();
    f->ToolHintCheck->setChecked(false);
    ScriptedBoxes boxes;
    // Queued before OK, because the error box is modal and would otherwise wait for a person.
    boxes.answer(1);
    EXPECT_FALSE(f->OKButtonClick());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Database Error"));

    // Takes the refusal away and closes the extra connection before the session itself ends.
    sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The stamp is left in this comparison on purpose: the file must not have been saved at all,
    // not even with the same contents.
    EXPECT_EQ(fileBytes(settingsFile()), shared);
    EXPECT_EQ(personRow(QStringLiteral("TESTER")), before);
}

// Both dialogs load the rules before either one stores. When B presses OK, the stored rules
// already hold A's addition, which B's dialog has never seen, so B's OK must merge and not
// overwrite.
TEST_F(OptionsDialog, TwoAdministratorsEditingTheRulesKeepBothChanges)
{
    open(QStringLiteral("System"));
    storeRules({QStringLiteral("First"), QStringLiteral("Second")});
    auto a = form();
    auto b = form();

    ScriptedDialogs dialogs;
    dialogs.then(editRule(QStringLiteral("Added by A")));
    a->NewNotifBtnClick();
    // Steps are used up in the order queued, one for each editor that opens; each is queued just
    // before the click that needs it.
    dialogs.then(editRule(QStringLiteral("Second, edited by B")));
    b->ComNotifListView->setCurrentItem(b->ComNotifListView->topLevelItem(1));
    b->ModNotifBtnClick();

    ASSERT_TRUE(a->OKButtonClick());
    ASSERT_TRUE(b->OKButtonClick());
    // B's edit keeps its place, and the rule that A added comes after the rules both had loaded.
    EXPECT_EQ(storedSubjects(),
              (QStringList{QStringLiteral("First"), QStringLiteral("Second, edited by B"), QStringLiteral("Added by A")}));

    // Both change one rule: the later one is told and stores nothing.
    auto c = form();
    // Loaded before C is stored, so for D the first rule still reads "First" and the other side's
    // change counts as a conflict.
    auto d = form();
    for (auto* f : {c.get(), d.get()}) {
        dialogs.then(editRule(f == c.get() ? QStringLiteral("C") : QStringLiteral("D")));
        f->ComNotifListView->setCurrentItem(f->ComNotifListView->topLevelItem(0));
        f->ModNotifBtnClick();
    }
    ASSERT_TRUE(c->OKButtonClick());
    ScriptedBoxes boxes;
    boxes.answer(1);
    EXPECT_FALSE(d->OKButtonClick());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Notification Rules Changed"));
    // The first rule still has C's text: D's refused OK did not write over it.
    EXPECT_EQ(storedSubjects().value(0), QStringLiteral("C"));
}

TEST_F(OptionsDialog, AUsersChoicesLeaveTheSharedRulesAlone)
{
    open(QStringLiteral("User"));
    storeRules({QStringLiteral("First"), QStringLiteral("Second")});
    // Taken once the rules are stored, so the comparisons below show only what the user's OK did
    // to the file.
    const QByteArray shared = fileBytes(settingsFile());
    auto f = form();
    EXPECT_FALSE(f->NewComNotifBtn->isEnabled());
    EXPECT_FALSE(f->SendNotificationBox->isEnabled());
    check(f->ComNotifListView, 0, false);
    check(f->ComNotifListView, 1, false);
    ASSERT_TRUE(f->OKButtonClick());

    // Apart from the stamp the file must be byte for byte the same: a user's check marks go to
    // their own record, not into the shared rules.
    EXPECT_EQ(withoutStamp(fileBytes(settingsFile())), withoutStamp(shared));
    EXPECT_NE(fileBytes(settingsFile()), shared) << "the stamp moved, so clients read the choices again";

    // Every rule unchecked: the person is excluded from every rule.
    ReloadNotifications();
    // An ASSERT, because the loop below reads two rules by index. The excluded names are kept in
    // lower case, hence "tester" for TESTER.
    ASSERT_EQ(notifyState().Notifications->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(notifyState().Notifications->GetItem(i)->Excluded.contains(QStringLiteral("tester"))) << i;
    }
}

TEST_F(OptionsDialog, DefaultForAllUsersWritesTheSharedMailSection)
{
    open(QStringLiteral("System"));
    // A key of the same section that the dialog has no field for. It is written first, to show
    // that the button changes single keys and does not replace the whole section.
    programState().SystemSettings->WriteString(QStringLiteral("Mail"), QStringLiteral("SMTPTimout"),
                                               QStringLiteral("77"));
    const PersonRow before = personRow(QStringLiteral("TESTER"));
    auto f = form();
    f->EmailCombo->setCurrentIndex(2);
    f->SMTPServerEdit->setText(QStringLiteral("shared.example.org"));
    // Unlike a direct call of a handler, click() goes through the button's signal, and Qt ignores
    // it on a disabled button; so this also needs the button to be enabled and connected.
    f->DefaultMailButton->click();

    programState().SystemSettings->UpdateFile();
    const MailInfoType shared = kest::readMailInfo(*programState().SystemSettings);
    EXPECT_EQ(shared.MailType, 2);
    EXPECT_EQ(shared.SMTPServer, QStringLiteral("shared.example.org"));
    EXPECT_EQ(shared.SMTPTimout, 77) << "keys the dialog does not edit stay";
    // OK was never pressed, so the person's own record keeps its old mail settings although the
    // dialog shows new ones.
    EXPECT_EQ(personRow(QStringLiteral("TESTER")), before);
}

TEST_F(OptionsDialog, UnknownPersonIsRefused)
{
    open(QStringLiteral("User"));
    ScriptedBoxes boxes;
    boxes.answer(1);
    TOptsForm f;
    // LoadForUser reports the unknown name itself, in a box, and returns false; the caller only
    // has to give up showing the dialog.
    EXPECT_FALSE(f.LoadForUser(*programState().LoginInfo.PeopleTable, QStringLiteral("NOBODY"), false));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Invalid Login: NOBODY"));
}

TEST_F(OptionsDialog, OptionsCommandOpensItForTheUser)
{
    open(QStringLiteral("User"));
    ScriptedDialogs dialogs;
    QString caption;
    // Notes the title while the dialog is open and then cancels it, so nothing is stored.
    // Capturing by reference works because the step runs inside ShowUserOptions.
    dialogs.then([&](QDialog& d) {
        caption = d.windowTitle();
        return int(QDialog::Rejected);
    });
    ShowUserOptions();
    // Leaves the hook empty, so the tests that follow don't start with this one's.
    kest::changeClientSeams().ShowUserOptions = {};
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(caption, QStringLiteral("Options - Password for TESTER"));
}

// For another person the dialog puts the new settings into the record but does not post it, so the
// caller can still post or cancel it together with its own changes.
TEST_F(OptionsDialog, FromThePeopleEditorTheRecordIsLeftInEditMode)
{
    open(QStringLiteral("System"));
    TFilterTable& people = *programState().LoginInfo.PeopleTable;
    const bool longHints = controlChoices().LongHints;
    TOptsForm f;
    ASSERT_TRUE(f.LoadForUser(people, QStringLiteral("peer"), false));
    // Set to the opposite of the session's own value, so a change leaking into the session would
    // show up in the check below.
    f.LongHintCheck->setChecked(!longHints);
    ASSERT_TRUE(f.OKButtonClick());
    EXPECT_EQ(people.State(), dsEdit);
    EXPECT_EQ(people.Fields(0)->AsString(), QStringLiteral("PEER"));
    EXPECT_TRUE(people.FieldByName(fld_Settings)->AsString().contains(QStringLiteral("LongHints=")));
    EXPECT_EQ(controlChoices().LongHints, longHints) << "the session is not another person's";
    // Drops the pending edit before the session closes; nothing of PEER's record is changed.
    people.Cancel();
}

TEST_F(OptionsDialog, NotificationEditorChecksRecipientsAndStoresRoles)
{
    open(QStringLiteral("System"));
    TFilterTable& log = client_->main().LogTable;
    const QString ownerLabel = log.FieldByName(fld_OWNER)->DisplayLabel();
    // Pairs the label people see with the field name. The rule stores the role as the lower-case
    // field name in brackets, while the editor shows "[$" and the label.
    const QStringList roles{ownerLabel + u'=' + fld_OWNER};
    TQuorNotify rule;
    rule.Subject = QStringLiteral("Subject");
    rule.SetMailTo(u'[' + fld_OWNER.toLower() + u']');

    TNotifyForm form(nullptr, &rule, &log, true, {}, {QStringLiteral("TESTER"), QStringLiteral("PEER")}, roles);
    EXPECT_EQ(form.MailToMemo->toPlainText(), QStringLiteral("[$") + ownerLabel + u']');
    // Adds three entries to the role: the role and the address pass without a lookup, "peer"
    // matches PEER whatever its case, and only "Nobody Here" is left to be reported.
    form.MailToMemo->SetAddressText(form.MailToMemo->GetAddressText() +
                                    QStringLiteral("; x@y.z; Nobody Here; peer"));
    ScriptedBoxes boxes;
    boxes.answer(1);
    EXPECT_FALSE(form.OKButtonClick());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Unknown Recipients"));
    EXPECT_TRUE(boxes.shown().at(0).text.contains(QStringLiteral("\n\nnobody here\n\n")));
    // One unknown name refuses the whole OK, and the rule keeps its former recipients, not a list
    // cleared of that name.
    EXPECT_EQ(rule.MailTo(), u'[' + fld_OWNER.toLower() + u']') << "nothing stored";

    form.MailToMemo->SetAddressText(u'[' + fld_OWNER.toLower() + QStringLiteral("]; peer"));
    ASSERT_TRUE(form.OKButtonClick());
    EXPECT_EQ(rule.MailTo(), u'[' + fld_OWNER.toLower() + QStringLiteral("]; peer"));

    // Read-only for someone who may not edit the rules.
    TNotifyForm readOnly(nullptr, &rule, &log, false, {}, {}, roles);
    EXPECT_TRUE(readOnly.SubjectEdit->isReadOnly());
    EXPECT_FALSE(readOnly.OKButton->isEnabled());
    EXPECT_FALSE(readOnly.AddButton->isEnabled());
    EXPECT_FALSE(readOnly.ClearButton->isEnabled());
}

namespace {

// The outline's conditions as "value:level", in line order.
QStringList shape(const TQuorCondition& outline)
{
    // The level shows how conditions are grouped: "A:1", "N:2" means that N is nested below A.
    QStringList out;
    for (const TFilteritem* item : outline.Model().Items()) {
        out << QStringLiteral("%1:%2").arg(item->value(0)).arg(item->Level);
    }
    return out;
}

// A condition-dialog step that ANDs a new Priority condition "N" with the
// condition the editor offered.
ScriptedDialogs::Step andPriority(const QString& value)
{
    // Does what a person would in the condition dialog: chooses AND, types the value into the
    // first cell and presses OK. The dialog's own result is returned, so a refused OK is not taken
    // for an accepted one.
    return [value](QDialog& d) {
        auto& f = dynamic_cast<TFilterDefForm&>(d);
        f.AndButton->setChecked(true);
        f.ValueList->CellEdited(0, 0, value);
        f.OKButtonClick();
        return f.result();
    };
}

void focusIn(QWidget* w)
{
    // Sends the event straight to the widget, so the handlers have run when the call returns and
    // no active window is needed. sendEvent does not take the event over, so it may live on the
    // stack.
    QFocusEvent e(QEvent::FocusIn);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Each step works on the outline left by the one before, so the order matters: the expected shapes
// build on each other, from two conditions up to four and back to three.
TEST_F(OptionsDialog, NotificationEditorTakesDraggedFieldsAndConditions)
{
    open(QStringLiteral("System"));
    TFilterTable& log = client_->main().LogTable;
    TQuorNotify rule;
    rule.Subject = QStringLiteral("Urgent");
    rule.SetMailTo(QStringLiteral("a@b.c"));
    for (const QString& value : {QStringLiteral("A"), QStringLiteral("B")}) {
        TFilteritem* item = rule.Conditions.AddItem();
        item->FieldName = fld_STATUS;
        item->append(value);
        item->Level = 1;
    }
    TNotifyForm form(nullptr, &rule, &log, true, {}, {}, {});
    // The list must be laid out before visualItemRect can give the positions used for the drops.
    form.show();
    TQuorCondition* outline = form.QuorCondition;
    QListWidget* fields = form.FieldList;
    ASSERT_EQ(shape(*outline), (QStringList{"A:1", "B:1"}));
    // Nothing has been changed yet, although the rule is complete.
    EXPECT_FALSE(form.OKButton->isEnabled());
    const auto priority = fields->findItems(log.FieldByName(fld_PRIORITY)->DisplayLabel(), Qt::MatchExactly);
    ASSERT_EQ(priority.size(), 1);
    fields->setCurrentItem(priority.first());

    // A field dropped below the lines is ANDed with the last condition,
    // one dropped on a line with that line's condition.
    const QPoint below(5, outline->visualItemRect(outline->topLevelItem(outline->topLevelItemCount() - 1)).bottom() + 3);
    // Asks only whether a drop would be taken and changes nothing. DropOn does the work and opens
    // the condition dialog, so its step is queued in between.
    EXPECT_TRUE(form.CanDrop(outline, fields, below));
    ScriptedDialogs dialogs;
    dialogs.then(andPriority(QStringLiteral("N")));
    ASSERT_TRUE(form.DropOn(outline, fields, below));
    EXPECT_EQ(shape(*outline), (QStringList{"A:1", "B:1", "N:2"}));
    EXPECT_TRUE(form.OKButton->isEnabled()) << "the conditions changed";
    // The field is chosen again before each drop, since a drop without a chosen field does
    // nothing.
    fields->setCurrentItem(priority.first());
    dialogs.then(andPriority(QStringLiteral("M")));
    ASSERT_TRUE(form.DropOn(outline, fields, outline->visualItemRect(outline->topLevelItem(0)).center()));
    // M was dropped on A and so goes directly below it at level 2, ahead of B; N stays with B.
    EXPECT_EQ(shape(*outline), (QStringList{"A:1", "M:2", "B:1", "N:2"}));

    // Enter in the field list adds a condition too.
    fields->setCurrentItem(priority.first());
    bool asked = false;
    dialogs.then([&asked](QDialog&) {
        asked = true;
        return int(QDialog::Rejected);
    });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(fields, &enter);
    EXPECT_TRUE(asked);
    // The dialog was cancelled, so the four conditions are unchanged.
    EXPECT_EQ(outline->Model().Count(), 4);

    // A condition dragged onto the field list is removed; a line dragged
    // within the outline is left to the outline.
    outline->setCurrentItem(outline->topLevelItem(0));
    // Dragging a condition away acts on the selected line, so the model must have followed the
    // list's current item before the drop.
    ASSERT_EQ(outline->Model().Selected(), 0);
    EXPECT_FALSE(form.CanDrop(outline, outline, below));
    ASSERT_TRUE(form.DropOn(fields, outline, QPoint(5, 5)));
    // Only A goes. M had been nested below it and moves up to level 1, while B and N keep their
    // levels.
    EXPECT_EQ(shape(*outline), (QStringList{"M:1", "B:1", "N:2"}));

    // Entering another control drops the field selection.
    fields->setCurrentItem(priority.first());
    EXPECT_TRUE(form.AddButton->isEnabled());
    focusIn(form.SubjectEdit);
    EXPECT_EQ(fields->currentItem(), nullptr);
    EXPECT_FALSE(form.AddButton->isEnabled());
    // The same drop as at the start, now refused: the point is still good, but no field is chosen
    // any more.
    EXPECT_FALSE(form.CanDrop(outline, fields, below));

    // Read-only: nothing is dropped.
    TNotifyForm readOnly(nullptr, &rule, &log, false, {}, {}, {});
    // With a field chosen, only the missing right to edit can be the reason for the refusal.
    readOnly.FieldList->setCurrentRow(0);
    EXPECT_FALSE(readOnly.CanDrop(readOnly.QuorCondition, readOnly.FieldList, QPoint(5, 5)));
    EXPECT_FALSE(readOnly.DropOn(readOnly.QuorCondition, readOnly.FieldList, QPoint(5, 5)));
    EXPECT_EQ(rule.Conditions.Count(), 2) << "only OK writes the rule";
}

// The rule buttons act on the selected rule, so entering the list must select one and moving to
// another control must clear it again.
TEST_F(OptionsDialog, RuleListSelectionFollowsTheFocusAndColumnsShareItsWidth)
{
    open(QStringLiteral("System"));
    storeRules({QStringLiteral("First"), QStringLiteral("Second")});
    auto f = form();
    f->show();
    // The notices page has to be the visible one, or its list would not have its real size for the
    // width checks at the end.
    f->ItemList->setCurrentRow(TOptsState::NotifPage);
    QTreeWidget* list = f->ComNotifListView;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Starts without a selection, so the first row found selected below can only come from
    // entering the list.
    list->clearSelection();
    EXPECT_FALSE(f->ModComNotifBtn->isEnabled());

    focusIn(list);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first(), list->topLevelItem(0));
    EXPECT_TRUE(f->ModComNotifBtn->isEnabled());
    // A selection the user made stays when the list is entered again.
    list->setCurrentItem(list->topLevelItem(1));
    focusIn(list);
    EXPECT_EQ(list->selectedItems().first(), list->topLevelItem(1));

    for (QWidget* w : std::initializer_list<QWidget*>{f->UseCommonBox, f->OKButton, f->ItemList}) {
        // Selected anew in each round; otherwise only the first control would be shown to clear
        // it.
        f->ComNotifListView->setCurrentItem(list->topLevelItem(1));
        focusIn(w);
        EXPECT_TRUE(list->selectedItems().isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(f->ModComNotifBtn->isEnabled()) << w->objectName().toStdString();
    }

    // The space inside the frame on both sides. Two rules need no scroll bar, so for 400 pixels
    // the columns are 160 and 400 - 160 - 2 = 238.
    const int client = list->width() - 2 * list->frameWidth();
    EXPECT_EQ(list->header()->sectionSize(0), qRound(client * 0.4));
    EXPECT_EQ(list->header()->sectionSize(1), client - qRound(client * 0.4) - 2);
}

TEST_F(OptionsDialog, CategoriesShowPictures)
{
    open(QStringLiteral("User"));
    auto f = form();
    // Ties the list to the captions, so the loop below covers every category there is.
    ASSERT_EQ(f->ItemList->count(), TOptsState::CategoryCaptions().size());
    for (int i = 0; i < f->ItemList->count(); ++i) {
        EXPECT_FALSE(f->ItemList->item(i)->icon().isNull()) << i;
        EXPECT_EQ(f->ItemList->item(i)->sizeHint().height(), 33) << i;
    }
}

TEST_F(OptionsDialog, SaveToFileWritesTheSessionsTabs)
{
    open(QStringLiteral("User"));
    TFilterTable& people = *programState().LoginInfo.PeopleTable;
    // Edit works on the current record, so the table must stand on TESTER first. The tabs are
    // posted before the dialog loads, as it takes them from the record.
    ASSERT_TRUE(people.Locate(fld_Name, QStringLiteral("TESTER"), loCaseInsensitive));
    people.Edit();
    people.FieldByName(fld_Profile_Info)->SetAsString(QStringLiteral("[Tabs]"));
    people.Post();

    TOptsForm f;
    ASSERT_TRUE(f.LoadForUser(people, QString(), true));
    ASSERT_TRUE(f.SaveButton->isEnabled());
    const QString file =
        QFileInfo(programState().SystemSettings->FileName).absolutePath() + QStringLiteral("/saved.qkp");
    ScriptedDialogs dialogs;
    // The step gets the file dialog as a Qt widget, picks the file as a person would and accepts.
    dialogs.then([&](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(file);
        return int(QDialog::Accepted);
    });
    ScriptedBoxes boxes;
    boxes.answer(1);
    f.SaveButtonClick();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Tab settings saved to: ") + file);
    // Looks for the tabs in the file itself, since the message alone would not prove that anything
    // was written.
    EXPECT_TRUE(fileBytes(file).contains("[Tabs]"));
}
