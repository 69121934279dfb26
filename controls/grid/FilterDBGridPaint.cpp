// Painting of the record list: cells with their row markers, and the
// header's marker and filter images.

#include "FilterDBGrid.h"

#include "FilterGridModel.h"
#include "FixedColumnModel.h"
#include "GridHeader.h"
#include "MyStringGrid.h"

#include "data/views/FilterTable.h"
#include "platform/db/Field.h"

#include <QPainter>

namespace {

const QColor kMaroon(0x80, 0, 0);

} // namespace

// The marker columns are laid out from the left edge of section 0 with the same widths
// HeaderFieldAt adds up, so a press lands on the field of the image drawn there. The filter image
// comes last, over whatever the section already shows at its right end.
void TFilterDBGrid::paintHeaderSection(QPainter& p, const QRect& rect, int section)
{
    if (section == 0) {
        int left = rect.left();
        for (const ImageColumn& c : imageColumns_) {
            const QRect r(left, rect.top(), c.width, rect.height());
            p.fillRect(r.adjusted(1, 1, -1, -1), palette().button());
            p.drawPixmap(left + (c.width - c.image.width()) / 2, rect.top() + (rect.height() - c.image.height()) / 2,
                         c.image);
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
            left += c.width;
        }
        if (!imageColumns_.empty()) {
            // The key column's label starts after the marker columns.
            const QRect label(left + 1, rect.top() + 1, rect.right() - left - 2, rect.height() - 2);
            p.fillRect(label, palette().button());
            if (HeaderDown(0)) {
                p.fillRect(label, QColor(0, 0, 0, 40));
            }
            p.setPen(palette().color(QPalette::ButtonText));
            p.setFont(header_->font());
            p.drawText(label.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       model_->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
        }
    }
    const TField* f = model_->Rows().ColumnField(section);
    if (f != nullptr && !FilterImage.isNull() && table_ != nullptr && table_->HasFilter(f->FieldName())) {
        p.drawPixmap(rect.right() - FilterImage.width() - 2, rect.top() + (rect.height() - FilterImage.height()) / 2,
                     FilterImage);
    }
}

// Each layer covers the ones before it: background, text, marker images, the current row's mark
// and lines, and last the grid lines. When RowAt gives no row, the cell is left unpainted,
// background included.
void TFilterDBGrid::drawCell(QPainter& p, const QModelIndex& index, const QRect& rect, bool selected)
{
    const int row = index.row();
    const int col = index.column();
    const TGridRow* r = model_->Rows().RowAt(row);
    if (r == nullptr) {
        return;
    }
    const int current = GetRow();
    if (current != lastPaintedRow_) {
        // The record mark moves with the current row.
        grid_->update(model_->index(current, 0));
        grid_->update(model_->index(lastPaintedRow_, 0));
        fixed_->update(fixedModel_->FromSource(model_->index(current, 0)));
        fixed_->update(fixedModel_->FromSource(model_->index(lastPaintedRow_, 0)));
        // update() only queues a repaint, so asking for one while painting does not recurse; with
        // the new row kept here, the other cells of the pass skip this step.
        lastPaintedRow_ = current;
    }
    const quint32 m = r->Marker;
    const bool discuss = (m & 1) != 0;
    const bool overdue = (m & 2) != 0;
    const bool flag = (m & 4) != 0;
    // Bits 12 to 15 hold a number, not a flag: a marker of 0x2003 means discuss, overdue and 2
    // here, which picks the second check image below.
    const int inactive = int((m >> 12) & 0xF);
    const bool attention = overdue || discuss || flag;
    const QVariant align = model_->data(index, Qt::TextAlignmentRole);

    QFont font = grid_->font();
    QColor brush = palette().color(QPalette::Base);
    QColor pen = palette().color(QPalette::Text);
    if (attention) {
        brush = AttentionColor;
        pen = kMaroon;
    }
    // The selection's colours replace the attention ones, but only without GridUseMarker; with it
    // the row keeps its own colours and the current row is told by the lines drawn further down.
    if ((options_ & GridUseMarker) == 0 && selected) {
        brush = palette().color(QPalette::Highlight);
        pen = palette().color(QPalette::HighlightedText);
    }
    p.fillRect(rect, brush);

    QRect textRect = rect;
    if (col == 0 && !CheckImageList.isEmpty()) {
        textRect.setLeft(rect.left() + CheckImageList.first().width() + 2);
    }
    if (col == 0) {
        // With a check image 16 wide, marker columns of 36 and a record mark 10 wide, the text
        // starts 18 + 36 + 12 = 66 pixels in, and left-aligned text 3 more.
        textRect.setLeft(textRect.left() + imageColumnsWidth_ + (RecMarkImageList.isEmpty() ? 0 : RecMarkImageList.first().width() + 2));
    }
    const int a = align.toInt();
    if ((a & Qt::AlignRight) != 0) {
        textRect.setRight(textRect.right() - 3);
    } else if ((a & Qt::AlignHCenter) == 0) {
        textRect.setLeft(textRect.left() + 3);
    }
    if (inactive == 1) {
        font.setStrikeOut(true);
        if (!selected) {
            pen = kMaroon;
        }
    }
    p.setFont(font);
    p.setPen(pen);
    // value() gives an empty text for a column past the row's cells, where a plain index would be
    // out of range.
    p.drawText(textRect, (a & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)) | Qt::AlignVCenter, r->Cells.value(col));

    if (col == 0) {
        // Marker images at their fixed places in the first column.
        const int discussX = 3;
        // The places depend on the images loaded, not on those this row shows, so the clock does
        // not shift from row to row: with discuss and clock images 16 wide, the clock is at 26 and
        // the flag at 47.
        const int clockX = DiscussImageList.isEmpty() ? 1 : DiscussImageList.first().width() + 10;
        const int flagX = ClockImageList.isEmpty() ? 0 : clockX + ClockImageList.first().width() + 5;
        if (overdue && !ClockImageList.isEmpty()) {
            const QPixmap& img = ClockImageList.first();
            p.drawPixmap(rect.left() + clockX, rect.top() + (rect.height() - img.height() + 1) / 2, img);
        }
        if (discuss && !DiscussImageList.isEmpty()) {
            const QPixmap& img = DiscussImageList.first();
            const QRect ir(rect.left() + discussX, rect.top() + (rect.height() - img.height()) / 2, img.width(), img.height());
            // The selection may have painted its highlight here, so the image gets its attention
            // background back.
            p.fillRect(ir, AttentionColor);
            p.drawPixmap(ir.topLeft(), img);
        }
        if (flag && !FlagImageList.isEmpty()) {
            const QPixmap& img = FlagImageList.first();
            p.drawPixmap(rect.left() + flagX, rect.top() + (rect.height() - img.height()) / 2 + 1, img);
        }
        if (!FlagImageList.isEmpty() && (options_ & gridColLines) != 0) {
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(rect.left() + imageColumnsWidth_, rect.top(), rect.left() + imageColumnsWidth_, rect.bottom());
        }
        // The number counts from 1: 0 has no image, and a number past the end of the list is
        // passed over.
        if (inactive > 0 && inactive <= CheckImageList.size()) {
            const QPixmap& img = CheckImageList.at(inactive - 1);
            p.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - img.height() - 1) / 2, img);
        }
    }
    if (row == current) {
        if (col == 0 && !RecMarkImageList.isEmpty()) {
            const QPixmap& img = RecMarkImageList.first();
            p.drawPixmap(rect.left() + imageColumnsWidth_ + 2, rect.top() + (rect.height() - img.height() - 1) / 2, img);
        }
        if ((options_ & GridUseMarker) != 0) {
            if (attention) {
                // XOR with white inverts what is beneath, so the lines stand out from the
                // attention colour. The mode has to go back to SourceOver afterwards, or the grid
                // lines below would be combined with the cell in the same way.
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.setPen(QPen(Qt::white, 1));
            } else {
                p.setPen(QPen(Qt::black, 1));
            }
            p.drawLine(rect.left(), rect.top(), rect.right() + 1, rect.top());
            p.drawLine(rect.right() + 1, rect.bottom(), rect.left(), rect.bottom());
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    p.setPen(palette().color(QPalette::Mid));
    if ((options_ & gridColLines) != 0) {
        p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }
    // The current row's own bottom line lies on the same pixels and would be painted over.
    if ((options_ & gridRowLines) != 0 && !(row == current && (options_ & GridUseMarker) != 0)) {
        p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
}
