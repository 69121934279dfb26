// Page headers and footers: tokens expanded in one pass, block heights and
// how the three blocks line up, and the inch arithmetic the report shares.

#include "views/reports/HeadFoot.h"

#include "tests/support/QtPrinters.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Each token's first occurrence is replaced by its value with a space on either side, which is why
// "Page <$page#> of" gets two spaces around the 2 and an untitled file leaves just two spaces.
// Values are not scanned again: in the "Bob" case the page number goes to the line's own token,
// not to the one inside the name.
TEST(HeadFoot, TokensExpandOnceEachInOnePass)
{
    PageHeaderFooter hf;
    hf.PageNumber = 2;
    hf.PageCount = 5;
    hf.UserName = QStringLiteral("Ann Lee");
    QString file;
    // Reads the variable when called, so each case can change the file name without setting the
    // callback again.
    hf.OnGetFileName = [&file] { return file; };
    struct Case {
        const char* name;
        QString fileName;
        QString userName;
        QString line;
        QString expanded;
    };
    const Case cases[] = {
        {"page of pages", {}, "Ann Lee", "Page <$page#> of <$#ofpages>", "Page  2  of  5 "},
        {"a repeated token stays after the first", {}, "Ann Lee", "<$page#>/<$page#>", " 2 /<$page#>"},
        {"untitled file", {}, "Ann Lee", "[<$fileLong>][<$file>]", "[  ][  ]"},
        {"file name and path as they are", "/srv/Reports/weekly.qkr", "Ann Lee", "<$file> in <$fileLong>",
         " weekly.qkr  in  /srv/Reports/weekly.qkr "},
        // A value holding a token is text: it is not expanded again.
        {"user name holding a token", {}, "Bob <$page#>", "<$username> p<$page#>", " Bob <$page#>  p 2 "},
        {"file name holding a token", "/tmp/<$username>.qkr", "Ann Lee", "<$fileLong>|<$username>",
         " /tmp/<$username>.qkr | Ann Lee "},
        {"tokens are case-sensitive", {}, "Ann Lee", "<$PAGE#> <$filelong>", "<$PAGE#> <$filelong>"},
        {"date and date long are told apart", {}, "Ann Lee", "<$datelong", "<$datelong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = c.fileName;
        hf.UserName = c.userName;
        EXPECT_EQ(hf.ExpandTokens(c.line), c.expanded);
    }
}

// The position in this list is the tag, so the order matters; a tag outside 0 to 7 gives an empty
// text.
TEST(HeadFoot, TokenTextsByTag)
{
    const QStringList expected{"<$date>", "<$datelong>", "<$time>", "<$page#>", "<$#ofpages>",
                               "<$username>", "<$file>", "<$fileLong>"};
    for (int i = 0; i < TokenCount; ++i) {
        EXPECT_EQ(GetTokenText(i), expected.at(i));
    }
    EXPECT_TRUE(GetTokenText(8).isEmpty());
    EXPECT_TRUE(GetTokenText(-1).isEmpty());
}

TEST(HeadFoot, BlockHeightsAndOffset)
{
    QImage device(10, 10, QImage::Format_RGB32);
    HeaderFooter header(true);
    header.Offset = 7;
    EXPECT_EQ(header.GetHeight(&device, 100), 7) << "all blocks empty: just the offset";

    header.Blocks[0].Lines = {"a", "b", "c"};
    header.Blocks[1].Lines = {"title"};
    // Measured on the same device, so the expected heights hold for whatever font the machine
    // provides.
    const int h = QFontMetrics(ZoomedFont(header.Blocks[0].Font, 100), &device).height();
    // Three lines have two gaps of a quarter line each, rounded down before they are multiplied: a
    // line height of 15 gives 45 + 2 * 3 = 51, plus the offset of 7. The tallest block alone
    // decides the total.
    EXPECT_EQ(header.GetHeight(&device, 100), 3 * h + 2 * (h / 4) + 7);
    EXPECT_EQ(header.BlockHeights[0], 3 * h + 2 * (h / 4));
    EXPECT_EQ(header.BlockHeights[1], h);
    EXPECT_EQ(header.BlockHeights[2], 0);
    // Alignments by position: left, centre, right.
    EXPECT_EQ(header.Blocks[0].Alignment, 0);
    EXPECT_EQ(header.Blocks[1].Alignment, 2);
    EXPECT_EQ(header.Blocks[2].Alignment, 1);
}

TEST(HeadFoot, HeaderBlocksEndOnOneLine)
{
    // The centre block's one line is level with the left block's last.
    QImage page(800, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    PageHeaderFooter hf;
    hf.Header.Blocks[0].Lines = {"L1", "L2", "L3"};
    hf.Header.Blocks[1].Lines = {"C"};
    hf.Header.Offset = 10;
    QPainter painter(&page);
    hf.Canvas = &painter;
    hf.PageWidth = 800;
    hf.LeftMargin = 40;
    hf.RightMargin = 40;
    hf.Y = 20;
    hf.DrawHeader();
    painter.end();
    const int e = hf.Header.BlockHeights[0] + 10;
    EXPECT_EQ(hf.Y, 20 + e);
    // Returns the first and last rows with a pixel that is not white between columns x0 and x1, x1
    // excluded, or -1 for both if there is none.
    auto inkRows = [&page](int x0, int x1) {
        int top = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = x0; x < x1; ++x) {
                if (page.pixel(x, y) != QColor(Qt::white).rgb()) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        return std::pair(top, bottom);
    };
    const auto left = inkRows(40, 120);
    // The margins leave columns 40 to 760, whose middle is 400.
    const auto centre = inkRows(360, 440);
    ASSERT_GE(left.first, 0);
    ASSERT_GE(centre.first, 0);
    EXPECT_LT(left.first, centre.first);
    EXPECT_NEAR(left.second, centre.second, 1) << "the bottoms line up";
    // The offset is empty space below the text, so no ink may reach its 10 rows.
    EXPECT_LE(left.second, 20 + e - 10);
}

// A comma works as the decimal sign, and text that is no number gives 0. Fractions are cut, not
// rounded: 0.999 * 96 = 95.9 becomes 95. Huge values stop at 32767.
TEST(HeadFoot, InchesBecomePixels)
{
    struct Case {
        int ppi, zoom;
        QString text;
        int pixels;
    };
    const Case cases[] = {
        {96, 100, ".5", 48},    {96, 50, ".5", 24},   {600, 100, "1,25", 750},
        {96, 100, "abc", 0},     {96, 100, "", 0},      {1200, 100, "1e9", 32767},
        {96, 100, "0.999", 95},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InchesToPixels(c.ppi, c.zoom, c.text), c.pixels) << c.text.toStdString();
    }
}

} // namespace
