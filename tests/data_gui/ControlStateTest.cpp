/*
 * Checks how read-only state and colour are set on, and read back from, plain Qt widgets, data
 * controls and a combo with a ReadOnly property. A table pairs a maker for each kind of control
 * with a probe that looks at the widget directly, and one test walks it through set, repeat and
 * clear. The other tests take what the table can't show: controls that must stay as they are,
 * typing, a grid's edit triggers, and colours. The colour test replaces the application palette,
 * which all widgets share, and puts it back at the end.
 */
#include "data/gui/ControlUtils.h"
#include "platform/dbui/DBCheckBox.h"
#include "platform/dbui/DBEdit.h"
#include "platform/dbui/DBListBox.h"
#include "platform/ui/WinColors.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stands for the program's own combos: read-only through a declared property.
class ComboWithReadOnly : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
public:
    using QComboBox::QComboBox;
    bool readOnly() const { return readOnly_; }
    // Only stores the flag, so the combo stays enabled and looks the same; the effect shows
    // through the property alone.
    void setReadOnly(bool value) { readOnly_ = value; }

private:
    bool readOnly_ = false;
};

// What read-only means for one kind of control, seen through Qt itself.
struct Kind {
    const char* name;
    // Makes the control as a child of the widget passed in, which then owns it.
    std::function<QWidget*(QWidget*)> make;
    // Casts without a check, so it may only be given a widget from the make of the same entry.
    std::function<bool(QWidget*)> qtSaysReadOnly;
};

// The probes fall into groups: text editors and the spin box have a read-only mode in Qt, while
// check box, radio button, label and list are read-only by being disabled. Where a probe also asks
// for isEnabled, it makes sure the control was not simply disabled instead.
const Kind kinds[] = {
    {"line edit", [](QWidget* p) { return new QLineEdit(p); },
     [](QWidget* w) { return static_cast<QLineEdit*>(w)->isReadOnly(); }},
    {"memo", [](QWidget* p) { return new QPlainTextEdit(p); },
     [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->isReadOnly(); }},
    {"rich edit", [](QWidget* p) { return new QTextEdit(p); },
     [](QWidget* w) { return static_cast<QTextEdit*>(w)->isReadOnly(); }},
    {"spin box", [](QWidget* p) { return new QSpinBox(p); },
     [](QWidget* w) { return static_cast<QSpinBox*>(w)->isReadOnly(); }},
    {"check box", [](QWidget* p) { return new QCheckBox(p); }, [](QWidget* w) { return !w->isEnabled(); }},
    {"radio button", [](QWidget* p) { return new QRadioButton(p); }, [](QWidget* w) { return !w->isEnabled(); }},
    {"label", [](QWidget* p) { return new QLabel(p); }, [](QWidget* w) { return !w->isEnabled(); }},
    {"list", [](QWidget* p) { return new QListWidget(p); }, [](QWidget* w) { return !w->isEnabled(); }},
    {"grid", [](QWidget* p) { return new QTableWidget(2, 2, p); },
     [](QWidget* w) {
         // A table widget has no read-only flag, so having no edit triggers stands for it; staying
         // enabled keeps cells selectable.
         return static_cast<QTableWidget*>(w)->editTriggers() == QAbstractItemView::NoEditTriggers && w->isEnabled();
     }},
    {"combo with ReadOnly", [](QWidget* p) { return new ComboWithReadOnly(p); },
     [](QWidget* w) { return static_cast<ComboWithReadOnly*>(w)->readOnly() && w->isEnabled(); }},
    // Data controls go by their declared ReadOnly, which refuses edits of
    // the field; the editor and the check box also show it the Qt way.
    {"data edit", [](QWidget* p) { return new TDBEdit(p); },
     [](QWidget* w) { return static_cast<TDBEdit*>(w)->ReadOnly() && static_cast<QLineEdit*>(w)->isReadOnly(); }},
    {"data check box", [](QWidget* p) { return new TDBCheckBox(p); },
     [](QWidget* w) { return static_cast<TDBCheckBox*>(w)->ReadOnly() && !w->isEnabled(); }},
    {"data list box", [](QWidget* p) { return new TDBListBox(p); },
     [](QWidget* w) { return static_cast<TDBListBox*>(w)->ReadOnly() && w->isEnabled(); }},
    {"widget with a dynamic ReadOnly",
     [](QWidget* p) {
         // A plain QWidget has no such property. Setting it to false creates it, so the control
         // starts out editable and can be recognised by the property.
         auto* w = new QWidget(p);
         w->setProperty("ReadOnly", false);
         return w;
     },
     [](QWidget* w) { return w->property("ReadOnly").toBool() && w->isEnabled(); }},
};

} // namespace

// Every kind round-trips: what SetControlReadOnly makes, IsControlReadOnly
// reads back (the field rules keep a control's original state this way),
// and Qt itself sees the control as read-only.
TEST(ControlState, ReadOnlyRoundTripsForEveryKind)
{
    QWidget form;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QWidget* control = kind.make(&form);
        // Both views must agree on editable first, or the later checks could pass on a control
        // that was read-only from the start.
        EXPECT_FALSE(IsControlReadOnly(control));
        EXPECT_FALSE(kind.qtSaysReadOnly(control));
        SetControlReadOnly(control, true);
        EXPECT_TRUE(IsControlReadOnly(control));
        EXPECT_TRUE(kind.qtSaysReadOnly(control));
        // For the grid, the second call finds the edit triggers already gone. It must not take
        // that as the grid's own setting, or the clear below would leave it read-only.
        SetControlReadOnly(control, true);   // twice changes nothing
        EXPECT_TRUE(IsControlReadOnly(control));
        SetControlReadOnly(control, false);
        EXPECT_FALSE(IsControlReadOnly(control));
        EXPECT_FALSE(kind.qtSaysReadOnly(control));
    }
}

TEST(ControlState, OtherControlsAreLeftAlone)
{
    QWidget form;
    auto* button = new QPushButton(&form);
    auto* combo = new QComboBox(&form);   // no read-only mode until the program's combos
    // Neither has a read-only state to set, so the call must not fall back on disabling them.
    for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(combo)}) {
        SetControlReadOnly(control, true);
        EXPECT_TRUE(control->isEnabled());
        EXPECT_FALSE(IsControlReadOnly(control));
    }
    // A null control reads as not read-only, and the two setters must simply return.
    EXPECT_FALSE(IsControlReadOnly(nullptr));
    SetControlReadOnly(nullptr, true);
    SetControlEditable(nullptr, false);
}

TEST(ControlState, ReadOnlyEditsRefuseTyping)
{
    QLineEdit edit;
    edit.show();
    SetControlReadOnly(&edit, true);
    QTest::keyClicks(&edit, "abc");
    EXPECT_EQ(edit.text(), "");
    SetControlReadOnly(&edit, false);
    // The same keys now arrive, which shows that the empty text above came from the read-only
    // state and not from keys that never reached the edit.
    QTest::keyClicks(&edit, "abc");
    EXPECT_EQ(edit.text(), "abc");
}

// A grid keeps its own way of starting an edit across a read-only spell.
TEST(ControlState, GridGetsItsOwnEditTriggersBack)
{
    QTableWidget grid(2, 2);
    // Differs from a table widget's default triggers, so restoring the defaults instead of the
    // grid's own setting would fail below.
    grid.setEditTriggers(QAbstractItemView::SelectedClicked);
    SetControlReadOnly(&grid, true);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    SetControlReadOnly(&grid, false);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::SelectedClicked);

    QTableWidget bare(2, 2);   // made read-only elsewhere: the usual triggers
    bare.setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetControlReadOnly(&bare, false);
    EXPECT_EQ(bare.editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
}

TEST(ControlState, EditableSetsColourAndState)
{
    // Two known shades, 250 for Base and 200 for Button, make the expected colours independent of
    // the desktop's theme. They must be set before the widgets are made and their colours read.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(palette);
    {
        // The inner block destroys the widgets before the saved palette returns.
        QWidget form;
        auto* edit = new QLineEdit(&form);
        auto* combo = new ComboWithReadOnly(&form);
        auto* box = new QCheckBox(&form);
        auto* button = new QPushButton(&form);
        const QColor buttonColour = GetControlColor(button);

        // Not editable gives the Button shade, 200, together with read-only; editable gives the
        // Base shade, 250, and clears it.
        for (QWidget* control : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo)}) {
            SetControlEditable(control, false);
            EXPECT_EQ(GetControlColor(control), QColor(200, 200, 200));
            EXPECT_TRUE(IsControlReadOnly(control));
            SetControlEditable(control, true);
            EXPECT_EQ(GetControlColor(control), QColor(250, 250, 250));
            EXPECT_FALSE(IsControlReadOnly(control));
        }
        // A combo without an editor paints its face in the button role.
        SetControlColor(combo, QColor(1, 2, 3));
        EXPECT_EQ(combo->palette().color(QPalette::Button), QColor(1, 2, 3));
        // The colour shows when the edit is painted.
        SetControlColor(edit, QColor(255, 255, 225));
        // At 60 by 20 the pixel at 30, 10 lies in the middle, clear of the frame, and the edit has
        // no text to cover it.
        edit->resize(60, 20);
        EXPECT_EQ(edit->grab().toImage().pixelColor(30, 10), QColor(255, 255, 225));

        SetControlEditable(box, false);   // no colour of its own, but read-only
        EXPECT_TRUE(IsControlReadOnly(box));
        SetControlColor(button, QColor(1, 2, 3));
        // A push button ignores the colour and still reports the one taken before the call.
        EXPECT_EQ(GetControlColor(button), buttonColour);

        // An invalid QColor removes the edit's own colour instead of setting one.
        SetControlColor(edit, QColor());   // back to the parent's colour
        EXPECT_EQ(GetControlColor(edit), form.palette().color(QPalette::Base));
        EXPECT_EQ(GetControlColor(nullptr), QColor());
    }
    // The palette belongs to the whole application, so leaving the test shades in place would
    // reach later tests in the same process.
    QApplication::setPalette(saved);
}

#include "ControlStateTest.moc"
