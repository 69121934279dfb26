/*
 * Builds window captions and turns a window record's resize limits into Qt sizes.
 */
#include "FormChrome.h"

#include "FormInfo.h"

#include <QFileInfo>
#include <QWidget>

// Just the last suffix is cut: "C:\data\Jobs.v2.rpt" with kind "Report" and title "May" gives
// "Jobs.v2 Report - May".
QString DocumentCaption(const QString& Kind, const QString& FileName, const QString& Title)
{
    // Stored paths may still carry "\" separators.
    QString name = FileName.isEmpty() ? QStringLiteral("Untitled")
                                      : QFileInfo(QString(FileName).replace(u'\\', u'/')).completeBaseName();
    if (!name.contains(Kind, Qt::CaseInsensitive)) {
        name += u' ' + Kind;
    }
    if (!Title.isEmpty()) {
        name += QStringLiteral(" - ") + Title;
    }
    return name;
}

QSize MinimumTrackSize(const FormInfoType& Info)
{
    return QSize(Info.MinTrackWidth > 0 ? Info.MinTrackWidth : 0, Info.MinTrackHeight > 0 ? Info.MinTrackHeight : 0);
}

QSize MaximumTrackSize(const FormInfoType& Info)
{
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so width and height can be limited separately.
    return QSize(Info.MaxTrackWidth > 0 ? Info.MaxTrackWidth : QWIDGETSIZE_MAX,
                 Info.MaxTrackHeight > 0 ? Info.MaxTrackHeight : QWIDGETSIZE_MAX);
}
