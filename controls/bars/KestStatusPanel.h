#pragma once
// The status bar of the windows that show a view: the number of records
// (or "n of total Selected" when the view is filtered), a filter and a sort
// indicator, and the name of the record set. While a scan reports progress
// the count follows it.

#include "QuorStatus.h"

#include <functional>

class TFilterTable;

class TKestStatusPanel : public TQuorStatus {
public:
    explicit TKestStatusPanel(QWidget* parent = nullptr);
    ~TKestStatusPanel() override;

    // The view counted (not owned); a crosstab counts its own rows and
    // takes the filter from its source view.
    TFilterTable* Table() const { return table_; }
    void SetTable(TFilterTable* Value);
    QString SelectedCaption, RecordsCaption, RecordCaption;
    // When set and true, the view's whole count is still to come (a large
    // list shows its first screen first): the count panel waits for the
    // next update rather than counting the view itself.
    std::function<bool()> CountPending;
    // Names of the record sets, such as "All Open Records".
    QStringList RecordSetCaptions;
    int CaptionIndex() const { return captionIndex_; }
    // Which record set is named, shown at the next update: -1 means 4, above 4 none.
    void SetCaptionIndex(int Index) { captionIndex_ = Index; }

    TSmartStatusPanel* CountPanel() const { return GetAuxPanel(0); }
    TSmartStatusPanel* FilterIndicator() const { return GetAuxPanel(1); }
    TSmartStatusPanel* SortIndicator() const { return GetAuxPanel(2); }
    TSmartStatusPanel* CaptionPanel() const { return GetAuxPanel(3); }
    bool FilterShown() const;
    bool SortShown() const;

    // Creates the four panels and gives them their widths.
    void SizePanels();
    // The hints of the sort, filter and count panels for a view in that state.
    void ShowIndicatorHints(bool Sorted, bool Filtered);
    void UpdateRecordInfo();
    void ClearPanels();
    // Widens auxiliary panel Index to its text when it is narrower.
    void FitPanel(int Index);

    // A record-set name without the word "Records" and the character before it.
    static QString RecordSetName(const QString& Caption);

private:
    void ensurePanels();

    TFilterTable* table_ = nullptr;
    int captionIndex_ = -1;
};

// Sets up a view window's status bar: the names of the record sets, the
// captions after its counts (" Record", " Records", " Selected", each
// beginning with the blank that parts it from the number), the widths of
// its panels, the pictures of its filter and sort indicators and the hints
// its panels show when the mouse rests on them.
void InitViewStatusPanel(TKestStatusPanel& Panel);
