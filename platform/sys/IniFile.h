#pragma once
// The program's INI-file functions: what the system's private-profile calls
// did on the original platform. Every write is one atomic step under a lock
// shared by all processes (the file "<name>.lock" beside it): the file is read,
// changed in memory and replaced by a temporary file renamed over it, so that
// writers never lose each other's keys and readers never see half a file.
// Reads take no lock: a rename is atomic.

#include "platform/sys/Exceptions.h"

#include <QString>
#include <QStringList>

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

    // Throws EIniError when the write would change the document's structure:
    // a line break anywhere, "]" in a section name, "=" in a key, or a key
    // that would not read back as a key.
    static void checkWrite(const QString& section, const QString& key, const QString& value);

    // The file's lines, decoded (UTF-8, else Windows-1252), without line ends.
    // Throws EFOpenError naming the file when it cannot be read.
    static QStringList readLines(const QString& path);

    // The edits on a line list, with the reader's rules of what a section and
    // a key line are (first header of a name wins; case-insensitive).
    static void setKey(QStringList& lines, const QString& section, const QString& key, const QString& value);
    static void removeKey(QStringList& lines, const QString& section, const QString& key);
    static void removeSection(QStringList& lines, const QString& section);

private:
    template <typename Edit>
    void update(Edit&& edit) const;

    QString path_;
};

} // namespace kest
