#pragma once

// How a panel's inner or outer bevel is drawn.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using TPanelBevel = TBevelCut;
