#pragma once
// Two small tables for data-aware controls: Items, whose fields cover the
// kinds of value a control shows, and Colours, the list a lookup picks from
// (Items.Colour holds a Colours.ID). Both open, each behind a data source.

#include "platform/db/DataSource.h"
#include "tests/support/ScratchDatabase.h"
#include "platform/db/Field.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QWidget>

namespace kest::test {

class ItemsFixture : public ScratchDatabase {
protected:
    ItemsFixture()
    {
        createTable("Items",
                    {{"ID", ftInteger}, {"Name", ftString, 10}, {"Price", ftCurrency}, {"Qty", ftInteger},
                     {"Active", ftBoolean}, {"Flag", ftString, 1}, {"Notes", ftMemo}, {"Colour", ftInteger}},
                    {{"", "ID", ixPrimary}});
        fill("Items", {{1, "Bolt", 1.5, 10, true, "Y", "first\nline", 2}, {2, "Nut", 2.25, 20, false, "N", "second", 1}});
        createTable("Colours", {{"ID", ftInteger}, {"Name", ftString, 10}}, {{"", "ID", ixPrimary}});
        fill("Colours", {{1, "Red"}, {2, "Green"}, {3, "Blue"}});
        items.Open();
        colours.Open();
    }

    TField* field(const QString& name) const { return items.FieldByName(name); }
    // Tells Control that the focus went elsewhere, as tabbing away does.
    static void leave(QWidget* control)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(control, &out);
    }

    TTable& items = table("Items");
    TTable& colours = table("Colours");
    TDataSource source{&items};
    TDataSource colourSource{&colours};
    QWidget form;
};

} // namespace kest::test
