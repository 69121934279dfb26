// Replace and Replace All as a new user has them, asking before each
// replacement: the dialog stays open through every question, keeps what
// the user typed into Replace With, and each request ends as the answer
// said (Yes replaced and saved, No left alone, Cancel stops), on either
// server.

#include "DetailJourney.h"

#include "client/detail/ProbSearch.h"
#include "client/detail/SearchDialog.h"
#include "controls/combos/KestLookupList.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/forms/QuorFormPanel.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace kest::test {
namespace {

class ReplaceConfirm : public ::testing::TestWithParam<ServerKind> {};

constexpr int kMatching = 6; // requests 1 to 6 hold "OLD" in their reference

// The answer to one "Confirm Replace" question, and what the dialog
// looked like while the question was up.
struct Asked {
    QString text;
    bool dialogShown = false;
    QString replaceWith;
};

// Answers the confirmation boxes in turn with the box's own buttons,
// recording each question; asks nothing more once the answers run out.
class Answers {
public:
    Answers(TSearchDialog& dialog, std::initializer_list<int> answers)
    {
        for (const int answer : answers) {
            dialogs_.then([this, &dialog, answer](QDialog& d) {
                auto& box = dynamic_cast<TErrorForm&>(d);
                EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm Replace"));
                EXPECT_TRUE(box.ConfirmCheck->isChecked());
                asked.append({box.Message(), dialog.isVisible(), dialog.ReplaceTextCombo->text()});
                d.show();
                QPushButton* button = answer == kest::IdYes ? box.OKButton
                    : answer == kest::IdNo                  ? box.NoButton
                                                            : box.CancelButton;
                QTest::mouseClick(button, Qt::LeftButton);
                return d.result();
            });
        }
    }
    QList<Asked> asked;

private:
    ScriptedDialogs dialogs_;
};

// The references of requests 1 to kMatching, as stored.
QStringList references(JourneyClient& client)
{
    return client.column(
        [] {
            return QStringLiteral("select %1 from %2 where %3 <= :last order by %3")
                .arg(fld_Ext_Ref_ID, tblLog, fld_ID);
        },
        {{QStringLiteral("last"), kMatching}});
}

// What requests 1 to kMatching hold in their reference (odd and even
// requests), and what the user types to find and to replace with.
struct Texts {
    QString odd = QStringLiteral("OLD");
    QString even = QStringLiteral("OLD");
    QString find = QStringLiteral("OLD");
    QString replaceWith = QStringLiteral("NEW");
};

// The detail window of request 1 as an administrator has it, the cursor in
// its reference, and the Replace dialog opened there with Ctrl+H, the text
// to find and Replace With typed in. Every request was last saved by
// "seed".
struct Start {
    TProbForm* detail = nullptr;
    TSearchDialog* dialog = nullptr;
};

Start openReplace(JourneyClient& client, const Texts& texts = {})
{
    client.exec(
        [] {
            return QStringLiteral("update %1 set %4 = 'seed', %2 = case when %3 > :last then 'other' "
                                  "when %3 % 2 = 1 then :odd else :even end")
                .arg(tblLog, fld_Ext_Ref_ID, fld_ID, fld_UPDATED_BY);
        },
        {{QStringLiteral("last"), kMatching},
         {QStringLiteral("odd"), texts.odd},
         {QStringLiteral("even"), texts.even}});
    TPevForm* main = client.start(QStringLiteral("PEER")); // a System user may replace
    if (main == nullptr) {
        ADD_FAILURE() << "the program did not start";
        return {};
    }
    Start s;
    s.detail = openRequest(*main, QStringLiteral("1"));
    if (s.detail == nullptr) {
        ADD_FAILURE() << "request 1 did not open";
        return {};
    }
    s.detail->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(s.detail, kest::test::kPatientMs));
    QWidget* reference = s.detail->FormPanel->FindFieldControl(fld_Ext_Ref_ID);
    if (reference == nullptr) {
        ADD_FAILURE() << "no reference editor";
        return {};
    }
    QTest::mouseClick(reference, Qt::LeftButton);
    QTest::keyClick(reference, Qt::Key_H, Qt::ControlModifier);
    s.dialog = s.detail->Search->Dialog();
    if (s.dialog == nullptr || !s.dialog->isVisible()) {
        ADD_FAILURE() << "the Replace dialog did not open";
        return {};
    }
    const QString label = s.detail->TabLog.FieldByName(fld_Ext_Ref_ID)->DisplayLabel();
    EXPECT_EQ(s.dialog->windowTitle(), QStringLiteral("Replace - ") + label);
    EXPECT_TRUE(s.dialog->State.ConfirmEach); // as a new user has it
    s.dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(s.dialog, kest::test::kPatientMs));
    QTest::keyClicks(s.dialog->SearchTextCombo, texts.find);
    s.dialog->ReplaceTextCombo->setFocus();
    QTest::keyClicks(s.dialog->ReplaceTextCombo, texts.replaceWith);
    EXPECT_EQ(s.dialog->ReplaceTextCombo->text(), texts.replaceWith);
    return s;
}

// Who last saved requests 1 to kMatching.
QStringList savedBy(JourneyClient& client)
{
    return client.column(
        [] {
            return QStringLiteral("select %1 from %2 where %3 <= :last order by %3")
                .arg(fld_UPDATED_BY, tblLog, fld_ID);
        },
        {{QStringLiteral("last"), kMatching}});
}

TEST_P(ReplaceConfirm, ReplaceAllAsksForEachMatchWithTheDialogOpen)
{
    JourneyClient client(kMatching + 2, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const Start s = openReplace(client);
    ASSERT_NE(s.dialog, nullptr);

    ScriptedBoxes boxes;
    boxes.answer(kest::IdYes); // "Confirm Replace All"
    Answers answers(*s.dialog, {kest::IdYes, kest::IdNo, kest::IdYes, kest::IdCancel});
    QTest::mouseClick(s.dialog->ReplaceAllButton, Qt::LeftButton);

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Confirm Replace All"));
    ASSERT_EQ(answers.asked.size(), 4);
    for (int i = 0; i < answers.asked.size(); ++i) {
        SCOPED_TRACE(i);
        const Asked& a = answers.asked.at(i);
        EXPECT_TRUE(a.text.startsWith(QStringLiteral("Found in record %1.").arg(i + 1))) << a.text.toStdString();
        EXPECT_TRUE(a.text.endsWith(QStringLiteral("'OLD' with 'NEW'?"))) << a.text.toStdString();
        EXPECT_TRUE(a.dialogShown);
        EXPECT_EQ(a.replaceWith, QStringLiteral("NEW"));
    }
    // Yes, No, Yes, then Cancel on request 4 and nothing after it.
    EXPECT_EQ(references(client), QStringList({"NEW", "OLD", "NEW", "OLD", "OLD", "OLD"}));
    EXPECT_TRUE(s.dialog->isVisible());
    EXPECT_EQ(s.dialog->ReplaceTextCombo->text(), QStringLiteral("NEW"));
    EXPECT_EQ(s.detail->TabLog.FieldByName(fld_ID)->AsInteger(), 4);
    EXPECT_EQ(s.detail->Mode(), TProbMode::View);
}

TEST_P(ReplaceConfirm, ReplaceAsksAboutTheShownMatchAndMovesOnWithTheDialogOpen)
{
    JourneyClient client(kMatching + 2, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const Start s = openReplace(client);
    ASSERT_NE(s.dialog, nullptr);

    struct Step {
        int answer;
        int shownAfter; // the request the window shows afterwards
    };
    // Yes replaces request 1 and moves on to 2; No leaves 2 and moves on
    // to 3; Cancel leaves 3 where it is.
    const Step steps[] = {{kest::IdYes, 2}, {kest::IdNo, 3}, {kest::IdCancel, 3}};
    int asked = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(asked);
        Answers answers(*s.dialog, {step.answer});
        QTest::mouseClick(s.dialog->ReplaceButton, Qt::LeftButton);
        ASSERT_EQ(answers.asked.size(), 1);
        EXPECT_TRUE(answers.asked.first().text.startsWith(QStringLiteral("Found in record %1.").arg(asked + 1)));
        EXPECT_TRUE(answers.asked.first().dialogShown);
        EXPECT_EQ(answers.asked.first().replaceWith, QStringLiteral("NEW"));
        EXPECT_TRUE(s.dialog->isVisible());
        EXPECT_EQ(s.dialog->ReplaceTextCombo->text(), QStringLiteral("NEW"));
        EXPECT_EQ(s.detail->TabLog.FieldByName(fld_ID)->AsInteger(), step.shownAfter);
        asked = step.shownAfter - 1;
    }
    EXPECT_EQ(references(client), QStringList({"NEW", "OLD", "OLD", "OLD", "OLD", "OLD"}));
}

// A match whose value the replacement would leave as it is ("OLD" found
// as "old" and replaced by "OLD") has nothing to replace: Replace and
// Replace All pass it by without a question and without saving it, and
// ask only where the value changes.
TEST_P(ReplaceConfirm, AMatchTheReplacementLeavesAsItIsIsPassedBy)
{
    JourneyClient client(kMatching + 2, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const Start s = openReplace(
        client, {QStringLiteral("old"), QStringLiteral("OLD"), QStringLiteral("old"), QStringLiteral("OLD")});
    ASSERT_NE(s.dialog, nullptr);
    const auto idShown = [&] { return s.detail->TabLog.FieldByName(fld_ID)->AsInteger(); };

    // Replace on request 1 asks and saves; on request 2, which holds
    // "OLD" already, it asks nothing and moves on to request 3.
    {
        Answers answers(*s.dialog, {kest::IdYes});
        QTest::mouseClick(s.dialog->ReplaceButton, Qt::LeftButton);
        ASSERT_EQ(answers.asked.size(), 1);
        EXPECT_TRUE(answers.asked.first().text.startsWith(QStringLiteral("Found in record 1.")));
        EXPECT_EQ(idShown(), 2);
    }
    {
        Answers none(*s.dialog, {});
        QTest::mouseClick(s.dialog->ReplaceButton, Qt::LeftButton);
        EXPECT_TRUE(none.asked.isEmpty());
        EXPECT_EQ(idShown(), 3);
        EXPECT_EQ(s.detail->Mode(), TProbMode::View);
    }
    // Replace All asks about requests 3 and 5 only, and ends at the last match.
    ScriptedBoxes boxes;
    boxes.answer(kest::IdYes); // "Confirm Replace All"
    boxes.setDefaultAnswer(kest::IdOk);
    Answers answers(*s.dialog, {kest::IdYes, kest::IdYes});
    QTest::mouseClick(s.dialog->ReplaceAllButton, Qt::LeftButton);
    ASSERT_EQ(answers.asked.size(), 2);
    EXPECT_TRUE(answers.asked.at(0).text.startsWith(QStringLiteral("Found in record 3.")));
    EXPECT_TRUE(answers.asked.at(1).text.startsWith(QStringLiteral("Found in record 5.")));
    for (const Asked& a : answers.asked) {
        EXPECT_TRUE(a.text.endsWith(QStringLiteral("'old' with 'OLD'?"))) << a.text.toStdString();
    }
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Confirm Replace All"));
    EXPECT_TRUE(s.dialog->RepMessage->toPlainText().endsWith(QStringLiteral("No match found")));

    EXPECT_EQ(references(client), QStringList({"OLD", "OLD", "OLD", "OLD", "OLD", "OLD"}));
    const QStringList by = savedBy(client);
    ASSERT_EQ(by.size(), kMatching);
    for (int i = 0; i < kMatching; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(by.at(i) == QStringLiteral("seed"), i % 2 == 1); // the even requests were never saved
    }
    EXPECT_EQ(s.detail->Mode(), TProbMode::View);
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ReplaceConfirm, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
