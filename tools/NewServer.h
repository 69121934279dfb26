#pragma once
// Makes a new, working server directory: the shared settings file at the
// current database level, the database with every table empty in the
// current structure, the lookup values a site needs to start and the field
// rules that link fields to them, the default
// tab profile and the print templates. No users: the first log-in is ADMIN.

#include "platform/db/JournalMode.h"

#include <QString>
#include <QStringList>

class TDatabase;

namespace kest::tools {

struct NewServerOptions {
    QString Directory;        // made when missing; must be empty when it exists
    int DemoRequests = 0;     // work requests of the demo data set; 0: none
    unsigned DemoSeed = 1;    // the same seed gives the same demo data
    // The database's journal mode, kept for good. A rollback journal by
    // default: a folder on the file server's own disk looks local here, yet
    // its clients reach it over the network. A write-ahead log only for a
    // site whose every client runs on the machine that holds the folder.
    kest::db::JournalMode Journal = kest::db::JournalMode::Rollback;
    // The database utility placed in the directory as KestAdm, where the
    // clients start it from; empty: none (the clients then look beside
    // themselves and where the system installs programs).
    QString UtilityProgram;
};

// The name of the database utility in a server directory.
inline const QString UtilityFile = QStringLiteral("KestAdm");

// The folders and files a server directory holds, below its root.
inline const QString DatabaseFolder = QStringLiteral("Database");
inline const QString SettingsFile = QStringLiteral("KestSys.ini");
inline const QString TabProfileFile = QStringLiteral("Default.qkp");
inline const QString PrintTemplateFolder = QStringLiteral("Template/Print");

// The lookup values of a new site, in their sort order.
struct StateValue {
    QString Name;
    int Action;   // 1 closes a work request, 0 keeps it open
};
const QList<StateValue>& defaultStates();
const QStringList& defaultPriorities();   // the last one sorts after "Z": closed requests
const QStringList& defaultRequestTypes();

// A work-request field and the lookup table whose keys are its values.
struct FieldLink {
    QString Field;
    QString Table;
};
// The links every site starts with, the tables the program fixes for them
// (the rules editor cannot change these): the priority to Priority, the
// external status to ExtStat, and the owner, co-owner, closer and author
// to People.
QList<FieldLink> defaultFieldLinks();
// Writes one field rule of the work-request table per link (the rules
// editor's form: upper-case table and field names, every setting but the
// lookup table at its default).
void writeFieldRules(TDatabase& database, const QList<FieldLink>& links);

// Converts the data dictionary's names to their column form unless that
// has been done (the tool may run inside a program that did it already).
void useColumnNames();

// Makes the server directory. Exception when the directory exists and is
// not empty, or cannot be made; a half-made directory is removed again.
void makeServerDirectory(const NewServerOptions& options);

// The parts, for tests and for callers that make only some of them.
void writeSystemSettings(const QString& directory);
void writeTabProfile(const QString& directory);
void writeTemplates(const QString& directory);
void writeLookupValues(TDatabase& database);

} // namespace kest::tools
