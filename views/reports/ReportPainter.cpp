/*
 * Measures, places and draws a view's records as a ruled table, page by page. The calls build on
 * each other: MeasureColumns() fills widths_, LayoutColumns() raises those widths to fit the
 * titles and sets the column and box positions, ComputeLinesPerPage() fixes how many records a
 * page takes, and DrawPage() uses all three results. Measuring and drawing both move the view's
 * current record, since the fields give the values of the record the view stands on. The header
 * and footer object inside the settings is written to as well and keeps the offsets of the last
 * call.
 */
#include "ReportPainter.h"

#include "data/views/FilterNavigation.h"

#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/views/RecordReader.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScopeGuard>

#include <vector>

namespace {

// Start on construction, a change per record read, the stop on leaving,
// also when a read fails half-way, so the bar never stays behind.
class ReadProgress {
public:
    explicit ReadProgress(TFilterTable& View) : view_(View)
    {
        // Reset before the start event, so that a handler reading the count sees 0 and not the
        // total of an earlier scan.
        view_.ProgressCount = 0;
        fire(view_.OnPercentStart);
    }
    ~ReadProgress() { fire(view_.OnPercentStop); }
    ReadProgress(const ReadProgress&) = delete;
    ReadProgress& operator=(const ReadProgress&) = delete;

    void Read() const
    {
        ++view_.ProgressCount;
        fire(view_.OnPercentChange);
    }

private:
    void fire(const TFilterTable::NotifyEvent& Event) const
    {
        if (Event) {
            Event(view_);
        }
    }

    TFilterTable& view_;
};

} // namespace

TReportPainter::TReportPainter(TFilterTable& View, TReportSettings& Settings) : view_(View), settings_(Settings) {}

QString TReportPainter::CellText(const TField& Field)
{
    if (Field.DataType() == ftFloat) {
        // A precision of 3 gives 3 decimals, a negative one gives 0, and 5 or more falls back to a
        // single decimal.
        const int decimals = Field.Precision() <= 4 ? std::max(0, Field.Precision()) : 1;
        return TRecordReader::FloatCellText(Field.AsFloat(), 3, decimals);
    }
    return Field.DisplayText();
}

void TReportPainter::MeasureColumns(const TPageMetrics& Metrics, QPaintDevice* Device)
{
    const QFontMetrics fm(Metrics.LineFont, Device);
    const int minWidth = 3 * fm.horizontalAdvance(QStringLiteral("X"));
    auto widthOf = [&](const QString& text) {
        return std::max(fm.horizontalAdvance(text), minWidth) + Metrics.ColSpacing;
    };
    // Only the shown fields are laid out; a field shown later (the Columns
    // page) comes with a new set and a new measuring run.
    std::vector<const TField*> shown;
    QStringList names;
    for (int f = 0; f < view_.FieldCount(); ++f) {
        if (view_.Fields(f)->Visible()) {
            shown.push_back(view_.Fields(f));
            names << view_.Fields(f)->FieldName();
        }
    }
    // LayoutColumns() raises these widths to the title widths of its own device, so they are
    // rebuilt on each call, also when the records need not be read again.
    widths_.clear();
    if (widthsMeasured_ && names == measuredFields_) {
        // The widest texts are kept as text, not as pixels, so a new font, zoom or device needs
        // only one measurement per column here.
        for (auto it = widestTexts_.cbegin(); it != widestTexts_.cend(); ++it) {
            widths_.insert(it.key(), widthOf(it.value()));
        }
        return;
    }
    widestTexts_.clear();
    measuredFields_ = names;
    std::vector<int> widest(shown.size());
    QStringList widestText;
    // Texts repeat down a column (states, owners, projects): each distinct
    // text of a column is shaped once.
    std::vector<QHash<QString, int>> seen(shown.size());
    for (size_t c = 0; c < shown.size(); ++c) {
        // The label is the starting candidate, measured in the line font; its width in the title
        // font is allowed for in LayoutColumns().
        widestText << shown[c]->DisplayLabel();
        widest[c] = widthOf(widestText.last());
    }
    // The view's progress events drive the window's "Reading..." bar. They
    // are fired here rather than by switching the view's scanning flag on:
    // during a scan the calculated fields that are only shown are not
    // computed, and those are what is being measured.
    const ReadProgress progress(view_);
    // Only the shown texts are measured: the note lookups that only colour
    // a line are left to the printing.
    view_.SetShownOnly(true);
    view_.SetWalksAhead(true);
    // Puts both switches back however the scan ends. Being declared after the progress object, it
    // is destroyed first, so the view is back to normal before the stop event reaches a handler.
    const auto allFields = qScopeGuard([this] {
        view_.SetShownOnly(false);
        view_.SetWalksAhead(false);
    });
    // Along the view (its sorts and filters), not the table underneath.
    FirstRec(view_);
    while (!AtEof(view_)) {
        for (size_t c = 0; c < shown.size(); ++c) {
            QString text = CellText(*shown[c]);
            if (text.isEmpty()) {
                text = QStringLiteral("X");
            }
            auto known = seen[c].constFind(text);
            if (known == seen[c].constEnd()) {
                known = seen[c].insert(text, widthOf(text));
            }
            // Only a strictly wider text replaces the candidate, so among equals the first one
            // found stays, and texts under the three-X minimum do not displace the label.
            if (known.value() > widest[c]) {
                widest[c] = known.value();
                widestText[c] = text;
            }
        }
        NextRec(view_);
        progress.Read();
    }
    for (size_t c = 0; c < shown.size(); ++c) {
        widths_.insert(names.at(qsizetype(c)), widest[c]);
        widestTexts_.insert(names.at(qsizetype(c)), widestText.at(qsizetype(c)));
    }
    widthsMeasured_ = true;
}

int TReportPainter::LayoutColumns(const TPageMetrics& Metrics, QPaintDevice* Device)
{
    const QFontMetrics titles(Metrics.TitleFont, Device);
    const int limit = Metrics.PageWidth - Metrics.RightMargin;
    int x = Metrics.LeftMargin + Metrics.HalfColSpacing;
    // Holds one entry more than ColumnField: the start of each placed column and, last, the x
    // where the next one would begin.
    ColumnX = {x};
    ColumnField.clear();
    int visible = 0;
    bool full = false;
    for (int f = 0; f < view_.FieldCount(); ++f) {
        const TField* field = view_.Fields(f);
        if (!field->Visible()) {
            continue;
        }
        ++visible;
        // Once one field fails to fit, later ones are only counted, even if narrow enough, so the
        // printed columns are an unbroken run from the first visible field.
        if (full) {
            continue;
        }
        const int width = std::max(widths_.value(field->FieldName()),
                                   titles.horizontalAdvance(field->DisplayLabel()) + Metrics.ColSpacing);
        // Stored back because columnWidth() reads it while drawing; without this the underlines,
        // alignment and column lines would use the width without the title.
        widths_.insert(field->FieldName(), width);
        if (x + width > limit) {
            full = true;
            continue;
        }
        ColumnField.append(f);
        x += width;
        ColumnX.append(x);
    }
    BoxLeft = Metrics.LeftMargin;
    BoxRight = x;
    if (settings_.CenterReport) {
        // The shift moves the box from the left margin to the middle: on a page 800 wide, a box
        // from 100 to 499 is 400 wide, so the shift is 400 / 2 - 100 = 100 and the box runs from
        // 200 to 599.
        const int shift = (Metrics.PageWidth - (BoxRight - BoxLeft + 1)) / 2 - BoxLeft;
        for (int& cx : ColumnX) {
            cx += shift;
        }
        BoxLeft += shift;
        BoxRight += shift;
    }
    return visible - int(ColumnField.size());
}

int TReportPainter::WidthNeeded(const TPageMetrics& Metrics, QPaintDevice* Device) const
{
    const QFontMetrics titles(Metrics.TitleFont, Device);
    // Must add up the widths just as LayoutColumns() does, with the same start and the same
    // maximum of text and title. A page as wide as the result then passes the fit test there for
    // the last column too.
    int x = Metrics.LeftMargin + Metrics.HalfColSpacing;
    for (int f = 0; f < view_.FieldCount(); ++f) {
        const TField* field = view_.Fields(f);
        if (field->Visible()) {
            x += std::max(widths_.value(field->FieldName()),
                          titles.horizontalAdvance(field->DisplayLabel()) + Metrics.ColSpacing);
        }
    }
    return x + Metrics.RightMargin;
}

int TReportPainter::columnWidth(int Column) const
{
    return widths_.value(view_.Fields(ColumnField.at(Column))->FieldName());
}

int TReportPainter::ComputeLinesPerPage(TPageMetrics& Metrics, QPaintDevice* Device)
{
    PageHeaderFooter& hf = settings_.HeadFoot;
    // Offsets and heights are taken at zoom 100, so Metrics must be at 100 as well for the
    // subtraction to hold. DrawPage() sets the offsets again for its own zoom.
    hf.Header.Offset = InchesToPixels(Metrics.PixelsPerInch, 100, settings_.HeaderOffset);
    hf.Footer.Offset = InchesToPixels(Metrics.PixelsPerInch, 100, settings_.FooterOffset);
    const int headerHeight = hf.Header.GetHeight(Device, 100);
    const int footerHeight = hf.Footer.GetHeight(Device, 100);
    // Two line heights are held back besides the header and footer, which makes room for the
    // column titles. With a page height of 1100, margins of 50, header and footer of 40 each and
    // lines of 20, 880 pixels remain, which is 44 lines.
    const int available = Metrics.PageHeight - Metrics.TopMargin - headerHeight - 2 * Metrics.LineHeight -
                          footerHeight - Metrics.BottomMargin;
    LinesPerPage = available <= 0 || Metrics.LineHeight <= 0 ? 0 : available / Metrics.LineHeight;
    return LinesPerPage;
}

bool TReportPainter::LineMarked(const QVariant& Due, const QVariant& Discuss, const QDateTime& Now)
{
    const QDateTime due = Due.toDateTime();
    // The limit is midnight at the start of Now's day: at 14:00 on the 10th, a request due on the
    // 10th at 00:00 is marked and one due that day at 09:00 is not.
    if (Due.isValid() && due.isValid() && due <= QDateTime(Now.date(), QTime(0, 0))) {
        return true;
    }
    return Discuss.isValid() && Discuss.toInt() == 1;
}

QColor TReportPainter::lineColour(const TPageMetrics& Metrics) const
{
    // A device with fewer than three colours has none to spare for marking, so its lines stay
    // black.
    if (Metrics.NumColors < 3) {
        return Qt::black;
    }
    // The work-request table's own field names, as the dictionary gives
    // them, not labels a view may show. The due date is worked out only
    // while its column shows; the overdue flag always is, so a report
    // without the due-date column still marks overdue requests.
    const TField* overdue = fld_OVERDUE.isEmpty() ? nullptr : view_.FindField(fld_OVERDUE);
    if (overdue && !overdue->IsNull() && overdue->AsInteger() == 1) {
        return QColor(128, 0, 0);
    }
    const TField* due = fld_Due_Date.isEmpty() ? nullptr : view_.FindField(fld_Due_Date);
    const TField* discuss = fld_Discuss.isEmpty() ? nullptr : view_.FindField(fld_Discuss);
    // A missing or null field becomes an invalid QVariant, which LineMarked() passes over;
    // converting a null directly could yield a value that looks real.
    const QVariant dueValue = due && !due->IsNull() ? QVariant(due->AsDateTime()) : QVariant();
    const QVariant discussValue = discuss && !discuss->IsNull() ? QVariant(discuss->AsInteger()) : QVariant();
    return LineMarked(dueValue, discussValue, kest::now()) ? QColor(128, 0, 0) : QColor(Qt::black);
}

// The columns must have been laid out on the same Metrics, since their positions are in its
// pixels, and LinesPerPage must be set, since at 0 the record loop draws nothing.
int TReportPainter::DrawPage(QPainter& Painter, TPageMetrics& Metrics, int Page, int PageCount, bool Printing,
                             bool FromCurrent)
{
    QPaintDevice* device = Painter.device();
    PageHeaderFooter& hf = settings_.HeadFoot;
    hf.Canvas = &Painter;
    hf.PageWidth = Metrics.PageWidth;
    hf.LeftMargin = Metrics.LeftMargin;
    hf.RightMargin = Metrics.RightMargin;
    hf.Zoom = Metrics.Zoom;
    hf.Header.Offset = InchesToPixels(Metrics.PixelsPerInch, Metrics.Zoom, settings_.HeaderOffset);
    hf.Footer.Offset = InchesToPixels(Metrics.PixelsPerInch, Metrics.Zoom, settings_.FooterOffset);
    hf.PageNumber = Page;
    hf.PageCount = PageCount;

    // Pages follow the view's order and leave out what its filters leave out.
    if (!FromCurrent) {
        FirstRec(view_);
        if (Page > 1 && LinesPerPage > 0) {
            // Page 3 at 40 lines a page starts 80 records after the first, counted along the
            // filtered view.
            MoveRecBy(view_, (Page - 1) * LinesPerPage);
        }
    }

    // Page head: header, column titles, the line under them.
    hf.Y = Metrics.TopMargin;
    hf.DrawHeader();
    BoxTop = hf.Y;
    int y = BoxTop + Metrics.RowSpacing;
    Painter.setPen(Qt::black);
    if (settings_.OuterBox) {
        Painter.drawLine(BoxLeft, BoxTop, BoxRight, BoxTop);
    }
    Painter.setFont(Metrics.TitleFont);
    const QFontMetrics titles(Metrics.TitleFont, device);
    for (int c = 0; c < ColumnField.size(); ++c) {
        Painter.drawText(ColumnX.at(c), y + titles.ascent(), view_.Fields(ColumnField.at(c))->DisplayLabel());
    }
    y += Metrics.LineHeight;
    Painter.setFont(Metrics.LineFont);
    if (settings_.RowLines) {
        Painter.drawLine(BoxLeft, y, BoxRight, y);
    } else if (settings_.HeaderUnderline) {
        for (int c = 0; c < ColumnField.size(); ++c) {
            Painter.drawLine(ColumnX.at(c), y, ColumnX.at(c) + columnWidth(c) - Metrics.ColSpacing, y);
        }
    }
    y += Metrics.RowSpacing;
    // Set before the loop so that a page without records still gets a box closed below its titles.
    BoxBottom = y;

    // Record lines.
    const QFontMetrics lines(Metrics.LineFont, device);
    const int footerHeight = hf.Footer.GetHeight(device, Metrics.Zoom);
    const int limit = Metrics.PageHeight - Metrics.BottomMargin - Metrics.LineHeight - footerHeight;
    int count = 0;
    // A printout trusts LinesPerPage alone, while the preview also stops at the footer, as its
    // rounded pixel sizes may not add up to the printer's.
    while ((Printing || y < limit) && !AtEof(view_) && count < LinesPerPage) {
        if (Printing || y + Metrics.LineHeight <= Metrics.PageHeight - Metrics.BottomMargin) {
            Painter.setPen(lineColour(Metrics));
            for (int c = 0; c < ColumnField.size(); ++c) {
                const TField* field = view_.Fields(ColumnField.at(c));
                const QString text = CellText(*field);
                int x = ColumnX.at(c);
                // Only a right or centred text needs its width.
                if (field->Alignment() == taRightJustify || field->Alignment() == taCenter) {
                    // The column's width includes its spacing, so that comes off first: a width of
                    // 100 with spacing 10 and a text of 60 leaves 30, which moves a right-aligned
                    // text by 30 and a centred one by 15.
                    const int room = columnWidth(c) - Metrics.ColSpacing - lines.horizontalAdvance(text);
                    x += field->Alignment() == taRightJustify ? room : room / 2;
                }
                Painter.drawText(x, y + lines.ascent(), text);
            }
            Painter.setPen(Qt::black);
        }
        y += Metrics.LineHeight;
        // LineHeight ends with the row spacing, so stepping back half of it puts the rule midway
        // between this text and the next.
        BoxBottom = y - Metrics.HalfRowSpacing;
        if (settings_.RowLines) {
            Painter.drawLine(BoxLeft, BoxBottom, BoxRight, BoxBottom);
        }
        ++count;
        NextRec(view_);
    }
    LinesOnPage = count;

    // Page end: the box and the column lines.
    if (settings_.OuterBox) {
        Painter.drawLine(BoxLeft, BoxTop, BoxLeft, BoxBottom);
        Painter.drawLine(BoxRight, BoxTop, BoxRight, BoxBottom);
        Painter.drawLine(BoxLeft, BoxBottom, BoxRight, BoxBottom);
    }
    if (settings_.ColLines) {
        const int top = settings_.OuterBox ? BoxTop : BoxTop + Metrics.RowSpacing;
        for (int c = 0; c + 1 < ColumnField.size(); ++c) {
            // The next column's text starts a full width further on, so the line falls in the
            // middle of the gap. The last column gets none, as the box edge closes it.
            const int x = ColumnX.at(c) + columnWidth(c) - Metrics.HalfColSpacing;
            Painter.drawLine(x, top, x, BoxBottom);
        }
    }
    // Placed from the bottom of the page and not from the last record line, so a short last page
    // has its footer at the same height as the others.
    hf.Y = Metrics.PageHeight - Metrics.BottomMargin;
    hf.DrawFooter();
    // The settings outlive this call, so they must not go on pointing at the caller's painter.
    hf.Canvas = nullptr;
    return count;
}
