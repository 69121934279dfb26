// The table-properties decisions: who may change what, when OK may be
// pressed, and which labels clash with other lookup tables.

#include "client/admin/TablePropLogic.h"
#include "data/services/QuorPermission.h"
#include "data/tables/KestDB.h"

#include <gtest/gtest.h>

namespace {

// Checks the rules behind the table-properties dialog without a window or a database. Each test
// builds the logic object from a table name, the stored properties, the defaults and a byte of
// rights, then asks it one kind of question. The two constant property sets serve as the common
// starting point, so a case only has to state what differs from them.
constexpr unsigned char AllRights =
    TQuorPermission::EditRecords | TQuorPermission::EditTables | TQuorPermission::EditRules;
// Everything except EditRules. The cases with this value show that the other two rights are not
// enough to change labels or access.
constexpr unsigned char NoRules = TQuorPermission::EditRecords | TQuorPermission::EditTables;

const TTableProps Stored{QStringLiteral("Areas"), QStringLiteral("Area"), 1};
const TTableProps Defaults{QStringLiteral("Area"), QStringLiteral("Area Code"), 0};

// The People table keeps its labels even with full rights, but its access level may change. Its
// name is matched in any case, as "PEOPLE" shows.
TEST(TablePropLogic, RightsAndThePeopleTableDecideWhatMayChange)
{
    const struct {
        const char* table;
        unsigned char rights;
        bool labels, access;
    } cases[] = {
        {"Area", AllRights, true, true},
        {"Area", NoRules, false, false},
        {"People", AllRights, false, true},
        {"PEOPLE", AllRights, false, true},
        {"People", NoRules, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.rights));
        const TTablePropLogic logic(QString::fromLatin1(c.table), Stored, Defaults, c.rights);
        EXPECT_EQ(logic.LabelsEditable(), c.labels);
        EXPECT_EQ(logic.AccessEditable(), c.access);
    }
}

// One real difference is enough, but case alone is none: "AREAS" against "Areas" leaves OK off. An
// empty label blocks OK even when the other values have changed, and so does a missing right.
TEST(TablePropLogic, OKNeedsARealChangeAndBothLabels)
{
    const struct {
        const char* name;
        TTableProps now;
        unsigned char rights;
        bool ok;
    } cases[] = {
        {"unchanged", Stored, AllRights, false},
        {"only the case of a label", {QStringLiteral("AREAS"), QStringLiteral("area"), 1}, AllRights, false},
        {"new table label", {QStringLiteral("Work Areas"), QStringLiteral("Area"), 1}, AllRights, true},
        {"new field label", {QStringLiteral("Areas"), QStringLiteral("Code"), 1}, AllRights, true},
        {"new access level", {QStringLiteral("Areas"), QStringLiteral("Area"), 2}, AllRights, true},
        {"empty table label", {QString(), QStringLiteral("Code"), 2}, AllRights, false},
        {"empty field label", {QStringLiteral("Areas"), QString(), 2}, AllRights, false},
        {"without the right", {QStringLiteral("Areas"), QStringLiteral("Area"), 2}, NoRules, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TTablePropLogic logic(QStringLiteral("Area"), Stored, Defaults, c.rights);
        EXPECT_EQ(logic.OKEnabled(c.now), c.ok);
    }
    const TTableProps d = TTablePropLogic(QStringLiteral("Area"), Stored, Defaults, AllRights).Defaults();
    EXPECT_EQ(d.TableLabel, "Area");
    EXPECT_EQ(d.FieldLabel, "Area Code");
    // The defaults hold access level 0, but 1 comes back: only the labels are reset, while the
    // stored level stays.
    EXPECT_EQ(d.AccessLevel, 1);
}

// The table being edited is in the list as well and has to be skipped, or its own name and label
// would count as clashes.
TEST(TablePropLogic, ALabelMayNotBeAnotherTablesNameOrLabel)
{
    const QList<TOtherTable> others = {{QStringLiteral("area"), QStringLiteral("Areas")},
                                       {QStringLiteral("product"), QStringLiteral("Products")},
                                       {QStringLiteral("status"), QStringLiteral("Stages")}};
    const struct {
        const char* label;
        // Holds the name of the table that is hit, even if its label matched: "stages" is a label,
        // and the answer is "status".
        const char* clash;   // nullptr: accepted
    } cases[] = {
        {"Product", "product"},     // another table's name
        {" STATUS ", "status"},     // its name, any case, outer blanks
        {"stages", "status"},       // another table's label
        {"Areas", nullptr},         // this table's own label
        {"Area", nullptr},          // this table's own name
        {"Work Areas", nullptr},
    };
    const TTablePropLogic logic(QStringLiteral("area"), Stored, Defaults, AllRights);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto clash = logic.FindClash(QString::fromLatin1(c.label), others);
        // Compares presence first; the name is then read only when there is a clash.
        ASSERT_EQ(clash.has_value(), c.clash != nullptr);
        if (clash) {
            EXPECT_EQ(clash->Name, QString::fromLatin1(c.clash));
        }
    }
    // The label comes first in the message and the table name second; carriage returns separate
    // the lines.
    EXPECT_EQ(TTablePropLogic::ClashText({QStringLiteral("product"), QStringLiteral("Products")}),
              "'Products' has already been used for the 'product' Table Label.\r\rYou must select another Table Label.");
}

} // namespace
