/*
 * Runs TableMapper over small settings files and checks the program-wide names it rewrites: the
 * field and table names, the form layout lists and the default column widths. A test writes its
 * sections, builds a mapper on them, calls the mapping steps and then compares the globals. The
 * order of the steps matters: table names come before field names when the log table itself is
 * renamed, and field names come before the form layout. Because the names are global, a test that
 * maps repeatedly has to restore them in between.
 */
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableMapper.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A settings file with the given text, the dictionary in its start-up state
// (column forms, no renames).
class SiteRenames : public ::testing::Test {
protected:
    void SetUp() override { ApplySQLFieldNames(); }

    // The text is placed after the [Settings] lines, so it must begin with a section header of its
    // own or its keys would land in [Settings]. The next call replaces the memo and leaves the
    // earlier reference dangling, so a test stops using its first mapper once it builds another.
    TIniMemo& settings(const QByteArray& text)
    {
        QFile f(dir_.file("KestSys.ini"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Settings]\r\nFieldRenames=1\r\n" + text);
        // Closing flushes the buffered text to disk before the memo reads the file.
        f.close();
        ini_ = std::make_unique<TIniMemo>(dir_.file("KestSys.ini"));
        return *ini_;
    }

    // The message of the exception fn throws; empty when it throws none.
    template <class Fn>
    static QString failure(Fn fn)
    {
        // Only exceptions derived from Exception are turned into a message; others pass through
        // and fail the test.
        try {
            fn();
        } catch (const Exception& e) {
            return e.Message;
        }
        return {};
    }

private:
    kest::test::TempFolder dir_;
    std::unique_ptr<TIniMemo> ini_;
};

} // namespace

TEST_F(SiteRenames, FieldRenamesReachTheDictionary)
{
    // Keys match without regard to case (status_ renames STATUS_), blanks around the equals sign
    // are dropped, and a comment line or an unknown field name causes no error.
    TableMapper mapper(settings("[Log:FieldRenames]\r\nstatus_=State_\r\nTitle_ = Subject_\r\n"
                                "; a comment\r\nNoSuchField_=X_\r\n"));
    mapper.MapFieldNames();
    EXPECT_EQ(fld_STATUS, "State_");
    EXPECT_EQ(fld_Title, "Subject_");
    EXPECT_EQ(fld_OWNER, "OWNER_");
    EXPECT_EQ(fldLogAtt_ID, "ID_");   // not a name a site may rename

    QString name = "Title_", newName;
    // Both arguments are results: the name passed in is overwritten with the site's name, and
    // newName receives the same.
    mapper.MapFieldName(name, newName);
    EXPECT_EQ(name, "Subject_");
    EXPECT_EQ(newName, "Subject_");
}

TEST_F(SiteRenames, TheFormLayoutTakesTheSitesNames)
{
    TableMapper mapper(settings("[Log:FieldRenames]\r\nstatus_=State_\r\nEst_Effort_=Guess_\r\n"));
    mapper.MapFieldNames();
    mapper.MapFormLayout();
    // The layout lists hold names in lower case, so State_ appears there as state_. The pairs keep
    // the spelling of the settings file, as Guess_ shows below.
    EXPECT_TRUE(LayoutFields.contains("state_"));
    EXPECT_FALSE(LayoutFields.contains("status_"));
    EXPECT_TRUE(LogFormColumns.first().startsWith("state_;")) << LogFormColumns.first().toStdString();
    EXPECT_TRUE(LogFormFields.contains("state_"));
    EXPECT_TRUE(FixedLookupFields.split(u';').contains("state_"));
    EXPECT_EQ(LogFormPairs.first(), "Guess_=Act_Effort_");

    // A layout read later (blanks and line breaks part its names too) is
    // mapped the same way; names already in the site's form stay.
    LogFormColumns = {"STATUS_ owner_", "state_;title_", "guess_\nstatus_", ""};
    LogFormFields = {"status_", "owner_", "state_", "title_", "guess_", "status_"};
    mapper.MapFormLayout();
    // Blanks and line breaks come back as semicolons. The empty last column stays in the list, so
    // the number of columns does not change.
    EXPECT_EQ(LogFormColumns, (QStringList{"state_;owner_", "state_;title_", "guess_;state_", ""}));
    EXPECT_EQ(LogFormFields, (QStringList{"state_", "owner_", "state_", "title_", "guess_", "state_"}));

    // A rename that is a swap leaves a name that is already a new name alone.
    TableMapper swap(settings("[Log:FieldRenames]\r\nA_=B_\r\nB_=A_\r\nC_=D_\r\n"));
    swap.MapFieldNames();
    // a_ is the new name of B_, so it counts as already mapped and is not turned into B_. c_ is
    // nobody's new name and becomes D_, spelled as in the settings.
    EXPECT_EQ(swap.SiteFieldName("a_"), "a_");
    EXPECT_EQ(swap.SiteFieldName("c_"), "D_");
    EXPECT_EQ(swap.SiteFieldName("d_"), "d_");
    EXPECT_EQ(swap.SiteFieldName("e_"), "e_");
}

TEST_F(SiteRenames, WithoutASectionNothingChanges)
{
    TableMapper mapper(settings("[Log:DefaultWidths]\r\nTitle_=60\r\n"));
    mapper.MapFieldNames();
    mapper.MapTableNames();
    EXPECT_TRUE(mapper.FieldRenameMap.isEmpty());
    EXPECT_EQ(fld_STATUS, "STATUS_");
    EXPECT_EQ(tblPriority, "Priority");
}

TEST_F(SiteRenames, TheSectionFollowsARenamedLogTable)
{
    TableMapper mapper(settings("[TableRenames]\r\nLog=Requests\r\n[Requests:FieldRenames]\r\nSTATUS_=State_\r\n"));
    // Table names must be mapped first: the section for field renames is looked up under the log
    // table's new name, here [Requests:FieldRenames].
    mapper.MapTableNames();
    mapper.MapFieldNames();
    EXPECT_EQ(tblLog, "Requests");
    EXPECT_EQ(fld_STATUS, "State_");
}

TEST_F(SiteRenames, BadFieldRenamesAreRefusedWithTheirNames)
{
    const QString forty(40, u'A');
    // The expected text is compared as the start of the message, so most cases leave out the
    // explanation and the one with a blank inside spells it out. The last case shows that clashes
    // are found without regard to case: owner_ meets the existing OWNER_.
    const struct { const char* name; QString line; QString message; } cases[] = {
        {"41 characters", "STATUS_=" + forty + "B",
         "Illegal field rename, field: STATUS_ = " + forty + "B"},
        {"blank inside", "STATUS_=State 1",
         "Illegal field rename, field: STATUS_ = State 1\r\rA name may hold only letters, digits and underscores "
         "and may not begin with a digit."},
        {"leading digit", "STATUS_=1State", "Illegal field rename, field: STATUS_ = 1State"},
        {"quote", "STATUS_=St'x", "Illegal field rename, field: STATUS_ = St'x"},
        {"empty", "STATUS_=", "Illegal field rename, field: STATUS_ = "},
        {"line without =", "STATUS_ State_", "Illegal field rename, line: STATUS_ State_"},
        {"onto another column", "STATUS_=owner_", "Illegal field rename: OWNER_ would name two fields of table Log."},
    };
    for (const auto& c : cases) {
        // The names are globals, so each case begins from the declared ones, whatever the previous
        // mapper left in them. The column forms are applied after the restore, as it would
        // otherwise undo them.
        kest::restoreDeclaredNames();
        ApplySQLFieldNames();
        TableMapper mapper(settings("[Log:FieldRenames]\r\n" + c.line.toUtf8() + "\r\n"));
        const QString message = failure([&] { mapper.MapFieldNames(); });
        EXPECT_TRUE(message.startsWith(c.message)) << c.name << ": " << message.toStdString();
    }
    kest::restoreDeclaredNames();
    ApplySQLFieldNames();
    TableMapper mapper(settings("[Log:FieldRenames]\r\nSTATUS_=" + forty.toUtf8() + "\r\n"));
    // Forty characters are the longest name accepted; the first case above, with one more, is
    // refused.
    EXPECT_EQ(failure([&] { mapper.MapFieldNames(); }), "");
    EXPECT_EQ(fld_STATUS, forty);
}

TEST_F(SiteRenames, TableRenames)
{
    TableMapper mapper(settings("[TableRenames]\r\nPriority=Prio\r\nPeople=Users\r\nStatus=\r\n"));
    mapper.MapTableNames();
    EXPECT_EQ(tblPriority, "Prio");
    EXPECT_EQ(tblStatus, "Status");   // an empty value renames nothing
    EXPECT_EQ(tblPeople, "People");   // People is mapped by the shell on its own
    mapper.MapTableName(tblPeople);
    EXPECT_EQ(tblPeople, "Users");
    // The list of lookup tables keeps the program's own name although the table is now called
    // Prio.
    EXPECT_TRUE(LookupTables.contains("Priority"));

    TableMapper bad(settings("[TableRenames]\r\nTarget=Target; drop\r\n"));
    EXPECT_TRUE(failure([&] { bad.MapTableNames(); }).startsWith("Illegal table rename, table: Target = Target; drop"));
}

TEST_F(SiteRenames, DefaultWidths)
{
    TableMapper mapper(settings("[Log:DefaultWidths]\r\nTitle_=60\r\nSTATUS_=abc\r\nOWNER_=0\r\n"
                                "AUTHOR_=-4\r\nproduct_ = 12\r\nNoValue\r\n"));
    mapper.LoadDefaultWidths("Log");
    // Width 0 stands for "none set". Text, zero, a negative number, a line without an equals sign
    // and an absent field all end there. Field names match without regard to case, so TITLE_ finds
    // the 60 of Title_.
    const struct { const char* field; int width; } cases[] = {
        {"Title_", 60}, {"TITLE_", 60}, {"STATUS_", 0}, {"OWNER_", 0}, {"AUTHOR_", 0}, {"Product_", 12},
        {"NoValue", 0}, {"Customer_", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mapper.DefaultWidth(c.field), c.width) << c.field;
    }
    // Loading another table's widths discards the earlier ones. People has no section here, so the
    // 60 of Title_ must be gone.
    mapper.LoadDefaultWidths("People");
    EXPECT_EQ(mapper.DefaultWidth("Title_"), 0);
}
