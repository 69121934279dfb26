/*
 * Keeps the count, filter, sort and record-set panels of a status bar in step with a view.
 * InitViewStatusPanel prepares captions, widths, pictures and hints; UpdateRecordInfo then reads
 * the view and rewrites the panels, also at progress steps of the base bar. Two numberings meet
 * here: auxiliary indexes 0 to 3 name the panels and their pictures, while hints and picture flags
 * go by position in the bar, so the code converts with Index().
 */
#include "KestStatusPanel.h"

#include "data/settings/Globals.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterTable.h"

#include <QPainter>
#include <QProgressBar>

TKestStatusPanel::TKestStatusPanel(QWidget* parent) : TQuorStatus(parent)
{
    // While a text covers the whole bar the panels are not painted, so a progress step skips the
    // work of counting.
    OnProgressStep = [this](TQuorStatus&) {
        if (!SimplePanel()) {
            UpdateRecordInfo();
        }
    };
}

TKestStatusPanel::~TKestStatusPanel() = default;

namespace {

// The indicator pictures fit a 24-pixel panel of the 20-pixel bar and are
// drawn on a clear ground: the bar fills the panel with its face first.
constexpr int kIndicatorWidth = 18;
constexpr int kIndicatorHeight = 16;

QPixmap clearIndicator()
{
    // A new pixmap has undefined contents, so it must be filled before anything is drawn on it.
    QPixmap picture(kIndicatorWidth, kIndicatorHeight);
    picture.fill(Qt::transparent);
    return picture;
}

// A funnel: the view passes only the records its conditions select.
QPixmap filterIndicator()
{
    QPixmap picture = clearIndicator();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 128));
    const QPolygonF funnel({QPointF(3, 2), QPointF(15, 2), QPointF(10, 8), QPointF(10, 14), QPointF(8, 13),
                            QPointF(8, 8)});
    p.drawPolygon(funnel);
    return picture;
}

// Bars growing downwards beside an arrow pointing down: the records come
// in an order the user chose.
QPixmap sortIndicator()
{
    QPixmap picture = clearIndicator();
    QPainter p(&picture);
    p.fillRect(QRect(3, 1, 2, 11), Qt::black);
    const QPolygon head({QPoint(0, 10), QPoint(7, 10), QPoint(4, 14), QPoint(3, 14)});
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(head);
    const QColor bar(0, 0, 128);
    // The widths are 3, 5, 7 and 9; the last bar starts at 9 and so ends exactly at the right edge
    // of the 18-pixel picture.
    for (int i = 0; i < 4; ++i) {
        p.fillRect(QRect(9, 2 + i * 3, 3 + i * 2, 2), bar);
    }
    return picture;
}

} // namespace

void InitViewStatusPanel(TKestStatusPanel& Panel)
{
    if (programState().RecordSetCaptions) {
        Panel.RecordSetCaptions = *programState().RecordSetCaptions;
    }
    // The captions must be set before SizePanels, which measures the start of SelectedCaption for
    // the count panel.
    Panel.RecordCaption = QStringLiteral(" Record");
    Panel.RecordsCaption = QStringLiteral(" Records");
    Panel.SelectedCaption = QStringLiteral(" Selected");
    // Wide enough for "000000 of 000000 Sel" and a record-set name, not the
    // few pixels a panel has before it is sized.
    Panel.SizePanels();
    // Here 1 and 2 are auxiliary indexes, not positions in the bar. Giving a picture also makes
    // the panel owner-drawn, without which it would show only text.
    Panel.SetAuxImages(1, {filterIndicator()});
    if (Panel.SortIndicator() != nullptr) {
        Panel.SetAuxImages(2, {sortIndicator()});
    }
    Panel.ShowIndicatorHints(false, false);
    Panel.UpdatePanels();
}

void TKestStatusPanel::ShowIndicatorHints(bool Sorted, bool Filtered)
{
    ensurePanels();
    if (SortIndicator() != nullptr) {
        SetPanelHint(SortIndicator()->Index(), Sorted ? SortedHint : NotSortedHint);
    }
    SetPanelHint(FilterIndicator()->Index(), Filtered ? FilteredHint : NotFilteredHint);
    SetPanelHint(CountPanel()->Index(), Filtered ? FilteredRecordCountHint : RecordCountHint);
}

void TKestStatusPanel::SetTable(TFilterTable* Value)
{
    // Only a repaint is asked for; the panels keep the old view's numbers until UpdateRecordInfo
    // runs.
    table_ = Value;
    update();
}

void TKestStatusPanel::ensurePanels()
{
    if (CountPanel() == nullptr) {
        SetOptions(ShowAuxPanel1 | ShowAuxPanel2 | ShowAuxPanel3 | ShowAuxPanel4);
    }
}

void TKestStatusPanel::SizePanels()
{
    ensurePanels();
    const QFontMetrics fm(font());
    // Measures the name as it will be shown, without "Records", plus 15 pixels of margin.
    CaptionPanel()->SetWidth(fm.horizontalAdvance(QStringLiteral("All Open Records")) -
                             fm.horizontalAdvance(QStringLiteral("Records")) + 15);
    SortIndicator()->SetWidth(24);
    FilterIndicator()->SetWidth(24);
    CountPanel()->SetWidth(2 * fm.horizontalAdvance(QStringLiteral("000000")) + fm.horizontalAdvance(QStringLiteral(" of ")) +
                           fm.horizontalAdvance(SelectedCaption.left(3)) + 10);
    // The message panel takes what the new widths leave over, so the bar must be laid out again.
    UpdatePanels();
}

bool TKestStatusPanel::FilterShown() const
{
    return FilterIndicator() != nullptr && GetAuxImageShown(FilterIndicator()->Index());
}

bool TKestStatusPanel::SortShown() const
{
    return SortIndicator() != nullptr && GetAuxImageShown(SortIndicator()->Index());
}

// Cuts the word and one character before it: in "All Open Records" the word is at 9, so the first
// 8 characters remain, "All Open". The bare word "Records" gives an empty name.
QString TKestStatusPanel::RecordSetName(const QString& Caption)
{
    const QString word = QStringLiteral("Records");
    const int at = Caption.indexOf(word);
    if (at < 0) {
        return Caption;
    }
    const int start = std::max(0, at - 1);
    return Caption.left(start) + Caption.mid(at + word.size());
}

// Without a view the count, indicators and hints stay as they are and only the record-set name is
// refreshed.
void TKestStatusPanel::UpdateRecordInfo()
{
    ensurePanels();
    if (table_ != nullptr) {
        auto* crosstab = dynamic_cast<TCrosstab*>(table_);
        // A crosstab's filter conditions and total come from its source view, but its sort order
        // and row count are its own.
        TFilterTable& source = crosstab != nullptr ? crosstab->SourceDataSet() : *table_;
        const bool open = table_->Active();
        const bool sorted = open && !table_->Sorts.isEmpty();
        SetAuxImageShown(SortIndicator()->Index(), sorted);
        const bool filtered = open && source.Filters.Count() > 0;
        SetAuxImageShown(FilterIndicator()->Index(), filtered);
        ShowIndicatorHints(sorted, filtered);
        // CountPending is not asked for a crosstab. A closed view or a pending count empties the
        // panel, so that no old number stays.
        if (!open || (crosstab == nullptr && CountPending && CountPending())) {
            CountPanel()->SetText(QString());
        } else {
            const int count = crosstab != nullptr ? crosstab->RecordCount() : table_->RecNum();
            if (InProgress()) {
                const bool barShown = ProgressBar() != nullptr && ProgressBar()->isVisible();
                // Until the progress bar has appeared there is no count to follow, and the panel
                // is blank.
                CountPanel()->SetText(barShown ? QString::number(ProgressBar()->value()) + QStringLiteral(" Read") : QString());
            } else if (filtered) {
                // With 12 of 340 records selected this reads "12 of 340 Selected", which may
                // outgrow the width set by SizePanels, hence FitPanel.
                CountPanel()->SetText(QString::number(count) + QStringLiteral(" of ") +
                                      QString::number(source.GetRecordCount()) + SelectedCaption);
                FitPanel(0);
            } else {
                CountPanel()->SetText(QString::number(count) + (count == 1 ? RecordCaption : RecordsCaption));
            }
        }
    }
    const int index = captionIndex_ == -1 ? 4 : captionIndex_;
    if (index > 4 || index < 0 || RecordSetCaptions.isEmpty()) {
        CaptionPanel()->SetText(QString());
    } else {
        // An index beyond the end of a shorter list yields an empty string, which clears the
        // panel.
        const QString text = RecordSetName(RecordSetCaptions.value(index));
        if (text != CaptionPanel()->Text()) {
            CaptionPanel()->SetText(text);
            FitPanel(3);
        }
    }
    // Drawn by the event loop, which a progress step runs too: a repaint
    // here would draw the whole window behind the bar (the main window's
    // list) at every change of the count.
    update();
}

void TKestStatusPanel::ClearPanels()
{
    ensurePanels();
    for (int i = 0; i < 4; ++i) {
        GetAuxPanel(i)->SetText(QString());
        // The flag is stored by bar position, so the auxiliary index has to be converted.
        SetAuxImageShown(GetAuxPanel(i)->Index(), false);
    }
}

// Only widens, never narrows, so the panel does not jump about as counts change. The extra pixels
// come out of the message panel when UpdatePanels lays out the bar.
void TKestStatusPanel::FitPanel(int Index)
{
    TSmartStatusPanel* p = GetAuxPanel(Index);
    if (p == nullptr) {
        return;
    }
    const int needed = fontMetrics().horizontalAdvance(p->Text()) + 10;
    if (p->Width() < needed) {
        p->SetWidth(needed);
        UpdatePanels();
    }
}
