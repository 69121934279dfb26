#pragma once
// The one INI document class: settings files, view files, tab profiles and
// the INI texts kept in memo fields. File mode (a file name) reads a parsed
// copy of the file and writes straight to the file, marking the copy stale;
// several writes that belong together go through WriteAll, as one change of
// the file. Memo mode (no file name) works on the lines of a memo field that
// the owner stores back explicitly. Names match by IniFile::sameName.
// Lookups go through indexes of the lines (sections when the lines are
// read, a section's keys on its first lookup), so reading a whole document
// key by key takes time in proportion to its size; every change of the
// lines goes through BuildIndex, which drops them.

#include "platform/sys/IniFile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class TField;

class TIniMemo {
public:
    // An empty FileName gives memo mode.
    explicit TIniMemo(const QString& FileName = QString());
    ~TIniMemo();
    TIniMemo(const TIniMemo&) = delete;
    TIniMemo& operator=(const TIniMemo&) = delete;

    QString FileName;
    std::unique_ptr<kest::IniFile> IniFile;   // file mode only: performs the writes
    QStringList Lines;
    QList<QPair<QString, int>> SectionIndex;  // folded name (IniFile::foldName) and header line, in file order
    bool Stale = true;
    TField* MemoField = nullptr;              // memo mode: not owned

    bool isMemoMode() const { return FileName.isEmpty(); }

    // File mode: marks the copy stale so the next read sees other programs' writes.
    void UpdateFile();
    void Reload();
    // Indexes Lines anew; whoever changes Lines calls it.
    void BuildIndex();
    // Line of the section's header, or -1 (loads a stale copy first).
    int FindSection(const QString& Section);
    bool FindKey(const QString& Section, const QString& Key, QString& Value, int& KeyLine, int& SectionLine);

    bool ReadValue(const QString& Section, const QString& Key, const QString& Default, QString& Value);
    bool ReadString(const QString& Section, const QString& Key, const QString& Default, QString& Value);
    QString ReadString(const QString& Section, const QString& Key, const QString& Default = QString());
    int ReadInteger(const QString& Section, const QString& Key, int Default);
    // A stored count of entries (keys or sections) that the caller reads one
    // by one; 0 when missing. The count is the file's word, so one above
    // Limit, the most entries the document can hold, is refused with
    // EIniError rather than looped or allocated by.
    int ReadCount(const QString& Section, const QString& Key, int Limit);
    // The number of key lines in Section; 0 when it is missing.
    int KeyCount(const QString& Section);
    // The names of the document's sections, as written, in file order.
    QStringList SectionNames();
    bool ReadBool(const QString& Section, const QString& Key, bool Default);
    // An invalid date-time stands for the stored 0.
    QDateTime ReadDateTime(const QString& Section, const QString& Key, const QDateTime& Default = QDateTime());
    void ReadSection(const QString& Section, QStringList& Names);
    void ReadSectionValues(const QString& Section, QStringList& Values);

    void WriteString(const QString& Section, const QString& Key, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Key, int Value);
    void WriteBool(const QString& Section, const QString& Key, bool Value);
    void WriteFloat(const QString& Section, const QString& Key, double Value);
    void EraseSection(const QString& Section);

    // Runs Writes as one change of the file, under the writers' lock of the
    // file layer: the writes apply to the file as it is now, reads inside
    // Writes see them, and the file is replaced once when Writes returns;
    // when Writes throws, nothing is written. Other programs' writes are
    // neither lost nor interleaved. Writes go through this object only (a
    // second object on the file would take the same lock again and lose its
    // writes to this one's). Memo mode: runs Writes.
    void WriteAll(const std::function<void()>& Writes);

    // Memo-mode write: Booleans as "-1"/"0", integers in decimal, text as it is.
    void WriteValue(const QString& Section, const QString& Key, const QVariant& Value);
    void DeleteSection(const QString& Section);
    void LoadFromField();
    void SaveToField();

    // The document as one text (memo mode's field value).
    QString Text() const { return Lines.join(QStringLiteral("\r\n")); }
    void SetText(const QString& text);

    // A section or key name as a hash key: equal and hashed by
    // IniFile::sameName, so a lookup folds nothing and allocates nothing.
    struct Name {
        QString text;
        friend bool operator==(const Name& a, const Name& b) { return kest::IniFile::sameName(a.text, b.text); }
        friend size_t qHash(const Name& name, size_t seed) noexcept;
    };

private:
    // The key lines of one section: the first line of each folded key
    // name, the number of key lines, and the line that ends the section.
    struct SectionKeys {
        QHash<Name, int> lines;
        int count = 0;
        int end = 0;
    };

    void ensureLoaded();
    // The keys of the section whose header is at Header, indexed on first use.
    const SectionKeys& keysOf(int Header);

    QHash<Name, int> sectionLines_;      // name -> first header line
    QHash<int, SectionKeys> sectionKeys_;   // header line -> its keys
    QString lastSection_;                    // the name last found, as asked
    int lastSectionLine_ = -1;

    bool batch_ = false;   // inside WriteAll: file-mode writes change Lines

    // File mode: the file as it was when Lines were read from it, while
    // Lines still are what was read (every change of Lines drops it).
    // Marked stale, the copy is read again only when the file differs.
    struct FileStamp {
        quint64 device = 0, inode = 0;
        qint64 size = 0, modified = 0, changed = 0;   // times in nanoseconds
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stampOf(const QString& Path);
    std::optional<FileStamp> readStamp_;
};

// Removes one pair of enclosing single quotes.
QString StripQuotes(const QString& Value);
