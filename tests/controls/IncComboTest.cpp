// Typing into the incremental-search combos: completion, refused keys,
// blanking, restoring, and what leaving the combo does with a new text.

#include "controls/combos/IncCombo.h"
#include "data/gui/ControlUtils.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

// Shows a combo and a button in an active window. The button is there to take the focus, because
// much of the combo's behaviour hangs on being entered and left: the text to restore, the list
// that opens on entry, and the check of a new text on leaving.
class IncComboFixture : public ::testing::Test {
protected:
    IncComboFixture()
    {
        form.resize(300, 200);
        combo = new TIncCombo(&form);
        combo->setGeometry(10, 10, 150, 24);
        other = new QPushButton("other", &form);
        other->setGeometry(10, 100, 80, 24);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
    }

    // The entries are in place before the focus arrives, since entering may already open the list.
    // A combo that has the focus is not entered again by this; call leave() first where a test
    // needs a real entry.
    void enter(const QStringList& items)
    {
        combo->SetItems(items);
        combo->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Types Keys; "\b" is Backspace.
    void type(const QString& keys)
    {
        // Keys go in one at a time, so each one acts on the text and selection that the one before
        // it left.
        for (QChar c : keys) {
            if (c == u'\b') {
                QTest::keyClick(combo, Qt::Key_Backspace);
            } else {
                QTest::keyClicks(combo, QString(c));
            }
        }
    }
    // Moves the focus within the same window, which is a real exit and not just a change of active
    // window.
    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    QWidget form;
    TIncCombo* combo;
    QPushButton* other;
};

// One row of the typing table: the combo's settings, the keys, and the state expected once all the
// keys are in.
struct TypingCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QStringList items;
    TComboStyle style;
    // Zero sets no limit.
    int maxLength;
    QString keys;
    QString text;       // text afterwards
    QString selected;   // the selected part
    // In a completed text the caret stands after the typed letters and the rest is selected, so
    // the next key replaces the completion.
    int cursor;         // caret position
    bool matched;
};

// Lets GoogleTest name the case in its output instead of dumping the bytes of the struct.
void PrintTo(const TypingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with the parameter interface, so each row of the table gets a fresh window and
// combo.
class Typing : public IncComboFixture, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, CompletesOrRefuses)
{
    const TypingCase& c = GetParam();
    // Style and length limit must be set before the keys, as both decide whether a key is taken.
    combo->SetStyle(c.style);
    combo->SetMaxLength(c.maxLength);
    enter(c.items);
    type(c.keys);
    EXPECT_EQ(combo->text(), c.text);
    EXPECT_EQ(combo->selectedText(), c.selected);
    EXPECT_EQ(combo->cursorPosition(), c.cursor);
    EXPECT_EQ(combo->Matched, c.matched);
}

const QStringList openClosed{"Open", "Closed"};
// Two entries share "ap", so it takes a third letter to tell them apart.
const QStringList fruit{"Apple", "Apricot", "Banana"};

// The selection shows how much was typed. After "clo" the caret is at 3; Backspace moves it to 2
// and selects "osed", while the text stays "Closed". The length limit counts typed letters and not
// the completed text: with 3 allowed, "abc" shows all of "Abcdef", and "d" is refused although it
// would match. In the free-text style "b" first completes to "Banana", and "x" then leaves "Bx",
// keeping the entry's capital.
INSTANTIATE_TEST_SUITE_P(
    IncCombo, Typing,
    ::testing::Values(
        TypingCase{"FirstLetterCompletes", openClosed, csIncSearch, 0, "c", "Closed", "losed", 1, true},
        TypingCase{"EntrysOwnCaseWins", openClosed, csIncSearch, 0, "o", "Open", "pen", 1, true},
        TypingCase{"UnmatchedLetterRefused", openClosed, csIncSearch, 0, "cx", "Closed", "losed", 1, true},
        TypingCase{"BackspaceStepsBack", openClosed, csIncSearch, 0, "clo\b", "Closed", "osed", 2, true},
        TypingCase{"BackspaceToStartSelectsAll", openClosed, csIncSearch, 0, "c\b", "Closed", "Closed", 0, true},
        TypingCase{"FirstOfEqualMatches", fruit, csIncSearch, 0, "ap", "Apple", "ple", 2, true},
        TypingCase{"NextLetterNarrows", fruit, csIncSearch, 0, "apr", "Apricot", "icot", 3, true},
        TypingCase{"FreeTextKept", fruit, csIncSearchEdit, 0, "q", "q", "", 1, false},
        TypingCase{"FreeTextAfterCompletion", fruit, csIncSearchEdit, 0, "bx", "Bx", "", 2, false},
        TypingCase{"MaxLengthRefusesEvenAMatch", {"Abcdef"}, csIncSearch, 3, "abcd", "Abcdef", "def", 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IncComboFixture, DeleteBlanksOnlyAWholeSelectionOfABlankableCombo)
{
    enter(openClosed);
    type("o");
    // After "o" only "pen" is selected, so Delete has no effect.
    QTest::keyClick(combo, Qt::Key_Delete);   // partial selection
    EXPECT_EQ(combo->text(), "Open");
    combo->selectAll();
    QTest::keyClick(combo, Qt::Key_Delete);   // may not be blank
    EXPECT_EQ(combo->text(), "Open");

    // The same two steps as before; only the setting differs, so it alone decides whether Delete
    // empties the combo.
    combo->SetCanBeBlank(true);
    combo->selectAll();
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(combo->text(), "");
    EXPECT_EQ(combo->Value(), "");
    leave();   // a blank is a value of such a combo: not put back
    EXPECT_EQ(combo->text(), "");
}

TEST_F(IncComboFixture, AnEmptiedComboThatMayNotBeBlankShowsItsFirstEntry)
{
    enter(openClosed);
    // Moves off the first entry, so that "Open" afterwards is a fresh choice and not what was
    // there already.
    combo->setText("Closed");
    combo->setText("");
    EXPECT_EQ(combo->text(), "Open");
    EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(IncComboFixture, AssignedTextBecomesTheClosestEntry)
{
    enter(openClosed);
    std::vector<QString> changes;
    combo->OnChange = [&](TCustomIncCombo* c) { changes.push_back(c->text()); };
    // No entry starts with "clx", but "cl" still leads to "Closed". The change is reported once,
    // with the final text and not the one assigned.
    combo->setText("clx");
    EXPECT_EQ(combo->text(), "Closed");
    EXPECT_EQ(combo->selectedText(), "Closed");
    EXPECT_EQ(changes, std::vector<QString>{"Closed"});
}

TEST_F(IncComboFixture, EscRestoresTheTextOnEntry)
{
    enter(openClosed);
    combo->setText("Open");
    // "Open" was assigned after the combo had been entered. Leaving and coming back makes it the
    // text on entry, which is what Esc returns to.
    leave();
    combo->setFocus(Qt::TabFocusReason);
    type("c");
    ASSERT_EQ(combo->text(), "Closed");
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(combo->text(), "Open");
    EXPECT_EQ(combo->selectedText(), "Open");
}

TEST_F(IncComboFixture, EscAndEnterFirstCloseAnOpenList)
{
    enter(openClosed);
    // The second round relies on the first having closed the list, because Down opens a closed
    // list but walks through an open one.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_TRUE(combo->DroppedDown());
        QTest::keyClick(combo, key);
        EXPECT_FALSE(combo->DroppedDown());
    }
}

TEST(IncComboDialog, EnterWithAClosedListPressesTheDefaultButton)
{
    QDialog dialog;
    auto* combo = new TIncCombo(&dialog);
    combo->SetItems(openClosed);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setGeometry(0, 40, 60, 24);
    ok->setDefault(true);
    int clicks = 0;
    // Counting clicks shows that Enter reached the button exactly once, without needing the dialog
    // to close.
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, kest::test::kPatientMs));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

// Esc closes an open list first, then takes typing back, and only then,
// with nothing of the combo's own left to undo, is the dialog's Cancel.
TEST(IncComboDialog, EscIsTheDialogsOnceNothingIsLeftToUndo)
{
    QDialog dialog;
    auto* combo = new TIncCombo(&dialog);
    combo->SetItems(openClosed);
    // Assigned before the combo gets the focus, so this is the text that Esc goes back to after
    // typing.
    combo->setText("Open");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, kest::test::kPatientMs));
    combo->setFocus();
    QApplication::processEvents();

    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_TRUE(combo->DroppedDown());
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(combo, "c");
    ASSERT_EQ(combo->text(), "Closed");
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(combo->text(), "Open");
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A window whose Esc, Page Up and Page Down are commands of its own (the
// detail window's Cancel, Prior and Next): while the list is open they are
// the list's, and Esc takes back only what walking the list chose; with the
// list closed they are the window's again.
TEST(IncComboWindow, AnOpenListsKeysAreNotTheWindowsCommands)
{
    QWidget window;
    auto* combo = new TIncCombo(&window);
    combo->SetStyle(csIncSearchEdit);
    combo->SetItems(fruit);
    combo->setText("Apple");
    // Counts by key. Until the last loop only a triggered command adds an entry, so an empty map
    // means that none has fired; reading commands[key] adds an entry of its own and has to come
    // after those checks.
    std::map<int, int> commands;
    // Qt offers a key to the focused widget before it runs a matching shortcut, and that is the
    // combo's chance to keep the key for its list.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_PageUp, Qt::Key_PageDown}) {
        auto* command = new QAction(&window);
        command->setShortcut(key);
        QObject::connect(command, &QAction::triggered, [&commands, key] { ++commands[key]; });
        window.addAction(command);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kest::test::kPatientMs));
    combo->setFocus();
    QApplication::processEvents();

    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(combo->DroppedDown());
    // With three entries a page runs past the end and stops at the last, "Banana". Page Up then
    // goes back to "Apple", and Down moves on to "Apricot".
    QTest::keyClick(combo, Qt::Key_PageDown);
    EXPECT_EQ(combo->text(), "Banana");
    QTest::keyClick(combo, Qt::Key_PageUp);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->text(), "Apricot");
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->text(), "Apple") << "the entry before the list opened";
    EXPECT_EQ(combo->Value(), "Apple");
    EXPECT_TRUE(commands.empty());

    // Typed while the list is open: Esc closes the list and keeps it.
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    // Selecting everything makes "b" start a new lookup instead of adding to "Apple". This choice
    // was typed and not walked to, so Esc must leave it alone.
    combo->selectAll();
    QTest::keyClicks(combo, "b");
    ASSERT_EQ(combo->text(), "Banana");
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->text(), "Banana");
    EXPECT_TRUE(commands.empty());

    // The combo still has the focus, but its list is closed. Each command must fire exactly once,
    // and neither page key may open the list again.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_PageUp, Qt::Key_PageDown}) {
        QTest::keyClick(combo, key);
        EXPECT_EQ(commands[key], 1) << key;
        EXPECT_FALSE(combo->DroppedDown());
    }
}

TEST_F(IncComboFixture, ReadOnlyTakesNoKeys)
{
    enter(openClosed);
    combo->setText("Open");
    // Goes through the general helper and not the combo's own setter, so the checks below also
    // show that the helper knows this class.
    SetControlReadOnly(combo, true);
    EXPECT_TRUE(combo->ReadOnly());
    EXPECT_TRUE(IsControlReadOnly(combo));
    // One key for each way in: look up a letter, step back, blank the text, open the list. With
    // the whole text selected, a key that got through would have something to replace.
    for (Qt::Key key : {Qt::Key_C, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Down}) {
        combo->selectAll();
        QTest::keyClick(combo, key);
        EXPECT_EQ(combo->text(), "Open");
        EXPECT_FALSE(combo->DroppedDown());
    }
}

TEST_F(IncComboFixture, TypingOpensTheListAndClosingItGivesHintsBack)
{
    combo->SetAutoDropDown(adChanged);
    std::vector<TDropDownState> drops;
    int closeUps = 0;
    combo->OnDropDown = [&](TCustomIncCombo*, TDropDownState s) { drops.push_back(s); };
    combo->OnCloseUp = [&](TCustomIncCombo*) { ++closeUps; };
    // Both hint settings get known values first, because an open list switches the hint off and
    // closing it must bring back this very pair.
    combo->SetShowHint(true);
    combo->SetParentShowHint(false);
    enter(fruit);
    // The first letter opens the list; the next two narrow the choice in the list that is already
    // open.
    type("apr");
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_FALSE(combo->ShowHint());
    EXPECT_EQ(drops, std::vector<TDropDownState>{ddTyped});   // once, not per key
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(closeUps, 1);
    EXPECT_TRUE(combo->ShowHint());
    EXPECT_FALSE(combo->ParentShowHint());
}

TEST_F(IncComboFixture, TheListOpensForTheReasonItsSettingGives)
{
    struct Case {
        TAutoDropDown autoDropDown;
        bool onEntry;      // open once the combo has the focus
        bool onTyping;     // open after a typed letter
    };
    // One combo serves all three settings, so each pass has to leave the list closed for the next.
    for (const Case& c : {Case{adNever, false, false}, Case{adFocused, true, true}, Case{adChanged, false, true}}) {
        std::vector<TDropDownState> drops;
        // Set again in each pass because it captures that pass's own list of reasons.
        combo->OnDropDown = [&](TCustomIncCombo*, TDropDownState s) { drops.push_back(s); };
        combo->SetAutoDropDown(c.autoDropDown);
        // Leaves first, so that enter() is a real move into the combo and the setting for opening
        // on entry can act.
        leave();
        enter(fruit);
        EXPECT_EQ(combo->DroppedDown(), c.onEntry) << c.autoDropDown;
        type("b");
        EXPECT_EQ(combo->DroppedDown(), c.onTyping) << c.autoDropDown;
        // Closes the list if entry or typing opened it, so that Down opens it anew on request and
        // does not walk through it.
        QTest::keyClick(combo, Qt::Key_Escape);
        QTest::keyClick(combo, Qt::Key_Down);   // asked for
        EXPECT_TRUE(combo->DroppedDown());
        // The first reason depends on the setting, while the last is always the explicit request.
        // With adNever the two are the same single opening.
        const TDropDownState first = c.autoDropDown == adFocused ? ddFocused : c.autoDropDown == adChanged ? ddTyped : ddRequested;
        ASSERT_FALSE(drops.empty());
        EXPECT_EQ(drops.front(), first);
        EXPECT_EQ(drops.back(), ddRequested);
        combo->CloseUp();
    }
}

// A combo that opens its list on entry opens it as the user moves into it,
// not when its window becomes active again with the focus still in it (a
// question box answered): the list would take the next click as a choice.
TEST_F(IncComboFixture, TheListStaysShutWhenItsWindowIsActiveAgain)
{
    combo->SetAutoDropDown(adFocused);
    leave();
    enter(fruit);
    ASSERT_TRUE(combo->DroppedDown());
    // A second top-level window: showing it takes activation from the form, while the combo stays
    // the form's focus widget.
    QWidget box;
    box.resize(120, 60);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box, kest::test::kPatientMs));
    EXPECT_FALSE(combo->DroppedDown()) << "the list closes as the window is left";
    box.hide();
    // The focus returns to the combo because its window became active, not because the user moved
    // there. The combo has to tell the two apart and keep its list shut.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_FALSE(combo->DroppedDown());
    leave();
    // A Tab or Backtab move is an entry by the user, so here the list must open again.
    combo->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(combo->DroppedDown()) << "moving into it again";
    combo->CloseUp();
}

TEST_F(IncComboFixture, LeavingWithANewText)
{
    // A free-text combo asks OnNewItem, which may take the text in.
    combo->SetStyle(csIncSearchEdit);
    int asked = 0;
    // The handler accepts the text by adding it to the entries. The count shows that leaving asks
    // only once.
    combo->OnNewItem = [&](TCustomIncListBoxCombo* c) {
        ++asked;
        c->SetItems(c->Items() << c->text());
    };
    enter(fruit);
    type("q");
    leave();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(combo->text(), "q");
    EXPECT_TRUE(combo->Items().contains("q"));

    // Refusing by raising puts the entry text back.
    combo->OnNewItem = [](TCustomIncListBoxCombo*) { throw std::runtime_error("no"); };
    // "q" is the text on entry this time. The handler's exception must not get out of the combo;
    // its only effect is that "z" is dropped and "q" comes back.
    combo->setFocus(Qt::TabFocusReason);
    combo->selectAll();
    type("z");
    leave();
    EXPECT_EQ(combo->text(), "q");

    // Without a handler a strict combo silently gets its entry back.
    combo->OnNewItem = nullptr;
    combo->SetStyle(csIncSearch);
    combo->setFocus(Qt::TabFocusReason);
    // No entry matches this value, so the text turns blank at once. Leaving then puts back "q",
    // the text on entry, since the strict style accepts no unknown text.
    combo->SetValue("nothing");
    EXPECT_EQ(combo->text(), "");
    leave();
    EXPECT_EQ(combo->text(), "q");
}

TEST_F(IncComboFixture, ValuesStandBehindTheEntries)
{
    // Entries and values are paired by position: "High" stands for "1" and "Low" for "2". The text
    // shows the entry while Value() gives what stands behind it.
    combo->SetUseValues(true);
    combo->SetValues({"1", "2"});
    enter({"High", "Low"});
    type("l");
    EXPECT_EQ(combo->text(), "Low");
    EXPECT_EQ(combo->Value(), "2");
    combo->SetValue("1");
    EXPECT_EQ(combo->text(), "High");
    // A value without an entry is kept and not lost: the text is blank, but Value() still returns
    // "9".
    combo->SetValue("9");
    EXPECT_EQ(combo->text(), "");
    EXPECT_EQ(combo->Value(), "9");
}

TEST_F(IncComboFixture, CopiesShowTheEntryOfAStoredValue)
{
    combo->SetItems({"High", "Low", "Extra"});
    // One value fewer than there are entries, so "Extra" has no partner.
    combo->SetValues({"h", "l"});
    EXPECT_EQ(combo->PaintCopyText("l"), "l");   // values unused yet
    combo->SetUseValues(true);
    // Values are compared without case: "L" finds "l" and shows "Low". An unknown value shows
    // nothing rather than itself.
    EXPECT_EQ(combo->PaintCopyText("L"), "Low");
    EXPECT_EQ(combo->PaintCopyText("x"), "");
    EXPECT_EQ(combo->PaintCopyText(""), "");   // Extra has no value
}

TEST_F(IncComboFixture, SortingKeepsValuesWithTheirEntries)
{
    combo->SetUseValues(true);
    combo->SetItems({"pear", "Apple", "fig"});
    combo->SetValues({"p", "a"});
    // Sorting moves entries and values together, so it waits while a value is missing. Supplying
    // the third value is enough to sort at once, without setting the option again.
    combo->DropDownOptions()->SetSorted(true);   // one value short: no sort
    EXPECT_EQ(combo->Items(), (QStringList{"pear", "Apple", "fig"}));
    combo->SetValues({"p", "a", "f"});
    EXPECT_EQ(combo->Items(), (QStringList{"Apple", "fig", "pear"}));
    EXPECT_EQ(combo->Values(), (QStringList{"a", "f", "p"}));
    // The visible list has to follow the new order too, or a click would choose a different entry
    // from the one shown.
    EXPECT_EQ(combo->ListBox()->item(1)->text(), "fig");
}

TEST_F(IncComboFixture, ListHeightFollowsRowsAndEntries)
{
    struct Case {
        int maxRows;
        int entries;
        int rows;
    };
    // The list is as tall as its entries, limited by the maximum but at least one row: 3 of 7
    // gives 3, 20 of 7 gives 7, and a maximum of 0 still gives 1. An empty list is one row high as
    // well, although Rows is 0.
    for (const Case& c : {Case{7, 3, 3}, Case{7, 0, 1}, Case{0, 5, 1}, Case{7, 20, 7}}) {
        QStringList items;
        for (int i = 0; i < c.entries; ++i) {
            items << QString("Item%1").arg(i, 2, 10, QChar('0'));
        }
        combo->DropDownOptions()->SetMaxRows(c.maxRows);
        enter(items);
        combo->DropDown(ddRequested);
        ASSERT_TRUE(combo->DroppedDown());
        EXPECT_EQ(combo->Rows, c.entries == 0 ? 0 : c.rows) << c.maxRows << " " << c.entries;
        // An empty list has no row to measure, so the height of the font stands in for it.
        const int rowHeight = c.entries ? combo->ListBox()->sizeHintForRow(0) : combo->ListBox()->fontMetrics().height();
        EXPECT_EQ(combo->ListBox()->height(), rowHeight * c.rows + 2 * combo->ListBox()->frameWidth());
        combo->CloseUp();
        EXPECT_EQ(combo->Rows, 0);
    }
}

TEST_F(IncComboFixture, ArrowAndPageKeysWalkTheList)
{
    QStringList items;
    for (int i = 0; i < 20; ++i) {
        items << QString("Item%1").arg(i, 2, 10, QChar('0'));
    }
    enter(items);
    // On a closed list Down only opens it and settles on the first entry; it does not also move on
    // to the second.
    QTest::keyClick(combo, Qt::Key_Down);   // opens
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 0);
    struct Step {
        Qt::Key key;
        int index;
    };
    // A page moves six entries, as in 0 to 6 and 7 to 1. Steps that would run past an end stop
    // there: from 1 up to 0, and from 18 to 19. After each step the whole text is selected, so
    // typing would replace it.
    for (const Step& s : {Step{Qt::Key_PageDown, 6}, Step{Qt::Key_Down, 7}, Step{Qt::Key_PageUp, 1},
                          Step{Qt::Key_PageUp, 0}, Step{Qt::Key_Up, 0}, Step{Qt::Key_PageDown, 6},
                          Step{Qt::Key_PageDown, 12}, Step{Qt::Key_PageDown, 18}, Step{Qt::Key_PageDown, 19},
                          Step{Qt::Key_Down, 19}}) {
        QTest::keyClick(combo, s.key);
        EXPECT_EQ(combo->ItemIndex(), s.index);
        EXPECT_EQ(combo->text(), items[s.index]);
        EXPECT_EQ(combo->selectedText(), items[s.index]);
    }
}

TEST_F(IncComboFixture, ClickBelowTheLastEntryChoosesIt)
{
    combo->DropDownOptions()->SetMaxRows(0);
    enter(openClosed);
    combo->DropDown(ddRequested);
    TDropDownList* list = combo->ListBox();
    // With a maximum of 0 the list opens one row high. Stretching it leaves empty space below both
    // entries, and the click at y 190 lands there.
    list->resize(list->width(), 200);   // a list taller than its entries
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 190));
    EXPECT_EQ(combo->text(), "Closed");
    EXPECT_FALSE(combo->DroppedDown());
}

// Without AutoSelect the caret of a combo moved into by the keyboard stands
// at the start, so letters typed into a strict list look it up afresh;
// with it the whole text is selected and typing replaces it.
TEST_F(IncComboFixture, AutoSelectDecidesWhetherEntrySelectsTheText)
{
    for (const bool autoSelect : {true, false}) {
        for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
            SCOPED_TRACE(autoSelect ? "AutoSelect" : "no AutoSelect");
            // From the second pass on, the combo still has the focus from the pass before, with
            // "Closed" in it. Assigning "Open" and leaving gives each pass the same start.
            enter(openClosed);
            combo->setText("Open");
            leave();
            combo->SetAutoSelect(autoSelect);
            combo->setFocus(reason);
            EXPECT_EQ(combo->selectedText(), autoSelect ? "Open" : "");
            EXPECT_EQ(combo->cursorPosition(), autoSelect ? 4 : 0);
            type("c");
            EXPECT_EQ(combo->text(), "Closed") << "typed at the start";
        }
    }
    // Free text: the letter goes where the caret stands.
    combo->SetStyle(csIncSearchEdit);
    // AutoSelect is still off from the last pass, so the caret will stand at the start and nothing
    // is selected for "x" to replace.
    enter(openClosed);
    combo->setText("Open");
    leave();
    combo->setFocus(Qt::TabFocusReason);
    type("x");
    EXPECT_EQ(combo->text(), "xOpen");
}

TEST_F(IncComboFixture, CharCaseAppliesToFreeTextToo)
{
    combo->SetStyle(csIncSearchEdit);
    combo->SetCharCase(ecUpperCase);
    enter(fruit);
    // No fruit starts with "q", so the text is the user's own. The case rule applies to the search
    // text as well as to the visible one.
    type("qx");
    EXPECT_EQ(combo->text(), "QX");
    EXPECT_EQ(combo->SearchText, "QX");
}

TEST_F(IncComboFixture, AClickElsewhereClosesTheList)
{
    enter(fruit);
    combo->DropDown(ddRequested);
    ASSERT_TRUE(combo->DroppedDown());
    // The point is clear of both the combo and the button. A plain widget takes no focus on a
    // click, so the list cannot have closed because the combo was left; the click alone must do
    // it.
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(250, 180));   // takes no focus
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_FALSE(combo->DroppedDown());
}

} // namespace
