// The field-layout panel on a real table: an editor per field kind, the
// label column, long strings as memos, cut captions, the owner's events
// an unknown display field, and relayouts on resizing and while hidden.

#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/KestLabel.h"
#include "controls/forms/TableDetail.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBCheckBox.h"
#include "tests/support/ScratchDatabase.h"

#include <QApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>

using namespace kest::test;

namespace {

// Lets a test deliver a resize while the panel is hidden, when Qt would
// only queue it.
class ResizablePanel : public TTableDetail {
public:
    using TTableDetail::resizeEvent;
};

class TableDetailTest : public ScratchDatabase {
protected:
    TableDetailTest()
    {
        // The widths of the string fields are chosen for the tests: 1 for the smallest editor, 60
        // and 45 for two columns and one and a half of thirty characters.
        createTable("Parts", {{"Name", ftString, 10}, {"Code", ftString, 1}, {"Urgent", ftSmallint},
                              {"Notes", ftMemo}, {"Summary", ftString, 60}, {"Remark", ftString, 45}});
        fill("Parts", {{"Bolt", "B", 1, "n", "s", "r"}});
        parts.Open();
        // A check-box field's label is left out of the label column, so a long one changes nothing.
        parts.FieldByName("Urgent")->SetDisplayLabel(QStringLiteral("A very long check box caption"));
        panel.resize(500, 400);
        panel.show();
        panel.resize(520, 400);   // a resize without a source leaves the panel shown and empty
    }
    // Editor widths are counted in W advances of the content's font, so the expected values hold
    // for whatever font is in use.
    int charWidth() const { return QFontMetrics(panel.Content()->font()).horizontalAdvance(u'W'); }

    // Member initialisers run before the constructor's body, so this table object is fetched
    // before createTable is called. It is opened in the body, once the table exists and has its
    // row.
    TTable& parts = table("Parts");
    TDataSource source{&parts};
    // Declared last and so destroyed first: the source and its table outlive the panel that shows
    // them.
    ResizablePanel panel;
};

TEST_F(TableDetailTest, EachFieldGetsTheEditorOfItsKind)
{
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.CountRows(), 0);
    panel.SetDatasource(&source);
    ASSERT_EQ(panel.GetRowCount(), 6);
    const int row = panel.RowHeight();
    auto* name = qobject_cast<TKestDBEdit*>(panel.GetRowControl(0));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->width(), 10 * charWidth());
    auto* code = qobject_cast<TKestDBEdit*>(panel.GetRowControl(1));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->width(), 2 * charWidth()) << "a width of one counts as two";

    // The field is named "Urgent", so the lookup must ignore case.
    auto* box = qobject_cast<TDBCheckBox*>(panel.FindFieldControl(QStringLiteral("urgent")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), " A very long check box caption");
    // Semicolons separate the values that count as checked. The row stores 1, which is in this
    // list, so the box is checked below.
    EXPECT_EQ(box->ValueChecked(), "1;Yes");
    EXPECT_EQ(box->ValueUnchecked(), "0;No;");
    EXPECT_TRUE(box->isChecked());
    for (auto* label : panel.Content()->findChildren<TKestLabel*>()) {
        if (label->Control() == box) {
            EXPECT_TRUE(label->isHidden()) << "its label is hidden";
        }
    }
    const QFontMetrics labels(panel.LabelFont());
    // "Summary" is the widest caption left once the check box's long one is passed over, and the
    // column is measured with the star behind it.
    EXPECT_EQ(panel.MaxLabelWidth(), labels.horizontalAdvance(QStringLiteral("Summary*")));

    auto* notes = qobject_cast<TKestDBMemo*>(panel.GetRowControl(3));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->height(), 5 * row);
    EXPECT_EQ(notes->x(), name->x());
    EXPECT_GT(notes->y(), box->y());
    // QRect::bottom() is the last line inside the rectangle, so 1 is added to get the first free
    // line below the editor.
    EXPECT_EQ(panel.RunningTop(), panel.GetRowControl(5)->geometry().bottom() + 1 + panel.BottomMargin());
}

TEST_F(TableDetailTest, LongStringsBecomeMemosByWholeMultiples)
{
    // The options and widths come before the source, because setting the source is what builds the
    // rows.
    panel.SetOptions(UseMemoforEdit);
    panel.SetMaxFieldWidth(30 * charWidth());
    panel.SetMaxLabelWidth(80);
    panel.SetDatasource(&source);
    ASSERT_EQ(panel.MaxFieldWidth(), 30 * charWidth()) << "without SizeFields the column keeps its width";
    auto* summary = qobject_cast<TKestDBMemo*>(panel.FindFieldControl(QStringLiteral("Summary")));
    ASSERT_NE(summary, nullptr) << "twice the column becomes a memo";
    // The field's 60 characters fill the column of 30 exactly twice, so the memo is two rows high.
    // The Remark field, at 45, is not a whole multiple and becomes an edit cut to the column.
    EXPECT_EQ(summary->height(), 2 * panel.RowHeight());
    auto* remark = qobject_cast<TKestDBEdit*>(panel.FindFieldControl(QStringLiteral("Remark")));
    ASSERT_NE(remark, nullptr) << "one and a half columns stays an edit";
    EXPECT_EQ(remark->width(), 30 * charWidth());
}

TEST_F(TableDetailTest, CaptionsAreCutToTheLabelColumn)
{
    const QFontMetrics m(panel.LabelFont());
    const QString caption = QStringLiteral("Description of work");
    const int full = m.horizontalAdvance(caption);
    // A caption exactly as wide as the space is still whole. One pixel less, below, is the first
    // width that cuts it.
    EXPECT_EQ(TTableDetail::FitCaption(caption, full, m), caption);
    const QString cut = TTableDetail::FitCaption(caption, full - 1, m);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_LE(m.horizontalAdvance(cut), full - 1);
    EXPECT_TRUE(caption.startsWith(cut.chopped(3)));
    // The next character is put back before the dots, which must then be too wide. If the cut text
    // were "Descr...", its size of 8 less 3 gives index 5, the "i" that was dropped first.
    EXPECT_GT(m.horizontalAdvance(cut.chopped(3) + caption.at(cut.size() - 3) + QStringLiteral("...")), full - 1)
        << "no more is cut than needed";
    // The dots are returned even where they do not fit themselves, so a cut caption never comes
    // back empty.
    EXPECT_EQ(TTableDetail::FitCaption(caption, 1, m), "...");
}

TEST_F(TableDetailTest, TheOwnerAddsAButtonAndChangesAKind)
{
    // The kind is passed by reference and read after this call, so the owner can replace the
    // panel's choice before the editor is made.
    panel.BeforeFieldCreate = [](TField& f, int& kind, int&) {
        if (f.FieldName() == QStringLiteral("Summary") || f.FieldName() == QStringLiteral("Code")) {
            kind = dftMemo;
        }
    };
    QPushButton* button = nullptr;
    panel.AfterFieldCreate = [&](TField& f, QWidget*, int& top) {
        if (f.FieldName() == QStringLiteral("Name")) {
            // The button is placed at the running top, which is passed on by reference so that the
            // rows after it start below the button.
            button = panel.AddButton(QStringLiteral("Options..."), top);
        }
    };
    panel.SetDatasource(&source);
    EXPECT_NE(qobject_cast<TKestDBMemo*>(panel.FindFieldControl(QStringLiteral("Summary"))), nullptr);
    auto* code = qobject_cast<TKestDBMemo*>(panel.FindFieldControl(QStringLiteral("Code")));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->height(), panel.RowHeight()) << "a short string made a memo keeps one row";
    ASSERT_NE(button, nullptr);
    QWidget* name = panel.GetRowControl(0);
    EXPECT_EQ(button->x(), name->x());
    // The button stands one line spacing below the editor it follows, as any row would.
    EXPECT_EQ(button->y(), name->geometry().bottom() + 1 + panel.LineSpacing());
    EXPECT_EQ(button->height(), panel.RowHeight() + 8);
    // A row without a field control gives null. The Code field has moved on to row 2, so row
    // numbers are not field numbers once the owner adds rows.
    EXPECT_EQ(panel.GetRowControl(1), nullptr) << "the button is a row of its own";
    EXPECT_GT(panel.GetRowControl(2)->y(), button->geometry().bottom());

    // A relayout keeps the button below its field.
    panel.SetLineSpacing(10);
    EXPECT_EQ(button->y(), panel.GetRowControl(0)->geometry().bottom() + 1 + 10);
}

TEST_F(TableDetailTest, ADateEditorDropsThePickerDownOnAltDown)
{
    createTable("Visits", {{"Place", ftString, 10}, {"Due", ftDate}});
    fill("Visits", {{"Dock", QDate(2024, 3, 5)}});
    TTable& visits = table("Visits");
    visits.Open();
    TDataSource visitSource{&visits};
    QWidget* doubleClicked = nullptr;
    // This owner's event must stay unused: the key opens the picker by itself and does not pass
    // through the double click.
    panel.OnDateDblClick = [&](QWidget* Editor) { doubleClicked = Editor; };
    panel.SetDatasource(&visitSource);
    QWidget* place = panel.FindFieldControl(QStringLiteral("Place"));
    QWidget* due = panel.FindFieldControl(QStringLiteral("Due"));
    ASSERT_NE(place, nullptr);
    ASSERT_NE(due, nullptr);

    QTest::keyClick(place, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "not a date";
    QTest::keyClick(due, Qt::Key_Down, Qt::AltModifier);
    QWidget* picker = QApplication::activePopupWidget();
    ASSERT_NE(picker, nullptr);
    // The picker opens with its top left corner at the editor's bottom left one, in screen
    // coordinates.
    EXPECT_EQ(picker->pos(), due->mapToGlobal(QPoint(0, due->height())));
    // An open popup takes the keyboard and mouse, so it is closed before the test goes on.
    picker->close();
    EXPECT_EQ(doubleClicked, nullptr) << "the key is not the owner's double click";
    // The source is local and is destroyed before the fixture's panel, so the panel has to let go
    // of it here.
    panel.SetDatasource(nullptr);
}

TEST_F(TableDetailTest, AnUnknownDisplayFieldBuildsNothing)
{
    // An inactive panel builds nothing when it gets its source, which leaves time to fill the list
    // of display fields.
    panel.SetActive(false);
    panel.SetDatasource(&source);
    panel.DisplayFields().append({QStringLiteral("Name"), nullptr});
    panel.DisplayFields().append({QStringLiteral("Missing"), nullptr});
    EXPECT_THROW(panel.SetActive(true), EDatabaseError);
    // "Name" is valid and comes first in the list, so a row may already be made when "Missing"
    // fails. The failed build must leave none behind.
    EXPECT_EQ(panel.CountRows(), 0);
    EXPECT_TRUE(panel.isVisible()) << "the panel is shown again";
}

TEST_F(TableDetailTest, TheFieldColumnFollowsTheWidthOnlyWithSizeFields)
{
    struct Case {
        const char* name;
        detailOptionSet options;
        bool follows;
    };
    for (const Case& c : {Case{"sized", SizeLabels | SizeFields, true}, Case{"fixed", SizeLabels, false}}) {
        // Without a source the new size and options build nothing, so both cases start from the
        // same width of 520.
        panel.SetDatasource(nullptr);
        panel.resize(520, 400);
        panel.SetOptions(c.options);
        panel.SetMaxFieldWidth(200);
        panel.SetDatasource(&source);
        const int before = panel.MaxFieldWidth();
        panel.resize(620, 400);
        // The panel grows from 520 to 620. With SizeFields the whole 100 goes to the field column,
        // as the labels keep their width.
        EXPECT_EQ(panel.MaxFieldWidth(), c.follows ? before + 100 : before) << c.name;
        // This field is used because its 60 characters need more than the column gives, so its
        // editor shows the column's real width.
        EXPECT_EQ(panel.FindFieldControl(QStringLiteral("Summary"))->width(), panel.MaxFieldWidth())
            << c.name << ": the long field fills the column";
    }
}

TEST_F(TableDetailTest, AHiddenPanelIsNotLaidOutAgain)
{
    panel.SetDatasource(&source);
    QWidget* notes = panel.FindFieldControl(QStringLiteral("Notes"));
    // A copy of the rectangle, because the widget's own geometry changes with the later layout.
    const QRect placed = notes->geometry();
    const int top = panel.RunningTop();

    panel.hide();
    panel.SetLineSpacing(20);
    EXPECT_EQ(notes->geometry(), placed);
    EXPECT_EQ(panel.RunningTop(), top);
    EXPECT_EQ(panel.GetRowCount(), 6) << "the rows stay";

    panel.show();
    // The spacing was stored while the panel was hidden, and this call is what makes sure it is
    // applied.
    panel.Relayout();
    EXPECT_GT(notes->y(), placed.y()) << "shown, the new spacing applies";
    EXPECT_GT(panel.RunningTop(), top);
}

TEST_F(TableDetailTest, AFailedBuildOnResizeDoesNotStopLaterResizes)
{
    panel.hide();
    panel.SetActive(false);
    panel.SetDatasource(&source);
    panel.DisplayFields().append({QStringLiteral("Missing"), nullptr});
    // The build fails but the panel stays active, which is why the resize below tries again and
    // throws a second time.
    EXPECT_THROW(panel.SetActive(true), EDatabaseError);

    panel.resize(600, 300);
    // Qt holds back the resize event of a hidden widget, so the event is made by hand and
    // delivered directly.
    QResizeEvent failing(panel.size(), QSize(520, 400));
    EXPECT_THROW(panel.resizeEvent(&failing), EDatabaseError);

    // An empty list of display fields means all fields of the table, hence the six rows at the
    // end.
    panel.DisplayFields().clear();
    panel.resize(640, 300);
    QResizeEvent next(panel.size(), QSize(600, 300));
    // If the failed build had left the panel marked as busy with a layout, this resize would be
    // ignored and no rows would appear.
    panel.resizeEvent(&next);
    EXPECT_EQ(panel.GetRowCount(), 6) << "the next resize builds the rows";
}

} // namespace
