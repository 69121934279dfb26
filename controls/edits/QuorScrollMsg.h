#pragma once

// The vertical scroll an outline reports: the scroll bar action that caused
// it (QAbstractSlider::SliderNoAction when none did) and the new position.
struct TQuorScrollMsg {
    int ScrollCode = 0;
    int Pos = 0;
};
