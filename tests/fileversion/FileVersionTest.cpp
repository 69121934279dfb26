#include "data/services/FileUtils.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/VersionNoteLayout.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

using kest::FixedFileInfo;
using kest::VersionNoteResult;
using kest::test::TempFolder;

namespace {

const QString Sample = QStringLiteral(KEST_VERSION_SAMPLE);

// Returns the full path of the file, which is closed by then. An existing file of that name is
// replaced, and a short write throws, so no test goes on with half a file.
QString writeFile(const TempFolder& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.file(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write a test file");
    }
    return file.fileName();
}

// Builds a minimal ELF file of either width and byte order that has no
// section table and one note segment holding Notes.
class ElfBuilder {
public:
    ElfBuilder(bool wide, bool bigEndian) : wide_(wide), big_(bigEndian) {}

    // Appends the lowest size bytes of the value in the builder's byte order. 0x0102 in two bytes
    // becomes 01 02 for big-endian and 02 01 for little-endian. The size may not exceed the 8
    // bytes of the buffer.
    void put(QByteArray& out, quint64 value, int size) const
    {
        char b[8];
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big_ ? size - 1 - i : i);
            b[i] = char((value >> shift) & 0xFF);
        }
        out.append(b, size);
    }
    // Lays out one note: three words of header, the name with its closing zero, padding to a
    // multiple of 4, then the descriptor words. For "Kest" the stored name size is 5; 12 + 5 = 17
    // bytes are padded to 20, and three descriptor words bring the note to 32. The padding is not
    // counted in the stored size.
    QByteArray note(quint32 type, const QByteArray& name, const QList<quint32>& descriptor) const
    {
        QByteArray n;
        put(n, quint32(name.size() + 1), 4);
        put(n, quint32(descriptor.size() * 4), 4);
        put(n, type, 4);
        n.append(name).append('\0');
        while (n.size() % 4) {
            n.append('\0');
        }
        for (quint32 d : descriptor) {
            put(n, d, 4);
        }
        return n;
    }
    // Puts the ELF header, one program header and the notes one after another. The notes start at
    // 64 + 56 = 120 in a 64-bit file and at 52 + 32 = 84 in a 32-bit one. The fields written must
    // add up to these sizes, or the offset stored for the notes would miss them.
    QByteArray file(const QByteArray& notes) const
    {
        const int addr = wide_ ? 8 : 4;
        const int headerSize = wide_ ? 64 : 52;
        const int phSize = wide_ ? 56 : 32;
        // The literal is split because E is a hex digit and would otherwise be taken into the
        // escape.
        QByteArray f("\x7F" "ELF", 4);
        // Class, byte order and version follow the magic, and nine zeros fill the identification
        // up to 16 bytes.
        f.append(char(wide_ ? 2 : 1)).append(char(big_ ? 2 : 1)).append(char(1));
        f.append(QByteArray(9, '\0'));
        put(f, 2, 2);                 // executable
        put(f, 0, 2);                 // machine
        put(f, 1, 4);                 // version
        put(f, 0, addr);              // entry
        put(f, headerSize, addr);     // program headers right after the header
        put(f, 0, addr);              // no section table
        put(f, 0, 4);                 // flags
        put(f, headerSize, 2);
        put(f, phSize, 2);
        put(f, 1, 2);                 // one program header
        put(f, wide_ ? 64 : 40, 2);
        put(f, 0, 2);
        put(f, 0, 2);
        const quint64 noteAt = headerSize + phSize;
        put(f, 4, 4);                 // PT_NOTE
        // The two widths order the fields differently: the flags come second in a 64-bit program
        // header and next to last in a 32-bit one.
        if (wide_) {
            put(f, 4, 4);             // flags
            put(f, noteAt, 8);
            put(f, 0, 8);
            put(f, 0, 8);
            put(f, quint64(notes.size()), 8);
            put(f, quint64(notes.size()), 8);
            put(f, 4, 8);
        } else {
            put(f, noteAt, 4);
            put(f, 0, 4);
            put(f, 0, 4);
            put(f, quint64(notes.size()), 4);
            put(f, quint64(notes.size()), 4);
            put(f, 4, 4);             // flags
            put(f, 4, 4);
        }
        return f + notes;
    }

private:
    bool wide_;
    bool big_;
};

} // namespace

TEST(FileVersion, SampleProgramReadWithoutRunningIt)
{
    // A copy that cannot be run at all: whatever is read came from the file.
    TempFolder dir;
    const QString copy = dir.file("Kest");
    ASSERT_TRUE(QFile::copy(Sample, copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));

    FixedFileInfo info;
    QString flags;
    ReadFileVersion(copy, info, flags);
    // The last argument is the flags value; 3 yields both texts expected below.
    EXPECT_EQ(info, FixedFileInfo::of(2, 1, 0, 17, 3));
    EXPECT_EQ(VersionText(info), "2.1.0.17");
    EXPECT_EQ(flags, "Debug build, Pre-release build");
}

TEST(FileVersion, RunningProgramAndNewerFiles)
{
    // This test program carries 2.1.0.4; the sample 2.1.0.17.
    EXPECT_EQ(kest::programVersionInfo(), FixedFileInfo::of(2, 1, 0, 4));
    EXPECT_EQ(GetProgramVersion(), 0x02010004u);
    // The parts compare as numbers: 17 is above 4, although as text "17" would sort before "4".
    EXPECT_TRUE(IsNewerVersion(Sample));
    // This path leads to the running test program itself, and an equal version is not newer.
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("/proc/self/exe")));

    kest::setProgramVersionInfo(FixedFileInfo::of(2, 2, 0, 0));
    EXPECT_FALSE(IsNewerVersion(Sample));
    kest::setProgramVersionInfo(FixedFileInfo::of(300, 1, 2, 3));
    // 300 is 0x12C, of which the low byte 0x2C remains.
    EXPECT_EQ(GetProgramVersion(), 0x2C010203u);   // one byte per part
    // The version applies to the whole process, so later tests would otherwise compare with
    // 300.1.2.3.
    kest::setProgramVersionInfo(FixedFileInfo::of(2, 1, 0, 4));
}

TEST(FileVersion, LayoutsAndBrokenFiles)
{
    TempFolder dir;
    // Each of the first two words holds two parts, the higher one in the upper half, which gives
    // 3.4 and 5.6. The third word is the flags value 0x20.
    const QList<quint32> version{(3u << 16) | 4u, (5u << 16) | 6u, 0x20};
    const ElfBuilder le64(true, false), be32(false, true), le32(false, false);
    const QByteArray ours = le64.note(kest::versionnote::NoteType, "Kest", version);
    const QByteArray foreign = le64.note(1, "GNU", {1, 2, 3, 4});
    QByteArray truncated = ours;
    // Byte 4 is the low byte of the descriptor size in a little-endian note. It turns 12 into 100,
    // while the whole note is 32 bytes long.
    truncated[4] = char(100);   // descriptor size beyond the note area

    const struct { const char* name; QByteArray bytes; VersionNoteResult result; } cases[] = {
        {"64-bit little-endian", le64.file(ours), VersionNoteResult::Found},
        {"32-bit big-endian", be32.file(be32.note(kest::versionnote::NoteType, "Kest", version)), VersionNoteResult::Found},
        {"after another owner's note", le32.file(le32.note(1, "GNU", {7}) + le32.note(kest::versionnote::NoteType, "Kest", version)), VersionNoteResult::Found},
        {"another owner only", le64.file(foreign), VersionNoteResult::NoNote},
        {"our name, other type", le64.file(le64.note(1, "Kest", version)), VersionNoteResult::NoNote},
        {"text file", "#!/bin/sh\necho hello\n", VersionNoteResult::NoNote},
        {"empty file", "", VersionNoteResult::NoNote},
        {"ELF magic only", QByteArray("\x7F" "ELF\x02\x01\x01", 7), VersionNoteResult::Unreadable},
        {"note runs past its area", le64.file(truncated), VersionNoteResult::Unreadable},
        {"header cut short", le64.file(ours).left(40), VersionNoteResult::Unreadable},
    };
    for (const auto& c : cases) {
        // A fresh record for each case, so the numbers of an earlier find cannot pass for this
        // one's.
        FixedFileInfo info;
        const QString path = writeFile(dir, QStringLiteral("elf"), c.bytes);
        EXPECT_EQ(kest::readVersionNote(path, info), c.result) << c.name;
        if (c.result == VersionNoteResult::Found) {
            EXPECT_EQ(info, FixedFileInfo::of(3, 4, 5, 6, 0x20)) << c.name;
        }
    }

    // A real program of the system carries notes, none of them ours.
    FixedFileInfo info;
    EXPECT_EQ(kest::readVersionNote(QStringLiteral("/bin/sh"), info), VersionNoteResult::NoNote);

    // A file without a note gets a message of its own, while a missing file and a broken one share
    // the other. The files are written as the array is built.
    const struct { QString file; const char* message; } errors[] = {
        {writeFile(dir, "plain.txt", "hello"), "No Data Available"},
        {dir.file("missing"), "Error retrieving version info"},
        {writeFile(dir, "broken", le64.file(truncated)), "Error retrieving version info"},
    };
    for (const auto& e : errors) {
        QString flags = "untouched";
        try {
            ReadFileVersion(e.file, info, flags);
            ADD_FAILURE() << "read " << e.file.toStdString();
        } catch (const Exception& ex) {
            EXPECT_EQ(ex.Message, e.message);
            // A failed read must leave the caller's text as it was.
            EXPECT_EQ(flags, "untouched");
        }
    }
    // A file without a version is an error here too, not an answer of false.
    EXPECT_THROW(IsNewerVersion(dir.file("plain.txt")), Exception);
}
