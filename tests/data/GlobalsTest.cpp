/*
 * Checks how the program-wide state behind programState() is set up and released, and how settings
 * and profile types are read with their defaults. InitGlobals fills that state and FreeGlobals
 * empties it, but only when handed the main form. The state outlives a single test, so the fixture
 * clears the objects that the tests put there. The readers take a settings document or a table and
 * fall back to a default for each value that is missing.
 */
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/JournalMode.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

class Globals : public ::testing::Test {
protected:
    void TearDown() override
    {
        // One test points this at a window on its own stack; left set, it would dangle once that
        // test returns.
        programState().mainForm = nullptr;
        programState().AppInfo.Registry.reset();
        programState().SystemSettings.reset();
        programState().RecordSetCaptions.reset();
        programState().RecordSetHints.reset();
    }
};

} // namespace

TEST_F(Globals, InitSetsUpRecordsListsAndRegistry)
{
    // Has to be set before InitGlobals, which takes the title of the hints from it.
    programState().AppInfo.ProductName = "Quorvin Kest 98";
    EXPECT_TRUE(InitGlobals());
    EXPECT_EQ(programState().AppInfo.CompanyName, "Quorvin");
    EXPECT_EQ(programState().appHints.Title, "Quorvin Kest 98");
    EXPECT_EQ(programState().appHints.ToolbarSizeHint, "Sets the toolbar to large or standard buttons");
    EXPECT_EQ(programState().appHints.HintPause, 400);
    EXPECT_EQ(programState().appHints.HintShortPause, 0);
    EXPECT_EQ(programState().appHints.HintHidePause, 10000);
    ASSERT_TRUE(programState().RecordSetCaptions && programState().RecordSetHints);

    // The registry object is the per-user Quorvin/Kest store that every other reader sees.
    ASSERT_TRUE(programState().AppInfo.Registry);
    EXPECT_EQ(programState().AppInfo.Registry->ReadString("Login", "LoginID", "none"),
              "none"); // a first start: an empty file
    programState().AppInfo.Registry->WriteString("Login", "LoginID", "ADMIN");
    // QSettings is used here only to work out where the per-user file lies; nothing is read or
    // written through it.
    const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvin", "Kest").fileName();
    EXPECT_TRUE(path.endsWith("/Quorvin/Kest.ini")) << path.toStdString();
    // The first object is still open, so this second reader finds the value only if a write is
    // visible to others at once, without the writer being closed.
    TIniMemo other(path);
    EXPECT_EQ(other.ReadString("Login", "LoginID"), "ADMIN");
}

// FreeGlobals compares the window it is given with mainForm. Another window or a null pointer must
// release nothing, or closing a secondary window would take the settings away from the running
// program.
TEST_F(Globals, FreeOnlyForTheMainForm)
{
    QObject shell, otherWindow;
    programState().mainForm = &shell;
    InitGlobals();
    kest::test::TempFolder dir;
    // Created by hand so that all four objects exist and each of them can be seen to go.
    programState().SystemSettings = std::make_unique<TIniMemo>(dir.file("KestSys.ini"));

    FreeGlobals(&otherWindow);
    FreeGlobals(nullptr);
    EXPECT_TRUE(programState().AppInfo.Registry && programState().SystemSettings && programState().RecordSetCaptions
                && programState().RecordSetHints);

    FreeGlobals(&shell);
    // The negated "or" passes only when all four are gone; one survivor is enough to fail it.
    EXPECT_FALSE(programState().AppInfo.Registry || programState().SystemSettings || programState().RecordSetCaptions
                 || programState().RecordSetHints);
}

// While ExpectHalt lives, a halt arrives as a HaltRequested exception carrying the exit code. It
// goes out of scope before the second half, where the terminating flag is set and the call has to
// return normally.
TEST_F(Globals, HaltUnlessTerminated)
{
    {
        kest::test::ExpectHalt expectHalt;
        try {
            HaltUnlessTerminated();
            FAIL() << "did not halt";
        } catch (const kest::test::HaltRequested& halt) {
            EXPECT_EQ(halt.exitCode, 1);
        }
    }
    kest::setTerminating(true);
    HaltUnlessTerminated();   // the strict seams fail the case on a halt
}

// The type is the low four bits of the stored number, with 0 read as 1. So 16 leaves 0 and gives
// 1, while 18 is 16 + 2 and gives 2. A null value or a table without the column gives 1 as well.
TEST_F(Globals, ProfileTypeZeroReadsAsDefaultProfile)
{
    kest::test::TempFolder dir;
    TDatabase db;
    db.SetDatabaseName("Work");
    db.SetDirectory(dir.path());
    db.CreateDatabase(kest::db::JournalMode::WriteAhead);
    TTable people;
    people.SetDatabaseName("Work");
    people.SetTableName("People");
    people.FieldDefs().Add("User_ID_", ftString, 20, true);
    people.FieldDefs().Add(fld_Profile_Type, ftSmallint);
    people.CreateTable();
    people.Open();
    // Bits above the low four carry other settings.
    const struct { QVariant stored; int type; } cases[] = {
        {0, 1}, {QVariant(), 1}, {1, 1}, {2, 2}, {3, 3}, {16, 1}, {18, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        people.Append();
        // The field is required, and the "U" keeps it from being empty in the case where the
        // stored value is null.
        people.FieldByName("User_ID_")->SetAsString("U" + c.stored.toString());
        people.FieldByName(fld_Profile_Type)->SetValue(c.stored);
        people.Post();
        // Reads from the current record, which after Post is the one just added.
        EXPECT_EQ(kest::profileTypeOf(people), c.type);
    }
    TTable noTypes;
    noTypes.SetDatabaseName("Work");
    noTypes.SetTableName("NoTypes");
    noTypes.FieldDefs().Add("User_ID_", ftString, 20, true);
    noTypes.CreateTable();
    noTypes.Open();
    EXPECT_EQ(kest::profileTypeOf(noTypes), 1);
}

TEST_F(Globals, InstallModeIsUndecidedUntilStartUpDecides)
{
    // 0 makes the installer run setup, the safe choice.
    EXPECT_EQ(programState().InstallMode, 0);
}

// Reads the settings first from an empty file, where every value is a default, and then from one
// that sets some of the keys. The inner block ends before the file is rewritten, so the memo on
// the empty file is gone by then.
TEST_F(Globals, MailAndTemplateSettingsWithTheirDefaults)
{
    kest::test::TempFolder dir;
    const QString path = dir.file("KestSys.ini");
    {
        QFile blank(path);
        ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
        blank.close();
        TIniMemo empty(path);
        const MailInfoType mail = kest::readMailInfo(empty);
        EXPECT_EQ(mail.MailType, 1);
        EXPECT_EQ(mail.NotifyType, 1);
        EXPECT_EQ(mail.SMTPServer, "");
        EXPECT_EQ(mail.SMTPEncoding, 0);
        EXPECT_EQ(mail.SMTPTimout, 120);
        const TemplateInfoType t = kest::readTemplateInfo(empty);
        EXPECT_EQ(t.PrintTemplate, "Default.htm");
        EXPECT_EQ(t.TextTemplate, "Default.txt");
        EXPECT_EQ(t.RTFTemplate, "Default.rtf");
        EXPECT_TRUE(t.MailImages);
        EXPECT_FALSE(t.NotifyAttach);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each switch is set against its default: MailImages is on unless stored and gets 0,
    // NotifyAttach is off unless stored and gets -1, which has to read as true.
    f.write("[Mail]\r\nMailType=2\r\nSMTPServer=mail.example\r\nSMTPTimout=30\r\n"
            "[Templates]\r\nPrintTemplate=Print.rtf\r\nMailImages=0\r\nNotifyAttach=-1\r\n");
    // QFile buffers its writes, so the file is closed before the memo reads it.
    f.close();
    TIniMemo settings(path);
    const MailInfoType mail = kest::readMailInfo(settings);
    EXPECT_EQ(mail.MailType, 2);
    EXPECT_EQ(mail.SMTPServer, "mail.example");
    EXPECT_EQ(mail.SMTPTimout, 30);
    // Defaults apply key by key: NotifyType is absent from a Mail section that exists and still
    // reads as 1. The same holds for MailTemplate below.
    EXPECT_EQ(mail.NotifyType, 1);
    const TemplateInfoType t = kest::readTemplateInfo(settings);
    EXPECT_EQ(t.PrintTemplate, "Print.rtf");
    EXPECT_FALSE(t.MailImages);
    EXPECT_TRUE(t.NotifyAttach);
    EXPECT_EQ(t.MailTemplate, "Default.htm");
}
