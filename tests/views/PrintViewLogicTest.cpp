// The detail view's decisions: the template a request renders with, the
// renderer's options, the large-report question and the files for Open.

#include "data/services/ShownText.h"
#include "data/settings/Globals.h"
#include "tests/support/TestSeams.h"
#include "views/templates/PrintViewLogic.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using kest::test::TempFolder;

// TemplateForKind takes the kind from the output file's extension and returns the matching
// template name. SelectTemplate then looks a requested name up in a list and returns its index, so
// the two are checked as the two halves of one choice.
TEST(PrintViewLogic, TemplateChoiceFallsBackToTheDefaultOfItsKind)
{
    TemplateInfoType info;
    info.TextTemplate = QStringLiteral("Mine.txt");
    info.HTMLTemplate = QStringLiteral("Mine.htm");
    info.RTFTemplate = QStringLiteral("Mine.rtf");
    struct KindCase {
        const char* file;
        const char* expected;
    };
    // The extension is compared without regard to case, and whatever is neither text nor HTML
    // here, such as .doc or a name with no extension, gets the RTF template.
    for (const KindCase& c : {KindCase{"out.txt", "Mine.txt"}, KindCase{"OUT.TXT", "Mine.txt"},
                              KindCase{"out.html", "Mine.htm"}, KindCase{"out.doc", "Mine.rtf"},
                              KindCase{"noext", "Mine.rtf"}}) {
        EXPECT_EQ(TPrintViewLogic::TemplateForKind(QLatin1String(c.file), info), QLatin1String(c.expected)) << c.file;
    }

    // The order matters, because the expected values below are positions in this list: Default.htm
    // is 1, Default.rtf 2 and Default.txt 3.
    const QStringList files{QStringLiteral("A.htm"), QStringLiteral("Default.htm"), QStringLiteral("Default.rtf"),
                            QStringLiteral("Default.txt"), QStringLiteral("Report.txt")};
    struct SelectCase {
        const char* requested;
        int expected;
    };
    // "report.TXT" finds Report.txt at 4, so names match in any case. A missing name falls back to
    // the default of its extension, with .html counted as .htm, and an empty request falls back to
    // the HTML default at 1.
    for (const SelectCase& c : {SelectCase{"report.TXT", 4}, SelectCase{"Missing.htm", 1}, SelectCase{"Missing.html", 1},
                                SelectCase{"Missing.rtf", 2}, SelectCase{"Missing.txt", 3}, SelectCase{"", 1}}) {
        EXPECT_EQ(TPrintViewLogic::SelectTemplate(files, QLatin1String(c.requested)), c.expected) << c.requested;
    }
    // With neither the requested file nor its default in the list, the first entry is taken even
    // if it is of another kind.
    EXPECT_EQ(TPrintViewLogic::SelectTemplate({QStringLiteral("Only.txt")}, QStringLiteral("Missing.htm")), 0);
    // An empty list gives -1, even for a default's name, so the result must be checked before it
    // is used as an index.
    EXPECT_EQ(TPrintViewLogic::SelectTemplate({}, QStringLiteral("Default.htm")), -1);
}

TEST(PrintViewLogic, LargeReportsAskAboveTwoHundredRecords)
{
    // The limit itself still passes: 200 records raise no question, 201 do. With false as the
    // first argument there is no question at any of these counts, not even at 5000.
    EXPECT_FALSE(TPrintViewLogic::NeedsLargeConfirm(true, 200));
    EXPECT_TRUE(TPrintViewLogic::NeedsLargeConfirm(true, 201));
    EXPECT_FALSE(TPrintViewLogic::NeedsLargeConfirm(false, 5000));
    EXPECT_EQ(TPrintViewLogic::LargeReportText(201),
              QStringLiteral("You have selected 201 Records.\r\rDo you wish to continue?"));
}

TEST(PrintViewLogic, ListsUseTheServersTableTemplateAndListOnlyOptions)
{
    // The flags and layout are the input. The last three members are what UseListTemplate must
    // leave behind: whether it set a list template path, the layout, and whether the requested
    // template survived.
    struct Case {
        const char* name;
        bool log, crosstab, rules;
        int layout;
        bool listTemplate;
        int layoutAfter;
        bool requestKept;
    };
    // The log table keeps its layout and request. Another table with layout 1 gets the list
    // template and drops to layout 0, while with layout 0 it gets no list template and loses its
    // requested template. The crosstab row also starts at layout 0 but does get the list template,
    // so the flag decides there and not the layout.
    const Case cases[] = {
        {"work requests, print layout", true, false, false, 1, false, 1, true},
        {"work requests, information layout", true, false, false, 2, false, 2, true},
        {"another table, print layout", false, false, false, 1, true, 0, true},
        {"another table, information layout", false, false, false, 0, false, 0, false},
        {"crosstab", false, true, false, 0, true, 0, true},
        {"rules", false, false, true, 1, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintViewLogic logic;
        logic.IsLogTable = c.log;
        logic.IsCrosstab = c.crosstab;
        logic.IsRulesTable = c.rules;
        logic.Layout = c.layout;
        // The request must start out filled, or the check that it is cleared could not fail.
        logic.RequestedTemplate = QStringLiteral("Default.htm");
        logic.UseListTemplate(QStringLiteral("/srv/kest"));
        EXPECT_EQ(logic.ListTemplatePath, c.listTemplate ? QStringLiteral("/srv/kest/Table.htm") : QString());
        EXPECT_EQ(logic.Layout, c.layoutAfter);
        EXPECT_EQ(logic.RequestedTemplate.isEmpty(), !c.requestKept);
        // Every record through an HTML template: the list table, list only for lists.
        const int expected = c.listTemplate ? 29 | tpoNoDetail : 29;
        EXPECT_EQ(logic.RenderOptions(QStringLiteral("x.htm")), expected);
        EXPECT_EQ(logic.RenderOptions(QStringLiteral("x.rtf")), 0);
        // A record key turns the request from every record into a single one, and the same HTML
        // template then renders with no options at all.
        logic.RecordKey = QStringLiteral("7");
        EXPECT_EQ(logic.RenderOptions(QStringLiteral("x.htm")), 0);
    }
    // A fresh object, since the loop's objects carry a record key and changed layouts. Until
    // Layout is set to 1 the settings belong to InfoView.
    TPrintViewLogic logic;
    logic.Caption = QStringLiteral("Request 7");
    EXPECT_EQ(logic.WindowCaption(), QStringLiteral("Request 7 - Detail"));
    EXPECT_EQ(logic.RegistrySection(), QStringLiteral("InfoView"));
    logic.Layout = 1;
    EXPECT_EQ(logic.RegistrySection(), QStringLiteral("PrintView"));
}

TEST(PrintViewLogic, OpenFilesAreNewSafelyNamedFilesOfTheFolder)
{
    TempFolder folder;
    struct Case {
        const char* base;
        const char* ext;
        const char* prefix;
        const char* suffix;
    };
    // For "../../etc/passwd" only the part after the last slash remains. For ".hidden;rm -rf" the
    // leading dot goes and the semicolon becomes an underscore, while space and hyphen stay. In
    // "a/b\c*?" the slash cuts off "a", and the backslash, star and question mark each become an
    // underscore, giving "b_c__". The extension "h/tm" just loses its slash. Empty parts become
    // "Detail" and ".rtf".
    const Case cases[] = {
        {"Request 7", "htm", "Request 7-", ".htm"},
        {"../../etc/passwd", "rtf", "passwd-", ".rtf"},
        {".hidden;rm -rf", "txt", "hidden_rm -rf-", ".txt"},
        {"", "", "Detail-", ".rtf"},
        {"a/b\\c*?", "h/tm", "b_c__-", ".htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const QString path = TPrintViewLogic::MakeOpenFile(folder.path(), QLatin1String(c.base), QLatin1String(c.ext));
        const QFileInfo info(path);
        // The file lies directly in the folder, whatever path the base name held, and it already
        // exists on disk when the call returns.
        EXPECT_EQ(info.absolutePath(), folder.path());
        EXPECT_TRUE(info.isFile());
        EXPECT_TRUE(info.fileName().startsWith(QLatin1String(c.prefix))) << info.fileName().toStdString();
        EXPECT_TRUE(info.fileName().endsWith(QLatin1String(c.suffix))) << info.fileName().toStdString();
    }
    // The same base and extension twice must give two files, so a document opened earlier is not
    // overwritten by the next one.
    const QString first = TPrintViewLogic::MakeOpenFile(folder.path(), QStringLiteral("Same"), QStringLiteral("htm"));
    const QString second = TPrintViewLogic::MakeOpenFile(folder.path(), QStringLiteral("Same"), QStringLiteral("htm"));
    EXPECT_NE(first, second);
    // The 200 characters are cut to 64. The 7 are the hyphen and six characters that make the name
    // unique, and the 4 are ".txt", so the name has 75 characters.
    EXPECT_EQ(TPrintViewLogic::MakeOpenFile(folder.path(), QString(200, u'x'), QStringLiteral("txt")).section(u'/', -1).size(),
              64 + 7 + 4);
}

// The window's title holds a request's title up to its field's length and
// any other caption up to what a window shows, cut with "..."; Caption
// itself (the document's heading, the mail's subject) stays whole. Without
// a caption it is the document's own title, never a bare " - Detail".
TEST(PrintViewLogic, TheWindowTitleCutsATitleLongerThanItsField)
{
    // Each text is one character past its limit, so a limit that is off by one shows up.
    const QString longView(kest::ShownValueLength + 1, u'v');
    const QString longCaption(kest::CaptionValueLength + 1, u'c');
    // An empty key stands for every record. With a key and a title length, only the part after the
    // ID and its two spaces is measured: "0123456789A" has 11 characters against 10 and loses the
    // "A", and with length 4 "Pump jams" becomes "Pump..." behind the whole "12345". A title
    // length of 0 leaves just the general caption limit. A caption of one space counts as none.
    const struct {
        const char* name;
        const char* key;
        int titleLength;
        QString caption;
        QString title;
    } cases[] = {
        {"a request's title within its field", "7", 10, QStringLiteral("7  Pump jams"),
         QStringLiteral("7  Pump jams - Detail")},
        {"a request's title at its field's length", "7", 10, QStringLiteral("7  0123456789"),
         QStringLiteral("7  0123456789 - Detail")},
        {"a request's title past its field's length", "7", 10, QStringLiteral("7  0123456789A"),
         QStringLiteral("7  0123456789... - Detail")},
        {"the ID is never cut", "12345", 4, QStringLiteral("12345  Pump jams"),
         QStringLiteral("12345  Pump... - Detail")},
        {"every record: the view's title", "", 10, QStringLiteral("Open Requests of the week"),
         QStringLiteral("Open Requests of the week - Detail")},
        {"every record: a view title past what a window shows", "", 10, longView,
         longView.left(kest::ShownValueLength) + QStringLiteral("... - Detail")},
        {"another table's caption", "7", 0, QStringLiteral("7  0123456789A"),
         QStringLiteral("7  0123456789A - Detail")},
        {"another table's caption past what a caption shows", "7", 0, longCaption,
         longCaption.left(kest::CaptionValueLength) + QStringLiteral("... - Detail")},
        {"every record of a view without a title: the document's title", "", 10, QString(),
         QStringLiteral("All ID Detail")},
        {"a record without a caption", "7", 10, QStringLiteral(" "), QStringLiteral("Detail")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintViewLogic logic;
        logic.RecordKey = QLatin1String(c.key);
        logic.TitleLength = c.titleLength;
        logic.Caption = c.caption;
        // Set for each case, but it shows only in the title made without a caption, "All ID
        // Detail".
        logic.KeyLabel = QStringLiteral("ID");
        EXPECT_EQ(logic.WindowCaption(), c.title);
        EXPECT_EQ(logic.Caption, c.caption);
    }
}
