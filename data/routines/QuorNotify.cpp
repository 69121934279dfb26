#include "QuorNotify.h"

#include "data/views/FilterTable.h"
#include "data/services/GeneralUtils.h"
#include "data/services/MsgBox.h"
#include "platform/sys/DateSerial.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Seams.h"

#include <QLocale>
#include <QRegularExpression>
#include <set>

namespace {

const QString kNotify = QStringLiteral("Notify");

QString serialText(double serial)
{
    // Fixed notation: other readers expect "46005.375", never "4.6e+04".
    return QString::number(serial, 'f', QLocale::FloatingPointShortest);
}

// A stored number, written with "." or ",".
double readSerial(TIniMemo& Doc, const QString& Section, const QString& Key)
{
    const QString text = Doc.ReadString(Section, Key, QString()).trimmed();
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok) {
        value = QString(text).replace(u',', u'.').toDouble(&ok);
    }
    return ok ? value : 0;
}

// The value as it stands in the document. The reader's usual stripping of
// enclosing quotes would eat a quote that belongs to the subject.
QString readRaw(TIniMemo& Doc, const QString& Section, const QString& Key)
{
    QStringList lines;
    Doc.ReadSectionValues(Section, lines);
    for (const QString& line : std::as_const(lines)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && kest::IniFile::sameName(QStringView(line).left(eq), Key)) {
            return line.mid(eq + 1);
        }
    }
    return QString();
}

bool hasLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

// A settings value is one line. A body cannot be made one line without
// changing the mail, so it is refused before any stored rule is touched.
void checkStorable(const TQuorNotify& Rule, const QString& Section)
{
    kest::IniFile::checkWrite(Section, QStringLiteral("Body"), Rule.Body);
    kest::IniFile::checkWrite(Section, QStringLiteral("ID"), Rule.ID);
}

void eraseRule(TIniMemo& Doc, const QString& Section)
{
    EraseFilters(Doc, Section);
    Doc.EraseSection(Section);
}

QString ruleSection(int Number) { return kNotify + QString::number(Number); }

// The numbers from 1 to Count of the rules that have a section of their own
// ("Notify<n>" or one of its condition sections) in the document.
std::set<int> storedRules(TIniMemo& Doc, int Count)
{
    std::set<int> numbers;
    for (const QString& name : Doc.SectionNames()) {
        const QString head = name.section(u':', 0, 0);
        bool ok = false;
        const int n = head.mid(kNotify.size()).toInt(&ok);
        if (ok && n >= 1 && n <= Count && head.compare(ruleSection(n), Qt::CaseInsensitive) == 0) {
            numbers.insert(n);
        }
    }
    return numbers;
}

} // namespace

QString NewNotifyID()
{
    // Rules read in one go without IDs all get one in the same millisecond;
    // equal IDs would make one user's opt-out switch off several rules.
    // A repeated clock reading steps on from the last ID by less than a
    // millisecond.
    static double lastReading = 0;
    static double lastIssued = 0;
    const double serial = kest::serialFromDateTime(kest::now());
    if (serial == 0) {
        return QStringLiteral("0");
    }
    lastIssued = serial == lastReading ? lastIssued + 1e-8 : serial;
    lastReading = serial;
    return serialText(lastIssued);
}

// ---- TQuorNotify -------------------------------------------------------------

TQuorNotify::TQuorNotify() : ID(NewNotifyID()) {}

TQuorNotify::~TQuorNotify() = default;

void TQuorNotify::SetMailTo(const QString& Text)
{
    mailTo_ = Text;
    SplitAddresses(mailToList_, Text);
}

void TQuorNotify::SaveToIni(TIniMemo& Doc, const QString& Section) const
{
    checkStorable(*this, Section);
    // Recipients typed on several lines are stored joined by "; ", which
    // splits into the same entries. A subject is one header line: its line
    // breaks become blanks.
    QString mailTo = mailTo_;
    if (hasLineBreak(mailTo)) {
        JoinAddresses(mailToList_, nullptr, mailTo);
    }
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    const QString subject = QString(Subject).replace(lineBreaks, QStringLiteral(" "));

    Doc.WriteAll([&] {
        Doc.EraseSection(Section);
        Doc.WriteString(Section, QStringLiteral("ID"), ID);
        // The closing quote keeps blanks at the end of the subject.
        Doc.WriteString(Section, QStringLiteral("Subject"), subject + u'\'');
        Doc.WriteString(Section, QStringLiteral("Body"), Body);
        Doc.WriteString(Section, QStringLiteral("MailTo"), mailTo);
        Doc.WriteBool(Section, QStringLiteral("AddTitle"), AddTitle);
        SaveFilters(Conditions, Doc, Section);
    });
}

void TQuorNotify::LoadFromIni(TIniMemo& Doc, const QString& Section)
{
    ID = Doc.ReadString(Section, QStringLiteral("ID"), ID);
    if (ID.isEmpty()) {
        ID = NewNotifyID();
    }
    QString subject = readRaw(Doc, Section, QStringLiteral("Subject"));
    if (subject.endsWith(u'\'')) {
        subject.chop(1);
    }
    Subject = subject;
    Body = Doc.ReadString(Section, QStringLiteral("Body"), QString());
    SetMailTo(Doc.ReadString(Section, QStringLiteral("MailTo"), QString()));
    AddTitle = Doc.ReadBool(Section, QStringLiteral("AddTitle"), true);
    Conditions.FreeItems();
    Conditions.LoadFromIni(Doc, Section);
}

void TQuorNotify::EraseFromIni(TIniMemo& Doc, const QString& Section) const
{
    eraseRule(Doc, Section);
}

void TQuorNotify::Assign(const TQuorNotify& Source)
{
    ID = Source.ID;
    Enabled = Source.Enabled;
    Subject = Source.Subject;
    Body = Source.Body;
    SetMailTo(Source.mailTo_);
    AddTitle = Source.AddTitle;
    Conditions.Assign(Source.Conditions);
}

void TQuorNotify::SaveUserSetting(TIniMemo& UserDoc) const
{
    if (!Enabled) {
        UserDoc.WriteBool(kNotify, ID, true);
    }
}

void TQuorNotify::LoadUserSetting(TIniMemo& UserDoc)
{
    Enabled = !IsUserDisabled(UserDoc);
}

bool TQuorNotify::IsUserDisabled(TIniMemo& UserDoc) const
{
    return UserDoc.ReadBool(kNotify, ID, false);
}

// ---- TQuorNotifications ------------------------------------------------------

TQuorNotifications::TQuorNotifications() = default;

TQuorNotifications::~TQuorNotifications() = default;

void TQuorNotifications::SetTable(TFilterTable* Table)
{
    table_ = Table;
    if (table_ != nullptr) {
        for (auto& rule : rules_) {
            rule->Conditions.BindDataSet(table_);
        }
    }
}

TQuorNotify* TQuorNotifications::Add()
{
    rules_.push_back(std::make_unique<TQuorNotify>());
    return rules_.back().get();
}

void TQuorNotifications::Clear()
{
    rules_.clear();
}

void TQuorNotifications::FindMatches(QList<TQuorNotify*>& List)
{
    if (table_ == nullptr) {
        throw ELogicError(QStringLiteral("The notification rules have no table to test."));
    }
    // Bound again here: a condition added or read since the table was set
    // has no field, and a condition without a field passes every record.
    SetTable(table_);
    List.clear();
    for (auto& rule : rules_) {
        TraceLine(QStringLiteral("Check Notify"), rule->Subject);
        if (rule->Conditions.Matches()) {
            TraceLine(QStringLiteral("Notify Match"), rule->Subject);
            List.append(rule.get());
        }
    }
}

void TQuorNotifications::LoadFromIni(TIniMemo& Doc)
{
    Clear();
    // Every rule has a section of its own, so no more rules than sections.
    const int count = Doc.ReadCount(kNotify, QStringLiteral("Count"), int(Doc.SectionNames().size()));
    for (int n = 1; n <= count; ++n) {
        Add()->LoadFromIni(Doc, ruleSection(n));
    }
    Active = Doc.ReadBool(kNotify, QStringLiteral("Active"), true);
    SendEnabled = Doc.ReadBool(kNotify, QStringLiteral("Enabled"), false);
}

void TQuorNotifications::SaveToIni(TIniMemo& Doc)
{
    if (Active) {
        for (size_t i = 0; i < rules_.size(); ++i) {
            checkStorable(*rules_[i], ruleSection(int(i) + 1));
        }
    }
    // One change of the file: the rules are all saved, or the old ones stay.
    Doc.WriteAll([&] {
        if (Active) {
            EraseFromIni(Doc);
            if (!rules_.empty()) {
                Doc.WriteInteger(kNotify, QStringLiteral("Count"), GetCount());
            }
            for (size_t i = 0; i < rules_.size(); ++i) {
                rules_[i]->SaveToIni(Doc, ruleSection(int(i) + 1));
            }
        }
        Doc.WriteBool(kNotify, QStringLiteral("Enabled"), SendEnabled);
    });
}

void TQuorNotifications::EraseFromIni(TIniMemo& Doc)
{
    const int count = Doc.ReadInteger(kNotify, QStringLiteral("Count"), 0);
    if (count <= 0) {
        return;
    }
    // Only sections that are there are erased: each erase rewrites the file,
    // and the count may be far beyond what it holds.
    for (int n : storedRules(Doc, count)) {
        eraseRule(Doc, ruleSection(n));
    }
    Doc.WriteString(kNotify, QStringLiteral("Count"), QString());
}

void TQuorNotifications::SaveUserSettings(TIniMemo& UserDoc)
{
    if (!Active) {
        UserDoc.WriteBool(kNotify, QStringLiteral("Active"), false);
        return;
    }
    UserDoc.WriteAll([&] {
        UserDoc.EraseSection(kNotify);
        for (auto& rule : rules_) {
            rule->SaveUserSetting(UserDoc);
        }
    });
}

bool TQuorNotifications::ReadUserActive(TIniMemo& UserDoc)
{
    return UserDoc.ReadBool(kNotify, QStringLiteral("Active"), true);
}

void TQuorNotifications::LoadUserSettings(TIniMemo& UserDoc)
{
    for (auto& rule : rules_) {
        rule->LoadUserSetting(UserDoc);
    }
    Active = ReadUserActive(UserDoc);
}

int TQuorNotifications::GetEnabledCount() const
{
    int count = 0;
    for (const auto& rule : rules_) {
        count += rule->Enabled ? 1 : 0;
    }
    return count;
}

void TQuorNotifications::RemoveExcludedAddress(const QString& UserID)
{
    const QString id = UserID.toLower();
    for (auto& rule : rules_) {
        if (id.isEmpty()) {
            rule->Excluded.clear();
        } else {
            rule->Excluded.removeAll(id);
        }
    }
}

void TQuorNotifications::WriteUpdated(TIniMemo& Doc)
{
    Doc.WriteString(kNotify, QStringLiteral("Updated"), serialText(Updated));
}

double TQuorNotifications::ReadUpdated(TIniMemo& Doc)
{
    Doc.UpdateFile();
    return readSerial(Doc, kNotify, QStringLiteral("Updated"));
}

void TQuorNotifications::BumpUpdated(TIniMemo& Doc)
{
    // Read and written under one lock, so two programs' bumps both count.
    Doc.WriteAll([&] { Doc.WriteString(kNotify, QStringLiteral("Updated"), serialText(ReadUpdated(Doc) + 0.000001)); });
}

