// The rules editor on a logged-in client's real server directory: the
// field list, saving a rule and its checks, the conditions, the rights
// checked at every write, a table that cannot be opened, and the usage
// notes window.

#include "DetailClient.h"

#include "client/admin/NotesForm.h"
#include "client/admin/RequireForm.h"
#include "client/admin/RulesForm.h"
#include "client/app/ClientSeams.h"
#include "client/app/PopUpTextMenu.h"
#include "client/app/WindowMessages.h"
#include "client/lookups/LookupForm.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "controls/forms/QuorForm.h"
#include "controls/forms/QuorHints.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/QuorEdit.h"
#include "controls/edits/KestLabel.h"
#include "controls/edits/QuorListBox.h"
#include "data/settings/ProgramState.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterTable.h"
#include "data/services/MsgBox.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kest::test {
namespace {

// Tests fill this by position and name only the leading members: {fld_Title, "Subject"} leaves
// both numbers 0 and the help empty, while {fld_Title, "Subject", 0, 2} sets required to 2.
struct RuleRow {
    QString field;
    QString label;
    // The field list test shows two values at work: 1 keeps the field out of the list, 2 turns its
    // Delete button off.
    int flags = 0;
    // The condition tests store 2 here and then expect the conditions list and its New button to
    // be enabled.
    int required = 0;
    QString help;
};

// Each test gets its own client and open work-request table. The rules editor and the notes window
// are reached through global functions, so a window left by one test would be found by the next
// unless TearDown deletes it.
class RulesAdmin : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<DetailClient>(QStringLiteral("System"));
        // If the log-in fails, GoogleTest skips the test body but still runs TearDown, which then
        // closes a log table that was not opened.
        ASSERT_TRUE(client->loggedIn());
        log.SetDatabaseName(LogDatabaseName);
        log.SetTableName(tblLog);
        log.Open();
    }
    void TearDown() override
    {
        // A test may end with a rule still being edited, as the duplicate label test does. No is
        // the default answer to a box shown while the editor goes, so the change is dropped and
        // nothing waits for a user.
        if (RulesEditor() != nullptr) {
            ScriptedBoxes boxes;
            boxes.setDefaultAnswer(IdNo);
            delete RulesEditor();
        }
        // Closing the notes window only hides it, so it has to be deleted here. Deleting a null
        // pointer does nothing, so tests that never opened it are fine. Both windows go before the
        // table and the client.
        delete NotesWindow();
        log.Close();
        client.reset();
    }
    // Replaces the rule of a work-request field.
    void putRule(const RuleRow& r)
    {
        // The rule is written through a table of its own, not the editor's, so an open editor does
        // not take part in the change. The activation test uses this to act as another user.
        TTable rules;
        rules.SetDatabaseName(LogDatabaseName);
        rules.SetTableName(tblRules);
        rules.Open();
        // A rule is found by table name and field name together. The field name is upper-cased
        // here and again when stored below, so the two agree whatever the case of the constant
        // passed in.
        if (rules.Locate(fldTableName + u';' + fldFieldName, QVariantList{QStringLiteral("LOG"), r.field.toUpper()},
                         {})) {
            rules.Delete();
        }
        // The old row is deleted and a new one added rather than edited, so a column not set
        // below, such as the hint, keeps nothing from the former rule.
        rules.Append();
        rules.FieldByName(fldTableName)->SetAsString(QStringLiteral("LOG"));
        rules.FieldByName(fldFieldName)->SetAsString(r.field.toUpper());
        rules.FieldByName(fldLabel)->SetAsString(r.label);
        rules.FieldByName(fldFlags)->SetAsInteger(r.flags);
        rules.FieldByName(fldRequired)->SetAsInteger(r.required);
        rules.FieldByName(fldHelp)->SetAsString(r.help);
        rules.Post();
    }
    // The stored rule of a work-request field: its label, or "-" for none.
    QString storedLabel(const QString& field)
    {
        // Reading through a separate table shows what has been posted, not what the editor still
        // holds in an unsaved edit. The tests rely on this to tell a refused save from a stored
        // one.
        TTable rules;
        rules.SetDatabaseName(LogDatabaseName);
        rules.SetTableName(tblRules);
        rules.Open();
        if (!rules.Locate(fldTableName + u';' + fldFieldName, QVariantList{QStringLiteral("LOG"), field.toUpper()},
                          {})) {
            return QStringLiteral("-");
        }
        return rules.FieldByName(fldLabel)->AsString();
    }
    // Counts the conditions of every field and table, not just those of the field under test.
    // Tests therefore compare the count before and after a step instead of expecting a fixed
    // number.
    int conditionCount()
    {
        TTable req;
        req.SetDatabaseName(LogDatabaseName);
        req.SetTableName(tblRulesReq);
        req.Open();
        int n = 0;
        for (req.First(); !req.Eof(); req.Next()) {
            ++n;
        }
        return n;
    }
    // GoogleTest's ASSERT macros need a function returning void, so the result is checked with
    // EXPECT here. The reference is good until RulesEditor() is deleted; opening another table
    // reuses the same editor and keeps it valid.
    TRulesForm& open(const QString& field = {})
    {
        EXPECT_TRUE(OpenRulesEditor(log, QStringLiteral("Work Request"), field));
        return *RulesEditor();
    }
    // Keeps the order of the rows, so comparing the result with a whole list checks the order and
    // the number of rows as well as the texts.
    QStringList listTexts(const QListWidget& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i) {
            texts << list.item(i)->text();
        }
        return texts;
    }

    std::unique_ptr<DetailClient> client;
    // Stays open for the whole test, because the editor and the notes window are opened on it.
    TTable log;
};

TEST_F(RulesAdmin, FieldListShowsRuleLabelsLeavesOutHiddenRulesAndKeepsCannotDelete)
{
    putRule({fld_Title, QStringLiteral("Subject")});
    putRule({fld_Ext_Status, QStringLiteral("Secret"), 1});
    // The label is empty on purpose of the last check: storedLabel then returns an empty text
    // while the rule exists and "-" only once it is gone.
    putRule({fld_PRIORITY, QString(), 2});
    TRulesForm& f = open(fld_Title);
    const QStringList texts = listTexts(*f.FieldList);
    EXPECT_TRUE(texts.contains(QStringLiteral("Subject")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Secret")));
    // The entries are searched by field name too, since a hidden field could still be listed under
    // some text other than its label.
    for (const TRuleFieldEntry& e : f.Entries()) {
        EXPECT_NE(e.FieldName.compare(fld_Ext_Status, Qt::CaseInsensitive), 0) << "hidden rule listed";
    }
    ASSERT_NE(f.SelectedEntry(), nullptr);
    EXPECT_EQ(f.SelectedEntry()->Text, "Subject");
    EXPECT_EQ(f.windowTitle(), "Subject - Work Request Rules");
    EXPECT_EQ(f.DatabaseColumn->text(), fld_Title);
    EXPECT_TRUE(f.DeleteButton->isEnabled());

    // Cannot Delete: the button is off, and a delete reaching the table anyway is refused.
    ASSERT_TRUE(f.SelectField(fld_PRIORITY));
    EXPECT_FALSE(f.DeleteButton->isEnabled());
    // The answer is queued before the call that shows the dialog, because the dialog comes up
    // inside Delete and has to be answered there.
    ScriptedDialogs dialogs;
    QString refusal;
    dialogs.then([&refusal](QDialog& d) {
        refusal = d.windowTitle();
        return QDialog::Accepted;
    });
    // Calling the table directly goes round the disabled button. The refusal must come from the
    // table's own delete: it shows the dialog and then throws EAbort, so the row stays.
    EXPECT_THROW(f.RuleTab().Delete(), EAbort);
    EXPECT_EQ(refusal, "Cannot Delete");
    EXPECT_NE(storedLabel(fld_PRIORITY), "-");
}

TEST_F(RulesAdmin, AFieldWithoutARuleGetsOneWithItsTableAndFieldName)
{
    // The test needs a field with no rule yet. New enabled, Delete disabled and a read-only label
    // are how the editor shows that state.
    TRulesForm& f = open(fld_Customer);
    EXPECT_TRUE(f.Rules_Label->ReadOnly());
    EXPECT_TRUE(f.Newbutton->isEnabled());
    EXPECT_FALSE(f.DeleteButton->isEnabled());
    // Typing into a control of the field starts its rule.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("C"));
    // sendEvent delivers the key before it returns, so the new state can be checked on the next
    // line without running an event loop.
    QCoreApplication::sendEvent(f.Rules_Label, &key);
    ASSERT_EQ(f.RuleTab().State(), dsInsert);
    EXPECT_FALSE(f.Rules_Label->ReadOnly());
    EXPECT_EQ(f.RuleTab().FieldByName(fldTableName)->AsString(), "LOG");
    // Table and field name are already filled in before the user enters anything, with the field
    // name in upper case, the form in which storedLabel looks it up.
    EXPECT_EQ(f.RuleTab().FieldByName(fldFieldName)->AsString(), fld_Customer.toUpper());
    f.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("Client"));
    ScriptedBoxes boxes;   // the Save button asks nothing
    f.SaveButtonClick();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(f.RuleTab().State(), dsBrowse);
    EXPECT_EQ(storedLabel(fld_Customer), "Client");
    // The saved label must reach the list at once, without the editor being reopened.
    EXPECT_TRUE(listTexts(*f.FieldList).contains(QStringLiteral("Client")));
    EXPECT_TRUE(f.DeleteButton->isEnabled());
}

TEST_F(RulesAdmin, SavingChecksDuplicateLabelsAndF2Asks)
{
    putRule({fld_Title, QStringLiteral("Subject")});
    putRule({fld_Customer, QStringLiteral("Client")});
    TRulesForm& f = open(fld_Customer);
    f.NewEditClick();
    ASSERT_EQ(f.RuleTab().State(), dsEdit);
    // Differs from the other field's "Subject" in case and in the spaces around it, and must still
    // count as a duplicate.
    f.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("  sUBJECT "));
    ScriptedDialogs dialogs;
    QString caption;
    QString text;
    dialogs.then([&](QDialog& d) {
        caption = d.windowTitle();
        return QDialog::Accepted;
    });
    f.SaveButtonClick();
    EXPECT_EQ(caption, "Duplicate Field Name");
    // A refused save leaves the edit open so the label can be corrected, and the stored rule keeps
    // "Client".
    EXPECT_EQ(f.RuleTab().State(), dsEdit);
    EXPECT_EQ(storedLabel(fld_Customer), "Client");

    // F2 asks first; No drops the change.
    f.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("Account"));
    // Message boxes and dialogs are scripted apart: the duplicate warning is answered through the
    // dialogs object, the save question through this one.
    ScriptedBoxes boxes;
    boxes.answer(IdNo);
    f.SaveMenuClick();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Confirm Save Changes");
    EXPECT_EQ(boxes.shown()[0].text, "Save changes to this record?");
    // No ends the edit as well as dropping the change, which is why NewEditClick is needed again
    // before the next attempt.
    EXPECT_EQ(f.RuleTab().State(), dsBrowse);
    EXPECT_EQ(storedLabel(fld_Customer), "Client");

    // Yes stores it.
    f.NewEditClick();
    f.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("Account"));
    boxes.answer(IdYes);
    f.SaveMenuClick();
    EXPECT_EQ(storedLabel(fld_Customer), "Account");

    // Moving to another field while the label clashes keeps the edit on its own field.
    f.NewEditClick();
    f.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("Subject"));
    caption.clear();
    dialogs.then([&](QDialog& d) {
        caption = d.windowTitle();
        return QDialog::Accepted;
    });
    // SelectField returns true although the move does not last: the clash is reported on the way,
    // and the selection ends up back on the customer field with its edit still open.
    ASSERT_TRUE(f.SelectField(fld_Title));
    EXPECT_EQ(caption, "Duplicate Field Name");
    EXPECT_EQ(f.RuleTab().State(), dsEdit);
    ASSERT_NE(f.SelectedEntry(), nullptr);
    EXPECT_EQ(f.SelectedEntry()->FieldName, fld_Customer);
    EXPECT_EQ(storedLabel(fld_Customer), "Account");
}

TEST_F(RulesAdmin, ConditionsNeedACheckFieldAndAreDescribed)
{
    // The last number makes the field one that is required under conditions; the checks of the
    // enabled conditions list below depend on it.
    putRule({fld_Title, QStringLiteral("Subject"), 0, 2});
    putRule({fld_STATUS, QStringLiteral("State")});
    TRulesForm& f = open(fld_Title);
    EXPECT_TRUE(f.MandList->isEnabled());
    EXPECT_TRUE(f.mandNewButton->isEnabled());
    EXPECT_EQ(f.MandHeader->text(), " Subject is Required when:");
    const int before = conditionCount();

    // Even the first condition is refused without a check field.
    f.MandRuleTab().Append();
    f.MandRuleTab().FieldByName(fldValue)->SetAsString(QStringLiteral("x"));
    // The refused row is still pending after the throw, so it has to be cancelled before the
    // dialog part adds a condition of its own.
    EXPECT_THROW(f.MandRuleTab().Post(), EAbort);
    f.MandRuleTab().Cancel();
    EXPECT_EQ(conditionCount(), before);

    // The dialog: OK needs a check field, and a value while "Is Equal To".
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        // The cast is unchecked, so this script must be the one that answers the condition dialog
        // and no other.
        auto& r = static_cast<TRequireForm&>(d);
        EXPECT_FALSE(r.OKButton->isEnabled());
        EXPECT_FALSE(r.MasterCombo->Items().contains(QStringLiteral("Subject")));   // not its own field
        // The combo offers fields by their rule labels, so the status field is found as "State",
        // the label stored at the start of the test.
        r.MasterCombo->SetItemIndex(r.MasterCombo->Items().indexOf(QStringLiteral("State")));
        // The index was set from code, so the button state is brought up to date by hand. Setting
        // the value text further down needs no such call.
        r.SetOKEnabled();
        EXPECT_FALSE(r.OKButton->isEnabled());
        r.MatchVal->setText(QStringLiteral("Open"));
        EXPECT_TRUE(r.OKButton->isEnabled());
        r.OKButton->click();
        // Passes on the result the OK click produced, so EditCondition sees the same outcome as
        // from a user.
        return r.result();
    });
    // True adds a condition; false, used further down, edits the one selected in the list.
    f.EditCondition(true);
    EXPECT_EQ(conditionCount(), before + 1);
    // The text is built from the row number, the label of the check field, the condition and the
    // value: "1.", "State", "is equal to", "Open".
    EXPECT_EQ(listTexts(*f.MandList), QStringList{QStringLiteral("1. State is equal to Open")});

    // Editing it into "Is not Blank" drops the value.
    f.MandList->setCurrentRow(0);
    dialogs.then([](QDialog& d) {
        auto& r = static_cast<TRequireForm&>(d);
        EXPECT_EQ(r.MasterCombo->text(), "State");
        EXPECT_TRUE(r.MatchVal->isEnabled());
        r.ConditionCombo->SetItemIndex(1);
        // As with the check field, choosing the condition from code needs its change handler
        // called by hand, and that handler is what disables the value.
        r.ConditionComboChange();
        EXPECT_FALSE(r.MatchVal->isEnabled());
        r.OKButton->click();
        return r.result();
    });
    f.EditCondition(false);
    // One row, still numbered 1, shows that the condition was changed in place and no second one
    // was added.
    EXPECT_EQ(listTexts(*f.MandList), QStringList{QStringLiteral("1. State is not blank")});
}

TEST_F(RulesAdmin, TheEditRulesRightIsCheckedAtEveryWrite)
{
    putRule({fld_Title, QStringLiteral("Subject"), 0, 2});
    putRule({fld_STATUS, QStringLiteral("State")});
    TRulesForm& f = open(fld_Title);
    // Added while the user still has the right, so that there is a condition whose deletion can be
    // refused later.
    f.MandRuleTab().Append();
    f.MandRuleTab().FieldByName(fldMasterFld)->SetAsString(fld_STATUS);
    f.MandRuleTab().Post();
    f.NewEditClick();
    ASSERT_EQ(f.RuleTab().State(), dsEdit);
    f.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("Heading"));
    // The right goes while the rule is being edited (another log-in).
    programState().Permissions.SetGroup(QStringLiteral("Admin"));
    ScriptedBoxes boxes;
    // A default answer serves however many boxes appear, and the check below looks at the last
    // one.
    boxes.setDefaultAnswer(IdOk);
    f.SaveButtonClick();
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().text, "You do not have the right to change field rules.");
    EXPECT_EQ(storedLabel(fld_Title), "Subject");
    // Ends the refused edit, so that the deletes that follow start from the stored rule.
    f.RuleTab().Cancel();

    const int before = conditionCount();
    EXPECT_THROW(f.RuleTab().Delete(), EAbort);
    EXPECT_EQ(storedLabel(fld_Title), "Subject");
    // Nor is a condition deleted.
    ASSERT_FALSE(f.MandRuleTab().IsEmpty());
    EXPECT_THROW(f.MandRuleTab().Delete(), EAbort);
    EXPECT_EQ(conditionCount(), before);
    f.MandRuleTab().Append();
    f.MandRuleTab().FieldByName(fldMasterFld)->SetAsString(fld_STATUS);
    // Adding a condition is refused too. This row has a check field, so unlike in the condition
    // test that cannot be the reason.
    EXPECT_THROW(f.MandRuleTab().Post(), EAbort);
    f.MandRuleTab().Cancel();
    EXPECT_EQ(conditionCount(), before);
}

TEST_F(RulesAdmin, PropsIsOnTheToolPanelOnlyForALookupTable)
{
    TRulesForm& f = open(fld_Title);
    EXPECT_FALSE(f.ToolPanel->Buttons().contains(f.TableProp1));
    EXPECT_EQ(f.TableName(), "LOG");

    TFilterTable product;
    product.SetDatabaseName(LogDatabaseName);
    product.SetTableName(QStringLiteral("Product"));
    // This is the table cache object shared through the lookup cache, so the label set on it below
    // is the one the editor is expected to show for the key field.
    product.TableCache = sharedLookupCache()->GetTableCache(QStringLiteral("Product"));
    product.TableCache->SetDisplayType(0);
    product.TableCache->SetFieldLabel(QStringLiteral("Product Code"));
    product.Open();
    ASSERT_TRUE(OpenRulesEditor(product, QStringLiteral("Products"), {}));
    // The address is the same, so f stays usable after the switch to another table and back.
    EXPECT_EQ(RulesEditor(), &f);   // one editor, reused
    EXPECT_TRUE(f.ToolPanel->Buttons().contains(f.TableProp1));
    EXPECT_EQ(f.TableName(), "PRODUCT");
    EXPECT_EQ(f.FieldPanel->text(), "Products Fields");
    // The key field is named by the table's field label, shown read-only.
    ASSERT_TRUE(f.SelectField(product.Fields(0)->FieldName()));
    EXPECT_EQ(f.SelectedEntry()->Text, "Product Code");
    EXPECT_TRUE(f.LookupFieldName->isVisibleTo(&f));
    EXPECT_FALSE(f.Rules_Label->isVisibleTo(&f));

    ASSERT_TRUE(OpenRulesEditor(log, QStringLiteral("Work Request"), {}));
    EXPECT_FALSE(f.ToolPanel->Buttons().contains(f.TableProp1));
    // The product table is local and is gone before TearDown runs, so the editor that was opened
    // on it is deleted here first.
    delete RulesEditor();
    product.Close();
}

TEST_F(RulesAdmin, TheAdminMenuAndTheTextMenuOpenTheEditor)
{
    // The menu item is looked up by its object name, so renaming it would break this test.
    auto* item = client->main().findChild<QAction*>(QStringLiteral("Rules1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_NE(RulesEditor(), nullptr);
    EXPECT_EQ(RulesEditor()->TableName(), "LOG");
    // Deleted so that the text menu has to open an editor itself; otherwise the checks below could
    // pass on the one from the admin menu.
    delete RulesEditor();

    // The detail window's text menu opens it on the field the menu was opened for.
    TProbForm& detail = client->show(openRequest());
    // BeforePopup tells the menu which control it is for, so it has to come before the click that
    // opens the editor on that control's field.
    ASSERT_TRUE(detail.TextMenu->BeforePopup(detail.Log_TITLE));
    detail.TextMenu->RulesItemClick();
    ASSERT_NE(RulesEditor(), nullptr);
    ASSERT_NE(RulesEditor()->SelectedEntry(), nullptr);
    EXPECT_EQ(RulesEditor()->SelectedEntry()->FieldName, fld_Title);
}

TEST_F(RulesAdmin, ATableThatCannotBeOpenedClosesOnlyTheEditor)
{
    TTable missing;
    missing.SetDatabaseName(LogDatabaseName);
    missing.SetTableName(QStringLiteral("NoSuchTable"));
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    EXPECT_FALSE(OpenRulesEditor(missing, QStringLiteral("Missing"), {}));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Cannot Open Database");
    // Deferred deletes are carried out by the event loop, which is not running here, so they are
    // delivered by hand before checking that the editor is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RulesEditor(), nullptr);
    // The program goes on: the editor opens on a good table afterwards.
    EXPECT_TRUE(OpenRulesEditor(log, QStringLiteral("Work Request"), fld_Title));
}

TEST_F(RulesAdmin, UsageNotesFollowTheFieldsRule)
{
    putRule({fld_Title, QStringLiteral("Subject"), 0, 0, QStringLiteral("One line that says what to write.")});
    ShowFieldNotes(log, *log.FieldByName(fld_Title));
    ASSERT_NE(NotesWindow(), nullptr);
    EXPECT_TRUE(NotesWindow()->isVisible());
    EXPECT_TRUE(NotesWindow()->HasNotes());
    EXPECT_EQ(NotesWindow()->NoteText->toPlainText(), "One line that says what to write.");
    EXPECT_TRUE(NotesWindow()->windowTitle().endsWith(QStringLiteral(" Usage Notes")));

    // The same window moves to a field without notes, and the text of the title field must not
    // stay behind.
    ShowFieldNotes(log, *log.FieldByName(fld_Customer));
    EXPECT_FALSE(NotesWindow()->HasNotes());
    EXPECT_TRUE(NotesWindow()->NoteText->toPlainText().isEmpty());
    // It follows the focused field of a data-entry window.
    TProbForm& detail = client->show(openRequest());
    // A widget gets keyboard focus only in the active window, so the detail window is activated
    // first. processEvents then lets the notes window react to the change.
    QApplication::setActiveWindow(&detail);
    detail.Log_TITLE->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(NotesWindow()->NoteText->toPlainText(), "One line that says what to write.");

    // Closing hides it for reuse.
    NotesWindow()->close();
    ASSERT_NE(NotesWindow(), nullptr);
    EXPECT_FALSE(NotesWindow()->isVisible());
}

// Records the window messages a window receives.
class MessageLog : public QObject {
public:
    // The filter is on the window itself, so it sees events sent to that window and not those of
    // its child controls. Qt drops the filter when this object is destroyed.
    explicit MessageLog(QWidget* window) { window->installEventFilter(this); }
    QList<int> codes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == TAppNotifyEvent::type()) {
            codes.append(static_cast<TAppNotifyEvent*>(event)->Code());
        }
        // The base class returns false, so the message still reaches the window after being
        // recorded.
        return QObject::eventFilter(watched, event);
    }
};

// Finds the open lookup editor in the list of forms, or returns null if there is none. The list
// holds guarded pointers, which turn null when a form is destroyed, so those are skipped.
QWidget* lookupEditor()
{
    for (const QPointer<QWidget>& w : kest::forms::forms()) {
        if (!w.isNull() && kest::forms::formKind(w) == kest::forms::TFormKind::LookupEditor) {
            return w;
        }
    }
    return nullptr;
}

TEST_F(RulesAdmin, ReportListsThisTablesRulesByField)
{
    putRule({fld_STATUS, QStringLiteral("State"), 0, 0, QStringLiteral("notes")});
    putRule({fld_Title, QStringLiteral("Subject")});
    {
        // A rule of another table stays out of the report.
        TTable rules;
        rules.SetDatabaseName(LogDatabaseName);
        rules.SetTableName(tblRules);
        rules.Open();
        rules.Append();
        rules.FieldByName(fldTableName)->SetAsString(QStringLiteral("PRODUCT"));
        rules.FieldByName(fldFieldName)->SetAsString(QStringLiteral("CODE"));
        rules.Post();
    }
    // Without a report window the command is off.
    auto& hooks = kest::changeClientSeams();
    // The seams are shared by the whole program, so the installed function is kept and put back
    // once the report has been triggered.
    const auto installed = hooks.OpenReport;
    hooks.OpenReport = {};
    {
        // The editor is opened and deleted in its own block, so the next one is made after the new
        // report function is in place and no reference to the deleted one is left.
        TRulesForm& f = open(fld_Title);
        EXPECT_FALSE(f.ReportButton->isEnabled());
        EXPECT_FALSE(f.Report1->isEnabled());
        delete RulesEditor();
    }

    struct Seen {
        QString title;
        QStringList rows;
        QStringList visible;
        bool design = false;
        QWidget* button = nullptr;
    } seen;
    // Takes the place of the report window and copies what the view holds while the call lasts, so
    // the checks after it no longer need the view.
    hooks.OpenReport = [&seen](TFilterTable& View, const QString& Title, TSpeedBtn* Button, bool, bool Design) -> QWidget* {
        seen.title = Title;
        seen.design = Design;
        seen.button = Button;
        // The view's rows are its key list, in sort order.
        EXPECT_TRUE(View.SortOrFilter());
        for (int i = 0; i < View.RecNum(); ++i) {
            EXPECT_TRUE(View.GotoKeyIndex(i, 1));
            seen.rows << View.FieldByName(fldTableName)->AsString() + u'.' + View.FieldByName(fldFieldName)->AsString();
        }
        for (int i = 0; i < View.FieldCount(); ++i) {
            const TField* field = View.Fields(i);
            if (field->Visible()) {
                seen.visible << field->FieldName();
                // The report's columns are headed by names made from the field names, so each
                // visible field is compared with that conversion.
                EXPECT_EQ(field->DisplayLabel(), TFilterTable::FieldNameToLabel(field->FieldName()));
            }
        }
        return Button;
    };
    TRulesForm& f = open(fld_Title);
    EXPECT_TRUE(f.ReportButton->isEnabled());
    f.Report1->trigger();
    hooks.OpenReport = installed;

    EXPECT_EQ(seen.title, "Rules for Work Request Fields");
    EXPECT_TRUE(seen.design);
    EXPECT_EQ(seen.button, f.ReportButton);
    // Every rule of the work-request table (the two above and those a new
    // server starts with), and no other.
    QStringList expected;
    {
        TTable rules;
        rules.SetDatabaseName(LogDatabaseName);
        rules.SetTableName(tblRules);
        rules.Open();
        for (rules.First(); !rules.Eof(); rules.Next()) {
            if (rules.FieldByName(fldTableName)->AsString() == QLatin1String("LOG")) {
                // Upper-cased to match the rows collected from the report, which are compared with
                // this list text by text.
                expected << QStringLiteral("LOG.") + rules.FieldByName(fldFieldName)->AsString().toUpper();
            }
        }
    }
    // Every entry starts with "LOG.", so sorting puts them in field name order, the order the
    // report has to use.
    expected.sort();
    // Makes sure the list was really gathered: two empty lists would also be equal.
    EXPECT_TRUE(expected.contains(QStringLiteral("LOG.") + fld_STATUS.toUpper()));
    EXPECT_TRUE(expected.contains(QStringLiteral("LOG.") + fld_Title.toUpper()));
    EXPECT_EQ(seen.rows, expected);
    EXPECT_FALSE(seen.visible.contains(fldTableName, Qt::CaseInsensitive));
    EXPECT_FALSE(seen.visible.contains(fldHelp, Qt::CaseInsensitive));
    EXPECT_TRUE(seen.visible.contains(fldFieldName, Qt::CaseInsensitive));
    EXPECT_TRUE(seen.visible.contains(fldLabel, Qt::CaseInsensitive));
}

TEST_F(RulesAdmin, WorkRequestRulesSavedTellTheLookupEditor)
{
    putRule({fld_Title, QStringLiteral("Subject")});
    ShowLookupEditor(QStringLiteral("Product"), nullptr, QString());
    QWidget* editor = lookupEditor();
    ASSERT_NE(editor, nullptr);
    // This local hides the fixture's log table within the test. open() is a member of the fixture,
    // so it still works on the table.
    MessageLog log(editor);

    TRulesForm& f = open(fld_Title);
    f.NewEditClick();
    f.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("Heading"));
    f.SaveButtonClick();
    // The message matters only if the save went through, so the stored label is checked first.
    ASSERT_EQ(storedLabel(fld_Title), "Heading");
    EXPECT_TRUE(log.codes.contains(anTableLabel));

    // Rules of a lookup table do not rename work-request fields.
    log.codes.clear();
    TFilterTable product;
    product.SetDatabaseName(LogDatabaseName);
    product.SetTableName(QStringLiteral("Product"));
    product.TableCache = sharedLookupCache()->GetTableCache(QStringLiteral("Product"));
    product.Open();
    ASSERT_TRUE(OpenRulesEditor(product, QStringLiteral("Products"), {}));
    f.NewEditClick();
    // A real change is saved here, so the missing message comes from the table the rule belongs to
    // and not from a save with nothing to do.
    f.RuleTab().FieldByName(fldHint)->SetAsString(QStringLiteral("A hint"));
    f.SaveButtonClick();
    EXPECT_FALSE(log.codes.contains(anTableLabel));
    delete RulesEditor();
    product.Close();
    // TearDown does not know about the lookup editor, so the test deletes the one it opened.
    delete editor;
}

TEST_F(RulesAdmin, ConditionButtonsAndNotesFollowTheToolbarHintOption)
{
    TRulesForm& f = open(fld_Title);
    // The option belongs to the whole program, so its value is put back at the end for the tests
    // that follow.
    const bool saved = controlChoices().ToolBarHints;
    for (const bool on : {false, true}) {
        controlChoices().ToolBarHints = on;
        // The cast picks the overload that takes a message code, and the open forms are told to
        // read the option again.
        static_cast<void (*)(int)>(NotifyQuorForms)(anHints);
        EXPECT_EQ(HintShownFor(f.mandNewButton), on);
        EXPECT_EQ(HintShownFor(f.ShowNotesButton), on);
    }
    controlChoices().ToolBarHints = saved;
}

TEST_F(RulesAdmin, ActivationRereadsTheRulesUnlessOneIsBeingEdited)
{
    putRule({fld_Title, QStringLiteral("Subject")});
    putRule({fld_STATUS, QStringLiteral("State")});
    TRulesForm& f = open(fld_Title);
    auto activate = [&f] {
        // Sent straight to the editor, so the test does not depend on the desktop really
        // activating the window.
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&f, &e);
    };
    // Another user renames a field.
    putRule({fld_Title, QStringLiteral("Heading")});
    activate();
    EXPECT_TRUE(listTexts(*f.FieldList).contains(QStringLiteral("Heading")));
    // putRule replaced the row with a new one, yet the editor must stay on the same field and show
    // its new label.
    EXPECT_EQ(f.SelectedEntry()->FieldName, fld_Title);
    EXPECT_EQ(f.Rules_Label->text(), "Heading");

    // While a rule is edited, what the user typed stays.
    f.NewEditClick();
    f.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("Mine"));
    // Another field is renamed, so the list shows whether the rules were read again: "Condition"
    // may not appear while the edit is open.
    putRule({fld_STATUS, QStringLiteral("Condition")});
    activate();
    EXPECT_EQ(f.RuleTab().State(), dsEdit);
    EXPECT_EQ(f.RuleTab().FieldByName(fldLabel)->AsString(), "Mine");
    EXPECT_FALSE(listTexts(*f.FieldList).contains(QStringLiteral("Condition")));
    // Ends the edit, so the editor has no unsaved change when TearDown deletes it.
    f.RuleTab().Cancel();
}

TEST_F(RulesAdmin, FieldListFontIsKeptAndTheWindowHasAMinimumSize)
{
    {
        TRulesForm& f = open(fld_Title);
        // The window has to be larger than the lists it contains, or they could be cut off at its
        // smallest size.
        EXPECT_GT(f.minimumWidth(), f.FieldList->minimumWidth());
        EXPECT_GT(f.minimumHeight(), f.MandList->minimumHeight());
        EXPECT_GE(f.width(), f.minimumWidth());
        EXPECT_GE(f.height(), f.minimumHeight());
        QFont font = f.FieldList->font();
        font.setPointSize(font.pointSize() + 3);
        font.setItalic(true);
        f.FieldList->setFont(font);
        // The font has to outlive this editor: the next one is a new object and can only get it
        // from what was kept.
        delete RulesEditor();
    }
    TRulesForm& f = open(fld_Title);
    EXPECT_TRUE(f.FieldList->font().italic());
    // The conditions list shares the field list's font, while the edit controls keep their own, as
    // the next check shows.
    EXPECT_EQ(f.MandList->font(), f.FieldList->font());
    EXPECT_NE(f.Rules_Label->font(), f.FieldList->font()) << "only the field list's font is kept";
}

} // namespace
} // namespace kest::test
