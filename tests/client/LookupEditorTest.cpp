// The lookup-table editor on a real server directory with a logged-in
// client: opening on a value, the typed search, the save and delete rules,
// the People table's protections and output, and failures that must be
// shown and leave nothing half written.

#include "DetailClient.h"
#include "LookupRowKeys.h"

#include "client/app/ClientSeams.h"
#include "client/app/WindowMessages.h"
#include "client/detail/ProbViewCommands.h"
#include "client/lookups/LookupForm.h"
#include "client/lookups/LookupStore.h"
#include "client/lookups/LookupUtil.h"
#include "client/app/PopUpTextMenu.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/forms/CalendarForm.h"
#include "controls/forms/TableDetail.h"
#include "controls/grid/FilterDBGrid.h"
#include "controls/grid/MyStringGrid.h"
#include "platform/dbui/DBCheckBox.h"
#include "data/gui/Rules.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/forms/FormList.h"
#include "controls/tabs/IndexTabs.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotify.h"
#include "platform/db/Query.h"
#include "platform/dbui/DBControl.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace kest::test;
using kest::lookups::TLookupState;

namespace {

// Rows of a lookup table as stored: key -> inactive flag.
QMap<QString, int> storedRows(const QString& table)
{
    // A table object of its own reads what was really stored, apart from the row the editor may
    // still hold unsaved. Being read-only, it cannot disturb the data under test.
    TTable t;
    t.SetDatabaseName(LogDatabaseName);
    t.SetTableName(table);
    t.SetReadOnly(true);
    t.Open();
    QMap<QString, int> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        // Field 0 is the key in a table with its own storage; in the shared table it holds the
        // table's name, so this helper does not suit that one. Keys that differ in letter case
        // stay separate entries, while identical ones would fall together.
        rows.insert(t.Fields(0)->AsString(), t.FieldByName(fld_Inactive)->AsInteger());
    }
    return rows;
}

QString storedGroup(const QString& person)
{
    TTable t;
    t.SetDatabaseName(LogDatabaseName);
    t.SetTableName(tblPeople);
    t.SetReadOnly(true);
    t.Open();
    // An empty result means either that there is no such person or that the group is blank. The
    // search ignores letter case, so "Admin" finds the row however it is spelled.
    return t.Locate(fld_Name, person, {loCaseInsensitive}) ? t.FieldByName(fld_Perm)->AsString() : QString();
}

double storedRevision(const QString& table)
{
    TQuorRevisions stamps;
    stamps.SetDatabaseName(LogDatabaseName);
    stamps.SetTableName(QStringLiteral("RevTable"));
    // Called for the table it names, not for its answer: ReadRevision takes no argument and has to
    // come after it to give the stamp of this table.
    stamps.IsCurrentNow(table);
    return stamps.ReadRevision();
}

// An invalid Inactive leaves the flag blank, as an upgraded table has it.
void addRow(const QString& table, const QString& key, const QVariant& inactive)
{
    // Posts directly to the table and not through the editor, so the save checks do not apply. The
    // tests add their rows before they open the editor on the table.
    TTable t;
    t.SetDatabaseName(LogDatabaseName);
    t.SetTableName(table);
    t.Open();
    t.Append();
    t.Fields(0)->SetAsString(key);
    t.FieldByName(fld_Inactive)->SetValue(inactive);
    t.Post();
}

// Answers the next dialog (the error box or the confirmation box) with
// the button of that name, noting its caption.
ScriptedDialogs::Step press(const char* button, QStringList& captions)
{
    // The captions are held by reference, so the list must outlive the step. The result is read
    // after the click and is therefore the one the dialog set itself. A test that compares the
    // whole list also learns how many dialogs came up.
    return [button, &captions](QDialog& d) {
        captions.append(d.windowTitle());
        d.findChild<QPushButton*>(QLatin1String(button))->click();
        return d.result();
    };
}

// Base of the editor tests: it logs a client in, adds two known values and removes the editor
// afterwards. The group sets the level of the logged-in user, which the derived fixtures lower to
// Admin or User, and the kind picks the server.
class LookupEditor : public ::testing::Test {
protected:
    explicit LookupEditor(const QString& group = QStringLiteral("System"),
                          kest::test::ServerKind kind = kest::test::ServerKind::Shared)
        : client(group, 3, kind)
    {
    }
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still follows, so it has to
        // cope with an editor that was never opened.
        if (!client.available()) {
            GTEST_SKIP() << "KEST_TEST_PG is not set: eval \"$(bash scripts/test-servers.sh)\" first";
        }
        ASSERT_TRUE(client.loggedIn());
        // The pair is chosen for its names: one is active and one inactive, and the first is the
        // beginning of the second. Typing the longer key therefore passes an active match before
        // it reaches the hidden one.
        addRow(tblPriority, QStringLiteral("ZULU"), 0);
        addRow(tblPriority, QStringLiteral("ZULU2"), 1);
    }
    // The editor is deleted here, before the client and the scripted boxes it works with are
    // destroyed along with the fixture. Deleting a null pointer does nothing, so a test without an
    // editor is fine.
    void TearDown() override { delete TLookupForm::Instance(); }
    TLookupForm& open(const QString& table, const QString& value = QString())
    {
        // The editor is a single shared window, so a second call gives the same object while it
        // lives. The reference is good until the editor is deleted.
        ShowLookupEditor(table, nullptr, value);
        return *TLookupForm::Instance();
    }
    // Target is set up in the editor when its field is on the work-request
    // form and its rule names the table.
    TLookupForm& openTarget()
    {
        // The form fields and the rules are program-wide state. They are changed just while the
        // table opens and put back before returning, so later tests see them as they were. The
        // caller needs LogRules to exist.
        const QStringList formFields = LogFormFields;
        LogFormFields = QStringList{fld_Target.toLower()};
        auto rule = std::make_unique<PropRec>();
        rule->LookupTab = tblTarget;
        guiState().LogRules->Props.emplace_back(fld_Target, std::move(rule));
        TLookupForm& editor = open(tblTarget);
        // Removes the rule added above by its place at the end, which holds as long as opening the
        // table appends no rule of its own.
        guiState().LogRules->Props.pop_back();
        LogFormFields = formFields;
        return editor;
    }
    void type(TLookupForm& editor, const QString& text)
    {
        for (const QChar c : text) {
            // Calls the key handler directly, one character at a time, so the list moves and beeps
            // after each letter as it would for a user, without depending on keyboard focus.
            editor.GDLookupKeyPress(c);
        }
    }
    void setKey(TLookupForm& editor, const QString& key)
    {
        // The record must already be in insert or edit mode, so the tests press New or Edit first.
        // The key's position is asked for because in the shared table it is not the first field.
        editor.Table().Fields(kest::lookups::KeyFieldIndex(*editor.Cache()))->SetAsString(key);
    }

    DetailClient client;
    ScriptedBoxes boxes;
};

// Logs in at the middle level: such a user may edit People but stands below the System group.
class LookupEditorAsAdmin : public LookupEditor {
protected:
    LookupEditorAsAdmin() : LookupEditor(QStringLiteral("Admin")) {}
};

// The save rules on either kind of server: the tables in the server
// directory, or in a PostgreSQL database (SQL mode).
class LookupEditorOnEachServer : public LookupEditor, public ::testing::WithParamInterface<kest::test::ServerKind> {
protected:
    // The server kind comes from the test parameter, so each TEST_P body runs once for every kind
    // listed at the end.
    LookupEditorOnEachServer() : LookupEditor(QStringLiteral("System"), GetParam()) {}
};


TEST_F(LookupEditor, OpeningOnAMissingValueStartsANewRecordWithIt)
{
    // The key does not exist yet, and the user may add to the table. Someone below the table's
    // level gets the nearest row in browse mode instead.
    TLookupForm& editor = open(tblPriority, QStringLiteral("5-Someday"));
    EXPECT_EQ(editor.State(), TLookupState::Insert);
    EXPECT_EQ(editor.Table().Fields(0)->AsString(), "5-Someday");
    EXPECT_EQ(editor.TitlePanel->text(), " New");

    // An existing value is shown, not added; an inactive one turns Show Inactive on.
    editor.Table().Cancel();
    // The pending record had to be cancelled first, because opening a table tries to save an
    // unfinished row before it moves on. The value is asked for in lower case and found as
    // "ZULU2".
    editor.OpenTable(tblPriority, QStringLiteral("zulu2"));
    EXPECT_EQ(editor.State(), TLookupState::Browse);
    EXPECT_TRUE(editor.ShowInactive());
    EXPECT_EQ(editor.Table().Fields(0)->AsString(), "ZULU2");
}

TEST_F(LookupEditor, TypedSearch)
{
    TLookupForm& editor = open(tblPriority);
    ASSERT_FALSE(editor.ShowInactive());
    // Starts on the last active row, so the unmatched text later has no row after it to move to.
    // The assertion makes sure that "ZULU" really is that row.
    editor.SelectRow(editor.Rows().size() - 1);
    ASSERT_EQ(editor.Table().Fields(0)->AsString(), "ZULU");

    // "ZUX" matches nothing: the list stays on ZULU and the X is dropped with a beep.
    type(editor, "zux");
    // The letters take effect one by one: "Z" and "ZU" find rows, and "ZUX" sorts after "ZULU"
    // with nothing below it. The list stays, and only the X is lost, with a single beep.
    EXPECT_EQ(editor.Table().Fields(0)->AsString(), "ZULU");
    EXPECT_EQ(editor.SearchText().Text(), "ZU");
    EXPECT_EQ(client.beeps, 1);
    EXPECT_EQ(editor.StatusText->text(), "Search for: ZU");

    // Esc starts again; the exact key of an inactive value turns Show Inactive on.
    editor.GDLookupKeyPress(QChar(0x1B));
    EXPECT_EQ(editor.SearchText().Text(), QString());
    // After four letters the text equals the active "ZULU"; the fifth makes it the exact key of
    // the hidden row. That last step alone has to turn Show Inactive on, and it must do so without
    // a further beep.
    type(editor, "zulu2");
    EXPECT_TRUE(editor.ShowInactive());
    EXPECT_TRUE(editor.ShowInactiveCheckBox->isChecked());
    EXPECT_EQ(editor.Table().Fields(0)->AsString(), "ZULU2");
    EXPECT_EQ(client.beeps, 1);
}

TEST_P(LookupEditorOnEachServer, KeysExistOnceActiveOrInactive)
{
    TLookupForm& editor = open(tblPriority);
    // Taken before the refused saves and compared at the end, so a row that was added, renamed or
    // lost by any of them shows up.
    const QMap<QString, int> before = storedRows(tblPriority);
    struct Row {
        const char* name;
        QString key;
    } rows[] = {{"active key in another case", "zulu"}, {"inactive key", "Zulu2"}};
    for (const Row& r : rows) {
        QStringList captions;
        ScriptedDialogs dialogs;
        // The scripted dialog lives for one pass of the loop and answers one box, so each refusal
        // is checked with a caption list of its own.
        dialogs.then(press("OKButton", captions));
        editor.NewbuttonClick();
        setKey(editor, r.key);
        EXPECT_FALSE(editor.SaveButtonClick()) << r.name;
        EXPECT_EQ(captions, QStringList{"Duplicate Value"}) << r.name;
        EXPECT_EQ(editor.State(), TLookupState::Insert) << r.name << ": the row stays to be mended";
        // The refused row is still being inserted. Without the cancel the next press on New would
        // meet an unfinished record.
        editor.Table().Cancel();
    }
    // An edit that renames a value into an inactive key is refused too.
    editor.OpenTable(tblPriority, QStringLiteral("ZULU"));
    // Renaming takes another path than adding: the row has an old key, which must not excuse a
    // clash with a different row that is merely hidden.
    editor.EditButtonClick();
    setKey(editor, QStringLiteral("zulu2"));
    {
        QStringList captions;
        ScriptedDialogs dialogs;
        dialogs.then(press("OKButton", captions));
        EXPECT_FALSE(editor.SaveButtonClick());
        EXPECT_EQ(captions, QStringList{"Duplicate Value"});
    }
    editor.Table().Cancel();
    EXPECT_EQ(storedRows(tblPriority), before);
}

TEST_P(LookupEditorOnEachServer, SavedRowsRenewTheStampAndDeleteOffersMakeInactive)
{
    TLookupForm& editor = open(tblPriority);
    // Read before the save, since the test needs the stamp to grow and not to reach a particular
    // value.
    const double stamp = storedRevision(tblPriority);
    editor.NewbuttonClick();
    setKey(editor, QStringLiteral("Later"));
    ASSERT_TRUE(editor.SaveButtonClick());
    // The default of -1 keeps a missing row apart from a stored flag of 0 or 1. A new value is
    // expected to be active.
    EXPECT_EQ(storedRows(tblPriority).value("Later", -1), 0);
    EXPECT_GT(storedRevision(tblPriority), stamp);

    // Delete on an active row offers "Make Inactive".
    {
        QStringList captions;
        ScriptedDialogs dialogs;
        // Written out instead of using press, because the button texts matter here. OKButton
        // carries "Make Inactive" and NoButton carries "Delete", so the names alone would mislead.
        // The ampersand that marks the shortcut key is removed before comparing.
        dialogs.then([&captions](QDialog& d) {
            captions.append(d.windowTitle());
            auto* yes = d.findChild<QPushButton*>(QStringLiteral("OKButton"));
            EXPECT_EQ(yes->text().remove(u'&'), "Make Inactive");
            EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("NoButton"))->text().remove(u'&'), "Delete");
            yes->click();
            return d.result();
        });
        editor.OpenTable(tblPriority, QStringLiteral("Later"));
        editor.DeleteButtonClick();
        EXPECT_EQ(captions, QStringList{"Confirm Delete Record"});
    }
    // The row is still there and only its flag has changed, from 0 to 1.
    EXPECT_EQ(storedRows(tblPriority).value("Later", -1), 1);
    // Now inactive, a plain delete is asked for.
    boxes.answer(kest::IdYes);
    // The question for an inactive row comes through the scripted message boxes and not through a
    // dialog with named buttons. The answer has to be queued before the delete asks for it.
    editor.OpenTable(tblPriority, QStringLiteral("Later"));
    editor.DeleteButtonClick();
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, "Are you sure you want to delete this record?");
    EXPECT_FALSE(storedRows(tblPriority).contains("Later"));
}

TEST_P(LookupEditorOnEachServer, TheRowAndItsStampCommitTogether)
{
    TLookupForm& editor = open(tblPriority);
    // This is the object the save itself uses for the stamp, not a copy. Pointing it at a table
    // that does not exist makes the stamp fail while the row alone could still be written.
    TQuorRevisions* stamps = sharedLookupCache()->Revisions();
    ASSERT_NE(stamps, nullptr);
    editor.NewbuttonClick();
    setKey(editor, QStringLiteral("Orphan"));
    // The stamp cannot be written: the row must not be stored either.
    stamps->SetTableName(QStringLiteral("NoRevisions"));
    boxes.answer(kest::IdOk);
    EXPECT_FALSE(editor.SaveButtonClick());
    // Put back before the first assertion that can end the test, so a failure there does not leave
    // the shared object pointing at the wrong table.
    stamps->SetTableName(QStringLiteral("RevTable"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().caption, "Cannot Save");
    // Had the row been stored without its stamp, it would show up here. The record stays in insert
    // mode, so the second save below needs no retyping.
    EXPECT_FALSE(storedRows(tblPriority).contains("Orphan"));
    EXPECT_EQ(editor.State(), TLookupState::Insert);
    ASSERT_TRUE(editor.SaveButtonClick()) << "saved once the stamp can be written";
    EXPECT_TRUE(storedRows(tblPriority).contains("Orphan"));
}

TEST_F(LookupEditor, PostErrorsBeforeSwitchingOrClosingAreShown)
{
    TLookupForm& editor = open(tblPriority);
    editor.NewbuttonClick();
    setKey(editor, QStringLiteral("zulu"));
    QStringList captions;
    ScriptedDialogs dialogs;
    // Three answers are queued for three attempts to leave the row: another table, the Show
    // Inactive box and closing. Each one tries to save the duplicate "zulu" first and fails in the
    // same way.
    dialogs.then(press("OKButton", captions)).then(press("OKButton", captions)).then(press("OKButton", captions));

    editor.OpenTable(tblStatus, QString());
    EXPECT_EQ(editor.Cache()->Name(), tblPriority.toLower()) << "the table stays while the row is pending";
    // A click and not a call, so the check box has already changed when the save fails. The
    // editor's own setting must still be the old one.
    editor.ShowInactiveCheckBox->click();
    EXPECT_FALSE(editor.ShowInactive()) << "the filter stays too";
    boxes.answer(kest::IdYes);   // "Save changes?" on closing
    // The answer Yes starts the save, the duplicate error follows, and close returns false. The
    // window has to survive, or the typed record would be lost.
    EXPECT_FALSE(editor.close());
    EXPECT_EQ(captions, (QStringList{"Duplicate Value", "Duplicate Value", "Duplicate Value"}));
    EXPECT_EQ(TLookupForm::Instance(), &editor) << "a failed save keeps the window open";

    // A new record still empty is dropped without asking.
    editor.Table().Cancel();
    editor.NewbuttonClick();
    // The question from the earlier close is already in the list, so the test compares the number
    // of boxes before and after instead of expecting none.
    const int shown = boxes.shown().size();
    EXPECT_TRUE(editor.close());
    EXPECT_EQ(boxes.shown().size(), shown);
}

TEST_F(LookupEditor, AdminPersonIsProtected)
{
    // The person is stored as "Admin" or some other spelling; opening in lower case must find the
    // row and not start a new one.
    TLookupForm& editor = open(tblPeople, QStringLiteral("admin"));
    ASSERT_EQ(editor.State(), TLookupState::Browse);
    editor.EditButtonClick();
    editor.Table().FieldByName(fld_Perm)->SetAsString(QStringLiteral("User"));
    boxes.answer(kest::IdOk);
    // The save succeeds although the group was set to User. The box only reports that the group
    // was put back, and the stored value is System, so ADMIN cannot lose access this way.
    ASSERT_TRUE(editor.SaveButtonClick());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().caption, "Repairing Admin Access");
    EXPECT_EQ(storedGroup("Admin"), "System");

    editor.OpenTable(tblPeople, QStringLiteral("ADMIN"));
    EXPECT_FALSE(editor.DeleteButton->isEnabled());
    EXPECT_TRUE(dynamic_cast<TDBControl*>(editor.FieldEditor(fld_Name))->ReadOnly());
    EXPECT_TRUE(dynamic_cast<TDBControl*>(editor.FieldEditor(fld_Perm))->ReadOnly());
    EXPECT_FALSE(editor.FieldEditor(fld_Inactive)->isEnabled());
    boxes.answer(kest::IdOk);
    // Calls the handler although the button is disabled. The refusal therefore has to sit in the
    // handler as well and not depend on the button's state.
    editor.DeleteButtonClick();
    EXPECT_EQ(boxes.shown().last().caption, "Cannot Delete");
    EXPECT_EQ(storedGroup("Admin"), "System");

    // Renaming a person makes every client reload the notification rules.
    ASSERT_NE(notifyState().Notifications, nullptr);
    // The stamp of the notification rules is read before the rename and again after it; only
    // growth tells the other clients to reload.
    const double rulesStamp = notifyState().Notifications->ReadUpdated(*programState().SystemSettings);
    // PEER is in the System group, so this rename works only because the logged-in user is at that
    // level too. The group must come through the rename unchanged.
    editor.OpenTable(tblPeople, QStringLiteral("PEER"));
    editor.EditButtonClick();
    setKey(editor, QStringLiteral("PEER2"));
    ASSERT_TRUE(editor.SaveButtonClick());
    EXPECT_EQ(storedGroup("PEER2"), "System");
    EXPECT_GT(notifyState().Notifications->ReadUpdated(*programState().SystemSettings), rulesStamp);
}

TEST_F(LookupEditorAsAdmin, NobodyAssignsAGroupAboveTheirOwn)
{
    TLookupForm& editor = open(tblPeople);
    // Rules out that the save below is refused because the user may not edit People at all; the
    // group must be the reason.
    ASSERT_TRUE(editor.CanEdit());
    editor.NewbuttonClick();
    setKey(editor, QStringLiteral("Boss"));
    editor.Table().FieldByName(fld_Perm)->SetAsString(QStringLiteral("System"));
    boxes.answer(kest::IdOk);
    EXPECT_FALSE(editor.SaveButtonClick());
    EXPECT_EQ(boxes.shown().last().caption, "Cannot Assign Group");
    // The refused record is still being inserted with its key, so correcting the group is enough.
    // Admin equals the user's own level and is accepted.
    editor.Table().FieldByName(fld_Perm)->SetAsString(QStringLiteral("Admin"));
    ASSERT_TRUE(editor.SaveButtonClick());
    EXPECT_EQ(storedGroup("Boss"), "Admin");
}

TEST_F(LookupEditor, OutputOfPeopleNeverCarriesPasswordsOrSettings)
{
    // Keeps what the output command passed to the detail window, so the checks can run after the
    // calls have ended.
    struct Shown {
        QStringList fields;
        int records = 0;
        QString key;
        int action = -1;
        QString caption;
    };
    QList<Shown> shown;
    // The hook holds a reference to the local list and is emptied again below, before that list
    // goes out of scope. Replacing it also keeps a real window from opening.
    kest::changeClientSeams().OpenDetailView = [&shown](TDataSet& DataSet, const QString& RecordKey, const QString&,
                                                        int Action, int, std::function<void(TDataSet&, TQuorTableCache*)>,
                                                        const QString& Caption) {
        Shown s{DataSet.FieldNames(), 0, RecordKey, Action, Caption};
        // Counts by walking through the rows, which moves the position in the data set it was
        // given.
        for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
            ++s.records;
        }
        shown.append(s);
    };
    TLookupForm& editor = open(tblPeople, QStringLiteral("TESTER"));
    // Three outputs are taken in turn: the whole list, then the current person with action 2 and
    // with action 1. The indexes into the collected list below follow this order.
    editor.ViewAllClick();
    editor.SendViewClick(2);
    editor.SendViewClick(1);
    kest::changeClientSeams().OpenDetailView = {};
    ASSERT_EQ(shown.size(), 3);
    for (const Shown& s : shown) {
        for (const QString& secret : {fld_Password, fld_Password_Hash, fld_Settings, fld_Profile_Info}) {
            EXPECT_FALSE(s.fields.contains(secret, Qt::CaseInsensitive)) << s.caption.toStdString() << " " << secret.toStdString();
        }
        // Makes sure that real fields arrived. An empty field list would pass the checks for
        // secrets without proving anything.
        EXPECT_TRUE(s.fields.contains(fld_First_Name, Qt::CaseInsensitive));
    }
    EXPECT_EQ(shown[0].caption, "All Active " + editor.Cache()->GetTableLabel());
    EXPECT_EQ(shown[0].records, editor.Rows().size());
    EXPECT_EQ(shown[1].action, 2);
    EXPECT_EQ(shown[1].key, "TESTER");
    // Sending one person must pass on that row alone, although the data set comes from the same
    // table as the full list.
    EXPECT_EQ(shown[1].records, 1);
}

TEST_F(LookupEditor, ViewAllLeavesInactiveValuesOutUnlessShown)
{
    int records = 0;
    QString caption;
    kest::changeClientSeams().OpenDetailView = [&](TDataSet& DataSet, const QString&, const QString&, int, int,
                                                   std::function<void(TDataSet&, TQuorTableCache*)>,
                                                   const QString& Caption) {
        records = 0;
        for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
            ++records;
        }
        caption = Caption;
    };
    TLookupForm& editor = open(tblPriority);
    editor.ViewAllClick();
    // Copied at once, because the next output overwrites the counter.
    const int active = records;
    EXPECT_EQ(active, editor.Rows().size());
    EXPECT_TRUE(caption.startsWith("All Active "));
    editor.ShowInactiveCheckBox->click();
    editor.ViewAllClick();
    kest::changeClientSeams().OpenDetailView = {};
    // The one extra record is ZULU2, added as inactive in SetUp.
    EXPECT_EQ(records, active + 1);
    // "All Active ..." also starts with "All ", so the second half is needed to tell the two
    // captions apart.
    EXPECT_TRUE(caption.startsWith("All ") && !caption.startsWith("All Active"));
}

TEST_F(LookupEditor, MovingAwayFromUnsavedChangesAsks)
{
    TLookupForm& editor = open(tblPriority, QStringLiteral("ZULU"));
    struct Row {
        const char* name;
        int answer;
        QString stored;
    } rows[] = {{"No discards the change", kest::IdNo, "ZULU"}, {"Yes saves it", kest::IdYes, "ZULU3"}};
    // The order of the cases counts: No leaves "ZULU" in place for the second pass, whereas Yes
    // renames it, after which it could not be opened and edited again.
    for (const Row& r : rows) {
        editor.OpenTable(tblPriority, QStringLiteral("ZULU"));
        editor.EditButtonClick();
        setKey(editor, QStringLiteral("ZULU3"));
        boxes.answer(r.answer);
        // Any move to another row raises the question, so the answer was queued just before. Both
        // answers have to end in browse mode with nothing pending.
        editor.SelectRow(0);
        ASSERT_FALSE(boxes.shown().isEmpty()) << r.name;
        EXPECT_EQ(boxes.shown().last().text, "Save changes to this record?") << r.name;
        EXPECT_EQ(editor.State(), TLookupState::Browse) << r.name;
        EXPECT_TRUE(storedRows(tblPriority).contains(r.stored)) << r.name;
    }
}

// Logs in below the level that the priority table needs for changes.
class LookupEditorAsUser : public LookupEditor {
protected:
    LookupEditorAsUser() : LookupEditor(QStringLiteral("User")) {}
};

TEST_F(LookupEditorAsUser, BelowTheTablesLevelBrowseButNoChange)
{
    TLookupForm& editor = open(tblPriority, QStringLiteral("ZULU"));
    EXPECT_FALSE(editor.CanEdit());
    EXPECT_TRUE(editor.Table().ReadOnly());
    // The buttons are cast to their common base class, since the list in the loop needs a single
    // pointer type.
    for (QWidget* button : {static_cast<QWidget*>(editor.Newbutton), static_cast<QWidget*>(editor.EditButton),
                            static_cast<QWidget*>(editor.DeleteButton)}) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    EXPECT_TRUE(editor.DetailButton->isEnabled());
    EXPECT_TRUE(editor.PrintButton->isEnabled());
    // The handler is called past the disabled button and must refuse by itself: the editor stays
    // in browse mode and starts no record.
    editor.NewbuttonClick();
    EXPECT_EQ(editor.State(), TLookupState::Browse);
    // A missing value opens the list near it without starting a record.
    editor.OpenTable(tblPriority, QStringLiteral("ZZ-Missing"));
    EXPECT_EQ(editor.State(), TLookupState::Browse);
}

// Records the window messages a window receives.
class MessageLog : public QObject {
public:
    // Installs itself as an event filter on the window. Messages sent before this point are not
    // recorded, so a log created after the window is shown holds only what follows.
    explicit MessageLog(QWidget& window) { window.installEventFilter(this); }
    QList<int> codes;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == TAppNotifyEvent::type()) {
            codes.append(static_cast<TAppNotifyEvent*>(event)->Code());
        }
        // Returning false lets the event go on to the window, so listening does not change how the
        // program reacts.
        return false;
    }
};

TEST_F(LookupEditor, SavingATargetTellsTheViewsAndTheDetailWindow)
{
    MessageLog views(client.main());
    TProbForm& detail = client.show(openRequest());
    // Created once the request is on screen, which keeps messages from opening it out of the log.
    MessageLog shown(detail);
    ASSERT_NE(guiState().LogRules, nullptr);
    TLookupForm& editor = openTarget();
    ASSERT_NE(editor.Cache(), nullptr);
    editor.NewbuttonClick();
    setKey(editor, QStringLiteral("Release 9"));
    ASSERT_TRUE(editor.SaveButtonClick());
    // Two windows need two different messages: the main window learns that the targets changed,
    // and the open request is told to refresh its record.
    EXPECT_TRUE(views.codes.contains(anTargets));
    EXPECT_TRUE(shown.codes.contains(anRefreshRecord));

    // Other tables leave them alone.
    views.codes.clear();
    // The log of the main window was cleared just before, so a target message found after this
    // save could only come from the priority table.
    editor.OpenTable(tblPriority, QString());
    editor.NewbuttonClick();
    setKey(editor, QStringLiteral("9-Never"));
    ASSERT_TRUE(editor.SaveButtonClick());
    EXPECT_FALSE(views.codes.contains(anTargets));
}

TEST_F(LookupEditor, TablesKeptInTheSharedTableShowOnlyTheirOwnRows)
{
    TQuorTableCache& first = *sharedLookupCache()->GetTableCache(QStringLiteral("Table1"));
    TQuorTableCache& second = *sharedLookupCache()->GetTableCache(QStringLiteral("Table2"));
    // Establishes that the table has no storage of its own. Its rows lie in one table together
    // with those of others, told apart by the table name in field 0.
    ASSERT_TRUE(first.InShared());
    TTable shared;
    shared.SetDatabaseName(LogDatabaseName);
    shared.SetTableName(tblLookups);
    shared.Open();
    const double stamp = storedRevision(first.Name());
    // "Red" is added to both tables on purpose: a key has to be unique only within its table name,
    // and reading one table must not bring up the other's rows.
    for (const auto& [cache, key] : {std::pair{&first, QStringLiteral("Red")}, std::pair{&second, QStringLiteral("Red")},
                                     std::pair{&second, QStringLiteral("Blue")}}) {
        shared.Append();
        shared.Fields(0)->SetAsString(cache->Name());
        shared.Fields(1)->SetAsString(key);
        shared.FieldByName(fld_Inactive)->SetAsInteger(0);
        // Posts the row and renews the stamp of the table the cache stands for, not that of the
        // shared storage. A plain Post would leave out the stamp.
        kest::lookups::PostLookupRow(shared, *cache);
    }
    EXPECT_GT(storedRevision(first.Name()), stamp);
    const auto keys = [](const QVector<kest::lookups::TLookupRow>& rows) {
        QStringList k;
        for (const auto& row : rows) {
            k.append(row.Key);
        }
        // Sorted so that the comparison does not depend on the order in which the rows are read.
        k.sort();
        return k;
    };
    EXPECT_EQ(keys(kest::lookups::ReadLookupRows(LogDatabaseName, first)), QStringList{"Red"});
    EXPECT_EQ(keys(kest::lookups::ReadLookupRows(LogDatabaseName, second)), (QStringList{"Blue", "Red"}));
    // A row with the same key but for another table was added first, so a search by key alone
    // could stop there. The name in field 0 shows that the right one was found.
    ASSERT_TRUE(kest::lookups::LocateLookupRow(shared, second, QStringLiteral("red")));
    EXPECT_EQ(shared.Fields(0)->AsString(), second.Name());
}

TEST_F(LookupEditor, SavingTheLoggedInPersonReloadsTheSession)
{
    // TESTER is the person the client is logged in as, which is what makes this save different
    // from saving anyone else.
    TLookupForm& editor = open(tblPeople, QStringLiteral("TESTER"));
    ASSERT_EQ(editor.State(), TLookupState::Browse);
    editor.EditButtonClick();
    editor.Table().FieldByName(fld_First_Name)->SetAsString(QStringLiteral("Terry"));
    editor.Table().FieldByName(fld_Last_Name)->SetAsString(QStringLiteral("Ester"));
    ASSERT_TRUE(editor.SaveButtonClick());
    EXPECT_EQ(programState().LoginInfo.UserID, "TESTER");
    // The session's name is put together from the first and last name with a space between them,
    // and it changes without a new login.
    EXPECT_EQ(programState().LoginInfo.FullName, "Terry Ester");
}

TEST_F(LookupEditor, IndexBarLettersGoToTheFirstKeyNotBelowThem)
{
    TLookupForm& editor = open(tblPriority);
    EXPECT_TRUE(editor.IndexTabs->isHidden()) << "off by default";
    editor.IndexBarClick();
    EXPECT_FALSE(editor.IndexTabs->isHidden());
    // The letter arrives in lower case and is compared without regard to case. "Z-Closed" sorts
    // ahead of "ZULU" and is therefore the first key not below it.
    editor.IndexTabsButtonClick(QStringLiteral("z"));
    EXPECT_EQ(editor.Table().Fields(0)->AsString(), "Z-Closed");
    // Text after every key leaves the list where it was (alphabetically a
    // sign such as "~" comes before the letters and digits).
    editor.IndexTabsButtonClick(QStringLiteral("ZZ"));
    EXPECT_EQ(editor.Table().Fields(0)->AsString(), "Z-Closed");
    // Ends the first editor so that the next call builds a new one, which can know the choice only
    // if it was saved. TearDown deletes the second editor.
    delete &editor;
    // The choice is kept for the next editor.
    EXPECT_FALSE(open(tblPriority).IndexTabs->isHidden());
}


// The keys the list grid shows, in its order.
QStringList gridKeys(TLookupForm& editor)
{
    QStringList keys;
    // Reads the cells of the grid itself, not the editor's row list, so that the two can be
    // compared. GetCell takes the column first and then the row.
    const int rows = editor.GDlookup->InnerGrid()->model()->rowCount();
    for (int r = 0; r < rows; ++r) {
        keys.append(editor.GDlookup->GetCell(0, r));
    }
    return keys;
}


TEST_F(LookupEditor, TheListGridShowsTheKeysOfTheShownRows)
{
    // A blank flag counts as active: listed in both modes.
    addRow(tblPriority, QStringLiteral("YANKEE"), QVariant());
    TLookupForm& editor = open(tblPriority);
    struct Row {
        const char* name;
        bool showInactive;
        bool hasZulu2;
    } rows[] = {{"active only", false, false}, {"with inactive values", true, true}};
    for (const Row& r : rows) {
        // A click toggles the box, so it is made only when the mode differs. Clicking each time
        // could leave the wrong list showing.
        if (editor.ShowInactive() != r.showInactive) {
            editor.ShowInactiveCheckBox->click();
        }
        QStringList keys = gridKeys(editor);
        QStringList listed = keysOf(editor.Rows());
        // Both lists are sorted first; this part checks which keys are shown and leaves their
        // order aside.
        keys.sort(Qt::CaseInsensitive);
        listed.sort(Qt::CaseInsensitive);
        EXPECT_EQ(keys, listed) << r.name;
        EXPECT_EQ(keys.contains("ZULU2"), r.hasZulu2) << r.name;
        EXPECT_TRUE(keys.contains("YANKEE")) << r.name;
        EXPECT_EQ(editor.Table().FieldByName(fld_Inactive)->Visible(), false) << r.name << ": only the key is listed";
    }

    // A click on a row shows that row; with unsaved changes it asks first.
    editor.ShowInactiveCheckBox->click();
    TMyStringGrid* grid = editor.GDlookup->InnerGrid();
    const int zulu = gridKeys(editor).indexOf("ZULU");
    ASSERT_GE(zulu, 0);
    // The click goes to the viewport because that is where the grid receives mouse events, and
    // visualRect gives its positions in the same coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(zulu, 0)).center());
    EXPECT_EQ(editor.Table().Fields(0)->AsString(), "ZULU");
    editor.EditButtonClick();
    setKey(editor, QStringLiteral("ZULU9"));
    // Queued before the click, as the question comes up while the click is being handled.
    boxes.answer(kest::IdNo);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, "Save changes to this record?");
    // After No the editor must have moved on to the clicked row, and the changed key must not have
    // reached the table.
    EXPECT_EQ(editor.Table().Fields(0)->AsString(), gridKeys(editor).value(0));
    EXPECT_FALSE(storedRows(tblPriority).contains("ZULU9"));
}

TEST_F(LookupEditor, PeoplePanelHasTheGroupComboAndOptionsButNoSecrets)
{
    TLookupForm& editor = open(tblPeople, QStringLiteral("TESTER"));
    // The panel is the same object for one table after another, so this reference still serves at
    // the end, when the priority table is shown in it.
    TTableDetail& panel = *editor.TableDetail;
    for (const QString& secret : {fld_Password, fld_Password_Hash, fld_Settings, fld_Profile_Info}) {
        EXPECT_EQ(panel.FindFieldControl(secret), nullptr) << secret.toStdString();
    }
    ASSERT_FALSE(editor.PermCombo.isNull());
    // The four groups are listed because the user is at System level; the choice ends at the
    // user's own level.
    EXPECT_EQ(editor.PermCombo->Items(), (QStringList{"Guest", "User", "Admin", "System"}));
    ASSERT_FALSE(editor.OptionsButton.isNull());
    EXPECT_EQ(editor.OptionsButton->text(), "Options...");
    EXPECT_GT(editor.OptionsButton->y(), editor.PermCombo->y()) << "below the group";
    ASSERT_FALSE(editor.InactiveControl.isNull());
    EXPECT_TRUE(editor.OptionsButton->isEnabled());

    // A retired person has no options to set.
    editor.EditButtonClick();
    // The flag is changed through the editor and saved, then the person is opened again, so the
    // button's state is judged from the stored row.
    editor.Table().FieldByName(fld_Inactive)->SetAsInteger(1);
    ASSERT_TRUE(editor.SaveButtonClick());
    editor.OpenTable(tblPeople, QStringLiteral("TESTER"));
    EXPECT_FALSE(editor.OptionsButton->isEnabled());

    // Other tables have neither.
    editor.OpenTable(tblPriority, QString());
    // The pointers to the People controls read as null once another table is open. Code that uses
    // them has to check for that first.
    EXPECT_TRUE(editor.PermCombo.isNull());
    EXPECT_TRUE(editor.OptionsButton.isNull());
    EXPECT_NE(panel.FindFieldControl(fldDescription_), nullptr);
}

TEST_F(LookupEditor, PersonOptionsAreSavedThroughTheEditorsChecks)
{
    // Stands in for the options dialog: it edits the person's row and
    // leaves it in edit mode, as the dialog does for another person.
    struct Row {
        const char* name;
        bool confirmed;
        QString group;
        QString stored;
    } rows[] = {
        {"cancelled: nothing stored", false, "Admin", "System"},
        {"confirmed: stored", true, "Admin", "Admin"},
    };
    // PEER starts in the System group, which the cancelled case expects to find unchanged. It has
    // to run before the confirmed one, which stores Admin.
    TLookupForm& editor = open(tblPeople, QStringLiteral("PEER"));
    ASSERT_EQ(storedGroup("PEER"), "System");
    for (const Row& r : rows) {
        QString shownFor;
        kest::changeClientSeams().ShowPersonOptions = [&](TDataSet& People, const QString& UserID, bool&) {
            shownFor = UserID;
            // The row is left in edit mode with a changed group when the hook returns. Saving or
            // discarding it is up to the editor, which decides by the returned value.
            People.Edit();
            People.FieldByName(fld_Perm)->SetAsString(r.group);
            return r.confirmed;
        };
        editor.OpenTable(tblPeople, QStringLiteral("PEER"));
        editor.ShowPersonOptions();
        kest::changeClientSeams().ShowPersonOptions = {};
        EXPECT_EQ(shownFor, "PEER") << r.name;
        // Both outcomes have to leave the editor browsing: a cancelled edit that stayed pending
        // could be saved later by accident.
        EXPECT_EQ(editor.State(), TLookupState::Browse) << r.name;
        EXPECT_EQ(storedGroup("PEER"), r.stored) << r.name;
    }
}

TEST_F(LookupEditor, ReportsShowTheListedValuesWithoutSecrets)
{
    struct Shown {
        QStringList visible;
        int records = 0;
        QString title;
        bool design = false;
    };
    QList<Shown> shown;
    // This is a reference to the program-wide hook, so assigning to it replaces the hook itself.
    // The copy saved next is put back after the last report.
    auto& hook = kest::changeClientSeams().OpenReport;
    const auto saved = hook;
    hook = [&shown](TFilterTable& View, const QString& Title, TSpeedBtn*, bool, bool Design) -> QWidget* {
        Shown s{{}, 0, Title, Design};
        View.Open();
        for (int i = 0; i < View.FieldCount(); ++i) {
            // Looks at visible fields only: the view may still contain a hidden field, but the
            // report must not show it.
            if (View.Fields(i)->Visible()) {
                s.visible.append(View.Fields(i)->FieldName());
            }
        }
        // The filter is switched on before the count is read, so that the number covers the rows
        // the report would list and not the whole table.
        View.SetSortOrFilter(true);
        s.records = View.RecNum();
        shown.append(s);
        return nullptr;
    };
    TLookupForm& editor = open(tblPeople, QStringLiteral("TESTER"));
    editor.ReportButtonClick();
    editor.OpenTable(tblPriority, QString());
    // Noted while only active values are listed. The second report must match it, and the third,
    // with inactive values shown, has one more: ZULU2.
    const int active = editor.Rows().size();
    editor.ReportButtonClick();
    editor.ShowInactiveCheckBox->click();
    editor.ReportButtonClick();
    hook = saved;
    ASSERT_EQ(shown.size(), 3);
    for (const QString& secret : {fld_Password, fld_Password_Hash, fld_Settings, fld_Profile_Info}) {
        EXPECT_FALSE(shown[0].visible.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
    }
    EXPECT_TRUE(shown[0].visible.contains(fld_First_Name, Qt::CaseInsensitive));
    EXPECT_TRUE(shown[0].design);
    EXPECT_EQ(shown[1].records, active) << "inactive values left out";
    EXPECT_EQ(shown[1].title, editor.Cache()->GetTableLabel() + " Table");
    EXPECT_EQ(shown[2].records, active + 1) << shown[1].records;
}

TEST_F(LookupEditor, BoldFontReachesTheListAndTheFieldPanel)
{
    TLookupForm& editor = open(tblPriority);
    // The starting state is read and not assumed, so the test holds whichever font setting is in
    // force. The second click puts it back.
    const bool before = editor.GDlookup->font().bold();
    editor.BoldFont1Click();
    EXPECT_EQ(editor.GDlookup->font().bold(), !before);
    EXPECT_EQ(editor.TableDetail->FindFieldControl(fldDescription_)->font().bold(), !before);
    EXPECT_EQ(editor.findChild<QAction*>("BoldFont1")->isChecked(), !before);
    editor.BoldFont1Click();
    EXPECT_EQ(editor.GDlookup->font().bold(), before);
}

TEST_F(LookupEditor, ViewItemsShowAndHideTheBarsAndSizeTheButtons)
{
    TLookupForm& editor = open(tblPriority);
    auto* toolPanel = editor.findChild<TButtonPanel*>(QStringLiteral("ToolPanel"));
    ASSERT_NE(toolPanel, nullptr);
    struct Row {
        const char* item;
        // Asks the window for the effect each time it is called, so the menu item's check mark can
        // be compared with what is really on screen.
        std::function<bool()> shown;
    } rows[] = {
        {"ToolBar1", [&] { return editor.Newbutton->isVisible() && editor.ShowInactiveCheckBox->isVisible(); }},
        {"StatusBar1", [&] { return editor.StatusText->isVisible(); }},
        {"LargeButtons1", [&] { return toolPanel->BigButtons(); }},
    };
    for (const Row& r : rows) {
        QAction* item = editor.findChild<QAction*>(QLatin1String(r.item));
        ASSERT_NE(item, nullptr) << r.item;
        const bool before = r.shown();
        EXPECT_EQ(item->isChecked(), before) << r.item;
        item->trigger();
        EXPECT_EQ(r.shown(), !before) << r.item;
        EXPECT_EQ(item->isChecked(), !before) << r.item;
        // Triggered a second time to show that the item works both ways and to give the next case
        // the bars as they were.
        item->trigger();
        EXPECT_EQ(r.shown(), before) << r.item;
    }
}

TEST_F(LookupEditor, FieldEditorsHaveTheTextMenuAndDatesTheCalendar)
{
    ASSERT_NE(guiState().LogRules, nullptr);
    TLookupForm& editor = openTarget();
    ASSERT_NE(editor.Cache(), nullptr);
    const int key = kest::lookups::KeyFieldIndex(*editor.Cache());
    // Takes the field right after the key, because the key's own position depends on where the
    // table is kept.
    QWidget* description = editor.FieldEditor(editor.Table().Fields(key + 1)->FieldName());
    ASSERT_NE(description, nullptr);
    ASSERT_NE(editor.TextMenu, nullptr);
    // The signal is emitted directly, which brings up the menu without a real right click on the
    // control.
    emit description->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(editor.TextMenu->isVisible());
    EXPECT_EQ(editor.TextMenu->Control(), description);
    EXPECT_EQ(editor.TextPropsItem->text(), editor.Cache()->GetTableLabel() + " &Table Properties...");
    EXPECT_TRUE(editor.TextPropsItem->isEnabled());
    editor.TextMenu->hide();
    // The retired-value check box keeps no text menu.
    QWidget* flag = editor.FieldEditor(fld_Inactive);
    ASSERT_NE(flag, nullptr);
    EXPECT_NE(flag->contextMenuPolicy(), Qt::CustomContextMenu);

    QWidget* date = nullptr;
    // Stops at the first date field, so the test does not rely on its name. If there is none, the
    // assertion below ends the test.
    for (int i = 0; i < editor.Table().FieldCount() && date == nullptr; ++i) {
        if (editor.Table().Fields(i)->DataType() == ftDate) {
            date = editor.FieldEditor(editor.Table().Fields(i)->FieldName());
        }
    }
    ASSERT_NE(date, nullptr) << "the target table has a date field";
    QTest::mouseDClick(date, Qt::LeftButton);
    TCalendarForm* picker = nullptr;
    // The calendar is a window of its own and not a child of the editor, so it is looked for among
    // the application's top-level windows. Being visible is part of the condition, since a hidden
    // calendar may exist as well.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* c = qobject_cast<TCalendarForm*>(w); c != nullptr && c->isVisible()) {
            picker = c;
        }
    }
    ASSERT_NE(picker, nullptr) << "a double click on a date opens the calendar";
    // The calendar opens with its top left corner at the bottom left corner of the field, in
    // screen coordinates.
    EXPECT_EQ(picker->pos(), date->mapToGlobal(QPoint(0, date->height())));
    picker->hide();
}
// Without this the TEST_P bodies would not run. Each is run once on the server directory and once
// in SQL mode, and the last argument names the runs by server kind.
INSTANTIATE_TEST_SUITE_P(Servers, LookupEditorOnEachServer,
                         ::testing::Values(kest::test::ServerKind::Shared, kest::test::ServerKind::Sql),
                         kest::test::serverKindName);

} // namespace
