// A floating-point number in every place that shows one: a field's text, a
// list's and a report's cell, an export, a chart's value. NaN and the
// infinities read "nan", "inf" and "-inf" in all of them, a value that
// rounds to zero shows no sign, and one past the digits a double holds
// reads in exponent form, not as hundreds of digits.

#include "data/routines/FieldRoutines.h"
#include "data/views/RecordReader.h"
#include "platform/db/Field.h"
#include "platform/sys/FloatText.h"
#include "tests/support/ScratchDatabase.h"
#include "views/charts/ChartGeometry.h"
#include "views/reports/ReportPainter.h"

#include <limits>

namespace kest::test {
namespace {

class NumberText : public ScratchDatabase {};

TEST_F(NumberText, EveryPlaceThatShowsANumberShowsItAlike)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double value;
        const char* fixed;    // two places
        const char* shown;    // a float field with two display places
        const char* text;     // the same field's text, unrounded
        const char* currency; // a currency field
        const char* cell;     // a list's cell, three wide with two places
        const char* report;   // a report's cell
        const char* chart;    // a chart's value
        const char* full;     // exports
    };
    const Case cases[] = {
        {"NaN is nan", nan, "nan", "nan", "nan", "nan", "nan", "nan", "nan", "nan"},
        {"a NaN with its sign bit set is nan too", -nan, "nan", "nan", "nan", "nan", "nan", "nan", "nan", "nan"},
        {"infinity is inf", inf, "inf", "inf", "inf", "inf", "inf", "inf", "inf", "inf"},
        {"minus infinity is -inf", -inf, "-inf", "-inf", "-inf", "-inf", "-inf", "-inf", "-inf", "-inf"},
        {"a tiny negative rounds to a zero without a sign", -0.0001, "0.00", "0", "-0.0001", "0.00", "0.00", "0.0", "0",
         "-0.0001"},
        {"a negative that keeps a digit keeps its sign", -1.5, "-1.50", "-1.5", "-1.5", "-1.50", "-1.50", "-1.5",
         "-1.5", "-1.5"},
        {"zero leaves a cell empty", 0, "0.00", "0", "0", "0.00", "", "", "0", "0"},
        {"a value past what a fixed form shows reads in exponent form", 1e308, "1E+308", "1E+308", "1E+308", "1E+308",
         "1E+308", "1E+308", "1E+308", "1e+308"},
        {"a negative one too, in six digits", -1.234567e20, "-1.23457E+20", "-1.23457E+20", "-1.234567E+20",
         "-1.23457E+20", "-1.23457E+20", "-1.23457E+20", "-1.23457E+20", "-123456700000000000000"},
        {"a tiny value rounds as any other", 1e-300, "0.00", "0", "1E-300", "0.00", "0.00", "0.0", "0", "1e-300"},
        {"thousands are grouped in a chart only", 1234.5, "1234.50", "1234.5", "1234.5", "1234.50", "1234.50", "1234.5",
         "1,234.5", "1234.5"},
    };
    createTable("T", {{"ID", ftInteger}, {"Price", ftFloat}, {"Cost", ftCurrency}}, {{"", "ID", ixPrimary}});
    QList<QVariantList> rows;
    for (const Case& c : cases) {
        rows << QVariantList{int(rows.size()) + 1, c.value, c.value};
    }
    fill("T", rows);
    TTable& t = open("T");
    TField* price = t.FieldByName("Price");
    TField* cost = t.FieldByName("Cost");
    price->SetDisplayDecimals(2);
    t.First();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kest::fixedFloatText(c.value, 2), QLatin1String(c.fixed));
        EXPECT_EQ(price->DisplayText(), QLatin1String(c.shown));
        EXPECT_EQ(price->AsString(), QLatin1String(c.text));
        EXPECT_EQ(cost->DisplayText(), QLatin1String(c.currency));
        EXPECT_EQ(TRecordReader::FloatCellText(c.value, 3, 2), QLatin1String(c.cell));
        EXPECT_EQ(TRecordReader::CellText(*price, 3, 2), QLatin1String(c.cell));
        EXPECT_EQ(TReportPainter::CellText(*price), QLatin1String(c.report));
        EXPECT_EQ(FormatChartValue(c.value, false), QLatin1String(c.chart));
        EXPECT_EQ(FullFloatText(c.value), QLatin1String(c.full));
        t.Next();
    }
}

} // namespace
} // namespace kest::test
