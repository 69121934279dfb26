#pragma once
// Old-structure (level 0) data for the structure upgrade's tests: tables of
// the old structure in a database, and a whole server directory turned back
// to level 0.

#include "data/tables/TableStructures.h"
#include "tests/support/ScratchDatabase.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

class TDatabase;

namespace kest::test {

// Makes the old table in the database (after dropping one of that name);
// Change may alter its structure first. The engine takes no column named
// by an SQL keyword, so Rules keeps its default under the name the column
// has after the upgrade, less the final underscore.
void createOldTable(TDatabase& db, const QString& table, const std::function<void(kest::TableSpec&)>& change = nullptr);
// The stored legacy form of a password (the old People table's value).
QVariant legacyPassword(const QString& password);
// Turns a server directory made by the project's tool into an old one: its
// database folder goes, the folders Log and Lookups get every old table
// (People with ADMIN, group System, password "secret"; one work request),
// and the settings say level 0 with a [TableAccess] key Status=2.
void makeLevelZeroServer(const QString& serverDir);

} // namespace kest::test
