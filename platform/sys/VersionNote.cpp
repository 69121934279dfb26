/*
 * Finds the version by reading just the ELF header, the table entries and the note areas.
 * readVersionNote() checks the identification bytes first, because they set the word width and
 * byte order of the later reads. It then walks the section table, or the segment table when there
 * are no sections, and hands note areas to findInArea(). The first matching note ends the search.
 * A broken area is remembered while the walk goes on, but a table entry that cannot be read ends
 * it.
 */
#include "VersionNote.h"

#include "VersionNoteLayout.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <optional>

namespace kest {

namespace {

constexpr quint32 SectionTypeNote = 7;   // SHT_NOTE
constexpr quint32 SegmentTypeNote = 4;   // PT_NOTE
// A version note is a few dozen bytes; note areas larger than this are not
// read, so a hostile header cannot make the reader allocate gigabytes.
constexpr quint64 MaxNoteArea = 1 << 20;

// Reads numbers of the file's width and byte order at given offsets.
class ElfReader {
public:
    // Keeps a reference, so the file must stay open and outlive the reader.
    explicit ElfReader(QFile& file) : file_(file) {}

    // False when the file is no ELF file; valid() then tells whether its
    // identification bytes can be used.
    bool readHeader()
    {
        const QByteArray ident = bytesAt(0, 16);
        if (!ident.startsWith("\x7F" "ELF")) {
            return false;
        }
        // The size test comes first so that a file cut short is not indexed past its end. Byte 4
        // gives the width (2 is 64-bit) and byte 5 the order (2 is big-endian).
        valid_ = ident.size() == 16 && (ident[4] == 1 || ident[4] == 2) && (ident[5] == 1 || ident[5] == 2);
        wide_ = valid_ && ident[4] == 2;
        bigEndian_ = valid_ && ident[5] == 2;
        return true;
    }
    bool valid() const { return valid_; }
    bool wide() const { return wide_; }

    std::optional<quint64> word(quint64 offset, int size)
    {
        // A file that ends inside the word gives nullopt, which callers can tell from a stored
        // zero.
        const QByteArray b = bytesAt(offset, size);
        if (b.size() != size) {
            return std::nullopt;
        }
        return number(b.constData(), size);
    }
    // A word of the file's address size (4 or 8 bytes).
    std::optional<quint64> address(quint64 offset) { return word(offset, wide_ ? 8 : 4); }

    quint64 number(const char* p, int size) const
    {
        // Sizes other than 2 and 4 are read as 8 bytes. The caller must make sure that many bytes
        // are there.
        switch (size) {
        case 2: return bigEndian_ ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
        case 4: return bigEndian_ ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
        default: return bigEndian_ ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p);
        }
    }

    QByteArray bytesAt(quint64 offset, quint64 size)
    {
        // Tested before the cast, since a huge offset would turn negative as qint64. Near the end
        // of the file the result is shorter than asked, so callers compare lengths.
        if (offset > quint64(file_.size()) || !file_.seek(qint64(offset))) {
            return QByteArray();
        }
        return file_.read(qint64(size));
    }

private:
    QFile& file_;
    bool wide_ = false;
    bool bigEndian_ = false;
    bool valid_ = false;
};

// Rounds up to a multiple: 17 with alignment 4 gives 20, and 20 stays 20. The alignment must not
// be zero.
quint64 alignUp(quint64 value, quint64 alignment) { return (value + alignment - 1) / alignment * alignment; }

enum class AreaResult { Found, NotHere, Broken };

// Walks the notes of one note area.
AreaResult findInArea(ElfReader& elf, quint64 offset, quint64 size, quint64 alignment, FixedFileInfo& info)
{
    // An oversized area counts as holding no note, not as broken, so it does not make the file
    // Unreadable.
    if (size > MaxNoteArea) {
        return AreaResult::NotHere;
    }
    const QByteArray area = elf.bytesAt(offset, size);
    if (quint64(area.size()) != size) {
        return AreaResult::Broken;
    }
    // Any alignment but 8 becomes 4, so a zero from the file never reaches the division in
    // alignUp().
    const quint64 align = alignment == 8 ? 8 : 4;
    quint64 pos = 0;
    // A note starts with three 4-byte words; a shorter rest ends the walk.
    while (pos + 12 <= size) {
        const quint64 nameSize = elf.number(area.constData() + pos, 4);
        const quint64 descSize = elf.number(area.constData() + pos + 4, 4);
        const quint64 type = elf.number(area.constData() + pos + 8, 4);
        const quint64 nameAt = pos + 12;
        // For a version note at position 0 with a 5-byte name and 12-byte descriptor, the name is
        // at 12, the descriptor at 20 (17 rounded up) and the next note at 32. The sizes are
        // 32-bit values held in 64 bits, so the sums do not wrap.
        const quint64 descAt = alignUp(nameAt + nameSize, align);
        const quint64 next = alignUp(descAt + descSize, align);
        // This covers the name too, as it ends before the descriptor. Padding after the last
        // descriptor may be absent, so next is not tested.
        if (descAt + descSize > size) {
            return AreaResult::Broken;
        }
        const QByteArray name = area.mid(qsizetype(nameAt), qsizetype(nameSize));
        // The name is compared with its terminating zero. A longer descriptor is accepted and its
        // first 12 bytes are used.
        if (type == versionnote::NoteType && nameSize == versionnote::OwnerNameSize
            && name == QByteArray(versionnote::OwnerName, versionnote::OwnerNameSize)
            && descSize >= versionnote::DescriptorSize) {
            const char* desc = area.constData() + descAt;
            info.FileVersionMS = quint32(elf.number(desc, 4));
            info.FileVersionLS = quint32(elf.number(desc + 4, 4));
            info.FileFlags = quint32(elf.number(desc + 8, 4));
            return AreaResult::Found;
        }
        pos = next;
    }
    return AreaResult::NotHere;
}

} // namespace

// info is written only when the result is Found.
VersionNoteResult readVersionNote(const QString& fileName, FixedFileInfo& info)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return VersionNoteResult::Unreadable;
    }
    ElfReader elf(file);
    if (!elf.readHeader()) {
        return VersionNoteResult::NoNote;
    }
    if (!elf.valid()) {
        return VersionNoteResult::Unreadable;
    }
    const bool w = elf.wide();
    // Header fields (offsets differ between 32- and 64-bit files).
    const auto phOff = elf.address(w ? 0x20 : 0x1C);
    const auto shOff = elf.address(w ? 0x28 : 0x20);
    const auto phEntSize = elf.word(w ? 0x36 : 0x2A, 2);
    const auto phNum = elf.word(w ? 0x38 : 0x2C, 2);
    const auto shEntSize = elf.word(w ? 0x3A : 0x2E, 2);
    const auto shNum = elf.word(w ? 0x3C : 0x30, 2);
    // Tests whether the words could be read; a stored zero passes.
    if (!phOff || !shOff || !phEntSize || !phNum || !shEntSize || !shNum) {
        return VersionNoteResult::Unreadable;
    }

    bool broken = false;
    auto visit = [&](quint64 offset, quint64 size, quint64 alignment) {
        switch (findInArea(elf, offset, size, alignment, info)) {
        case AreaResult::Found: return true;
        case AreaResult::Broken: broken = true; return false;
        case AreaResult::NotHere: return false;
        }
        return false;
    };

    if (*shOff != 0 && *shNum != 0) {
        for (quint64 i = 0; i < *shNum; ++i) {
            // With a table at 1000 and 64-byte entries, entry 2 starts at 1128 and its type is
            // read at 1132.
            const quint64 at = *shOff + i * *shEntSize;
            const auto type = elf.word(at + 4, 4);
            const auto offset = elf.address(at + (w ? 0x18 : 0x10));
            const auto size = elf.address(at + (w ? 0x20 : 0x14));
            const auto alignment = elf.address(at + (w ? 0x30 : 0x20));
            if (!type || !offset || !size || !alignment) {
                return VersionNoteResult::Unreadable;
            }
            if (*type == SectionTypeNote && visit(*offset, *size, *alignment)) {
                return VersionNoteResult::Found;
            }
        }
    } else {
        for (quint64 i = 0; i < *phNum; ++i) {
            const quint64 at = *phOff + i * *phEntSize;
            // A segment entry begins with its type, while in a section entry four other bytes come
            // first.
            const auto type = elf.word(at, 4);
            const auto offset = elf.address(at + (w ? 0x08 : 0x04));
            const auto size = elf.address(at + (w ? 0x20 : 0x10));
            const auto alignment = elf.address(at + (w ? 0x30 : 0x1C));
            if (!type || !offset || !size || !alignment) {
                return VersionNoteResult::Unreadable;
            }
            if (*type == SegmentTypeNote && visit(*offset, *size, *alignment)) {
                return VersionNoteResult::Found;
            }
        }
    }
    // Reached when no note matched; a broken area may have hidden one, so the answer is then
    // Unreadable.
    return broken ? VersionNoteResult::Unreadable : VersionNoteResult::NoNote;
}

} // namespace kest
