// HTML templates: the list table between the table markers, its links to
// each record's anchor, list-only output, paragraph wrappers around markers,
// and the pictures a template names.

#include "TemplateFixture.h"

#include "views/templates/TemplateImages.h"

#include <QFileInfo>

using namespace kest::test;

namespace {

// The opening font tag expected in every header and body cell of the list table; the expected
// strings below are built around it.
const QString font = QStringLiteral("<font color=\"#000080\" size=\"1\" face=\"Arial\">");

// The first marker pair encloses the list block, the second the detail that is repeated for each
// record. The title and table lines sit at positions 2 and 3, which a later test swaps by number.
// The paragraphs around the log markers, one with a font element inside, are there to be removed.
QStringList listTemplate()
{
    return {QStringLiteral("<html><body>"),
            QStringLiteral("[$table.start]"),
            QStringLiteral("<h2>[$table.title]</h2>"),
            QStringLiteral("<p>[$table.table]</p>"),
            QStringLiteral("[$table.end]"),
            QStringLiteral("<p>[log!start]</p>"),
            QStringLiteral("<div>[id] [title]</div>"),
            QStringLiteral("<p><font size=2>[log!end]</font></p>"),
            QStringLiteral("<p>bye</p>")};
}

} // namespace

// Sets up two visible columns and a title that need escaping, on top of the base fixture's log,
// whose records 1 to 3 are titled "Request 1" to "Request 3". Tests adjust pd_ and then call
// render, whose third argument asks for all records instead of the current one.
class HtmlTemplateTest : public TemplateFixture {
protected:
    HtmlTemplateTest()
    {
        showOnly({fld_ID, fld_Title});
        log_.FieldByName(fld_ID)->SetDisplayLabel(QStringLiteral("No. & Id"));
        // Right alignment shows up as an attribute on the cell, while the left-aligned title
        // column gets a bare one.
        log_.FieldByName(fld_ID)->SetAlignment(taRightJustify);
        log_.FieldByName(fld_Title)->SetAlignment(taLeftJustify);
        log_.FieldByName(fld_Title)->SetDisplayLabel(QStringLiteral("Title"));
        // The angle brackets must come out as entities and the line break as a br element.
        pd_.TableTitle = QStringLiteral("Open <requests>\nby owner");
        pd_.Options = tpoWriteTable | tpoCellBorder | tpoLinktoDetail | tpoLinkToList;
    }
    // The link's target has to match the anchor name written before the record's detail: record 2
    // links to "#log.Det.2" and its anchor is "log.Det.2".
    static QString row(int id)
    {
        return QStringLiteral("<tr>\n<TD align=\"right\">") + font +
               QStringLiteral("<a href=\"#log.Det.%1\">%1</a></font></TD>\n<TD>").arg(id) + font +
               QStringLiteral("Request %1</font></TD>\n</tr>").arg(id);
    }
};

TEST_F(HtmlTemplateTest, ListTableLinksEveryRowToItsDetail)
{
    // Appears as the width of both header cells.
    pd_.MinColWidth = 30;
    const QString out = render(QStringLiteral("t.htm"), listTemplate(), true).join(u'\n');
    // The header cells make a row of their own.
    const QString table = QStringLiteral("<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" align=center>\n<tr>\n") +
                          QStringLiteral("<th Width=\"30\">") + font + QStringLiteral("&nbsp;No. &amp; Id&nbsp;</font></th>\n") +
                          QStringLiteral("<th Width=\"30\">") + font + QStringLiteral("&nbsp;Title&nbsp;</font></th>\n</tr>\n") +
                          row(1) + u'\n' + row(2) + u'\n' + row(3) + QStringLiteral("\n</table>");
    EXPECT_TRUE(out.contains(QStringLiteral("<h2>\nOpen &lt;requests&gt;\r\n<br>by owner\n</h2>"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("<p>\n") + table + QStringLiteral("\n</p>"))) << out.toStdString();
    // Each record's detail follows its anchor, in record order.
    int at = 0;
    for (int id = 1; id <= 3; ++id) {
        const int anchor = out.indexOf(QStringLiteral("<a name=\"log.Det.%1\">").arg(id), at);
        const int detail = out.indexOf(QStringLiteral("<div>%1 Request %1</div>").arg(id), at);
        EXPECT_GE(anchor, at) << id;
        EXPECT_GT(detail, anchor) << id;
        // The next search starts at this detail, so records out of order would fail the checks.
        at = detail;
    }
    // The paragraphs around the section markers are gone (the table's and the closing one stay).
    EXPECT_EQ(out.count(QStringLiteral("<p>")), 2);
    EXPECT_EQ(out.count(QStringLiteral("</p>")), 2);
    EXPECT_FALSE(out.contains(u'['));
    EXPECT_TRUE(out.contains(QStringLiteral("<p>bye</p>")));
}

TEST_F(HtmlTemplateTest, ListOnlyLeavesOutLinksAndTheDetail)
{
    // The link options from the constructor are still set; leaving out the detail overrides them,
    // since the links would have no anchor to lead to.
    pd_.Options |= tpoNoDetail;
    const QString out = render(QStringLiteral("t.htm"), listTemplate(), true).join(u'\n');
    EXPECT_TRUE(out.contains(QStringLiteral("<TD align=\"right\">") + font + QStringLiteral("1</font></TD>")));
    EXPECT_FALSE(out.contains(QStringLiteral("<a ")));
    EXPECT_FALSE(out.contains(QStringLiteral("<div>")));
    EXPECT_TRUE(out.contains(QStringLiteral("<p>bye</p>")));
}

// What the renderer writes into the list (the title above it and the
// values in its cells) reaches the output as text: a value that reads like
// a token is not taken for one.
TEST_F(HtmlTemplateTest, ListValuesThatLookLikeTokensStayText)
{
    const struct {
        QString title;
        QString written;
    } cases[] = {
        {QStringLiteral("[ID_]"), QStringLiteral("[ID_]")},
        {QStringLiteral("[TITLE_]"), QStringLiteral("[TITLE_]")},
        {QStringLiteral("[[x]]"), QStringLiteral("[[x]]")},
        {QStringLiteral("<b>"), QStringLiteral("&lt;b&gt;")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
    };
    // Each pass overwrites the title of record 2 and uses the same text as the table's title, so
    // one rendering covers the heading, the list cell and the detail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Needed in each pass, so that the edit lands on record 2 wherever the previous rendering
        // left the table.
        moveTo(2);
        log_.Edit();
        log_.FieldByName(fld_Title)->SetAsString(c.title);
        log_.Post();
        pd_.TableTitle = c.title;
        const QString out = render(QStringLiteral("t.htm"), listTemplate(), true).join(u'\n');
        EXPECT_TRUE(out.contains(QStringLiteral("<h2>\n") + c.written + QStringLiteral("\n</h2>"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("<TD>") + font + c.written + QStringLiteral("</font></TD>")))
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("<div>2 ") + c.written + QStringLiteral("</div>"))) << out.toStdString();
    }
    // The title below the table is text as well.
    QStringList below = listTemplate();
    // Puts the title after the table, so it is filled in once the cells are already written.
    below.swapItemsAt(2, 3);
    pd_.TableTitle = QStringLiteral("[ID_]");
    const QString out = render(QStringLiteral("t.htm"), below, true).join(u'\n');
    EXPECT_TRUE(out.contains(QStringLiteral("</table>\n</p>\n<h2>\n[ID_]\n</h2>"))) << out.toStdString();
}

// Without the third argument only the current record is rendered: the whole block between the
// table markers goes, heading included, and no anchor is written.
TEST_F(HtmlTemplateTest, TableBlockGoesWithoutPrintAllAndStrayMarkersStay)
{
    moveTo(2);
    const QString one = render(QStringLiteral("t.htm"), listTemplate()).join(u'\n');
    EXPECT_FALSE(one.contains(QStringLiteral("<table")));
    EXPECT_FALSE(one.contains(QStringLiteral("<h2>")));
    EXPECT_TRUE(one.contains(QStringLiteral("<div>2 Request 2</div>")));
    EXPECT_FALSE(one.contains(QStringLiteral("<a name")));

    // A title marker outside the table markers is not replaced, even when all records are printed.
    const QStringList stray = render(QStringLiteral("t.htm"), {QStringLiteral("<h2>[$table.title]</h2>")}, true);
    EXPECT_TRUE(stray.contains(QStringLiteral("[$table.title]")));
}

TEST(TemplateImages, OnlyPicturesInsideTheTemplateFolderAreLocal)
{
    TempFolder folder;
    QDir root(folder.path());
    root.mkpath(QStringLiteral("tpl/sub"));
    // The last but one name is written as two literals because the "e" is a hex digit and would
    // otherwise be read as part of the escape before it.
    for (const char* name : {"tpl/pic.png", "tpl/sub/p.png", "outside.png", "tpl/q.png", "tpl/my r.png",
                             "tpl/Gr\xc3\xb6\xc3\x9f" "e.png", "tpl/alt.png"}) {
        // The files stay empty; being there is enough to be listed.
        QFile f(root.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString dir = root.filePath(QStringLiteral("tpl")) + u'/';
    // Covers a tag split over two lines, paths leading out of the folder, web addresses,
    // single-quoted and unquoted names, an encoded space and letters beyond ASCII. The picture
    // alt.png exists but is named just in an alt text and a link, so it must not be listed.
    const QStringList lines{QStringLiteral("<p><IMG src=\"pic.png\"> text <img"),
                            QStringLiteral("  src=\"sub/p.png\" alt=\"x\">"),
                            QStringLiteral("<img src=\"../outside.png\"><img src=\"") + root.filePath(QStringLiteral("outside.png")) +
                                QStringLiteral("\">"),
                            QStringLiteral("<img src=\"https://example.org/a.png\"><img src=\"www.example.org/b.png\">"),
                            QStringLiteral("<img alt=\"alt.png\" src='q.png'><IMG SRC=my%20r.png>"
                                           "<img src=\"Gr\u00f6\u00dfe.png\"><a href=\"alt.png\">a</a>"),
                            QStringLiteral("<img alt=\"pic.png\" src='http://example.org/c.png'>"),
                            QStringLiteral("<img src=\"missing.png\"> <img")};
    // Canonical paths are compared because the temporary folder may itself be reached through a
    // link.
    const auto path = [&](const char* name) { return QFileInfo(root.filePath(QString::fromUtf8(name))).canonicalFilePath(); };
    QStringList files;
    kest::views::ListLocalImages(lines, files, dir);
    EXPECT_EQ(files, (QStringList{path("tpl/pic.png"), path("tpl/sub/p.png"), path("tpl/q.png"), path("tpl/my r.png"),
                                  path("tpl/Gr\xc3\xb6\xc3\x9f" "e.png")}));

    // An img element goes whole, wherever its tag ends; a tag the document
    // ends in is no element (a reader shows nothing of it) and stays.
    QStringList out;
    kest::views::StripLocalImages(lines, out);
    // Stripping is broader than listing: images outside the folder and the missing one go too, and
    // those with web addresses stay. Seven lines become six, since the line break inside the split
    // tag goes with the tag; the empty second entry is what remains of the line with the two
    // outside pictures.
    EXPECT_EQ(out, (QStringList{QStringLiteral("<p> text "), QString(),
                                QStringLiteral("<img src=\"https://example.org/a.png\"><img src=\"www.example.org/b.png\">"),
                                QStringLiteral("<a href=\"alt.png\">a</a>"),
                                QStringLiteral("<img alt=\"pic.png\" src='http://example.org/c.png'>"),
                                QStringLiteral(" <img")}));
    // Beyond what the HTML parser may be given, the same pictures are
    // listed and the same tags taken out.
    const QStringList deep = QStringList{QStringLiteral("<div>").repeated(25000)} + lines;
    QStringList deepFiles;
    kest::views::ListLocalImages(deep, deepFiles, dir);
    EXPECT_EQ(deepFiles, files);
    QStringList deepOut;
    kest::views::StripLocalImages(deep, deepOut);
    EXPECT_EQ(deepOut, QStringList{deep.first()} + out);
    for (const char* web : {"http://a", "HTTPS://a", "www.a", "Www.a"}) {
        EXPECT_TRUE(kest::views::IsWebAddress(QLatin1String(web))) << web;
    }
    EXPECT_FALSE(kest::views::IsWebAddress(QStringLiteral("pic.png")));
    // The detour through the parent folder stays inside the template folder, so it resolves to the
    // plain path.
    EXPECT_EQ(kest::views::TemplatePicturePath(dir, QStringLiteral("sub/../sub/p.png")),
              QFileInfo(root.filePath(QStringLiteral("tpl/sub/p.png"))).canonicalFilePath());
}
