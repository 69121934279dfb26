#pragma once
// The decisions of a chart window, without widgets: its settings and
// changed flag, the caption's title, the value axis's title and number
// format, the save dialog's file types and where each sends the chart,
// which file the window shows and which commands it enables.

#include "ChartSettings.h"

#include "client/app/CommandTable.h"

#include <QString>
#include <QStringList>
#include <set>

class TChartLogic {
public:
    // Where the save dialog's file type (from 1) sends the chart.
    enum TSaveTarget { stChartFile = 1, stCsv, stBitmap, stSvg, stPdf, stGif };

    // The commands the window enables, and those of them enabled: Save
    // while the chart or its crosstab has unsaved changes, the data pages
    // while the crosstab is open.
    static std::set<kest::commands::Cmd> Commands();
    static std::set<kest::commands::Cmd> EnabledCommands(bool Changed, bool HasData);

    // The chart window's help topic.
    static constexpr int HelpContext = 560;

    TChartSettings Settings = DefaultChartSettings();
    // A setting changed since the chart was loaded or saved.
    bool SettingsChanged = false;
    // The chart file the window shows; empty when untitled. Only a chart
    // file that was written or read becomes it, never an export.
    QString ChartFileName;

    // The save dialog's file types ("caption (*.ext)") and their
    // extensions, in filter-index order.
    static QStringList SaveFilters();
    static QStringList FileExtensions();
    // The target of FilterIndex; throws ELogicError "Unknown file format"
    // outside 1 to 6.
    static TSaveTarget SaveTargetFor(int FilterIndex);
    // Save asks for a file name with Save As or without a chart file.
    bool SaveNeedsDialog(bool SaveAs) const { return SaveAs || ChartFileName.isEmpty(); }

    // The caption's title: empty without title lines, the first line (with
    // "..." when more follow), cut before a final first "Chart".
    static QString CaptionTitle(const QStringList& TitleLines);

    // The value axis's title: "Percent" for a count stacked to 100 %, else
    // the summary's text, with " Percent" when stacked to 100 %.
    static QString ValueAxisTitle(bool CountSummary, const QString& SummaryText, int Stacked);
    // The value axis's number format: "#,##0.###", with "%" for Stacked 3.
    static QString ValueFormat(int Stacked);
};
