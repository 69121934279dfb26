// The base window: its caption, size limits, hint handling, menu hints in
// its status bar, the mode colours and the window list it joins.

#include "controls/bars/QuorStatus.h"
#include "controls/forms/FormChrome.h"
#include "controls/forms/FormList.h"
#include "controls/forms/ModeColors.h"
#include "controls/forms/QuorForm.h"
#include "controls/forms/QuorHints.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// Checks the base window's parts one at a time: captions built from kind, file and title, size
// limits, hint texts, mode colours, menu hints in the status bar and the window list. Several of
// them work on state shared by the whole process, namely controlChoices() and the list of windows,
// so tests that change the choices must put them back. Hints take two steps: MenuSelect or an
// opening menu puts the status bar into simple mode, and only then does ShowAppHint write into it.
TEST(DocumentCaption, NameKindAndTitle)
{
    // The kind is left out when the file name already ends in it, whatever the case, as with
    // "Request list". Both slash styles part the path, and only the last extension is dropped, so
    // "by.owner.qkc" gives "by.owner".
    const struct {
        const char* kind;
        const char* file;
        const char* title;
        const char* expected;
    } cases[] = {
        {"List", "C:\\Views\\Open requests.qkl", "", "Open requests List"},
        {"List", "", "", "Untitled List"},
        {"List", "/views/Request list.qkl", "", "Request list"},
        {"List", "/views/REQUEST LIST.qkl", "", "REQUEST LIST"},
        {"Chart", "/views/by.owner.qkc", "Open work", "by.owner Chart - Open work"},
        {"Report", "", "Weekly", "Untitled Report - Weekly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DocumentCaption(QString::fromUtf8(c.kind), QString::fromUtf8(c.file), QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.expected));
    }
    TQuorForm form;
    form.SetDocumentCaption(QStringLiteral("List"), QStringLiteral("/v/Mine.qkl"), QStringLiteral("T"));
    EXPECT_EQ(form.windowTitle(), "Mine List - T");
    EXPECT_EQ(form.DocumentKind, "List");
    EXPECT_EQ(form.DocumentTitle, "T");
}

TEST(TrackLimits, OnlyPositiveLimitsApply)
{
    TQuorForm form;
    // Zero and negative values mean no limit: the minimum height stays 0 and the maximum width
    // stays at Qt's QWIDGETSIZE_MAX.
    form.FormInfo.MinTrackWidth = 200;
    form.FormInfo.MinTrackHeight = 0;
    form.FormInfo.MaxTrackWidth = -5;
    form.FormInfo.MaxTrackHeight = 600;
    form.ApplyTrackLimits();
    EXPECT_EQ(form.minimumSize(), QSize(200, 0));
    EXPECT_EQ(form.maximumSize(), QSize(QWIDGETSIZE_MAX, 600));
}

TEST(HintText, ShortPartAndLongPartOnASecondLine)
{
    // A long part that is empty or differs from the short one only in case adds no second line.
    // With an empty short part the line break stays, so "|Only long" begins with one.
    const struct {
        const char* hint;
        bool longHints;
        const char* expected;
    } cases[] = {
        {"Save|Saves the record", true, "Save\nSaves the record"},
        {"Save|Saves the record", false, "Save"},
        {"Plain hint", true, "Plain hint"},
        {"Save|SAVE", true, "Save"},
        {"Save|", true, "Save"},
        {"|Only long", true, "\nOnly long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(QuorHintText(QString::fromUtf8(c.hint), c.longHints), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(GetLongHint(QStringLiteral("Save|Saves the record")), "Saves the record");
    EXPECT_EQ(GetShortHint(QStringLiteral("a|b|c")), "a");
}

TEST(ModeColors, ChosenByColourDepth)
{
    // Only the view and edit colours depend on the depth: 4 and 8 bits share one pair, 16 and 32
    // the other.
    const struct {
        int depth;
        quint32 view;
        quint32 edit;
    } cases[] = {{8, 0x00FFFFDF, 0x00C6FFFF}, {4, 0x00FFFFDF, 0x00C6FFFF}, {16, 0x00FFFFEE, 0x00D5FFFF},
                 {32, 0x00FFFFEE, 0x00D5FFFF}};
    // The colours are program-wide: later cases in this process paint with the defaults.
    const auto savedModes = controlChoices().ModeColors;
    const auto savedStatus = controlChoices().StatusModeColors;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        InitColorScheme(c.depth);
        EXPECT_EQ(controlChoices().ModeColors,
                  (std::array<quint32, 6>{c.view, c.view, c.edit, 0x00A2FFA2, 0x00A2FFA2, 0x00C6FFFF}));
        EXPECT_EQ(controlChoices().StatusModeColors,
                  (std::array<quint32, 5>{c.view, c.edit, 0x00A2FFA2, 0x00C6FFFF, 0x00C6FFFF}));
    }
    // EXPECT failures do not leave the test, so the saved colours are put back even when a case
    // above fails.
    controlChoices().ModeColors = savedModes;
    controlChoices().StatusModeColors = savedStatus;
}

class HintWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bar is a child of form_, which deletes it; status_ only points to it.
        status_ = new TQuorStatus(&form_);
        form_.SetStatusBar(status_);
        form_.resize(600, 400);
    }
    TQuorForm form_;
    TQuorStatus* status_ = nullptr;
};

TEST_F(HintWindow, AppHintOnlyIntoASimplePanelBar)
{
    // The bar still shows its panels here, so the hint is dropped rather than kept for later.
    form_.ShowAppHint(QStringLiteral("ignored"));
    EXPECT_TRUE(status_->LastText().isEmpty());
    form_.MenuSelect(true);
    EXPECT_TRUE(status_->SimplePanel());
    form_.ShowAppHint(QStringLiteral("Saves the record"));
    EXPECT_EQ(status_->LastText(), "Saves the record");
    form_.MenuSelect(false);
    EXPECT_FALSE(status_->SimplePanel());
}

TEST_F(HintWindow, PlainStatusBarWhenThereIsNoStatusBar)
{
    // Without a TQuorStatus the hints go to FormInfo.PlainStatusBar, under the same rule that
    // simple mode must be on first.
    form_.SetStatusBar(nullptr);
    auto* plain = new TSmartStatusBar(&form_);
    form_.FormInfo.PlainStatusBar = plain;
    form_.ShowAppHint(QStringLiteral("not while panels show"));
    EXPECT_TRUE(plain->SimpleText().isEmpty());
    form_.MenuSelect(true);
    form_.ShowAppHint(QStringLiteral("menu hint"));
    EXPECT_EQ(plain->SimpleText(), "menu hint");
    form_.MenuSelect(false);
    EXPECT_FALSE(plain->SimplePanel());
}

TEST_F(HintWindow, OpeningAndClosingMenusSwitchesTheBar)
{
    QMenu* file = form_.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Open"));
    QMenu* sub = file->addMenu(QStringLiteral("Recent"));
    sub->addAction(QStringLiteral("One"));
    form_.show();
    // popup() returns at once, whereas exec() would block the test until the menu closes.
    file->popup(QPoint(10, 10));
    EXPECT_TRUE(status_->MenuHintMode());
    sub->popup(QPoint(50, 50));
    sub->hide();
    // The outer menu is still open.
    EXPECT_TRUE(status_->MenuHintMode());
    // Hint mode ends only with the last open menu; closing the inner one above left it on.
    file->hide();
    EXPECT_FALSE(status_->MenuHintMode());
}

TEST(HintOptions, NotifyQuorFormsAppliesTheOptionsAndSendsTheCode)
{
    // Logs receiver and code in the order of delivery. It returns false so that the event still
    // reaches the window after being noted.
    struct Recorder : QObject {
        QList<QPair<QObject*, int>>* log;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == TAppNotifyEvent::type()) {
                log->append({o, static_cast<TAppNotifyEvent*>(e)->Code()});
            }
            return false;
        }
    };
    QList<QPair<QObject*, int>> log;
    Recorder recorder;
    recorder.log = &log;

    TQuorForm first;
    auto* toolPanel = new QWidget(&first);
    toolPanel->setObjectName(QStringLiteral("ToolPanel"));
    // A line edit like field below, so the different answers of HintShownFor come from where the
    // widget sits and not from its class.
    auto* toolButton = new QLineEdit(toolPanel);
    auto* field = new QLineEdit(&first);
    first.FormInfo.ToolPanel = toolPanel;
    QWidget notABaseWindow;
    // Put into the window list between two base windows, to show that a listed window of another
    // class is passed over and the one after it is still reached.
    kest::forms::registerForm(&notABaseWindow);
    TQuorForm second;
    for (QObject* o : {static_cast<QObject*>(&first), static_cast<QObject*>(&second),
                       static_cast<QObject*>(&notABaseWindow)}) {
        o->installEventFilter(&recorder);
    }

    controlChoices().ToolBarHints = true;
    controlChoices().FieldHints = false;
    NotifyQuorForms(11);
    EXPECT_EQ(log, (QList<QPair<QObject*, int>>{{&first, 11}, {&second, 11}}));
    // The window's own ShowHint follows FieldHints; widgets in the tool panel follow ToolBarHints
    // instead.
    EXPECT_FALSE(first.ShowHint());
    EXPECT_FALSE(HintShownFor(field));
    EXPECT_TRUE(HintShownFor(toolButton));

    controlChoices().ToolBarHints = false;
    controlChoices().FieldHints = true;
    NotifyQuorForms(11);
    EXPECT_TRUE(HintShownFor(field));
    EXPECT_FALSE(HintShownFor(toolButton));
    // The choices are shared by the whole process, so the three are left switched on for later
    // tests.
    controlChoices().ToolBarHints = controlChoices().FieldHints = controlChoices().LongHints = true;
}

TEST(WindowList, ABaseWindowJoinsAndLeavesTheList)
{
    // Held by pointer so that the test decides when the window is destroyed and can look at the
    // list afterwards.
    auto form = std::make_unique<TQuorForm>();
    const QPointer<QWidget> guard(form.get());
    EXPECT_TRUE(kest::forms::forms().contains(guard));
    // Kept because guard turns null when the window dies. After reset() it serves only as an
    // address to compare and is not dereferenced.
    TQuorForm* raw = form.get();
    form.reset();
    for (const QPointer<QWidget>& w : kest::forms::forms()) {
        EXPECT_NE(w.data(), static_cast<QWidget*>(raw));
    }
}

} // namespace
