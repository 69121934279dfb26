#pragma once
// The program's INI-file functions: what the system's private-profile calls
// did on the original platform. Every write is one atomic step under a lock
// shared by all processes (the file "<name>.lock" beside it): the file is read,
// changed in memory and replaced by a temporary file renamed over it, so that
// writers never lose each other's keys, readers never see half a file and a
// failed write leaves the old file whole. Reads take no lock: a rename is
// atomic.

#include "platform/sys/Exceptions.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kest {

// A write that was refused (a line break or "=" where it would change the
// file's structure) or that could not be done.
class EIniError : public Exception {
public:
    using Exception::Exception;
};

class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }

    // Sets Key in Section, adding the section at the end when it is missing.
    void WriteString(const QString& section, const QString& key, const QString& value) const;
    // Removes Key from Section; nothing when either is missing.
    void DeleteKey(const QString& section, const QString& key) const;
    // Removes the section's header and lines; nothing when it is missing.
    void EraseSection(const QString& section) const;

    // Changes the file in one step under the writers' lock: Change gets the
    // lines as they are on disk now; when it changes them, the file is
    // replaced (see AtomicFile). Nothing is written when Change throws.
    // Throws EIniError when the file cannot be locked, read or written.
    void edit(const std::function<void(QStringList& lines)>& change) const;

    // The one rule by which section and key names match, in every layer:
    // each character's simple Unicode case folding. "Mail" is "MAIL" and
    // "straße" is "STRAẞE", but "straße" is not "STRASSE" (folding never
    // changes a name's length). foldName gives the form an index keeps.
    static QString foldName(const QString& name);
    static bool sameName(QStringView a, QStringView b);

    // Throws EIniError when the write would change the document's structure:
    // a line break anywhere, "]" in a section name, "=" in a key, or a key
    // that would not read back as a key.
    static void checkWrite(const QString& section, const QString& key, const QString& value);
    // The part of checkWrite for a section name (empty, "]" or a line break).
    static void checkSection(const QString& section);

    // The file's lines, decoded (UTF-8, else Windows-1252), without line ends.
    // Throws EFOpenError naming the file when it cannot be read.
    static QStringList readLines(const QString& path);

    // The edits on a line list, with the reader's rules of what a section and
    // a key line are (first header of a name wins; case-insensitive).
    static void setKey(QStringList& lines, const QString& section, const QString& key, const QString& value);
    static void removeKey(QStringList& lines, const QString& section, const QString& key);
    static void removeSection(QStringList& lines, const QString& section);

private:
    QString path_;
};

} // namespace kest
