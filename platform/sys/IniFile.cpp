/*
 * Edits INI files as lists of lines, so that whatever a change does not touch keeps its text and
 * order. A writer checks its names first, then edit takes the lock, reads the file, runs the
 * change on the lines and replaces the file if they differ. The static line edits share
 * findSection, sectionEnd and findKey, so they agree on where a section ends and which line holds
 * a key.
 */
#include "IniFile.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/TextCodec.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kest {

namespace {

bool isHeader(const QString& line) { return line.startsWith(u'[') && line.contains(u']'); }

// The name ends at the first "]": in "[Mail] x" that is index 5, which gives the 4 characters from
// index 1, "Mail".
QString headerName(const QString& line) { return line.mid(1, line.indexOf(u']') - 1); }

// Line of the first header named Section, or -1.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isHeader(lines[i]) && IniFile::sameName(headerName(lines[i]), section)) {
            return i;
        }
    }
    return -1;
}

// One past the section's last line: the next line that begins with "[".
qsizetype sectionEnd(const QStringList& lines, qsizetype header)
{
    qsizetype i = header + 1;
    // Looser than isHeader: a line such as "[abc" is no header but still ends the section before
    // it.
    while (i < lines.size() && !lines[i].startsWith(u'[')) {
        ++i;
    }
    return i;
}

// Index of the first line in the section whose text before the first "=" matches Key, or -1. That
// text is not trimmed, so "Size =1" does not match "Size".
qsizetype findKey(const QStringList& lines, qsizetype header, const QString& key)
{
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QString& line = lines[i];
        if (line.isEmpty() || line.startsWith(u' ')) {
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && IniFile::sameName(QStringView(line).left(eq), key)) {
            return i;
        }
    }
    return -1;
}

bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

void checkKey(const QString& key)
{
    // Each of these would not read back as the same key: "a=b" with the value "c" gives the line
    // "a=b=c", which findKey reads as key "a".
    if (key.isEmpty() || hasLineBreak(key) || key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u' ')) {
        throw EIniError(QStringLiteral("Invalid settings key \"%1\": it must not be empty, start with \"[\" or a blank, or hold \"=\" or a line break.")
                            .arg(key.simplified()));
    }
}

// Holds the writers' lock of one file for as long as it lives.
class WriteLock {
public:
    explicit WriteLock(const QString& path)
    {
        const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
        // The lock sits on a file of its own because the settings file is replaced by a rename: a
        // lock on the old file would not stop a writer that opens the new one.
        fd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            // The cause is the lock file, which is what the reader must mend.
            throw EIniError(QStringLiteral("Cannot write the settings file \"%1\": its lock file \"%2\" cannot be opened: %3.")
                                .arg(path, QFile::decodeName(lockPath), QString::fromLocal8Bit(std::strerror(errno))));
        }
        // Start and length stay zero, which locks the whole file, even an empty one.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        int rc;
        // F_SETLKW waits until the lock is free, and a signal can interrupt that wait, so it is
        // begun again.
        do {
            rc = ::fcntl(fd_, F_SETLKW, &fl);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) {
            // Kept before close, which may overwrite errno.
            const int err = errno;
            ::close(fd_);
            throw EIniError(QStringLiteral("Cannot lock the settings file \"%1\": %2.")
                                .arg(path, QString::fromLocal8Bit(std::strerror(err))));
        }
    }
    ~WriteLock() { ::close(fd_); }   // closing releases the lock
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int fd_ = -1;
};

// "a\r\nb\n" gives "a" and "b". Empty text splits into one empty line, which is dropped, so an
// empty file has no lines.
QStringList splitLines(const QByteArray& bytes)
{
    const QString text = decodeText(bytes);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();   // the final line end opens no line
    }
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    return lines;
}

} // namespace

QStringList IniFile::readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    return splitLines(file.readAll());
}

void IniFile::setKey(QStringList& lines, const QString& section, const QString& key, const QString& value)
{
    const QString line = key + u'=' + value;
    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        if (!lines.isEmpty() && !lines.last().isEmpty()) {
            lines.append(QString());
        }
        lines.append(u'[' + section + u']');
        lines.append(line);
        return;
    }
    const qsizetype at = findKey(lines, header, key);
    if (at >= 0) {
        // The line is replaced where it stands, so the order of the keys is kept.
        lines[at] = line;
        return;
    }
    // After the section's last non-empty line, so the blank separator before
    // the next section stays where it is.
    qsizetype insertAt = sectionEnd(lines, header);
    // Stops just below the header, so a section holding only blank lines gets the key as its first
    // line.
    while (insertAt > header + 1 && lines[insertAt - 1].trimmed().isEmpty()) {
        --insertAt;
    }
    lines.insert(insertAt, line);
}

void IniFile::removeKey(QStringList& lines, const QString& section, const QString& key)
{
    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        return;
    }
    const qsizetype at = findKey(lines, header, key);
    if (at >= 0) {
        lines.removeAt(at);
    }
}

void IniFile::removeSection(QStringList& lines, const QString& section)
{
    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        return;
    }
    // The range runs up to the next section, so blank lines that separated the two go as well.
    lines.remove(header, sectionEnd(lines, header) - header);
}

QString IniFile::foldName(const QString& name) { return name.toCaseFolded(); }

bool IniFile::sameName(QStringView a, QStringView b)
{
    // Qt compares without case by the same simple folding, character by
    // character: equal here exactly when foldName gives equal names.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void IniFile::edit(const std::function<void(QStringList& lines)>& change) const
{
    // Taken before the file is read and held until it is replaced; otherwise two writers could
    // start from the same lines and the later would drop the earlier one's key.
    WriteLock lock(path_);
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    QFile current(path_);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            throw EIniError(QStringLiteral("Cannot read the settings file \"%1\": %2").arg(path_, current.errorString()));
        }
        const QByteArray bytes = current.readAll();
        current.close();
        // One such line end anywhere makes every line of the new file end that way.
        if (bytes.contains("\r\n")) {
            lineEnd = QStringLiteral("\r\n");
        }
        lines = splitLines(bytes);
    }
    const QStringList before = lines;
    change(lines);
    // Lines are compared, not bytes, so setting a key to the value it already has leaves the file
    // untouched.
    if (lines == before) {
        return;
    }
    // Always written as UTF-8, whatever encoding was read, and the last line gets a line end too.
    QByteArray out;
    for (const QString& l : std::as_const(lines)) {
        out += l.toUtf8();
        out += lineEnd.toLatin1();
    }
    try {
        writeFileAtomically(path_, out);
    } catch (const EFOpenError& e) {
        // Rethrown so that a failed replacement reaches callers as the same type as a failed lock
        // or read.
        throw EIniError(e.Message);
    }
}

void IniFile::checkSection(const QString& section)
{
    if (section.isEmpty() || hasLineBreak(section) || section.contains(u']')) {
        throw EIniError(QStringLiteral("Invalid settings section name \"%1\": it must not be empty or hold \"]\" or a line break.")
                            .arg(section.simplified()));
    }
}

void IniFile::checkWrite(const QString& section, const QString& key, const QString& value)
{
    checkSection(section);
    checkKey(key);
    // A value "x\n[b]" would otherwise open a section when the file is next read.
    if (hasLineBreak(value)) {
        throw EIniError(QStringLiteral("Cannot write \"%1\" in section [%2]: a settings value must not hold a line break.")
                            .arg(key, section));
    }
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) const
{
    // Checked before edit, so a refused write neither waits for the lock nor creates the lock
    // file.
    checkWrite(section, key, value);
    edit([&](QStringList& lines) { setKey(lines, section, key, value); });
}

void IniFile::DeleteKey(const QString& section, const QString& key) const
{
    checkSection(section);
    checkKey(key);
    edit([&](QStringList& lines) { removeKey(lines, section, key); });
}

void IniFile::EraseSection(const QString& section) const
{
    checkSection(section);
    edit([&](QStringList& lines) { removeSection(lines, section); });
}

} // namespace kest
