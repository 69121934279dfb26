// A crosstab that summarises a field, as a user makes it: Owner by
// Priority from the main window's Crosstab button, then on the Table page
// of Data Properties each function and each field the page offers,
// applied. Every cell is the function of the field's values over the
// cell's requests, as each request's own values give them, whether the
// field is stored or worked out for each request, on either server.

#include "JourneyClient.h"

#include "controls/combos/QuorIncCombo.h"
#include "data/views/Crosstab.h"
#include "tests/support/TestSeams.h"

#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <optional>

namespace kest::test {
namespace {

class CrosstabSummary : public ::testing::TestWithParam<ServerKind> {};

const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 0));

// What a request is made of, in days from now (and hours of effort).
struct Request {
    int openedDaysAgo;
    std::optional<int> closedDaysAgo;
    std::optional<int> nextActionInDays; // a date: due at that day's start
    std::optional<double> estimate;
    std::optional<double> actual;
};

const Request kRequests[] = {
    {10, {}, 3, 4.5, 1.25},  {40, {}, -6, 8.0, 8.0},   {20, 2, -1, {}, 2.5},    {33, 30, 4, 1.75, {}},
    {5, {}, {}, 12.25, 3.5}, {30, {}, 0, 0.5, 0.0},    {18, {}, -12, 6.0, 9.5}, {7, 1, {}, {}, {}},
    {25, {}, 9, 3.0, 1.0},   {12, {}, -3, 2.25, 0.75}, {39, 10, -15, 7.5, 7.0}, {3, {}, 1, {}, 0.25},
};
constexpr int kCount = int(std::size(kRequests));

// Whole days from one moment to another, as a request's ages are counted.
int wholeDays(const QDateTime& from, const QDateTime& to)
{
    return int(std::trunc(double(from.msecsTo(to)) / 86400000.0));
}

// The value of a summary field for request R, as its detail shows it;
// empty when the request has none.
std::optional<double> valueOf(const QString& field, const Request& r)
{
    const QDateTime opened = kNow.addDays(-r.openedDaysAgo).addSecs(-3600);
    const QDateTime until = r.closedDaysAgo ? kNow.addDays(-*r.closedDaysAgo) : kNow;
    if (field == fld_Days_Open) {
        return wholeDays(opened, until);
    }
    if (field == fld_Est_Effort) {
        return r.estimate;
    }
    if (field == fld_Act_Effort) {
        return r.actual;
    }
    if (field == fld_Rem_Effort) {
        const double left = r.estimate.value_or(0) - r.actual.value_or(0);
        return left == 0 ? std::nullopt : std::optional<double>(left);
    }
    if (!r.nextActionInDays) {
        return std::nullopt;
    }
    const int overdue = wholeDays(QDateTime(kNow.date().addDays(*r.nextActionInDays), QTime(0, 0)), until);
    if (field == fld_Days_Overdue) {
        return overdue;
    }
    if (field == fld_Days_LEFT) {
        return -overdue;
    }
    ADD_FAILURE() << "no value known for " << field.toStdString();
    return std::nullopt;
}

using Cells = QMap<QString, QMap<QString, double>>;

// Row value -> column label -> cell, as the summary of Field by Type over
// the requests gives it (a cell only where a request has a value).
Cells expectedCells(const QString& field, XTabSummaryType type, const QStringList& owners,
                    const QStringList& priorities)
{
    struct Tally {
        int count = 0;
        double total = 0, minimum = 0, maximum = 0;
    };
    QMap<QString, QMap<QString, Tally>> tallies;
    for (int i = 0; i < kCount; ++i) {
        const std::optional<double> v = valueOf(field, kRequests[i]);
        if (!v) {
            continue;
        }
        const QString column = priorities[i].isEmpty() ? QStringLiteral("Blank") : priorities[i];
        Tally& t = tallies[owners[i]][column];
        t.minimum = t.count == 0 ? *v : std::min(t.minimum, *v);
        t.maximum = t.count == 0 ? *v : std::max(t.maximum, *v);
        t.total += *v;
        ++t.count;
    }
    Cells cells;
    for (auto row = tallies.cbegin(); row != tallies.cend(); ++row) {
        for (auto c = row->cbegin(); c != row->cend(); ++c) {
            const double values[] = {double(c->count), c->total, c->total / c->count, c->minimum, c->maximum};
            cells[row.key()][c.key()] = values[type];
        }
    }
    return cells;
}

// The cells of the window's crosstab, empty ones left out.
Cells shownCells(TCrosstab& crosstab)
{
    Cells cells;
    for (crosstab.First(); !crosstab.Eof(); crosstab.Next()) {
        for (int i = 1; i < crosstab.FieldCount(); ++i) {
            const TField* f = crosstab.Fields(i);
            if (!f->Calculated() && !f->IsNull()) {
                cells[crosstab.Fields(0)->AsString()][f->DisplayLabel()] = f->AsFloat();
            }
        }
    }
    crosstab.First();
    return cells;
}

TEST_P(CrosstabSummary, EveryOfferedFieldSumsAveragesAndComparesTheRequestsOfEachCell)
{
    FakeClock clock(kNow);
    JourneyClient client(kCount, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const auto optional = [](const auto& v) { return v ? QVariant(*v) : QVariant(); };
    for (int i = 0; i < kCount; ++i) {
        const Request& r = kRequests[i];
        client.exec(
            [] {
                return QStringLiteral("update %1 set %2 = :opened, %3 = :closed, %4 = :next, %5 = null, %6 = null, "
                                      "%7 = :estimate, %8 = :actual, %9 = :owner where %10 = :id")
                    .arg(tblLog, fld_OPEN_DATE, fld_CLOSE_DATE, fld_Nxt_Action, fld_Target, fld_Target_Date,
                         fld_Est_Effort, fld_Act_Effort, fld_OWNER)
                    .arg(fld_ID);
            },
            {{QStringLiteral("opened"), kNow.addDays(-r.openedDaysAgo).addSecs(-3600)},
             {QStringLiteral("closed"), r.closedDaysAgo ? QVariant(kNow.addDays(-*r.closedDaysAgo)) : QVariant()},
             {QStringLiteral("next"),
              r.nextActionInDays ? QVariant(QDateTime(kNow.date().addDays(*r.nextActionInDays), QTime(0, 0)))
                                 : QVariant()},
             {QStringLiteral("estimate"), optional(r.estimate)},
             {QStringLiteral("actual"), optional(r.actual)},
             {QStringLiteral("owner"), i % 3 == 0 ? QStringLiteral("PEER") : QStringLiteral("TESTER")},
             {QStringLiteral("id"), i + 1}});
    }
    const QStringList owners =
        client.column([] { return QStringLiteral("select %1 from %2 order by %3").arg(fld_OWNER, tblLog, fld_ID); });
    const QStringList priorities =
        client.column([] { return QStringLiteral("select %1 from %2 order by %3").arg(fld_PRIORITY, tblLog, fld_ID); });
    ASSERT_EQ(owners.size(), kCount);

    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    auto* crosstab = openAllRequestsCrosstab(*main);
    ASSERT_NE(crosstab, nullptr);
    ASSERT_EQ(crosstab->Crosstab.RowFieldName, fld_OWNER);
    ASSERT_EQ(crosstab->Crosstab.ColumnFieldName, fld_PRIORITY);

    QTest::mouseClick(crosstab->findChild<TSpeedBtn*>(QStringLiteral("PropertiesButton")), Qt::LeftButton);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->NoteBook->currentIndex(), TDataPropLogic::TabDefPage);
    const QList<TFieldListEntry> offered = dialog->Logic.SumFields();
    QStringList offeredNames;
    for (const TFieldListEntry& e : offered) {
        offeredNames << e.Field->FieldName();
    }
    // The calculated ones among them are what used to fail.
    EXPECT_TRUE(offeredNames.contains(fld_Days_Open) && offeredNames.contains(fld_Rem_Effort)
                && offeredNames.contains(fld_Days_LEFT) && offeredNames.contains(fld_Days_Overdue))
        << offeredNames.join(u',').toStdString();

    const QStringList functions = TDataPropLogic::SummaryNames();
    for (const XTabSummaryType type : {xtSum, xtAverage, xtMin, xtMax}) {
        for (const TFieldListEntry& entry : offered) {
            const QString field = entry.Field->FieldName();
            SCOPED_TRACE((functions[type] + QStringLiteral(" of ") + field).toStdString());
            chooseInCombo(dialog->SumType, functions[type]);
            chooseInCombo(dialog->SumField, entry.Label);
            ASSERT_TRUE(dialog->ApplyButton->isEnabled());
            QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
            QApplication::processEvents();

            ASSERT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();
            EXPECT_EQ(crosstab->Crosstab.SummaryFieldName, field);
            EXPECT_EQ(crosstab->Crosstab.SummaryType, type);
            const Cells expected = expectedCells(field, type, owners, priorities);
            const Cells shown = shownCells(crosstab->Crosstab);
            EXPECT_EQ(shown.keys(), expected.keys());
            for (auto row = expected.cbegin(); row != expected.cend(); ++row) {
                EXPECT_EQ(shown.value(row.key()).keys(), row->keys()) << row.key().toStdString();
                for (auto c = row->cbegin(); c != row->cend(); ++c) {
                    EXPECT_NEAR(shown.value(row.key()).value(c.key(), NAN), c.value(), 1e-9)
                        << row.key().toStdString() << " / " << c.key().toStdString();
                }
            }
        }
    }

    dialog->close();
    crosstab->View().SetViewChanged(false);
    delete crosstab;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, CrosstabSummary, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
