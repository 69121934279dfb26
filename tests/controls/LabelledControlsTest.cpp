// The labelled data controls on real tables: caption labels, focus marker,
// borrowed buttons, lookup entries from a table cache, hints and Enter.

#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBCheckBox.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/KestImage.h"
#include "controls/edits/KestLabel.h"
#include "controls/bars/SpeedBtn.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "tests/platform_dbui/ItemsFixture.h"

#include "platform/db/Field.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace kest::test;

namespace {

// Puts the labelled edits, combos, memos and check boxes on a form over real tables and checks
// what they do to the label, buttons and marker image around them. The controls are bound to
// fields through one data source, while the combos take their entries from a cache over the Status
// table that the constructor fills. Much of the behaviour hangs on the keyboard focus, so those
// tests call showForm first, then focus, and use the plain button other as the place where the
// focus goes to leave a control.
class LabelledControlsTest : public ItemsFixture {
protected:
    LabelledControlsTest()
    {
        // A lookup table in table order (its key index) with one retired key.
        createTable("Status", {{"Name", ftString, 30}, {fld_Inactive, ftSmallint}}, {{"", "Name", ixPrimary}});
        // Retired is the one inactive key: it is not offered as an entry, yet it still counts as a
        // key when typed in full.
        fill("Status", {{"Closed", 0}, {"New", 0}, {"Open", 0}, {"Retired", 1}});
        cache.SetDatabase(db_.get());

        form.resize(400, 300);
        other = new QPushButton("other", &form);
        other->setGeometry(10, 250, 80, 24);
    }
    // A widget gets the keyboard focus only in an active window, so this must come before the
    // first call of focus.
    void showForm()
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
    }
    static void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        // Lets events that the focus change has queued run before the test looks at the result.
        QApplication::processEvents();
    }
    // Makes a combo on the Name field with the Status keys as its entries. The form owns it. Tests
    // below compute positions from this geometry: left 100, top 60, width 150, height 22.
    TKestComboEdit* makeCombo()
    {
        auto* combo = new TKestComboEdit(&form);
        combo->setGeometry(100, 60, 150, 22);
        combo->SetDataSource(&source);
        combo->SetDataField("Name");
        combo->SetTableCache(cache.GetTableCache("Status"));
        return combo;
    }

    TQuorLookupCache cache;
    QPushButton* other;
};

TEST_F(LabelledControlsTest, ComboOffersActiveKeysOnlyWhileFocused)
{
    TKestComboEdit* combo = makeCombo();
    // The button mode follows the cache: scFocused with one set, scNever once it is taken away at
    // the end of the test.
    EXPECT_EQ(combo->ShowComboButton(), scFocused);
    showForm();
    EXPECT_TRUE(combo->Items().isEmpty());

    focus(combo);
    EXPECT_EQ(combo->Items(), QStringList({"Closed", "New", "Open"}));
    // LoadedKeys holds the entries in lower case and in the same order, so an index in one list
    // fits the other.
    EXPECT_EQ(combo->LoadedKeys, QStringList({"closed", "new", "open"}));
    EXPECT_EQ(combo->text(), "Bolt");   // loading the entries keeps the field's text

    focus(other);
    // Losing the focus empties the list again; entries are held only while the combo is in use.
    EXPECT_TRUE(combo->Items().isEmpty());
    EXPECT_FALSE(combo->HasFocus);

    combo->SetTableCache(nullptr);
    EXPECT_EQ(combo->ShowComboButton(), scNever);
}

TEST_F(LabelledControlsTest, InfoButtonShowsWhileTheTextIsAKey)
{
    TKestComboEdit* combo = makeCombo();
    auto* info = new TSpeedBtn(&form);
    info->resize(18, 18);
    combo->SetInfoButton(info);
    showForm();
    focus(combo);

    const struct { const char* typed; bool visible; } cases[] = {
        {"open", true},      // an active key, any case
        {"Retired", true},   // a retired key typed in full
        {"Retire", false},   // not a key
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Setting the text is enough to show or hide the button; no key press is needed.
        combo->setText(c.typed);
        EXPECT_EQ(combo->InfoVisible(), c.visible);
        EXPECT_EQ(info->isVisible(), c.visible);
    }

    // The last case left the button hidden. A valid key shows it again, so that the check below
    // proves the focus change hides it and not the text.
    combo->setText("Open");
    focus(other);
    EXPECT_FALSE(info->isVisible());
    EXPECT_FALSE(combo->InfoVisible());
    // After use the button must be a child of the form again, ready for another control.
    EXPECT_EQ(info->parentWidget(), &form);
}

TEST_F(LabelledControlsTest, InfoButtonStaysClearOfALongCaption)
{
    const struct { const char* caption; bool rightOfCombo; } cases[] = {
        {"Status", false},
        {"A status caption long enough to reach past the combo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TKestComboEdit* combo = makeCombo();
        auto* label = new TKestLabel(&form);
        label->setText(c.caption);
        label->adjustSize();
        combo->SetDisplayLabel(label);
        // Left alignment puts the label above the combo, starting at its left edge, so a long
        // caption reaches the place where the button would normally go.
        combo->SetAlignLabel(LabelAlignLeft);
        auto* info = new TSpeedBtn(&form);
        info->resize(18, 18);
        combo->SetInfoButton(info);
        showForm();
        combo->show();   // made after the window was shown
        label->show();
        focus(combo);

        const int right = combo->x() + combo->width();
        // The combo ends at 100 + 150 = 250. With a short caption the button starts at 250 - 18 /
        // 3 * 2 = 238, two thirds of it over the combo's width; with a long one it moves to 250.
        // Its top is 60 - 18 - 1 = 41 both times, one pixel clear of the combo.
        EXPECT_EQ(info->x(), c.rightOfCombo ? right : right - 18 / 3 * 2);
        EXPECT_EQ(info->y(), combo->y() - 18 - 1);
        // Takes the focus off the combo while its label and button still exist, then all three go
        // before the next round.
        focus(other);
        delete combo;
        delete label;
        delete info;
    }
}

TEST_F(LabelledControlsTest, LabelAlignmentMovesTheLabel)
{
    auto* edit = new TKestDBEdit(&form);
    edit->setGeometry(120, 80, 100, 22);
    const int line = QFontMetrics(form.font()).height();
    // The edit stands at (120, 80). None leaves the label at (5, 200), Top takes over only the
    // edit's y, and Left takes its x and sits one text line plus a pixel above it.
    const struct { TKestLabelAlignOptions align; QPoint expected; } cases[] = {
        {LabelAlignNone, QPoint(5, 200)},
        {LabelAlignTop, QPoint(5, 80)},
        {LabelAlignLeft, QPoint(120, 80 - line - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.align));
        auto* label = new TKestLabel(&form);
        label->move(5, 200);
        edit->SetAlignLabel(c.align);
        // The edit first learns of this label here, after the alignment was chosen, so this call
        // has to move the label. It also links the label back to the edit, as Control() shows.
        edit->SetDisplayLabel(label);
        EXPECT_EQ(label->pos(), c.expected);
        EXPECT_EQ(label->Control(), edit);
        delete label;
    }
}

TEST_F(LabelledControlsTest, LabelForgetsAControlThatIsGone)
{
    auto* label = new TKestLabel(&form);
    auto* edit = new TKestDBEdit(&form);
    edit->SetDisplayLabel(label);
    // The edit goes first while the label lives on, so the label's pointer to it has to be
    // cleared.
    delete edit;
    EXPECT_EQ(label->Control(), nullptr);
    label->Click();   // nothing to toggle or focus
}

TEST_F(LabelledControlsTest, EllipsisShortensOnlyACaptionThatDoesNotFit)
{
    const struct { const char* caption; bool changes; } cases[] = {
        {"Short", false},
        {"A caption far too long for the label", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TKestLabel label;
        label.setText(c.caption);
        label.resize(70, 20);
        // Compares the painted pictures before and after the switch: a caption that fits must come
        // out pixel for pixel the same.
        const QImage plain = label.grab().toImage();
        label.SetShowElipsis(true);
        EXPECT_EQ(label.grab().toImage() != plain, c.changes);
    }
}

TEST_F(LabelledControlsTest, ClickingTheLabelTogglesTheCheckBox)
{
    // Stores 0, the unchecked value, and posts it. The table is then out of edit mode, so dsEdit
    // further down can only come from the click.
    items.Edit();
    field("Qty")->SetAsInteger(0);
    items.Post();
    auto* box = new TKestDBCheckBox(&form);
    box->setGeometry(100, 100, 20, 20);
    box->SetValueChecked("1");
    box->SetValueUnchecked("0");
    box->SetDataSource(&source);
    box->SetDataField("Qty");
    auto* label = new TKestLabel(&form);
    label->setText("Urgent");
    label->setGeometry(130, 100, 60, 20);
    label->SetControl(box);
    int clicks = 0;
    label->OnClick = [&](TKestLabel*) { ++clicks; };
    showForm();
    // Starts with the focus elsewhere, so that box->hasFocus() shows the click on the label moved
    // it.
    focus(other);

    QTest::mouseClick(label, Qt::LeftButton);
    // The first click opens the edit and sets 1; the second sets 0 again. OnClick runs for both,
    // next to the toggle and not in place of it.
    EXPECT_EQ(items.State(), dsEdit);
    EXPECT_EQ(field("Qty")->AsInteger(), 1);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_TRUE(box->hasFocus());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(field("Qty")->AsInteger(), 0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(LabelledControlsTest, FirstHintStaysTheDefaultHint)
{
    auto* edit = new TKestDBEdit(&form);
    EXPECT_EQ(edit->GetDefaultHint(), "");
    edit->setToolTip("Designed hint");
    EXPECT_EQ(edit->GetDefaultHint(), "Designed hint");   // nothing recorded yet
    // An empty base hint must not wipe out the designed hint, which is still the default after the
    // two rule hints that follow.
    edit->SetBaseHint("");
    EXPECT_EQ(edit->GetBaseHint(), "");
    edit->SetBaseHint("Rule hint");
    edit->SetBaseHint("Second rule hint");
    EXPECT_EQ(edit->toolTip(), "Second rule hint");
    EXPECT_EQ(edit->GetBaseHint(), "Second rule hint");
    EXPECT_EQ(edit->GetDefaultHint(), "Designed hint");

    // Without a designed hint the first base hint becomes the default.
    auto* combo = new TKestDBComboEdit(&form);
    combo->SetBaseHint("First");
    combo->SetBaseHint("Later");
    // This combo never had a tool tip of its own, so "First" fills the gap and "Later" must not
    // replace it.
    EXPECT_EQ(combo->GetDefaultHint(), "First");
}

TEST_F(LabelledControlsTest, EnterInTheEditPressesTheDefaultButton)
{
    // A plain window does not press default buttons by itself; the edit does.
    auto* edit = new TKestDBEdit(&form);
    edit->setGeometry(100, 20, 100, 22);
    auto* ok = new QPushButton("OK", &form);
    ok->setGeometry(200, 250, 80, 24);
    ok->setDefault(true);
    int pressed = 0;
    // One counter serves both windows: 1 after the form, 2 after the dialog. A button pressed by
    // both the edit and the dialog would make it 3.
    QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    showForm();
    focus(edit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);

    // In a dialog the button acts once, not twice.
    QDialog dialog;
    auto* dialogEdit = new TKestDBEdit(&dialog);
    auto* dialogOk = new QPushButton("OK", &dialog);
    dialogOk->setDefault(true);
    QObject::connect(dialogOk, &QPushButton::clicked, [&] { ++pressed; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, kest::test::kPatientMs));
    focus(dialogEdit);
    // Uses the keypad's Enter, where the form was tested with Return, so both keys are covered.
    QTest::keyClick(dialogEdit, Qt::Key_Enter);
    EXPECT_EQ(pressed, 2);
}

TEST_F(LabelledControlsTest, NarrowComboWidensItsList)
{
    fill("Status", {{"A rather long status key", 0}});
    TKestComboEdit* combo = makeCombo();
    // The list needs the width of its longest entry, room for a vertical scroll bar and 8 pixels
    // more.
    const int needed = combo->fontMetrics().horizontalAdvance("A rather long status key")
                       + combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    combo->resize(60, 22);
    // Loads directly, without showing the form or moving the focus.
    combo->LoadItems();
    EXPECT_EQ(combo->DropDownOptions()->Width(), needed);

    TKestComboEdit* wide = makeCombo();
    // This combo is 10 pixels wider than the list needs, so loading must leave the drop-down width
    // as it was.
    wide->resize(needed + 10, 22);
    const int before = wide->DropDownOptions()->Width();
    wide->LoadItems();
    EXPECT_EQ(wide->DropDownOptions()->Width(), before);
}

TEST_F(LabelledControlsTest, FailedLoadLeavesTheKeysInLineWithTheEntries)
{
    TKestComboEdit* combo = makeCombo();
    // No such table exists, so loading from this cache throws.
    combo->SetTableCache(cache.GetTableCache("NoSuchTable"));
    combo->SetItems({"Kept"});
    EXPECT_ANY_THROW(combo->LoadItems());
    // Even after the exception the load counts as done, and LoadedKeys is rebuilt from the entries
    // still there: "Kept" gives "kept". Keys and entries must match one to one, or an index from
    // one list would point to the wrong item in the other.
    EXPECT_TRUE(combo->ItemsLoaded);
    EXPECT_EQ(combo->LoadedKeys, QStringList({"kept"}));
}

TEST_F(LabelledControlsTest, OnDropDownSeesTheRefreshedEntries)
{
    TKestComboEdit* combo = makeCombo();
    showForm();
    // Loads the entries while Pending is not yet in the table, so the combo holds an outdated list
    // when it is dropped down.
    focus(combo);
    QStringList seen;
    // Copies the entries inside the handler, because a look after DropDown returns would not tell
    // whether the refresh came before the event.
    combo->OnDropDown = [&](TCustomIncCombo*, TDropDownState) { seen = combo->Items(); };
    fill("Status", {{"Pending", 0}});
    cache.GetTableCache("Status")->ReloadRows();
    combo->DropDown(ddRequested);
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_TRUE(seen.contains("Pending"));
    combo->CloseUp();
}

// One marker and one extra button are shared by several controls; whichever has the focus holds
// them. The edit and the combo use both, the memo has only the marker, and other has neither.
TEST_F(LabelledControlsTest, FocusedEditorBorrowsTheWindowsButtonsAndMarker)
{
    auto* marker = new TKestImage(&form);
    marker->resize(8, 10);
    marker->hide();
    auto* extra = new TSpeedBtn(&form);
    extra->resize(16, 16);
    extra->hide();

    auto* edit = new TKestDBEdit(&form);
    edit->setGeometry(100, 40, 120, 22);
    edit->SetDataSource(&source);
    edit->SetDataField("Name");
    edit->SetCursorImage(marker);
    edit->SetExtraButton(extra);
    auto* combo = makeCombo();
    combo->SetCursorImage(marker);
    combo->SetExtraButton(extra);
    auto* memo = new TKestDBMemo(&form);
    memo->setGeometry(100, 120, 150, 80);
    memo->SetCursorImage(marker);
    bool markerShownOnEnter = false;
    // Records the marker during OnEnter, so the marker has to be placed and shown before the
    // handler runs.
    memo->OnEnter = [&](TKestDBMemo*) { markerShownOnEnter = marker->isVisible(); };
    showForm();

    focus(edit);
    EXPECT_EQ(edit->maxLength(), 10);   // the field's size
    // The marker is 8 by 10. It stands 2 pixels left of the edit, at x = 100 - 8 - 2 = 90, and is
    // centred on its height: y = 40 + (22 - 10) / 2 = 46.
    EXPECT_EQ(marker->pos(), QPoint(100 - 8 - 2, 40 + (22 - 10) / 2));
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(extra->parentWidget(), edit);
    EXPECT_TRUE(extra->isVisible());
    // QRect::right() is the last pixel inside the rectangle, hence the - 1: the button ends flush
    // with the edit's contents.
    EXPECT_EQ(extra->geometry().right(), edit->contentsRect().width() - 1);

    focus(combo);
    EXPECT_EQ(extra->parentWidget(), combo);
    // In a combo the 16 pixel button moves further left by ButtonWidth, to keep clear of the
    // drop-down button.
    EXPECT_EQ(extra->x(), combo->contentsRect().width() - 16 - combo->ButtonWidth);
    EXPECT_EQ(marker->pos(), QPoint(100 - 8 - 2, 60 + (22 - 10) / 2));

    focus(memo);
    EXPECT_TRUE(markerShownOnEnter);
    // In a memo the marker stays 5 pixels below the top, at y = 125; centred on the height of 80
    // it would be at 155.
    EXPECT_EQ(marker->pos(), QPoint(100 - 8 - 2, 120 + 5));
    // The memo has no extra button of its own, so the combo must have given it back to the form,
    // hidden.
    EXPECT_EQ(extra->parentWidget(), &form);
    EXPECT_FALSE(extra->isVisible());

    focus(other);
    EXPECT_FALSE(marker->isVisible());
}

TEST_F(LabelledControlsTest, DataRoutinesReachTheControlsFields)
{
    auto* edit = new TKestDBEdit(&form);
    edit->SetDataSource(&source);
    edit->SetDataField("Name");
    auto* memo = new TKestDBMemo(&form);
    memo->SetDataSource(&source);
    memo->SetDataField("Notes");
    auto* box = new TKestDBCheckBox(&form);
    box->SetDataSource(&source);
    box->SetDataField("Active");
    auto* combo = new TKestDBComboEdit(&form);
    combo->SetDataSource(&source);
    combo->SetDataField("Flag");

    const struct { QWidget* control; const char* field; } cases[] = {
        {edit, "Name"}, {memo, "Notes"}, {box, "Active"}, {combo, "Flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The routines get a plain QWidget and must find the very field object the control is
        // bound to, as the pointers are compared.
        EXPECT_EQ(GetControlField(c.control), field(c.field));
        SetControlReadOnly(c.control, true);
        EXPECT_TRUE(IsControlReadOnly(c.control));
        // Switched back off as well, so a routine that always answers true would not pass.
        SetControlReadOnly(c.control, false);
        EXPECT_FALSE(IsControlReadOnly(c.control));
    }
}

TEST_F(LabelledControlsTest, FieldRulesReachLabelsHintsAndTextCase)
{
    // The field rules know these controls only through their properties.
    auto* label = new TKestLabel(&form);
    label->setText("Name");
    auto* edit = new TKestDBEdit(&form);
    edit->SetDataSource(&source);
    edit->SetDataField("Name");
    edit->SetDisplayLabel(label);
    edit->setToolTip("designed");
    auto* memo = new TKestDBMemo(&form);
    auto* box = new TKestDBCheckBox(&form);
    auto* combo = new TKestDBComboEdit(&form);
    showForm();

    EXPECT_EQ(GetEditLabel(edit), label);
    for (QWidget* c : std::initializer_list<QWidget*>{edit, memo, box, combo}) {
        SCOPED_TRACE(c->metaObject()->className());
        c->setToolTip("designed");
        // setProperty returns true only for a property the class declares. An unknown name would
        // just become a dynamic property and return false, so this check proves that BaseHint is
        // really there.
        ASSERT_TRUE(c->setProperty("BaseHint", "from the rule"));
        EXPECT_EQ(c->toolTip(), "from the rule");
        EXPECT_EQ(c->property("DefaultHint").toString(), "designed");
    }

    // Only the two single-line controls are tested for text case; the cast to QLineEdit below
    // relies on that.
    const struct { QWidget* control; const char* typed; const char* shown; } cases[] = {
        {edit, "bolt", "BOLT"},
        {combo, "bolt", "BOLT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        ASSERT_TRUE(c.control->setProperty("CharCase", 1));
        EXPECT_EQ(c.control->property("CharCase").toInt(), 1);
        auto* line = qobject_cast<QLineEdit*>(c.control);
        ASSERT_NE(line, nullptr);
        focus(c.control);
        // Selects the old text so that the typed keys replace it instead of being added to it.
        line->selectAll();
        QTest::keyClicks(c.control, c.typed);
        EXPECT_EQ(line->text(), c.shown);
        // Drops the change typed into the record, so it does not stay pending for the next case.
        items.Cancel();
    }
}

TEST_F(LabelledControlsTest, ComboEditListHoldsTheLiveInstances)
{
    // Counts from whatever is there already, so the test does not rely on an empty list.
    const int before = KestDBComboEditCount();
    auto* first = new TKestDBComboEdit(&form);
    {
        TKestDBComboEdit second;
        EXPECT_EQ(KestDBComboEditCount(), before + 2);
        // Instances enter the list when made and leave it when destroyed, whether by the end of a
        // scope, as here, or by delete, as below. A pointer left behind would point to a dead
        // control.
        EXPECT_TRUE(KestDBComboEditList().contains(&second));
    }
    EXPECT_EQ(KestDBComboEditCount(), before + 1);
    EXPECT_TRUE(KestDBComboEditList().contains(first));
    delete first;
    EXPECT_EQ(KestDBComboEditCount(), before);
}

} // namespace
