/*
 * Answers a chart window's questions about commands, file types and texts from the arguments
 * alone, without touching the object's settings. SaveFilters, FileExtensions and TSaveTarget run
 * in parallel: a position in the lists, counted from 1, is the number SaveTargetFor accepts. A
 * format must therefore be added at the same place in all three.
 */
#include "ChartLogic.h"

#include "platform/sys/Exceptions.h"

using kest::commands::Cmd;

std::set<Cmd> TChartLogic::Commands()
{
    return {Cmd::Save, Cmd::Filter, Cmd::Records, Cmd::Table};
}

std::set<Cmd> TChartLogic::EnabledCommands(bool Changed, bool HasData)
{
    std::set<Cmd> on;
    // Save depends on Changed alone, so it can be enabled while there is no data.
    if (Changed) {
        on.insert(Cmd::Save);
    }
    if (HasData) {
        on.insert({Cmd::Filter, Cmd::Records, Cmd::Table});
    }
    return on;
}

QStringList TChartLogic::SaveFilters()
{
    // The Windows metafile formats have no writer here: SVG and PDF take
    // their places as the drawing formats.
    return {QStringLiteral("Charts (*.qkc)"), QStringLiteral("CSV (Comma Separated Values) Files (*.csv)"),
            QStringLiteral("Bitmap Files (*.bmp)"), QStringLiteral("SVG Drawings (*.svg)"),
            QStringLiteral("PDF Documents (*.pdf)"), QStringLiteral("GIF (*.gif)")};
}

QStringList TChartLogic::FileExtensions()
{
    return {QStringLiteral(".qkc"), QStringLiteral(".csv"), QStringLiteral(".bmp"),
            QStringLiteral(".svg"), QStringLiteral(".pdf"), QStringLiteral(".gif")};
}

TChartLogic::TSaveTarget TChartLogic::SaveTargetFor(int FilterIndex)
{
    // The cast below checks nothing, so the range is tested first; a target added after stGif
    // needs this bound moved.
    if (FilterIndex < stChartFile || FilterIndex > stGif) {
        throw ELogicError(QStringLiteral("Unknown file format"));
    }
    return TSaveTarget(FilterIndex);
}

QString TChartLogic::CaptionTitle(const QStringList& TitleLines)
{
    if (TitleLines.isEmpty()) {
        return QString();
    }
    QString text = TitleLines.first();
    if (TitleLines.size() > 1) {
        text += QStringLiteral("...");
    }
    const QString kind = QStringLiteral("Chart");
    // Only the first "Chart" is looked at, and only at the very end: "Sales Chart" becomes "Sales
    // " with its space, while "Chart Chart" stays whole, as does a title that had "..." added.
    const int at = text.indexOf(kind);
    if (at >= 0 && at + kind.size() == text.size()) {
        text.truncate(at);
    }
    return text;
}

QString TChartLogic::ValueAxisTitle(bool CountSummary, const QString& SummaryText, int Stacked)
{
    if (Stacked == csStacked100) {
        return CountSummary ? QStringLiteral("Percent") : SummaryText + QStringLiteral(" Percent");
    }
    return SummaryText;
}

QString TChartLogic::ValueFormat(int Stacked)
{
    return Stacked == csStacked100 ? QStringLiteral("#,##0.###%") : QStringLiteral("#,##0.###");
}
