/*
 * Exercises TIniMemo in its two modes: over an INI file named in the constructor, and over text
 * given by SetText or taken from a table field. A file is loaded by the first lookup and kept as a
 * copy until UpdateFile marks it stale, while memo text changes in place and reaches the field
 * through SaveToField. The early tests fix the rules for lines, sections and keys. The later ones
 * cover when a copy is read again, where a write puts its line, and how names are compared across
 * both modes.
 */
#include "data/settings/IniMemo.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Returns the path so that a call can stand directly in a TIniMemo constructor. The QFile is
// destroyed on return, which flushes and closes it before the caller reads the file. Truncate lets
// a loop reuse one name without remains of a longer text.
QString writeFile(const kest::test::TempFolder& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.file(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

const QByteArray kSample =
    "[Mail] ; mail settings\n"
    "Server=smtp.example\n"
    "Quoted='in quotes'\n"
    "OneQuote='\n"
    "LeadQuote='open\n"
    "Spaced =x\n"
    " Indented=skipped\n"
    "\n"
    "NoEquals\n"
    "Count=12abc\n"
    "Flag=-1\n"
    "Stamp=36526.5\n"
    "[broken\n"
    "Server=after broken header\n"
    "[mail]\n"
    "Server=second section\n"
    "[Other]\n"
    "Server=other\n";

} // namespace

// Each lookup is checked twice, by its return value and by the text it hands out. A key that is
// present but empty, such as OneQuote, returns true with "", whereas a missing key returns false
// and hands out the default.
TEST(IniMemo, ReadsByTheLineRules)
{
    kest::test::TempFolder dir;
    TIniMemo ini(writeFile(dir, "a.ini", kSample));
    const struct { const char* section; const char* key; const char* expected; bool exists; } cases[] = {
        {"MAIL", "server", "smtp.example", true},      // header text after "]" ignored; first of two wins
        {"Mail", "Quoted", "in quotes", true},
        {"Mail", "OneQuote", "", true},
        {"Mail", "LeadQuote", "'open", true},
        {"Mail", "Spaced", "<none>", false},           // "Spaced " is the key
        {"Mail", "Spaced ", "x", true},
        {"Mail", "Indented", "<none>", false},
        {"Mail", "NoEquals", "<none>", false},
        {"broken", "Server", "<none>", false},          // not a header
        {"Other", "Server", "other", true},
        {"Missing", "Server", "<none>", false},
    };
    for (const auto& c : cases) {
        // Declared anew for each case, so that a text left by the previous lookup cannot pass for
        // the expected one.
        QString value;
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>", value), c.exists) << c.section << "/" << c.key;
        EXPECT_EQ(value, c.expected) << c.section << "/" << c.key;
    }
    // "12abc" is not a number as a whole, so the default 7 comes back and not the leading 12.
    EXPECT_EQ(ini.ReadInteger("Mail", "Count", 7), 7);
    EXPECT_TRUE(ini.ReadBool("Mail", "Flag", false));
    EXPECT_FALSE(ini.ReadBool("Mail", "Missing", false));
    // The stamp counts days from 30 December 1899, with the time as a fraction: 36526 is 1 January
    // 2000 and .5 is noon.
    EXPECT_EQ(ini.ReadDateTime("Mail", "Stamp"), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    // Text that is no number gives an invalid date, while a missing key gives the fallback passed
    // in.
    EXPECT_FALSE(ini.ReadDateTime("Mail", "Server").isValid());
    const QDateTime fallback(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(ini.ReadDateTime("Mail", "Missing", fallback), fallback);

    QStringList names, values;
    ini.ReadSection("mail", names);
    // Names come in line order. Server appears once although another Server line stands below
    // "[broken", the indented line is left out, and "NoEquals" is listed although ReadString
    // reports it as not existing.
    EXPECT_EQ(names, (QStringList{"Server", "Quoted", "OneQuote", "LeadQuote", "Spaced ", "NoEquals", "Count", "Flag", "Stamp"}));
    ini.ReadSectionValues("Other", values);
    EXPECT_EQ(values, QStringList{"Server=other"});
    EXPECT_EQ(ini.FindSection("Other"), 16);
    EXPECT_EQ(ini.FindSection("broken"), -1);
}

TEST(IniMemo, FindKeyReportsWhereTheSearchStopped)
{
    TIniMemo memo;
    memo.SetText("[A]\nx=1\n\n[B]\ny=2");
    QString v;
    int keyLine = 0, sectionLine = 0;
    EXPECT_FALSE(memo.FindKey("A", "z", v, keyLine, sectionLine));
    EXPECT_EQ(sectionLine, 0);
    EXPECT_EQ(keyLine, 3);   // the next header
    EXPECT_FALSE(memo.FindKey("B", "z", v, keyLine, sectionLine));
    EXPECT_EQ(keyLine, 5);   // the line count
    // A missing section sets both numbers to -1, so the 5 left by the search before does not
    // survive.
    EXPECT_FALSE(memo.FindKey("C", "z", v, keyLine, sectionLine));
    EXPECT_EQ(sectionLine, -1);
    EXPECT_EQ(keyLine, -1);
}

// Lookups that were answered once are answered anew after every change of
// the document: a key read, then written, moved or erased, reads as it now
// stands, in memo mode and inside one change of a file alike. Of two keys
// of one name the first is read, and the count holds every key line.
TEST(IniMemo, LookupsFollowEveryChange)
{
    kest::test::TempFolder dir;
    const QByteArray text = "[A]\nk=first\nK=second\nbare\n[B]\nx=1\n";
    TIniMemo memo;
    memo.SetText(QString::fromUtf8(text));
    TIniMemo file(writeFile(dir, "change.ini", text));
    for (TIniMemo* ini : {&memo, &file}) {
        SCOPED_TRACE(ini->isMemoMode() ? "memo" : "file");
        EXPECT_EQ(ini->ReadString("a", "K"), "first");
        // k, K and the line without an equals sign count as three, although only the first of the
        // two equal names can be read.
        EXPECT_EQ(ini->KeyCount("A"), 3);
        // Asks for y before it exists. The miss must not be remembered, because the same lookup
        // has to find "2" right after the write below.
        EXPECT_EQ(ini->ReadString("B", "y", "none"), "none");
        // WriteAll runs the function as one change. The reads inside must already see the writes
        // made before them in the same function.
        ini->WriteAll([ini] {
            ini->WriteString("B", "y", "2");
            EXPECT_EQ(ini->ReadString("B", "y", "none"), "2");
            EXPECT_EQ(ini->KeyCount("B"), 2);
            ini->EraseSection("A");
            EXPECT_EQ(ini->ReadString("A", "k", "gone"), "gone");
            EXPECT_EQ(ini->KeyCount("A"), 0);
            // B's lines moved up: its keys are found where they are now.
            EXPECT_EQ(ini->ReadString("B", "x"), "1");
            ini->WriteString("A", "k", "again");
        });
        EXPECT_EQ(ini->ReadString("A", "k"), "again");
        EXPECT_EQ(ini->ReadString("B", "y"), "2");
        // A was erased and then written again, so it comes back as a new section behind B.
        EXPECT_EQ(ini->SectionNames(), (QStringList{"B", "A"}));
    }
}

// Damaged text must give defaults, not errors. "before=section" stands ahead of any header,
// "[NoClose" opens no section, and the second "[A]" does not lend its key to the first.
TEST(IniMemo, MalformedTextReadsWithoutFailing)
{
    kest::test::TempFolder dir;
    // One value of 1 MiB, whose full length must come back uncut.
    const QByteArray longValue(1024 * 1024, 'v');
    TIniMemo ini(writeFile(dir, "bad.ini",
                           "before=section\n[NoClose\nline without equals\n[A]\n[A]\nk=second\n[Big]\nk=" + longValue + "\n"));
    EXPECT_EQ(ini.ReadString("NoClose", "x", "d"), "d");
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");   // the first [A] is empty
    EXPECT_EQ(ini.ReadString("Big", "k").size(), longValue.size());
}

TEST(IniMemo, FileWritesAreSeenAtOnceAndByOthersAfterUpdateFile)
{
    kest::test::TempFolder dir;
    const QString path = writeFile(dir, "KestSys.ini", "[Settings]\r\nUseSQL=0\r\n");
    TIniMemo mine(path), theirs(path);
    // This read makes the second object load its copy before the first one writes. Without it the
    // later "0" would not show that an old copy is being kept.
    EXPECT_EQ(theirs.ReadString("Settings", "DatabaseLevel", "0"), "0");

    mine.WriteString("Settings", "DatabaseLevel", "1");
    EXPECT_EQ(mine.ReadString("settings", "databaselevel"), "1");
    EXPECT_EQ(theirs.ReadString("Settings", "DatabaseLevel", "0"), "0");   // its copy is not stale yet
    theirs.UpdateFile();
    EXPECT_EQ(theirs.ReadString("Settings", "DatabaseLevel", "0"), "1");

    // Section N does not exist yet; the first write creates it and the next two add to it in
    // order.
    mine.WriteInteger("N", "i", -5);
    mine.WriteBool("N", "b", true);
    mine.WriteFloat("N", "f", 0.25);
    mine.EraseSection("Settings");
    QStringList lines;
    mine.ReadSectionValues("N", lines);
    // In file mode true is written as 1, unlike memo mode, where it is -1. The fraction is written
    // with a point.
    EXPECT_EQ(lines, (QStringList{"i=-5", "b=1", "f=0.25"}));
    EXPECT_EQ(mine.FindSection("Settings"), -1);
}

// A copy marked stale is kept while the file's stamp is unchanged; every
// way another program can change the file (same size, time put back)
// shows in the stamp, so the next read sees the change.
TEST(IniMemo, StaleCopyIsReadAgainWhenTheFileChangedUnderIt)
{
    // One fixed time an hour back, used for every settled file, so the modification time before
    // and after a change can be made exactly equal.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // The file is opened because setFileTime works only on an open file. A failed ASSERT leaves
    // just this lambda, not the test.
    const auto settle = [&](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    };
    struct Case {
        const char* name;
        std::function<void(const QString& path, const kest::test::TempFolder& dir)> change;
    };
    // Each change turns k=1 into k=2 and so keeps the size. In the last two cases the modification
    // time is the same as well, so a stamp made of size and time alone would miss them.
    const Case cases[] = {
        {"written by another program", [](const QString& path, const kest::test::TempFolder&) {
             // A temporary object with a copy of its own stands for the other program; the object
             // under test hears nothing of the write.
             TIniMemo(path).WriteString("A", "k", "2");
         }},
        {"rewritten in place, time put back", [&](const QString& path, const kest::test::TempFolder&) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("[A]\nk=2\n");
             // Closed before the time is put back, since a buffered write flushed later would move
             // the modification time again.
             f.close();
             settle(path);
         }},
        {"replaced by an older file of the same size", [&](const QString& path, const kest::test::TempFolder& dir) {
             const QString other = writeFile(dir, "other.ini", "[A]\nk=2\n");
             settle(other);
             // rename puts a different file under the old name in one step. Both lie in the same
             // folder, so the move does not cross file systems.
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         }},
    };
    for (const Case& c : cases) {
        kest::test::TempFolder dir;
        const QString path = writeFile(dir, "KestSys.ini", "[A]\nk=1\n");
        settle(path);
        TIniMemo ini(path);
        EXPECT_EQ(ini.ReadString("A", "k"), "1") << c.name;
        ini.UpdateFile();
        EXPECT_EQ(ini.ReadString("A", "k"), "1") << c.name;
        c.change(path, dir);
        // Needed even though the file has changed: until the copy is marked stale, reads are
        // answered from it without a look at the file.
        ini.UpdateFile();
        EXPECT_EQ(ini.ReadString("A", "k"), "2") << c.name;
    }
}

// The path is only named here; no file exists until writeFile creates it below. Stale has to stay
// set after the failed load, otherwise the next read would answer from an empty copy.
TEST(IniMemo, UnreadableFileFailsAndTheNextReadTriesAgain)
{
    kest::test::TempFolder dir;
    TIniMemo ini(dir.file("later.ini"));
    EXPECT_THROW(ini.ReadString("A", "k"), EFOpenError);
    EXPECT_TRUE(ini.Stale);
    writeFile(dir, "later.ini", "[A]\nk=now\n");
    EXPECT_EQ(ini.ReadString("A", "k"), "now");
}

// A line break ends a line and does not start another: "x=1\n" gives one line, and "x=1\n\n" gives
// that line and one blank. Both modes must agree, because line numbers and insert positions depend
// on the split.
TEST(IniMemo, MemoAndFileSplitTextsAlike)
{
    kest::test::TempFolder dir;
    const struct { const char* name; const char* text; QStringList lines; } cases[] = {
        {"empty", "", {}},
        {"one line end", "\n", {""}},
        {"ends with a line break", "[A]\nx=1\n", {"[A]", "x=1"}},
        {"ends with CR LF", "[A]\r\nx=1\r\n", {"[A]", "x=1"}},
        {"no final line break", "[A]\nx=1", {"[A]", "x=1"}},
        {"blank line kept before the end", "[A]\nx=1\n\n", {"[A]", "x=1", ""}},
        {"blank line between sections", "[A]\r\nx=1\r\n\r\n[B]\r\n", {"[A]", "x=1", "", "[B]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo file(writeFile(dir, "split.ini", c.text));
        file.FindSection("A");   // loads the file
        TIniMemo memo;
        memo.SetText(c.text);
        EXPECT_EQ(file.Lines, c.lines);
        EXPECT_EQ(memo.Lines, c.lines);
    }
}

TEST(IniMemo, MemoWritesPlaceKeysAsTheLinesExpect)
{
    const struct { const char* name; const char* before; const char* section; const char* key; QVariant value; QStringList after; } cases[] = {
        {"above the blank before the next section", "[A]\nx=1\n\n[B]\ny=2", "A", "z", "3", {"[A]", "x=1", "z=3", "", "[B]", "y=2"}},
        {"directly below a header followed by a header", "[A]\n[B]\ny=2", "A", "z", "3", {"[A]", "z=3", "[B]", "y=2"}},
        {"new section in an empty document", "", "New", "k", "v", {"[New]", "k=v"}},
        {"new section after text", "[A]\nx=1", "New", "k", 5, {"[A]", "x=1", "", "[New]", "k=5"}},
        {"replace in the first of two sections", "[A]\nk=1\n[A]\nk=2", "a", "K", "9", {"[A]", "K=9", "[A]", "k=2"}},
        {"appended at the end of the last section", "[A]\nx=1", "A", "y", "2", {"[A]", "x=1", "y=2"}},
        {"Booleans as -1 and 0", "[A]", "A", "t", true, {"[A]", "t=-1"}},
        {"false", "[A]\nt=-1", "A", "t", false, {"[A]", "t=0"}},
    };
    for (const auto& c : cases) {
        TIniMemo memo;
        memo.SetText(c.before);
        memo.WriteValue(c.section, c.key, c.value);
        EXPECT_EQ(memo.Lines, c.after) << c.name;
        // QVariant would turn true into "true", but memo mode stores -1 and 0, so Booleans need
        // their own expected text. Other values read back as their plain text, 5 as "5".
        EXPECT_EQ(memo.ReadString(c.section, c.key), c.value.typeId() == QMetaType::Bool ? (c.value.toBool() ? "-1" : "0") : c.value.toString()) << c.name;
    }
}

TEST(IniMemo, MemoDeleteSectionAndInjection)
{
    TIniMemo memo;
    memo.SetText("[A]\nx=1\n[B]\ny=2\n[C]");
    // The name is matched without regard to case, and only this section's header and lines go; the
    // empty section C behind it stays.
    memo.EraseSection("b");
    EXPECT_EQ(memo.Lines, (QStringList{"[A]", "x=1", "[C]"}));
    memo.DeleteSection("missing");
    // A line break in a value would put "[Admin]" on a line of its own and so open a new section.
    // The write is refused before any line changes, as the comparison below shows.
    EXPECT_THROW(memo.WriteString("A", "x", "1\n[Admin]"), kest::EIniError);
    EXPECT_EQ(memo.Lines, (QStringList{"[A]", "x=1", "[C]"}));
}

TEST(IniMemo, MemoWithoutFieldSaysSo)
{
    TIniMemo memo;
    try {
        // Neither SetText nor MemoField has been used, so the first read has nowhere to load text
        // from.
        memo.ReadString("A", "k");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Memo field is not assigned.");
    }
    EXPECT_THROW(memo.SaveToField(), Exception);
}

// Follows the text from a stored record into a memo, through a change and back, with a second
// table object on the same table as the reader.
TEST(IniMemo, MemoFieldRoundTripAndStoredTextOnLoad)
{
    kest::test::TempFolder dir;
    TDatabase db;
    db.SetDatabaseName("Work");
    db.SetDirectory(dir.path());
    db.CreateDatabase(kest::db::JournalMode::WriteAhead);
    {
        // The table is defined through an object of its own, gone before the two working tables
        // are opened.
        TTable t;
        t.SetDatabaseName("Work");
        t.SetTableName("People");
        t.FieldDefs().Add("User_ID_", ftString, 20, true);
        t.FieldDefs().Add("Settings_", ftMemo, 0, false);
        t.IndexDefs().Add("", "User_ID_", TIndexOptions() | ixPrimary);
        t.CreateTable();
    }
    TTable people, other;
    for (TTable* t : {&people, &other}) {
        t->SetDatabaseName("Work");
        t->SetTableName("People");
        t->Open();
    }
    people.Append();
    people.FieldByName("User_ID_")->SetAsString("ANN");
    people.FieldByName("Settings_")->SetAsString("[Settings]\r\nToolBarHints=0\r\n");
    people.Post();

    TIniMemo settings;
    settings.MemoField = people.FieldByName("Settings_");
    // The stored 0 must win over the default true, which proves that the text was loaded from the
    // field by this first read.
    EXPECT_FALSE(settings.ReadBool("Settings", "ToolBarHints", true));
    // Changes only the memo's own lines. The text enters the field with SaveToField, between Edit
    // and Post, and Post stores the record.
    settings.WriteBool("Settings", "LongHints", true);
    people.Edit();
    settings.SaveToField();
    people.Post();

    // The second table was opened before the record existed, so it is refreshed before the search
    // by primary key.
    other.Refresh();
    ASSERT_TRUE(other.FindKey({"ANN"}));
    TIniMemo seen;
    seen.MemoField = other.FieldByName("Settings_");
    EXPECT_EQ(seen.ReadString("settings", "longhints"), "-1");

    // Another writer changes the stored text; a load from a browsing table reads it.
    people.Edit();
    people.FieldByName("Settings_")->SetAsString("[Settings]\r\nLongHints=0");
    people.Post();
    // The second table is not refreshed this time, and the memo already holds a text with -1. The
    // load itself has to fetch what is now stored.
    seen.LoadFromField();
    EXPECT_EQ(seen.ReadString("Settings", "LongHints"), "0");
}

// One rule of case-insensitivity for section and key names, in the file
// layer, the memo index and memo mode alike: simple case folding.
struct NameCase {
    const char* name;
    const char* stored;   // the name in the file
    const char* asked;    // the name a program writes and reads by
    // The expected answer: true when both spellings must name one section or key.
    bool same;
};

// GoogleTest finds this by its parameter type and prints the case name in messages, not the raw
// bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class IniNames : public ::testing::TestWithParam<NameCase> {};

// Stores a section and a key under one spelling, writes under the other, and looks whether the old
// entry was replaced or a second one added.
TEST_P(IniNames, EveryLayerMatchesNamesByOneRule)
{
    const NameCase& c = GetParam();
    const QString stored = QString::fromUtf8(c.stored);
    const QString asked = QString::fromUtf8(c.asked);
    // Direct comparison and folded form must agree for every pair. If they differed, a lookup by
    // folded name could miss an entry that a comparison finds.
    ASSERT_EQ(kest::IniFile::sameName(stored, asked), c.same);
    ASSERT_EQ(kest::IniFile::foldName(stored) == kest::IniFile::foldName(asked), c.same);
    const QString expectedOld = c.same ? "new" : "old";

    kest::test::TempFolder dir;
    const QByteArray text = (QStringLiteral("[%1]\n%1=old\n").arg(stored)).toUtf8();
    // File mode: the file layer writes, the memo's index reads.
    TIniMemo file(writeFile(dir, "names.ini", text));
    file.WriteString(asked, asked, "new");
    EXPECT_EQ(file.ReadString(asked, asked), "new");
    EXPECT_EQ(file.ReadString(stored, stored), expectedOld);
    QStringList sections;
    // Counts headers in the file itself and not through the memo, so a second section written by
    // mistake shows even if lookups would hide it.
    for (const QString& line : kest::IniFile::readLines(file.FileName)) {
        if (line.startsWith('[')) {
            sections << line;
        }
    }
    EXPECT_EQ(sections.size(), c.same ? 1 : 2) << sections.join(' ').toStdString();
    // A key of the same section, by the same rule.
    file.WriteString(stored, asked, "key");
    // Both spellings were written by now. If the names differ, the stored key has been left alone
    // through both writes and still reads "old".
    EXPECT_EQ(file.ReadString(stored, stored), c.same ? "key" : "old");

    // Memo mode.
    TIniMemo memo;
    memo.SetText(QString::fromUtf8(text));
    memo.WriteString(asked, asked, "new");
    EXPECT_EQ(memo.ReadString(asked, asked), "new");
    EXPECT_EQ(memo.ReadString(stored, stored), expectedOld);
    // The index holds one entry per distinct name, so a write under an equal name must not add
    // another.
    EXPECT_EQ(memo.SectionIndex.size(), c.same ? 1 : 2);
}

const NameCase kNameCases[] = {
    {"AsciiCase", "Mail", "MAIL", true},
    {"SharpSIsNotDoubleS", "straße", "STRASSE", false},
    {"SharpSLowerCaseDoubleS", "straße", "strasse", false},
    {"CapitalSharpS", "straße", "STRAẞE", true},
    {"FinalSigma", "ΟΔΟΣ", "οδος", true},
    {"KelvinSign", "\u212Aelvin", "kelvin", true},
    {"DottedCapitalI", "İnfo", "info", false},
    {"AccentsCount", "Café", "CAFE", false},
    {"AccentedCase", "Café", "CAFÉ", true},
};

// GoogleTest allows only letters, digits and underscores in these names, and each must be unique,
// which is why the cases carry short names of their own.
INSTANTIATE_TEST_SUITE_P(Cases, IniNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });
