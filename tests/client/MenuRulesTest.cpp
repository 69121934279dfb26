// The standard menus' decisions without windows: the text menu's table of
// shown and enabled items, the web addresses the Help menu may open and
// its failure texts, and the cap on what Paste From File reads.

#include "client/app/MenuRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kest::menus;

// Each row describes a control's situation and the complete menu expected for it, so a rule that
// switches on one item too many fails as well as one that leaves an item out.
TEST(TextMenu, ItemsByControlAndState)
{
    struct Case {
        const char* name;
        TTextMenuInput in;
        TTextMenuState out;
    };
    // Starts from a default input that has a data set, then lets the row change what matters to
    // it. ReadOnly is on unless a row clears it: the read-only memo row never mentions it, while
    // the writable rows set it to false.
    auto in = [](auto&& set) {
        TTextMenuInput i;
        i.HasDataSet = true;
        set(i);
        return i;
    };
    // The expected flags are positional and read in the order that flags() lists them. The combo
    // row has text but no selection: it expects Delete, yet neither Cut nor Copy. The last row has
    // a selection but leaves HasText unset, and expects the reverse.
    const Case cases[] = {
        {"no data set: the menu does not open", TTextMenuInput{}, TTextMenuState{}},
        {"writable memo of the main table with a selection and clipboard text",
         in([](TTextMenuInput& i) {
             i.IsMemo = i.ForTable = i.HasRulesHandler = true;
             i.ReadOnly = false;
             i.HasSelection = i.ClipboardHasText = i.HasText = i.CanUndo = true;
         }),
         {true, true, true, false, true, true, true, true, true, true, true}},
        {"read-only memo: nothing that changes the text, and no Copy either",
         in([](TTextMenuInput& i) {
             i.IsMemo = true;
             i.HasSelection = i.ClipboardHasText = i.HasText = true;
         }),
         {true, true, false, false, false, false, false, false, false, false, false}},
        {"combo with a table handler but no rules handler",
         in([](TTextMenuInput& i) {
             i.IsCombo = i.HasTableHandler = true;
             i.ReadOnly = false;
             i.HasText = true;
         }),
         {true, false, false, true, true, false, false, false, false, true, true}},
        {"edit of another data set: no rules or notes, empty clipboard",
         in([](TTextMenuInput& i) {
             i.HasRulesHandler = true;
             i.ReadOnly = false;
             i.HasSelection = true;
         }),
         {true, false, false, false, false, false, true, true, false, false, true}},
    };
    // Turns the state into a list so that one comparison covers all eleven flags and a failure
    // prints both rows. A flag added to TTextMenuState goes unchecked until it is added here too.
    auto flags = [](const TTextMenuState& s) {
        return std::vector<bool>{s.Opens, s.FileItems, s.RulesItem, s.TableItem, s.NotesItems, s.Undo,
                                 s.Cut,   s.Copy,      s.Paste,     s.Delete,    s.PasteFromFile};
    };
    for (const Case& c : cases) {
        EXPECT_EQ(flags(TextMenuState(c.in)), flags(c.out)) << c.name;
    }
}

TEST(TextMenu, TableItemCaptionAndOptions)
{
    // A name is put before "Table..."; without one the caption is plain "Table", with no dots.
    EXPECT_EQ(TableItemCaption(QStringLiteral("Priority")), "Priority Table...");
    EXPECT_EQ(TableItemCaption(QString()), "Table");
    EXPECT_FALSE(OptionsEnabled(-1)) << "Guests";
    // Zero is the lowest level tested that gets the options; only the negative one is refused.
    EXPECT_TRUE(OptionsEnabled(0));
    EXPECT_TRUE(OptionsEnabled(3));
}

TEST(WebPage, OnlyHttpAndHttpsAddressesOpen)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://www.example.org/", true},
        {"https://example.org/kest?x=1", true},
        {"  HTTPS://Example.org  ", true},
        {"", false},
        {"www.example.org", false},
        {"file:///usr/bin/xterm", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"http://", false},
        {"-e http://example.org", false},
    };
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(IsWebAddressAllowed(QString::fromUtf8(address)), allowed) << address;
    }
}

TEST(WebPage, FailureTexts)
{
    const QString address = QStringLiteral("http://example.org");
    // The breaks in these texts are lone carriage returns, so the comparison fails if they are
    // changed to line feeds.
    const QString none = QStringLiteral("There is no associated web browser for the web site:\r\rAddress: ") + address;
    // Codes 31 and 2 share the text about a missing browser; 0 and 5 get the general one.
    EXPECT_EQ(WebPageFailureText(31, address), none);
    EXPECT_EQ(WebPageFailureText(2, address), none);
    EXPECT_EQ(WebPageFailureText(0, address), QStringLiteral("Cannot open browser for web site:\r\rAddress: ") + address);
    EXPECT_EQ(WebPageFailureText(5, address), QStringLiteral("Cannot open browser for web site:\r\rAddress: ") + address);
}

TEST(PasteFromFile, ReadsUpToTheCapAndRefusesMore)
{
    QTemporaryDir dir;
    // The file is closed when f goes out of scope, so the bytes are on disk before the returned
    // path is read.
    auto write = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    // The cap is inclusive: 16 bytes pass a cap of 16, and 17 are refused.
    const QString exact = write("exact.txt", QByteArray(16, 'a'));
    const QString over = write("over.txt", QByteArray(17, 'a'));
    // A lone E9 byte is no valid UTF-8, so this file must be read as Latin-1. The next one holds
    // the same letter as two UTF-8 bytes, and both must give the same word.
    const QString latin = write("latin.txt", QByteArray("caf\xe9"));
    const QString utf8 = write("utf8.txt", QByteArray("caf\xc3\xa9\r\nline"));

    TFileText r = ReadTextFileCapped(exact, 16);
    EXPECT_EQ(r.What, TFileText::Read);
    EXPECT_EQ(r.Text, QString(16, QLatin1Char('a')));
    r = ReadTextFileCapped(over, 16);
    EXPECT_EQ(r.What, TFileText::TooLarge);
    // A file over the cap yields no text at all, not its first 16 characters.
    EXPECT_TRUE(r.Text.isEmpty());
    // The cap in the message is an argument of its own, in bytes: 16 * 1024 is shown as 16 KB,
    // although the read above used a cap of 16.
    EXPECT_EQ(PasteFromFileRefusal(r, over, 16 * 1024), "The file " + over + " is larger than 16 KB and cannot be pasted.");
    EXPECT_EQ(ReadTextFileCapped(latin).Text, QString::fromUtf8("caf\xc3\xa9"));
    // The line break comes through unchanged as carriage return and line feed.
    EXPECT_EQ(ReadTextFileCapped(utf8).Text, QString::fromUtf8("caf\xc3\xa9\r\nline"));
    r = ReadTextFileCapped(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(r.What, TFileText::Unreadable);
    // The message shows the name passed in, not the path that was read.
    EXPECT_EQ(PasteFromFileRefusal(r, QStringLiteral("m.txt")), "The file m.txt cannot be read.");
    EXPECT_EQ(ReadTextFileCapped(dir.path()).What, TFileText::Unreadable) << "a folder is no text file";
}

} // namespace
