// The detail window zoomed from its View menu: the field panel grows with
// the font, so at every zoom each caption stands whole above its editor,
// no two fields overlap, every editor is high enough for its text, and the
// pages start below the panel. Back at 100 % the panel is as it was.

#include "DetailJourney.h"

#include "client/detail/ProbForm.h"
#include "controls/edits/KestLabel.h"
#include "controls/forms/QuorFormPanel.h"
#include "controls/tabs/ExtPageControl.h"

#include <QMenuBar>

namespace kest::test {
namespace {

struct PanelPart {
    QString name;
    QRect bounds;
};

// What is wrong with the field panel as shown, or an empty text.
QString panelFault(TProbForm& detail)
{
    TQuorFormPanel& panel = *detail.FormPanel;
    QList<PanelPart> parts;
    QSet<const QWidget*> captions;
    for (TKestLabel* label : panel.Labels()) {
        captions.insert(label);
        if (label->fontMetrics().horizontalAdvance(label->text().remove(QLatin1Char('&'))) > label->width()) {
            return label->objectName() + QStringLiteral(" cuts its caption");
        }
        if (label->fontMetrics().height() > label->height()) {
            return label->objectName() + QStringLiteral(" is lower than its text");
        }
        parts.append({label->objectName(), label->geometry()});
    }
    const QList<QFrame*> separators = panel.Separators();
    for (QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || captions.contains(child) || separators.contains(qobject_cast<QFrame*>(child))) {
            continue;
        }
        if (child->fontMetrics().height() + 2 > child->height()) {
            return child->objectName() + QStringLiteral(" is lower than its text");
        }
        parts.append({child->objectName(), child->geometry()});
    }
    for (int i = 0; i < parts.size(); ++i) {
        for (int j = i + 1; j < parts.size(); ++j) {
            if (parts[i].bounds.intersects(parts[j].bounds)) {
                return parts[i].name + QStringLiteral(" overlaps ") + parts[j].name;
            }
        }
    }
    const int panelBottom = panel.mapTo(&detail, QPoint(0, panel.height())).y();
    if (detail.Notebook->mapTo(&detail, QPoint(0, 0)).y() < panelBottom) {
        return QStringLiteral("the pages lie over the field panel");
    }
    if (panel.height() < panel.FormHeight()) {
        return QStringLiteral("the panel is lower than its fields");
    }
    return QString();
}

QList<QRect> editorBounds(TQuorFormPanel& panel)
{
    QList<QRect> bounds;
    for (QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        bounds.append(child->geometry());
    }
    return bounds;
}

TEST(DetailZoom, TheFieldPanelGrowsWithTheFontAtEveryZoom)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRow(*main, 0);
    ASSERT_NE(detail, nullptr);
    ASSERT_GT(detail->FormPanel->Labels().size(), 8);

    const QList<QRect> atFirst = editorBounds(*detail->FormPanel);
    const QList<QAction*> zooms = detail->Zoom1->actions();
    ASSERT_EQ(zooms.size(), 4);
    for (QAction* zoom : zooms) {
        // As the user picks it: View, Zoom, the item.
        zoom->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(zoom->isChecked());
        EXPECT_EQ(panelFault(*detail), QString()) << "at " << zoom->text().toStdString();
    }
    zooms.first()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(editorBounds(*detail->FormPanel), atFirst) << "back at 100 %";
}

} // namespace
} // namespace kest::test
