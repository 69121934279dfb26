#pragma once
// The one way the program replaces a file: the new content goes to a
// temporary file in the same folder, every write and the flush to disk are
// checked, and only then is it renamed over the old file. A failure at any
// step (a full disk, a file-size limit, a lost network share) leaves the old
// file byte for byte as it was, removes the temporary file and throws
// EFOpenError naming the file and the system's reason.
//
// A writer holds an exclusive lock (flock) on its temporary file from its
// creation until the rename, so a temporary file nobody holds locked belongs
// to a writer that died (killed, or the machine went down): the next write
// of the same file removes it (removeAbandonedCopies).
//
//     kest::AtomicFile file(path);
//     file.write(header); file.write(rows); file.commit();

#include "platform/sys/Exceptions.h"

#include <QByteArray>
#include <QString>

namespace kest {

class AtomicFile {
public:
    // Creates the temporary file beside Path (a link is followed to the file
    // it names). The new file gets the old one's permissions, or the usual
    // ones (0666 less the umask) when there is no old file.
    explicit AtomicFile(const QString& path);
    // Removes the temporary file unless commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends Bytes to the temporary file (gathered in blocks); throws when
    // a block cannot be written.
    void write(const QByteArray& bytes);
    // Flushes the temporary file to disk and renames it over the file.
    void commit();

    // The file that will be replaced.
    const QString& path() const { return path_; }
    // The temporary file, for a writer that fills it by name (the database
    // copy); it must have closed the file before commit.
    const QString& temporaryPath() const { return temp_; }

private:
    static constexpr qsizetype BlockSize = 64 * 1024;

    void createLockedTemporary();
    void keepPermissions();
    void flushBuffer();
    // Closes and removes the temporary file unless it was committed.
    void discard();
    [[noreturn]] void fail(const char* step, int error);

    QString path_;
    QString temp_;
    QByteArray buffer_;
    int fd_ = -1;
    // A second descriptor of the temporary file that keeps its lock after
    // the file is closed for writing, until it has its final name.
    int lockFd_ = -1;
    bool committed_ = false;
};

// Writes Size bytes of Data to the open descriptor Fd, going on after
// interrupted and short writes (the write after a short one tells why the
// rest did not fit); 0 when every byte was written, else the errno of the
// write that failed.
int writeWhole(int fd, const char* data, qsizetype size);

// Replaces the file at Path with Content through an AtomicFile.
void writeFileAtomically(const QString& path, const QByteArray& content);

// Removes the temporary files that writes of Path left beside it
// (".<name>.<letters and digits>.tmp") and that no live writer holds
// locked. Where the file system cannot lock, nothing is removed. A file
// that cannot be removed is left; nothing is thrown.
void removeAbandonedCopies(const QString& path);

} // namespace kest
