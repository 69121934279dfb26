// A word typed into a number of the detail window, as a user meets it on
// either server: leaving the field refuses it once, the focus comes back to
// the field with the typed text to mend, Save is refused while it stands,
// and Cancel, by its button or by Esc in the field, asks and brings the old
// value back.

#include "DetailJourney.h"

#include "controls/forms/QuorFormPanel.h"

#include <QLineEdit>

namespace kest::test {
namespace {

class RefusedNumber : public ::testing::TestWithParam<ServerKind> {};

// Runs a user's action and counts the refusals it met: the boxes shown and
// what the program's exception hook would have shown (the test's
// application lets it through, and it is counted here instead). The
// events still waiting after the action run inside the count.
int refusalsOf(const std::function<void()>& act)
{
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    int thrown = 0;
    for (const auto& step : {act, std::function<void()>([] { QApplication::processEvents(); })}) {
        try {
            step();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("is not a valid"))) << e.Message.toStdString();
            ++thrown;
        }
    }
    // A second round: a refusal that comes back by itself would show here.
    try {
        QApplication::processEvents();
    } catch (const Exception&) {
        ++thrown;
    }
    return thrown + int(boxes.shown().size());
}

TEST_P(RefusedNumber, AWordInANumberIsRefusedOnceAndStaysToBeMended)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    auto* estimate = qobject_cast<QLineEdit*>(detail->FormPanel->FindFieldControl(fld_Est_Effort));
    ASSERT_NE(estimate, nullptr);
    const QString before = estimate->text();

    struct Case {
        QString word;
        bool byEsc; // Cancel by Esc in the field, else by its button
    };
    const Case cases[] = {{QStringLiteral("12ab"), false},
                          {QStringLiteral("nan"), false},
                          {QStringLiteral("inf"), false},
                          {QStringLiteral("12ab"), true}};
    for (const auto& [word, byEsc] : cases) {
        SCOPED_TRACE(word.toStdString() + (byEsc ? " then Esc" : " then Cancel"));
        QTest::mouseClick(detail->EditButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::Edit);
        estimate->setFocus();
        estimate->selectAll();
        QTest::keyClicks(estimate, word);

        // Leaving the field: one refusal, and the field keeps the word.
        EXPECT_EQ(refusalsOf([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }), 1);
        EXPECT_EQ(QApplication::focusWidget(), estimate);
        EXPECT_EQ(estimate->text(), word);
        // Save is refused while it stands, once.
        EXPECT_EQ(refusalsOf([&] { QTest::mouseClick(detail->SaveButton, Qt::LeftButton); }), 1);
        EXPECT_EQ(detail->Mode(), TProbMode::Edit);
        EXPECT_EQ(estimate->text(), word);
        // Cancel of the edit asks, then brings the old value back.
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdYes);
        if (byEsc) {
            ASSERT_EQ(QApplication::focusWidget(), estimate);
            QTest::keyClick(estimate, Qt::Key_Escape);
        } else {
            QTest::mouseClick(detail->CancelButton, Qt::LeftButton);
        }
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Confirm Cancel Changes"));
        ASSERT_EQ(detail->Mode(), TProbMode::View);
        EXPECT_EQ(estimate->text(), before);
    }
    detail->close();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, RefusedNumber, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
