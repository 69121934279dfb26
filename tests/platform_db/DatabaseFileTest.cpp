// The database file is made only on purpose: opening a directory whose file
// is missing or empty says so, naming the database, and leaves the folder as
// it was; making a database never takes over a file that is there.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/DBErrors.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kest::test;
using namespace kest::db;

namespace {

// Everything in the folder, sub-folders included, with each file's size.
QStringList contents(const QString& folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        out.append(entry.fileName() + QLatin1Char(' ') + QString::number(entry.isDir() ? -1 : entry.size()));
        if (entry.isDir()) {
            for (const QString& inner : contents(entry.absoluteFilePath())) {
                out.append(entry.fileName() + QLatin1Char('/') + inner);
            }
        }
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(DatabaseFile, OpeningAMissingOrEmptyFileSaysSoAndMakesNothing)
{
    const struct {
        const char* name;
        bool emptyFile;
        int code;
        QString says;
    } cases[] = {
        {"missing file", false, errc::FileNotFound, "does not exist"},
        {"0-byte file", true, errc::CorruptFile, "is empty: it is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString file = folder.file("kestdata.sqlite");
        if (c.emptyFile) {
            writeFile(file, {});
        }
        const QStringList before = contents(folder.path());

        TDatabase db;
        db.SetDatabaseName("Sales");
        db.SetDirectory(folder.path());
        try {
            db.Open();
            ADD_FAILURE() << "the database opened";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains(c.says)) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains(file)) << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains("Database: Sales")) << e.Message.toStdString();
        }
        EXPECT_FALSE(db.Connected());

        // A table named by the folder's path meets the same error, not a
        // missing table in a database made empty on the spot.
        TTable t;
        t.SetDatabaseName(folder.path());
        t.SetTableName("Orders");
        expectEngineError(c.code, [&] { t.Open(); });

        EXPECT_EQ(contents(folder.path()), before);
    }
}

TEST(DatabaseFile, MakingADatabaseLeavesAFileThatIsThereAloneAndNeverAnEmptyOne)
{
    TempFolder made;
    {
        TDatabase db;
        db.SetDatabaseName("First");
        db.SetDirectory(made.path());
        db.CreateDatabase(JournalMode::Rollback);
    }
    // Made and closed with no table yet, it still opens as a database.
    EXPECT_GT(QFileInfo(made.file("kestdata.sqlite")).size(), 0);
    {
        TDatabase db;
        db.SetDatabaseName("Reopened");
        db.SetDirectory(made.path());
        db.Open();
    }
    TempFolder empty;
    writeFile(empty.file("kestdata.sqlite"), {});

    for (const TempFolder* folder : {&made, &empty}) {
        SCOPED_TRACE(folder->path().toStdString());
        QFile file(folder->file("kestdata.sqlite"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        TDatabase again;
        again.SetDatabaseName("Again");
        again.SetDirectory(folder->path());
        expectEngineError(errc::FileExists, [&] { again.CreateDatabase(JournalMode::Rollback); });
        EXPECT_FALSE(again.Connected());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

} // namespace
