/*
 * Holds the decisions of the options dialog apart from its widgets and the database. Load splits a
 * person's record into editable values and keeps a second copy of what was loaded; the Changed
 * methods compare the two, and Controls turns the result into the enabled state of the controls.
 * Before storing, Validate reports the first problem found, and PasswordToStore, SettingsText,
 * StoredProfilePath and StoredProfileType then work out what to write. They return values and
 * store nothing themselves, and PasswordToStore gives no error for unequal passwords, so Validate
 * has to come first.
 */
#include "OptsState.h"

#include "data/services/PasswordHash.h"
#include "data/settings/IniMemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kMail = QStringLiteral("Mail");
const QString kTemplates = QStringLiteral("Templates");

bool sameMail(const MailInfoType& a, const MailInfoType& b)
{
    return a.MailType == b.MailType && a.NotifyType == b.NotifyType && a.SMTPServer == b.SMTPServer &&
           a.SMTPEncoding == b.SMTPEncoding;
}

bool sameTemplates(const TemplateInfoType& a, const TemplateInfoType& b)
{
    return a.PrintTemplate == b.PrintTemplate && a.MailTemplate == b.MailTemplate && a.MailImages == b.MailImages &&
           a.MailAttach == b.MailAttach && a.NotifyTemplate == b.NotifyTemplate &&
           a.NotifyImages == b.NotifyImages && a.NotifyAttach == b.NotifyAttach;
}

// What the combos can show: values out of range show their first choice.
MailInfoType shownMail(MailInfoType m)
{
    // A MailType of 0 is valid and kept, but one out of range becomes 1. Load puts the corrected
    // value into both the editable and the loaded copy, so a stored 7 shows as 1 without counting
    // as a change, and stays stored until the mail settings are written for another reason.
    if (m.MailType < 0 || m.MailType > 2) {
        m.MailType = 1;
    }
    if (m.NotifyType < 1 || m.NotifyType > 2) {
        m.NotifyType = 1;
    }
    if (m.SMTPEncoding < 0 || m.SMTPEncoding > 1) {
        m.SMTPEncoding = 0;
    }
    return m;
}

} // namespace

// The position in this list is the page number. CategoryIcons and HelpContext use the same order,
// so a page added or moved here must be added or moved there too.
QStringList TOptsState::CategoryCaptions()
{
    return {QStringLiteral(" Password"), QStringLiteral(" Tab Settings"), QStringLiteral(" Mail Settings"),
            QStringLiteral(" Notices"),  QStringLiteral(" Templates"),    QStringLiteral(" Hints")};
}

QStringList TOptsState::CategoryIcons()
{
    return {QStringLiteral("dialog-password"),
            QStringLiteral("tab-new"),
            QStringLiteral("mail-message-new"),
            QStringLiteral("preferences-desktop-notification-bell"),
            QStringLiteral("document-new-from-template"),
            QStringLiteral("help-hint")};
}

// A page out of range gives 0. The limit 6 is written out, so it must grow with the array.
int TOptsState::HelpContext(int Page)
{
    static const int contexts[] = {147, 153, 545, 532, 526, 612};
    return Page >= 0 && Page < 6 ? contexts[Page] : 0;
}

// Page 1 with an empty UserID gives "Options - Tab Settings for New Person"; a page out of range
// gives just "Options - New Person".
QString TOptsState::Caption(int Page, const QString& UserID)
{
    const QString id = UserID.isEmpty() ? QStringLiteral("New Person") : UserID;
    const QStringList captions = CategoryCaptions();
    if (Page < 0 || Page >= captions.size()) {
        return QStringLiteral("Options - ") + id;
    }
    // The list's captions start with a blank that sets them off from their icons.
    return QStringLiteral("Options - ") + captions.at(Page).trimmed() + QStringLiteral(" for ") + id;
}

QString TOptsState::TabSourceText(int LoadedType)
{
    const QString source = LoadedType == 1   ? QStringLiteral("Default")
                           : LoadedType == 2 ? QStringLiteral("Private")
                                             : QStringLiteral("File");
    return QStringLiteral(" Tab Source (Currently using ") + source + u')';
}

// Starts the state afresh for one person, dropping typed passwords and a pending clear. The access
// values such as MayEdit, PeopleReadOnly and PasswordLocked are not touched here; they come from
// the caller and stay as set.
void TOptsState::Load(const OptsPerson& Person)
{
    person_ = Person;
    NewPass.clear();
    ConfirmPass.clear();
    PasswordCleared = false;
    NotifyChanged = false;

    TIniMemo doc;
    doc.SetText(Person.Settings);
    // Each setting goes into the editable value and its loaded copy in one step, so nothing counts
    // as changed right after loading. A new setting needs both, and a comparison in the matching
    // Changed method.
    Templates = loadedTemplates_ = kest::readTemplateInfo(doc);
    Mail = loadedMail_ = shownMail(kest::readMailInfo(doc));
    PrivateMail = loadedPrivateMail_ = doc.ReadBool(kMail, QStringLiteral("Private"), false);
    PrivateTemplates = loadedPrivateTemplates_ = doc.ReadBool(kTemplates, QStringLiteral("Private"), false);
    // The hints default to on when the keys are missing, while the two Private flags default to
    // off.
    ToolBarHints = loadedToolBarHints_ = doc.ReadBool(kSettings, QStringLiteral("ToolBarHints"), true);
    FieldHints = loadedFieldHints_ = doc.ReadBool(kSettings, QStringLiteral("FieldHints"), true);
    LongHints = loadedLongHints_ = doc.ReadBool(kSettings, QStringLiteral("LongHints"), true);

    // The tab type sits in the low four bits of ProfileType; the rest is kept for
    // StoredProfileType. A value of 18 gives 18 & 15 = 2, the private type.
    loadedTabType_ = Person.ProfileType & 15;
    // Any type but Default and Private shows, and is saved as, a tab file.
    TabType = loadedTabType_ == 1 || loadedTabType_ == 2 ? loadedTabType_ : 3;
    // The path is blanked when tab files are not allowed. TabsChanged and StoredProfilePath check
    // TabAllowed too, so this blank is neither taken for an edit nor written over the person's
    // stored path.
    ProfilePath = TabAllowed() ? Person.Profile : QString();
    ProfileText = Person.ProfileInfo;
}

// True when the typed text would really change the password. Typing the current password again
// does not count, unless it was cleared first. Whether the confirmation matches is left to the
// callers.
bool TOptsState::PasswordChanging() const
{
    if (!person_.HasPasswordField || NewPass.isEmpty()) {
        return false;
    }
    // After "Clear Password" whatever is typed is the new password, even
    // the old one again.
    if (PasswordCleared) {
        return true;
    }
    // With neither a hash nor an old-style password there is nothing to verify against, so any
    // typed text is new.
    const bool noPassword = person_.PasswordHash.isEmpty() &&
                            (person_.LegacyPassword.isNull() || person_.LegacyPassword.toString().isEmpty());
    if (noPassword) {
        return true;
    }
    return !kest::verifyPassword(NewPass, person_.PasswordHash, person_.LegacyPassword).accepted;
}

bool TOptsState::HintsChanged() const
{
    return ToolBarHints != loadedToolBarHints_ || FieldHints != loadedFieldHints_ || LongHints != loadedLongHints_;
}

// While PrivateMail is off, differences in Mail are ignored, since they would not be stored; only
// switching the flag itself counts then.
bool TOptsState::MailChanged() const
{
    // Compared with what was loaded for this person: the session's own
    // settings belong to whoever is logged in, not to the person shown.
    return PrivateMail != loadedPrivateMail_ || (PrivateMail && !sameMail(Mail, loadedMail_));
}

bool TOptsState::TemplatesChanged() const
{
    return PrivateTemplates != loadedPrivateTemplates_ ||
           (PrivateTemplates && !sameTemplates(Templates, loadedTemplates_));
}

bool TOptsState::TabsChanged() const
{
    // Private tab settings are text held in the record, so they are compared by content, and only
    // while the private type is chosen.
    if (TabType == 2 && ProfileText != person_.ProfileInfo) {
        return true;
    }
    // The path counts only where the user could edit it, the same condition as for the ProfilePath
    // control in Controls. Default has no path, so for type 1 only the change of type matters.
    const bool pathEditable = MayEdit && GroupHasRights && !PeopleReadOnly && TabAllowed() && TabType != 1;
    const bool pathChanged = pathEditable && ProfilePath != person_.Profile;
    return pathChanged || TabType != loadedTabType_;
}

bool TOptsState::SettingsChanged() const
{
    // A pressed "Clear Password" is a change on its own, with nothing typed.
    if (HintsChanged() || NotifyChanged || MailChanged() || TemplatesChanged() || TabsChanged() || PasswordCleared) {
        return true;
    }
    // A new password alone enables OK only once both boxes agree. If something else has changed,
    // OK is enabled anyway, and Validate catches the mismatch.
    return PasswordChanging() && NewPass == ConfirmPass;
}

TOptsState::Access TOptsState::Controls() const
{
    Access a;
    const bool canChange = MayEdit && GroupHasRights && !PeopleReadOnly;
    a.PasswordEdits = canChange && person_.HasPasswordField && !PasswordLocked;
    a.ClearPassword = a.PasswordEdits;
    a.DefaultRadio = canChange;
    a.PrivateRadio = canChange && TabAllowed();
    a.FileRadio = canChange;
    a.ProfilePath = canChange && TabAllowed() && TabType != 1;
    a.LoadButton = a.ProfilePath;
    a.SaveButton = canChange && !person_.ProfileInfoNull;
    a.MailCombos = PrivateMail;
    // The server and encoding matter if either mail or notifications use type 2, so one of the two
    // is enough.
    a.SMTPControls = PrivateMail && MailEnabled && (Mail.MailType == 2 || Mail.NotifyType == 2);
    a.DefaultMailButton = CanSetDefaults;
    a.TemplateCombos = PrivateTemplates;
    // The image and attachment choices apply to HTML templates only, so they follow the name of
    // the chosen template.
    a.MailTemplateFlags = PrivateTemplates && IsHtmlTemplate(Templates.MailTemplate);
    a.NotifyTemplateFlags = PrivateTemplates && IsHtmlTemplate(Templates.NotifyTemplate);
    a.DefaultTemplateButton = CanSetDefaults;
    a.OK = SettingsChanged();
    return a;
}

std::optional<TOptsState::Problem> TOptsState::Validate() const
{
    if (!person_.Found) {
        // Page -1 means that the problem belongs to no page, and the empty last value that there
        // is no control to go to.
        return Problem{-1, QStringLiteral("Error"),
                       QStringLiteral("Cannot find user in people table: ") + person_.UserID, QString()};
    }
    // Only mail settings that OK stores need a server: without private
    // settings the person's old keys are kept but not used.
    if (PrivateMail && MailChanged() && (Mail.MailType == 2 || Mail.NotifyType == 2) &&
        Mail.SMTPServer.trimmed().isEmpty()) {
        return Problem{MailSetupPage, QStringLiteral("SMTP Server Required"),
                       QStringLiteral("You must supply an SMTP server address.\n"), QStringLiteral("SMTPServerEdit")};
    }
    // After a clear, text in the confirm box alone also has to be caught: PasswordChanging is
    // false with NewPass empty, and the second half of the condition then finds the two boxes
    // different.
    const bool typed = !NewPass.isEmpty() || !ConfirmPass.isEmpty();
    if ((PasswordChanging() || (PasswordCleared && typed)) && NewPass != ConfirmPass) {
        return Problem{PasswordPage, QStringLiteral("Passwords Not Matching"),
                       QStringLiteral("New password and confirm password do not match."), QStringLiteral("newPass")};
    }
    return std::nullopt;
}

// Three outcomes: a hash to store, a write without a hash that removes the password after a clear,
// or nullopt, which leaves the stored one alone. A locked password is left alone whatever was
// typed.
std::optional<TOptsState::PasswordWrite> TOptsState::PasswordToStore() const
{
    if (PasswordLocked) {
        return std::nullopt;
    }
    if (PasswordChanging() && NewPass == ConfirmPass) {
        return PasswordWrite{kest::makePasswordHash(NewPass)};
    }
    if (PasswordCleared && NewPass.isEmpty() && ConfirmPass.isEmpty()) {
        return PasswordWrite{QString()};
    }
    return std::nullopt;
}

// Starts from the person's complete settings text and writes only the groups that changed, so
// other keys survive. Extra runs last, so it sees these changes and has the final say over any key
// it writes.
QString TOptsState::SettingsText(const std::function<void(TIniMemo&)>& Extra) const
{
    TIniMemo doc;
    doc.SetText(person_.Settings);
    if (HintsChanged()) {
        doc.WriteBool(kSettings, QStringLiteral("ToolBarHints"), ToolBarHints);
        doc.WriteBool(kSettings, QStringLiteral("FieldHints"), FieldHints);
        doc.WriteBool(kSettings, QStringLiteral("LongHints"), LongHints);
    }
    // Without private settings the person's old keys stay in the document:
    // switching back on finds them again.
    if (MailChanged()) {
        if (PrivateMail) {
            WriteMail(doc, Mail);
        }
        doc.WriteBool(kMail, QStringLiteral("Private"), PrivateMail);
    }
    if (TemplatesChanged()) {
        if (PrivateTemplates) {
            WriteTemplates(doc, Templates);
        }
        doc.WriteBool(kTemplates, QStringLiteral("Private"), PrivateTemplates);
    }
    if (Extra) {
        Extra(doc);
    }
    return doc.Text();
}

// Default stores no path. Where tab files are not allowed, the path the person already had is
// returned, because Load left ProfilePath blank.
QString TOptsState::StoredProfilePath() const
{
    if (TabType == 1) {
        return QString();
    }
    return TabAllowed() ? ProfilePath : person_.Profile;
}

int TOptsState::StoredProfileType() const
{
    // Replaces only the low four bits: a loaded 18 with TabType 1 gives 16 | 1 = 17, so the higher
    // bits keep their values.
    return (person_.ProfileType & ~15) | (TabType & 15);
}

// Does not write the Private key; SettingsText does that itself, also when private mail is
// switched off and this method is not called.
void TOptsState::WriteMail(TIniMemo& Doc, const MailInfoType& Mail)
{
    Doc.WriteInteger(kMail, QStringLiteral("MailType"), Mail.MailType);
    Doc.WriteInteger(kMail, QStringLiteral("NotifyType"), Mail.NotifyType);
    Doc.WriteString(kMail, QStringLiteral("SMTPServer"), Mail.SMTPServer);
    Doc.WriteInteger(kMail, QStringLiteral("SMTPEncoding"), Mail.SMTPEncoding);
}

void TOptsState::WriteTemplates(TIniMemo& Doc, const TemplateInfoType& T)
{
    Doc.WriteString(kTemplates, QStringLiteral("PrintTemplate"), T.PrintTemplate);
    Doc.WriteString(kTemplates, QStringLiteral("MailTemplate"), T.MailTemplate);
    Doc.WriteBool(kTemplates, QStringLiteral("MailImages"), T.MailImages);
    Doc.WriteBool(kTemplates, QStringLiteral("MailAttach"), T.MailAttach);
    Doc.WriteString(kTemplates, QStringLiteral("NotifyTemplate"), T.NotifyTemplate);
    Doc.WriteBool(kTemplates, QStringLiteral("NotifyImages"), T.NotifyImages);
    Doc.WriteBool(kTemplates, QStringLiteral("NotifyAttach"), T.NotifyAttach);
}

bool TOptsState::IsHtmlTemplate(const QString& Name)
{
    // Looks only at what follows the last dot, in any case: "letter.HTML" and "letter.htm" match,
    // "letter.html.txt" does not.
    return QFileInfo(Name).suffix().startsWith(QStringLiteral("htm"), Qt::CaseInsensitive);
}

bool TOptsState::IsNetworkPath(const QString& Path)
{
    QFileInfo info(QDir::cleanPath(QFileInfo(Path).absoluteFilePath()));
    // statfs fails on a path that does not exist, and a new tab file may not exist yet, so this
    // climbs to the nearest existing folder: for /mnt/share/new/tabs.ini with only /mnt/share
    // present, that folder is tested. The root ends the climb.
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath()) {
        info = QFileInfo(info.absolutePath());
    }
    struct statfs fs {};
    // If the file system cannot be asked, the path counts as local, so the user gets the question
    // rather than no word at all.
    if (statfs(QFile::encodeName(info.absoluteFilePath()).constData(), &fs) != 0) {
        return false;
    }
    // The kernel's magic numbers of NFS, SMB, CIFS and SMB2.
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:
    case 0x517BUL:
    case 0xFF534D42UL:
    case 0xFE534D42UL:
        return true;
    default:
        return false;
    }
}

// An empty result means there is nothing to ask. Only a changed tab file setting is asked about,
// so an unchanged local path does not bring the question back on each OK. IsNetworkPath comes last
// in the condition, so the file system is queried only when the answer matters.
QString TOptsState::NotNetworkedQuestion() const
{
    const QString path = StoredProfilePath();
    if (TabType != 3 || path.isEmpty() || !TabsChanged() || IsNetworkPath(path)) {
        return QString();
    }
    return QStringLiteral("The path is not a network drive.\n"
                          "The tab settings may not be available when you log in from another computer.\n"
                          "Use tab settings file: ") +
           path + u'?';
}
