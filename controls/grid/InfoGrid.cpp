#include "controls/grid/InfoGrid.h"

#include "platform/ui/WinColors.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Caption and value cells on the button face, "-" drawn as a rule.
class InfoCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        painter->fillRect(r, kest::winColor(kest::clBtnFace));
        const QString text = index.data().toString();
        painter->setPen(option.palette.color(QPalette::WindowText));
        if (text == QLatin1String("-")) {
            painter->drawLine(r.left(), r.top(), r.right() + 1 - 12, r.top());
        } else {
            painter->setFont(option.font);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        }
    }
};

} // namespace

TInfoGrid::TInfoGrid(QWidget* Parent) : QTableWidget(Parent)
{
    setColumnCount(2);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new InfoCellDelegate(this));
    // What the rows leave of the grid is on the button face too, as the
    // cells are: never a white band on the page.
    QPalette face = palette();
    face.setColor(QPalette::Base, kest::winColor(kest::clBtnFace));
    setPalette(face);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ClearLines();
}

void TInfoGrid::ClearLines()
{
    lastLine_ = -1;
    widestCaption_ = 0;
    clearContents();
    setRowCount(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void TInfoGrid::AddLine(const QString& Caption, const QString& Value)
{
    ++lastLine_;
    if (rowCount() <= lastLine_) {
        setRowCount(lastLine_ + 1);
    }
    setItem(lastLine_, 0, new QTableWidgetItem(Caption));
    setItem(lastLine_, 1, new QTableWidgetItem(Value));
    widestCaption_ = std::max(widestCaption_, fontMetrics().horizontalAdvance(Caption) + 22);
}

void TInfoGrid::AddBlankLine()
{
    AddLine(QString(), QString());
}

void TInfoGrid::SizeColumns(bool FitHeight)
{
    int captionWidth = widestCaption_;
    if (minCol1Width_ > 0 && minCol1Width_ > captionWidth) {
        captionWidth = minCol1Width_;
    }
    setColumnWidth(0, captionWidth);
    // The viewport is laid out only when shown; its width is known before.
    int clientWidth = contentsRect().width();
    if (verticalScrollBar()->isVisible()) {
        clientWidth -= verticalScrollBar()->width();
    }
    setColumnWidth(1, std::max(0, clientWidth - captionWidth - 6));
    if (FitHeight) {
        // Fixed, as a layout places it: resized only, the grid kept the
        // height the layout gave it, an empty band below its rows.
        setFixedHeight((verticalHeader()->defaultSectionSize() + 1) * rowCount());
    }
    viewport()->repaint();
}
