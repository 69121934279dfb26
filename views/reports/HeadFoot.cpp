/*
 * Measures and draws the three-block header and footer of a report page, and holds the inch, zoom
 * and font arithmetic that turns settings into pixels. DrawHeader and DrawFooter first take the
 * block heights through GetHeight, then hand each block to drawBlock, which expands the tokens of
 * a line before measuring and placing it. The caller sets Canvas, Y, the margins, Zoom and the
 * token values beforehand. Loading and saving walk the same blocks under the same key names of an
 * INI document.
 */
#include "HeadFoot.h"

#include "data/settings/IniMemo.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <cmath>

namespace {

const QString reportSection = QStringLiteral("Report");

// The position here is the index that GetTokenText takes and that the switch in ExpandTokens
// answers, so a token that moves needs its case moved too. The closing bracket keeps "<$date>"
// from matching the start of "<$datelong>".
const std::array<QString, TokenCount> tokens{
    QStringLiteral("<$date>"),  QStringLiteral("<$datelong>"),  QStringLiteral("<$time>"),
    QStringLiteral("<$page#>"), QStringLiteral("<$#ofpages>"), QStringLiteral("<$username>"),
    QStringLiteral("<$file>"),  QStringLiteral("<$fileLong>"),
};

QString blockPrefix(const QString& Part, int Block)
{
    return Part + QStringLiteral(".Section.") + QString::number(Block);
}

} // namespace

// Inches is written on success alone, so a caller keeps its former value when the text is refused.
bool ReadInches(const QString& Text, double& Inches)
{
    QString text = Text.trimmed();
    // "0,75" is read as 0.75. A text with both marks, such as "1,234.5", becomes "1.234.5" and is
    // refused.
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return false;
    }
    Inches = value;
    return true;
}

int InchesToPixels(int PixelsPerInch, int Zoom, double Inches)
{
    // 8.5 inches at 96 pixels per inch and zoom 50 give 408; any fraction is cut toward zero.
    const double pixels = std::trunc(Inches * PixelsPerInch * Zoom / 100.0);
    // The limits are applied while the value is still a double, because converting one that is out
    // of range to int is undefined.
    if (pixels > 32767.0) {
        return 32767;
    }
    if (pixels < -32768.0) {
        return -32768;
    }
    return int(pixels);
}

int InchesToPixels(int PixelsPerInch, int Zoom, const QString& Text)
{
    double inches = 0;
    if (!ReadInches(Text, inches)) {
        return 0;
    }
    return InchesToPixels(PixelsPerInch, Zoom, inches);
}

QString GetTokenText(int Index)
{
    if (Index < 0 || Index >= TokenCount) {
        return QString();
    }
    return tokens[size_t(Index)];
}

QFont ZoomedFont(const TFontSetting& Font, int Zoom)
{
    QFont font = Font.Font;
    // A font sized in pixels reports a point size of -1 and is taken as 8 points.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    // Whole points, at least 1: 10 points at 75 percent is 7.5 and becomes 8.
    font.setPointSizeF(std::max(1.0, std::round(size * Zoom / 100.0)));
    return font;
}

Qt::Alignment BlockTextAlignment(int Alignment)
{
    if (Alignment == 1) {
        return Qt::AlignRight;
    }
    if (Alignment == 2) {
        return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

HeaderFooterBlock::HeaderFooterBlock(int Alignment) : Alignment(Alignment)
{
    Font.Font = QFont(QStringLiteral("Arial"), 10);
    Font.Font.setBold(true);
    Font.Color = Qt::black;
}

int HeaderFooterBlock::GetHeight(QPaintDevice* Device, int Zoom) const
{
    const int n = int(Lines.size());
    if (n == 0) {
        return 0;
    }
    const int h = QFontMetrics(ZoomedFont(Font, Zoom), Device).height();
    // Three lines of height 16 take 48 plus two gaps of 4, so 56. drawBlock steps by the same
    // height and gap; change both together.
    return n * h + (n >= 2 ? (n - 1) * (h / 4) : 0);
}

void HeaderFooterBlock::LoadFromIni(TIniMemo& Memo, const QString& Prefix)
{
    const int count = std::max(0, Memo.ReadInteger(reportSection, Prefix + QStringLiteral(".LineCount"), 0));
    Lines.clear();
    // A damaged count must not make thousands of lines out of nothing.
    for (int i = 0; i < std::min(count, 200); ++i) {
        Lines.append(Memo.ReadString(reportSection, Prefix + QStringLiteral(".Line") + QString::number(i)));
    }
    // The stored alignment is read but the block keeps its position's.
    (void)Memo.ReadInteger(reportSection, Prefix + QStringLiteral(".AlignMent"), Alignment);
    ReadMemoFont(&Memo, reportSection, Font, Prefix);
}

void HeaderFooterBlock::SaveToIni(TIniMemo& Memo, const QString& Prefix) const
{
    Memo.WriteInteger(reportSection, Prefix + QStringLiteral(".LineCount"), int(Lines.size()));
    for (int i = 0; i < Lines.size(); ++i) {
        Memo.WriteString(reportSection, Prefix + QStringLiteral(".Line") + QString::number(i), Lines.at(i));
    }
    Memo.WriteInteger(reportSection, Prefix + QStringLiteral(".AlignMent"), Alignment);
    WriteMemoFont(&Memo, reportSection, Font, Prefix);
}

// The arguments are alignment codes, not positions: the centre block at index 1 gets code 2, the
// right one at index 2 gets code 1.
HeaderFooter::HeaderFooter(bool IsHeader) : IsHeader(IsHeader), Blocks{HeaderFooterBlock(0), HeaderFooterBlock(2), HeaderFooterBlock(1)}
{
}

int HeaderFooter::GetHeight(QPaintDevice* Device, int Zoom)
{
    int tallest = 0;
    for (size_t i = 0; i < Blocks.size(); ++i) {
        BlockHeights[i] = Blocks[i].GetHeight(Device, Zoom);
        tallest = std::max(tallest, BlockHeights[i]);
    }
    // Offset counts even when all three blocks are empty.
    return tallest + Offset;
}

PageHeaderFooter::PageHeaderFooter() = default;

QString PageHeaderFooter::ExpandTokens(const QString& Line) const
{
    auto value = [this](int index) -> QString {
        switch (index) {
        case 0:
            return QLocale().toString(PrintTime.date(), QLocale::ShortFormat);
        case 1:
            return QLocale().toString(PrintTime.date(), QLocale::LongFormat);
        case 2:
            return QLocale().toString(PrintTime.time(), QLocale::ShortFormat);
        case 3:
            return QString::number(PageNumber);
        case 4:
            return QString::number(PageCount);
        case 5:
            return UserName;
        case 6:
            // The name without its folder; the default case gives the whole path. Without a
            // callback both are empty and the token leaves two blanks.
            return OnGetFileName ? QFileInfo(OnGetFileName()).fileName() : QString();
        default:
            return OnGetFileName ? OnGetFileName() : QString();
        }
    };
    QString out;
    out.reserve(Line.size() + 16);
    std::array<bool, TokenCount> used{};
    qsizetype i = 0;
    while (i < Line.size()) {
        int found = -1;
        if (Line.at(i) == u'<') {
            for (int t = 0; t < TokenCount; ++t) {
                // A token already used no longer matches, so its later copies go through character
                // by character. "Page <$page#>" on page 2 becomes "Page  2 ", with the token's own
                // blanks added to those of the line.
                if (!used[size_t(t)] && QStringView(Line).mid(i).startsWith(tokens[size_t(t)])) {
                    found = t;
                    break;
                }
            }
        }
        if (found < 0) {
            out.append(Line.at(i));
            ++i;
            continue;
        }
        used[size_t(found)] = true;
        out += u' ' + value(found) + u' ';
        i += tokens[size_t(found)].size();
    }
    return out;
}

void PageHeaderFooter::drawBlock(const HeaderFooterBlock& Block, int Top)
{
    const QFont font = ZoomedFont(Block.Font, Zoom);
    Canvas->setFont(font);
    Canvas->setPen(Qt::black);
    const QFontMetrics metrics(font, Canvas->device());
    const int h = metrics.height();
    const int gap = h / 4;
    int y = Top;
    for (const QString& line : Block.Lines) {
        const QString text = ExpandTokens(line);
        const int w = metrics.horizontalAdvance(text);
        int x = LeftMargin + 2;
        if (Block.Alignment == 1) {
            x = PageWidth - RightMargin - w - 2;
        } else if (Block.Alignment == 2) {
            // Centred on the whole sheet, without regard to the margins: a text 200 wide on a page
            // of 800 starts at 300.
            x = PageWidth / 2 - w / 2;
        }
        // drawText wants the baseline, while y is the top of the line.
        Canvas->drawText(x, y + metrics.ascent(), text);
        y += h + gap;
    }
}

void PageHeaderFooter::DrawHeader()
{
    const int e = Header.GetHeight(Canvas->device(), Zoom);
    for (size_t i = 0; i < Header.Blocks.size(); ++i) {
        // Blocks share their bottom edge. With Y 50, tallest 40 and Offset 10, a block 16 high
        // starts at 74 and ends at 90, leaving the gap of 10 above the new Y of 100.
        drawBlock(Header.Blocks[i], Y + e - Header.BlockHeights[i] - Header.Offset);
    }
    Y += e;
}

void PageHeaderFooter::DrawFooter()
{
    const int e = Footer.GetHeight(Canvas->device(), Zoom);
    for (const HeaderFooterBlock& block : Footer.Blocks) {
        // Offset cancels out, so the blocks share their top edge at Y less the tallest height, and
        // the gap lies above them.
        drawBlock(block, Y + Footer.Offset - e);
    }
}

void PageHeaderFooter::SaveToIni(TIniMemo& Memo) const
{
    for (const HeaderFooter* part : {&Header, &Footer}) {
        const QString name = part->IsHeader ? QStringLiteral("Header") : QStringLiteral("Footer");
        for (int b = 0; b < 3; ++b) {
            part->Blocks[size_t(b)].SaveToIni(Memo, blockPrefix(name, b));
        }
    }
}

void PageHeaderFooter::LoadFromIni(TIniMemo& Memo)
{
    for (HeaderFooter* part : {&Header, &Footer}) {
        const QString name = part->IsHeader ? QStringLiteral("Header") : QStringLiteral("Footer");
        for (int b = 0; b < 3; ++b) {
            part->Blocks[size_t(b)].LoadFromIni(Memo, blockPrefix(name, b));
        }
    }
}
