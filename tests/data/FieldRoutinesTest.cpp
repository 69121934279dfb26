#include "tests/data/FilterTableFixture.h"
#include "tests/support/ScratchDatabase.h"
#include "platform/db/Field.h"

#include "data/views/FilterNavigation.h"
#include "data/routines/FieldRoutines.h"
#include "data/tables/KestDB.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

namespace {

QByteArray golden(const QString& name)
{
    QFile f(QStringLiteral(KEST_GOLDEN_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FieldRoutines : public kest::test::ScratchDatabase {
protected:
    FieldRoutines()
    {
        createTable("Items", {{"Name", ftString, 40},
                              {"Count", ftInteger},
                              {"Notes", ftMemo},
                              {"Price", ftCurrency},
                              {"Done", ftBoolean},
                              {"Due", ftDate},
                              {"Stamp", ftDateTime},
                              {"Secret", ftString, 10}});
    }
    TTable& items()
    {
        TTable& t = table("Items");
        t.Open();
        t.FieldByName("Secret")->SetVisible(false);
        return t;
    }
};

TEST_F(FieldRoutines, CsvExportMatchesGoldenFiles)
{
    TTable& empty = items();
    const QString emptyPath = folder_.file("empty.csv");
    EXPECT_TRUE(ExportCSVFile(empty, emptyPath));
    EXPECT_EQ(contents(emptyPath), golden("export-empty.csv"));
    empty.Close();

    fill("Items", {{"He said \"hi\"", 3, "memo text, with \"quotes\"", 12.5, true, QDate(2026, 12, 14),
                    QDateTime(QDate(2026, 12, 14), QTime(9, 30)), "x"},
                   {"a, b", -1, QVariant(), QVariant(), false, QVariant(), QVariant(), "y"},
                   {"line one\r\nline two", QVariant(), "m", QVariant(), QVariant(), QVariant(), QVariant(), "z"}});
    TTable& t = items();
    const QString path = folder_.file("items.csv");
    EXPECT_TRUE(ExportCSVFile(t, path));
    EXPECT_EQ(contents(path), golden("export.csv"));
}

// Whole numbers leave as people write them (an ID of 100000 is "100000",
// not the shorter "1e+05"), integers and floats alike; only magnitudes
// beyond the positional range go exponential.
TEST_F(FieldRoutines, CsvExportWritesWholeNumbersPositionally)
{
    struct Case {
        QVariant count;
        double value;
        const char* line;
    };
    const Case cases[] = {
        {100000, 100000.0, "100000,100000"},
        {2147483647, 1e20, "2147483647,100000000000000000000"},
        {-1000000, -2.5e-7, "-1000000,-0.00000025"},
        {0, 1e21, "0,1e+21"},
        {QVariant(), 1e-8, ",1e-08"},
    };
    createTable("Wholes", {{"Count", ftInteger}, {"Value", ftFloat}});
    QList<QVariantList> rows;
    for (const Case& c : cases) {
        rows.append({c.count, c.value});
    }
    fill("Wholes", rows);
    TTable& t = table("Wholes");
    t.Open();
    const QString path = folder_.file("wholes.csv");
    ASSERT_TRUE(ExportCSVFile(t, path));
    const QList<QByteArray> lines = contents(path).split('\n');
    ASSERT_GE(lines.size(), 1 + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(lines[i + 1].trimmed(), QByteArray(cases[i].line));
    }
}

// Floating-point values leave in full although the grid shows them
// rounded to two digits; Python's csv module reads the file back.
TEST_F(FieldRoutines, CsvExportWritesFloatingPointValuesInFull)
{
    const QList<double> values{19.5, 123.4, 1234567.0, 0.1, -2.5e-7, 1.0 / 3.0, 0.0};
    createTable("Measures", {{"Label", ftString, 10}, {"Value", ftFloat}});
    QList<QVariantList> rows;
    for (int i = 0; i < values.size(); ++i) {
        rows.append({QString::number(i), values[i]});
    }
    rows.append({QStringLiteral("none"), QVariant()});
    fill("Measures", rows);
    TTable& t = table("Measures");
    t.Open();
    t.FieldByName("Value")->SetPrecision(2);
    ASSERT_EQ(t.FieldByName("Value")->DisplayText(), QStringLiteral("20")) << "the grid's display is rounded";
    const QString path = folder_.file("measures.csv");
    ASSERT_TRUE(ExportCSVFile(t, path));

    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "for row in list(csv.reader(open(sys.argv[1], newline='')))[1:]:\n"
                                 "    print(row[0], repr(float(row[1])) if row[1] else 'empty')\n"),
                  path});
    ASSERT_TRUE(reader.waitForFinished(kest::test::kPatientMs));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    QStringList expected;
    for (int i = 0; i < values.size(); ++i) {
        // Python's repr is the shortest text that reads back to the same double.
        expected << QString::number(i) + QLatin1Char(' ') + QString::number(values[i], 'g', QLocale::FloatingPointShortest);
    }
    expected << QStringLiteral("none empty");
    QStringList read = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Python writes 1234567.0 and 0.0 where the shortest form has no point.
    for (QString& line : read) {
        if (line.endsWith(QLatin1String(".0"))) {
            line.chop(2);
        }
    }
    EXPECT_EQ(read, expected);
}

class CsvViewExport : public kest::test::DriverFilterTableFixture {
protected:
    // 2,600 items (more than two of the export's pages of rows), priced
    // from the dearest down; some names need quotes, every one has a time.
    CsvViewExport()
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= 2600; ++i) {
            const QString name = i % 7 == 0 ? QStringLiteral("say \"%1\", twice").arg(i) : QStringLiteral("N%1").arg(i);
            const QDateTime due(QDate(2025, 1 + i % 12, 1 + i % 28), QTime(i % 24, i % 60, i % 3 == 0 ? 0 : 17));
            rows.append({i, name, i % 2, i % 5 == 0 ? QVariant() : QVariant(i), double(2600 - i) / 4, QVariant(),
                         i % 11 == 0 ? QVariant() : QVariant(due), QStringLiteral("d%1").arg(i)});
        }
        makeItems(rows);
    }

    // A calculated column and a column through a text handler, as a list's
    // helper adds them; the table is opened when given a name.
    static void prepare(TTable& t, const QString& name = QString())
    {
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Items"));
        AddCalcField(t, QStringLiteral("Half"), ftFloat, 0)->SetVisible(true);
        t.OnCalcFields = [](TDataSet& d) {
            d.FieldByName(QStringLiteral("Half"))->SetAsFloat(d.FieldByName(QStringLiteral("Qty"))->AsFloat() / 2);
        };
        if (!name.isEmpty()) {
            t.Open();
        }
        t.FieldByName(QStringLiteral("DText"))->OnGetText = [](TField& f, QString& text, bool) {
            text += QStringLiteral("#") + f.DataSet()->FieldByName(QStringLiteral("ID"))->AsString();
        };
    }

    // Empty when the files' lines are the same; else the first that differs.
    static std::string difference(const QList<QByteArray>& got, const QList<QByteArray>& wanted)
    {
        for (qsizetype i = 0; i < std::max(got.size(), wanted.size()); ++i) {
            const QByteArray g = got.value(i, "<none>");
            const QByteArray w = wanted.value(i, "<none>");
            if (g != w) {
                return QStringLiteral("line %1: %2 where %3 was wanted").arg(i).arg(g, w).toStdString();
            }
        }
        return {};
    }

    QList<QByteArray> exported(TDataSet& d)
    {
        const QString path = folder_.file(QStringLiteral("out.csv"));
        EXPECT_TRUE(ExportCSVFile(d, path));
        return contents(path).split('\n');
    }
};

// A list's view is written from pages of rows, one statement a page; the
// file is what a walk record by record writes (a plain table's export):
// every row once in the view's order, across pages, sorted or not, with
// the calculated and handled columns, and without a record deleted after
// the sorted view's key list was made (the walk drops it from the list);
// in SQL browse mode too.
TEST_P(CsvViewExport, ListsWriteWhatAWalkAlongTheirRecordsWrites)
{
    TTable plain;
    prepare(plain, QStringLiteral("open"));
    const QList<QByteArray> walked = exported(plain);
    ASSERT_EQ(walked.size(), 1 + 2600 + 1) << "a header, the rows and the empty end after the last line break";
    EXPECT_EQ(walked[7], QByteArray("7,\"say \"\"7\"\", twice\",1,7,648.25,,\"8/8/2025 7:07:17 AM\",\"d7#7\",3.5\r"));

    TFilterTable view;
    prepare(view);
    openView(view);
    MoveRecBy(view, 41);
    EXPECT_EQ(difference(exported(view), walked), "");
    EXPECT_EQ(view.FieldByName(QStringLiteral("ID"))->AsInteger(), 42) << "the list stays on its record";

    // Sorted by price: the items from the cheapest, the last first.
    view.Sorts << QStringLiteral("Price");
    view.SetSortOrFilter(true);
    QList<QByteArray> reversed{walked.front()};
    for (qsizetype i = walked.size() - 2; i >= 1; --i) {
        reversed.append(walked[i]);
    }
    reversed.append(QByteArray());
    EXPECT_EQ(difference(exported(view), reversed), "");

    TTable other;
    other.SetDatabaseName(QStringLiteral("Work"));
    other.SetTableName(QStringLiteral("Items"));
    other.Open();
    ASSERT_TRUE(other.Locate(QStringLiteral("ID"), 1100, {}));
    other.Delete();
    reversed.removeAt(1 + 2600 - 1100);
    EXPECT_EQ(difference(exported(view), reversed), "");
    EXPECT_EQ(view.RecNum(), 2599);

    // In SQL browse mode the list's own fields stay on one record while it
    // pages through its browse query: the file still has every row once.
    TFilterTable browsed;
    prepare(browsed);
    openView(browsed);
    browsed.SetUseQuery(true);
    QList<QByteArray> kept = walked;
    kept.removeAt(1100);
    EXPECT_EQ(difference(exported(browsed), kept), "");
}

KEST_ON_EVERY_DRIVER(CsvViewExport);

// A list's texts leave as UTF-8 between quotes, each quote doubled, with
// commas and line breaks kept inside the quotes, whether written from a
// page's columns or along the records; null and empty alike as "". The
// file has each text as the program reads it, so a stored text that
// starts with a byte-order mark leaves without it.
class CsvViewTexts : public kest::test::DriverFilterTableFixture {};

TEST_P(CsvViewTexts, TextsLeaveQuotedAndAsStored)
{
    struct Case {
        QVariant name;
        QByteArray field;
    };
    const Case cases[] = {
        {QStringLiteral("plain"), "\"plain\""},
        {QStringLiteral("He said \"hi\""), "\"He said \"\"hi\"\"\""},
        {QStringLiteral("\""), "\"\"\"\""},
        {QStringLiteral("a, b,"), "\"a, b,\""},
        {QStringLiteral("one\r\ntwo\nthree"), "\"one\r\ntwo\nthree\""},
        {QStringLiteral("Müller \"½\" – 日本"), "\"M\xc3\xbcller \"\"\xc2\xbd\"\" \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac\""},
        {QString::fromUtf8("smile \xf0\x9f\x98\x80,"), "\"smile \xf0\x9f\x98\x80,\""},
        // A leading byte-order mark is dropped as the text is read.
        {QString(QChar(0xfeff)) + QStringLiteral("marked"), "\"marked\""},
        {QStringLiteral("in\u00a0\ufeffside"), "\"in\xc2\xa0\xef\xbb\xbfside\""},
        {QStringLiteral(" spaced "), "\" spaced \""},
        {QString(""), "\"\""},
        {QVariant(), "\"\""},
    };
    QList<QVariantList> rows;
    int id = 0;
    for (const Case& c : cases) {
        rows.append({++id, c.name});
    }
    makeItems(rows);
    QByteArray wanted = "\"ID\",\"Name\"\r\n";
    id = 0;
    for (const Case& c : cases) {
        wanted += QByteArray::number(++id) + ',' + c.field + "\r\n";
    }
    auto exported = [this](TDataSet& d) {
        for (int i = 0; i < d.FieldCount(); ++i) {
            d.Fields(i)->SetVisible(i < 2);
        }
        const QString path = folder_.file(QStringLiteral("texts.csv"));
        EXPECT_TRUE(ExportCSVFile(d, path));
        return contents(path);
    };
    TTable plain;
    plain.SetDatabaseName(QStringLiteral("Work"));
    plain.SetTableName(QStringLiteral("Items"));
    plain.Open();
    EXPECT_EQ(exported(plain).toStdString(), wanted.toStdString()) << "along the records";
    TFilterTable view;
    openView(view);
    EXPECT_EQ(exported(view).toStdString(), wanted.toStdString()) << "from pages";
    TFilterTable browsed;
    browsed.SetUseQuery(true);
    openView(browsed);
    EXPECT_EQ(exported(browsed).toStdString(), wanted.toStdString()) << "from pages in SQL browse mode";
}

KEST_ON_EVERY_DRIVER(CsvViewTexts);

TEST_F(FieldRoutines, UnwritableFilesRaise)
{
    TTable& t = items();
    EXPECT_THROW((void)ExportCSVFile(t, folder_.path()), EFOpenError);
    EXPECT_THROW((void)ExportCSVFile(t, folder_.file("no/such/dir/out.csv")), EFOpenError);
    EXPECT_THROW(CreateEmptyFile(folder_.file("no/such/dir/file")), EFOpenError);
}

TEST_F(FieldRoutines, CreateEmptyFileTruncates)
{
    const QString path = folder_.file("f.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old contents");
    f.close();
    CreateEmptyFile(path);
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(FieldRoutines, FieldRangeVisibility)
{
    TTable& t = items();
    t.FieldByName("Stamp")->SetTag(0x8000);
    t.FieldByName("Stamp")->SetVisible(false);
    auto visible = [&t] {
        QStringList names;
        for (int i = 0; i < t.FieldCount(); ++i) {
            if (t.Fields(i)->Visible()) {
                names.append(t.Fields(i)->FieldName());
            }
        }
        return names;
    };
    // Fields 0..7: Name Count Notes(memo) Price Done Due Stamp(never shown) Secret.
    SetFieldRangeVisible(t, 1, 4, true);
    EXPECT_EQ(visible(), QStringList({"Count", "Price", "Done"}));
    SetFieldRangeVisible(t, 1, 4, false);
    EXPECT_EQ(visible(), QStringList({"Name", "Due", "Secret"}));
    SetFieldRangeVisible(t, -5, -1, true);
    EXPECT_EQ(visible(), QStringList({"Name", "Count", "Price", "Done", "Due", "Secret"}));
}

TEST_F(FieldRoutines, AddCalcFieldOnceAndBlobSize)
{
    TTable& t = table("Items");
    TField* added = AddCalcField(t, "Total", ftFloat, 0);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->Calculated());
    EXPECT_FALSE(added->Visible());
    EXPECT_EQ(added->Alignment(), taRightJustify);
    EXPECT_EQ(AddCalcField(t, "total", ftFloat, 0), added);
    EXPECT_EQ(AddCalcField(t, "Label", ftString, 10)->Alignment(), taLeftJustify);
    fill("Items", {{"n", 1, QString::fromUtf8("h\xC3\xA9llo")}});
    t.Open();
    EXPECT_EQ(t.FieldByName("Name")->AsString(), "n");
    EXPECT_EQ(GetBlobSize(*t.FieldByName("Notes")), 6);
    EXPECT_EQ(t.FieldCount(), 10);
}

TEST(IsPeopleTable, NameWithoutRegardToCase)
{
    for (const char* name : {"People", "PEOPLE", "people.db"}) {
        TTable t;
        t.SetTableName(name);
        EXPECT_TRUE(IsPeopleTable(t)) << name;
    }
    TTable other;
    other.SetTableName("Peoples");
    EXPECT_FALSE(IsPeopleTable(other));
}

} // namespace
