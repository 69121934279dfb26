#pragma once
// The few SQL forms that differ between the databases the condition list
// and the scan write SQL for. Everything else they write is common SQL.

#include <QString>

class TDataSet;

namespace kest {

struct SqlDialect {
    // The driver name (as the engine's driver behaviour gives it).
    QString name;
    // A column or expression read as text ("%1" is the expression).
    QString textCast;
    // True when text "%2" occurs in text "%1", taken literally (no wildcards;
    // see containsPattern).
    QString contains;
    // Appended to a text expression so that it compares by code point.
    QString binaryCollate;
    // Text "%1" lower-cased by the program's case rule (platform/sys/CaseFold.h),
    // code point by code point as kest::foldCase does in memory.
    QString caseFold;
    // The database is a shared-directory database (conditions are tested in
    // memory there, the server never sees them).
    bool local = false;
    // The same as contains("%1" folded by caseFold, "%2") for a "%2" already
    // folded, in one step ("%1" is not folded).
    QString foldedContains;
    // contains and foldedContains read "%2" as a LIKE pattern: the text
    // between two "%", its own "%", "_" and "\" escaped by "\" (a search
    // the server runs faster than a substring position on every row).
    bool containsPattern = false;
    // Whole number "%1" is among those of the one array parameter "%2" (the
    // array's text form, {1,2,3}); empty where the database takes no array
    // parameter.
    QString inArray;
};

const SqlDialect& sqliteDialect();
const SqlDialect& postgresDialect();
// The dialect of a driver by its behaviour name; ELogicError for others.
const SqlDialect& dialectNamed(const QString& driverName);
// The dialect of the database a table or query is on (SQLite when the data
// set has no database).
const SqlDialect& dialectOf(const TDataSet* dataSet);

} // namespace kest
