#pragma once
// The decisions of the options dialog's notices page without its widgets:
// which buttons work, when the page counts as changed, and how OK stores
// the shared rules and the person's own choices.
//
// The shared rules are written only by a person who may set defaults and
// only when they were edited here; they are merged, under the settings
// file's lock, with what another client stored since this one read them,
// so neither client's edits are lost. Two edits of the same rule, or an
// edit of a rule the other removed, are a conflict: nothing is stored.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TIniMemo;
class TQuorNotifications;
class TQuorNotify;

using TNotifyRules = std::vector<std::unique_ptr<TQuorNotify>>;

class TNotifPageState {
public:
    TNotifPageState();
    ~TNotifPageState();

    bool CanSetDefaults = false;

    // Remembers the shared rules as read (the base of a later merge) and the
    // two switches: SendBox := the system-wide switch, ReceiveBox := the
    // person's Active.
    void Load(const TQuorNotifications& Rules);

    bool SendBox = false;      // "&Send Mail Notifications"
    bool ReceiveBox = true;    // "Receive Mail No&tifications"
    bool ListModified = false; // any item changed: checked, added, edited, removed, moved
    bool RulesEdited = false;  // the shared rules themselves changed (not only check marks)

    struct Buttons {
        bool SendBox = false;
        bool ReceiveBox = false;
        bool ListEditable = false;
        bool New = false;
        bool Modify = false;
        bool Remove = false;
        bool MoveUp = false;
        bool MoveDown = false;
    };
    // Selected: the selected item's index, or -1; Count: the number of items.
    Buttons Enabling(int Selected, int Count) const;
    // The page counts as changed.
    bool Changed() const;

    // Whether the person has choices of their own ("_Profile_Type" bit 15):
    // receiving is off, or some rule is unchecked. Enabled: each item's check.
    static bool HasOwnChoices(bool Active, const QList<bool>& Enabled);
    static constexpr int OwnChoicesBit = 0x8000;

    // The shared rules to store: Mine (the page's items in order) merged
    // with Theirs (the rules stored now) over the base read at Load.
    // Throws Exception with ConflictText when both changed one rule.
    TNotifyRules Merge(const TNotifyRules& Mine, const TNotifyRules& Theirs) const;
    static QString ConflictCaption() { return QStringLiteral("Notification Rules Changed"); }
    static QString ConflictText(const QString& Subject);

    // Stores the page (called under the settings file's lock): the shared
    // rules and the system switch when this person edited them, then the
    // new change stamp, which makes every client (this one too) read the
    // rules and everyone's choices again. Items: the page's rule copies.
    void SaveShared(TIniMemo& System, const TNotifyRules& Items) const;
    // The person's choices into their settings document.
    static void SaveUserChoices(TIniMemo& UserDoc, bool Active, const TNotifyRules& Items);

    // The widths of the "Subject" and "Condition" columns in a list of
    // ClientWidth pixels: 40 % (rounded) and the rest less 2 pixels, less
    // the vertical scroll bar's ScrollBarWidth when Items exceed VisibleRows.
    struct ColumnWidths {
        int Subject = 0;
        int Condition = 0;
    };
    static ColumnWidths SizeColumns(int ClientWidth, int ScrollBarWidth, int Items, int VisibleRows);

    // A rule as stored, for comparing two rules (ID, texts, conditions).
    static QString RuleText(const TQuorNotify& Rule);

private:
    TNotifyRules base_;
    bool loadedSend_ = false;
    bool loadedActive_ = true;
};
