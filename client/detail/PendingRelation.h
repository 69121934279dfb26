#pragma once

#include <QString>

// A request being made as a relative or duplicate of another.
struct TPendingRelation {
    QString SourceID;     // at most 20 characters; empty: none pending
    QString SourceTitle;
    int Kind = 0;         // 0 peer, 1 child of the source, 2 parent of it
    bool IsSet() const { return !SourceID.isEmpty(); }
};
