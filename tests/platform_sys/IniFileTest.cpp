/*
 * Checks INI editing at two levels: the static edits that change a list of lines in memory, driven
 * by a table of before-and-after lists, and the members that read and rewrite a real file in a
 * temporary folder. The file cases compare raw bytes where line ends or encoding matter, and
 * parsed lines elsewhere. The last case runs a second process against the same file, to show that
 * concurrent writers do not undo each other's keys.
 */
#include "platform/sys/IniFile.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using kest::IniFile;

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because an ASSERT leaves by a plain return, which a
// function that gives a value cannot do.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The file closes at the end of the scope, so the bytes are on disk before the test goes on to
// read them.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

struct EditCase {
    const char* name;
    QStringList before;
    const char* section;
    const char* key;
    const char* value;   // nullptr: remove the key
    QStringList after;
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails,
// instead of the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class IniEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(IniEdit, ChangesOnlyWhatItMust)
{
    const EditCase& c = GetParam();
    QStringList lines = c.before;
    // Only a null pointer picks removal; an empty text would still go to setKey.
    if (c.value) {
        IniFile::setKey(lines, c.section, c.key, c.value);
    } else {
        IniFile::removeKey(lines, c.section, c.key);
    }
    // The whole list is compared, so an edit that also touches a comment, a blank line or another
    // section fails.
    EXPECT_EQ(lines, c.after);
}

// A replaced line takes the caller's spelling: "Server=a" becomes "server=b". A new key goes below
// the last line of its section that is not blank, so z=3 lands between "x=1" and the blank line
// above [B]. A header without its closing bracket still ends the section, so k=2 goes above
// "[broken" and the k=1 below it stays.
const EditCase kEditCases[] = {
    EditCase{"ReplacesKeyIgnoringCase", {"; note", "[Mail]", "Server=a", "Port=25"}, "MAIL", "server", "b",
             {"; note", "[Mail]", "server=b", "Port=25"}},
    EditCase{"AddsKeyAboveBlankSeparator", {"[A]", "x=1", "", "[B]", "y=2"}, "a", "z", "3",
             {"[A]", "x=1", "z=3", "", "[B]", "y=2"}},
    EditCase{"AddsKeyBelowHeaderFollowedByHeader", {"[A]", "[B]", "y=2"}, "A", "z", "3",
             {"[A]", "z=3", "[B]", "y=2"}},
    EditCase{"AddsSectionAfterBlankLine", {"[A]", "x=1"}, "New", "k", "v",
             {"[A]", "x=1", "", "[New]", "k=v"}},
    EditCase{"AddsSectionToEmptyFile", {}, "New", "k", "v", {"[New]", "k=v"}},
    EditCase{"FirstOfDuplicateSectionsWins", {"[A]", "x=1", "[a]", "x=2"}, "A", "x", "9",
             {"[A]", "x=9", "[a]", "x=2"}},
    EditCase{"HeaderWithCommentStillMatches", {"[Mail] ; comment", "k=1"}, "Mail", "k", "2",
             {"[Mail] ; comment", "k=2"}},
    EditCase{"BrokenHeaderEndsSection", {"[A]", "x=1", "[broken", "k=1"}, "A", "k", "2",
             {"[A]", "x=1", "k=2", "[broken", "k=1"}},
    EditCase{"RemovesKeyKeepsComments", {"[A]", ";c", "x=1", "y=2"}, "A", "X", nullptr, {"[A]", ";c", "y=2"}},
    EditCase{"RemoveMissingKeyChangesNothing", {"[A]", "y=2"}, "A", "x", nullptr, {"[A]", "y=2"}},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IniEdit, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, EraseSectionRemovesHeaderAndLinesOnly)
{
    QStringList lines{"[A]", "x=1", "", "[B]", "y=2", "[C]"};
    // The blank line above [B] belongs to [A] and stays; removal stops at the next header, [C].
    IniFile::removeSection(lines, "b");
    EXPECT_EQ(lines, (QStringList{"[A]", "x=1", "", "[C]"}));
}

TEST(IniFile, WriteKeepsUntouchedLinesAndLineEnds)
{
    kest::test::TempFolder dir;
    const QString path = dir.file("KestSys.ini");
    writeAll(path, "; shared settings\r\n[Settings]\r\nUseSQL=0\r\n  indented line\r\n\r\n[Mail]\r\nSMTPServer=mail\r\n");
    IniFile(path).WriteString("settings", "DatabaseLevel", "1");
    // Compared as bytes, since readLines gives lines without their ends. The added line must end
    // in \r\n like the rest of the file.
    EXPECT_EQ(readAll(path),
              QByteArray("; shared settings\r\n[Settings]\r\nUseSQL=0\r\n  indented line\r\nDatabaseLevel=1\r\n\r\n[Mail]\r\nSMTPServer=mail\r\n"));
}

TEST(IniFile, ReadsWindows1252WhenNotUtf8)
{
    kest::test::TempFolder dir;
    const QString path = dir.file("old.ini");
    // The byte E9 followed by a space is not valid UTF-8, which makes the reader fall back; 80 is
    // the euro sign in Windows-1252.
    writeAll(path, "[A]\nName=Caf\xe9 \x80\n");
    EXPECT_EQ(IniFile::readLines(path), (QStringList{"[A]", QString::fromUtf8("Name=Café €")}));
    IniFile(path).WriteString("A", "k", "v");
    // A write turns the whole file into UTF-8, not just the new line: E9 becomes C3 A9 and 80
    // becomes E2 82 AC.
    EXPECT_EQ(readAll(path), QByteArray("[A]\nName=Caf\xc3\xa9 \xe2\x82\xac\nk=v\n"));
}

TEST(IniFile, MissingFileIsAClearErrorAndWriteCreatesIt)
{
    kest::test::TempFolder dir;
    const QString path = dir.file("none.ini");
    try {
        IniFile::readLines(path);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message.contains(path)) << e.Message.toStdString();
    }
    IniFile(path).EraseSection("A");   // nothing to erase: no file made
    EXPECT_FALSE(QFile::exists(path));
    IniFile(path).WriteString("A", "k", "v");
    EXPECT_EQ(IniFile::readLines(path), (QStringList{"[A]", "k=v"}));
}

TEST(IniFile, LineBreaksCannotInjectLines)
{
    kest::test::TempFolder dir;
    const QString path = dir.file("x.ini");
    const IniFile file(path);
    file.WriteString("A", "k", "v");
    // Each entry would read back as something other than what was written: a line break starts a
    // new line, "]" closes the header early, "k=j" would read as key k, and a key "[B]" would look
    // like a header. Empty sections and keys are refused too.
    const struct { const char* section; const char* key; const char* value; } refused[] = {
        {"A", "k", "v\n[Admin]\nx=1"}, {"A", "k", "v\rx"}, {"A", "k\nz", "v"}, {"A]x", "k", "v"},
        {"A\n", "k", "v"}, {"A", "k=j", "v"}, {"A", "[B]", "v"}, {"A", "", "v"}, {"", "k", "v"},
    };
    for (const auto& r : refused) {
        EXPECT_THROW(file.WriteString(r.section, r.key, r.value), kest::EIniError) << r.section << "/" << r.key;
    }
    // A refused write must leave the file as the one good write made it.
    EXPECT_EQ(IniFile::readLines(path), (QStringList{"[A]", "k=v"}));
}

TEST(IniFile, TwoProcessesWritingAtOnceLoseNoKey)
{
    kest::test::TempFolder dir;
    const QString path = dir.file("shared.ini");
    QProcess other;
    // The writer is started before the loop below so that the two can overlap on the file. It
    // writes theirs0 to theirs199.
    other.start(QStringLiteral(KEST_INI_WRITER), {path, "Shared", "theirs", "200"});
    ASSERT_TRUE(other.waitForStarted());
    const IniFile file(path);
    for (int i = 0; i < 200; ++i) {
        file.WriteString("Shared", "mine" + QString::number(i), QString::number(i));
    }
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();

    const QStringList lines = IniFile::readLines(path);
    // One header and 200 keys from each side. A lost write would give fewer lines, a second
    // [Shared] header more.
    EXPECT_EQ(lines.size(), 401);
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(lines.contains("mine" + QString::number(i) + "=" + QString::number(i))) << i;
        // The other process writes seven times the index, so theirs3 must hold 21.
        EXPECT_TRUE(lines.contains("theirs" + QString::number(i) + "=" + QString::number(i * 7))) << i;
    }
}
