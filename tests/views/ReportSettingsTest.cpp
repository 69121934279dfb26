// Section [Report] of report files: the golden text a format writes, the
// defaults of a missing section, and values that are checked on load.

#include "views/reports/ReportSettings.h"

#include "data/settings/IniMemo.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A format with something changed in every group of keys.
TReportSettings sampleFormat()
{
    // Starts from the defaults, so what is not set here, such as OuterBox and LineFont, shows its
    // default in the golden text.
    TReportSettings s;
    s.Portrait = false;
    s.CenterReport = false;
    // The order is that of the golden keys: top, bottom, left and right margin, row and column
    // spacing, header and footer offset. They are texts, so ".5" is written back as ".5" and not
    // as "0.5".
    s.SetInchTexts({"1", ".5", ".75", ".75", ".05", ".2", ".25", "0"});
    s.RowLines = false;
    s.ColLines = false;
    s.TitleFont.Font = QFont(QStringLiteral("Arial"), 9);
    s.TitleFont.Font.setBold(true);
    s.HeadFoot.Header.Blocks[1].Lines = {"Open Requests", "by owner"};
    s.HeadFoot.Footer.Blocks[2].Lines = {"Page <$page#> of <$#ofpages>"};
    return s;
}

// Compared character for character, so key order counts and there is no line end after the last
// key. Font flags are written as -1 or 0, the other switches as 1 or 0. A block's index becomes
// its section number, and its lines follow their count, numbered from 0.
const char* const goldenReport = R"([Report]
Title.FontName=Arial
Title.FontColor=0
Title.FontSize=9
Title.FontBold=-1
Title.FontItalic=0
Line.FontName=Arial
Line.FontColor=0
Line.FontSize=8
Line.FontBold=0
Line.FontItalic=0
Portrait=0
Center Report=0
TopMargin=1
BottomMargin=.5
LeftMargin=.75
RightMargin=.75
RowSpacing=.05
ColSpacing=.2
HeaderOffset=.25
FooterOffset=0
OuterBox=1
HeaderUnderline=1
RowLines=0
ColLines=0
Header.Section.0.LineCount=0
Header.Section.0.AlignMent=0
Header.Section.0.FontName=Arial
Header.Section.0.FontColor=0
Header.Section.0.FontSize=10
Header.Section.0.FontBold=-1
Header.Section.0.FontItalic=0
Header.Section.1.LineCount=2
Header.Section.1.Line0=Open Requests
Header.Section.1.Line1=by owner
Header.Section.1.AlignMent=2
Header.Section.1.FontName=Arial
Header.Section.1.FontColor=0
Header.Section.1.FontSize=10
Header.Section.1.FontBold=-1
Header.Section.1.FontItalic=0
Header.Section.2.LineCount=0
Header.Section.2.AlignMent=1
Header.Section.2.FontName=Arial
Header.Section.2.FontColor=0
Header.Section.2.FontSize=10
Header.Section.2.FontBold=-1
Header.Section.2.FontItalic=0
Footer.Section.0.LineCount=0
Footer.Section.0.AlignMent=0
Footer.Section.0.FontName=Arial
Footer.Section.0.FontColor=0
Footer.Section.0.FontSize=10
Footer.Section.0.FontBold=-1
Footer.Section.0.FontItalic=0
Footer.Section.1.LineCount=0
Footer.Section.1.AlignMent=2
Footer.Section.1.FontName=Arial
Footer.Section.1.FontColor=0
Footer.Section.1.FontSize=10
Footer.Section.1.FontBold=-1
Footer.Section.1.FontItalic=0
Footer.Section.2.LineCount=1
Footer.Section.2.Line0=Page <$page#> of <$#ofpages>
Footer.Section.2.AlignMent=1
Footer.Section.2.FontName=Arial
Footer.Section.2.FontColor=0
Footer.Section.2.FontSize=10
Footer.Section.2.FontBold=-1
Footer.Section.2.FontItalic=0)";

TEST(ReportSettings, WritesTheGoldenSectionAndReadsItBack)
{
    TIniMemo memo;
    // The Stale key has to go, because writing replaces the whole section, while [Table] before it
    // must survive.
    memo.SetText(QStringLiteral("[Table]\r\nTableName=Log\r\n[Report]\r\nStale=1\r\n"));
    WriteReportSettings(memo, sampleFormat());
    QString text = memo.Text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(text, QStringLiteral("[Table]\nTableName=Log\n\n") + QString::fromUtf8(goldenReport));

    TReportSettings read;
    TIniMemo again;
    // The text goes through a second memo, so the values are read from what was written and not
    // from the first memo's state.
    again.SetText(memo.Text());
    ReadReportSettings(again, read);
    const TReportSettings want = sampleFormat();
    EXPECT_EQ(read.InchTexts(), want.InchTexts());
    EXPECT_EQ(read.Portrait, want.Portrait);
    EXPECT_EQ(read.CenterReport, want.CenterReport);
    EXPECT_EQ(read.RowLines, want.RowLines);
    EXPECT_EQ(read.ColLines, want.ColLines);
    EXPECT_EQ(read.OuterBox, want.OuterBox);
    EXPECT_EQ(read.TitleFont.Font.pointSize(), 9);
    EXPECT_TRUE(read.TitleFont.Font.bold());
    EXPECT_EQ(read.HeadFoot.Header.Blocks[1].Lines, want.HeadFoot.Header.Blocks[1].Lines);
    EXPECT_EQ(read.HeadFoot.Footer.Blocks[2].Lines, want.HeadFoot.Footer.Blocks[2].Lines);

    // Written again, the section is the same text.
    TIniMemo rewritten;
    rewritten.SetText(QString());
    // Catches a value that reads back equal in the checks above but would be written differently
    // the next time.
    WriteReportSettings(rewritten, read);
    QString second = rewritten.Text();
    second.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(second, QString::fromUtf8(goldenReport));
}

TEST(ReportSettings, AMissingSectionGivesTheDefaults)
{
    // Begins with a changed format, so that the defaults seen below must come from the reading and
    // not from the constructor.
    TReportSettings s = sampleFormat();
    TIniMemo memo;
    memo.SetText(QStringLiteral("[Table]\r\nTableName=Log\r\n"));
    ReadReportSettings(memo, s);
    EXPECT_EQ(s.InchTexts(), TReportSettings::DefaultInchTexts());
    EXPECT_TRUE(s.Portrait && s.CenterReport && s.OuterBox && s.RowLines && s.ColLines && s.HeaderUnderline);
    EXPECT_TRUE(s.HeadFoot.Header.Blocks[1].Lines.isEmpty());
    EXPECT_EQ(s.LineFont.Font.pointSize(), 8);
}

TEST(ReportSettings, BadValuesFallBackToTheirDefaults)
{
    struct Case {
        const char* key;
        const char* value;
        int index;
        QString kept;
    };
    // Negative, huge, empty and non-numeric texts give way to the default, and so does "nan",
    // while 0 is a valid spacing. "1,5" is accepted with its comma and kept as typed. The last
    // value is cut to "0." and 18 digits, which is 20 characters.
    const Case cases[] = {
        {"TopMargin", "abc", 0, ".5"},
        {"BottomMargin", "-1", 1, ".5"},
        {"LeftMargin", "1e300", 2, ".75"},
        {"RightMargin", "", 3, ".75"},
        {"RowSpacing", "nan", 4, ".1"},
        {"ColSpacing", "0", 5, "0"},
        {"HeaderOffset", "1,5", 6, "1,5"},
        // Cut to 20 characters before it is checked.
        {"FooterOffset", "0.12345678901234567890123", 7, "0.123456789012345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Fresh settings for each row, so that a value kept from the row before cannot pass for a
        // default.
        TReportSettings s;
        TIniMemo memo;
    memo.SetText(QStringLiteral("[Report]\r\n%1=%2\r\n").arg(QLatin1String(c.key), QLatin1String(c.value)));
        ReadReportSettings(memo, s);
        EXPECT_EQ(s.InchTexts().at(c.index), c.kept);
    }
    TReportSettings s;
    TIniMemo memo;
    // A refused font size becomes 8 even in a header block, although the golden text shows 10 for
    // a block nobody changed. A negative line count reads as no lines. Portrait is still read
    // after these, so one bad value does not stop the rest.
    memo.SetText(QStringLiteral("[Report]\r\nTitle.FontSize=72\r\nHeader.Section.1.FontSize=72\r\n"
                                          "Header.Section.1.LineCount=-4\r\nPortrait=0\r\n"));
    ReadReportSettings(memo, s);
    EXPECT_EQ(s.TitleFont.Font.pointSize(), 8);
    EXPECT_EQ(s.HeadFoot.Header.Blocks[1].Font.Font.pointSize(), 8);
    EXPECT_TRUE(s.HeadFoot.Header.Blocks[1].Lines.isEmpty());
    EXPECT_FALSE(s.Portrait);
}

} // namespace
