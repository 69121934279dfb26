// Lookup values checked before a work request is saved, on a real server
// directory: the whole-window check with the "Bad Value" dialog and its
// repairs, the check without a combo, the one-control check, and what
// happens when another program changes the lookup table meanwhile.

#include "client/app/ClientSeams.h"
#include "client/app/LookupTables.h"
#include "client/lookups/BadValueForm.h"
#include "client/lookups/LookupUtil.h"

#include "controls/combos/KestComboEdit.h"
#include "controls/forms/QuorForm.h"
#include "data/gui/Rules.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "tools/NewServer.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Another program on the same database: adds Key to the lookup table (or
// sets the flag of the row it finds) with the inactive flag, and renews the
// table's revision stamp unless told not to (a program caught between its
// write and its stamp).
// Arguments: the database folder, the table, the key, the flag, "stamp" or "nostamp".
KEST_TEST_CHILD(otherProgramWritesLookup)
{
    ApplySQLFieldNames();
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Peer"));
    database.SetDirectory(args.at(0));
    database.Open();
    TTable table;
    table.SetDatabaseName(QStringLiteral("Peer"));
    table.SetTableName(args.at(1));
    table.Open();
    if (table.Locate(table.Fields(0)->FieldName(), args.at(2), {loCaseInsensitive})) {
        table.Edit();
    } else {
        table.Append();
        table.Fields(0)->SetAsString(args.at(2));
    }
    table.FieldByName(fld_Inactive)->SetAsInteger(args.at(3).toInt());
    table.Post();
    if (args.at(4) == QLatin1String("stamp")) {
        TQuorRevisions stamps;
        stamps.SetDatabaseName(QStringLiteral("Peer"));
        stamps.BumpRevision(args.at(1));
    }
    return 0;
}

} // namespace

namespace kest::test {
namespace {

// What the user does in the "Bad Value" dialog, and what it showed.
enum class Click { None, Fix, Setup, Cancel };

struct Shown {
    int count = 0;
    QString caption;
    QString message;
    QString fixCaption;
    bool repairs = false;   // Quick Add / Make Active and Setup visible
    bool cancelAndHelp = false;
};

class LookupValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        client_.start();
        programState().Permissions.SetGroup(QStringLiteral("Admin"));
        revisionStamps() = std::make_unique<TQuorRevisions>();
        revisionStamps()->SetDatabaseName(LogDatabaseName);
        sharedLookupCache()->SetRevisions(revisionStamps().get());

        for (const auto& [key, inactive] : QList<QPair<QString, int>>{
                 {"High", 0}, {"Retired", 1}, {"Old", 1}, {"Older", 1}}) {
            addRow(tblPriority, {{fld_PRIORITY, key}, {fld_Inactive, inactive}});
        }
        {
            // Only the rules below: a new server links some fields already.
            TTable rules;
            rules.SetDatabaseName(LogDatabaseName);
            rules.SetTableName(tblRules);
            rules.Open();
            for (rules.First(); !rules.Eof();) {
                rules.Delete();
            }
        }
        addRow(tblRules, {{fldTableName, "LOG"}, {fldFieldName, fld_PRIORITY}, {fldLabel, "Priority"},
                               {fldLookupTab, "Priority"}});
        addRow(tblRules, {{fldTableName, "LOG"}, {fldFieldName, fld_Target}, {fldLabel, "Target"},
                               {fldLookupTab, "Target"}, {fldCalendar, 1}});
        addRow(tblLog, {{fld_ID, 1}, {fld_Title, "First"}, {fld_PRIORITY, "3-Normal"}});
        addRow(tblLog, {{fld_ID, 2}, {fld_Title, "Second"}, {fld_PRIORITY, "Retired"}});

        log_.SetDatabaseName(LogDatabaseName);
        log_.SetTableName(tblLog);
        log_.Open();
        source_.SetDataSet(&log_);
        form_ = std::make_unique<TQuorForm>();
        combo_ = comboOn(*form_, fld_PRIORITY, tblPriority);
        rules_ = std::make_unique<TRuleControl>(nullptr, LogDatabaseName);
        TRules& rules = rules_->GetRules(log_);
        rules.LoadRules(log_, form_.get());
        form_->FormInfo.Rules = &rules;
        guiState().LogRules = &rules;
    }
    void TearDown() override
    {
        guiState().LogRules = nullptr;
        form_.reset();
        rules_.reset();
        log_.Close();
        if (sharedLookupCache()) {
            sharedLookupCache()->SetRevisions(nullptr);
        }
        revisionStamps().reset();
        clientState().LookupSnapshot.clear();
    }

    void addRow(const QString& table, const QList<QPair<QString, QVariant>>& values)
    {
        kest::test::insertRow(LogDatabaseName, table, values);
    }
    // A lookup combo on Form for the field, with the table's cache.
    TKestDBComboEdit* comboOn(QWidget& Form, const QString& Field, const QString& Table)
    {
        auto* combo = new TKestDBComboEdit(&Form);
        combo->SetDataSource(&source_);
        combo->SetDataField(Field);
        combo->SetTableCache(sharedLookupCache()->GetTableCache(Table));
        return combo;
    }
    // Shows request ID as the detail window does (the snapshot taken), then
    // edits it and types Text into the combo.
    void showAndType(int id, const QString& text)
    {
        if (log_.State() != dsBrowse) {
            log_.Cancel();
        }
        ASSERT_TRUE(log_.Locate(fld_ID, id, {}));
        SnapshotLookupValues(*form_);
        log_.Edit();
        combo_->setText(text);
    }
    // Queues what the user does in the next "Bad Value" dialog, noting what it showed.
    void script(ScriptedDialogs& dialogs, Click click, Shown& shown)
    {
        dialogs.then([click, &shown](QDialog& d) {
            auto& form = dynamic_cast<TBadValueForm&>(d);
            ++shown.count;
            shown.caption = form.windowTitle();
            shown.message = form.MessageText();
            shown.fixCaption = form.FixChoiceBtn->text();
            shown.repairs = !form.FixChoiceBtn->isHidden() && !form.ChoicesButton->isHidden();
            shown.cancelAndHelp = !form.CancelButton->isHidden() && !form.HelpButton->isHidden();
            QPushButton* button = click == Click::Fix     ? form.FixChoiceBtn
                                  : click == Click::Setup ? form.ChoicesButton
                                                          : form.CancelButton;
            button->click();
            return form.result();
        });
    }
    // The inactive flag of the key's row in the table; -1 when none.
    int flagOf(const QString& table, const QString& key)
    {
        TQuery q;
        q.SetDatabaseName(LogDatabaseName);
        q.SetSQL(QStringLiteral("select %1 from %2 where lower(%3) = :key").arg(fld_Inactive, table, fld_PRIORITY));
        q.ParamByName(QStringLiteral("key")).SetAsString(key.toLower());
        q.Open();
        return q.IsEmpty() ? -1 : q.Fields(0)->AsInteger();
    }
    QString databaseDir() const { return QDir(client_.serverDir()).filePath(kest::tools::DatabaseFolder); }
    void otherProgramWrites(const QString& key, int inactive, bool stamp)
    {
        const ChildResult r = runChild(QStringLiteral("otherProgramWritesLookup"),
                                       {databaseDir(), tblPriority, key, QString::number(inactive),
                                        stamp ? QStringLiteral("stamp") : QStringLiteral("nostamp")});
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    }

    ClientFixture client_;
    TTable log_;
    TDataSource source_;
    std::unique_ptr<TRuleControl> rules_;
    std::unique_ptr<TQuorForm> form_;
    TKestDBComboEdit* combo_ = nullptr;
};

TEST_F(LookupValues, SavingChecksEveryLookupComboOfTheWindow)
{
    struct Case {
        const char* name;
        int request;         // 1 holds "3-Normal", 2 the retired "Retired"
        QString typed;
        QString group;
        Click click;         // None: no dialog may open
        bool valid;
        QString stored;      // the field's text afterwards
        QString caption;     // of the dialog
        bool repairs;        // its Quick Add / Make Active and Setup buttons
        int flagAfter;       // the typed value's row afterwards (-1 none)
    };
    const Case cases[] = {
        {"an active key typed in another case", 1, "high", "User", Click::None, true, "High", "", false, 0},
        {"the retired value the record was loaded with", 2, "retired", "User", Click::None, true, "Retired", "",
         false, 1},
        {"another retired value", 2, "Old", "Admin", Click::Cancel, false, "Old", "Priority Is Inactive", true, 1},
        {"a missing value below the table's access level", 1, "Nowhere", "User", Click::Cancel, false, "Nowhere",
         "Priority Not Found", false, -1},
        {"a missing value set up in the editor", 1, "Nowhere", "Admin", Click::Setup, false, "Nowhere",
         "Priority Not Found", true, -1},
        {"a missing value added on the spot", 1, "Someday", "Admin", Click::Fix, true, "Someday",
         "Priority Not Found", true, 0},
        {"a retired value made active", 1, "older", "Admin", Click::Fix, true, "Older", "Priority Is Inactive", true,
         0},
    };
    QStringList editorOpened;
    kest::changeClientSeams().OpenLookupEditor = [&](const QString& table, const QString& value) {
        editorOpened << table + "=" + value;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().Permissions.SetGroup(c.group);
        showAndType(c.request, c.typed);
        ScriptedDialogs dialogs;
        Shown shown;
        if (c.click != Click::None) {
            script(dialogs, c.click, shown);
        }
        EXPECT_EQ(ValidateLookupFields(*form_), c.valid);
        EXPECT_EQ(dialogs.shownCount(), c.click == Click::None ? 0 : 1);
        EXPECT_EQ(log_.FieldByName(fld_PRIORITY)->AsString(), c.stored);
        EXPECT_EQ(combo_->LookupState == lvValid, c.valid);
        EXPECT_EQ(flagOf(tblPriority, c.typed), c.flagAfter);
        if (c.click != Click::None) {
            EXPECT_EQ(shown.caption, c.caption);
            EXPECT_EQ(shown.repairs, c.repairs);
            EXPECT_TRUE(shown.cancelAndHelp);
            // The list is offered again after a missing value was left as it is.
            EXPECT_EQ(combo_->DroppedDown(), !c.valid);
            combo_->CloseUp();
        }
    }
    EXPECT_EQ(editorOpened, QStringList{"priority=Nowhere"});
}

TEST_F(LookupValues, AWindowChecksOnlyItsOwnCombos)
{
    // Another window's combo holds a missing value; this window's are fine.
    TQuorForm other;
    TKestDBComboEdit* foreign = comboOn(other, fld_PRIORITY, tblPriority);
    showAndType(1, QStringLiteral("2-High"));
    foreign->setText(QStringLiteral("Nowhere"));
    EXPECT_TRUE(ValidateLookupFields(*form_));

    // The window's own refused combo goes to the window's handler.
    combo_->setText(QStringLiteral("Nowhere"));
    ScriptedDialogs dialogs;
    Shown shown;
    script(dialogs, Click::Cancel, shown);
    QList<TKestDBComboEdit*> handed;
    EXPECT_FALSE(ValidateLookupFields(*form_, [&](TKestDBComboEdit& c) { handed << &c; }));
    EXPECT_EQ(handed, QList<TKestDBComboEdit*>{combo_});
    EXPECT_EQ(shown.message, "'Nowhere' is not in the 'Priority' list.");
}

TEST_F(LookupValues, LeavingACombo)
{
    showAndType(1, QStringLiteral("HIGH"));
    EXPECT_TRUE(ValidateLookupControl(*form_, combo_));
    EXPECT_EQ(log_.FieldByName(fld_PRIORITY)->AsString(), "High");
    combo_->setText(QString());
    EXPECT_TRUE(ValidateLookupControl(*form_, combo_));
    EXPECT_TRUE(ValidateLookupControl(*form_, form_.get()));   // not a lookup combo

    combo_->setText(QStringLiteral("Retired"));   // retired, and not what request 1 was loaded with
    ScriptedDialogs dialogs;
    Shown shown;
    script(dialogs, Click::Cancel, shown);
    EXPECT_FALSE(ValidateLookupControl(*form_, combo_));
    EXPECT_EQ(shown.message, "'Retired' is inactive and can no longer be used in the 'Priority' list.");
    EXPECT_EQ(shown.fixCaption, "Make Active");
    EXPECT_EQ(combo_->LookupState, lvInactive);
}

TEST_F(LookupValues, ValuesCheckedWithoutACombo)
{
    struct Case {
        const char* name;
        QString field;
        QString value;
        TLookupResult result;
        QString corrected;
    };
    const Case cases[] = {
        {"a key in another case", fld_PRIORITY, "HIGH", lvValid, "High"},
        {"a retired key", fld_PRIORITY, "old", lvInactive, "Old"},
        {"a missing key", fld_PRIORITY, "Nowhere", lvNotInList, "Nowhere"},
        {"a date in a calendar field", fld_Target, "12/14/2026", lvValid, "12/14/2026"},
        {"other text in a calendar field", fld_Target, "next week", lvNotInList, "next week"},
        {"a field without a lookup table", fld_Title, "High", lvNotInList, "High"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString value = c.value;
        EXPECT_EQ(CheckLookupValue(form_->FormInfo.Rules, log_.FieldByName(c.field), nullptr, value), c.result);
        EXPECT_EQ(value, c.corrected);
    }
}

TEST_F(LookupValues, AnotherProgramsChangeCountsAtOnce)
{
    // The cache was read a moment ago; the clock stands still, so no
    // periodic stamp check is due when the other program adds the value.
    FakeClock clock;
    QString value = QStringLiteral("Someday");
    ASSERT_EQ(ClassifyLookupValue(tblPriority, value), lvNotInList);
    otherProgramWrites(QStringLiteral("Someday"), 0, true);
    EXPECT_EQ(ClassifyLookupValue(tblPriority, value), lvValid);
    otherProgramWrites(QStringLiteral("Someday"), 1, true);
    EXPECT_EQ(ClassifyLookupValue(tblPriority, value), lvInactive);
}

TEST_F(LookupValues, QuickAddWhileAnotherProgramAddsTheSameValue)
{
    struct Case {
        const char* name;
        int otherFlag;   // what the other program leaves: 0 active, 1 retired
        bool otherStamps;
        bool valid;
        QString box;     // the message shown, if any
    };
    const Case cases[] = {
        {"added active", 0, true, true, ""},
        {"added active, its stamp not yet renewed", 0, false, true, ""},
        {"added and retired", 1, true, false, "Zeta has been archvived by another user."},
        {"added retired, its stamp not yet renewed", 1, false, false, "Zeta has been archvived by another user."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("Zeta%1").arg(++n);
        showAndType(1, key);
        ScriptedDialogs dialogs;
        // The other program writes while this user looks at the dialog.
        dialogs.then([&](QDialog& d) {
            otherProgramWrites(key, c.otherFlag, c.otherStamps);
            auto& form = dynamic_cast<TBadValueForm&>(d);
            form.FixChoiceBtn->click();
            return form.result();
        });
        ScriptedBoxes boxes;
        EXPECT_EQ(ValidateLookupFields(*form_), c.valid);
        QStringList texts;
        for (const MessageBoxRequest& box : boxes.shown()) {
            texts << box.caption + ": " + box.text;
        }
        const QString expected = QString(c.box).replace(QStringLiteral("Zeta"), key);
        EXPECT_EQ(texts, c.box.isEmpty() ? QStringList{} : QStringList{"Cannot Add Value: " + expected});
        EXPECT_EQ(flagOf(tblPriority, key), c.otherFlag);
        log_.Cancel();
    }
}

TEST_F(LookupValues, MakeActiveAfterAnotherProgramReactivatedTheValue)
{
    showAndType(1, QStringLiteral("Older"));
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        otherProgramWrites(QStringLiteral("Older"), 0, true);
        auto& form = dynamic_cast<TBadValueForm&>(d);
        form.FixChoiceBtn->click();
        return form.result();
    });
    ScriptedBoxes boxes;
    EXPECT_FALSE(ValidateLookupFields(*form_));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Cannot Make Active");
    EXPECT_EQ(boxes.shown()[0].text, "Older has been made active or deleted by another user.");
}

TEST_F(LookupValues, RepairsAskForTheRightToEditTheTable)
{
    TQuorTableCache& cache = *sharedLookupCache()->GetTableCache(tblPriority);
    TTable table;
    table.SetDatabaseName(LogDatabaseName);
    table.SetTableName(tblPriority);
    table.Open();
    programState().Permissions.SetGroup(QStringLiteral("User"));
    ScriptedBoxes boxes;

    TLookupResult result = lvQuickAdd;
    QString value = QStringLiteral("Sneaky");
    QuickAddValue(table, cache, nullptr, result, value, nullptr);
    EXPECT_EQ(result, lvQuickAdd);
    EXPECT_EQ(flagOf(tblPriority, value), -1);

    result = lvMakeActive;
    value = QStringLiteral("Old");
    MakeValueActive(table, cache, nullptr, result, value, nullptr);
    EXPECT_EQ(result, lvMakeActive);
    EXPECT_EQ(flagOf(tblPriority, value), 1);

    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].caption, "Cannot Add Value");
    EXPECT_EQ(boxes.shown()[1].caption, "Cannot Make Active");
}

TEST_F(LookupValues, APersonAddedOnTheSpotIsAGuest)
{
    TQuorTableCache& cache = *sharedLookupCache()->GetTableCache(tblPeople);
    TTable people;
    people.SetDatabaseName(LogDatabaseName);
    people.SetTableName(tblPeople);
    people.Open();
    TLookupResult result = lvQuickAdd;
    QString value = QStringLiteral("NEWBIE");
    QuickAddValue(people, cache, nullptr, result, value, nullptr);
    EXPECT_EQ(result, lvValid);
    ASSERT_TRUE(people.Locate(fld_Name, value, {}));
    EXPECT_EQ(people.FieldByName(fld_Perm)->AsString(), "Guest");
    EXPECT_EQ(people.FieldByName(fld_Inactive)->AsInteger(), 0);
}

TEST_F(LookupValues, TheTablesTheAdminMenuSetsUp)
{
    const QStringList formFields = LogFormFields;
    LogFormFields = QStringList{fld_Target.toLower()};
    TLabelledCaches list;
    FillLookupTableList(list);
    LogFormFields = formFields;
    QStringList names;
    for (const auto& entry : list) {
        names << entry.second->Name();
    }
    // Target's field is on the form; Priority's is not, and is listed anyway.
    EXPECT_EQ(names, (QStringList{"target", "priority"}));
}

} // namespace
} // namespace kest::test
