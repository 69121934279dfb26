// The header of the record list (sorting by its sections, marker
// columns) and the sizing of the columns.

#include "FilterDBGrid.h"

#include "FilterGridModel.h"
#include "GridHeader.h"
#include "MyStringGrid.h"

#include "data/views/FilterTable.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {

// The most characters a column is sized for: a request title's length.
constexpr int kWidestColumnChars = 60;
constexpr int kGridLineWidth = 1;
// Texts whose widths are kept; past this the list starts again, so a long
// walk through a large view does not keep every text it showed.
constexpr int kMeasuredTexts = 20000;

} // namespace

// ---- font and sizes -----------------------------------------------------------

void TFilterDBGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FontChanged();
    }
}

void TFilterDBGrid::FontChanged()
{
    if (grid_ == nullptr) {
        return;
    }
    grid_->setFont(font());
    textWidths_.clear();
    const int h = QFontMetrics(font()).height();
    grid_->verticalHeader()->setDefaultSectionSize(h + 3);
    grid_->verticalHeader()->setMinimumSectionSize(h + 3);
    header_->setFont(font());
    header_->setFixedHeight(std::max(h + 5, minimumHeaderHeight_));
    if (fixed_ != nullptr) {
        placeFixedColumn();
    }
}

int TFilterDBGrid::textWidth(const QFontMetrics& Metrics, const QString& Text)
{
    if (Text.isEmpty()) {
        return 0;
    }
    const auto known = textWidths_.constFind(Text);
    if (known != textWidths_.cend()) {
        return *known;
    }
    if (textWidths_.size() >= kMeasuredTexts) {
        textWidths_.clear();
    }
    const int w = Metrics.horizontalAdvance(Text);
    textWidths_.insert(Text, w);
    return w;
}

void TFilterDBGrid::measureRow(const TGridRow& Row)
{
    const QFont& font = grid_->font();
    if (font != measuredFont_) {
        textWidths_.clear();
        measuredFont_ = font;
    }
    const QFontMetrics fm(font);
    for (int c = 0; c < Row.Cells.size() && c < int(columnTextWidths_.size()); ++c) {
        int w = textWidth(fm, Row.Cells[c]) + 6;
        if (c == 0 && !RecMarkImageList.isEmpty()) {
            w += RecMarkImageList.first().width() + 2;
        }
        columnTextWidths_[size_t(c)] = std::max(columnTextWidths_[size_t(c)], w);
    }
}

void TFilterDBGrid::measureKeptRows()
{
    ResetContentWidths();
    model_->Rows().ForEachKeptRow([this](const TGridRow& r) { measureRow(r); });
}

int TFilterDBGrid::ColumnTextWidth(int Column) const
{
    return Column >= 0 && Column < int(columnTextWidths_.size()) ? columnTextWidths_[size_t(Column)] : 0;
}

void TFilterDBGrid::ResetContentWidths()
{
    std::fill(columnTextWidths_.begin(), columnTextWidths_.end(), 0);
}

bool TFilterDBGrid::SizeColumns()
{
    if (table_ == nullptr) {
        return false;
    }
    QFont bold = grid_->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics fm(grid_->font());
    const int k = fm.horizontalAdvance(QLatin1Char('K'));
    bool changed = false;
    for (int i = 0; i < model_->columnCount(); ++i) {
        const TField* f = model_->Rows().ColumnField(i);
        int captionWidth = boldMetrics.horizontalAdvance(f->DisplayLabel()) + 6;
        if (!FilterImage.isNull()) {
            captionWidth += FilterImage.width();
        }
        int chars = f->DisplayWidth();
        if (f->DataType() == ftBoolean) {
            chars = 1;
        } else if (f->DataType() == ftDate) {
            chars = 8;
        } else if (f->DataType() == ftDateTime) {
            chars = 15;
        }
        // A column is at most as wide as the longest title the program
        // writes, however long its values or its field: sized to a value
        // far longer than its field (from an upload or another program) or
        // to a field the site widened, it took the list's whole width, and
        // a window fitted to its list grew with it until every other column
        // had left the screen.
        const int widest = kWidestColumnChars * k + 5;
        int w = std::min(squeezeColumns_ ? ColumnTextWidth(i) : chars * k + 5, widest);
        w = std::max(w, captionWidth);
        if (i == 0) {
            changed = changed || firstColumnWidth_ != w;
            firstColumnWidth_ = w;
            // With the marker images before it, as the header buttons place
            // them: spread on a smaller width, every column would be sized
            // twice.
            setNaturalWidth(0, firstColumnWidth_ + imageColumnsWidth_ + 6);
        } else if (naturalWidth(i) != w) {
            setNaturalWidth(i, w);
            changed = true;
        }
    }
    SpreadColumns();
    return changed;
}

int TFilterDBGrid::naturalWidth(int Column) const
{
    const int set = Column >= 0 && Column < int(naturalWidths_.size()) ? naturalWidths_[size_t(Column)] : 0;
    return set > 0 ? set : grid_->columnWidth(Column);
}

void TFilterDBGrid::setNaturalWidth(int Column, int Width)
{
    if (Column < 0) {
        return;
    }
    if (Column >= int(naturalWidths_.size())) {
        naturalWidths_.resize(size_t(Column) + 1, 0);
    }
    naturalWidths_[size_t(Column)] = Width;
}

void TFilterDBGrid::SpreadColumns()
{
    const int count = model_->columnCount();
    if (count == 0 || spreading_) {
        return;
    }
    std::vector<int> natural(static_cast<size_t>(count));
    long long total = 0;
    for (int c = 0; c < count; ++c) {
        natural[size_t(c)] = naturalWidth(c);
        setNaturalWidth(c, natural[size_t(c)]);
        total += natural[size_t(c)];
    }
    const int room = std::max(0, grid_->viewport()->width() - int(total) - count * kGridLineWidth);
    spreading_ = true;
    int given = 0;
    for (int c = 0; c < count; ++c) {
        // The last column takes what rounding left over.
        const int share = total <= 0 ? 0 : c == count - 1 ? room - given : int(room * natural[size_t(c)] / total);
        given += share;
        if (grid_->columnWidth(c) != natural[size_t(c)] + share) {
            grid_->setColumnWidth(c, natural[size_t(c)] + share);
        }
    }
    spreading_ = false;
}

void TFilterDBGrid::PlaceHeaderButtons()
{
    if (table_ == nullptr || table_->FieldCount() == 0 || model_ == nullptr) {
        return;
    }
    imageColumns_.clear();
    imageColumnsWidth_ = 0;
    if (BeforeDisplay) {
        BeforeDisplay(*this);
    }
    if (model_->columnCount() > 0) {
        setNaturalWidth(0, firstColumnWidth_ + imageColumnsWidth_ + 6);
        SpreadColumns();
    }
    header_->viewport()->update();
    placeFixedColumn();
}

bool TFilterDBGrid::AddImageColumn(const QPixmap& Image, const QString& FieldName)
{
    if (grid_->horizontalScrollBar()->value() > 0 && (options_ & gridFixedCol) == 0) {
        return false;
    }
    TField* f = table_ != nullptr ? table_->FieldByName(FieldName) : nullptr;
    const int width = Image.width() < 10 ? 12 : Image.width() + 2;
    imageColumns_.push_back({Image, f, width});
    imageColumnsWidth_ += width;
    return true;
}

void TFilterDBGrid::ResetHeaderButtons()
{
    pressedSection_ = -1;
    header_->viewport()->update();
}

int TFilterDBGrid::GetContentWidth() const
{
    int w = 0;
    // What the columns ask for, not the free room spread over them.
    for (int c = 0; c < model_->columnCount(); ++c) {
        w += naturalWidth(c) + kGridLineWidth;
    }
    return w + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int TFilterDBGrid::GetContentHeight() const
{
    // Ten thousand rows are taller than any screen: a larger view is not
    // counted to its end for its height.
    const int count = table_ != nullptr && table_->Active() ? table_->RecNumAtMost(10000) : 0;
    int h = header_->height() + count * (grid_->verticalHeader()->defaultSectionSize() + kGridLineWidth);
    if (GetContentWidth() > width()) {
        h += grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    return h;
}

// ---- header -----------------------------------------------------------------

TField* TFilterDBGrid::HeaderFieldAt(int X) const
{
    const bool inFixed = HasFixedColumn() && X < grid_->columnWidth(0);
    const int section = inFixed ? 0 : header_->logicalIndexAt(X);
    if (section < 0) {
        return nullptr;
    }
    if (section == 0) {
        int left = inFixed ? 0 : header_->sectionViewportPosition(0);
        for (const ImageColumn& c : imageColumns_) {
            if (X < left + c.width) {
                return c.field;
            }
            left += c.width;
        }
    }
    return model_->Rows().ColumnField(section);
}

bool TFilterDBGrid::HeaderDown(int Column) const
{
    const TField* f = model_->Rows().ColumnField(Column);
    return f != nullptr && table_ != nullptr && table_->SortOrFilter() && table_->HasSort(f->FieldName());
}

QString TFilterDBGrid::HeaderHint(int Column) const
{
    const TField* f = model_->Rows().ColumnField(Column);
    return (f != nullptr ? f->DisplayLabel() : QString()) + QLatin1Char('|') + HeaderButtonHint;
}

void TFilterDBGrid::HeaderMouseDown(int X, Qt::MouseButton Button, Qt::KeyboardModifiers Shift)
{
    TField* f = HeaderFieldAt(X);
    pressedSection_ = HasFixedColumn() && X < grid_->columnWidth(0) ? 0 : header_->logicalIndexAt(X);
    if (table_ != nullptr && f != nullptr) {
        headerSort_.MouseDown(*table_, f->FieldName(), Button == Qt::LeftButton, (Shift & Qt::ShiftModifier) != 0,
                              sortModeSeen_);
    }
    if (OnHeaderMouseDown) {
        OnHeaderMouseDown(*this, Button, Shift, X, 0, f);
    }
}

void TFilterDBGrid::HeaderClick(int X)
{
    SetFocus();
    TField* f = HeaderFieldAt(X);
    if ((options_ & gridButtonsActive) == 0 || table_ == nullptr || f == nullptr) {
        ResetHeaderButtons();
        return;
    }
    if (BeforeScan) {
        BeforeScan(*this);
    }
    BeginWait();
    try {
        headerSort_.Click(*table_, f->FieldName());
        // Setting the mode rescans the view.
        table_->SetSortOrFilter(!table_->Sorts.isEmpty() || table_->Filters.Count() != 0);
        table_->SortChanged = true;
        sortModeSeen_ = table_->SortOrFilter();
    } catch (...) {
        EndWait();
        GotoFirst();
        // What BeforeScan began ends also when the rescan fails: the window
        // would stay busy otherwise.
        if (AfterScan) {
            AfterScan(*this);
        }
        throw;
    }
    EndWait();
    GotoFirst();
    header_->viewport()->update();
    if (AfterScan) {
        AfterScan(*this);
    }
}

bool TFilterDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) {
        SpreadColumns();
        placeFixedColumn();
    }
    if (watched == header_->viewport() || (fixed_ != nullptr && watched == fixed_->horizontalHeader()->viewport())) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            const int x = e->position().toPoint().x();
            if (HeaderFieldAt(x) != nullptr || header_->logicalIndexAt(x) >= 0) {
                HeaderMouseDown(x, e->button(), e->modifiers());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            const int x = e->position().toPoint().x();
            const int section = HasFixedColumn() && x < grid_->columnWidth(0) ? 0 : header_->logicalIndexAt(x);
            if (e->button() == Qt::LeftButton && section >= 0 && section == pressedSection_ &&
                header_->cursor().shape() != Qt::SplitHCursor) {
                HeaderClick(x);
            }
            pressedSection_ = -1;
        } else if (event->type() == QEvent::ToolTip) {
            // The short part of the hint; the long part is for the status bar.
            auto* e = static_cast<QHelpEvent*>(event);
            const int x = e->pos().x();
            const int section = HasFixedColumn() && x < grid_->columnWidth(0) ? 0 : header_->logicalIndexAt(x);
            if (section >= 0) {
                QToolTip::showText(e->globalPos(), HeaderHint(section).section(QLatin1Char('|'), 0, 0), header_);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFilterDBGrid::BeginWait()
{
    if (waitCount_++ == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void TFilterDBGrid::EndWait()
{
    if (waitCount_ > 0 && --waitCount_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}
