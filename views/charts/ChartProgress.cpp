#include "ChartProgress.h"

#include <algorithm>

void TChartProgress::Start(int RecordCount)
{
    shown_ = true;
    maximum_ = std::max(RecordCount, 0);
    position_ = 0;
}

bool TChartProgress::Change(int Count)
{
    if (!shown_) {
        return false;
    }
    // Records added while the read runs must not push the bar past its end.
    const int position = std::clamp(Count, 0, maximum_);
    if (position == position_) {
        return false;
    }
    position_ = position;
    return true;
}

bool TChartProgress::Stop()
{
    if (!shown_) {
        return false;
    }
    shown_ = false;
    position_ = 0;
    return true;
}
