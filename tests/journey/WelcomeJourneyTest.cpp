// The welcome window that greets a user at start-up: "New Work Request"
// opens the detail window on a new request, "Register People" the lookup
// editor on People.

#include "JourneyClient.h"

#include "client/detail/ProbForm.h"
#include "client/main/PevForm.h"
#include "client/dialogs/IntroForm.h"
#include "controls/bars/SpeedBtn.h"
#include "client/lookups/LookupForm.h"
#include "controls/bars/SpeedBtn.h"
#include "data/tables/QuorTableCache.h"

#include "tests/support/ScriptedDialogs.h"

#include <QLabel>
#include <QPushButton>

namespace kest::test {
namespace {

template <class Window>
Window* shownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(w); window != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

QPushButton* welcomeButton(const QString& name)
{
    auto* welcome = shownWindow<TIntroForm>();
    EXPECT_NE(welcome, nullptr) << "the welcome window is open";
    return welcome != nullptr ? welcome->findChild<QPushButton*>(name) : nullptr;
}

TEST(Welcome, ItsButtonsOpenANewRequestAndThePeopleEditor)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    ASSERT_NE(client.start(QStringLiteral("PEER"), true), nullptr);

    QPushButton* newRequest = welcomeButton(QStringLiteral("WorkRequestBtn"));
    ASSERT_NE(newRequest, nullptr);
    QTest::mouseClick(newRequest, Qt::LeftButton);
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->Mode(), TProbMode::New);
    EXPECT_EQ(detail->focusWidget(), detail->Log_TITLE) << "the title takes the keys";
    ScriptedBoxes boxes;
    boxes.answer(IdYes);
    QTest::mouseClick(detail->CancelButton, Qt::LeftButton);
    EXPECT_EQ(detail->Mode(), TProbMode::View);

    QPushButton* people = welcomeButton(QStringLiteral("peopleBtn"));
    ASSERT_NE(people, nullptr);
    QTest::mouseClick(people, Qt::LeftButton);
    auto* editor = shownWindow<TLookupForm>();
    ASSERT_NE(editor, nullptr) << "the lookup editor opened";
    ASSERT_NE(editor->Cache(), nullptr);
    EXPECT_EQ(editor->Cache()->Name().compare(tblPeople, Qt::CaseInsensitive), 0);
    delete editor;
}

// A Guest may not enter requests: the welcome's "New Work Request" is off
// for one, as the main window's New is, and a click opens nothing. A User
// gets it on.
TEST(Welcome, NewWorkRequestIsOffForAGuest)
{
    for (const char* group : {"Guest", "User"}) {
        SCOPED_TRACE(group);
        JourneyClient client(2);
        ASSERT_TRUE(client.available());
        client.setGroup(QStringLiteral("PEER"), QString::fromLatin1(group));
        TPevForm* main = client.start(QStringLiteral("PEER"), true);
        ASSERT_NE(main, nullptr);
        const bool guest = QByteArray(group) == "Guest";
        EXPECT_EQ(main->NewButton->isEnabled(), !guest);
        QPushButton* newRequest = welcomeButton(QStringLiteral("WorkRequestBtn"));
        ASSERT_NE(newRequest, nullptr);
        EXPECT_EQ(newRequest->isEnabled(), !guest);
        QTest::mouseClick(newRequest, Qt::LeftButton);
        auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
        EXPECT_EQ(detail != nullptr && detail->isVisible(), !guest) << "a detail window opened";
        if (detail != nullptr && detail->Mode() == TProbMode::New) {
            ScriptedBoxes boxes;
            boxes.answer(IdYes);
            QTest::mouseClick(detail->CancelButton, Qt::LeftButton);
        }
    }
}

// No help file is installed: the welcome text sends no one to one, and
// "View Help" says so.
TEST(Welcome, ItsTextAndHelpButtonSpeakOfNoHelpFile)
{
    JourneyClient client(1);
    ASSERT_TRUE(client.available());
    ASSERT_NE(client.start(QStringLiteral("PEER"), true), nullptr);
    auto* welcome = shownWindow<TIntroForm>();
    ASSERT_NE(welcome, nullptr);
    auto* text = welcome->findChild<QLabel*>(QStringLiteral("IntroText"));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text().contains(QStringLiteral("help file"), Qt::CaseInsensitive)) << text->text().toStdString();

    ScriptedBoxes boxes;
    boxes.answer(IdOk);
    QTest::mouseClick(welcomeButton(QStringLiteral("HelpBtn")), Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Help is not installed."));
}

} // namespace
} // namespace kest::test
