#pragma once
// The decisions of the lookup-table editor, without widgets or tables:
// which commands are enabled, the captions, the incremental search over the
// shown keys, and the checks made before a value is saved or deleted (blank
// key, keys that exist once whether active or inactive, the protected ADMIN
// person, groups above the user's own level). The window asks these and
// acts on the answers.

#include "platform/db/TextOrder.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kest::lookups {

// One row of a lookup table as the editor lists it.
struct TLookupRow {
    QString Key;
    bool Inactive = false;
};

// The rows shown: every row in key order with ShowInactive, else the
// active ones (a blank flag counts as active) in key order.
QVector<TLookupRow> VisibleRows(const QVector<TLookupRow>& All, bool ShowInactive);
// The row of Rows whose key is Key, -1 when none: the row stored as Key,
// else the first the table's index takes for it (SameKey), else the first
// whose stored key is Key once the blanks around it are dropped (rows from
// uploads and older sites).
int ExactRow(const QVector<TLookupRow>& Rows, const QString& Key,
             kest::db::KeyEquality SameKey = kest::db::sameAsciiCaseless);
// The first row whose key is not below Text in the list's order, -1 when none.
int NearestRow(const QVector<TLookupRow>& Rows, const QString& Text);
// Whether Key begins with Text in the list's order: a beginning of the key
// (as stored, or without the blanks before it) that the order takes for
// Text, letter case and invisible characters aside, accents counted. What
// the table's index takes for one key the order takes for one too, on
// either driver, so a row the index finds for a typed key begins with it.
bool KeyBeginsWith(QStringView Key, QStringView Text);
// Where typed Text puts the list: the first row from Text's place in the
// order on whose key begins with Text, else the first such row above it (a
// key stored with blanks before it is listed first), else the nearest row
// (NearestRow: no row begins with Text).
int TypedRow(const QVector<TLookupRow>& Rows, const QString& Text);

// Where the exact search of the list found Key.
struct TExactFind {
    int Row = -1;                 // in the rows shown after the search
    bool TurnShowInactive = false; // an inactive key in active-only mode
};
TExactFind FindExact(const QVector<TLookupRow>& All, bool ShowInactive, const QString& Key,
                     kest::db::KeyEquality SameKey = kest::db::sameAsciiCaseless);

// The text typed into the record list, at most 255 characters.
class TLookupSearchText {
public:
    static constexpr int MaxLength = 255;
    // What the window does after a key.
    struct TOutcome {
        bool Search = false;   // run the exact and nearest search
        bool Beep = false;
    };
    // A typed character: letters a to z in upper case; other control
    // characters and character 255 beep; the character that brings the text
    // to 255 is kept but beeps and starts no search; beyond that: beep.
    TOutcome Type(QChar Key);
    // Removes the last character; a search follows when one was removed.
    TOutcome Backspace();
    // A miss that left the list on FromKey's row: the last character goes
    // again (true, with a beep) unless FromKey begins with the text
    // (KeyBeginsWith).
    bool DropAfterMiss(const QString& FromKey);
    void Clear() { text_.clear(); }
    QString Text() const { return text_; }
    // "Search for: " + the text; empty for no text.
    QString StatusLine() const;

private:
    QString text_;
};

// Record states as the editor sees them.
enum class TLookupState { Closed, Browse, Edit, Insert };

// The enabled commands. Value is false while the table chooser is open.
struct TLookupCommands {
    bool New = false, Edit = false, Save = false, Cancel = false, Delete = false;
    bool Detail = false, Print = false, ShowInactive = false;
    // The commands on the shown value (view its detail): none on a table
    // with no value yet.
    bool ValueDetail = false;
    // The report designer, the field rules and the table's properties.
    bool Report = false, Rules = false;
};
// HasRow: the table shows a value (or one is being added); Edit, Delete
// and the commands on the shown value have nothing to act on without one.
TLookupCommands LookupCommands(bool Value, bool CanEdit, bool AdminRow, TLookupState State, bool HasRow = true);

// The record mode shown in the status bar: "View", "Edit" or "New".
QString ModeText(TLookupState State);
// The title: "New" while inserting, the key (cut at
// kest::CaptionValueLength) while browsing or editing.
QString TitleText(TLookupState State, const QString& Key);
// The window's caption: title + " - " + label + " Table"; label + " Table"
// alone when the title is empty.
QString FormCaption(const QString& Title, const QString& TableLabel);

// The People table's groups, in the order the group combo offers them.
QStringList PermissionGroups();
// Whether the user ID names the protected ADMIN person (any case).
bool IsAdminUser(const QString& UserID);
// The groups a user of Level may hand out: those at or below it.
QStringList AssignableGroups(int Level);
// Whether a person of Group is in a group above Level. Such a person's
// identity (user ID, network login, e-mail address, password, group,
// inactive flag) is beyond the user's reach: changing it would let the user
// log in with the person's rights or receive the person's mail.
bool PersonAboveLevel(const QString& Group, int Level);

// A refusal with its message box texts; an empty Caption means no refusal.
struct TLookupRefusal {
    QString Caption;
    QString Text;
    bool Refused() const { return !Caption.isEmpty(); }
};

// What the editor knows of a row it is about to save.
struct TLookupSave {
    QString Key;
    QString KeyLabel;     // the key field's display label
    QString TableLabel;
    bool IsPeople = false;
    QString OldKey;       // the key when the edit began; empty for a new row
    QString Group;        // People: the group typed
    QString GroupLabel = QStringLiteral("Perm"); // People: the group field's display label
    QString OldGroup;     // People: the group when the edit began
    int UserLevel = 0;    // the level of the user who saves
    // People: the key, network login, e-mail address, password, group or
    // inactive flag differs from the row as it was when the edit began.
    bool IdentityChanged = false;
    // The other rows of the table (active and inactive), without this one.
    QVector<TLookupRow> Others;
    // Whether two keys are one key of the table's index.
    kest::db::KeyEquality SameKey = kest::db::sameAsciiCaseless;
};

// The checks before a post, in order: a blank key; a person without a group
// (ADMIN's is repaired instead); a key that another row
// holds in any case and any state, checked whenever the key is new or
// changed; a change to the identity of a person whose group is above the
// user's own level; a group above the user's own level (unless it is the
// row's unchanged group). A refused ADMIN group is repaired instead (see
// AdminGroupRepair).
TLookupRefusal CheckSave(const TLookupSave& Save);
// "Duplicate Value" with the key and the table label.
TLookupRefusal DuplicateValue(const QString& Key, const QString& TableLabel);
// The ADMIN person must stay in group "System": the repaired group, or an
// empty text when nothing needs repairing.
QString AdminGroupRepair(const QString& Key, const QString& Group);

// What Delete offers for a row.
enum class TDeleteOffer { Refuse, PlainDelete, InactiveOrDelete };
TDeleteOffer DeleteOffer(bool IsPeople, const QString& Key, bool HasInactiveField, bool RowInactive);
// "Cannot Change User" for OldKey, a person above the user's level.
TLookupRefusal PersonAboveUser(const QString& OldKey);

// The fields the output commands (View All, Report, Send, Print) hand on:
// the data fields the rules do not hide, never a People password, settings
// or profile column.
QStringList OutputFields(const QStringList& DataFields, const QStringList& HiddenByRules, bool IsPeople);
// The title of View All and of reports: "All Active " + label while
// inactive values are left out, else "All " + label.
QString AllValuesTitle(bool ShowInactive, const QString& TableLabel);

// Whether the People "Options..." button may be used: the person is not
// retired, the user is above Guest (level 0 or more) and may edit People.
bool OptionsEnabled(bool PersonInactive, int UserLevel, bool CanEdit);

// Captions of the table-properties items: label + " &Table Properties..."
// in the Admin and text menus, label + " Table Properties..." in the pop-up.
QString TablePropsCaption(const QString& TableLabel, bool Popup);

// Where the sized window goes: Frame (its outer rectangle) no wider than
// Screen (the available area), moved left when its right edge passes the
// screen's, and its height cut so that it ends 5 pixels above the screen's
// bottom.
QRect FitToScreen(const QRect& Frame, const QRect& Screen);

} // namespace kest::lookups
