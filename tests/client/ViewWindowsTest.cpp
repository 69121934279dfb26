// Closing the view windows before a change of user: each window's own
// close handling decides, and a refusal stops the whole change.

#include "client/app/AppRoutines.h"
#include "client/app/ViewWindows.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "tests/support/TestSeams.h"

#include <QCloseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace {

using kest::forms::TFormKind;

// A window whose close handling asks the save-changes question while it
// has unsaved changes, and refuses on Cancel.
class DocumentWindow : public QWidget {
public:
    // Registering puts the window in the form list that alive() reads. The object name also serves
    // as the document name in the save question, which is why a refusal by "report" shows the
    // caption "Save report".
    DocumentWindow(const QString& name, TFormKind kind)
    {
        setObjectName(name);
        kest::forms::setFormKind(this, kind);
        kest::forms::registerForm(this);
    }
    bool modified = false;
    // Runs before the save question, so a test can destroy other windows while this one is in the
    // middle of closing.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (onClose) {
            onClose();
        }
        // An unmodified window gets 0 back without a question and goes on to accept. Yes and No
        // are accepted alike, as nothing is really saved here; only Cancel makes the event
        // ignored, which makes QWidget::close() return false.
        if (ConfirmSaveChanges(modified, objectName(), QString(), false) == kest::IdCancel) {
            e->ignore();
            return;
        }
        e->accept();
    }
};

// The main window, the editors and one window of each view kind, shown.
class OpenWindows {
public:
    // The windows are created in the order of this list, not in the sorted order of the map, and
    // the expected lists in the tests follow the same order. They are shown so that a later
    // "(hidden)" proves that a window was closed.
    OpenWindows()
    {
        for (const auto& [name, kind] : std::initializer_list<std::pair<const char*, TFormKind>>{
                 {"main", TFormKind::Main}, {"list", TFormKind::List}, {"lookup", TFormKind::LookupEditor},
                 {"crosstab", TFormKind::Crosstab}, {"report", TFormKind::Report}, {"detail", TFormKind::Detail},
                 {"chart", TFormKind::Chart}, {"rules", TFormKind::RulesEditor}}) {
            windows_[name] = new DocumentWindow(name, kind);
            windows_[name]->show();
        }
    }
    // Closing may already have freed some windows. Their QPointer is then null and deleting it
    // does nothing, so only the survivors are destroyed here.
    ~OpenWindows()
    {
        for (auto& [name, w] : windows_) {
            delete w.data();
        }
    }
    // The windows still there, and which of them are on the screen.
    QStringList alive() const
    {
        // Three outcomes can be told apart: an open window appears by name, a closed one that
        // still exists as "lookup(hidden)", and a freed one not at all.
        QStringList out;
        for (const auto& w : kest::forms::forms()) {
            out << w->objectName() + (w->isVisible() ? "" : "(hidden)");
        }
        return out;
    }

    std::map<QString, QPointer<DocumentWindow>> windows_;
};

// The second base builds a new set of eight windows for each test and removes what is left of it
// afterwards.
class CloseViewWindowsTest : public ::testing::Test, public OpenWindows {};

TEST_F(CloseViewWindowsTest, EditorsCloseAndViewWindowsAreFreedWhileTheMainAndDetailWindowsStay)
{
    EXPECT_TRUE(CloseViewWindows());
    EXPECT_EQ(alive(), (QStringList{"main", "lookup(hidden)", "detail", "rules(hidden)"}));
}

// A plain TEST, because each row needs its own untouched set of windows, created and destroyed
// inside the loop.
TEST(CloseViewWindowsRefusal, AWindowThatRefusesStopsTheClosingAndTheCallerIsTold)
{
    struct Case {
        const char* name;
        const char* refusing;
        QStringList left;
    };
    // The remaining windows show the order of closing: the rules editor, the lookup editor, then
    // the view windows. When the report refuses, the list and crosstab are already gone and the
    // chart has not been reached; what was closed before the refusal is not brought back.
    const Case cases[] = {
        {"a report with unsaved changes", "report", {"main", "lookup(hidden)", "report", "detail", "chart", "rules(hidden)"}},
        {"the rules editor closes first", "rules", {"main", "list", "lookup", "crosstab", "report", "detail", "chart", "rules"}},
        {"the lookup editor after the rules editor", "lookup",
         {"main", "list", "lookup", "crosstab", "report", "detail", "chart", "rules(hidden)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindows fixture;
        fixture.windows_[c.refusing]->modified = true;
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdCancel);
        EXPECT_FALSE(CloseViewWindows());
        EXPECT_EQ(fixture.alive(), c.left);
        // One box only: after the Cancel no further window may be asked. The caption then shows
        // that the question came from the refusing window.
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QString("Save ") + c.refusing);
    }
}

TEST_F(CloseViewWindowsTest, AnswersYesOrNoLetTheWindowGo)
{
    windows_["list"]->modified = true;
    windows_["chart"]->modified = true;
    kest::test::ScriptedBoxes boxes;
    // The answers are used in turn. The list closes before the chart, so the list gets Yes and the
    // chart No.
    boxes.answer(kest::IdYes).answer(kest::IdNo);
    EXPECT_TRUE(CloseViewWindows());
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(alive(), (QStringList{"main", "lookup(hidden)", "detail", "rules(hidden)"}));
}

TEST_F(CloseViewWindowsTest, AWindowThatClosesAnotherOnItsWayOutIsNotTouchedTwice)
{
    // A crosstab frees the chart drawn from it; a window that frees itself
    // on closing goes the same way.
    windows_["crosstab"]->onClose = [this] { delete windows_["chart"].data(); };
    // With this attribute Qt disposes of the report itself after an accepted close, so the closing
    // code must not free it a second time.
    windows_["report"]->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_TRUE(CloseViewWindows());
    EXPECT_EQ(alive(), (QStringList{"main", "lookup(hidden)", "detail", "rules(hidden)"}));
}

TEST(SaveChangesQuestion, NamesTheFileOrTheDocument)
{
    struct Case {
        const char* name;
        QString file;
        bool quote;
        QString text;
    };
    // With a file, only the part after the last slash is named, and the flag decides about the
    // quotes. Without a file the document name takes its place and stays unquoted, even though the
    // flag is true in that row.
    const Case cases[] = {
        {"a file without its folder", "/srv/kest/Views/Open items.qkr", false,
         "Do you want to save the changes you made to Open items.qkr?"},
        {"a file in quotes", "/srv/kest/Views/Open items.qkr", true,
         "Do you want to save the changes you made to 'Open items.qkr'?"},
        {"no file: the document", "", true, "Do you want to save the changes to the Report?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdNo);
        EXPECT_EQ(ConfirmSaveChanges(true, "Report", c.file, c.quote), kest::IdNo);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, c.text);
        EXPECT_EQ(boxes.shown()[0].caption, "Save Report");
        EXPECT_EQ(boxes.shown()[0].buttons, kest::BoxButtons::YesNoCancel);
        EXPECT_EQ(boxes.shown()[0].icon, kest::BoxIcon::Question);
    }
    // Nothing changed: no question, answer 0.
    EXPECT_EQ(ConfirmSaveChanges(false, "Report", "x.qkr", true), 0);
}

} // namespace
