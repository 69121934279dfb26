/*
 * Keeps a list of groups and a copy of the current one's name, rights and level. Lookups go
 * through indexOf, which ignores letter case, and fall back to the first entry, so the list must
 * never be empty and its first group should be the one with the least rights.
 */
#include "QuorPermission.h"

#include "platform/sys/Exceptions.h"

TQuorPermission::TQuorPermission()
    : groups_{{QStringLiteral("Guest"), 0, -1},
              {QStringLiteral("User"), EditRecords, 0},
              {QStringLiteral("Admin"), EditRecords | EditTables, 1},
              {QStringLiteral("System"), EditRecords | EditTables | EditRules, 2}}
{
}

int TQuorPermission::indexOf(const QString& name) const
{
    for (int i = 0; i < groups_.size(); ++i) {
        if (groups_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    // AddGroup takes -1 as a free name; the other callers turn it into index 0.
    return -1;
}

void TQuorPermission::AddGroup(const QString& Name, unsigned char Rights, int Level)
{
    if (indexOf(Name) >= 0) {
        throw Exception(QStringLiteral("Groupname aleady Exists: ") + Name);
    }
    groups_.append({Name, Rights, Level});
}

int TQuorPermission::GetGroupLevel(const QString& Name) const
{
    const int i = indexOf(Name);
    return groups_[i >= 0 ? i : 0].level;
}

void TQuorPermission::SetGroup(const QString& Name)
{
    const int i = indexOf(Name);
    const Group& group = groups_[i >= 0 ? i : 0];
    groupName_ = group.name;
    rights_ = group.rights;
    level_ = group.level;
    // Runs last, so the handler sees the new name, rights and level together. It is called even
    // when the same group is selected again.
    if (OnChange) {
        OnChange(*this);
    }
}

QString TQuorPermission::GetRightsText() const
{
    QStringList texts;
    if (rights_ & EditRecords) {
        texts << QStringLiteral("Edit Records");
    }
    if (rights_ & EditTables) {
        texts << QStringLiteral("Edit Tables");
    }
    if (rights_ & EditRules) {
        texts << QStringLiteral("Edit Rules");
    }
    return texts.join(QStringLiteral(", "));
}

QStringList TQuorPermission::Groups() const
{
    QStringList names;
    for (const Group& group : groups_) {
        names << group.name;
    }
    return names;
}
