// The client's and the view windows' seams: the assembly fills the ones the
// program installs at start, and the program's seam reset empties every
// member of both, so a window or fake one test case installs never reaches
// the next.

#include "client/app/ClientSeams.h"
#include "client/app/ShellState.h"
#include "program/ClientAssembly.h"
#include "platform/sys/Seams.h"
#include "views/lists/QuickFind.h"
#include "views/lists/ViewSeams.h"
#include "views/templates/HtmlPictures.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace kest::test {
namespace {

// Whether each member is set, by name: every member of both structs.
std::map<std::string, bool> installedSeams()
{
    const ClientSeams& c = clientSeams();
    const ViewSeams& v = viewSeams();
    return {
        {"CreateMainWindow", bool(c.CreateMainWindow)},
        {"MainWindowFirstScreenDone", bool(c.MainWindowFirstScreenDone)},
        {"ReloadMainWindowTabs", bool(c.ReloadMainWindowTabs)},
        {"ShowLoginDialog", bool(c.ShowLoginDialog)},
        {"CheckDatabaseUpgrade", bool(c.CheckDatabaseUpgrade)},
        {"RunInstaller", bool(c.RunInstaller)},
        {"ShowWelcome", bool(c.ShowWelcome)},
        {"ShowReadme", bool(c.ShowReadme)},
        {"ShowSystemInformation", bool(c.ShowSystemInformation)},
        {"ShowAbout", bool(c.ShowAbout)},
        {"ShowBackupReminder", bool(c.ShowBackupReminder)},
        {"OpenList", bool(c.OpenList)},
        {"OpenCrosstab", bool(c.OpenCrosstab)},
        {"OpenViewFile", bool(c.OpenViewFile)},
        {"QuickFind", bool(c.QuickFind)},
        {"SaveViewAs", bool(c.SaveViewAs)},
        {"OpenReport", bool(c.OpenReport)},
        {"OpenChart", bool(c.OpenChart)},
        {"ShowDataProperties", bool(c.ShowDataProperties)},
        {"EnableDataProperties", bool(c.EnableDataProperties)},
        {"AddQuickFilter", bool(c.AddQuickFilter)},
        {"OpenDetailView", bool(c.OpenDetailView)},
        {"CheckNotifications", bool(c.CheckNotifications)},
        {"SendSmtpMail", bool(c.SendSmtpMail)},
        {"BroadcastRecordsChanged", bool(c.BroadcastRecordsChanged)},
        {"OpenLookupEditor", bool(c.OpenLookupEditor)},
        {"ShowPersonOptions", bool(c.ShowPersonOptions)},
        {"ShowUserOptions", bool(c.ShowUserOptions)},
        {"OpenWebAddress", bool(c.OpenWebAddress)},
        {"ShowReportDesigner", bool(v.ShowReportDesigner)},
        {"ShowChartWindow", bool(v.ShowChartWindow)},
        {"OpenReportFile", bool(v.OpenReportFile)},
        {"OpenChartFile", bool(v.OpenChartFile)},
        {"RunMailWindow", bool(v.RunMailWindow)},
    };
}

TEST(ProgramSeams, AssemblyFillsTheProgramsSeamsAndTheResetEmptiesThemAll)
{
    program::assembleClient();
    // What the main window and the program body install when they start,
    // and what tests alone replace.
    const std::set<std::string> installedLater{"BroadcastRecordsChanged", "OpenLookupEditor", "OpenWebAddress",
                                               "RunMailWindow"};
    for (const auto& [name, installed] : installedSeams()) {
        EXPECT_EQ(installed, !installedLater.contains(name)) << name;
    }

    // The members assembly leaves empty are reset too.
    changeClientSeams().BroadcastRecordsChanged = [] {};
    changeClientSeams().OpenLookupEditor = [](const QString&, const QString&) {};
    changeClientSeams().OpenWebAddress = [](const QUrl&) { return true; };
    changeViewSeams().RunMailWindow = [](TSMTPForm&) { return 0; };
    resetSeams();
    for (const auto& [name, installed] : installedSeams()) {
        EXPECT_FALSE(installed) << name;
    }
}

// What the program remembers for its run outside the program state (the
// client's command line, Quick Find's last search, the web picture limits
// tests lower) is forgotten by the same reset.
TEST(ProgramSeams, TheResetForgetsWhatTheRunRemembers)
{
    ClientArguments() = {QStringLiteral("/P"), QStringLiteral("/srv/kest")};
    views::QuickFindMemory().Text = QStringLiteral("printer");
    views::QuickFindMemory().History = {QStringLiteral("printer")};
    views::QuickFindMemory().RecordSet = 0;
    views::HtmlPictureLimits().TimeoutSeconds = 1;
    views::HtmlPictureLimits().MaxBytes = 20000;

    resetSeams();

    EXPECT_TRUE(ClientArguments().isEmpty());
    const views::TQuickFindMemory freshMemory;
    EXPECT_TRUE(views::QuickFindMemory().Text.isEmpty());
    EXPECT_TRUE(views::QuickFindMemory().History.isEmpty());
    EXPECT_EQ(views::QuickFindMemory().RecordSet, freshMemory.RecordSet);
    const views::THtmlPictureLimits freshLimits;
    EXPECT_EQ(views::HtmlPictureLimits().TimeoutSeconds, freshLimits.TimeoutSeconds);
    EXPECT_EQ(views::HtmlPictureLimits().MaxBytes, freshLimits.MaxBytes);
}

} // namespace
} // namespace kest::test
