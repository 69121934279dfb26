#include "LookupEditRules.h"

#include "data/services/ShownText.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "platform/db/TextOrder.h"

#include <algorithm>

namespace kest::lookups {

namespace {

bool sameKey(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The list's order, which the editor's table reads in too.
bool keyBefore(const TLookupRow& a, const TLookupRow& b)
{
    return kest::db::compareAlphabetically(a.Key, b.Key) < 0;
}

} // namespace

QVector<TLookupRow> VisibleRows(const QVector<TLookupRow>& All, bool ShowInactive)
{
    QVector<TLookupRow> rows;
    for (const TLookupRow& row : All) {
        if (ShowInactive || !row.Inactive) {
            rows.append(row);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), keyBefore);
    return rows;
}

int ExactRow(const QVector<TLookupRow>& Rows, const QString& Key, kest::db::KeyEquality SameKey)
{
    for (int i = 0; i < Rows.size(); ++i) {
        if (Rows[i].Key == Key) {
            return i;
        }
    }
    for (int i = 0; i < Rows.size(); ++i) {
        if (SameKey(Rows[i].Key, Key)) {
            return i;
        }
    }
    const QString wanted = Key.trimmed();
    for (int i = 0; i < Rows.size(); ++i) {
        if (SameKey(QStringView(Rows[i].Key).trimmed(), wanted)) {
            return i;
        }
    }
    return -1;
}

int NearestRow(const QVector<TLookupRow>& Rows, const QString& Text)
{
    for (int i = 0; i < Rows.size(); ++i) {
        if (kest::db::compareAlphabetically(Rows[i].Key, Text) >= 0) {
            return i;
        }
    }
    return -1;
}

bool KeyBeginsWith(QStringView Key, QStringView Text)
{
    const auto begins = [](QStringView key, QStringView text) {
        if (text.isEmpty()) {
            return true;
        }
        // A key below the text has no beginning that is not below it too.
        if (kest::db::compareAlphabetically(key, text) < 0) {
            return false;
        }
        // Invisible characters make a beginning that the order takes for the
        // text longer or shorter than it; a longer beginning never sorts
        // below a shorter one, so the first one above the text ends the look.
        for (qsizetype n = 1; n <= key.size(); ++n) {
            const int order = kest::db::compareAlphabetically(key.first(n), text);
            if (order == 0) {
                return true;
            }
            if (order > 0) {
                return false;
            }
        }
        return false;
    };
    const auto withoutLeadingBlanks = [](QStringView text) {
        qsizetype i = 0;
        while (i < text.size() && text[i].isSpace()) {
            ++i;
        }
        return text.mid(i);
    };
    if (begins(Key, Text)) {
        return true;
    }
    // Blanks before a stored key (uploads, older sites) are no part of it;
    // nor are blanks typed before the text.
    const QStringView text = withoutLeadingBlanks(Text);
    return !text.isEmpty() && begins(withoutLeadingBlanks(Key), text);
}

int TypedRow(const QVector<TLookupRow>& Rows, const QString& Text)
{
    const int nearest = NearestRow(Rows, Text);
    const int from = nearest >= 0 ? nearest : int(Rows.size());
    // From the text's place on: an accented letter sorts beside its plain
    // one, so the row the text begins may come after others that do not.
    for (int i = from; i < Rows.size(); ++i) {
        if (KeyBeginsWith(Rows[i].Key, Text)) {
            return i;
        }
    }
    for (int i = 0; i < from; ++i) {
        if (KeyBeginsWith(Rows[i].Key, Text)) {
            return i;
        }
    }
    return nearest;
}

TExactFind FindExact(const QVector<TLookupRow>& All, bool ShowInactive, const QString& Key,
                     kest::db::KeyEquality SameKey)
{
    TExactFind found;
    found.Row = ExactRow(VisibleRows(All, ShowInactive), Key, SameKey);
    if (found.Row >= 0 || ShowInactive) {
        return found;
    }
    // A retired key typed in active-only mode: the list switches to show
    // every row, so the user sees the value is there but retired.
    const QVector<TLookupRow> all = VisibleRows(All, true);
    const int row = ExactRow(all, Key, SameKey);
    if (row >= 0) {
        found.Row = row;
        found.TurnShowInactive = true;
    }
    return found;
}

TLookupSearchText::TOutcome TLookupSearchText::Type(QChar Key)
{
    const ushort code = Key.unicode();
    if (code < 32 || code == 255) {
        return {false, true};
    }
    if (text_.size() >= MaxLength) {
        return {false, true};
    }
    text_.append(code >= 'a' && code <= 'z' ? Key.toUpper() : Key);
    if (text_.size() == MaxLength) {
        return {false, true};
    }
    return {true, false};
}

TLookupSearchText::TOutcome TLookupSearchText::Backspace()
{
    if (text_.isEmpty()) {
        return {};
    }
    text_.chop(1);
    return {true, false};
}

bool TLookupSearchText::DropAfterMiss(const QString& FromKey)
{
    if (text_.isEmpty() || KeyBeginsWith(FromKey, text_)) {
        return false;
    }
    text_.chop(1);
    return true;
}

QString TLookupSearchText::StatusLine() const
{
    return text_.isEmpty() ? QString() : QStringLiteral("Search for: ") + text_;
}

TLookupCommands LookupCommands(bool Value, bool CanEdit, bool AdminRow, TLookupState State, bool HasRow)
{
    TLookupCommands c;
    const bool open = State != TLookupState::Closed;
    const bool edit = Value && CanEdit && open;
    const bool row = HasRow || State == TLookupState::Insert || State == TLookupState::Edit;
    c.New = edit;
    c.Edit = edit && row;
    c.Save = edit;
    c.Cancel = edit;
    // The ADMIN person is never deleted.
    c.Delete = edit && !AdminRow && row;
    c.Detail = Value && open;
    c.ValueDetail = c.Detail && row;
    c.Print = Value && open && row;
    c.ShowInactive = Value && open;
    c.Report = Value && open;
    c.Rules = Value && open;
    return c;
}

QString ModeText(TLookupState State)
{
    switch (State) {
    case TLookupState::Edit:
        return QStringLiteral("Edit");
    case TLookupState::Insert:
        return QStringLiteral("New");
    default:
        return QStringLiteral("View");
    }
}

QString TitleText(TLookupState State, const QString& Key)
{
    switch (State) {
    case TLookupState::Insert:
        return QStringLiteral("New");
    case TLookupState::Browse:
    case TLookupState::Edit:
        // A key far longer than its field comes only from outside the
        // program; the status line and the window's caption show it cut.
        return kest::CaptionValue(Key);
    default:
        return QString();
    }
}

QString FormCaption(const QString& Title, const QString& TableLabel)
{
    // With no row current (an empty table) there is no title to lead with,
    // and a caption starting " - " reads as if a name were missing.
    const QString table = TableLabel + QStringLiteral(" Table");
    return Title.isEmpty() ? table : Title + QStringLiteral(" - ") + table;
}

QStringList PermissionGroups()
{
    return {QStringLiteral("Guest"), QStringLiteral("User"), QStringLiteral("Admin"), QStringLiteral("System")};
}

bool IsAdminUser(const QString& UserID)
{
    return sameKey(UserID.trimmed(), QStringLiteral("Admin"));
}

QStringList AssignableGroups(int Level)
{
    QStringList groups;
    for (const QString& group : PermissionGroups()) {
        if (programState().Permissions.GetGroupLevel(group) <= Level) {
            groups.append(group);
        }
    }
    return groups;
}

bool PersonAboveLevel(const QString& Group, int Level)
{
    return programState().Permissions.GetGroupLevel(Group) > Level;
}

TLookupRefusal PersonAboveUser(const QString& OldKey)
{
    return {QStringLiteral("Cannot Change User"),
            QStringLiteral("'") + OldKey
                + QStringLiteral("' belongs to a group above your own access level.\r"
                                 "You cannot change this person's user ID, network login, e-mail address, password, "
                                 "group or inactive state, nor delete the person.")};
}

TLookupRefusal DuplicateValue(const QString& Key, const QString& TableLabel)
{
    return {QStringLiteral("Duplicate Value"),
            QStringLiteral("'") + Key + QStringLiteral("'") + QStringLiteral(" already exists.") + QStringLiteral("\r")
                + QStringLiteral("This value cannot be added to the '") + TableLabel + QStringLiteral("' table.")};
}

TLookupRefusal CheckSave(const TLookupSave& Save)
{
    if (Save.Key.trimmed().isEmpty()) {
        return {QStringLiteral("Blank Record"),
                QStringLiteral("You must supply a value for '") + Save.KeyLabel + QStringLiteral("'.")};
    }
    if (Save.IsPeople && !IsAdminUser(Save.Key) && Save.Group.trimmed().isEmpty()) {
        return {QStringLiteral("Blank Record"),
                QStringLiteral("You must supply a value for '") + Save.GroupLabel + QStringLiteral("'.")};
    }
    if (Save.IsPeople && IsAdminUser(Save.OldKey) && !sameKey(Save.OldKey, Save.Key)) {
        return {QStringLiteral("Cannot Rename"), QStringLiteral("The ADMIN user ID cannot be changed.")};
    }
    // A key exists once, active or inactive: checked for a new row and for
    // every edit that changes the key, not only a change of letter case.
    const bool keyChanged = Save.OldKey.isEmpty() || Save.OldKey.trimmed() != Save.Key.trimmed();
    if (keyChanged) {
        for (const TLookupRow& other : Save.Others) {
            if (Save.SameKey(QStringView(other.Key).trimmed(), QStringView(Save.Key).trimmed())) {
                return DuplicateValue(Save.Key, Save.TableLabel);
            }
        }
    }
    if (Save.IsPeople && !Save.OldKey.isEmpty() && Save.IdentityChanged
        && PersonAboveLevel(Save.OldGroup, Save.UserLevel)) {
        return PersonAboveUser(Save.OldKey);
    }
    if (Save.IsPeople && !IsAdminUser(Save.Key) && !sameKey(Save.Group, Save.OldGroup)) {
        const bool known = PermissionGroups().contains(Save.Group, Qt::CaseInsensitive);
        if (!known || !AssignableGroups(Save.UserLevel).contains(Save.Group, Qt::CaseInsensitive)) {
            return {QStringLiteral("Cannot Assign Group"),
                    QStringLiteral("You cannot assign the group '") + Save.Group
                        + QStringLiteral("': it is above your own access level.")};
        }
    }
    return {};
}

QString AdminGroupRepair(const QString& Key, const QString& Group)
{
    if (IsAdminUser(Key) && Group != QLatin1String("System")) {
        return QStringLiteral("System");
    }
    return QString();
}

TDeleteOffer DeleteOffer(bool IsPeople, const QString& Key, bool HasInactiveField, bool RowInactive)
{
    if (IsPeople && IsAdminUser(Key)) {
        return TDeleteOffer::Refuse;
    }
    if (!HasInactiveField || RowInactive) {
        return TDeleteOffer::PlainDelete;
    }
    return TDeleteOffer::InactiveOrDelete;
}

QStringList OutputFields(const QStringList& DataFields, const QStringList& HiddenByRules, bool IsPeople)
{
    QStringList fields;
    for (const QString& field : DataFields) {
        if (HiddenByRules.contains(field, Qt::CaseInsensitive)) {
            continue;
        }
        if (IsPeople && IsPrivatePeopleColumn(field)) {
            continue;
        }
        fields.append(field);
    }
    return fields;
}

QString AllValuesTitle(bool ShowInactive, const QString& TableLabel)
{
    return (ShowInactive ? QStringLiteral("All ") : QStringLiteral("All Active ")) + TableLabel;
}

bool OptionsEnabled(bool PersonInactive, int UserLevel, bool CanEdit)
{
    return !PersonInactive && UserLevel >= 0 && CanEdit;
}

QString TablePropsCaption(const QString& TableLabel, bool Popup)
{
    return TableLabel + (Popup ? QStringLiteral(" Table Properties...") : QStringLiteral(" &Table Properties..."));
}

QRect FitToScreen(const QRect& Frame, const QRect& Screen)
{
    QRect r = Frame;
    r.setWidth(std::min(r.width(), Screen.width()));
    if (r.right() > Screen.right()) {
        r.moveRight(Screen.right());
    }
    // The last row the window may use lies 5 pixels above the bottom.
    const int lastRow = Screen.bottom() - 5;
    if (r.bottom() > lastRow) {
        r.setBottom(std::max(r.top(), lastRow));
    }
    return r;
}

} // namespace kest::lookups
