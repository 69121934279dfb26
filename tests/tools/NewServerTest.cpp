#include "tools/DemoData.h"
#include "tools/NewServer.h"

#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableCreator.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <optional>

using namespace kest::tools;

namespace {

class NewServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        useColumnNames();
    }
    void TearDown() override
    {
        database_.reset();
    }

    QString server() const { return QDir(folder_.path()).filePath(QStringLiteral("Server")); }

    // Opens the made database under the alias "Made".
    TDatabase& open()
    {
        database_ = std::make_unique<TDatabase>();
        database_->SetDatabaseName(QStringLiteral("Made"));
        database_->SetDirectory(QDir(server()).filePath(DatabaseFolder));
        database_->Open();
        return *database_;
    }

    // The rows of a query, each as its values joined by "|".
    QStringList rows(const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Made"));
        q.SetSQL(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i) {
                values.append(q.Fields(i)->AsString());
            }
            out.append(values.join(u'|'));
        }
        return out;
    }
    int count(const QString& sql) { return rows(sql).value(0).toInt(); }

    kest::test::TempFolder folder_;
    std::unique_ptr<TDatabase> database_;
};

} // namespace

// A new server directory: settings at the current level, every table in the
// structure in code and, apart from the lookups of a new site, empty.
TEST_F(NewServer, MadeDirectoryOpensWithEveryTableAsDeclared)
{
    makeServerDirectory({server()});

    TIniMemo ini(QDir(server()).filePath(SettingsFile));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("DatabaseLevel"), 0), 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("DatabasePath")), DatabaseFolder);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Settings"), QStringLiteral("UseSQL"), true));
    QStringList columns;
    ini.ReadSection(tblLog + QStringLiteral(":DefaultColumns"), columns);
    EXPECT_EQ(columns, DefaultLogColumns());
    TIniMemo tabs(QDir(server()).filePath(TabProfileFile));
    EXPECT_EQ(tabs.ReadInteger(QStringLiteral("Tabs"), QStringLiteral("Count"), 0), 2);
    // Each template names fields the work-request table has, in column form.
    const kest::TableSpec log = kest::currentStructure(tblLog);
    const QRegularExpression token(QStringLiteral("\\[([A-Za-z0-9_]+)(?:!Label)?\\]"));
    for (const char* name : {"Default.htm", "Default.txt", "Default.rtf"}) {
        QFile file(QDir(server()).filePath(PrintTemplateFolder + u'/' + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QString content = QString::fromUtf8(file.readAll());
        int tokens = 0;
        for (const QRegularExpressionMatch& m : token.globalMatch(content)) {
            EXPECT_NE(log.field(m.captured(1)), nullptr) << name << ": " << m.captured(1).toStdString();
            ++tokens;
        }
        EXPECT_GT(tokens, 0) << name;
    }

    open();
    const QSet<QString> withRows{tblStatus, tblPriority, tblReqType, tblRules};
    for (const QString& table : kest::structuredTables()) {
        SCOPED_TRACE(table.toStdString());
        const kest::TableSpec tableSpec = kest::currentStructure(table);
        TTable t;
        t.SetDatabaseName(QStringLiteral("Made"));
        t.SetTableName(table);
        t.UpdateFieldDefs();
        t.UpdateIndexDefs();
        EXPECT_TRUE(t.FieldDefs() == kest::engineFieldDefs(tableSpec));
        EXPECT_EQ(t.IndexDefs().Count(), tableSpec.Indexes.size());
        const TIndexDefs expected = kest::engineIndexDefs(tableSpec);
        for (int i = 0; i < expected.Count(); ++i) {
            const int at = t.IndexDefs().IndexOf(expected.Items(i).Name());
            ASSERT_GE(at, 0);
            EXPECT_TRUE(t.IndexDefs().Items(at) == expected.Items(i)) << expected.Items(i).Name().toStdString();
        }
        t.Open();
        EXPECT_EQ(t.RecordCount() > 0, withRows.contains(table));
    }
}

// The lookups a new site starts with: states with their actions (one that
// closes), priorities with one sorting after the open range, request types.
TEST_F(NewServer, NewSiteHasItsLookupValues)
{
    makeServerDirectory({server()});
    open();
    QStringList states;
    for (const StateValue& s : defaultStates()) {
        states.append(s.Name + u'|' + QString::number(s.Action));
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4").arg(fld_STATUS, fld_Action, tblStatus, fldSort_)),
              states);
    EXPECT_TRUE(states.contains(QStringLiteral("Closed|1")));
    const QStringList priorities =
        rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(fld_PRIORITY, tblPriority, fldSort_));
    EXPECT_EQ(priorities, defaultPriorities());
    EXPECT_GT(priorities.last(), QStringLiteral("Z"));
    for (qsizetype i = 0; i + 1 < priorities.size(); ++i) {
        EXPECT_LT(priorities[i], QStringLiteral("Z"));
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(fld_Req_Type, tblReqType, fldSort_)),
              defaultRequestTypes());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tblPeople)), 0);
    // The fields whose lookup tables the program fixes are linked to them.
    EXPECT_EQ(rows(QStringLiteral("SELECT %1 || '.' || %2 || '=' || %3 FROM %4 ORDER BY %2")
                       .arg(fldTableName, fldFieldName, fldLookupTab, tblRules)),
              (QStringList{QStringLiteral("LOG.") + fld_AUTHOR.toUpper() + QStringLiteral("=People"),
                           QStringLiteral("LOG.") + fld_CLOSED_BY.toUpper() + QStringLiteral("=People"),
                           QStringLiteral("LOG.") + fld_CO_OWNER.toUpper() + QStringLiteral("=People"),
                           QStringLiteral("LOG.") + fld_Ext_Status.toUpper() + QStringLiteral("=ExtStat"),
                           QStringLiteral("LOG.") + fld_OWNER.toUpper() + QStringLiteral("=People"),
                           QStringLiteral("LOG.") + fld_PRIORITY.toUpper() + QStringLiteral("=Priority")}));
}

// Only a new or empty folder becomes a server directory; a refused one is
// left as it was, a failed one is not left half made.
TEST_F(NewServer, RefusesFolderThatIsNotEmpty)
{
    QDir().mkpath(server());
    QFile keep(QDir(server()).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    try {
        makeServerDirectory({server()});
        FAIL() << "expected a refusal";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("is not empty"))) << e.Message.toStdString();
    }
    EXPECT_EQ(QDir(server()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"notes.txt"});

    // An existing empty folder is fine.
    const QString empty = QDir(folder_.path()).filePath(QStringLiteral("Empty"));
    QDir().mkpath(empty);
    EXPECT_NO_THROW(makeServerDirectory({empty}));
    EXPECT_TRUE(QFile::exists(QDir(empty).filePath(SettingsFile)));
}

// A small demo set still covers every owner, state, priority, project and
// a spread of dates; notes, relationships and change rows belong to
// existing requests and agree with the requests that point at them.
TEST_F(NewServer, DemoDataHasThePromisedSpread)
{
    NewServerOptions options{server(), 400, 7};
    makeServerDirectory(options);
    open();
    const QString log = tblLog;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(log)), 400);
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tblPeople)), 5);

    struct Spread {
        const char* what;
        QString sql;
        int atLeast;
    };
    const Spread spreads[] = {
        {"owners", QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(fld_OWNER, log), 5},
        {"states", QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(fld_STATUS, log), int(defaultStates().size())},
        {"priorities", QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(fld_PRIORITY, log),
         int(defaultPriorities().size())},
        {"projects", QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(fld_Project, log), 6},
        {"request types", QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(fld_Req_Type, log),
         int(defaultRequestTypes().size())},
        {"months opened", QStringLiteral("SELECT COUNT(DISTINCT substr(%1, 1, 7)) FROM %2").arg(fld_OPEN_DATE, log), 24},
    };
    for (const Spread& s : spreads) {
        EXPECT_GE(count(s.sql), s.atLeast) << s.what;
    }

    // Every owner and state is a known one; closed requests carry their close
    // data and the closed priority, open ones none of it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 NOT IN (SELECT %3 FROM %4)")
                        .arg(log, fld_OWNER, fld_Name, tblPeople)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 l JOIN %2 s ON s.%3 = l.%3 WHERE (s.%4 = 1) <> "
                                   "(l.%5 IS NOT NULL AND l.%6 IS NOT NULL AND l.%7 > 'Z')")
                        .arg(log, tblStatus, fld_STATUS, fld_Action, fld_CLOSE_DATE, fld_CLOSED_BY, fld_PRIORITY)),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > %3").arg(log, fld_OPEN_DATE, fld_CLOSE_DATE)), 0);

    // The demo's lookup fields are linked to their tables, and every value
    // the requests hold is in its table: opening one asks about nothing.
    for (const auto& [field, table] : {std::pair{&fld_PRIORITY, &tblPriority}, std::pair{&fld_STATUS, &tblStatus},
                                       std::pair{&fld_Project, &tblProject}, std::pair{&fld_Req_Type, &tblReqType}}) {
        SCOPED_TRACE(field->toStdString());
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'LOG' AND %4 = '%5'")
                           .arg(fldLookupTab, tblRules, fldTableName, fldFieldName, field->toUpper())),
                  QStringList{*table});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 <> '' AND %2 NOT IN (SELECT %2 FROM %3)")
                            .arg(log, *field, *table)),
                  0);
    }

    // Notes: numbered per request -1, -2, ... from the oldest, and the
    // request's discuss and flag markers name its notes.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tblLogCmt)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM %2 GROUP BY %1 "
                                   "HAVING MIN(%3) <> -COUNT(*) OR MAX(%3) <> -1 OR COUNT(DISTINCT %3) <> COUNT(*))")
                        .arg(fld_ID, tblLogCmt, fld_COMMENT_ID)),
              0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 < -1").arg(tblLogCmt, fld_COMMENT_ID)), 0)
        << "some request has more than one note";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 l WHERE l.%2 <> 0 AND NOT EXISTS (SELECT 1 FROM %3 c "
                                   "WHERE c.%4 = l.%4 AND c.%5 = l.%2 AND c.%6 = 1)")
                        .arg(log, fld_Discuss_Cmt, tblLogCmt, fld_ID, fld_COMMENT_ID, fld_Comment_Type)),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 l WHERE l.%2 <> 0 AND NOT EXISTS (SELECT 1 FROM %3 c "
                                   "WHERE c.%4 = l.%4 AND c.%5 = l.%2 AND c.%6 = 100)")
                        .arg(log, fld_Flag_Cmt, tblLogCmt, fld_ID, fld_COMMENT_ID, fld_Comment_Type)),
              0);

    // Relationships come in pairs: a parent row one way, a child row back.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tblLogRel)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 r WHERE NOT EXISTS (SELECT 1 FROM %1 b WHERE b.%2 = r.%3 "
                                   "AND b.%3 = r.%2 AND b.%4 = 3 - r.%4)")
                        .arg(tblLogRel, fld_ID, fld_OTHER_ID, fld_Relation)),
              0);

    // The rows read back through the engine's fields with their types.
    TTable requests;
    requests.SetDatabaseName(QStringLiteral("Made"));
    requests.SetTableName(tblLog);
    requests.Open();
    ASSERT_TRUE(requests.FindKey({1}));
    EXPECT_TRUE(requests.FieldByName(fld_CREATE_DATE)->Value().toDateTime().isValid());
    EXPECT_GT(requests.FieldByName(fld_Est_Effort)->Value().toDouble(), 0.0);
    EXPECT_FALSE(requests.FieldByName(fld_DESCRIPTION)->AsString().isEmpty());
    requests.Close();

    // Every request has its creation change row; changed ones one more.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 l WHERE NOT EXISTS (SELECT 1 FROM %2 c WHERE c.%3 = l.%3)")
                        .arg(log, tblLogChg, fld_ID)),
              0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tblLogChg)), 400);
    EXPECT_TRUE(rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 1").arg(fld_Change_Info, tblLogChg, fld_Change_Id))
                    .value(0)
                    .startsWith(QStringLiteral("[Log.Edits]")));
}

// The same seed gives the same data, so demos and benchmarks repeat.
TEST_F(NewServer, DemoDataRepeatsForOneSeed)
{
    const QString other = QDir(folder_.path()).filePath(QStringLiteral("Other"));
    makeServerDirectory({server(), 50, 3});
    makeServerDirectory({other, 50, 3});
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1").arg(fld_ID, fld_OWNER, fld_STATUS, fld_Title, tblLog);
    open();
    const QStringList first = rows(sql);
    database_.reset();
    database_ = std::make_unique<TDatabase>();
    database_->SetDatabaseName(QStringLiteral("Made"));
    database_->SetDirectory(QDir(other).filePath(DatabaseFolder));
    database_->Open();
    EXPECT_EQ(rows(sql).size(), 50);
    EXPECT_EQ(rows(sql), first);
}

// The database keeps the journal mode the site asks for: a rollback journal
// unless a write-ahead log is asked for, and never a write-ahead log on a
// network file system, where the tool refuses and leaves nothing behind.
TEST_F(NewServer, MakesTheDatabaseInTheJournalModeAskedFor)
{
    using kest::db::JournalMode;
    using kest::db::SqliteConnection;
    const struct {
        const char* name;
        std::optional<JournalMode> asked; // none: the default
        bool network;
        QString mode; // empty: refused
    } cases[] = {
        {"default, local disk", std::nullopt, false, "delete"},
        {"default, network file system", std::nullopt, true, "delete"},
        {"write-ahead, local disk", JournalMode::WriteAhead, false, "wal"},
        {"write-ahead, network file system", JournalMode::WriteAhead, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewServerOptions options{server()};
        if (c.asked) {
            options.Journal = *c.asked;
        }
        if (c.network) {
            SqliteConnection::setNetworkProbe([](const QString&) { return true; });
        }
        if (c.mode.isEmpty()) {
            try {
                makeServerDirectory(options);
                ADD_FAILURE() << "a write-ahead log was made on a network file system";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message.contains(QStringLiteral("write-ahead log"))) << e.Message.toStdString();
            }
            EXPECT_FALSE(QDir(server()).exists());
        } else {
            makeServerDirectory(options);
            EXPECT_EQ(dynamic_cast<SqliteConnection&>(open().connection()).journalMode(), c.mode);
        }
        SqliteConnection::setNetworkProbe(nullptr);
        database_.reset();
        QDir(server()).removeRecursively();
    }
}

// The program's --journal option: "rollback" by default, "wal" on request,
// anything else refused before a folder is made.
TEST_F(NewServer, ProgramTakesTheJournalOption)
{
    const struct {
        QStringList args;
        int exitCode;
        QString mode;
    } cases[] = {
        {{}, 0, "delete"},
        {{"--journal", "wal"}, 0, "wal"},
        {{"--journal", "rollback"}, 0, "delete"},
        {{"--journal", "memory"}, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess tool;
        tool.start(QStringLiteral(KEST_NEWSERVER), c.args + QStringList{server()});
        ASSERT_TRUE(tool.waitForFinished(120000));
        EXPECT_EQ(tool.exitCode(), c.exitCode) << tool.readAllStandardError().toStdString();
        if (c.mode.isEmpty()) {
            EXPECT_FALSE(QDir(server()).exists());
            continue;
        }
        EXPECT_EQ(dynamic_cast<kest::db::SqliteConnection&>(open().connection()).journalMode(), c.mode);
        database_.reset();
        QDir(server()).removeRecursively();
    }
}
