/*
 * Builds level 0 data for the upgrade tests. makeLevelZeroServer() replaces a server directory's
 * single database with one in Log and one in Lookups, fills each through createOldTable(), adds
 * one row to each and finally marks the settings as level 0.
 */
#include "OldServer.h"

#include "data/services/PasswordHash.h"
#include "data/settings/IniMemo.h"
#include "data/tables/OldStructure.h"
#include "data/tables/TableCreator.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QDir>

namespace kest::test {

void createOldTable(TDatabase& db, const QString& table, const std::function<void(kest::TableSpec&)>& change)
{
    kest::TableSpec structure = kest::levelZeroStructure(table);
    for (kest::FieldSpec& f : structure.Fields) {
        if (f.Name == QLatin1String("Default")) {
            f.Name = QStringLiteral("Default_Value");
        }
    }
    // Runs after the renaming, so a change has to look for Default_Value, not Default.
    if (change) {
        change(structure);
    }
    TTable t;
    t.SetDatabaseName(db.DatabaseName());
    t.SetTableName(table);
    // Lets a test replace a table already made, for example with an altered structure.
    if (t.Exists()) {
        t.DeleteTable();
    }
    kest::createTable(db, structure);
}

QVariant legacyPassword(const QString& password)
{
    // The hash covers the legacy byte form of the text, and its length argument counts those
    // bytes, not the characters.
    const QByteArray bytes = kest::legacyPasswordBytes(password);
    return PasswordHash(kest::PasswordHashSeed, bytes, quint16(bytes.size()));
}

void makeLevelZeroServer(const QString& serverDir)
{
    // Removed with all its content, so tables of the present structure do not remain beside the
    // old ones.
    QDir(QDir(serverDir).filePath(QStringLiteral("Database"))).removeRecursively();
    for (const QString& folder : {QStringLiteral("Log"), QStringLiteral("Lookups")}) {
        QDir(serverDir).mkpath(folder);
        TDatabase db;
        // The alias differs per folder, OldLog and OldLookups, and the inserts below find their
        // database by it.
        db.SetDatabaseName(QStringLiteral("Old") + folder);
        db.SetDirectory(QDir(serverDir).filePath(folder));
        db.CreateDatabase(kest::db::JournalMode::WriteAhead);
        for (const QString& table : kest::levelZeroTables()) {
            // Each table is made only in the folder it belonged to at level 0.
            if (kest::levelZeroFolder(table) == folder) {
                createOldTable(db, table);
            }
        }
        // The rows go in after the loop, once the folder's tables exist.
        if (folder == QLatin1String("Lookups")) {
            insertRow(db.DatabaseName(), QStringLiteral("People"),
                      {{QStringLiteral("_Name"), QStringLiteral("ADMIN")},
                       {QStringLiteral("_Perm"), QStringLiteral("System")},
                       {QStringLiteral("_Password"), legacyPassword(QStringLiteral("secret"))}});
        } else {
            insertRow(db.DatabaseName(), QStringLiteral("Log"),
                      {{QStringLiteral("_ID"), 1},
                       {QStringLiteral("_Title"), QStringLiteral("old request")},
                       {QStringLiteral("_PRIORITY"), QStringLiteral("1")}});
        }
    }
    TIniMemo ini(QDir(serverDir).filePath(QStringLiteral("KestSys.ini")));
    ini.WriteAll([&] {
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("DatabaseLevel"), 0);
        ini.WriteString(QStringLiteral("TableAccess"), QStringLiteral("Status"), QStringLiteral("2"));
    });
}

} // namespace kest::test
