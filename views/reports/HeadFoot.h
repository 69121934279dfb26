#pragma once
// The page header and footer of a grid report: three blocks of lines each
// (left, centre, right) whose tokens ("<$page#>", "<$username>", ...) are
// replaced when a page is drawn; and the inch and font routines the report
// code shares.

#include "client/app/FormFonts.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <functional>

class QPaintDevice;
class QPainter;
class TIniMemo;

// Trunc(inches x PixelsPerInch x Zoom / 100); a text that is not a number
// counts as 0 inches; a result past 32767 is 32767.
int InchesToPixels(int PixelsPerInch, int Zoom, const QString& Text);
int InchesToPixels(int PixelsPerInch, int Zoom, double Inches);
// Reads an inch text ("." or "," as the decimal mark); false when it is
// not a number.
bool ReadInches(const QString& Text, double& Inches);

// The token of that index (0 "<$date>" ... 7 "<$fileLong>"); empty outside 0..7.
QString GetTokenText(int Index);
inline constexpr int TokenCount = 8;

// A font at Zoom percent of its size, in black (the colour is the page's).
QFont ZoomedFont(const TFontSetting& Font, int Zoom);

// The text alignment of a block's Alignment (0 left, 1 right, 2 centre);
// left for any other value.
Qt::Alignment BlockTextAlignment(int Alignment);

// One block of lines with its alignment (0 left, 1 right, 2 centre).
class HeaderFooterBlock {
public:
    explicit HeaderFooterBlock(int Alignment = 0);
    QStringList Lines;
    int Alignment = 0;
    TFontSetting Font;
    // Lines x line height, plus a quarter line between lines; 0 when empty.
    int GetHeight(QPaintDevice* Device, int Zoom) const;
    void LoadFromIni(TIniMemo& Memo, const QString& Prefix);
    void SaveToIni(TIniMemo& Memo, const QString& Prefix) const;
};

class PageHeaderFooter;

// The header or the footer: blocks 0 left, 1 centre, 2 right.
class HeaderFooter {
public:
    explicit HeaderFooter(bool IsHeader);
    bool IsHeader;
    // The gap between this part and the table, pixels.
    int Offset = 0;
    std::array<HeaderFooterBlock, 3> Blocks;
    std::array<int, 3> BlockHeights{};
    // The tallest block plus Offset; stores BlockHeights.
    int GetHeight(QPaintDevice* Device, int Zoom);
};

// The header and footer of one report, with what their tokens stand for.
class PageHeaderFooter {
public:
    PageHeaderFooter();
    HeaderFooter Header{true};
    HeaderFooter Footer{false};
    int PageNumber = 0;
    int PageCount = 0;
    QString UserName;
    QDateTime PrintTime;
    // The report's file name, empty while untitled.
    std::function<QString()> OnGetFileName;

    // Drawing position and page, set by the report from its metrics.
    QPainter* Canvas = nullptr;
    int Y = 0;
    int PageWidth = 0;
    int LeftMargin = 0;
    int RightMargin = 0;
    int Zoom = 100;

    // Each token's first occurrence becomes " value " in one pass over
    // Line: text a value brings in (a user or file name holding a token)
    // is never expanded again; later occurrences of a token stay.
    QString ExpandTokens(const QString& Line) const;
    // The Header from Y down; Y moves below it.
    void DrawHeader();
    // The Footer upwards from Y (the lowest line); Y stays.
    void DrawFooter();
    // Keys "Header.Section.N.*" and "Footer.Section.N.*" of section [Report].
    void SaveToIni(TIniMemo& Memo) const;
    void LoadFromIni(TIniMemo& Memo);

private:
    void drawBlock(const HeaderFooterBlock& Block, int Top);
};
