// A request whose estimate another program set to NaN, as users of either
// server meet it: the detail shows "nan", an edit of another field saves
// (and saves again) without a word about another user, the words nan and
// inf typed into the estimate are refused as any bad number is, and a
// crosstab over the NaN and a 4 sums them as NaN.

#include "DetailJourney.h"

#include "controls/forms/QuorFormPanel.h"

#include "controls/combos/QuorIncCombo.h"
#include "controls/edits/KestDBEdit.h"
#include "data/views/Crosstab.h"

#include <QLineEdit>
#include <QListWidget>
#include <cmath>

namespace kest::test {
namespace {

class StoredNaN : public ::testing::TestWithParam<ServerKind> {};

QStringList captions(const ScriptedBoxes& boxes)
{
    QStringList out;
    for (const MessageBoxRequest& box : boxes.shown()) {
        out << box.caption;
    }
    return out;
}

TEST_P(StoredNaN, ARequestHoldingNaNIsShownSavedAndSummedAsNaN)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    // Requests 1 to 3 share one crosstab cell; another program writes a
    // NaN into the first one's estimate (SQLite keeps it as the text 'NaN').
    client.exec([] {
        return QStringLiteral("update %1 set %2 = 'PEER', %3 = '2-High', %4 = null")
            .arg(tblLog, fld_OWNER, fld_PRIORITY, fld_Est_Effort);
    });
    client.exec(
        [] { return QStringLiteral("update %1 set %2 = 'NaN' where %3 = 1").arg(tblLog, fld_Est_Effort, fld_ID); });
    client.exec([] { return QStringLiteral("update %1 set %2 = 4 where %3 = 2").arg(tblLog, fld_Est_Effort, fld_ID); });
    const auto stored = [&client](const QString* field) {
        return client
            .column([field] { return QStringLiteral("select %1 from %2 where %3 = 1").arg(*field, tblLog, fld_ID); })
            .value(0);
    };
    ASSERT_EQ(stored(&fld_Est_Effort), QStringLiteral("nan"));

    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    auto* estimate = qobject_cast<QLineEdit*>(detail->FormPanel->FindFieldControl(fld_Est_Effort));
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(estimate->text(), QStringLiteral("nan"));

    // Saved, and saved again: the NaN is the value the edit began with.
    for (const QString& title : {QStringLiteral("First retitled"), QStringLiteral("Second retitled")}) {
        SCOPED_TRACE(title.toStdString());
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdNo); // "Would you like to cancel your changes?" would loop
        EXPECT_EQ(retitle(*detail, title), 0);
        EXPECT_EQ(captions(boxes), QStringList());
        EXPECT_EQ(stored(&fld_Title), title);
        EXPECT_EQ(stored(&fld_Est_Effort), QStringLiteral("nan"));
        EXPECT_EQ(estimate->text(), QStringLiteral("nan"));
    }

    // The words are no numbers: refused as any bad number is, nothing saved.
    for (const QString& word :
         {QStringLiteral("nan"), QStringLiteral("INF"), QStringLiteral("-Infinity"), QStringLiteral("12ab")}) {
        SCOPED_TRACE(word.toStdString());
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdYes); // also to "cancel your changes?"
        QTest::mouseClick(detail->EditButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::Edit);
        estimate->setFocus();
        estimate->selectAll();
        QTest::keyClicks(estimate, word);
        QString said;
        try {
            QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
            QApplication::processEvents();
        } catch (const Exception& e) {
            // The program's exception hook shows it in a box; the test's
            // application lets it through.
            said = e.Message;
        }
        for (const MessageBoxRequest& box : boxes.shown()) {
            said += box.text;
        }
        EXPECT_TRUE(said.contains(QStringLiteral("is not a valid"))) << said.toStdString();
        if (detail->Mode() != TProbMode::View) {
            QTest::mouseClick(detail->CancelButton, Qt::LeftButton);
        }
        ASSERT_EQ(detail->Mode(), TProbMode::View);
        EXPECT_EQ(stored(&fld_Est_Effort), QStringLiteral("nan"));
        EXPECT_EQ(estimate->text(), QStringLiteral("nan"));
    }
    detail->close();

    // Owner by Priority over every request, summing the estimate: the cell
    // of the NaN, the 4 and the blank.
    auto* crosstab = openAllRequestsCrosstab(*main);
    ASSERT_NE(crosstab, nullptr);
    ASSERT_EQ(crosstab->Crosstab.RowFieldName, fld_OWNER);
    ASSERT_EQ(crosstab->Crosstab.ColumnFieldName, fld_PRIORITY);
    QTest::mouseClick(crosstab->findChild<TSpeedBtn*>(QStringLiteral("PropertiesButton")), Qt::LeftButton);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    QString label;
    for (const TFieldListEntry& e : dialog->Logic.SumFields()) {
        if (e.Field->FieldName().compare(fld_Est_Effort, Qt::CaseInsensitive) == 0) {
            label = e.Label;
        }
    }
    ASSERT_FALSE(label.isEmpty());
    const struct {
        XTabSummaryType type;
        QString shown;
    } cases[] = {{xtSum, QStringLiteral("nan")},
                 {xtAverage, QStringLiteral("nan")},
                 {xtMin, QStringLiteral("4.00")},
                 {xtMax, QStringLiteral("nan")}};
    for (const auto& c : cases) {
        const QString function = TDataPropLogic::SummaryNames().value(c.type);
        SCOPED_TRACE(function.toStdString());
        chooseInCombo(dialog->SumType, function);
        chooseInCombo(dialog->SumField, label);
        QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();
        TFilterDBGrid& grid = *crosstab->Grid;
        int column = -1;
        for (int i = 1; i < crosstab->Crosstab.FieldCount() && column < 0; ++i) {
            if (crosstab->Crosstab.Fields(i)->DisplayLabel() == QStringLiteral("2-High")) {
                column = columnOf(grid, crosstab->Crosstab.Fields(i)->FieldName());
            }
        }
        ASSERT_GE(column, 0);
        EXPECT_EQ(grid.GetCell(0, 0), QStringLiteral("PEER"));
        EXPECT_EQ(grid.GetCell(column, 0), c.shown);
    }
    dialog->close();
    crosstab->View().SetViewChanged(false);
    delete crosstab;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, StoredNaN, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
