#pragma once
// The user groups with their rights and levels, and the group of the user
// who is logged in. The log-in sets the group; every place that allows an
// edit asks Rights() and Level().

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TQuorPermission {
public:
    // Rights bits.
    enum : unsigned char { EditRecords = 1, EditTables = 2, EditRules = 4 };

    // Holds the built-in groups Guest, User, Admin and System; no group is
    // current yet (empty name, Rights 0, Level 0).
    TQuorPermission();

    // Appends a group. Throws Exception "Groupname aleady Exists: " + Name
    // when a group of that name (in any letter case) is already there.
    void AddGroup(const QString& Name, unsigned char Rights, int Level);
    // The level of the named group; an unknown name gives the first group's.
    // The current group does not change.
    int GetGroupLevel(const QString& Name) const;
    // Makes the named group current (an unknown name selects the first
    // group), then calls OnChange.
    void SetGroup(const QString& Name);
    // The current rights as "Edit Records, Edit Tables, Edit Rules" (only
    // the bits that are set); empty for none.
    QString GetRightsText() const;

    // The current group's name as spelled in the list, its rights and level.
    QString GroupName() const { return groupName_; }
    unsigned char Rights() const { return rights_; }
    int Level() const { return level_; }

    // The group names in order.
    QStringList Groups() const;

    // Called after every SetGroup.
    std::function<void(TQuorPermission& Sender)> OnChange;

private:
    struct Group {
        QString name;
        unsigned char rights;
        int level;
    };
    int indexOf(const QString& name) const;

    QList<Group> groups_;
    QString groupName_;
    unsigned char rights_ = 0;
    int level_ = 0;
};
