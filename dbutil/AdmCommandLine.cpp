/*
 * Turns the utility's argument list into a TAdmCommandLine and a page number into the notebook
 * page to open. parse hands the arguments to TKestParam, whose match callback fills one result,
 * and settles the page after the last switch has been read. serverDirIn and autorunIn walk the
 * same list by themselves, so they report nothing and cannot end the program. The switches that
 * take a value are named in all three places and have to agree, or a value would be read as a
 * switch.
 */
#include "AdmCommandLine.h"

#include "data/settings/KestParam.h"

TAdmCommandLine TAdmCommandLine::parse(const QStringList& arguments)
{
    TAdmCommandLine result;
    TKestParam params;
    params.SetArguments(arguments);
    params.SetItems({"/File", "/F", "/Backupdir", "/B", "/Daily", "/D", "/Autorun", "/A", "/Stoponerror", "/S",
                     "/Migrate", "/M", "/P", "/Path", "/T", "/Tab", "/Compact", "/C", "/Repair", "/R"});
    params.SetBadMessage(QStringLiteral("Invalid Command Argument: "));
    const QString missing = QStringLiteral("Required Argument Missing: ");
    params.onMatch = [&](TKestParam& p, bool&) {
        const QString sw = p.MatchIndex() >= 0 ? p.Items().at(p.MatchIndex()) : QString();
        QString value;
        // An argument that matched no item leaves sw empty and goes to the same field as "/File".
        if (sw.isEmpty()) {
            result.settingsFile = p.CurrentParam();
        } else if (sw == "/File" || sw == "/F") {
            p.NextParam(result.settingsFile, QString(), true, missing);
        } else if (sw == "/Backupdir" || sw == "/B") {
            p.NextParam(result.backupDir, QString(), true, missing);
            result.backupDirGiven = true;
        } else if (sw == "/Daily" || sw == "/D") {
            result.daily = true;
        } else if (sw == "/Autorun" || sw == "/A") {
            result.autorun = true;
        } else if (sw == "/Stoponerror" || sw == "/S") {
            result.stopOnError = true;
        } else if (sw == "/P" || sw == "/Path") {
            p.NextParam(result.serverDir, QString(), true, missing);
        } else if (sw == "/T" || sw == "/Tab") {
            p.NextParam(value, QString(), true, missing);
            bool ok = false;
            const int n = value.trimmed().toInt(&ok);
            // Text that is no number counts as page 1. The range is not checked here: startPage
            // maps numbers such as 0 or 9 to Backup.
            result.pageNumber = ok ? n : 1;
        } else if (sw == "/Compact" || sw == "/C") {
            result.compact = true;
        } else if (sw == "/Repair" || sw == "/R") {
            result.compact = true;
            result.repair = true;
        }
        // "/Migrate" is accepted and does nothing.
    };
    (void)params.Parse();
    // Settled after the whole line is read, so the order of the switches does not matter: "/C /T
    // 4" and "/T 4 /C" both give page 2, and "/A /T 3" gives 1.
    if (result.compact) {
        result.pageNumber = 2;
    } else if (result.autorun && result.pageNumber != 4) {
        // An unattended run backs up, or uploads with "/T 4".
        result.pageNumber = 1;
    }
    return result;
}

namespace {
bool isOneOf(const QString& argument, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (argument.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

QString TAdmCommandLine::serverDirIn(const QStringList& arguments)
{
    QString dir;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Every switch that takes a value takes the next argument, whatever it reads.
        if (isOneOf(arguments[i], {"/File", "/F", "/Backupdir", "/B", "/T", "/Tab", "/P", "/Path"})
            && i + 1 < arguments.size()) {
            if (isOneOf(arguments[i], {"/P", "/Path"})) {
                dir = arguments[i + 1];
            }
            // Steps over the value, so that in "/F /P" the second argument is a file name and not
            // the switch. With several "/P" the last one wins.
            ++i;
        }
    }
    return dir;
}

bool TAdmCommandLine::autorunIn(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isOneOf(arguments[i], {"/File", "/F", "/Backupdir", "/B", "/T", "/Tab", "/P", "/Path"})) {
            ++i;
        } else if (isOneOf(arguments[i], {"/A", "/Autorun"})) {
            return true;
        }
    }
    return false;
}

TAdmPage startPage(int pageNumber, bool useSql)
{
    TAdmPage page = BackPage;
    if (pageNumber == 2) {
        page = CompRepPage;
    } else if (pageNumber == 3) {
        page = ShutPage;
    } else if (pageNumber == 4) {
        page = SQLPage;
    }
    // Relies on the order of TAdmPage: number 2 gives CompRepPage (1), which is below ShutPage (2)
    // and becomes it, while number 4 stays SQLPage (3).
    if (useSql && page < ShutPage) {
        page = ShutPage;
    }
    return page;
}
