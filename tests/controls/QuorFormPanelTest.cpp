// The work-request form panel on a real table: where columns, pairs,
// labels and separators go, which fields are skipped, how the editors are
// bound, and what a failing owner event leaves behind.

#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBCheckBox.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestLabel.h"
#include "controls/forms/QuorFormPanel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "tests/support/ScratchDatabase.h"

#include <QApplication>
#include <QSet>
#include <stdexcept>

using namespace kest::test;

namespace {

// Loads a form panel from column lists over a one-record table and checks the editors, labels and
// separators it makes. The fixture's OnCreateField picks an editor class by field, notes in
// created and labelOf what it was asked, and refuses the fields in hidden. A test sets the columns
// and pairs first and then calls LoadForm, because the layout is built in that pass. Expected
// positions are written in terms of h, the height of the panel's font, so they hold for whatever
// font the machine has.
class QuorFormPanelTest : public ScratchDatabase {
protected:
    QuorFormPanelTest()
    {
        createTable("Req", {{"ID", ftInteger}, {"Title", ftString, 40}, {"Done", ftSmallint}, {"Status", ftString, 20},
                            {"Est", ftFloat}, {"Act", ftFloat}, {"Opened", ftDate}},
                    {{"", "ID", ixPrimary}});
        fill("Req", {{7, "Leaking tap", 1, "Open", 2.5, 1.5, QDate(2024, 3, 1)}});
        req.Open();
        panel.resize(600, 200);
        panel.SetDatasource(&source);
        // As the detail window does: check boxes for small integers, a
        // lookup combo for Status, an edit for the rest; Hidden gets none.
        panel.OnCreateField = [this](TField* field, QWidget*& control, TKestLabel* label) {
            // Noted before the hidden check, so created also lists the fields that are then
            // refused. Leaving control null is how the owner says that a field gets no editor.
            created.append(field->FieldName());
            labelOf[field->FieldName()] = label;
            if (hidden.contains(field->FieldName())) {
                return;
            }
            if (field->DataType() == ftSmallint) {
                control = new TKestDBCheckBox;
            } else if (field->FieldName() == "Status") {
                control = new TKestDBComboEdit;
            } else {
                control = new TKestDBEdit;
            }
        };
        h = QFontMetrics(panel.font()).height();
    }

    QRect geometryOf(const QString& name) const
    {
        // A missing editor gives an empty rectangle, which no expected editor position equals.
        QWidget* w = panel.FindFieldControl(name);
        return w != nullptr ? w->geometry() : QRect();
    }
    QRect labelGeometry(const QString& name) const
    {
        // Labels are found by object name, the field's name plus "Label". The empty rectangle for
        // a missing one is also what the check box case expects.
        auto* label = panel.findChild<TKestLabel*>(name + "Label");
        return label != nullptr ? label->geometry() : QRect();
    }

    TTable& req = table("Req");
    TDataSource source{&req};
    // Declared after req and source, so the panel is destroyed before the data source its editors
    // are bound to.
    TQuorFormPanel panel;
    QSet<QString> hidden;
    QStringList created;
    QHash<QString, TKestLabel*> labelOf;
    int h = 0;
};

TEST_F(QuorFormPanelTest, ColumnsPairsAndSeparatorsArePlacedByTheGrid)
{
    // One list entry makes one column; within it a space, a semicolon and a line break part the
    // field names alike.
    panel.SetCurrentFields({"ID Title", "Done;Status", "Est\nOpened"});
    panel.SetPairedFields({"Est=Act"});
    int loaded = 0;
    panel.AfterLoadForm = [&](QObject*) { ++loaded; };
    panel.LoadForm();

    // Label rectangle (empty for a check box) and editor rectangle per field.
    const struct {
        const char* field;
        QRect label;
        QRect editor;
    } cases[] = {
        {"ID", {16, 2, 120, h}, {16, h + 3, 120, 18}},
        {"Title", {16, h + 24, 120, h}, {16, 2 * h + 25, 120, 18}},
        {"Done", {}, {157, 2, 120, 18}},                            // no label: 18 + 3 pixels
        {"Status", {157, 23, 120, h}, {157, h + 24, 120, 18}},
        {"Est", {297, 2, 55, h}, {297, h + 3, 55, 18}},             // narrowed for its partner
        {"Act", {362, 2, 60, h}, {362, h + 3, 55, 18}},             // the partner, same row
        {"Opened", {297, h + 24, 120, h}, {297, 2 * h + 25, 120, 18}},
    };
    // Down a column, ID's label starts at 2, its editor at 2 + h + 1 and ends at h + 21; 3 more
    // pixels give Title's label at h + 24. Across a pair, Est takes 55 pixels from 297, a gap of
    // 10 follows, and Act's 55 from 362 end at 417, where a full editor of 120 would end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(labelGeometry(c.field), c.label);
        EXPECT_EQ(geometryOf(c.field), c.editor);
    }
    EXPECT_EQ(panel.ColumnCount(), 3);
    EXPECT_EQ(panel.FormWidth(), 297 + 120 + 16);
    // The tallest column sets the height: the first and third, with two labelled fields, end at 2h
    // + 43, while the second ends at h + 42 because Done has no label row.
    EXPECT_EQ(panel.FormHeight(), 2 * h + 25 + 18 + 2);

    const QList<QFrame*> separators = panel.Separators();
    ASSERT_EQ(separators.size(), 2);
    // Starting at 4 with a height of FormHeight() - 4, a separator reaches the lower end of the
    // form.
    EXPECT_EQ(separators[0]->geometry(), QRect(146, 4, 2, panel.FormHeight() - 4));
    EXPECT_EQ(separators[1]->geometry(), QRect(286, 4, 2, panel.FormHeight() - 4));
    EXPECT_EQ(loaded, 1);

    // A second pass replaces the first: one editor per field, no leftovers.
    panel.LoadForm();
    // Five plain edits for ID, Title, Est, Act and Opened; six labels, since Done has none. No
    // events run between the two passes, so old editors merely queued for deletion would still be
    // counted.
    EXPECT_EQ(panel.findChildren<TKestDBEdit*>().size(), 5);
    EXPECT_EQ(panel.findChildren<TKestLabel*>().size(), 6);
    EXPECT_EQ(panel.Separators().size(), 2);
}

TEST_F(QuorFormPanelTest, SkippedFieldsLeaveNoGap)
{
    // A partner missing from the table leaves Est at its full 120, but one refused by the owner
    // still narrows it to 55, as the field exists. Names are matched regardless of case, so "id"
    // repeats "ID" and "est=act" pairs Est with Act; Act, already placed as partner, is not asked
    // for again.
    const struct {
        const char* name;
        QStringList columns;
        QStringList pairs;
        QSet<QString> hidden;
        QStringList placed;       // top to bottom in the first column
        QStringList asked;        // the fields OnCreateField was asked for
        int labels;
        // 0 means that the width is not checked.
        int estWidth;
    } cases[] = {
        {"unknown name", {"Nope ID"}, {}, {}, {"ID"}, {"ID"}, 1, 0},
        {"no editor from the owner", {"Title;ID"}, {}, {"Title"}, {"ID"}, {"Title", "ID"}, 1, 0},
        {"mentioned twice", {"ID ID; id"}, {}, {}, {"ID"}, {"ID"}, 1, 0},
        {"missing partner", {"Est"}, {"Est=Nope"}, {}, {"Est"}, {"Est"}, 1, 120},
        {"partner listed again", {"Est Act"}, {"est=act"}, {}, {"Est"}, {"Est", "Act"}, 2, 55},
        {"hidden partner", {"Est ID"}, {"Est=Act"}, {"Act"}, {"Est", "ID"}, {"Est", "Act", "ID"}, 2, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hidden = c.hidden;
        created.clear();
        panel.SetCurrentFields(c.columns);
        panel.SetPairedFields(c.pairs);
        panel.LoadForm();
        EXPECT_EQ(created, c.asked);
        // Follows the column down: a label must start at y, and the next y is the first pixel
        // below the editor plus the gap of 3. A skipped field must not move it.
        int y = 2;
        for (const QString& name : c.placed) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(labelGeometry(name).top(), y);
            y = geometryOf(name).bottom() + 1 + 3;
        }
        // The label goes to the owner before the refusal is known, so both it and the editor are
        // checked to be absent.
        for (const QString& name : c.hidden) {
            EXPECT_EQ(panel.FindFieldControl(name), nullptr);
            EXPECT_EQ(panel.findChild<TKestLabel*>(name + "Label"), nullptr);
        }
        if (c.estWidth != 0) {
            EXPECT_EQ(geometryOf("Est").width(), c.estWidth);
        }
        EXPECT_EQ(panel.Labels().size(), c.labels);
        // Takes back the gap added after the last field and adds the lower margin of 2; a single
        // labelled field gives h + 24 - 3 + 2 = h + 23.
        EXPECT_EQ(panel.FormHeight(), y - 3 + 2);
    }
}

TEST_F(QuorFormPanelTest, EmptyLayoutAndClearing)
{
    QStringList order;
    panel.AfterLoadForm = [&](QObject*) { order << "loaded"; };
    // Looks for Title inside the event to show that BeforeClearForm runs while the old editors can
    // still be found.
    panel.BeforeClearForm = [&](QObject*) {
        order << (panel.FindFieldControl("Title") != nullptr ? "clearing Title" : "clearing");
    };

    panel.LoadForm();
    EXPECT_EQ(panel.ColumnCount(), 0);
    EXPECT_EQ(panel.FormHeight(), 0);
    EXPECT_TRUE(panel.Separators().isEmpty());

    panel.SetCurrentFields({"Title", "ID"});
    panel.LoadForm();
    ASSERT_NE(panel.FindFieldControl("tITLE"), nullptr);
    EXPECT_EQ(panel.FindFieldControl("tITLE"), panel.FindFieldControl("Title"));
    panel.ClearForm();
    EXPECT_EQ(panel.FindFieldControl("Title"), nullptr);
    EXPECT_TRUE(panel.findChildren<QWidget*>().isEmpty());
    // LoadForm clears before it loads, even when nothing is there yet, which gives the first two
    // pairs. ClearForm alone adds one clearing and no "loaded".
    EXPECT_EQ(order, QStringList({"clearing", "loaded", "clearing", "loaded", "clearing Title"}));

    // Without OnCreateField nothing is made but the separators.
    panel.OnCreateField = nullptr;
    panel.LoadForm();
    EXPECT_EQ(panel.Separators().size(), 1);
    EXPECT_TRUE(panel.Labels().isEmpty());
}

TEST_F(QuorFormPanelTest, EditorsAreBoundAndLabelled)
{
    req.FieldByName("Title")->SetDisplayLabel("R&D title");
    panel.SetCurrentFields({"Title Status Done"});
    QStringList after;
    // By the time this event runs the editor can be found by its field name, so an owner may look
    // it up here.
    panel.AfterCreateControl = [&](TField* field, QWidget* control, TKestLabel* label) {
        after << field->FieldName();
        EXPECT_EQ(panel.FindFieldControl(field->FieldName()), control);
        EXPECT_EQ(label, labelOf[field->FieldName()]);
    };
    panel.LoadForm();
    EXPECT_EQ(after, QStringList({"Title", "Status", "Done"}));
    // The check box carries the caption itself, so no label is handed out for Done.
    EXPECT_EQ(labelOf["Done"], nullptr);

    auto* title = qobject_cast<TKestDBEdit*>(panel.FindFieldControl("Title"));
    auto* status = qobject_cast<TKestDBComboEdit*>(panel.FindFieldControl("Status"));
    auto* done = qobject_cast<TKestDBCheckBox*>(panel.FindFieldControl("Done"));
    ASSERT_TRUE(title && status && done);

    EXPECT_EQ(title->text(), "Leaking tap");
    EXPECT_EQ(status->text(), "Open");
    EXPECT_EQ(done->checkState(), Qt::Checked);
    EXPECT_EQ(done->text(), "Done");
    EXPECT_EQ(done->ValueChecked(), "1;Yes");
    EXPECT_EQ(done->ValueUnchecked(), "0;No;");
    EXPECT_EQ(status->Style(), csIncSearchEdit);
    EXPECT_EQ(status->ShowComboButton(), scFocused);
    EXPECT_EQ(status->DropDownOptions()->MaxRows(), 20);
    EXPECT_EQ(title->BorderStyle(), TQuorBorder::bsNone);

    auto* label = qobject_cast<TKestLabel*>(title->DisplayLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->objectName(), "TitleLabel");
    EXPECT_EQ(label->Control(), title);
    EXPECT_EQ(label->text(), "R&&D title");   // shown as "R&D title", no mnemonic
    EXPECT_FALSE(label->ShowElipsis());

    // Design mode leaves the check box and the combo unbound.
    panel.SetDesignMode(true);
    panel.LoadForm();
    // The editors are looked up anew because the second LoadForm replaced those that title, status
    // and done point to.
    EXPECT_EQ(qobject_cast<TKestDBCheckBox*>(panel.FindFieldControl("Done"))->DataSource(), nullptr);
    EXPECT_EQ(qobject_cast<TKestDBComboEdit*>(panel.FindFieldControl("Status"))->DataSource(), nullptr);
    EXPECT_EQ(qobject_cast<TKestDBEdit*>(panel.FindFieldControl("Title"))->DataSource(), &source);
}

TEST_F(QuorFormPanelTest, AFailingOwnerEventStillEndsThePass)
{
    panel.SetCurrentFields({"ID", "Title Opened"});
    // A copy of the fixture's handler, so that the replacement can still make the editors that do
    // not fail.
    auto create = panel.OnCreateField;
    panel.OnCreateField = [&](TField* field, QWidget*& control, TKestLabel* label) {
        // Opened is the last field of the second column, so the failure comes after ID and Title
        // are in place.
        if (field->FieldName() == "Opened") {
            throw std::runtime_error("no editor");
        }
        create(field, control, label);
    };
    bool loaded = false;
    panel.AfterLoadForm = [&](QObject*) { loaded = true; };
    EXPECT_THROW(panel.LoadForm(), std::runtime_error);
    EXPECT_TRUE(loaded);
    // The exception reaches the caller, yet the pass is finished: the separator has its final
    // height and FormHeight() counts the one row that was completed, h + 23.
    ASSERT_EQ(panel.Separators().size(), 1);
    EXPECT_EQ(panel.Separators()[0]->height(), panel.FormHeight() - 4);
    EXPECT_EQ(panel.FormHeight(), h + 3 + 18 + 2);
    EXPECT_NE(panel.FindFieldControl("Title"), nullptr);
    EXPECT_EQ(panel.findChild<TKestLabel*>("OpenedLabel"), nullptr);
}

} // namespace
