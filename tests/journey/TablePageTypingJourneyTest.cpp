// Choosing the crosstab's fields on the Table page of Data Properties by
// typing their names, as a user does who knows them: each typed character
// extends what was typed before, so the combo lands on the field named; a
// word or a letter (an accented one too) that no field's name goes on with
// leaves the combo where it was; and Apply builds the crosstab on the
// fields chosen, on either server.

#include "JourneyClient.h"

#include "controls/combos/QuorIncCombo.h"
#include "data/views/Crosstab.h"
#include "tests/support/TestSeams.h"

#include <QPushButton>

namespace kest::test {
namespace {

class TablePageTyping : public ::testing::TestWithParam<ServerKind> {};

// The label List gives Field (empty when it lacks it).
QString labelOf(const QList<TFieldListEntry>& list, const QString& field)
{
    for (const TFieldListEntry& e : list) {
        if (e.Field->FieldName().compare(field, Qt::CaseInsensitive) == 0) {
            return e.Label;
        }
    }
    return {};
}

// Types Text into Combo one key at a time, as a keyboard sends it: the
// caret put before the text by a click at its left edge first.
void typeInto(TQuorIncCombo& combo, const QString& text)
{
    QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(3, combo.height() / 2));
    ASSERT_TRUE(combo.hasFocus());
    combo.home(false);
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, &combo, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QString chosen(const TQuorIncCombo& combo)
{
    return combo.Items().value(combo.ItemIndex());
}

TEST_P(TablePageTyping, TypedNamesChooseTheirFields)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    auto* crosstab = openByButton<TCrossTabForm>(*main, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);
    ASSERT_EQ(crosstab->Crosstab.ColumnFieldName, fld_PRIORITY);
    QTest::mouseClick(crosstab->findChild<TSpeedBtn*>(QStringLiteral("PropertiesButton")), Qt::LeftButton);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->NoteBook->currentIndex(), TDataPropLogic::TabDefPage);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
    const QList<TFieldListEntry>& rows = dialog->Logic.CrossFields();
    const QList<TFieldListEntry>& sums = dialog->Logic.SumFields();

    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdOk);
    struct Case {
        const char* name;
        TQuorIncCombo* combo;
        QString typed;
        QString expected;   // the entry chosen afterwards
        int invalidBoxes;   // "Invalid Value" boxes on the way: row and column alike
    };
    const QString remaining = labelOf(sums, fld_Rem_Effort);
    const Case cases[] = {
        {"a function", dialog->SumType, QStringLiteral("Av"), QStringLiteral("Average"), 0},
        {"the remaining effort", dialog->SumField, QStringLiteral("Rem"), remaining, 0},
        {"the first of the days", dialog->SumField, QStringLiteral("Days"), labelOf(sums, fld_Days_Open), 0},
        {"days left, not open", dialog->SumField, QStringLiteral("Days L"), labelOf(sums, fld_Days_LEFT), 0},
        {"in other letters", dialog->SumField, QStringLiteral("rem eff"), remaining, 0},
        {"a word no field has", dialog->SumField, QStringLiteral("Zyx"), remaining, 0},
        // "P" and "Pr" are Priority, the column, until the third letter.
        {"past the column's name", dialog->RowCombo, QStringLiteral("Prod"), labelOf(rows, fld_Product), 2},
        {"an accented letter no name starts with", dialog->RowCombo, QStringLiteral("ÑØ"),
         labelOf(rows, fld_Product), 0},
        {"the column", dialog->ColCombo, QStringLiteral("Stat"), labelOf(rows, fld_STATUS), 0},
        {"an accented letter after the name", dialog->ColCombo, QStringLiteral("Statü"), labelOf(rows, fld_STATUS),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.expected.isEmpty());
        const qsizetype before = boxes.shown().size();
        typeInto(*c.combo, c.typed);
        EXPECT_EQ(chosen(*c.combo), c.expected);
        EXPECT_EQ(c.combo->text(), c.expected);
        EXPECT_EQ(boxes.shown().size() - before, c.invalidBoxes);
        for (qsizetype i = before; i < boxes.shown().size(); ++i) {
            EXPECT_EQ(boxes.shown().at(i).caption, QStringLiteral("Invalid Value"));
        }
    }

    ASSERT_TRUE(dialog->ApplyButton->isEnabled());
    QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();
    EXPECT_EQ(crosstab->Crosstab.RowFieldName.toUpper(), fld_Product.toUpper());
    EXPECT_EQ(crosstab->Crosstab.ColumnFieldName.toUpper(), fld_STATUS.toUpper());
    EXPECT_EQ(crosstab->Crosstab.SummaryType, xtAverage);
    EXPECT_EQ(crosstab->Crosstab.SummaryFieldName.toUpper(), fld_Rem_Effort.toUpper());

    dialog->close();
    crosstab->View().SetViewChanged(false);
    delete crosstab;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, TablePageTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
