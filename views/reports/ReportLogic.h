#pragma once
// The report window's decisions, without widgets: paging (lines per page,
// page count, where each page begins, which page buttons work), the
// notices of an empty or a page-less report, the question before a long
// printout, saving and closing.

#include <QString>

class TReportLogic {
public:
    // ---- paging ----
    // Lines that fit into Available pixels at LineHeight each; 0 or less
    // means no line fits.
    static int LinesFor(int Available, int LineHeight);
    // Pages for Records lines at LinesPerPage a page (0 for no records).
    static int PageCountFor(int Records, int LinesPerPage);
    // Lines on page Page (from 1).
    static int LinesOnPage(int Records, int LinesPerPage, int Page);

    // Sets the run's figures; the page shown goes back to none (0).
    void StartRun(int Records, int LinesPerPage);
    int Records() const { return records_; }
    int LinesPerPage() const { return linesPerPage_; }
    int PageCount() const { return pageCount_; }
    // The page shown, from 1; 0 before one is drawn.
    int PageNumber() const { return pageNumber_; }
    // The record (from 0) that begins page Page.
    int PageStartRecord(int Page) const;

    // Page buttons: First and Prior unless on page 1, Next and Last unless
    // on the last page; none while there are no pages.
    bool CanGoFirst() const;
    bool CanGoPrior() const { return CanGoFirst(); }
    bool CanGoNext() const;
    bool CanGoLast() const { return CanGoNext(); }
    // The page each command shows (it becomes the page shown); the page
    // shown when the command cannot go.
    int GoFirst();
    int GoPrior();
    int GoNext();
    int GoLast();
    int GoTo(int Page);

    // " Page: n of m" and "r lines,  l lines per page".
    QString PageInfoText() const;
    QString PageStatText() const;

    // ---- notices ----
    // Whether printing PageCount pages asks "Confirm Print" first.
    static bool PrintNeedsConfirm(int PageCount) { return PageCount > 10; }
    static QString ConfirmPrintText(int PageCount);
    // The text of "Empty Report": HasFilters tells whether the view has
    // filter conditions.
    static QString EmptyReportText(bool Printing, bool HasFilters);
    // Whether the empty notice shows now: always when printing, else once
    // until the notice is armed again (by a sort or filter change).
    bool TakeEmptyNotice(bool Printing);
    void ArmEmptyNotice() { emptyNoticeShown_ = false; }
    // Why a crosstab report is empty: the box of its last build that
    // failed (an empty Caption after one that succeeded). The preview
    // says that instead of "Empty Report".
    void CrosstabBuilt(bool Built, const QString& Caption, const QString& Text);
    bool CrosstabFailed() const { return !crosstabFailure_.isEmpty(); }
    const QString& CrosstabFailureText() const { return crosstabFailure_; }
    // The notice when the format leaves no room for one record line.
    static QString NoRoomCaption();
    static QString NoRoomText();

    // ---- saving and closing ----
    // The report's file name: only a saved report file sets it, never an
    // export (CSV or HTML), so a later Save cannot write a report into it.
    QString CurrentFile;
    enum TSaveTarget { stReport, stCsv, stHtml };
    // The target of the save dialog's filter index (1 report, 2 CSV, 3 HTML).
    static TSaveTarget SaveTargetFor(int FilterIndex);
    // Save goes through the dialog when the report has no file yet.
    bool SaveNeedsDialog(bool SaveAs) const { return SaveAs || CurrentFile.isEmpty(); }
    void Saved(TSaveTarget Target, const QString& FileName);
    // Whether the window may close after the save question: No closes,
    // Yes closes only when the save succeeded, Cancel keeps it.
    static bool MayClose(int Answer, bool Saved);

private:
    int records_ = 0;
    int linesPerPage_ = 0;
    int pageCount_ = 0;
    int pageNumber_ = 0;
    bool emptyNoticeShown_ = false;
    QString crosstabFailure_;
};
