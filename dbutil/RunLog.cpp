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
    // Unbuffered: each line reaches the file before the run goes on, so a
    // crash mid-run still leaves what happened before it, and a line that
    // does not fit is known at once rather than written late or never.
    return file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void TRunLog::CloseRunLog()
{
    if (file_.isOpen()) {
        file_.close();
    }
}

bool TRunLog::writeLine(const QString& text, bool timeStamped)
{
    if (!file_.isOpen()) {
        return false;
    }
    QString line = timeStamped ? RunLogTimeStamp(kest::now()) + text : text;
    line += QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    const bool written = file_.write(bytes) == bytes.size();
    file_.unsetError();
    return written;
}
