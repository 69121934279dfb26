#pragma once
// Reads the version note of a program file (see VersionNoteLayout.h) by
// parsing the ELF file; the program is never run.

#include <QString>
#include <QtGlobal>

namespace kest {

// A program file's version: four 16-bit numbers in two words, and flags.
struct FixedFileInfo {
    quint32 FileVersionMS = 0;   // major << 16 | minor
    quint32 FileVersionLS = 0;   // release << 16 | build
    quint32 FileFlags = 0;       // versionnote::DebugBuild ...

    int major() const { return int(FileVersionMS >> 16); }
    int minor() const { return int(FileVersionMS & 0xFFFF); }
    int release() const { return int(FileVersionLS >> 16); }
    int build() const { return int(FileVersionLS & 0xFFFF); }
    static FixedFileInfo of(int major, int minor, int release, int build, quint32 flags = 0)
    {
        return {quint32(major) << 16 | quint32(minor & 0xFFFF), quint32(release) << 16 | quint32(build & 0xFFFF), flags};
    }
    bool operator==(const FixedFileInfo&) const = default;
};

enum class VersionNoteResult {
    Found,        // Info holds the file's version
    NoNote,       // a readable file that is no ELF file or carries no version note
    Unreadable,   // the file cannot be opened, or its ELF structure is broken
};

// Looks for the version note in the note sections of the file (or, without
// a section table, in its note segments).
VersionNoteResult readVersionNote(const QString& fileName, FixedFileInfo& info);

} // namespace kest
