/*
 * Holds the figures and decisions a report window needs for paging, notices, saving and closing,
 * with no drawing or dialogs of its own. StartRun() must come before the page moves, as it sets
 * the page count they are clamped to; a move that can go then passes through GoTo(), which stores
 * the new page number. The empty notice flag, the crosstab failure and the current file name are
 * separate state that a new run leaves as it was.
 */
#include "ReportLogic.h"

#include "platform/sys/Seams.h"

#include <algorithm>

int TReportLogic::LinesFor(int Available, int LineHeight)
{
    if (LineHeight <= 0) {
        return 0;
    }
    // Integer division truncates towards zero: -5 / 10 would give 0, which
    // is already "no line", and a negative room is never a line.
    return Available <= 0 ? 0 : Available / LineHeight;
}

int TReportLogic::PageCountFor(int Records, int LinesPerPage)
{
    if (Records <= 0 || LinesPerPage <= 0) {
        return 0;
    }
    // Rounds up so that a part-filled last page counts: 41 records at 20 a page give 60 / 20 = 3
    // pages, 40 records give 59 / 20 = 2.
    return (Records + LinesPerPage - 1) / LinesPerPage;
}

int TReportLogic::LinesOnPage(int Records, int LinesPerPage, int Page)
{
    const int pages = PageCountFor(Records, LinesPerPage);
    if (Page < 1 || Page > pages) {
        return 0;
    }
    // The last page takes what is left: page 3 of 41 records at 20 a page has min(20, 41 - 40) = 1
    // line.
    return std::min(LinesPerPage, Records - (Page - 1) * LinesPerPage);
}

void TReportLogic::StartRun(int Records, int LinesPerPage)
{
    records_ = std::max(0, Records);
    linesPerPage_ = LinesPerPage;
    pageCount_ = PageCountFor(records_, linesPerPage_);
    pageNumber_ = 0;
}

int TReportLogic::PageStartRecord(int Page) const
{
    // Page 0, the state before a page is drawn, would come out negative and is held at record 0.
    return std::max(0, (Page - 1) * std::max(0, linesPerPage_));
}

bool TReportLogic::CanGoFirst() const
{
    return pageCount_ > 0 && pageNumber_ > 1;
}

bool TReportLogic::CanGoNext() const
{
    // Page 0 lies before page 1, so after StartRun() Next can go and shows page 1.
    return pageCount_ > 0 && pageNumber_ < pageCount_;
}

int TReportLogic::GoTo(int Page)
{
    if (pageCount_ > 0) {
        pageNumber_ = std::clamp(Page, 1, pageCount_);
    }
    return pageNumber_;
}

int TReportLogic::GoFirst()
{
    return GoTo(1);
}

int TReportLogic::GoPrior()
{
    return CanGoPrior() ? GoTo(pageNumber_ - 1) : pageNumber_;
}

int TReportLogic::GoNext()
{
    return CanGoNext() ? GoTo(pageNumber_ + 1) : pageNumber_;
}

int TReportLogic::GoLast()
{
    return GoTo(pageCount_);
}

QString TReportLogic::PageInfoText() const
{
    return QStringLiteral(" Page: %1 of %2").arg(std::max(0, pageNumber_)).arg(pageCount_);
}

QString TReportLogic::PageStatText() const
{
    return QStringLiteral("%1 lines,  %2 lines per page").arg(records_).arg(std::max(0, linesPerPage_));
}

QString TReportLogic::ConfirmPrintText(int PageCount)
{
    return QStringLiteral("This report requires ") + QString::number(PageCount) + QStringLiteral(" Pages.\rPrint report?");
}

QString TReportLogic::EmptyReportText(bool Printing, bool HasFilters)
{
    if (Printing || !HasFilters) {
        return QStringLiteral("There is no data to report.");
    }
    return QStringLiteral("The filters applied result in an empty report.");
}

bool TReportLogic::TakeEmptyNotice(bool Printing)
{
    const bool show = Printing || !emptyNoticeShown_;
    // A notice shown for printing sets this as well, so the preview then stays quiet until
    // ArmEmptyNotice().
    emptyNoticeShown_ = true;
    return show;
}

void TReportLogic::CrosstabBuilt(bool Built, const QString& Caption, const QString& Text)
{
    // The separator keeps the text of a failure non-empty even when Caption and Text are both
    // empty, and CrosstabFailed() tests just that.
    crosstabFailure_ = Built ? QString() : Caption + QStringLiteral(": ") + Text;
}

QString TReportLogic::NoRoomCaption()
{
    return QStringLiteral("Report Format");
}

QString TReportLogic::NoRoomText()
{
    return QStringLiteral("No record line fits on the page: the margins, spacing, offsets, header, footer or fonts "
                          "leave no room. Change them in Report Properties.");
}

TReportLogic::TSaveTarget TReportLogic::SaveTargetFor(int FilterIndex)
{
    if (FilterIndex == 2) {
        return stCsv;
    }
    if (FilterIndex == 3) {
        return stHtml;
    }
    return stReport;
}

void TReportLogic::Saved(TSaveTarget Target, const QString& FileName)
{
    if (Target == stReport) {
        CurrentFile = FileName;
    }
}

bool TReportLogic::MayClose(int Answer, bool Saved)
{
    if (Answer == kest::IdCancel) {
        return false;
    }
    if (Answer == kest::IdYes) {
        return Saved;
    }
    return true;
}
