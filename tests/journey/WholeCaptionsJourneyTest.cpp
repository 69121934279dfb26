// Tool bars narrower than their row of buttons, at the sizes windows open
// with: every caption the bar shows is whole, and the buttons that do not
// fit are reached with the bar's shift buttons, whole as well.

#include "JourneyClient.h"

#include "controls/bars/ButtonPanel.h"
#include "views/lists/CrossTabForm.h"
#include "views/templates/PrintViewForm.h"

#include <QAction>
#include <QFontMetrics>

namespace kest::test {
namespace {

// The part of W its window shows: its rectangle cut by each parent's.
QRect shownPart(const QWidget& w)
{
    QRect r = w.rect();
    for (const QWidget* at = &w; !at->isWindow() && at->parentWidget() != nullptr; at = at->parentWidget()) {
        r = r.translated(at->pos()) & at->parentWidget()->rect();
    }
    return r;
}

// The captions of the bar's shown buttons that are cut.
QStringList cutCaptions(const TButtonPanel& bar)
{
    QStringList cut;
    for (QWidget* w : bar.Buttons()) {
        auto* button = qobject_cast<TSpeedBtn*>(w);
        if (button == nullptr || !button->isVisibleTo(bar.window()) || button->ButtonCaption().isEmpty()) {
            continue;
        }
        if (QFontMetrics(button->font()).horizontalAdvance(button->ButtonCaption()) > shownPart(*button).width()) {
            cut << button->ButtonCaption();
        }
    }
    return cut;
}

// Window at Size with large buttons: its bar is narrower than its row, no
// shown caption is cut, and Button comes into view whole by the right
// shift button.
void expectWholeAt(QWidget& window, const QSize& size, TButtonPanel& bar, TSpeedBtn& button)
{
    window.resize(size);
    QApplication::processEvents();
    ASSERT_TRUE(bar.BigButtons());
    ASSERT_GT(bar.RowWidth(), bar.width()) << "the row fits: the window shows nothing of what is asked";
    EXPECT_EQ(cutCaptions(bar), QStringList());
    TSpeedBtn* shift = bar.RightShiftButton();
    ASSERT_NE(shift, nullptr) << "the bar has no shift buttons";
    for (int clicks = 0; !button.isVisibleTo(&window) && shift->isVisible() && shift->isEnabled() &&
                         clicks < bar.Buttons().size();
         ++clicks) {
        QTest::mouseClick(shift, Qt::LeftButton);
    }
    EXPECT_TRUE(button.isVisibleTo(&window)) << button.ButtonCaption().toStdString() << " is not reached";
    EXPECT_EQ(cutCaptions(bar), QStringList());
}

TEST(WholeCaptions, TheListWindowsSizeButtonAtItsFirstSize)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TCrossTabForm* list = openByButton(*main, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->SizeButton, nullptr);
    expectWholeAt(*list, QSize(676, 360), *list->ToolPanel, *list->SizeButton);
    list->close();
}

TEST(WholeCaptions, TheViewDetailWindowsRefreshButtonBesideTheTemplateBox)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const QWidgetList before = QApplication::topLevelWidgets();
    auto* viewDetail = main->findChild<QAction*>(QStringLiteral("ViewDetail1"));
    ASSERT_NE(viewDetail, nullptr);
    ASSERT_TRUE(viewDetail->isEnabled());
    viewDetail->trigger();
    QApplication::processEvents();
    auto* view = newWindow<TPrintViewForm>(before);
    ASSERT_NE(view, nullptr);
    auto* refresh = view->findChild<TSpeedBtn*>(QStringLiteral("refreshButton"));
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(view->TemplatePanel->isVisible());
    expectWholeAt(*view, QSize(450, 480), *view->ToolPanel, *refresh);
    view->close();
}

} // namespace
} // namespace kest::test
