// Opening a view over a long range, as the program opens a tab on each
// server (SQL mode's browse pages on PostgreSQL, the table's own pages on
// the shared directory): the count of a range whose field may be blank,
// the first screen, then far screens, positions, Ctrl+End and moves back,
// each against the same range read by an independent query. On the
// server, what the opening sent: the count alone, the places a far jump
// walks from read by the first far jump and kept for the next.

#include "FilterTableFixture.h"

#include "data/views/FilterNavigation.h"
#include "data/views/RecordReader.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QFileInfo>

namespace kest::test {
namespace {

constexpr int kRows = 97;
constexpr int kSpacing = 8;
constexpr int kScreen = 10;

class ViewOpening : public RankedFixture {
protected:
    void SetUp() override
    {
        RankedFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Blanks (null and empty) and values of either case, some past "Z".
        const QVariant values[] = {QVariant(), "-", "1", "a", "B", "z", "ZZ", "b", "Z", "A", QVariant()};
        QList<QVariantList> rows;
        for (int id = 1; id <= kRows; ++id) {
            rows.append({id, values[id * 7 % std::size(values)]});
        }
        fillRanked(rows);
    }

    // The view as the program opens a tab on this server.
    void openView(TFilterTable& t, const QString& range)
    {
        t.SetAnchorSpacing(kSpacing);
        t.SetDatabaseName("Work");
        t.SetTableName("Ranked");
        t.SetIndexName("PriIdx");
        if (!range.isEmpty()) {
            t.Range = QStringList{range};
            t.SetRangeActive(true);
        }
        t.SetActive(true);
        t.SetUseQuery(!isStandard());
    }

    // The IDs of the rows Where takes, blanks first (null, then empty),
    // then without regard to case, then by ID.
    QList<int> expectedIds(const QString& where)
    {
        TQuery q;
        q.SetDatabaseName("Work");
        q.SetSQL(QStringLiteral("SELECT ID FROM Ranked WHERE %1 "
                                "ORDER BY CASE WHEN Pri IS NULL THEN 0 ELSE 1 END, lower(Pri), ID")
                     .arg(where));
        q.Open();
        QList<int> ids;
        for (; !q.Eof(); q.Next()) {
            ids << q.Fields(0)->AsInteger();
        }
        return ids;
    }

    // The record the view stands on.
    int current(TFilterTable& t) const
    {
        return isStandard() ? t.FieldByName("ID")->AsInteger() : t.BrowseID.toInt();
    }
};
KEST_ON_EVERY_DRIVER(ViewOpening);

struct RangeCase {
    const char* name;
    const char* range;   // the view's range line; empty for none
    const char* where;   // the same rows for the independent query
};

const RangeCase kRanges[] = {
    {"blanks to Z, as the open requests", "Pri==Z", "Pri IS NULL OR lower(Pri) <= 'z'"},
    {"from a value to Z", "Pri=1=Z", "lower(Pri) >= '1' AND lower(Pri) <= 'z'"},
    {"one value, either case", "Pri=b=b", "lower(Pri) = 'b'"},
    {"the whole table", "", "1 = 1"},
};

TEST_P(ViewOpening, ARangeWithBlanksCountsEachOfItsRowsOnce)
{
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.name);
        TFilterTable t;
        openView(t, QString::fromLatin1(c.range));
        EXPECT_EQ(t.RecNum(), expectedIds(QString::fromLatin1(c.where)).size());
    }
}

// A view that knows only its count and first screen: every far screen and
// position is the range's, from a far jump (the scroll bar) and Ctrl+End
// back to rows near the start, the blanks among them.
TEST_P(ViewOpening, FarJumpsAfterTheOpeningLandOnTheRangesRows)
{
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.name);
        const QList<int> ids = expectedIds(QString::fromLatin1(c.where));
        const int total = int(ids.size());
        TFilterTable t;
        openView(t, QString::fromLatin1(c.range));
        TRowDisplay display;
        TRecordReader reader(t, display);
        int idCell = 0;
        for (TField* f : reader.VisibleFields()) {
            if (f->FieldName().compare("ID", Qt::CaseInsensitive) == 0) {
                break;
            }
            ++idCell;
        }
        auto screen = [&](int first) {
            QList<int> shown;
            for (const TGridRow& r : reader.ReadRows(first, kScreen)) {
                shown << r.Cells.value(idCell).toInt();
            }
            return shown;
        };
        ASSERT_EQ(screen(0), ids.mid(0, kScreen)) << "the first screen";
        ASSERT_EQ(t.RecNum(), total);
        for (const int first : {total / 2, total * 3 / 4, total - kScreen, total / 4, kScreen + 1, 1}) {
            if (first >= 0 && first < total) {
                EXPECT_EQ(screen(first), ids.mid(first, kScreen)) << "the screen from row " << first;
            }
        }
        for (const int row : {total * 2 / 3, total - 1, total / 3, 0}) {
            if (row < total) {
                ASSERT_TRUE(GotoViewRow(t, row));
                EXPECT_EQ(current(t), ids[row]) << "row " << row;
            }
        }
        LastRec(t);
        EXPECT_EQ(current(t), ids.last()) << "Ctrl+End";
        if (total > kSpacing * 3) {
            MoveRecBy(t, -kSpacing * 3);
            EXPECT_EQ(current(t), ids[total - 1 - kSpacing * 3]) << "back from the last";
        }
    }
}

// The statements of the database's session that name the table, from the
// test server's log, which keeps every statement while this lives. Its own
// SET counts as a write (the view's counts taken after it hold), so it is
// sent once, before the view opens; each phase is told by where the log
// stood (a session writes its log lines as it runs the statements).
class SentStatements {
public:
    SentStatements()
    {
        log_ = qEnvironmentVariable("KEST_TEST_SERVERS");
        if (log_.isEmpty()) {
            return;
        }
        log_ += QStringLiteral("/pg.log");
        TQuery pid;
        pid.SetDatabaseName("Work");
        pid.SetSQL("SELECT pg_backend_pid()");
        pid.Open();
        session_ = QStringLiteral("[%1]").arg(pid.Fields(0)->AsInteger());
        run("SET log_statement = 'all'");
    }
    ~SentStatements()
    {
        if (Readable()) {
            run("RESET log_statement");
        }
    }
    SentStatements(const SentStatements&) = delete;
    SentStatements& operator=(const SentStatements&) = delete;

    bool Readable() const { return !log_.isEmpty(); }

    // The statements (first lines only) sent while Act ran.
    QStringList During(const std::function<void()>& Act) const
    {
        const qint64 from = QFileInfo(log_).size();
        Act();
        QFile file(log_);
        QStringList sent;
        if (!file.open(QIODevice::ReadOnly) || !file.seek(from)) {
            return sent;
        }
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            const qsizetype logged = line.indexOf(QLatin1String(" LOG:  "));
            const qsizetype text = line.indexOf(QLatin1String(": "), logged + 7);
            if (line.contains(session_) && logged > 0 && text > 0) {
                const QString statement = line.mid(text + 2).trimmed();
                if (statement.contains(QLatin1String("ranked"), Qt::CaseInsensitive)) {
                    sent << statement;
                }
            }
        }
        return sent;
    }

private:
    static void run(const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName("Work");
        q.SetSQL(sql);
        q.ExecSQL();
    }

    QString log_;
    QString session_;
};

QStringList containing(const QStringList& statements, const QString& part)
{
    return statements.filter(part, Qt::CaseInsensitive);
}

// Opening costs the count: the first screen and the count, and no pass
// over the range for the places a far jump needs. The first far jump reads
// them once; the jumps after it walk from them.
TEST_P(ViewOpening, OpeningReadsTheCountAloneAndTheFirstFarJumpTheAnchors)
{
    if (isStandard()) {
        GTEST_SKIP() << "the shared directory's statements are in no server's log";
    }
    SentStatements log;
    if (!log.Readable()) {
        GTEST_SKIP() << "the test servers' folder (KEST_TEST_SERVERS) holds the server's log";
    }
    TFilterTable t;
    openView(t, "Pri==Z");
    TRowDisplay display;
    TRecordReader reader(t, display);
    const QStringList opening = log.During([&] {
        reader.ReadRows(0, kScreen);
        t.RecNum();
    });
    const QString all = opening.join(QLatin1Char('\n'));
    EXPECT_TRUE(containing(opening, "row_number").isEmpty()) << all.toStdString();
    // The range counted whole once; a count that stops at the screen may come before it.
    EXPECT_EQ(containing(opening, "count(").size() - containing(opening, "bounded").size(), 1) << all.toStdString();

    const int total = t.RecNum();
    const QStringList firstJump = log.During([&] { reader.ReadRows(total / 2, kScreen); });
    EXPECT_EQ(containing(firstJump, "row_number").size(), 1) << firstJump.join(QLatin1Char('\n')).toStdString();
    const QStringList nextJumps = log.During([&] {
        reader.ReadRows(total / 3, kScreen);
        GotoViewRow(t, total * 2 / 3);
    });
    EXPECT_TRUE(containing(nextJumps, "row_number").isEmpty()) << nextJumps.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(containing(nextJumps, "count(").isEmpty()) << "the count holds";
}

} // namespace
} // namespace kest::test
