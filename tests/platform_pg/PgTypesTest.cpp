// Every field type goes in and comes back as the same value; a null comes
// back as null, never as 0 or an empty text; NaN and the infinities too.

#include "PgFixture.h"
#include "platform/db/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/Patience.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QTime>
#include <cmath>
#include <limits>

using namespace kest::db;
using kest::test::PgFixture;

// Sends values through the driver to a real server and checks that what comes back is equal, or
// that a bad value is refused with the expected code. Tables are made by Catalogue from a
// TFieldDefs list over the fixture's connection c_, rows go in through run() or copyRows(), and
// prepared statements, TTable, TQuery and psql read them back. The round trip test takes its
// columns, placeholders and parameters from the one list typeCases() returns, so all of them must
// keep that list's order. The integer test needs no table and selects literals.
class PgTypesTest : public PgFixture {};

namespace {

// One column of the round trip table: the name, prefixed with "f", becomes the field name and also
// labels failures. The type held in value matters too, as a double is compared with a tolerance
// and anything else exactly.
struct TypeCase {
    const char* name;
    TFieldType type;
    int size;
    QVariant value;
};

// Many values sit at an edge: -32768, 2147483647 and 65535 are the ends of their ranges, the
// memo's 4000 characters go far past its size of 240, and the DateTime is a leap day with only 5
// ms on the clock.
QList<TypeCase> typeCases()
{
    // Byte arrays with zero bytes carry an explicit length, since a plain char pointer would end
    // at the first zero. The blob's 7 counts the literal's closing zero as data. The empty
    // VarBytes value must come back as a valid empty array, distinct from null.
    return {
        {"String", ftString, 20, QStringLiteral("Grüße, 'quoted' \\")},
        {"Smallint", ftSmallint, 0, QVariant(-32768)},
        {"Integer", ftInteger, 0, QVariant(2147483647)},
        {"Word", ftWord, 0, QVariant(65535)},
        {"Boolean", ftBoolean, 0, QVariant(false)},
        {"Float", ftFloat, 0, QVariant(0.1 + 0.2)},
        {"Currency", ftCurrency, 0, QVariant(-1234567.8912)},
        {"BCD", ftBCD, 2, QVariant(12345.67)},
        {"Date", ftDate, 0, QVariant(QDate(1899, 12, 30))},
        {"Time", ftTime, 0, QVariant(QTime(23, 59, 58, 120))},
        {"DateTime", ftDateTime, 0, QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0, 5)))},
        {"AutoInc", ftAutoInc, 0, QVariant(7)},
        {"Memo", ftMemo, 240, QVariant(QString(QStringLiteral("line\nnext ")).repeated(400))},
        {"Blob", ftBlob, 1, QVariant(QByteArray("\x00\x01\xff\\x'", 7))},
        {"Graphic", ftGraphic, 0, QVariant(QByteArray("GIF89a\x00", 7))},
        {"Bytes", ftBytes, 4, QVariant(QByteArray("\x00\x00\x00\x01", 4))},
        {"VarBytes", ftVarBytes, 8, QVariant(QByteArray())},
    };
}

} // namespace

TEST_F(PgTypesTest, EveryFieldTypeRoundTripsWithItsNull)
{
    const QList<TypeCase> cases = typeCases();
    TFieldDefs fields;
    fields.Add(QStringLiteral("Row_"), ftInteger);
    QStringList names;
    QStringList marks;
    for (const TypeCase& c : cases) {
        fields.Add(QStringLiteral("f") + QString::fromLatin1(c.name), c.type, c.size);
        // The name is read back from the definition just added, so the SQL uses the name as the
        // list holds it.
        names.append(fields.Items(fields.Count() - 1).Name());
        marks.append(QStringLiteral("?"));
    }
    Catalogue(*c_).createTable(QStringLiteral("Everything"), fields, TIndexDefs());
    // The fixed "?" is for Row_, and the joined marks add one for each case: 17 cases give 18
    // placeholders, so both parameter lists start with their row number.
    const QString insert = QStringLiteral("INSERT INTO Everything (Row_, %1) VALUES (?, %2)").arg(names.join(QLatin1String(", ")),
                                                                                                 marks.join(QLatin1String(", ")));
    QVariantList full{1};
    QVariantList nulls{2};
    for (const TypeCase& c : cases) {
        full.append(c.value);
        // The AutoInc column is sent an explicit null as well, and is expected to give null back,
        // not a generated number.
        nulls.append(QVariant());
    }
    run(*c_, insert, full);
    run(*c_, insert, nulls);

    // Row_ orders the rows but is not selected, so column i of the result is cases[i].
    auto s = c_->prepare(QStringLiteral("SELECT %1 FROM Everything ORDER BY Row_").arg(names.join(QLatin1String(", "))));
    ASSERT_TRUE(s->step());
    for (int i = 0; i < cases.size(); ++i) {
        const QVariant got = s->value(i, cases[i].type);
        // Float, Currency and BCD hold doubles here, and EXPECT_DOUBLE_EQ lets them differ by a
        // few units in the last place.
        if (cases[i].value.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(got.toDouble(), cases[i].value.toDouble()) << cases[i].name;
        } else {
            EXPECT_EQ(got, cases[i].value) << cases[i].name;
        }
        // The raw value a query reads, made into the field's form, is the same value.
        EXPECT_EQ(c_->fromRaw(s->value(i, ftUnknown), cases[i].type).toString(), cases[i].value.toString()) << cases[i].name;
    }
    // The second row holds the nulls. An invalid QVariant stands for null, both when read as the
    // field's type and when read raw.
    ASSERT_TRUE(s->step());
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(s->value(i, cases[i].type).isValid()) << cases[i].name << " null came back as a value";
        EXPECT_FALSE(s->value(i, ftUnknown).isValid()) << cases[i].name;
    }
    EXPECT_FALSE(s->step());
}

// Whole numbers come back exact as the server writes them, at the ends of
// each width too (the longest read past the short way of reading them).
TEST_F(PgTypesTest, WholeNumbersComeBackExactAtEveryWidth)
{
    struct Case {
        // Pasted into the SELECT as it stands. Negative numbers need their parentheses because ::
        // binds tighter than the minus: -32768::int2 would first cast 32768, which is out of
        // range.
        const char* literal;
        qint64 value;
    };
    // The int8 cases go from one digit to 18 nines and on to the 19 digits of the type's limits.
    const Case cases[] = {
        {"0::int2", 0},
        {"(-32768)::int2", -32768},
        {"2147483647::int4", 2147483647},
        {"(-2147483648)::int4", -2147483648LL},
        {"(-7)::int8", -7},
        {"999999999999999999::int8", 999999999999999999LL},
        {"(-999999999999999999)::int8", -999999999999999999LL},
        {"9223372036854775807::int8", std::numeric_limits<qint64>::max()},
        {"(-9223372036854775808)::int8", std::numeric_limits<qint64>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        auto s = c_->prepare(QStringLiteral("SELECT %1").arg(QLatin1String(c.literal)));
        ASSERT_TRUE(s->step());
        EXPECT_EQ(s->int64(0), c.value);
        EXPECT_EQ(s->value(0, ftUnknown).toLongLong(), c.value);
        // Only values that fit an int are also read as ftInteger; (-7)::int8 is among them
        // although its column is wider.
        if (c.value >= std::numeric_limits<int>::min() && c.value <= std::numeric_limits<int>::max()) {
            EXPECT_EQ(s->value(0, ftInteger), QVariant(int(c.value)));
        }
    }
}

TEST_F(PgTypesTest, ValuesOutsideTheFieldAreRefusedWithTheEngineCode)
{
    TFieldDefs fields;
    fields.Add(QStringLiteral("Name"), ftString, 3);
    fields.Add(QStringLiteral("Count_"), ftSmallint);
    // The last argument makes the field required, which the null case below relies on.
    fields.Add(QStringLiteral("Flags"), ftWord, 0, true);
    Catalogue(*c_).createTable(QStringLiteral("Limits"), fields, TIndexDefs());
    struct Case {
        const char* name;
        QVariantList values;
        int code;
    };
    // Each refused row breaks one limit and keeps the others, so its code can come from nowhere
    // else. The last row fills Name to its 3 characters and Flags to 65535, and code 0 means that
    // nothing was thrown.
    const Case cases[] = {
        {"text longer than the field", {QStringLiteral("abcd"), 1, 1}, errc::ValueTooLong},
        {"smallint overflow", {QStringLiteral("a"), 40000, 1}, errc::MaxValue},
        {"word below zero", {QStringLiteral("a"), 1, -1}, errc::MaxValue},
        {"required field left null", {QStringLiteral("a"), 1, QVariant()}, errc::RequiredField},
        {"fits", {QStringLiteral("abc"), -1, 65535}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kest::test::engineCode([&] { run(*c_, QStringLiteral("INSERT INTO Limits (Name, Count_, Flags) VALUES (?, ?, ?)"), c.values); }), c.code)
            << c.name;
    }
}

// NaN and the infinities go to the server as the values it stores, by a
// bound parameter and by the bulk copy an upload uses, and come back from
// it as the same values to a table and to a query; the server's own client
// reads what was stored.
TEST_F(PgTypesTest, NotANumberAndTheInfinitiesKeepTheirValues)
{
    TFieldDefs fields;
    fields.Add(QStringLiteral("Row_"), ftInteger);
    fields.Add(QStringLiteral("Amount"), ftFloat);
    TIndexDefs indexes;
    // The table loop below sets no order but matches rows by position, so it needs them in the
    // order of Row_.
    indexes.Add(QString(), QStringLiteral("Row_"), ixPrimary);
    Catalogue(*c_).createTable(QStringLiteral("Floats"), fields, indexes);
    // 0.1 + 0.2 is the ordinary number among them: it needs 17 digits, so any rounding on the way
    // would show.
    const QList<double> values{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 0.1 + 0.2};
    for (int i = 0; i < values.size(); ++i) {
        run(*c_, QStringLiteral("INSERT INTO Floats (Row_, Amount) VALUES (?, ?)"), {i, values[i]});
    }
    int next = 0;
    // The callback fills one row per call and ends the copy by returning false. Its rows are
    // numbered 10 to 13, clear of the keys 0 to 3 inserted above.
    ASSERT_TRUE(c_->copyRows(QStringLiteral("Floats"), {QStringLiteral("Row_"), QStringLiteral("Amount")},
                             [&](QVariantList& row) {
                                 if (next == values.size()) {
                                     return false;
                                 }
                                 row = {10 + next, values[next]};
                                 ++next;
                                 return true;
                             }));

    QProcess psql;
    // psql makes its own connection, so the table is named with its schema. -At drops headers and
    // padding, which leaves bare lines such as "0|NaN".
    psql.start(QStringLiteral("psql"), {QString::fromLocal8Bit(qgetenv("KEST_TEST_PG")), QStringLiteral("-At"),
                                        QStringLiteral("-c"),
                                        QStringLiteral("SELECT Row_ || '|' || Amount::text FROM %1.Floats ORDER BY Row_")
                                            .arg(schema_)});
    ASSERT_TRUE(psql.waitForFinished(kest::test::kPatientMs));
    EXPECT_EQ(QString::fromUtf8(psql.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"0|NaN", "1|Infinity", "2|-Infinity", "3|0.30000000000000004", "10|NaN", "11|Infinity",
                           "12|-Infinity", "13|0.30000000000000004"}))
        << psql.readAllStandardError().toStdString();

    // The same numbers whatever reads them: the bits of NaN aside, equal values.
    const auto same = [](double got, double want) { return std::isnan(want) ? std::isnan(got) : got == want; };
    // The table and the query find this database by its name, so it is held here until both are
    // done.
    const std::unique_ptr<TDatabase> db = database(QStringLiteral("FloatsDb"));
    TTable table;
    table.SetDatabaseName(QStringLiteral("FloatsDb"));
    table.SetTableName(QStringLiteral("Floats"));
    table.Open();
    int row = 0;
    for (table.First(); !table.Eof(); table.Next(), ++row) {
        const double got = table.FieldByName(QStringLiteral("Amount"))->AsFloat();
        // Both ways of writing stored the same four values in the same order, so the remainder
        // finds the one expected: row 5, with Row_ 11, is checked against values[1], infinity.
        EXPECT_TRUE(same(got, values[row % values.size()])) << "table row " << row << ": " << got;
    }
    // Without this count, a loop that ended early or never ran would pass.
    EXPECT_EQ(row, 2 * values.size());
    table.Close();
    TQuery query;
    query.SetDatabaseName(QStringLiteral("FloatsDb"));
    query.SetSQL(QStringLiteral("SELECT Amount FROM Floats ORDER BY Row_"));
    query.Open();
    row = 0;
    for (query.First(); !query.Eof(); query.Next(), ++row) {
        const double got = query.Fields(0)->AsFloat();
        EXPECT_TRUE(same(got, values[row % values.size()])) << "query row " << row << ": " << got;
    }
    EXPECT_EQ(row, 2 * values.size());
    query.Close();
}
