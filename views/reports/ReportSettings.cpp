/*
 * Keeps a report's format as the user typed it and turns it into pixels for a given device. Inch
 * values stay texts from the file through the settings to the dialog, and become numbers only in
 * CalcPageMetrics(), which runs again for each resolution or zoom. Reading replaces unusable inch
 * texts with defaults, so a damaged report file still gives a usable page, and writing stores the
 * same keys that reading looks up.
 */
#include "ReportSettings.h"

#include "data/settings/IniMemo.h"

#include <QFontMetrics>

namespace {

const QString section = QStringLiteral("Report");

// The order must match DefaultInchTexts(), InchTexts() and SetInchTexts(), because the four are
// paired by index alone; a swap in one would store a margin under another value's key.
const QStringList inchKeys{
    QStringLiteral("TopMargin"),  QStringLiteral("BottomMargin"), QStringLiteral("LeftMargin"),
    QStringLiteral("RightMargin"), QStringLiteral("RowSpacing"),  QStringLiteral("ColSpacing"),
    QStringLiteral("HeaderOffset"), QStringLiteral("FooterOffset"),
};

// An inch text worth keeping: a number of inches from 0 up to the size of
// any paper (a larger one only overflows the pixel arithmetic).
bool inchTextValid(const QString& Text)
{
    double inches = 0;
    return ReadInches(Text, inches) && inches >= 0 && inches <= 100;
}

bool readFlag(TIniMemo& Memo, const QString& Key)
{
    // A missing key reads as 1, and anything other than 0 counts as set, so a flag is off only
    // when the file says so plainly.
    const QString text = Memo.ReadString(section, Key, QStringLiteral("1")).trimmed();
    return text != QLatin1String("0");
}

// Report files keep their flags as 1 and 0.
void writeFlag(TIniMemo& Memo, const QString& Key, bool Value)
{
    Memo.WriteInteger(section, Key, Value ? 1 : 0);
}

} // namespace

TReportSettings::TReportSettings()
{
    // Goes through the same setter as file values, so the defaults obey the same length limit.
    SetInchTexts(DefaultInchTexts());
    setFonts();
}

void TReportSettings::setFonts()
{
    TitleFont.Font = QFont(QStringLiteral("Arial"), 8);
    TitleFont.Font.setBold(true);
    TitleFont.Color = Qt::black;
    LineFont.Font = QFont(QStringLiteral("Arial"), 8);
    LineFont.Color = Qt::black;
}

QStringList TReportSettings::DefaultInchTexts()
{
    return {QStringLiteral(".5"),  QStringLiteral(".5"), QStringLiteral(".75"), QStringLiteral(".75"),
            QStringLiteral(".1"),  QStringLiteral(".1"), QStringLiteral(".25"), QStringLiteral(".25")};
}

QStringList TReportSettings::InchTexts() const
{
    return {TopMargin, BottomMargin, LeftMargin, RightMargin, RowSpacing, ColSpacing, HeaderOffset, FooterOffset};
}

void TReportSettings::SetInchTexts(const QStringList& Texts)
{
    QString* fields[] = {&TopMargin, &BottomMargin, &LeftMargin, &RightMargin,
                         &RowSpacing, &ColSpacing, &HeaderOffset, &FooterOffset};
    // Stops at the shorter of the two: a list with fewer than eight texts leaves the remaining
    // fields as they were, and extra texts are ignored.
    for (int i = 0; i < 8 && i < Texts.size(); ++i) {
        *fields[i] = Texts.at(i).left(MaxInchText);
    }
}

void ReadReportSettings(TIniMemo& Memo, TReportSettings& Settings)
{
    Settings.Portrait = readFlag(Memo, QStringLiteral("Portrait"));
    Settings.CenterReport = readFlag(Memo, QStringLiteral("Center Report"));
    const QStringList defaults = TReportSettings::DefaultInchTexts();
    QStringList texts;
    for (int i = 0; i < inchKeys.size(); ++i) {
        // Cut to length before the check, so that the text tested is the very text stored; a long
        // number that passed whole could otherwise be kept as a different one.
        const QString text = Memo.ReadString(section, inchKeys.at(i), defaults.at(i)).left(MaxInchText);
        texts.append(inchTextValid(text) ? text : defaults.at(i));
    }
    Settings.SetInchTexts(texts);
    Settings.OuterBox = readFlag(Memo, QStringLiteral("OuterBox"));
    Settings.HeaderUnderline = readFlag(Memo, QStringLiteral("HeaderUnderline"));
    Settings.RowLines = readFlag(Memo, QStringLiteral("RowLines"));
    Settings.ColLines = readFlag(Memo, QStringLiteral("ColLines"));
    Settings.HeadFoot.LoadFromIni(Memo);
    ReadMemoFont(&Memo, section, Settings.TitleFont, QStringLiteral("Title"));
    ReadMemoFont(&Memo, section, Settings.LineFont, QStringLiteral("Line"));
}

void WriteReportSettings(TIniMemo& Memo, const TReportSettings& Settings)
{
    // Must come before the writes below, which go into this same section; it also clears keys that
    // an earlier save left there and this one does not write.
    Memo.EraseSection(section);
    WriteMemoFont(&Memo, section, Settings.TitleFont, QStringLiteral("Title"));
    WriteMemoFont(&Memo, section, Settings.LineFont, QStringLiteral("Line"));
    writeFlag(Memo, QStringLiteral("Portrait"), Settings.Portrait);
    writeFlag(Memo, QStringLiteral("Center Report"), Settings.CenterReport);
    const QStringList texts = Settings.InchTexts();
    for (int i = 0; i < inchKeys.size(); ++i) {
        Memo.WriteString(section, inchKeys.at(i), texts.at(i));
    }
    writeFlag(Memo, QStringLiteral("OuterBox"), Settings.OuterBox);
    writeFlag(Memo, QStringLiteral("HeaderUnderline"), Settings.HeaderUnderline);
    writeFlag(Memo, QStringLiteral("RowLines"), Settings.RowLines);
    writeFlag(Memo, QStringLiteral("ColLines"), Settings.ColLines);
    Settings.HeadFoot.SaveToIni(Memo);
}

// PixelsPerInch and Zoom must be filled in beforehand, as every length here is worked out from
// them. The page's own width and height are not touched, so the caller supplies those too.
void CalcPageMetrics(const TReportSettings& Settings, TPageMetrics& Metrics, QPaintDevice* Device)
{
    const int ppi = Metrics.PixelsPerInch;
    const int zoom = Metrics.Zoom;
    Metrics.LeftMargin = InchesToPixels(ppi, zoom, Settings.LeftMargin);
    Metrics.RightMargin = InchesToPixels(ppi, zoom, Settings.RightMargin);
    Metrics.ColSpacing = InchesToPixels(ppi, zoom, Settings.ColSpacing);
    Metrics.RowSpacing = InchesToPixels(ppi, zoom, Settings.RowSpacing);
    Metrics.TopMargin = InchesToPixels(ppi, zoom, Settings.TopMargin);
    Metrics.BottomMargin = InchesToPixels(ppi, zoom, Settings.BottomMargin);
    // Halved from the rounded pixels by integer division, so an odd spacing of 15 gives 7 and the
    // wider part of a gap lies on the other side.
    Metrics.HalfColSpacing = Metrics.ColSpacing / 2;
    Metrics.HalfRowSpacing = Metrics.RowSpacing / 2;
    Metrics.TitleFont = ZoomedFont(Settings.TitleFont, zoom);
    Metrics.LineFont = ZoomedFont(Settings.LineFont, zoom);
    // Needs the zoomed LineFont and RowSpacing set above. This is the full step from one record to
    // the next, and DrawPage() moves past the title row by it too, so a title font much taller
    // than the line font is given no extra room.
    Metrics.LineHeight = QFontMetrics(Metrics.LineFont, Device).height() + Metrics.RowSpacing;
}
