// The chart's decisions without widgets: the series a crosstab gives, the
// caption, the value axis, the save targets, the [Chart] section's checks
// on load and the Chart Properties dialog's value rules.

#include "data/settings/IniMemo.h"
#include "platform/sys/Exceptions.h"
#include "views/charts/ChartLogic.h"
#include "views/charts/ChartSeries.h"
#include "views/charts/GraphPropsLogic.h"

#include <gtest/gtest.h>

namespace {

// Three owners by four priorities.
TChartTable ownersByPriority()
{
    // Cells follow the order of the columns. The values 1 to 8 show which cell went where, and the
    // fractions in the last row show whether values get rounded.
    TChartTable table;
    table.RowLabel = QStringLiteral("Owner");
    table.ColumnLabel = QStringLiteral("Priority");
    table.Columns = {QStringLiteral("1-High"), QStringLiteral("2-Med"), QStringLiteral("3-Low"), QStringLiteral("Blank")};
    table.Rows = {{QStringLiteral("ANN"), {1, 2, 3, 4}},
                  {QStringLiteral("BOB"), {5, 6, 7, 8}},
                  {QStringLiteral("CY"), {2.6, 0, 0.5, 1}}};
    return table;
}

// Keeps the plan's order, so comparing the list checks the order of the series as well as their
// names.
QStringList titles(const TChartPlan& plan)
{
    QStringList result;
    for (const TChartSeriesData& s : plan.Series) {
        result.append(s.Title);
    }
    return result;
}

TEST(ChartPlan, ByRowsGivesASeriesPerRowLastRowFirst)
{
    // The second argument chooses series by rows, the third asks for a pie. Rows are taken from
    // the bottom up, while the points in each keep the column order, so the last point of the last
    // series is ANN's "Blank", 4.
    const TChartPlan plan = PlanChart(ownersByPriority(), true, false);
    EXPECT_EQ(titles(plan), (QStringList{"CY", "BOB", "ANN"}));
    ASSERT_EQ(plan.Series.first().Points.size(), 4);
    // Cells keep their real values.
    EXPECT_EQ(plan.Series.first().Points.first(), (TChartPoint{"1-High", 2.6}));
    EXPECT_EQ(plan.Series.last().Points.last(), (TChartPoint{"Blank", 4}));
    // The legend names what the series are, here rows, and the label axis names the other
    // dimension.
    EXPECT_EQ(plan.LegendTitle, "Owner");
    EXPECT_EQ(plan.LabelAxisTitle, "Priority");
    // With several series the colour tells them apart, so points do not get their own.
    EXPECT_FALSE(plan.PointColors);
}

TEST(ChartPlan, ByColumnsGivesASeriesPerColumnWithRowsReversed)
{
    const TChartPlan plan = PlanChart(ownersByPriority(), false, false);
    EXPECT_EQ(titles(plan), (QStringList{"1-High", "2-Med", "3-Low", "Blank"}));
    ASSERT_EQ(plan.Series.at(2).Points.size(), 3);
    // The third cell of each row, read from the bottom row up: 0.5, 7, 3. The columns themselves
    // are not reversed.
    EXPECT_EQ(plan.Series.at(2).Points, (QList<TChartPoint>{{"CY", 0.5}, {"BOB", 7}, {"ANN", 3}}));
    EXPECT_EQ(plan.LegendTitle, "Priority");
    EXPECT_EQ(plan.LabelAxisTitle, "Owner");
}

TEST(ChartPlan, APieIsOneSeriesOfRowAndColumnPairs)
{
    // The direction makes no difference to a pie: both give the same 3 x 4 = 12 points, rows from
    // the bottom up and columns in order within each.
    for (bool byRows : {true, false}) {
        SCOPED_TRACE(byRows ? "by rows" : "by columns");
        const TChartPlan plan = PlanChart(ownersByPriority(), byRows, true);
        ASSERT_EQ(plan.Series.size(), 1);
        EXPECT_TRUE(plan.PointColors);
        ASSERT_EQ(plan.Series.first().Points.size(), 12);
        EXPECT_EQ(plan.Series.first().Points.first(), (TChartPoint{"[CY, 1-High]", 2.6}));
        EXPECT_EQ(plan.Series.first().Points.last(), (TChartPoint{"[ANN, Blank]", 4}));
        EXPECT_EQ(plan.LegendTitle, "[Owner, Priority]");
    }
}

TEST(ChartPlan, OneRowIsOneSeriesWithAColourPerPointAndNoRowsNoSeries)
{
    TChartTable table = ownersByPriority();
    // Leaves ANN alone. By rows that is one series of four points, coloured one by one; by columns
    // it is four series of one point, coloured by series.
    table.Rows.resize(1);
    EXPECT_TRUE(PlanChart(table, true, false).PointColors);
    EXPECT_FALSE(PlanChart(table, false, false).PointColors);
    // A table with columns but no rows must give an empty plan rather than a series without
    // points.
    table.Rows.clear();
    EXPECT_TRUE(PlanChart(table, true, false).Series.isEmpty());
}

TEST(ChartCaption, TitleTextFromTheTitleLines)
{
    struct Case {
        QStringList lines;
        QString title;
    };
    // With one line, a closing "Chart" is dropped and the space before it stays. With more lines
    // the first is kept whole and "..." is added. "Charts" is not the word, and a title with an
    // earlier "Chart" in it, such as "Pie Chart Chart", is left alone.
    const Case cases[] = {
        {{}, ""},
        {{"Owner by Priority Chart"}, "Owner by Priority "},
        {{"Owner by Priority Chart", "second"}, "Owner by Priority Chart..."},
        {{"Chart of Charts"}, "Chart of Charts"},
        {{"Pie Chart Chart"}, "Pie Chart Chart"},
        {{"Chart"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TChartLogic::CaptionTitle(c.lines), c.title) << c.lines.join('|').toStdString();
    }
}

TEST(ChartValueAxis, TitleAndFormatFollowTheSummaryAndStacking)
{
    struct Case {
        bool count;
        int stacked;
        QString title;
        QString format;
    };
    // Stacking to 100 turns the axis into percentages: a count is then titled just "Percent",
    // while a sum keeps its text and gets the word added. The format depends on the stacking
    // alone.
    const Case cases[] = {
        {true, csStacked, "Count", "#,##0.###"},
        {true, csStacked100, "Percent", "#,##0.###%"},
        {false, csStacked100, "Sum of Effort Percent", "#,##0.###%"},
        {false, csNone, "Sum of Effort", "#,##0.###"},
    };
    for (const Case& c : cases) {
        const QString text = c.count ? QStringLiteral("Count") : QStringLiteral("Sum of Effort");
        EXPECT_EQ(TChartLogic::ValueAxisTitle(c.count, text, c.stacked), c.title);
        EXPECT_EQ(TChartLogic::ValueFormat(c.stacked), c.format);
    }
}

TEST(ChartSave, FileTypesMapToTargetsAndOthersAreRefused)
{
    ASSERT_EQ(TChartLogic::SaveFilters().size(), 6);
    // The numbers passed to SaveTargetFor count from 1 in this order, so ".csv", the second entry,
    // is 2.
    EXPECT_EQ(TChartLogic::FileExtensions(), (QStringList{".qkc", ".csv", ".bmp", ".svg", ".pdf", ".gif"}));
    EXPECT_EQ(TChartLogic::SaveTargetFor(1), TChartLogic::stChartFile);
    EXPECT_EQ(TChartLogic::SaveTargetFor(2), TChartLogic::stCsv);
    EXPECT_EQ(TChartLogic::SaveTargetFor(6), TChartLogic::stGif);
    // The nearest numbers outside the valid 1 to 6.
    for (int bad : {0, 7}) {
        // Caught by hand rather than with EXPECT_THROW because the message is checked too. Getting
        // past the call without an exception is reported as a failure.
        try {
            (void)TChartLogic::SaveTargetFor(bad);
            ADD_FAILURE() << bad;
        } catch (const ELogicError& e) {
            EXPECT_EQ(e.Message, "Unknown file format");
        }
    }
}

TEST(ChartSection, BadValuesFallBackToTheirDefaults)
{
    struct Case {
        const char* key;
        const char* value;
        // Gives each setting as an int, so that enums, flags and colours fit into one table.
        std::function<int(const TChartSettings&)> read;
        int expected;
    };
    // Limits are tried on both sides: 51 falls back to 16 while -50 is kept, and 0 percent falls
    // back to 15 while 100 is kept. The colour 16777216 is one more than 24 bits hold, so white
    // stays. 255 reads as pure red, because the file keeps red in the lowest byte and Qt in the
    // highest. The mask removes Qt's alpha.
    const Case cases[] = {
        {"ChartType", "9", [](auto& s) { return s.ChartType; }, ckColumn},
        {"ChartType", "pie", [](auto& s) { return s.ChartType; }, ckColumn},
        {"ChartType", "4", [](auto& s) { return s.ChartType; }, ckPie},
        {"Stacked", "-1", [](auto& s) { return s.Stacked; }, csStacked},
        {"Percent3D", "0", [](auto& s) { return s.Percent3D; }, 15},
        {"Percent3D", "100", [](auto& s) { return s.Percent3D; }, 100},
        {"BarStyle", "7", [](auto& s) { return int(s.BarStyle); }, bsRectangle},
        {"BarStyle", "6", [](auto& s) { return int(s.BarStyle); }, bsRectGradient},
        {"LabelPosition", "51", [](auto& s) { return s.LabelPosition; }, 16},
        {"LabelPosition", "-50", [](auto& s) { return s.LabelPosition; }, -50},
        {"GradientDirection", "4", [](auto& s) { return s.GradientDirection; }, gdBottomTop},
        {"GradientDirection", "2", [](auto& s) { return s.GradientDirection; }, gdLeftRight},
        {"Legend", "yes", [](auto& s) { return int(s.Legend); }, 1},
        {"Legend", "-1", [](auto& s) { return int(s.Legend); }, 1},
        {"Legend", "0", [](auto& s) { return int(s.Legend); }, 0},
        {"GradientStart", "16777216", [](auto& s) { return int(s.GradientStart.rgb() & 0xFFFFFF); }, 0xFFFFFF},
        {"GradientStart", "255", [](auto& s) { return int(s.GradientStart.rgb() & 0xFFFFFF); }, 0xFF0000},
    };
    for (const Case& c : cases) {
        TIniMemo memo;
        // Each memo holds a single key, so no other entry can affect the value read.
        memo.SetText(QStringLiteral("[Chart]\r\n") + QLatin1String(c.key) + u'=' + QLatin1String(c.value));
        // Reading starts from the defaults, so a refused value has to leave its setting at the
        // default.
        TChartSettings settings = DefaultChartSettings();
        ReadChartSection(memo, settings);
        EXPECT_EQ(c.read(settings), c.expected) << c.key << "=" << c.value;
    }
}

TEST(ChartSection, TheDialogsFillChoicesUseTheFilesDirections)
{
    // "Bottom", "Top", "Left", "Right" in the dialog; the file's numbers.
    const int expected[] = {gdBottomTop, gdTopBottom, gdLeftRight, gdRightLeft};
    // Checks both directions on every item, so the two functions stay inverses of each other: a
    // choice saved from the dialog comes back as the same choice.
    for (int item = 0; item < 4; ++item) {
        EXPECT_EQ(GradientDirectionOfFillItem(item), expected[item]);
        EXPECT_EQ(FillItemOfGradientDirection(expected[item]), item);
    }
    // The default direction has to show as the first item, "Bottom".
    EXPECT_EQ(FillItemOfGradientDirection(DefaultChartSettings().GradientDirection), 0);
}

TEST(GraphPropsValues, PercentTyped)
{
    using L = TGraphPropsLogic;
    struct Case {
        const char* text;
        int type;
        TBarStyle barStyle;
        L::TEntry entry;
    };
    // An entry holds the action, the number read and a text to put in place of the typed one,
    // empty if it can stay. Cylinders on column and bar charts need at least 5, so 3 becomes 5 and
    // the field is rewritten. A line chart ignores the bar style and keeps 3. Above 100 is
    // invalid; zero, letters and an empty field are just ignored.
    const Case cases[] = {
        {"3", ckColumn, bsCylinder, {L::eaSet, 5, "5"}},
        {"3", ckBar, bsCylinder, {L::eaSet, 5, "5"}},
        {"3", ckLine, bsCylinder, {L::eaSet, 3, ""}},
        {"3", ckColumn, bsRectangle, {L::eaSet, 3, ""}},
        {"100", ckColumn, bsRectangle, {L::eaSet, 100, ""}},
        {"150", ckColumn, bsRectangle, {L::eaInvalid, 150, ""}},
        {"0", ckColumn, bsRectangle, {L::eaIgnore, 0, ""}},
        {"abc", ckColumn, bsRectangle, {L::eaIgnore, 0, ""}},
        {"", ckColumn, bsRectangle, {L::eaIgnore, 0, ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(L::PercentEntered(QLatin1String(c.text), c.type, c.barStyle), c.entry) << c.text << " " << c.type;
    }
}

TEST(GraphPropsValues, LabelPositionTyped)
{
    using L = TGraphPropsLogic;
    struct Case {
        const char* text;
        L::TEntryAction action;
    };
    // An empty field or a lone minus may be the start of a number, so neither is an error yet.
    // Other text is, unlike in the percent field. Both -50 and 50 are allowed.
    const Case cases[] = {
        {"-", L::eaIgnore}, {"", L::eaIgnore},   {"-51", L::eaInvalid}, {"51", L::eaInvalid},
        {"x", L::eaInvalid}, {"16", L::eaIgnore}, {"-50", L::eaSet},    {"50", L::eaSet},
    };
    for (const Case& c : cases) {
        // The 16 is the position already in force, which is why typing "16" changes nothing and is
        // ignored.
        EXPECT_EQ(L::PositionEntered(QLatin1String(c.text), 16).Action, c.action) << c.text;
    }
}

TEST(GraphPropsValues, OptionsByChartType)
{
    using L = TGraphPropsLogic;
    struct Case {
        int type;
        bool stack, bar, line, pie, sideBySide;
    };
    // Side by side is refused only for areas, while the stacking options are hidden for lines and
    // pies.
    const Case cases[] = {
        {ckArea, true, false, false, false, false},  {ckBar, true, true, false, false, true},
        {ckColumn, true, true, false, false, true},  {ckLine, false, false, true, false, true},
        {ckPie, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(L::StackOptionsVisible(c.type), c.stack) << c.type;
        EXPECT_EQ(L::BarOptionsVisible(c.type), c.bar) << c.type;
        EXPECT_EQ(L::LineOptionsVisible(c.type), c.line) << c.type;
        EXPECT_EQ(L::PieOptionsVisible(c.type), c.pie) << c.type;
        EXPECT_EQ(L::SideBySideEnabled(c.type), c.sideBySide) << c.type;
    }
    // Changing to an area chart replaces side by side, which it cannot show, with no stacking.
    // Other modes, and side by side on bars, pass through unchanged.
    EXPECT_EQ(L::StackedForType(ckArea, csSideBySide), csNone);
    EXPECT_EQ(L::StackedForType(ckArea, csStacked100), csStacked100);
    EXPECT_EQ(L::StackedForType(ckBar, csSideBySide), csSideBySide);
}

TEST(GraphPropsValues, BackgroundOptionsByTypeAxisAndGradient)
{
    using B = TGraphPropsLogic::TBackground;
    // The second flag follows the axis argument and the last one the gradient argument. A pie
    // turns all four off, even with the axis on.
    EXPECT_EQ(TGraphPropsLogic::Background(ckColumn, true, false), (B{true, true, true, false}));
    EXPECT_EQ(TGraphPropsLogic::Background(ckColumn, false, true), (B{true, false, true, true}));
    EXPECT_EQ(TGraphPropsLogic::Background(ckPie, true, false), (B{false, false, false, false}));
}

TEST(GraphPropsValues, BarStyleListOrder)
{
    EXPECT_EQ(TGraphPropsLogic::BarStyleNames().at(1), "Rect. Gradient");
    // The list's order is not the order of the stored numbers: the gradient rectangle is second
    // here but 6 in the file. An item index must therefore never be stored as a style without
    // converting it.
    const TBarStyle styles[] = {bsRectangle, bsRectGradient, bsPyramid, bsInvPyramid, bsCylinder, bsEllipse, bsArrow};
    for (int item = 0; item < 7; ++item) {
        EXPECT_EQ(TGraphPropsLogic::BarStyleOfItem(item), styles[item]);
        EXPECT_EQ(TGraphPropsLogic::ItemOfBarStyle(styles[item]), item);
    }
}

} // namespace
