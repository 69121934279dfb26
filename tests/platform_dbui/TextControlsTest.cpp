// The editors of a field's text (one-line edit, memo, editable combo), each
// case run over all three: what they show, how typing starts editing, when
// the text reaches the field, Esc, conversion errors and read-only states.

#include "ItemsFixture.h"

#include "platform/db/Field.h"
#include "platform/dbui/DBComboBox.h"
#include "platform/dbui/DBEdit.h"
#include "platform/dbui/DBMemo.h"
#include "platform/sys/Exceptions.h"

#include <QLineEdit>
#include <QTest>

using namespace kest::test;

namespace {

// What the cases need to know of one kind of editor. The functions take a plain QWidget and cast
// it to the concrete class, so they fit only a widget made by the same entry's make.
struct TextControl {
    const char* name;
    std::function<TDBControl*(QWidget*)> make;
    std::function<QString(QWidget*)> text;
    std::function<void(QWidget*)> selectAll;
    // The Qt editor's own read-only flag, apart from the field link's.
    std::function<void(QWidget*)> makeEditorReadOnly;
};

// Lets GoogleTest name the kind of control in a failure instead of printing the struct's bytes.
void PrintTo(const TextControl& c, std::ostream* os)
{
    *os << c.name;
}

// The combo's text is edited in a line edit inside it, so selecting and the editor's read-only
// flag go there. The widget must be a TDBComboBox.
QLineEdit* comboEditor(QWidget* w)
{
    return static_cast<TDBComboBox*>(w)->lineEdit();
}

const TextControl textControls[] = {
    {"Edit", [](QWidget* p) -> TDBControl* { return new TDBEdit(p); },
     [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); },
     [](QWidget* w) { static_cast<QLineEdit*>(w)->selectAll(); },
     [](QWidget* w) { static_cast<QLineEdit*>(w)->setReadOnly(true); }},
    {"Memo", [](QWidget* p) -> TDBControl* { return new TDBMemo(p); },
     [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); },
     [](QWidget* w) { static_cast<QPlainTextEdit*>(w)->selectAll(); },
     [](QWidget* w) { static_cast<QPlainTextEdit*>(w)->setReadOnly(true); }},
    {"ComboBox",
     [](QWidget* p) -> TDBControl* {
         auto* c = new TDBComboBox(p);
         // The cases also type words that are not in this list, such as "Axle", so the combo must
         // take free text as well.
         c->SetItems({"Bolt", "Nut", "Screw"});
         return c;
     },
     [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); },
     [](QWidget* w) { comboEditor(w)->selectAll(); }, [](QWidget* w) { comboEditor(w)->setReadOnly(true); }},
};

// Runs each case once for every entry of textControls. A case calls bind first; the helpers below
// it work on the control bound last.
class TextControls : public ItemsFixture, public ::testing::WithParamInterface<TextControl> {
protected:
    // A control of this kind on Field of the Items source.
    QWidget* bind(const QString& fieldName)
    {
        control = GetParam().make(&form);
        control->SetDataSource(&source);
        control->SetDataField(fieldName);
        return widget();
    }
    // TDBControl is not itself a QWidget but a second base of the same object, so only a dynamic
    // cast gets from one to the other. It gives null before the first bind.
    QWidget* widget() const { return dynamic_cast<QWidget*>(control); }
    QString shown() const { return GetParam().text(widget()); }
    // With everything selected, the first key replaces the old text. The keys go through the
    // widget as a user's would, so read-only states and the start of editing apply.
    void retype(const QString& text)
    {
        GetParam().selectAll(widget());
        QTest::keyClicks(widget(), text);
    }

    // Owned by the form, unless a case deletes the widget itself.
    TDBControl* control = nullptr;
};

TEST_P(TextControls, ShowDisplayTextWhileBrowsingAndEditTextWhileEditing)
{
    bind("Price");
    EXPECT_EQ(shown(), "1.50");
    items.Edit();
    // The currency's display text has two decimals, "1.50"; the edit text is the bare number,
    // "1.5".
    EXPECT_EQ(shown(), "1.5");
    items.Next();   // posts nothing: unchanged
    EXPECT_EQ(items.State(), dsBrowse);
    EXPECT_EQ(shown(), "2.25");
    items.Close();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(control->Field(), nullptr);
    // Closed: typing changes nothing and starts nothing.
    QTest::keyClicks(widget(), "7");
    EXPECT_EQ(shown(), "");
}

TEST_P(TextControls, TypingStartsEditingAndLeavingWritesTheText)
{
    bind("Name");
    retype("Axle");
    EXPECT_EQ(items.State(), dsEdit);
    EXPECT_TRUE(control->DataLink().IsModified());
    EXPECT_EQ(shown(), "Axle");
    // Typing has put the record in edit, but the text is so far only in the control; leaving it is
    // what writes the field.
    EXPECT_EQ(field("Name")->AsString(), "Bolt");
    leave(widget());
    EXPECT_EQ(field("Name")->AsString(), "Axle");
    EXPECT_FALSE(control->DataLink().IsModified());
    items.Post();
    EXPECT_EQ(column(items, "Name"), QStringList({"Axle", "Nut"}));
}

TEST_P(TextControls, APostTakesTheTypedTextAndEscBringsTheFieldBack)
{
    bind("Name");
    retype("Pin");
    // The control is not left first: the post asks the link, which fetches the typed text.
    items.Post();
    EXPECT_EQ(items.State(), dsBrowse);
    EXPECT_EQ(shown(), "Pin");
    EXPECT_EQ(column(items, "Name"), QStringList({"Pin", "Nut"}));

    items.First();
    retype("Rivet");
    QTest::keyClick(widget(), Qt::Key_Escape);
    EXPECT_EQ(shown(), "Pin");
    EXPECT_FALSE(control->DataLink().IsModified());
    // Shows that Esc dropped the pending text for good: the post does not bring "Rivet" into the
    // field.
    items.Post();
    EXPECT_EQ(field("Name")->AsString(), "Pin");
}

TEST_P(TextControls, AConversionErrorRaisesAndKeepsTheText)
{
    bind("Qty");
    retype("lots");
    // The error comes out of the focus event's handler to whoever sent the event. The typed text
    // stays, so the user can mend it, and the field keeps its 10.
    EXPECT_THROW(leave(widget()), EConvertError);
    EXPECT_EQ(shown(), "lots");
    EXPECT_EQ(field("Qty")->AsInteger(), 10);
    EXPECT_THROW(items.Post(), EConvertError);
    EXPECT_EQ(items.State(), dsEdit);
    // Mended, the text goes in.
    retype("12");
    items.Post();
    EXPECT_EQ(field("Qty")->AsInteger(), 12);
    EXPECT_EQ(shown(), "12");
}

TEST_P(TextControls, ReadOnlyLinkFieldOrEditorBlocksTyping)
{
    // Each way reads the control when it is called, not when the table is built, so it acts on the
    // control bound in that turn of the loop.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"link", [this] { control->SetReadOnly(true); }},
        {"field", [this] { field("Name")->SetReadOnly(true); }},
        {"editor", [this] { GetParam().makeEditorReadOnly(widget()); }},
    };
    for (const auto& [name, makeReadOnly] : ways) {
        SCOPED_TRACE(name);
        bind("Name");
        makeReadOnly();
        retype("X");
        EXPECT_EQ(items.State(), dsBrowse);
        EXPECT_EQ(shown(), "Bolt");
        // The link's and the editor's flags go with the control, but the field's flag is in the
        // table all turns share. Unless it is reset, the later turns would pass for the wrong
        // reason.
        delete widget();
        field("Name")->SetReadOnly(false);
    }
}

TEST_P(TextControls, MovingToAnotherRecordShowsItsValue)
{
    bind("Name");
    items.Last();
    EXPECT_EQ(shown(), "Nut");
    // A change made elsewhere shows at once.
    items.Edit();
    // Set through the field and not by typing, so the control has to learn of it from the link.
    field("Name")->SetAsString("Cap");
    EXPECT_EQ(shown(), "Cap");
    items.Cancel();
    EXPECT_EQ(shown(), "Nut");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextControls, ::testing::ValuesIn(textControls),
                         [](const ::testing::TestParamInfo<TextControl>& info) { return std::string(info.param.name); });

// Outside the suite above because only the memo can show and take several lines.
TEST_F(ItemsFixture, AMemoShowsAMemoFieldsWholeText)
{
    auto* memo = new TDBMemo(&form);
    memo->SetDataSource(&source);
    memo->SetDataField("Notes");
    EXPECT_EQ(memo->toPlainText(), "first\nline");
    // The cursor goes to the end first, so that Return and the typed word extend the text instead
    // of splitting it.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "more");
    items.Post();
    EXPECT_EQ(field("Notes")->AsString(), "first\nline\nmore");
}

} // namespace
