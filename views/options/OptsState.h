#pragma once
// The decisions of the user options dialog without its widgets: what the
// person's record and settings document load into the pages, what counts
// as a change (and so enables OK), which controls the person may use, the
// checks OK makes before it stores anything, and the settings document
// and People values that OK writes.

#include "data/settings/Globals.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class TIniMemo;

// What the dialog reads of the person's People record.
struct OptsPerson {
    bool Found = false;
    QString UserID;
    QString Profile;                  // "_Profile"
    int ProfileType = 1;              // "_Profile_Type", all bits
    QString ProfileInfo;              // "_Profile_Info"
    bool ProfileInfoNull = true;
    bool HasPasswordField = true;
    QVariant LegacyPassword;          // "_Password", the legacy integer hash
    QString PasswordHash;             // the salted hash column
    QString Settings;                 // "_Settings", the person's INI text
};

class TOptsState {
public:
    // The categories in their order; each caption begins with a blank.
    enum Page { PasswordPage, TabSettingsPage, MailSetupPage, NotifPage, TemplatesPage, HintPage };
    static QStringList CategoryCaptions();
    // The freedesktop icon name of each category, in the same order.
    static QStringList CategoryIcons();
    static int HelpContext(int Page);
    // "Options - <category> for <ID>"; "New Person" for an empty ID; no
    // category (-1): "Options - <ID>".
    static QString Caption(int Page, const QString& UserID);
    // The label above the tab-source buttons for a loaded type.
    static QString TabSourceText(int LoadedType);

    // The session's facts, set before Load.
    bool CanSetDefaults = false;   // the group has the "Edit Rules" right
    bool GroupHasRights = false;   // the group has at least one right
    bool MayEdit = false;          // "Edit Rules", People's access level, or the own record
    bool PeopleReadOnly = false;
    bool MailEnabled = true;       // mail is on for the system
    // The person is in a group above the user's own: the password is theirs
    // alone to change.
    bool PasswordLocked = false;

    // Reads the person's settings document into the pages and remembers
    // the loaded values; the password edits and the cleared flag are reset.
    void Load(const OptsPerson& Person);
    const OptsPerson& Person() const { return person_; }

    // What the pages show now; the widgets write these.
    QString NewPass;
    QString ConfirmPass;
    bool PasswordCleared = false;
    int TabType = 1;               // 1 Default, 2 Private, 3 File
    QString ProfilePath;
    QString ProfileText;
    bool PrivateMail = false;
    MailInfoType Mail;             // MailType 0..2, NotifyType 1..2, SMTPEncoding 0..1
    bool PrivateTemplates = false;
    TemplateInfoType Templates;
    bool ToolBarHints = true;
    bool FieldHints = true;
    bool LongHints = true;
    bool NotifyChanged = false;    // the notices page counts as changed

    int LoadedTabType() const { return loadedTabType_; }
    bool TabAllowed() const { return person_.Found && GroupHasRights; }

    bool PasswordChanging() const;
    bool HintsChanged() const;
    bool MailChanged() const;
    bool TemplatesChanged() const;
    bool TabsChanged() const;
    // Whether OK has anything to store.
    bool SettingsChanged() const;

    // Which controls are usable now.
    struct Access {
        bool PasswordEdits = false;
        bool ClearPassword = false;
        bool DefaultRadio = false, PrivateRadio = false, FileRadio = false;
        bool ProfilePath = false;
        bool LoadButton = false;
        bool SaveButton = false;
        bool MailCombos = false;
        bool SMTPControls = false;
        bool DefaultMailButton = false;
        bool TemplateCombos = false;
        bool MailTemplateFlags = false;
        bool NotifyTemplateFlags = false;
        bool DefaultTemplateButton = false;
        bool OK = false;
    };
    Access Controls() const;

    // A check of OK that failed: the page to show, the box and the control
    // to focus (its object name).
    struct Problem {
        int Page = -1;
        QString Caption;
        QString Text;
        QString Focus;
    };
    // Every check OK makes, before anything is stored; the first failure.
    std::optional<Problem> Validate() const;

    // The password store OK makes, when any.
    struct PasswordWrite {
        QString Hash;   // the salted hash; empty for no password
    };
    std::optional<PasswordWrite> PasswordToStore() const;

    // The person's settings document after OK: hints, mail and templates
    // where they changed; Extra then writes its own keys (the notification
    // choices) into the same document.
    QString SettingsText(const std::function<void(TIniMemo&)>& Extra = {}) const;
    // The tab source as stored: Default tabs drop the path.
    QString StoredProfilePath() const;
    int StoredProfileType() const;   // the loaded field with bits 0-3 replaced

    // Writes the four mail keys, or the seven template keys, to Doc's section.
    static void WriteMail(TIniMemo& Doc, const MailInfoType& Mail);
    static void WriteTemplates(TIniMemo& Doc, const TemplateInfoType& Templates);
    // Whether Path (or the nearest folder of it that exists) lies on a
    // network file system (NFS, SMB/CIFS), where other computers reach it.
    static bool IsNetworkPath(const QString& Path);
    // The question OK asks before it stores a tab file that is not on a
    // network file system; empty when there is nothing to ask.
    QString NotNetworkedQuestion() const;
    // An HTML template: its extension begins with "htm".
    static bool IsHtmlTemplate(const QString& Name);

private:
    OptsPerson person_;
    int loadedTabType_ = 1;
    bool loadedPrivateMail_ = false;
    MailInfoType loadedMail_;
    bool loadedPrivateTemplates_ = false;
    TemplateInfoType loadedTemplates_;
    bool loadedToolBarHints_ = true, loadedFieldHints_ = true, loadedLongHints_ = true;
};
