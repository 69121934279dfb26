// The detail window's tool bar at every zoom, with large and with small
// buttons: no two buttons overlap, every button and the Goto box lie inside
// the window, each large button's caption fits on it, and the window stays
// on the screen.

#include "DetailJourney.h"

#include "client/detail/ProbForm.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace kest::test {
namespace {

// What is wrong with the bar as shown, or an empty text.
QString toolBarFault(TProbForm& detail)
{
    // Checks the buttons in the bar's order, then the Goto caption and box, and returns at the
    // first fault found. Hidden buttons are skipped, so a scrolled bar is judged only by what is
    // in sight.
    TButtonPanel* bar = detail.ToolPanel;
    const QRect window = detail.rect();
    QList<QPair<QString, QRect>> shown;
    for (QWidget* control : bar->Buttons()) {
        if (!control->isVisible()) {
            continue;
        }
        // Mapped to the window's coordinates, so that controls with different parents can be
        // compared with each other and with the window.
        const QRect r(control->mapTo(&detail, QPoint(0, 0)), control->size());
        if (!window.contains(r)) {
            return control->objectName() + QStringLiteral(" lies outside the window");
        }
        // Comparing with the earlier buttons alone tests each pair once. Touching edges are no
        // overlap: a button at x 0 with width 24 covers 0 to 23, and the next may start at 24.
        for (const auto& [name, other] : shown) {
            if (r.intersects(other)) {
                return control->objectName() + QStringLiteral(" overlaps ") + name;
            }
        }
        shown.append({control->objectName(), r});
        if (auto* b = qobject_cast<TSpeedBtn*>(control); b != nullptr && bar->BigButtons()) {
            const int text = b->fontMetrics().horizontalAdvance(b->ButtonCaption().trimmed());
            if (text > b->width()) {
                return control->objectName() + QStringLiteral(" cuts its caption");
            }
        }
    }
    // A hidden Goto box is no fault here, as it may be scrolled out of sight; the test itself
    // asserts that it appears in the end.
    if (!detail.GotoID->isVisible()) {
        return QString();
    }
    for (QWidget* part : {static_cast<QWidget*>(detail.GotoLabel), static_cast<QWidget*>(detail.GotoID)}) {
        const QRect r(part->mapTo(&detail, QPoint(0, 0)), part->size());
        if (!window.contains(r)) {
            return part->objectName() + QStringLiteral(" is cut by the window");
        }
    }
    const QLabel* label = detail.GotoLabel;
    if (label->fontMetrics().horizontalAdvance(label->text()) > label->width()) {
        return QStringLiteral("the Goto caption is cut");
    }
    // Six digits stand for a long ID; only the text's width is compared, without the box's frame
    // or margins.
    if (detail.GotoID->fontMetrics().horizontalAdvance(QStringLiteral("999999")) > detail.GotoID->width()) {
        return QStringLiteral("the Goto box is too narrow for an ID");
    }
    return QString();
}

TEST(DetailToolBar, EveryButtonAndTheGotoBoxFitAtEveryZoom)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRow(*main, 0);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->isVisible());

    for (const bool big : {true, false}) {
        // The menu item switches between the two sizes, so it is triggered only when the bar isn't
        // already in the wanted one.
        if (detail->ToolPanel->BigButtons() != big) {
            detail->LargeButtons1->trigger();
            QApplication::processEvents();
        }
        ASSERT_EQ(detail->ToolPanel->BigButtons(), big);
        for (QAction* zoom : detail->Zoom1->actions()) {
            zoom->trigger();
            QApplication::processEvents();
            const std::string at = std::string(big ? "large" : "small") + " buttons at " + zoom->text().toStdString();
            EXPECT_EQ(toolBarFault(*detail), QString()) << at;
            // The frame geometry includes the title bar and borders, and the available geometry
            // leaves out areas such as a task bar, so the whole window has to fit.
            EXPECT_TRUE(detail->screen()->availableGeometry().contains(detail->frameGeometry()))
                << at << ": the window runs past the screen";
            // A row wider than the screen scrolls: each button comes into
            // sight whole, the Goto box last.
            TButtonPanel* bar = detail->ToolPanel;
            // The number of buttons limits the shifts, so a bar that never reveals the Goto box
            // ends the loop instead of hanging. The bar is checked again after each shift.
            for (int shift = 0; shift < bar->Buttons().size() && !detail->GotoID->isVisible(); ++shift) {
                ASSERT_TRUE(bar->RightShiftButton() != nullptr && bar->RightShiftButton()->isVisible()) << at;
                QTest::mouseClick(bar->RightShiftButton(), Qt::LeftButton);
                QApplication::processEvents();
                EXPECT_EQ(toolBarFault(*detail), QString()) << at << " scrolled by " << shift + 1;
            }
            // Holds without any shift when the whole row fits; if the shifts ran out first, the
            // failure is reported here.
            EXPECT_TRUE(detail->GotoID->isVisible()) << at;
            bar->ResetButtons();
        }
    }
}

} // namespace
} // namespace kest::test
