// Field rules read from real Rules and RulesReq tables and put into effect
// on a small window of data controls over the work-request table.

#include "data/gui/Rules.h"

#include "data/settings/ProgramState.h"
#include "data/routines/AppUtils.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableCreator.h"
#include "data/gui/ControlUtils.h"
#include "data/services/DataSeams.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/dbui/DBCheckBox.h"
#include "platform/dbui/DBEdit.h"
#include "platform/dbui/DBMemo.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/WinColors.h"
#include "tests/support/TestSeams.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace kest::test;

namespace {

// Stands for the program's labelled edit: a declared text case and caption label.
class LabelledEdit : public TDBEdit {
    Q_OBJECT
    Q_PROPERTY(int CharCase READ charCase WRITE setCharCase)
    Q_PROPERTY(QObject* DisplayLabel READ displayLabel)
public:
    // Keeps a plain pointer to the label, which belongs to the form like the edit itself.
    LabelledEdit(QWidget* parent, QLabel* label) : TDBEdit(parent), label_(label) {}
    int charCase() const { return charCase_; }
    void setCharCase(int v) { charCase_ = v; }
    // The class is local to this file, so code elsewhere can reach the case and the label by the
    // property names CharCase and DisplayLabel, not by this type.
    QObject* displayLabel() const { return label_; }

private:
    int charCase_ = 0;
    QLabel* label_;
};

// One row of the rules table. Tests fill it by position, so {fld_Title, "", 0, 2} sets
// protectedLevel to 2; a member inserted or moved here would silently change what those lists
// mean.
struct Rule {
    QString field;
    QString label{};
    // The tests use 1 for a field that is required in all cases and 2 for one that is required
    // when one of its conditions holds.
    int required = 0;
    int protectedLevel = 0;
    QString hint{};
    QString defaultValue{};
    QString lookup{};
    // A set of bits: the tests show the bit of value 1 hiding the field in the data set, and
    // HasFlag asks for single bits.
    int flags = 0;
    int charCase = 0;
    int calendar = 0;
};

// Makes field required depending on what master holds. A filled value must match exactly; an empty
// value means that master must not be blank.
struct Condition {
    QString field;
    QString master;
    QString value;
};

// Builds a real database in a temporary folder for each test. The order of use is to add rules and
// conditions, call load(), then edit a record with newRequest() and ask the rules about it.
class Rules : public ::testing::Test {
protected:
    Rules()
    {
        ApplySQLFieldNames();
        db_.SetDatabaseName(QStringLiteral("Main"));
        db_.SetDirectory(folder_.path());
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
        kest::createCurrentTables(db_);
        // System passes the level 2 protection used below, so locks do not get in the way of tests
        // that are about something else.
        programState().Permissions.SetGroup(QStringLiteral("System"));
        log_.SetDatabaseName(QStringLiteral("Main"));
        // log_ is just named here; load() opens it.
        log_.SetTableName(tblLog);
    }
    ~Rules() override
    {
        // The controls are bound to source_, which points at log_, so the window goes first, then
        // the rules, and the database is closed after its table.
        form_.reset();
        control_.reset();
        log_.Close();
        db_.Close();
    }

    // Writes through a table object of its own, so the row is stored before the rules read it.
    // Call it before load(), since rows added later are not seen until the rules are loaded again.
    void addRule(const Rule& r, const QString& table = QStringLiteral("LOG"))
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Main"));
        t.SetTableName(tblRules);
        t.Open();
        t.Append();
        t.FieldByName(fldTableName)->SetAsString(table);
        t.FieldByName(fldFieldName)->SetAsString(r.field);
        t.FieldByName(fldLabel)->SetAsString(r.label);
        t.FieldByName(fldRequired)->SetAsInteger(r.required);
        t.FieldByName(fldProtected)->SetAsInteger(r.protectedLevel);
        t.FieldByName(fldHint)->SetAsString(r.hint);
        t.FieldByName(fldDefault)->SetAsString(r.defaultValue);
        t.FieldByName(fldLookupTab)->SetAsString(r.lookup);
        t.FieldByName(fldFlags)->SetAsInteger(r.flags);
        t.FieldByName(fldCharCase)->SetAsInteger(r.charCase);
        t.FieldByName(fldCalendar)->SetAsInteger(r.calendar);
        t.Post();
    }
    void addCondition(const Condition& c)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Main"));
        t.SetTableName(tblRulesReq);
        t.Open();
        t.Append();
        t.FieldByName(fldTableName)->SetAsString(QStringLiteral("LOG"));
        t.FieldByName(fldFieldName)->SetAsString(c.field);
        // The counter gives each condition of a test its own ID. It is not reset when a test
        // empties the tables between cases.
        t.FieldByName(fldID)->SetAsInteger(++conditionId_);
        t.FieldByName(fldMasterFld)->SetAsString(c.master);
        t.FieldByName(fldValue)->SetAsString(c.value);
        t.FieldByName(fldType)->SetAsInteger(0);
        t.Post();
    }

    void emptyTable(const QString& name)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Main"));
        t.SetTableName(name);
        t.Open();
        while (!t.IsEmpty()) {
            // Going back to the first row each time means the loop does not depend on where the
            // cursor stands after a delete.
            t.First();
            t.Delete();
        }
    }

    // The window: title and priority edits with caption labels, a check box,
    // a read-only status edit, and the description memo on a tab page.
    void buildForm()
    {
        // Replacing the old window deletes its controls, so the raw pointers below must all be set
        // again here.
        form_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(form_.get());
        titleLabel = new QLabel(QStringLiteral("Title"), form_.get());
        // This edit names its caption label through the DisplayLabel property, while the priority
        // edit below is tied to its label as a buddy; the rules have to find both.
        title = new LabelledEdit(form_.get(), titleLabel);
        title->setToolTip(QStringLiteral("Designed hint"));
        priorityLabel = new QLabel(QStringLiteral("Priority"), form_.get());
        priority = new TDBEdit(form_.get());
        priorityLabel->setBuddy(priority);
        approved = new TDBCheckBox(form_.get());
        approved->setText(QStringLiteral("Approved"));
        // The field behind the box holds an integer, and these texts tell which values mean
        // checked and unchecked.
        approved->SetValueChecked(QStringLiteral("1"));
        approved->SetValueUnchecked(QStringLiteral("0"));
        status = new TDBEdit(form_.get());
        // Read-only by design, so that a test can see whether lifting a lock wrongly opens it.
        status->SetReadOnly(true);
        pages = new QTabWidget(form_.get());
        // The General page takes index 0, which puts the memo's page at index 1, where the tests
        // read its caption.
        pages->addTab(new QWidget, QStringLiteral("General"));
        notesPage = new QWidget;
        pages->addTab(notesPage, QStringLiteral("Description"));
        description = new TDBMemo(notesPage);
        const std::pair<TDBControl*, QString> binds[] = {{title, fld_Title},     {priority, fld_PRIORITY},
                                                          {approved, fld_Approved}, {status, fld_Ext_Status},
                                                          {description, fld_DESCRIPTION}};
        for (const auto& [control, field] : binds) {
            control->SetDataSource(&source_);
            control->SetDataField(field);
        }
        // The casts give the list one element type, as a braced list of different pointer types
        // would not compile. The memo is left out because it sits on notesPage.
        for (QWidget* w : {static_cast<QWidget*>(titleLabel), static_cast<QWidget*>(title),
                           static_cast<QWidget*>(priorityLabel), static_cast<QWidget*>(priority),
                           static_cast<QWidget*>(approved), static_cast<QWidget*>(status),
                           static_cast<QWidget*>(pages)}) {
            layout->addWidget(w);
        }
    }
    // Opens the work-request table, builds the window and loads its rules.
    TRules& load(int options = 0)
    {
        log_.Open();
        buildForm();
        // The rule control owns the TRules object, so the reference returned here is good until
        // control_ is reset or load() is called again.
        control_ = std::make_unique<TRuleControl>(nullptr, QStringLiteral("Main"));
        TRules& rules = control_->GetRules(log_);
        // Options has to be set before LoadRules, which acts on it while it puts the captions on
        // the controls.
        rules.Options = options;
        rules.LoadRules(log_, form_.get());
        return rules;
    }
    void newRequest(const QString& titleText, const QString& priorityText, int approvedValue,
                    const QString& statusText = {})
    {
        // The first call starts a new record; later calls change the same unposted one. A test
        // that wants a fresh record must cancel or post first.
        if (log_.State() != dsInsert) {
            log_.Append();
            log_.FieldByName(fld_ID)->SetAsInteger(1);
        }
        log_.FieldByName(fld_Title)->SetAsString(titleText);
        log_.FieldByName(fld_PRIORITY)->SetAsString(priorityText);
        log_.FieldByName(fld_Approved)->SetAsInteger(approvedValue);
        log_.FieldByName(fld_Ext_Status)->SetAsString(statusText);
    }

    // Declared first and so destroyed last, after the database and table that keep their files in
    // it.
    TempFolder folder_;
    TDatabase db_;
    TTable log_;
    // Declared after log_, so it is gone before the table it points to.
    TDataSource source_{&log_};
    std::unique_ptr<QWidget> form_;
    std::unique_ptr<TRuleControl> control_;
    int conditionId_ = 0;
    QLabel* titleLabel = nullptr;
    LabelledEdit* title = nullptr;
    QLabel* priorityLabel = nullptr;
    TDBEdit* priority = nullptr;
    TDBCheckBox* approved = nullptr;
    TDBEdit* status = nullptr;
    QTabWidget* pages = nullptr;
    QWidget* notesPage = nullptr;
    TDBMemo* description = nullptr;
};

TEST_F(Rules, RequiredCheckFindsTheFirstMissingFieldWithItsReason)
{
    // The expected messages break their lines with a single carriage return.
    const QString cr = QStringLiteral("\r");
    struct Case {
        const char* name;
        QList<Condition> conditions;
        int required;
        QString priority;
        int approvedValue;
        QString status;
        bool missing;
        // Compared just in the cases where a field is missing, hence empty in the others.
        QString message;
    };
    const QString base = QStringLiteral("The 'Summary' field is required");
    // In the two cases with a pair of conditions, Low fails the test for High, so the status
    // decides: "Waiting" is not blank and makes the title required, an empty status does not.
    const Case cases[] = {
        {"required 2 without conditions is never required", {}, 2, "High", 1, "x", false, ""},
        {"always required", {}, 1, "", 0, "", true, "The 'Summary' field is required."},
        {"required when Urgency equals High",
         {{fld_Title, fld_PRIORITY, "High"}}, 2, "High", 0, "", true,
         base + " when the " + cr + "'Urgency' field is equal to High."},
        {"the comparison is exact", {{fld_Title, fld_PRIORITY, "High"}}, 2, "high", 0, "", false, ""},
        {"check-box condition holds while the field reads the value",
         {{fld_Title, fld_Approved, "1"}}, 2, "", 1, "", true, base + " when the " + cr + "'Approved' field is checked."},
        {"check-box condition not met", {{fld_Title, fld_Approved, "1"}}, 2, "", 0, "", false, ""},
        {"the first condition that holds decides the message",
         {{fld_Title, fld_PRIORITY, "High"}, {fld_Title, fld_Ext_Status, ""}}, 2, "Low", 0, "Waiting", true,
         base + " when the " + cr + "'Ext Status' field is not blank."},
        {"none of two conditions holds",
         {{fld_Title, fld_PRIORITY, "High"}, {fld_Title, fld_Ext_Status, ""}}, 2, "Low", 0, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addRule({fld_Title, "Summary", c.required});
        // This label gives the message its word for the priority field: 'Urgency'.
        addRule({fld_PRIORITY, "Urgency"});
        for (const Condition& m : c.conditions) {
            addCondition(m);
        }
        TRules& rules = load();
        // IsRequired does not look at the record. With required at 2 one condition is enough for
        // true, even where, as with "high", it does not hold.
        EXPECT_EQ(rules.IsRequired(fld_Title), c.required == 1 || !c.conditions.isEmpty());
        newRequest("", c.priority, c.approvedValue, c.status);
        EXPECT_EQ(rules.FindMissingRequired(log_), c.missing ? title : nullptr);
        if (c.missing) {
            EXPECT_EQ(rules.GetRequiredMessage(), c.message);
        }
        // The same record with a title: the condition may still hold, but a filled field is not
        // missing.
        newRequest("Filled", c.priority, c.approvedValue, c.status);
        EXPECT_EQ(rules.FindMissingRequired(log_), nullptr);
        // The unposted record is dropped before the table closes, and both rule tables are emptied
        // so that the next case does not see these rules.
        log_.Cancel();
        log_.Close();
        control_.reset();
        emptyTable(tblRules);
        emptyTable(tblRulesReq);
    }
}

TEST_F(Rules, RequiredSmallIntegerIsEmptyAtZero)
{
    addRule({fld_Approved, "", 1});
    TRules& rules = load();
    newRequest("T", "", 0);
    // An integer field reads as 0, not as blank, so the check must take 0 as not filled in for
    // this required field.
    EXPECT_EQ(rules.FindMissingRequired(log_), approved);
    // The rule has no label, so the message falls back to the field's own name.
    EXPECT_EQ(rules.GetRequiredMessage(), QStringLiteral("The 'Approved' field is required."));
    log_.FieldByName(fld_Approved)->SetAsInteger(1);
    EXPECT_EQ(rules.FindMissingRequired(log_), nullptr);
}

TEST_F(Rules, MissingMemoShowsItsTabPage)
{
    addRule({fld_DESCRIPTION, "Details", 1});
    TRules& rules = load();
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Details"));
    newRequest("T", "", 0);
    EXPECT_EQ(rules.FindMissingRequired(log_), description);
    // The search also acts on the window: it brings the page with the missing memo to the front,
    // where General was showing before.
    EXPECT_EQ(pages->currentWidget(), notesPage);
    // Tag is 1 while the page holds a missing field; the next search, with the text filled in,
    // sets it back to 0.
    EXPECT_EQ(notesPage->property("Tag").toInt(), 1);
    log_.FieldByName(fld_DESCRIPTION)->SetAsString(QStringLiteral("Some text"));
    EXPECT_EQ(rules.FindMissingRequired(log_), nullptr);
    EXPECT_EQ(notesPage->property("Tag").toInt(), 0);
}

TEST_F(Rules, AccessLevelLocksProtectedFieldsBelowTheRuleLevel)
{
    addRule({fld_Title, "", 0, 2});
    addRule({fld_Ext_Status, "", 0, 2});
    const QColor btnFace = kest::winColor(kest::clBtnFace);
    const QColor window = kest::winColor(kest::clWindow);
    struct Case {
        const char* group;
        bool titleLocked;
    };
    const Case cases[] = {{"Admin", true}, {"System", false}, {"Admin", true}};
    // The first load happens under a group that is locked out, so the lock is already in place
    // before the designed state is needed again for System.
    programState().Permissions.SetGroup(QStringLiteral("Admin"));
    TRules& rules = load();
    // One window, its rules applied again after each change of group: a
    // lock the rules made must not become the control's designed state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        programState().Permissions.SetGroup(QString::fromLatin1(c.group));
        // Changing the group does not touch the controls; Refresh applies the rules to them again.
        rules.Refresh(log_);
        EXPECT_EQ(rules.IsProtected(fld_Title), c.titleLocked);
        EXPECT_EQ(IsControlReadOnly(title), c.titleLocked);
        EXPECT_EQ(GetControlColor(title), c.titleLocked ? btnFace : window);
        // Stays read-only for System too, because the form made it so and not the rule.
        EXPECT_TRUE(IsControlReadOnly(status));
    }
    // A guest has no rights at all: every field with a record is protected.
    programState().Permissions.SetGroup(QStringLiteral("User"));
    // This test adds no rule for the priority field, so the answer turns on the group alone, and
    // IsProtected reads the current group without a Refresh.
    EXPECT_FALSE(rules.IsProtected(fld_PRIORITY));
    programState().Permissions.SetGroup(QStringLiteral("Guest"));
    EXPECT_TRUE(rules.IsProtected(fld_PRIORITY));
    // A name the rules do not know counts as unprotected, even for Guest.
    EXPECT_FALSE(rules.IsProtected(QStringLiteral("Nothing_")));
}

TEST_F(Rules, LabelsHintsAndCaseReachTheControls)
{
    // By position, the hint is "What it is about" and the final 1 is the character case.
    addRule({fld_Title, "Summary", 0, 0, "What it is about", "", "", 0, 1});
    addRule({fld_PRIORITY, "Urgency"});
    addRule({fld_Approved, "Signed off"});
    TRules& rules = load();
    // Three routes to a caption: the DisplayLabel property for the title, the buddy for the
    // priority and the box's own text for Approved.
    EXPECT_EQ(titleLabel->text(), QStringLiteral("Summary"));
    EXPECT_EQ(priorityLabel->text(), QStringLiteral("Urgency"));
    EXPECT_EQ(approved->text(), QStringLiteral("Signed off"));
    EXPECT_EQ(title->charCase(), 1);
    EXPECT_EQ(title->toolTip(), QStringLiteral("What it is about"));
    EXPECT_EQ(log_.FieldByName(fld_Title)->DisplayLabel(), QStringLiteral("Summary"));
    // Field names are looked up without regard to case.
    EXPECT_EQ(rules.GetLabel(fld_Approved.toLower()), QStringLiteral("Signed off"));

    // The rules editor drops the hint: the designed hint comes back.
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Main"));
        t.SetTableName(tblRules);
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            t.FieldByName(fldHint)->SetAsString(QString());
            t.Post();
        }
    }
    // Clearing Loaded makes LoadRules read the changed table again for the same window.
    rules.Loaded = false;
    rules.LoadRules(log_, form_.get());
    EXPECT_EQ(title->toolTip(), QStringLiteral("Designed hint"));
}

TEST_F(Rules, LookupEditorRulesLeaveCheckBoxCaptions)
{
    addRule({fld_Approved, "Signed off"});
    // With Options at 1 the box keeps its designed text, where the previous test, with 0, got
    // "Signed off".
    load(1);
    EXPECT_EQ(approved->text(), QStringLiteral("Approved"));
}

TEST_F(Rules, DefaultsFillOnlyEmptyFieldsAndReportUnknownOnes)
{
    addRule({fld_Title, "", 0, 0, "", "Untitled"});
    // No such field exists. The report spells it NOWHERE_, with the leading underscore moved to
    // the end.
    addRule({QStringLiteral("_Nowhere"), "", 0, 0, "", "x"});
    addRule({fld_PRIORITY, "", 0, 0, "", "Normal"});
    TRules& rules = load();
    ScriptedBoxes boxes;
    log_.Append();
    log_.FieldByName(fld_Title)->SetAsString(QStringLiteral("Given"));
    // "Given" stays, the empty priority becomes "Normal", and the unknown field costs one message
    // box without stopping the other defaults.
    rules.ApplyDefaults(log_);
    EXPECT_EQ(log_.FieldByName(fld_Title)->AsString(), QStringLiteral("Given"));
    EXPECT_EQ(log_.FieldByName(fld_PRIORITY)->AsString(), QStringLiteral("Normal"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Incorrect Rule"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("An incorrect Default value is in the rules file: NOWHERE_"));
}

TEST_F(Rules, ConditionOnUnknownFieldIsReportedAndRaisesWhenTested)
{
    addRule({fld_Title, "", 2});
    addCondition({fld_Title, QStringLiteral("_Nowhere"), "x"});
    // Must exist before load(), because the bad condition is reported while the rules are loading.
    ScriptedBoxes boxes;
    TRules& rules = load();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("An incorrect Property is in the rules file.\r"
                                                    "There is no database field named \"Nowhere_\"."));
    // The condition is reported but kept, so the field still counts as conditionally required.
    EXPECT_TRUE(rules.IsRequired(fld_Title));
    // The title is left empty so that the search has to test the condition, which is where the
    // exception comes from.
    newRequest("", "", 0);
    EXPECT_THROW(rules.FindMissingRequired(log_), EDatabaseError);
}

TEST_F(Rules, ConditionalMarksFollowTheEditAndGoWhenItEnds)
{
    addRule({fld_Title, "Summary", 2});
    addCondition({fld_Title, fld_PRIORITY, "High"});
    addRule({fld_DESCRIPTION, "Details", 2});
    addCondition({fld_DESCRIPTION, fld_PRIORITY, "High"});
    TRules& rules = load();
    newRequest("", "High", 0);
    rules.MarkConditionalFields(log_);
    EXPECT_TRUE(rules.Marked);
    EXPECT_EQ(titleLabel->text(), QStringLiteral("*Summary"));
    // Maroon is the mark's colour; once the condition fails, the label goes back to black.
    EXPECT_EQ(titleLabel->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("*Details"));
    EXPECT_EQ(notesPage->property("Tag").toInt(), 1);

    // A second call with nothing changed must not add another star.
    rules.MarkConditionalFields(log_);
    EXPECT_EQ(titleLabel->text(), QStringLiteral("*Summary")) << "marked once only";

    log_.FieldByName(fld_PRIORITY)->SetAsString(QStringLiteral("Low"));
    rules.MarkConditionalFields(log_);
    EXPECT_EQ(titleLabel->text(), QStringLiteral("Summary"));
    EXPECT_EQ(titleLabel->palette().color(QPalette::WindowText), QColor(Qt::black));

    log_.FieldByName(fld_PRIORITY)->SetAsString(QStringLiteral("High"));
    rules.MarkConditionalFields(log_);
    log_.FieldByName(fld_Title)->SetAsString(QStringLiteral("T"));
    // Priority is still High after the post, so the marks go because the edit has ended and not
    // because the condition failed.
    log_.Post();
    rules.MarkConditionalFields(log_);
    EXPECT_FALSE(rules.Marked);
    EXPECT_EQ(titleLabel->text(), QStringLiteral("Summary"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Details"));
}

TEST_F(Rules, CheckBoxMarkIsAStarAndMaroonWhileRequired)
{
    addRule({fld_Approved, "", 2});
    // The empty value means "priority is not blank": "Low" marks the box and clearing the priority
    // takes the mark away.
    addCondition({fld_Approved, fld_PRIORITY, ""});
    TRules& rules = load();
    newRequest("T", "Low", 0);
    rules.MarkConditionalFields(log_);
    EXPECT_EQ(approved->text(), QStringLiteral("*Approved"));
    EXPECT_EQ(approved->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    log_.FieldByName(fld_PRIORITY)->SetAsString(QString());
    rules.MarkConditionalFields(log_);
    EXPECT_EQ(approved->text(), QStringLiteral("Approved"));
    // An unmarked box turns navy, unlike an unmarked label, which turns black.
    EXPECT_EQ(approved->palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

TEST_F(Rules, FieldLabelsAndHiddenFieldsOfTheDataSet)
{
    addRule({fld_PRIORITY, "Urgency", 0, 0, "", "", "", 1});
    addRule({fld_Ext_Status, "", 0, 0, "", "", "", 2});
    TRules& rules = load();
    log_.FieldByName(fld_PRIORITY)->SetDisplayLabel(QStringLiteral("Changed elsewhere"));
    // Puts the rule's label back over one set elsewhere and hides fields by their flags: 1 hides
    // the priority, 2 leaves the status visible.
    rules.ApplyFieldLabels(log_);
    EXPECT_EQ(log_.FieldByName(fld_PRIORITY)->DisplayLabel(), QStringLiteral("Urgency"));
    EXPECT_FALSE(log_.FieldByName(fld_PRIORITY)->Visible());
    EXPECT_TRUE(log_.FieldByName(fld_Ext_Status)->Visible()) << "only the bit of value 1 hides";
}

TEST_F(Rules, QuestionsByFieldNameAndTheLookupHook)
{
    // "Priority" here and "priority" on the title name the same lookup table, so the list below
    // holds it once, in lower case.
    addRule({fld_PRIORITY, "", 0, 0, "", "", "Priority", 3});
    addRule({fld_Ext_Status, "", 0, 0, "", "", "STATUS", 0, 0, 1});
    addRule({fld_Title, "", 0, 0, "", "", "priority"});
    TRules& rules = load();
    guiState().LogRules = &rules;
    QStringList all;
    // A null filter asks for the tables of all fields; the filter further down limits the answer
    // to the status field.
    rules.GetLookupTables(nullptr, all);
    EXPECT_EQ(all, (QStringList{"priority", "status"}));
    QStringList some;
    const QStringList filter{fld_Ext_Status.toLower()};
    rules.GetLookupTables(&filter, some);
    EXPECT_EQ(some, QStringList{"status"});
    // HasFlag returns the masked bits, not a bool: 3 & 2 is 2, and 0 & 2 is 0.
    EXPECT_EQ(rules.HasFlag(fld_PRIORITY, 2), 2);
    EXPECT_EQ(rules.HasFlag(fld_Title, 2), 0);
    EXPECT_TRUE(rules.HasCalendar(fld_Ext_Status.toLower()));
    EXPECT_FALSE(rules.HasCalendar(QStringLiteral("Nothing_")));
    // The hook gives the table name as the rule spells it, not in lower case as GetLookupTables
    // does.
    EXPECT_EQ(kest::dataSeams().LogRuleLookupTableHook(fld_PRIORITY.toLower()), QStringLiteral("Priority"));
    // The same table in another letter case gets the same rules object.
    TTable other;
    other.SetDatabaseName(QStringLiteral("Main"));
    other.SetTableName(tblLog.toLower());
    EXPECT_EQ(&control_->GetRules(other), &rules);
    // Destroying the rule control must also clear the global pointer and the hook, which would
    // otherwise lead to freed rules.
    control_.reset();
    EXPECT_EQ(guiState().LogRules, nullptr);
    EXPECT_FALSE(kest::dataSeams().LogRuleLookupTableHook);
}

TEST_F(Rules, ControlOfNoKnownKindIsALogicError)
{
    // Opens the table and builds the window, so the field is valid and the control's type is the
    // one thing wrong.
    load();
    auto* button = new QPushButton(form_.get());
    button->setObjectName(QStringLiteral("OkButton"));
    QString text;
    TField* field = nullptr;
    try {
        GetControlValue(button, log_, fld_Title, text, field);
        ADD_FAILURE() << "no error";
    } catch (const ELogicError& e) {
        // The text is put together from the control's object name and its Qt class name.
        EXPECT_EQ(e.Message, QStringLiteral("Invalid controlOkButton of QPushButton"));
    }
}

} // namespace

#include "RulesTest.moc"
