#pragma once
// The upload of the shared-directory tables into the SQL database: each
// table is made afresh there (TTableCreate), its rows copied in one
// transaction through the driver's bulk path, its count checked and its
// indexes built; then an empty revision table. Follows the run framework
// (run name "Upload"); SQLLoaded is 0 while it runs and 1 only after a
// completed upload. Unattended it never asks: it logs and the outcome says
// how the program ends.
//
//     TSqlUploadRun upload(run); upload.source = &standard; upload.dest = &sql;
//     upload.tables = list; upload.settings = &ini; upload.UploadToSQL();

#include "AdmRun.h"

#include <QStringList>
#include <functional>

class TDatabase;
class TIniMemo;

class TSqlUploadRun {
public:
    explicit TSqlUploadRun(TAdmRun& run) : run_(run) {}

    TDatabase* source = nullptr;   // the standard database (open or openable)
    TDatabase* dest = nullptr;     // the SQL database, open
    QStringList tables;            // the table list, in order
    TIniMemo* settings = nullptr;  // SQLLoaded is written here
    bool sqlActive = false;        // [Settings] UseSQL: the upload is refused
    bool loaded = false;           // [Settings] SQLLoaded is 1; follows the run

    // Called with each table as its turn comes (the window highlights it).
    std::function<void(const QString& table)> highlight;
    // Rows copied of the table's total; the window shows them and lets
    // Cancel be clicked.
    std::function<void(qint64 done, qint64 total)> progress;

    // Runs the upload. Before anything changes it is refused (outcome
    // Failed) in SQL mode, when other programs are connected to the SQL
    // database, and, unattended, when no upload completed before but the
    // database holds tables already. By hand, when an upload completed
    // before the replace question is asked, else when the database holds
    // tables the tables question; anything but Yes: outcome None, nothing ran.
    TRunOutcome UploadToSQL();

    // The texts of the replace question.
    static QString replaceCaption() { return QStringLiteral("Confirm Database Replace"); }
    static QString replaceText();
    // The texts of the question before uploading into a database that
    // holds tables: its name and the tables found.
    static QString tablesCaption() { return QStringLiteral("Confirm Upload"); }
    static QString tablesText(const QString& database, const QStringList& held);

private:
    // Copies one table; exceptions reach the caller.
    void uploadTable(const QString& table);
    void refuse(const QString& caption, const QString& text);
    // The programs other than this one connected to the SQL database.
    QStringList otherUsers();

    TAdmRun& run_;
};
