/*
 * Compares two readme numbers and picks the one to store.
 */
#include "ReadmeNotice.h"

TReadmeNotice::TReadmeNotice(int Current, int Acknowledged, bool AtStartup)
    : current_(Current), acknowledged_(Acknowledged), atStartup_(AtStartup), record_(AtStartup)
{
}

bool TReadmeNotice::ShouldOpen() const
{
    return !atStartup_ || acknowledged_ < current_;
}

std::optional<int> TReadmeNotice::NumberToStore(bool ShowAgainTicked) const
{
    // At start-up record_ begins as true, so closing alone counts as an answer.
    if (!record_) {
        return std::nullopt;
    }
    return ShowAgainTicked ? 0 : current_;
}
