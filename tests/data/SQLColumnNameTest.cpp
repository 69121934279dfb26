#include "data/tables/SQLNames.h"

#include <gtest/gtest.h>

TEST(SQLColumnName, ConvertsDeclaredNamesToColumnForms)
{
    const struct { const char* declared; const char* column; } cases[] = {
        {"", ""},
        {"_First_Name", "First_Name_"},           // leading underscore dropped, one appended
        {"TableName", "TableName_"},              // no underscore: only the appended one
        {"Name_", "Name_"},                       // already ends with one: no second
        {"Default", "Default_Value_"},            // reserved words take their substitute
        {"default", "Default_Value_"},            //   whatever the case
        {"Update", "Updated_"},
        {"E-Mail", "Email_"},
        {"Perm", "User_Perm_"},
        {"_Perm", "Perm_"},                       // the lookup uses the name as declared
        {"_Default", "Default_"},
        {"Tab Settings", "Tab_Settings_"},        // blanks and dashes become underscores
        {"Log Date", "Log_Date_"},
        {"_Re-Open Date", "Re_Open_Date_"},
        {"_", "_"},
        {"__x", "_x_"},                           // only one leading underscore goes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SQLColumnName(c.declared), c.column) << c.declared;
        QString name = c.declared;
        ConvertToSQLName(name);
        EXPECT_EQ(name, c.column) << c.declared;
    }
}

TEST(SQLColumnName, RenamesAreTheFourReservedWords)
{
    EXPECT_EQ(SQLRenames(), (QStringList{"Default=Default_Value", "Update=Updated", "E-Mail=Email", "Perm=User_Perm"}));
}

TEST(SplitSQLFieldList, ConvertsEveryNameInOrder)
{
    const struct { const char* list; QStringList expected; } cases[] = {
        {"_ID;_Attach_ID", {"ID_", "Attach_ID_"}},
        {"_Inactive;Table_;Field_", {"Inactive_", "Table_", "Field_"}},
        {"Perm", {"User_Perm_"}},
        {"", {""}},                                   // one empty entry, as the index code expects
        {"_ID;;_Title", {"ID_", "", "Title_"}},
    };
    for (const auto& c : cases) {
        QStringList list{"left over"};
        SplitSQLFieldList(c.list, list);
        EXPECT_EQ(list, c.expected) << c.list;
    }
}
