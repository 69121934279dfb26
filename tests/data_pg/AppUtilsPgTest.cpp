// The work-request calculations in SQL mode: notes found by query, the
// roll-up through relationship queries, and a browse page of a view, on
// the tables of the current structure on the test server.

#include "tests/support/ScratchDatabase.h"

#include "data/routines/AppUtils.h"
#include "data/services/DataSeams.h"
#include "data/views/FilterQuery.h"
#include "data/views/FilterTable.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/TableCreator.h"

#include "data/routines/FieldRoutines.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using FieldValues = QList<std::pair<QString, QVariant>>;

class AppUtilsPg : public kest::test::ScratchDatabase {
protected:
    AppUtilsPg() : ScratchDatabase(kest::test::DbDriver::PostgreSql) {}
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        ApplySQLFieldNames();
        TMyAppUtils::InitCalcFieldLists();
        main_ = openAgain(QStringLiteral("Main"));
        kest::createCurrentTables(*main_);
        LogDatabaseName = QStringLiteral("Main");
        programState().SQLMode = true;
        programState().LoginInfo.UserID = QStringLiteral("ann");
        TMyAppUtils::InstallFilterTableHooks(nullptr);
    }
    void TearDown() override
    {
        utils_.reset();
        lookup_.Close();
        programState().SQLMode = false;
        programState().LoginInfo.UserID.clear();
        main_.reset();
    }

    void add(const QString& table, const FieldValues& values)
    {
        kest::test::insertRow(QStringLiteral("Main"), table, values);
    }

    // The view of the requests a window shows, these calculated fields shown.
    void openView(TFilterTable& view, const QStringList& shown)
    {
        lookup_.SetTableName(tblLog);
        utils_ = std::make_unique<TMyAppUtils>(nullptr, &lookup_, nullptr);
        view.SetDatabaseName("Main");
        view.SetTableName(tblLog);
        view.SetIDFieldName(fld_ID);
        view.BeforeOpen = [this, shown](TDataSet& ds) {
            utils_->PrepareDataSet(ds);
            for (const QString& name : shown) {
                ds.FieldByName(name)->SetVisible(true);
            }
        };
        view.SetActive(true);
    }

    std::unique_ptr<TDatabase> main_;
    TTable lookup_;
    std::unique_ptr<TMyAppUtils> utils_;
};

// The note lookups the program's connection to "Main" sends while this
// lives, read from the test server's log (the server logs that
// connection's statements meanwhile). Empty without the test servers'
// folder (KEST_TEST_SERVERS), whose log it reads.
class NoteQueries {
public:
    NoteQueries() : log_(qEnvironmentVariable("KEST_TEST_SERVERS"))
    {
        if (log_.isEmpty()) {
            return;
        }
        log_ += QStringLiteral("/pg.log");
        TQuery pid;
        pid.SetDatabaseName(QStringLiteral("Main"));
        pid.SetSQL(QStringLiteral("SELECT pg_backend_pid()"));
        pid.Open();
        session_ = QStringLiteral("[%1]").arg(pid.Fields(0)->AsInteger());
        pid.Close();
        from_ = QFileInfo(log_).size();
        run(QStringLiteral("SET log_statement = 'all'"));
    }
    ~NoteQueries()
    {
        if (!log_.isEmpty()) {
            run(QStringLiteral("RESET log_statement"));
        }
    }
    NoteQueries(const NoteQueries&) = delete;
    NoteQueries& operator=(const NoteQueries&) = delete;

    bool Readable() const { return !log_.isEmpty(); }
    // The statements read from the notes table so far.
    int Count() const
    {
        const QString notes = QStringLiteral(" from %1 where ").arg(tblLogCmt);
        return Count([&notes](const QString& line) { return line.contains(notes, Qt::CaseInsensitive); });
    }
    // The statements so far whose logged line Counted takes.
    int Count(const std::function<bool(const QString& line)>& Counted) const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(from_)) {
            return -1;
        }
        int count = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            count += line.contains(session_) && Counted(line) ? 1 : 0;
        }
        return count;
    }

private:
    static void run(const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Main"));
        q.SetSQL(sql);
        q.ExecSQL();
    }

    QString log_;
    QString session_;
    qint64 from_ = 0;
};

TEST_F(AppUtilsPg, NotesAndRollUpComeFromQueries)
{
    add(tblLog, {{fld_ID, 1}, {fld_Discuss_Cmt, -1}, {fld_Flag_Cmt, -2}, {fld_Est_Effort, 5.0}, {fld_Act_Effort, 1.0}});
    add(tblLog, {{fld_ID, 2}, {fld_Est_Effort, 3.0}, {fld_Act_Effort, 3.0}, {fld_Discuss_Cmt, 0}});
    add(tblLog, {{fld_ID, 3}, {fld_Est_Effort, 2.0}});
    add(tblLogCmt, {{fld_ID, 1}, {fld_COMMENT_ID, -1}, {fldLogCmt_UPDATED_BY, "bob"}});
    add(tblLogCmt, {{fld_ID, 1}, {fld_COMMENT_ID, -2}, {fldLogCmt_UPDATED_BY, "cy"}, {fld_Recipients, "Ann\r\nbob"}});
    add(tblLogCmt, {{fld_ID, 2}, {fld_COMMENT_ID, 0}, {fldLogCmt_UPDATED_BY, "bob"}});
    // 1 has child 2, which has child 3; 3 names 1 as its child too (a cycle).
    for (const auto& [parent, child] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 1}}) {
        add(tblLogRel, {{fld_ID, parent}, {fld_Relation, 2}, {fld_OTHER_ID, child}});
        add(tblLogRel, {{fld_ID, child}, {fld_Relation, 1}, {fld_OTHER_ID, parent}});
    }
    add(tblLogRel, {{fld_ID, 4}, {fld_Relation, 2}, {fld_OTHER_ID, 1}});
    TFilterTable view;
    openView(view, {fld_DISCUSS_BY, fld_Flagged_By, fld_Flag_Names, fld_Children, fld_Tot_Est_Effort, fld_Tot_Act_Effort, fld_ROOT});
    ASSERT_NE(utils_->RelateQuery, nullptr);

    const struct {
        int id;
        int discuss;
        QVariant by;
        int flag;
        QVariant flaggedBy, names;
        int children;
        double est, act;
        int root;
    } cases[] = {
        {1, 1, "bob", 1, "cy", "Ann\r\nbob", 2, 10, 4, 0},
        {2, 0, QVariant(), 0, QVariant(), QVariant(), 2, 10, 4, 0},
        {3, 0, QVariant(), 0, QVariant(), QVariant(), 2, 10, 4, 0},
    };
    const auto check = [&cases](TDataSet& ds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            ASSERT_TRUE(ds.Locate(fld_ID, c.id, {}));
            EXPECT_EQ(ds.FieldByName(fld_Discuss)->AsInteger(), c.discuss);
            EXPECT_EQ(ds.FieldByName(fld_DISCUSS_BY)->Value(), c.by);
            EXPECT_EQ(ds.FieldByName(fld_Flag)->AsInteger(), c.flag);
            EXPECT_EQ(ds.FieldByName(fld_Flagged_By)->Value(), c.flaggedBy);
            EXPECT_EQ(ds.FieldByName(fld_Flag_Names)->Value(), c.names);
            EXPECT_EQ(ds.FieldByName(fld_Children)->AsInteger(), c.children);
            EXPECT_DOUBLE_EQ(ds.FieldByName(fld_Tot_Est_Effort)->AsFloat(), c.est);
            EXPECT_DOUBLE_EQ(ds.FieldByName(fld_Tot_Act_Effort)->AsFloat(), c.act);
            EXPECT_EQ(ds.FieldByName(fld_ROOT)->AsInteger(), c.root);
        }
    };
    check(view);

    // A browse page of the view: a query made for the page, its columns
    // read before the calculated fields join them.
    view.LoadBrowsePage(10, true);
    ASSERT_NE(view.BrowseQuery, nullptr);
    EXPECT_NE(view.BrowseQuery->FindField(fld_ID), nullptr);
    check(*view.BrowseQuery);
}

TEST_F(AppUtilsPg, AReportsWalkLooksNotesUpAheadYetEachRecordGetsItsOwnAnswer)
{
    // A report's walk looks up the notes of the records ahead in one query.
    // Over several such batches each record still gets what a lookup of
    // its own gives: its discussion note found or missing, a flag note
    // naming the user or not. A record that another program changes
    // further ahead than a batch reaches is printed as changed.
    constexpr int kRequests = 160;
    const auto discussed = [](int id) { return id % 5 == 0; };
    const auto pointsToMissingNote = [](int id) { return id % 11 == 0 && id % 5 != 0; };
    const auto flagged = [](int id) { return id % 7 == 0; };
    const auto recipients = [](int id) { return id % 2 == 0 ? QStringLiteral("ann\r\nbob") : QStringLiteral("cy"); };
    for (int id = 1; id <= kRequests; ++id) {
        add(tblLog, {{fld_ID, id},
                     {fld_Discuss_Cmt, discussed(id) || pointsToMissingNote(id) ? -1 : 0},
                     {fld_Flag_Cmt, flagged(id) ? -2 : 0}});
        if (discussed(id)) {
            add(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, -1}, {fldLogCmt_UPDATED_BY, "bob"}});
        }
        if (flagged(id)) {
            add(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, -2}, {fldLogCmt_UPDATED_BY, "cy"}, {fld_Recipients, recipients(id)}});
        }
    }
    TFilterTable view;
    openView(view, {fld_DISCUSS_BY, fld_Flagged_By, fld_Flag_Names});

    // Changed by another program once the walk has begun: far beyond the
    // first batch and the page read behind it.
    constexpr int kChanged = 151;
    ASSERT_FALSE(discussed(kChanged) || pointsToMissingNote(kChanged));
    auto other = openAgain(QStringLiteral("Other"));
    view.SetWalksAhead(true);
    int n = 0;
    for (view.First(); !view.Eof(); view.Next()) {
        const int id = view.FieldByName(fld_ID)->AsInteger();
        SCOPED_TRACE(id);
        ASSERT_EQ(id, ++n);
        const bool changed = id == kChanged;
        const bool on = discussed(id) || changed;
        EXPECT_EQ(view.FieldByName(fld_Discuss)->AsInteger(), on ? 1 : 0);
        EXPECT_EQ(view.FieldByName(fld_DISCUSS_BY)->Value(), on ? QVariant(changed ? "dee" : "bob") : QVariant());
        EXPECT_EQ(view.FieldByName(fld_Flag)->AsInteger(), flagged(id) && id % 2 == 0 ? 1 : 0);
        EXPECT_EQ(view.FieldByName(fld_Flagged_By)->Value(), flagged(id) ? QVariant("cy") : QVariant());
        EXPECT_EQ(view.FieldByName(fld_Flag_Names)->Value(), flagged(id) ? QVariant(recipients(id)) : QVariant());
        if (id == 1) {
            kest::test::insertRow(QStringLiteral("Other"), tblLogCmt,
                                  {{fld_ID, kChanged}, {fld_COMMENT_ID, -1}, {fldLogCmt_UPDATED_BY, "dee"}});
            TQuery mark;
            mark.SetDatabaseName(QStringLiteral("Other"));
            mark.SetSQL(QStringLiteral("UPDATE %1 SET %2 = -1 WHERE %3 = %4").arg(tblLog, fld_Discuss_Cmt, fld_ID).arg(kChanged));
            mark.ExecSQL();
        }
    }
    view.SetWalksAhead(false);
    EXPECT_EQ(n, kRequests);
}

TEST_F(AppUtilsPg, NotesLookedUpAheadServeOnlyTheWalkTheyWereReadFor)
{
    // A walk that stops early leaves answers it read ahead unused; a later
    // walk looks again, and finds a note removed meanwhile gone.
    for (int id = 1; id <= 10; ++id) {
        add(tblLog, {{fld_ID, id}, {fld_Discuss_Cmt, -1}});
        add(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, -1}, {fldLogCmt_UPDATED_BY, "bob"}});
    }
    TFilterTable view;
    openView(view, {fld_DISCUSS_BY});
    view.SetWalksAhead(true);
    view.First();
    view.Next();
    ASSERT_EQ(view.FieldByName(fld_ID)->AsInteger(), 2);
    EXPECT_EQ(view.FieldByName(fld_Discuss)->AsInteger(), 1);
    view.SetWalksAhead(false);

    auto other = openAgain(QStringLiteral("Other"));
    TQuery remove;
    remove.SetDatabaseName(QStringLiteral("Other"));
    remove.SetSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = 5").arg(tblLogCmt, fld_ID));
    remove.ExecSQL();

    view.SetWalksAhead(true);
    ASSERT_TRUE(view.Locate(fld_ID, 5, {}));
    EXPECT_EQ(view.FieldByName(fld_Discuss)->AsInteger(), 0);
    EXPECT_EQ(view.FieldByName(fld_DISCUSS_BY)->Value(), QVariant());
    view.Next();
    EXPECT_EQ(view.FieldByName(fld_Discuss)->AsInteger(), 1);
    view.SetWalksAhead(false);
}

TEST_F(AppUtilsPg, AReportsWalkQueriesEachBatchOfNotesOnce)
{
    // Every request has a discussion and a flag note: the batch read for a
    // record's first note holds its second too, so each batch is one query.
    constexpr int kRequests = 160;
    for (int id = 1; id <= kRequests; ++id) {
        add(tblLog, {{fld_ID, id}, {fld_Discuss_Cmt, -1}, {fld_Flag_Cmt, -2}});
        add(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, -1}, {fldLogCmt_UPDATED_BY, "bob"}});
        add(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, -2}, {fldLogCmt_UPDATED_BY, "cy"}, {fld_Recipients, "ann"}});
    }
    TFilterTable view;
    openView(view, {fld_DISCUSS_BY, fld_Flagged_By});
    const NoteQueries queries;
    if (!queries.Readable()) {
        GTEST_SKIP() << "no test servers' folder (KEST_TEST_SERVERS) to read the server's log from";
    }
    view.SetWalksAhead(true);
    view.First();
    for (int id = 1; id <= kRequests; ++id) {
        if (id > 1) {
            view.Next();
        }
        ASSERT_EQ(view.FieldByName(fld_ID)->AsInteger(), id);
        ASSERT_EQ(view.FieldByName(fld_DISCUSS_BY)->Value(), QVariant("bob"));
        ASSERT_EQ(view.FieldByName(fld_Flagged_By)->Value(), QVariant("cy"));
    }
    view.SetWalksAhead(false);
    // A batch holds the record looked up and the 48 after it.
    EXPECT_EQ(queries.Count(), (kRequests + 48) / 49);
}

TEST_F(AppUtilsPg, AnExportLooksNotesUpAPageAtATimeAndGivesEachRequestItsOwn)
{
    // An export reads its rows a page at a time and looks the notes of the
    // page's rows up in one query, whether the view is sorted on a field
    // whose order is not the requests' numbers or not; yet each line shows
    // the notes of its own request. Who discussed and who was flagged name
    // the request.
    constexpr int kRequests = 300;
    const auto discussed = [](int id) { return id % 3 != 0; };
    const auto pointsToMissingNote = [](int id) { return id % 3 == 0 && id % 2 == 0; };
    const auto flagged = [](int id) { return id % 4 != 1; };
    const auto titleOrder = [](int id) { return (id * 137) % kRequests; };
    for (int id = 1; id <= kRequests; ++id) {
        add(tblLog, {{fld_ID, id},
                     {fld_Title, QStringLiteral("T%1").arg(titleOrder(id), 3, 10, QLatin1Char('0'))},
                     {fld_Discuss_Cmt, discussed(id) || pointsToMissingNote(id) ? -1 : 0},
                     {fld_Flag_Cmt, flagged(id) ? -2 : 0}});
        if (discussed(id)) {
            add(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, -1}, {fldLogCmt_UPDATED_BY, QStringLiteral("u%1").arg(id)}});
        }
        if (flagged(id)) {
            add(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, -2}, {fld_Recipients, QStringLiteral("r%1").arg(id)}});
        }
    }
    const struct {
        const char* name;
        bool sorted;
    } cases[] = {{"sorted on the title", true}, {"in the requests' order", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable view;
        openView(view, {});
        const QStringList shown{fld_ID, fld_DISCUSS_BY, fld_Flag_Names};
        for (int i = 0; i < view.FieldCount(); ++i) {
            view.Fields(i)->SetVisible(shown.contains(view.Fields(i)->FieldName()));
        }
        if (c.sorted) {
            view.Sorts << fld_Title;
            view.SetSortOrFilter(true);
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("requests.csv"));
        int queried = 0;
        int lean = 0;
        int whole = 0;
        {
            const NoteQueries queries;
            if (!queries.Readable()) {
                GTEST_SKIP() << "no test servers' folder (KEST_TEST_SERVERS) to read the server's log from";
            }
            ASSERT_TRUE(ExportCSVFile(view, path));
            queried = queries.Count();
            // The reads of many requests at once (by place, or by the sorted
            // list's IDs), with a request's long texts or without them.
            const auto many = [](const QString& line) {
                return line.contains(QStringLiteral(" from %1 ").arg(tblLog), Qt::CaseInsensitive)
                    && (line.contains(QStringLiteral(" OFFSET "), Qt::CaseInsensitive) || line.contains(QStringLiteral(" IN (")));
            };
            whole = queries.Count(
                [&many](const QString& line) { return many(line) && line.contains(fld_DESCRIPTION, Qt::CaseInsensitive); });
            lean = queries.Count([&many](const QString& line) { return many(line); }) - whole;
        }
        // The export's page reads the columns its lines are made from, not
        // the request's long texts; a read of the whole records is the
        // window's own, whose record is put back after the export.
        EXPECT_EQ(lean, 1);
        EXPECT_LE(whole, 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_EQ(lines.size(), 1 + kRequests + 1) << "a header, the requests and the empty end";
        QList<int> order;
        for (qsizetype i = 1; i <= kRequests; ++i) {
            const QList<QByteArray> cells = lines[i].trimmed().split(',');
            ASSERT_EQ(cells.size(), 3) << lines[i].constData();
            const int id = cells[0].toInt();
            SCOPED_TRACE(id);
            order.append(c.sorted ? titleOrder(id) : id);
            EXPECT_EQ(cells[1], QStringLiteral("\"%1\"").arg(discussed(id) ? QStringLiteral("u%1").arg(id) : QString()).toUtf8());
            EXPECT_EQ(cells[2], QStringLiteral("\"%1\"").arg(flagged(id) ? QStringLiteral("r%1").arg(id) : QString()).toUtf8());
        }
        EXPECT_TRUE(std::is_sorted(order.cbegin(), order.cend())) << "the lines follow the view's order";
        // One query for the page (the 250 requests that point to notes
        // looked up one for each 49 made six); and the two of the window's
        // record, put back after the export and worked out again.
        EXPECT_LE(queried, 1 + 2);
        EXPECT_GT(queried, 0);
    }
}

} // namespace
