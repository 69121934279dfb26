// The detail window's find, replace, history and memo commands on a real
// server directory: the Find command opens the dialog on the focused field,
// Replace All replaces through the window's own save until "No match
// found", a failed save stops it, a right lost after the dialog opened
// refuses the replace; the history, memo and System Information commands
// of the detail and main windows open their windows.

#include "client/app/Login.h"
#include "client/app/ClientState.h"
#include "client/app/SplashForm.h"
#include "client/app/WorkData.h"
#include "client/admin/AboutInfoForm.h"
#include "client/detail/ChangeInfoForm.h"
#include "client/detail/ProbForm.h"
#include "client/dialogs/ViewMemoForm.h"
#include "controls/bars/SpeedBtn.h"
#include "client/detail/ProbSearch.h"
#include "controls/combos/KestLookupList.h"
#include "client/main/PevForm.h"

#include "controls/edits/KestDBEdit.h"
#include "controls/forms/QuorFormPanel.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorTableCache.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Beep.h"
#include "tests/support/MainWindowClient.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kest::test::MainWindowClient;
using kest::test::ScriptedBoxes;
using kest::test::ScriptedDialogs;

// A System user logged in on three demo requests, with the detail window on
// request 1; the external references of 1 and 3 contain "zz-old".
class DetailTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client_.loggedIn());
        client_.open();
        kest::setBeeper([this] { ++beeps_; });
        for (const auto& [id, ref] : {std::pair{1, "an zz-old"}, {2, "valve"}, {3, "zz-old 3"}}) {
            TQuery q;
            q.SetDatabaseName(LogDatabaseName);
            q.SetSQL(QStringLiteral("UPDATE %1 SET %2 = :t, %3 = :s WHERE %4 = :id")
                         .arg(tblLog, fld_Ext_Ref_ID, fld_STATUS, fld_ID));
            q.ParamByName("t").SetAsString(QString::fromLatin1(ref));
            q.ParamByName("s").SetAsString(QStringLiteral("New"));
            q.ParamByName("id").SetAsInteger(id);
            q.ExecSQL();
        }
        historyBefore_ = historyRows();
        ShowWorkRequest(nullptr, kest::TRequestRef::id(1), true);
        form_ = qobject_cast<TProbForm*>(clientState().ProbForm.data());
        ASSERT_NE(form_, nullptr);
    }
    void TearDown() override
    {
        if (form_ && form_->TabLog.Active() && form_->TabLog.State() != dsBrowse) {
            form_->TabLog.Cancel();
        }
        delete clientState().ProbForm.data();
    }
    QWidget* refEditor() { return form_->FormPanel->FindFieldControl(fld_Ext_Ref_ID); }
    // The dialog on the Replace page for the reference, replacing without asking.
    TSearchDialog& replaceDialog()
    {
        TSearchDialog& d = form_->Search->EnsureDialog();
        d.ShowFor(refEditor(), nullptr, true);
        d.SearchTextCombo->setText(QStringLiteral("zz-old"));
        d.ReplaceTextCombo->setText(QStringLiteral("zz-new"));
        d.State.ConfirmEach = false;
        return d;
    }
    QStringList refs()
    {
        TQuery q;
        q.SetDatabaseName(LogDatabaseName);
        q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 <= 3 ORDER BY %3").arg(fld_Ext_Ref_ID, tblLog, fld_ID));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            out.append(q.Fields(0)->AsString());
        }
        return out;
    }
    int historyRows()
    {
        TQuery q;
        q.SetDatabaseName(LogDatabaseName);
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (1, 3)").arg(tblLogChg, fld_ID));
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    QStringList captions(const ScriptedBoxes& boxes)
    {
        QStringList out;
        for (const auto& box : boxes.shown()) {
            out.append(box.caption);
        }
        return out;
    }

    MainWindowClient client_{QStringLiteral("System"), 3};
    TProbForm* form_ = nullptr;
    int historyBefore_ = 0;
    int beeps_ = 0;
};

TEST_F(DetailTools, FindOpensTheDialogOnTheFocusedFieldAndNotWhileNew)
{
    form_->FormInfo.ActiveEditControl = refEditor();
    form_->Find1->trigger();
    TSearchDialog* d = form_->Search->Dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->SearchField, form_->TabLog.FieldByName(fld_Ext_Ref_ID));
    EXPECT_EQ(d->windowTitle(), "Find - " + d->SearchFldBox->currentText());
    EXPECT_TRUE(d->ReplaceButton->isEnabled());
    // The title is longer than a replace may write.
    d->ShowFor(form_->Log_TITLE, nullptr, true);
    EXPECT_FALSE(d->ReplaceButton->isEnabled());
    EXPECT_EQ(d->ReplaceNote, "Note:\r\nCannot replace values in the '" + d->SearchFldBox->currentText() + "' field");
    // The find commands are back once the command returns.
    EXPECT_TRUE(form_->Find1->isEnabled());
    d->hide();

    form_->NewRecord();
    EXPECT_FALSE(form_->Find1->isEnabled());
    form_->Replace1->trigger();
    EXPECT_FALSE(d->isVisible());
}

// The value combos follow the searched field: a lookup field offers its
// table's keys and the replace value must be one of them; a small-integer
// field offers Yes and No with free typing again; a plain text field gets
// back the texts searched for before.
TEST_F(DetailTools, ValueCombosFollowTheSearchedField)
{
    TSearchDialog& d = form_->Search->EnsureDialog();
    d.ShowFor(refEditor(), nullptr, true);
    d.SearchTextCombo->setText(QStringLiteral("zz-old"));
    d.SearchTextCombo->RememberText(d.SearchTextCombo);
    ASSERT_TRUE(d.SearchTextCombo->Items().contains(QStringLiteral("zz-old")));

    TField* looked = nullptr;
    TField* flag = nullptr;
    for (int i = 0; i < form_->TabLog.FieldCount(); ++i) {
        TField* f = form_->TabLog.Fields(i);
        if (!looked && TMyAppUtils::GetFieldCache(form_->TabLog, f->FieldName()) &&
            form_->FormPanel->FindFieldControl(f->FieldName())) {
            looked = f;
        }
        if (!flag && f->Visible() && f->DataType() == ftSmallint) {
            flag = f;
        }
    }
    ASSERT_NE(looked, nullptr);
    ASSERT_NE(flag, nullptr);
    d.ShowFor(form_->FormPanel->FindFieldControl(looked->FieldName()), nullptr, true);
    ASSERT_EQ(d.SearchField, looked);
    TQuorTableCache* cache = TMyAppUtils::GetFieldCache(form_->TabLog, looked->FieldName());
    EXPECT_EQ(d.SearchTextCombo->LookupCache(), cache);
    EXPECT_EQ(d.ReplaceTextCombo->LookupCache(), cache);
    const QStringList keys = d.ReplaceTextCombo->Items();
    ASSERT_GT(keys.size(), 1);
    EXPECT_EQ(keys.first(), QString());
    EXPECT_FALSE(keys.contains(QStringLiteral("zz-old")));
    EXPECT_FALSE(d.SearchTextCombo->Items().contains(QStringLiteral("zz-old")));
    // A key's first letter completes it; a letter no key continues with is
    // kept after the typed letter (Replace refuses the word by name), not
    // swallowed by the completion.
    ASSERT_TRUE(d.ReplaceTextCombo->isEnabled());
    d.ReplaceTextCombo->clear();
    QTest::keyClicks(d.ReplaceTextCombo, keys[1].left(1));
    EXPECT_EQ(d.ReplaceTextCombo->text(), keys[1]);
    QTest::keyClicks(d.ReplaceTextCombo, QStringLiteral("#"));
    EXPECT_EQ(d.ReplaceTextCombo->text(), keys[1].left(1) + QStringLiteral("#"));

    d.SearchFldBox->setCurrentIndex(d.SearchFldBox->findText(flag->DisplayLabel()));
    ASSERT_EQ(d.SearchField, flag);
    for (TKestLookupList* combo : {d.SearchTextCombo, d.ReplaceTextCombo}) {
        EXPECT_EQ(combo->LookupCache(), nullptr);
        QStringList items = combo->Items();
        items.sort();
        EXPECT_EQ(items, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    }
    EXPECT_EQ(d.ReplaceTextCombo->Style(), csIncSearchEdit);

    d.ShowFor(refEditor(), nullptr, true);
    EXPECT_EQ(d.SearchTextCombo->Items(), QStringList{QStringLiteral("zz-old")});
}

TEST_F(DetailTools, ReplaceAllReplacesThroughTheSaveUntilNoMatchIsLeft)
{
    TSearchDialog& d = replaceDialog();
    ScriptedBoxes boxes;
    boxes.answer(kest::IdYes).answer(kest::IdOk);
    d.ReplaceClick(true);
    EXPECT_EQ(captions(boxes), QStringList({"Confirm Replace All", "Not Found"}));
    EXPECT_EQ(refs(), QStringList({"zz-new", "valve", "zz-new"}));
    EXPECT_TRUE(d.RepMessage->toPlainText().endsWith("\nNo match found")) << d.RepMessage->toPlainText().toStdString();
    EXPECT_FALSE(d.ReplaceAll);
    EXPECT_EQ(form_->TabLog.State(), dsBrowse);
    // Each replacement went through the save: it has its history row.
    EXPECT_EQ(historyRows(), historyBefore_ + 2);
}

TEST_F(DetailTools, ReplaceAllStopsAtAFailedSave)
{
    TSearchDialog& d = replaceDialog();
    int posts = 0;
    clientState().WorkData->TabChange.BeforePost = [&posts](TDataSet&) {
        if (++posts == 2) {
            throw ELogicError("disk full");
        }
    };
    ScriptedBoxes boxes;
    boxes.answer(kest::IdYes).answer(kest::IdOk);
    d.ReplaceClick(true);
    clientState().WorkData->TabChange.BeforePost = nullptr;
    EXPECT_EQ(captions(boxes), QStringList({"Confirm Replace All", "Cannot Replace"}));
    EXPECT_EQ(refs(), QStringList({"zz-new", "valve", "zz-old 3"}));
    // The window keeps the edit it could not save, on request 3.
    EXPECT_EQ(form_->TabLog.State(), dsEdit);
    EXPECT_EQ(form_->TabLog.FieldByName(fld_ID)->AsInteger(), 3);
}

TEST_F(DetailTools, AReplaceChecksTheRightAgain)
{
    TSearchDialog& d = replaceDialog();
    programState().Permissions.SetGroup(QStringLiteral("User"));
    ScriptedBoxes boxes;
    boxes.answer(kest::IdOk);
    d.ReplaceClick(true);
    EXPECT_EQ(captions(boxes), QStringList({"Cannot Replace"}));
    EXPECT_EQ(boxes.shown().first().text, "Cannot Replace:\r\nYou must be an Admin user to use the replace function");
    EXPECT_EQ(refs(), QStringList({"an zz-old", "valve", "zz-old 3"}));
    EXPECT_EQ(form_->TabLog.State(), dsBrowse);
}

TEST_F(DetailTools, HistoryMemoAndSystemInformationCommandsOpenTheirWindows)
{
    form_->ChangeHistory1->trigger();
    ASSERT_NE(ChangeInfoForm(), nullptr);
    EXPECT_TRUE(ChangeInfoForm()->isVisible());
    delete ChangeInfoForm();
    auto* mainHistory = client_.form()->findChild<QAction*>(QStringLiteral("ChangeHistory1"));
    ASSERT_NE(mainHistory, nullptr);
    mainHistory->trigger();
    ASSERT_NE(ChangeInfoForm(), nullptr);
    EXPECT_TRUE(ChangeInfoForm()->isVisible());
    delete ChangeInfoForm();

    auto* systemInfo = client_.form()->findChild<QAction*>(QStringLiteral("HelpSystemInfo1"));
    ASSERT_NE(systemInfo, nullptr);
    EXPECT_TRUE(systemInfo->isEnabled());
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "System Information");
        return int(QDialog::Accepted);
    });
    systemInfo->trigger();
    EXPECT_EQ(dialogs.shownCount(), 1);

    // A double click on a memo opens its viewer; the note memo of a new request only beeps.
    QTest::mouseDClick(form_->Log_DESCRIPT->viewport(), Qt::LeftButton);
    ASSERT_FALSE(form_->MemoViewers[0].isNull());
    EXPECT_EQ(form_->MemoViewers[0]->memoText->toPlainText(), form_->Log_DESCRIPT->toPlainText());
    // The pages' Show buttons do the same, one viewer per memo.
    form_->ShowResButton->Click();
    ASSERT_FALSE(form_->MemoViewers[2].isNull());
    EXPECT_EQ(form_->MemoViewers[2]->memoText->toPlainText(), form_->Log_RESOLUTION->toPlainText());
    TViewMemoForm* description = form_->MemoViewers[0];
    form_->ShowDescButton->Click();
    EXPECT_EQ(form_->MemoViewers[0].data(), description);
    form_->NewRecord();
    QTest::mouseDClick(form_->Com_COMMENT->viewport(), Qt::LeftButton);
    form_->ShowNoteButton->Click();
    EXPECT_TRUE(form_->MemoViewers[1].isNull());
    EXPECT_EQ(beeps_, 2);
}

} // namespace
