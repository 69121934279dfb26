#pragma once
// The format of one grid report (margins, spacing, offsets, fonts, ruling,
// header and footer), its section [Report] in report files and in the
// system settings (the default format), and the page metrics derived from
// it for one paint device.

#include "HeadFoot.h"

class QPaintDevice;
class TIniMemo;

struct TReportSettings {
    TReportSettings();
    // Inch texts as the user typed them (".5"), at most 20 characters.
    QString TopMargin, BottomMargin, LeftMargin, RightMargin;
    QString RowSpacing, ColSpacing;
    QString HeaderOffset, FooterOffset;
    PageHeaderFooter HeadFoot;
    bool CenterReport = true;
    bool Portrait = true;
    TFontSetting TitleFont, LineFont;
    bool OuterBox = true;
    bool RowLines = true;
    bool ColLines = true;
    bool HeaderUnderline = true;

    // Title Arial 8 bold, lines Arial 8.
    void setFonts();
    // The eight inch texts in dialog order (top, bottom, left, right, row,
    // column, header offset, footer offset), and their defaults.
    QStringList InchTexts() const;
    void SetInchTexts(const QStringList& Texts);
    static QStringList DefaultInchTexts();
};

// The longest inch text kept.
inline constexpr int MaxInchText = 20;

// Reads section [Report] of Memo (keys missing give the defaults). An
// inch text that is not a number of 0 or more inches, or a flag that is not
// 0 or 1, is taken as missing: its default is used, never a value that
// would draw nothing or overflow.
void ReadReportSettings(TIniMemo& Memo, TReportSettings& Settings);
// Erases section [Report] of Memo and writes it whole.
void WriteReportSettings(TIniMemo& Memo, const TReportSettings& Settings);

// A report format in pixels of one device at one zoom.
struct TPageMetrics {
    int PixelsPerInch = 96;
    int Zoom = 100;
    int NumColors = 16;
    int TopMargin = 0, BottomMargin = 0, LeftMargin = 0, RightMargin = 0;
    int PageWidth = 0, PageHeight = 0;
    int RowSpacing = 0, HalfRowSpacing = 0;
    int ColSpacing = 0, HalfColSpacing = 0;
    QFont TitleFont, LineFont;
    int LineHeight = 0;
    int Y = 0;
};

// The margins, spacings, halves, fonts and LineHeight of Metrics (its
// PixelsPerInch and Zoom given) from Settings; text heights on Device.
void CalcPageMetrics(const TReportSettings& Settings, TPageMetrics& Metrics, QPaintDevice* Device);
