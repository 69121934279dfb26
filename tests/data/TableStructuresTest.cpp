/*
 * Checks the table structures declared in code, without opening a database. One test applies
 * general rules to every structure, the next pins the fields, sizes and indexes that other code
 * depends on, and the last two cover renamed or unknown tables and the width of user IDs.
 * currentStructure builds its result from the global field and table names, so the fixture first
 * puts those into column form. A change to a structure that breaks one of these tests probably
 * affects existing databases or code that relies on field positions.
 */
#include "data/tables/KestDB.h"
#include "data/tables/SQLNames.h"
#include "data/tables/TableStructures.h"
#include "platform/sys/Exceptions.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using kest::FieldType;
using kest::TableSpec;

namespace {

class TableStructures : public ::testing::Test {
protected:
    void SetUp() override { ApplySQLFieldNames(); }
};

} // namespace

TEST_F(TableStructures, EveryTableIsWellFormed)
{
    const QRegularExpression identifier("^[A-Za-z][A-Za-z0-9_]*$");
    // There is exactly one structured table more than AllTables lists, so a table added to one
    // list and forgotten in the other is noticed.
    ASSERT_EQ(kest::structuredTables().size(), AllTables.size() + 1);
    for (const QString& table : kest::structuredTables()) {
        const TableSpec tableSpec = kest::currentStructure(table);
        const std::string t = table.toStdString();
        EXPECT_EQ(tableSpec.Name, table);
        ASSERT_FALSE(tableSpec.Fields.isEmpty()) << t;

        // Column names are plain identifiers, in column form, and never collide within a table.
        QSet<QString> seen;
        for (const kest::FieldSpec& field : tableSpec.Fields) {
            EXPECT_TRUE(identifier.match(field.Name).hasMatch()) << t << "." << field.Name.toStdString();
            // A name already in column form passes through the conversion unchanged; one that
            // would still change was declared in the wrong form.
            EXPECT_EQ(SQLColumnName(field.Name), field.Name) << t << "." << field.Name.toStdString();
            // Names are compared in lower case, since Title_ and TITLE_ would be the same column
            // to the database.
            EXPECT_FALSE(seen.contains(field.Name.toLower())) << t << " repeats " << field.Name.toStdString();
            seen.insert(field.Name.toLower());
            if (field.Type == FieldType::String) {
                EXPECT_GT(field.Size, 0) << t << "." << field.Name.toStdString();
            }
        }

        // One primary index, first; every index field exists; primary fields are required.
        ASSERT_FALSE(tableSpec.Indexes.isEmpty()) << t;
        EXPECT_TRUE(tableSpec.Indexes.first().Options & kest::idxPrimary) << t;
        EXPECT_TRUE(tableSpec.Indexes.first().Name.isEmpty()) << t;
        QSet<QString> indexNames;
        for (qsizetype i = 0; i < tableSpec.Indexes.size(); ++i) {
            const kest::IndexSpec& index = tableSpec.Indexes[i];
            // The primary flag must be set on index 0 and on no other, so a second primary index
            // fails as surely as a missing one.
            EXPECT_EQ(bool(index.Options & kest::idxPrimary), i == 0) << t << " index " << i;
            // The primary index has an empty name, so the rules for index names begin with the
            // second one.
            if (i > 0) {
                EXPECT_EQ(SQLColumnName(index.Name), index.Name) << t;
                EXPECT_FALSE(indexNames.contains(index.Name.toLower())) << t;
                indexNames.insert(index.Name.toLower());
            }
            // An index lists its fields with semicolons: "Inactive_;Table_;Field_" is checked as
            // three separate names.
            for (const QString& name : index.Fields.split(';')) {
                const kest::FieldSpec* field = tableSpec.field(name);
                // This has to be an ASSERT, because the checks below read through the pointer and
                // a missing field would give null.
                ASSERT_NE(field, nullptr) << t << " index on missing " << name.toStdString();
                if (i == 0) {
                    EXPECT_TRUE(field->Required) << t << "." << name.toStdString();
                }
                // Memo fields may not be part of an index, whether primary or not.
                EXPECT_NE(field->Type, FieldType::Memo) << t << "." << name.toStdString();
            }
        }
    }
}

TEST_F(TableStructures, WhatOtherPartsOfTheProgramRelyOn)
{
    const TableSpec log = kest::currentStructure("log");   // table names compare without case
    EXPECT_EQ(log.Fields.first().Name, "ID_");             // a work request's ID is its first field
    EXPECT_EQ(log.field("Title_")->Size, 60);
    EXPECT_NE(log.field("Check_Cmt_"), nullptr);           // marks the current structure
    // The custom fields follow the check field: texts, dates, numbers, markers.
    QStringList tail;
    // Takes the last 30 fields, in which positions count from 0. Text1_ at 0 and Date1_ at 10
    // leave room for ten texts, and Number1_ at 14 for four dates; the remaining 16 places are
    // numbers and markers, ending with Marker8_. A field added at the end of the table shifts this
    // block and fails the test.
    for (qsizetype i = log.Fields.size() - 30; i < log.Fields.size(); ++i) {
        tail.append(log.Fields[i].Name);
    }
    EXPECT_EQ(tail.first(), "Text1_");
    EXPECT_EQ(tail[10], "Date1_");
    EXPECT_EQ(tail[14], "Number1_");
    EXPECT_EQ(tail.last(), "Marker8_");
    EXPECT_EQ(log.Fields[log.Fields.size() - 31].Name, "Check_Cmt_");
    // Every field the form layout names must exist in the log table, so removing a column here
    // also means removing it from the layout.
    for (const QString& field : LayoutFields) {
        EXPECT_NE(log.field(field), nullptr) << field.toStdString();
    }
    QStringList logIndexes;
    for (const auto& index : log.Indexes) {
        logIndexes.append(index.Name);
    }
    // The order counts as well as the names: the primary index comes first with its empty name,
    // then the four named ones.
    EXPECT_EQ(logIndexes, (QStringList{"", "OWNER_IDX_", "COWNER_IDX_", "CLOSER_IDX_", "PRI_IDX_"}));

    const TableSpec lookups = kest::currentStructure("Lookups");
    // The index is fetched by position, so a new index placed before it changes what this line
    // sees.
    EXPECT_EQ(lookups.Indexes[1].Name, "ALL_IDX_");
    EXPECT_EQ(lookups.Indexes[1].Fields, "Inactive_;Table_;Field_");
    EXPECT_EQ(lookups.Indexes[1].Options, unsigned(kest::idxUnique | kest::idxCaseInsensitive));

    const TableSpec att = kest::currentStructure("LogAtt");
    ASSERT_EQ(att.Indexes.size(), 1);
    EXPECT_EQ(att.Indexes[0].Fields, "ID_;Attach_ID_");

    const TableSpec change = kest::currentStructure("LogChg");
    EXPECT_EQ(change.Fields.first().Name, "ID_");           // the changed record's ID comes first
    EXPECT_EQ(change.Indexes[1].Name, "CHANGE_IDX_");
    EXPECT_EQ(change.field("Change_Info_")->Type, FieldType::Memo);

    EXPECT_EQ(kest::currentStructure("RevTable").field("Name_")->Size, 30);
    EXPECT_EQ(kest::currentStructure("Status").field("Action_")->Type, FieldType::Smallint);
    EXPECT_EQ(kest::currentStructure("Target").field("Delivery_Date_")->Type, FieldType::Date);
    EXPECT_NE(kest::currentStructure("People").field("Settings_"), nullptr);
    EXPECT_EQ(kest::currentStructure("Priority").Indexes[1].Fields, "Inactive_;PRIORITY_");
}

TEST_F(TableStructures, SiteRenamesAndUnknownTables)
{
    // The globals are set directly, without a mapper, to show that a structure takes its names at
    // the moment it is asked for.
    fld_STATUS = "State_";
    tblLog = "Requests";
    // The table is requested by the program's own name and comes back under the site's name,
    // Requests. The renamed field is then found only as State_; the old name gives null.
    const TableSpec log = kest::currentStructure("Log");
    EXPECT_EQ(log.Name, "Requests");
    EXPECT_NE(log.field("State_"), nullptr);
    EXPECT_EQ(log.field("STATUS_"), nullptr);
    try {
        kest::currentStructure("Table3");   // user tables live in Lookups
        FAIL() << "no error";
    } catch (const ELogicError& e) {
        EXPECT_EQ(e.Message, "No structure for table Table3");
    }
}

// A user ID has one width wherever it is kept, and it is the width the
// structure upgrade widens old user-ID columns to, so a new database and an
// upgraded one agree and an ID copied from People always fits.
TEST_F(TableStructures, UserIdsHaveTheUpgradedWidthEverywhere)
{
    // The list is kept by hand: a new column that holds a user ID has to be entered here, as
    // nothing in the structures marks such a column.
    const struct { const char* table; const char* field; } userIds[] = {
        {"People", "Name_"},     {"Log", "OWNER_"},       {"Log", "CO_OWNER_"},   {"Log", "AUTHOR_"},
        {"Log", "CLOSED_BY_"},   {"Log", "DESC_AUTHOR_"}, {"Log", "Res_Author_"}, {"Log", "Approve_By_"},
        {"Log", "UPDATED_BY_"},  {"LogAtt", "Updated_By_"}, {"LogCmt", "UPDATED_BY_"},
        {"LogChg", "UPDATED_BY_"}, {"SysInfo", "Name_"},  {"Login", "Name_"},
    };
    for (const auto& id : userIds) {
        const kest::FieldSpec* field = kest::currentStructure(id.table).field(id.field);
        ASSERT_NE(field, nullptr) << id.table << "." << id.field;
        EXPECT_EQ(field->Type, FieldType::String) << id.table << "." << id.field;
        EXPECT_EQ(field->Size, 20) << id.table << "." << id.field;
    }
}
