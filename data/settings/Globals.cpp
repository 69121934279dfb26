/*
 * Fills the shared program state at start-up and releases it when the main form goes. InitGlobals
 * finds or creates the user's settings file, opens it as the registry object and ties the
 * terminating flag to the application's quit signal. HaltUnlessTerminated reads that flag later,
 * so an error during an orderly shutdown does not force an exit. The two read functions copy a
 * settings section into a record, field by field.
 */
#include "Globals.h"

#include "data/settings/IniMemo.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

const QString SortedHint = QStringLiteral("Sorted|");
const QString NotSortedHint = QStringLiteral("Not Sorted|");
const QString FilteredHint = QStringLiteral("Filtered|");
const QString NotFilteredHint = QStringLiteral("Not Filtered|");
const QString RecordCountHint = QStringLiteral("Number of Records|");
const QString FilteredRecordCountHint = QStringLiteral("Number of Records after Filtering|");

namespace kest {

bool isTerminating()
{
    // closingDown covers the time when the application object is being destroyed, even if the flag
    // was not set.
    return programState().Terminating || QCoreApplication::closingDown();
}

void setTerminating(bool value)
{
    programState().Terminating = value;
}

MailInfoType readMailInfo(TIniMemo& settings)
{
    const QString section = QStringLiteral("Mail");
    // An untouched record supplies the defaults, so a missing key leaves its field as the record
    // type declares it, and a changed default needs no edit here.
    const MailInfoType defaults;
    MailInfoType info;
    info.MailType = settings.ReadInteger(section, QStringLiteral("MailType"), defaults.MailType);
    info.NotifyType = settings.ReadInteger(section, QStringLiteral("NotifyType"), defaults.NotifyType);
    info.SMTPServer = settings.ReadString(section, QStringLiteral("SMTPServer"), defaults.SMTPServer);
    info.SMTPEncoding = settings.ReadInteger(section, QStringLiteral("SMTPEncoding"), defaults.SMTPEncoding);
    info.SMTPTimout = settings.ReadInteger(section, QStringLiteral("SMTPTimout"), defaults.SMTPTimout);
    return info;
}

TemplateInfoType readTemplateInfo(TIniMemo& settings)
{
    const QString section = QStringLiteral("Templates");
    const TemplateInfoType d;
    TemplateInfoType info;
    info.PrintTemplate = settings.ReadString(section, QStringLiteral("PrintTemplate"), d.PrintTemplate);
    info.MailTemplate = settings.ReadString(section, QStringLiteral("MailTemplate"), d.MailTemplate);
    // ReadBool takes any non-zero integer as true, so both the 1 and the -1 that TIniMemo writes
    // are read as true.
    info.MailImages = settings.ReadBool(section, QStringLiteral("MailImages"), d.MailImages);
    info.MailAttach = settings.ReadBool(section, QStringLiteral("MailAttach"), d.MailAttach);
    info.NotifyTemplate = settings.ReadString(section, QStringLiteral("NotifyTemplate"), d.NotifyTemplate);
    info.NotifyImages = settings.ReadBool(section, QStringLiteral("NotifyImages"), d.NotifyImages);
    info.NotifyAttach = settings.ReadBool(section, QStringLiteral("NotifyAttach"), d.NotifyAttach);
    info.TextTemplate = settings.ReadString(section, QStringLiteral("TextTemplate"), d.TextTemplate);
    info.RTFTemplate = settings.ReadString(section, QStringLiteral("RTFTemplate"), d.RTFTemplate);
    info.HTMLTemplate = settings.ReadString(section, QStringLiteral("HTMLTemplate"), d.HTMLTemplate);
    return info;
}

} // namespace kest

namespace {

// The per-user settings file where the system keeps a user's INI settings
// (Qt's per-user configuration folder, which tests point elsewhere), made
// empty when missing so that reads find their defaults.
QString userSettingsFile()
{
    // The temporary QSettings serves only to work out the path; the values themselves are read
    // through TIniMemo.
    const QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvin"),
                                   QStringLiteral("Kest"))
                             .fileName();
    // An existing file is left as it is, so the user's settings survive each start.
    if (!QFileInfo::exists(path)) {
        const QString folder = QFileInfo(path).absolutePath();
        // mkpath also succeeds when the folder is already there, so a false result means that it
        // could not be made.
        if (!QDir().mkpath(folder)) {
            throw EFOpenError(QStringLiteral("Cannot create the folder \"%1\" for the user's settings.").arg(folder));
        }
        kest::writeFileAtomically(path, QByteArray());
    }
    return path;
}

} // namespace

bool InitGlobals()
{
    programState().AppInfo.CompanyName = QStringLiteral("Quorvin");
    programState().appHints = kest::ApplicationHints{};
    programState().appHints.Title = programState().AppInfo.ProductName;
    programState().appHints.ToolbarSizeHint = QStringLiteral("Sets the toolbar to large or standard buttons");
    // The file must exist before TIniMemo opens it, which is why the path comes from
    // userSettingsFile. An exception from there leaves InitGlobals before the lists below are
    // created. Calling InitGlobals again replaces this object and both lists, so pointers to the
    // earlier ones must not be kept.
    programState().AppInfo.Registry = std::make_unique<TIniMemo>(userSettingsFile());
    programState().RecordSetCaptions = std::make_unique<QStringList>();
    programState().RecordSetHints = std::make_unique<QStringList>();
    kest::setTerminating(false);
    // Remembers which application is already connected, so a repeated call does not connect twice.
    // The QPointer turns null when that application is destroyed, so a later one is connected even
    // if it lands at the same address.
    static QPointer<QCoreApplication> watched;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && watched != app) {
        watched = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { kest::setTerminating(true); });
    }
    return true;
}

void FreeGlobals(const QObject* Form)
{
    // The null test comes first because a null Form would otherwise equal a main form that is not
    // set. Other forms may call this on closing without effect.
    if (!Form || Form != programState().mainForm) {
        return;
    }
    // Resetting an empty pointer does nothing, so a second call for the main form is harmless.
    // After this the registry, settings and lists are null until they are set up again.
    programState().AppInfo.Registry.reset();
    programState().SystemSettings.reset();
    FreeAndNilList(programState().RecordSetCaptions);
    FreeAndNilList(programState().RecordSetHints);
}

void HaltUnlessTerminated()
{
    if (!kest::isTerminating()) {
        kest::halt(1);
    }
}
