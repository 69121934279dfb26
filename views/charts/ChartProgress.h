#pragma once
// The "Reading..." progress of a window while a view is read (a chart's
// crosstab reading its source, a report measuring its columns): when the
// bar shows, its range and its position. The window passes the view's
// progress events through it and shows the result.

#include <QString>

class TChartProgress {
public:
    // The text shown beside the bar while the source is read.
    static QString Caption() { return QStringLiteral("Reading..."); }

    // A read starts over RecordCount records (the source view's count; a
    // negative count reads as 0). A read already running starts again.
    void Start(int RecordCount);
    // The read reached Count records. True when the bar moves: only while a
    // read runs, and never past its end.
    bool Change(int Count);
    // The read ended. True when a running read ends (the bar goes); a stop
    // without a start changes nothing.
    bool Stop();

    bool Shown() const { return shown_; }
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }

private:
    bool shown_ = false;
    int maximum_ = 0;
    int position_ = 0;
};
