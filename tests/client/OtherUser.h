#pragma once
// Another user's program on the same server directory, run as a process of
// its own: it saves work request ID as a client does (a new Title when one
// is given) and writes the change row numbered after the highest, which is
// what this program's change poll reads.

#include <QString>

namespace kest::test {

void otherUserSaves(const QString& databaseDir, int id, const QString& title = {});

} // namespace kest::test
