#include "IniMemo.h"

#include "data/services/GeneralUtils.h"

#include <QFile>

#include <sys/stat.h>

namespace {
bool skippedLine(const QString& line) { return line.isEmpty() || line.startsWith(u' '); }
} // namespace

size_t qHash(const TIniMemo::Name& name, size_t seed) noexcept
{
    // Each code point's simple case folding, the rule sameName compares by.
    size_t hash = seed ^ 1469598103934665603ULL;
    const QChar* chars = name.text.constData();
    const qsizetype size = name.text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t code = chars[i].unicode();
        if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(chars[i], chars[i + 1]);
            ++i;
        }
        hash = (hash ^ QChar::toCaseFolded(code)) * 1099511628211ULL;
    }
    return hash;
}

QString StripQuotes(const QString& Value)
{
    if (Value.size() >= 1 && Value.startsWith(u'\'') && Value.endsWith(u'\'')) {
        return Value.size() == 1 ? QString() : Value.mid(1, Value.size() - 2);
    }
    return Value;
}

TIniMemo::TIniMemo(const QString& FileName_) : FileName(FileName_)
{
    if (!FileName.isEmpty()) {
        IniFile = std::make_unique<kest::IniFile>(FileName);
    }
}

TIniMemo::~TIniMemo() = default;

void TIniMemo::UpdateFile()
{
    // Writes go straight to disk here, so there is no cache to flush; only
    // the copy must be read again. Inside WriteAll the copy is the change
    // under way.
    if (!isMemoMode() && !batch_) {
        Stale = true;
    }
}

void TIniMemo::Reload()
{
    if (isMemoMode()) {
        LoadFromField();
        return;
    }
    UpdateFile();
    readStamp_.reset();
    Lines = kest::IniFile::readLines(FileName);
}

void TIniMemo::BuildIndex()
{
    readStamp_.reset();
    SectionIndex.clear();
    sectionLines_.clear();
    sectionKeys_.clear();
    lastSection_ = QString();
    for (int i = 0; i < Lines.size(); ++i) {
        const QString& line = Lines[i];
        if (line.startsWith(u'[') && line.contains(u']')) {
            const QString name = kest::IniFile::foldName(line.mid(1, line.indexOf(u']') - 1));
            SectionIndex.append({name, i});
            if (!sectionLines_.contains(Name{name})) {
                sectionLines_.insert(Name{name}, i);   // the first header of a name is the section
            }
        }
    }
}

const TIniMemo::SectionKeys& TIniMemo::keysOf(int Header)
{
    const auto known = sectionKeys_.constFind(Header);
    if (known != sectionKeys_.constEnd()) {
        return *known;
    }
    SectionKeys keys;
    keys.end = Header + 1;
    while (keys.end < Lines.size() && !Lines[keys.end].startsWith(u'[')) {
        ++keys.end;
    }
    keys.lines.reserve(keys.end - Header - 1);
    // From the last line up, so that of two keys of one name the first,
    // the one read, is the one kept.
    for (int i = keys.end - 1; i > Header; --i) {
        const QString& line = Lines[i];
        if (skippedLine(line)) {
            continue;
        }
        ++keys.count;
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0) {
            keys.lines.insert(Name{line.left(eq)}, i);
        }
    }
    return *sectionKeys_.insert(Header, std::move(keys));
}

std::optional<TIniMemo::FileStamp> TIniMemo::stampOf(const QString& Path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(Path).constData(), &st) != 0) {
        return std::nullopt;
    }
    FileStamp stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // A file changed very lately may change again within the same tick of
    // the file system's clock without its stamp showing it: such a file is
    // always read again, until it has been left alone for longer than a
    // tick (a kernel clock tick, or whole seconds on file systems whose
    // stamps have no fractions).
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
    const qint64 settleNs = wholeSeconds ? qint64(3) * 1000000000 : qint64(100) * 1000000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    if (now - std::max(stamp.modified, stamp.changed) < settleNs) {
        return std::nullopt;
    }
    return stamp;
}

void TIniMemo::ensureLoaded()
{
    if (!Stale) {
        return;
    }
    // A shared settings file is marked stale before each read of a value
    // other programs may change (several times per save of a request); the
    // file is rewritten whole and renamed into place, so an unchanged stamp
    // means unchanged lines, and the parsed copy stands.
    if (!isMemoMode() && readStamp_) {
        const std::optional<FileStamp> now = stampOf(FileName);
        if (now && *now == *readStamp_) {
            Stale = false;
            return;
        }
    }
    // Taken before the read: a write after it shows as a changed stamp.
    const std::optional<FileStamp> stamp = isMemoMode() ? std::nullopt : stampOf(FileName);
    Reload();   // throws with the copy still stale, so the next read tries again
    BuildIndex();
    readStamp_ = stamp;
    Stale = false;
}

int TIniMemo::FindSection(const QString& Section)
{
    ensureLoaded();
    // A document is mostly read section by section: the last name asked
    // spares folding it again.
    if (Section != lastSection_ || lastSection_.isNull()) {
        lastSection_ = Section;
        lastSectionLine_ = sectionLines_.value(Name{Section}, -1);
    }
    return lastSectionLine_;
}

bool TIniMemo::FindKey(const QString& Section, const QString& Key, QString& Value, int& KeyLine, int& SectionLine)
{
    SectionLine = FindSection(Section);
    KeyLine = SectionLine;
    if (SectionLine < 0) {
        return false;
    }
    const SectionKeys& keys = keysOf(SectionLine);
    const int found = keys.lines.value(Name{Key}, -1);
    if (found < 0) {
        KeyLine = keys.end;
        return false;
    }
    KeyLine = found;
    const QString& line = Lines[found];
    Value = StripQuotes(line.mid(line.indexOf(u'=') + 1));
    return true;
}

bool TIniMemo::ReadValue(const QString& Section, const QString& Key, const QString& Default, QString& Value)
{
    Value = Default;
    int keyLine = 0, sectionLine = 0;
    QString found;
    if (FindKey(Section, Key, found, keyLine, sectionLine)) {
        Value = found;
        return true;
    }
    return false;
}

bool TIniMemo::ReadString(const QString& Section, const QString& Key, const QString& Default, QString& Value)
{
    return ReadValue(Section, Key, Default, Value);
}

QString TIniMemo::ReadString(const QString& Section, const QString& Key, const QString& Default)
{
    QString value;
    ReadValue(Section, Key, Default, value);
    return value;
}

int TIniMemo::ReadInteger(const QString& Section, const QString& Key, int Default)
{
    QString text;
    if (!ReadValue(Section, Key, QString(), text)) {
        return Default;
    }
    return kest::textToIntDef(text, Default);
}

int TIniMemo::ReadCount(const QString& Section, const QString& Key, int Limit)
{
    const int count = ReadInteger(Section, Key, 0);
    if (count > Limit) {
        throw kest::EIniError(QStringLiteral("[%1] %2=%3 counts more entries than the file holds.")
                                  .arg(Section, Key, QString::number(count)));
    }
    return count;
}

int TIniMemo::KeyCount(const QString& Section)
{
    const int header = FindSection(Section);
    return header < 0 ? 0 : keysOf(header).count;
}

QStringList TIniMemo::SectionNames()
{
    ensureLoaded();
    QStringList names;
    for (const auto& entry : std::as_const(SectionIndex)) {
        const QString& line = Lines[entry.second];
        names.append(line.mid(1, line.indexOf(u']') - 1));
    }
    return names;
}

bool TIniMemo::ReadBool(const QString& Section, const QString& Key, bool Default)
{
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

QDateTime TIniMemo::ReadDateTime(const QString& Section, const QString& Key, const QDateTime& Default)
{
    const QString fallback = Default.isValid() ? Default.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    QString text;
    ReadValue(Section, Key, fallback, text);
    return TextToDateTime(text);
}

void TIniMemo::ReadSection(const QString& Section, QStringList& Names)
{
    Names.clear();
    const int header = FindSection(Section);
    if (header < 0) {
        return;
    }
    for (int i = header + 1; i < Lines.size() && !Lines[i].startsWith(u'['); ++i) {
        const QString& line = Lines[i];
        if (skippedLine(line)) {
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        Names.append(StripQuotes(eq >= 0 ? line.left(eq) : line));
    }
}

void TIniMemo::ReadSectionValues(const QString& Section, QStringList& Values)
{
    Values.clear();
    const int header = FindSection(Section);
    if (header < 0) {
        return;
    }
    for (int i = header + 1; i < Lines.size() && !Lines[i].startsWith(u'['); ++i) {
        if (!skippedLine(Lines[i])) {
            Values.append(Lines[i]);
        }
    }
}

void TIniMemo::WriteString(const QString& Section, const QString& Key, const QString& Value)
{
    if (isMemoMode()) {
        WriteValue(Section, Key, Value);
        return;
    }
    if (batch_) {
        kest::IniFile::checkWrite(Section, Key, Value);
        kest::IniFile::setKey(Lines, Section, Key, Value);
        BuildIndex();
        return;
    }
    IniFile->WriteString(Section, Key, Value);
    Stale = true;
}

void TIniMemo::WriteInteger(const QString& Section, const QString& Key, int Value)
{
    if (isMemoMode()) {
        WriteValue(Section, Key, Value);
        return;
    }
    WriteString(Section, Key, QString::number(Value));
}

void TIniMemo::WriteBool(const QString& Section, const QString& Key, bool Value)
{
    if (isMemoMode()) {
        WriteValue(Section, Key, Value);
        return;
    }
    WriteString(Section, Key, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniMemo::WriteFloat(const QString& Section, const QString& Key, double Value)
{
    WriteString(Section, Key, QString::number(Value, 'g', QLocale::FloatingPointShortest));
}

void TIniMemo::EraseSection(const QString& Section)
{
    if (isMemoMode()) {
        DeleteSection(Section);
        return;
    }
    if (batch_) {
        kest::IniFile::checkSection(Section);
        kest::IniFile::removeSection(Lines, Section);
        BuildIndex();
        return;
    }
    IniFile->EraseSection(Section);
    Stale = true;
}

void TIniMemo::WriteAll(const std::function<void()>& Writes)
{
    if (isMemoMode() || batch_) {
        Writes();
        return;
    }
    struct BatchEnd {
        TIniMemo& memo;
        ~BatchEnd()
        {
            memo.batch_ = false;
            memo.Stale = true;   // the file as written, or as it was after a failure
        }
    } end{*this};
    IniFile->edit([&](QStringList& lines) {
        Lines = lines;
        BuildIndex();
        Stale = false;
        batch_ = true;
        Writes();
        lines = Lines;
    });
}

void TIniMemo::WriteValue(const QString& Section, const QString& Key, const QVariant& Value)
{
    QString text;
    if (Value.typeId() == QMetaType::Bool) {
        text = Value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    } else {
        text = Value.toString();
    }
    kest::IniFile::checkWrite(Section, Key, text);
    const QString line = Key + u'=' + text;
    QString old;
    int keyLine = 0, sectionLine = 0;
    if (FindKey(Section, Key, old, keyLine, sectionLine)) {
        Lines[keyLine] = line;
    } else if (sectionLine >= 0) {
        int insertAt = keyLine;
        if (keyLine < Lines.size() && Lines[keyLine].startsWith(u'[')) {
            insertAt = std::max(keyLine - 1, sectionLine + 1);
        }
        Lines.insert(insertAt, line);
    } else {
        if (!Lines.isEmpty()) {
            Lines.append(QString());
        }
        Lines.append(u'[' + Section + u']');
        Lines.append(line);
    }
    BuildIndex();
}

void TIniMemo::DeleteSection(const QString& Section)
{
    const int header = FindSection(Section);
    if (header < 0) {
        return;
    }
    int end = header + 1;
    while (end < Lines.size() && !Lines[end].startsWith(u'[')) {
        ++end;
    }
    Lines.remove(header, end - header);
    BuildIndex();
}

void TIniMemo::SetText(const QString& text)
{
    // Split as a file is read: the final line end opens no line.
    Lines = text.isEmpty() ? QStringList() : text.split(QStringLiteral("\n"));
    if (!Lines.isEmpty() && Lines.last().isEmpty()) {
        Lines.removeLast();
    }
    for (QString& line : Lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }
    BuildIndex();
    Stale = false;
}
