#pragma once
// The utility's run log "Database.log": plain text appended run after run,
// lines ended by CR LF. A time-stamped line starts with the local date and
// time padded with blanks to 25 characters.

#include <QDateTime>
#include <QFile>
#include <QString>

class TRunLog {
public:
    // Exactly 80 "-": the first line of every run.
    static QString SeparatorLine();
    // The date and time ("c": short date, blank, long time) padded to 25.
    static QString RunLogTimeStamp(const QDateTime& when);

    QString path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    bool isOpen() const { return file_.isOpen(); }

    // Appends to the file, making it when missing. False (and nothing
    // opened) when there is no path or the file cannot be opened.
    bool OpenRunLog();
    // Closes the file; an error while closing is swallowed.
    void CloseRunLog();
    // Writes one line when open: the time stamp of now first when
    // TimeStamped. False when the line is not in the file (not open, or the
    // write failed: a full disk, say).
    bool writeLine(const QString& text, bool timeStamped);

private:
    QString path_;
    QFile file_;
};
