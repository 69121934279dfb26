// Choosing the crosstab's fields on the Table page of Data Properties by
// typing their names, as a user does who knows them: each typed character
// extends what was typed before, so the combo lands on the field named; a
// word or a letter (an accented one too) that no field's name goes on with
// leaves the combo where it was; and Apply builds the crosstab on the
// fields chosen, on either server. A name typed or arrowed through that
// passes the other combo's field raises nothing on the way; the same field
// for rows and columns is refused on leaving the combo and by OK.

#include "JourneyClient.h"

#include "controls/combos/QuorIncCombo.h"
#include "data/views/Crosstab.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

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

// The dialog of a crosstab window opened from the main window's second
// tab, on its Table page and active, as a click on the window's Properties
// button leaves it.
TDataPropForm* openTablePage(TPevForm& main, TCrossTabForm*& crosstab)
{
    clickTab(*main.NoteBook, main.NoteBook->GetTabRect(1));
    crosstab = openByButton<TCrossTabForm>(main, QStringLiteral("CrosstabButton"));
    if (crosstab == nullptr) {
        return nullptr;
    }
    QTest::mouseClick(crosstab->findChild<TSpeedBtn*>(QStringLiteral("PropertiesButton")), Qt::LeftButton);
    TDataPropForm* dialog = ::DataPropForm();
    if (dialog == nullptr || dialog->NoteBook->currentIndex() != TDataPropLogic::TabDefPage) {
        return nullptr;
    }
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog, kest::test::kPatientMs) ? dialog : nullptr;
}

TEST_P(TablePageTyping, TypedNamesChooseTheirFields)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TCrossTabForm* crosstab = nullptr;
    TDataPropForm* dialog = openTablePage(*main, crosstab);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(crosstab->Crosstab.ColumnFieldName, fld_PRIORITY);
    const QList<TFieldListEntry>& rows = dialog->Logic.CrossFields();
    const QList<TFieldListEntry>& sums = dialog->Logic.SumFields();

    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdOk);
    struct Case {
        const char* name;
        TQuorIncCombo* combo;
        QString typed;
        QString expected; // the entry chosen afterwards
    };
    const QString remaining = labelOf(sums, fld_Rem_Effort);
    const Case cases[] = {
        {"a function", dialog->SumType, QStringLiteral("Av"), QStringLiteral("Average")},
        {"the remaining effort", dialog->SumField, QStringLiteral("Rem"), remaining},
        {"the first of the days", dialog->SumField, QStringLiteral("Days"), labelOf(sums, fld_Days_Open)},
        {"days left, not open", dialog->SumField, QStringLiteral("Days L"), labelOf(sums, fld_Days_LEFT)},
        {"in other letters", dialog->SumField, QStringLiteral("rem eff"), remaining},
        {"a word no field has", dialog->SumField, QStringLiteral("Zyx"), remaining},
        // "P" and "Pr" are Priority, the column, until the third letter.
        {"past the column's name", dialog->RowCombo, QStringLiteral("Prod"), labelOf(rows, fld_Product)},
        {"an accented letter no name starts with", dialog->RowCombo, QStringLiteral("ÑØ"), labelOf(rows, fld_Product)},
        {"the column", dialog->ColCombo, QStringLiteral("Stat"), labelOf(rows, fld_STATUS)},
        {"an accented letter after the name", dialog->ColCombo, QStringLiteral("Statü"), labelOf(rows, fld_STATUS)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.expected.isEmpty());
        const qsizetype before = boxes.shown().size();
        typeInto(*c.combo, c.typed);
        EXPECT_EQ(chosen(*c.combo), c.expected);
        EXPECT_EQ(c.combo->text(), c.expected);
        // Nothing is said on the way, even where a step is the other
        // combo's field.
        EXPECT_EQ(boxes.shown().size(), before);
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

TEST_P(TablePageTyping, TheSameFieldTwiceIsRefusedOnLeavingAndByOkNeverWhileTyping)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TCrossTabForm* crosstab = nullptr;
    TDataPropForm* dialog = openTablePage(*main, crosstab);
    ASSERT_NE(dialog, nullptr);
    const QString rowBefore = crosstab->Crosstab.RowFieldName;
    const QString columnBefore = crosstab->Crosstab.ColumnFieldName;
    const QList<TFieldListEntry>& fields = dialog->Logic.CrossFields();
    const QString priority = labelOf(fields, fld_PRIORITY);
    const QString project = labelOf(fields, fld_Project);
    ASSERT_FALSE(project.isEmpty());
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdOk);
    const auto invalidBoxes = [&boxes] {
        return std::count_if(boxes.shown().begin(), boxes.shown().end(),
                             [](const auto& box) { return box.caption == QStringLiteral("Invalid Value"); });
    };

    // Rows by status first, then by priority: the columns hold Priority too.
    typeInto(*dialog->ColCombo, QStringLiteral("Stat"));
    typeInto(*dialog->RowCombo, QStringLiteral("Pri"));
    ASSERT_EQ(chosen(*dialog->RowCombo), priority);
    QTest::keyClick(dialog->RowCombo, Qt::Key_Tab);
    ASSERT_EQ(boxes.shown().size(), 0);

    // "P" and "Pr" of "Project" are Priority, the row's field: the rest of
    // the name still arrives and nothing is said.
    typeInto(*dialog->ColCombo, QStringLiteral("Project"));
    EXPECT_EQ(chosen(*dialog->ColCombo), project);
    EXPECT_EQ(dialog->ColCombo->text(), project);
    EXPECT_EQ(boxes.shown().size(), 0);
    EXPECT_TRUE(dialog->ApplyButton->isEnabled());

    // Arrowing up through the entries (the first key opens the list) passes
    // Priority, and on past it.
    const int priorityAt = dialog->ColCombo->Items().indexOf(priority);
    ASSERT_GT(priorityAt, 0);
    ASSERT_GT(dialog->ColCombo->ItemIndex(), priorityAt);
    for (qsizetype i = 0; i < fields.size() + 2 && dialog->ColCombo->ItemIndex() != priorityAt - 1; ++i) {
        QTest::keyClick(dialog->ColCombo, Qt::Key_Up);
    }
    EXPECT_EQ(dialog->ColCombo->ItemIndex(), priorityAt - 1);
    EXPECT_EQ(boxes.shown().size(), 0);

    // Arrowing back onto Priority: Apply goes off at once; leaving the
    // combo for another of the dialog says why, once for that pair.
    QTest::keyClick(dialog->ColCombo, Qt::Key_Down);
    ASSERT_EQ(chosen(*dialog->ColCombo), priority);
    EXPECT_EQ(boxes.shown().size(), 0);
    EXPECT_FALSE(dialog->ApplyButton->isEnabled());
    QTest::keyClick(dialog->ColCombo, Qt::Key_Tab);
    EXPECT_EQ(invalidBoxes(), 1);
    EXPECT_FALSE(dialog->ColCombo->hasFocus());
    dialog->ColCombo->setFocus();
    QTest::keyClick(dialog->ColCombo, Qt::Key_Tab);
    EXPECT_EQ(invalidBoxes(), 1);

    // OK refuses the pair: the box again, the dialog stays, the crosstab
    // is as it was.
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(invalidBoxes(), 2);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(crosstab->Crosstab.RowFieldName, rowBefore);
    EXPECT_EQ(crosstab->Crosstab.ColumnFieldName, columnBefore);

    // Closing it and answering Yes to saving: refused too, the dialog stays.
    boxes.setDefaultAnswer(kest::IdYes);
    dialog->close();
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(crosstab->Crosstab.ColumnFieldName, columnBefore);
    boxes.setDefaultAnswer(kest::IdOk);

    // Another column field: OK applies it and closes.
    typeInto(*dialog->ColCombo, QStringLiteral("Proj"));
    ASSERT_EQ(chosen(*dialog->ColCombo), project);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(crosstab->Crosstab.RowFieldName.toUpper(), fld_PRIORITY.toUpper());
    EXPECT_EQ(crosstab->Crosstab.ColumnFieldName.toUpper(), fld_Project.toUpper());
    EXPECT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();

    crosstab->View().SetViewChanged(false);
    delete crosstab;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, TablePageTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
