#pragma once
// Draws a grid report: one routine draws a page onto any paint device, the
// preview's page image and the printer alike. Measures the columns over
// the view's records (once per data change), lays them out across the
// page, and works out how many record lines a page holds.

#include "ReportSettings.h"

#include <QHash>
#include <QList>
#include <QStringList>

class QPainter;
class QPaintDevice;
class TField;
class TFilterTable;

class TReportPainter {
public:
    TReportPainter(TFilterTable& View, TReportSettings& Settings);

    // The text a cell shows: a float field as a list's float cell
    // (TRecordReader::FloatCellText) with Precision decimals when that is
    // at most 4, else one; any other field its display text.
    static QString CellText(const TField& Field);

    // Whether a record line prints maroon: due (a date and time) no later
    // than the start of Now's day, or to be discussed (1). Null values
    // mark nothing.
    static bool LineMarked(const QVariant& Due, const QVariant& Discuss, const QDateTime& Now);

    // Column widths of the shown fields (text plus column spacing, at least
    // three "X"). The first call after ForgetWidths(), or after the shown
    // fields changed, reads every record, firing the view's progress events
    // (start, one change per record, stop); later ones re-measure the
    // widest text of each column only.
    void MeasureColumns(const TPageMetrics& Metrics, QPaintDevice* Device);
    void ForgetWidths() { widthsMeasured_ = false; }
    bool WidthsMeasured() const { return widthsMeasured_; }
    // Places the visible fields left to right until one does not fit; the
    // rest are left out. Centres the table on the page when the settings
    // say so. Gives the number of visible fields left out.
    int LayoutColumns(const TPageMetrics& Metrics, QPaintDevice* Device);
    // The page width that LayoutColumns needs to place every visible field
    // (margins included), on the widths measured.
    int WidthNeeded(const TPageMetrics& Metrics, QPaintDevice* Device) const;

    // Lines a page holds on Metrics (the printer's), and the page count;
    // LinesPerPage 0 or less when no line fits.
    int ComputeLinesPerPage(TPageMetrics& Metrics, QPaintDevice* Device);
    int LinesPerPage = 0;

    // Draws page Page (from 1) of PageCount: the header, the column titles,
    // the record lines from the page's first record, the ruling and the
    // footer. Gives the record lines drawn. The view is left after them.
    // FromCurrent: the view already stands on the page's first record (left
    // there by drawing the page before), so a printout drawing its pages in
    // turn reads each record once instead of seeking each page from the first.
    int DrawPage(QPainter& Painter, TPageMetrics& Metrics, int Page, int PageCount, bool Printing,
                 bool FromCurrent = false);

    // The placed columns: x of each text, and its field's index.
    QList<int> ColumnX;
    QList<int> ColumnField;
    int BoxLeft = 0, BoxRight = 0, BoxTop = 0, BoxBottom = 0;
    int LinesOnPage = 0;

private:
    QColor lineColour(const TPageMetrics& Metrics) const;
    int columnWidth(int Column) const;

    TFilterTable& view_;
    TReportSettings& settings_;
    QHash<QString, int> widths_;
    QHash<QString, QString> widestTexts_;
    // The shown fields when the records were measured, in field order.
    QStringList measuredFields_;
    bool widthsMeasured_ = false;
};
