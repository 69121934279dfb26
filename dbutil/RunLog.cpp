#include "RunLog.h"

#include "data/services/GeneralUtils.h"
#include "platform/sys/Seams.h"

#include <QLocale>

QString TRunLog::SeparatorLine()
{
    return QString(80, u'-');
}

QString TRunLog::RunLogTimeStamp(const QDateTime& when)
{
    const QString text = QLocale().toString(when, kest::systemDateFormat() + u' ' + kest::systemTimeFormat());
    return text.leftJustified(25, u' ');
}

bool TRunLog::OpenRunLog()
{
    if (file_.isOpen()) {
        return true;
    }
    if (path_.isEmpty()) {
        return false;
    }
    file_.setFileName(path_);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

void TRunLog::CloseRunLog()
{
    if (file_.isOpen()) {
        file_.close();
    }
}

void TRunLog::writeLine(const QString& text, bool timeStamped)
{
    if (!file_.isOpen()) {
        return;
    }
    QString line = timeStamped ? RunLogTimeStamp(kest::now()) + text : text;
    line += QStringLiteral("\r\n");
    file_.write(line.toUtf8());
    // Each line reaches the disk before the run goes on, so a crash
    // mid-run still leaves what happened before it.
    file_.flush();
}
