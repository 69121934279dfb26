#pragma once
// When the Read Me window opens and what it records: the administrator
// raises the readme number in the shared settings; each user acknowledges
// a number in their own settings. The window opens by itself at start-up
// only while the acknowledged number is lower than the current one.

#include <optional>

class TReadmeNotice {
public:
    TReadmeNotice(int Current, int Acknowledged, bool AtStartup);
    // Whether the window opens: always from the menu, at start-up only for
    // a readme the user has not acknowledged.
    bool ShouldOpen() const;
    // The initial state of "Show this window again at startup".
    bool ShowAgain() const { return acknowledged_ < current_; }
    // The user clicked the check box: the answer is recorded on closing.
    void AnswerChanged() { record_ = true; }
    // The number to store as acknowledged when the window closes with the
    // box ticked or not: 0 (show again) or the current number; none when
    // nothing is to be recorded (opened from the menu and left alone).
    std::optional<int> NumberToStore(bool ShowAgainTicked) const;

private:
    int current_;
    int acknowledged_;
    bool atStartup_;
    bool record_;
};
