/*
 * Decides what the table-properties dialog may change and accept, working only on values given to
 * it. The constructor fixes the stored values, rights and People flag; the remaining methods are
 * const and compare the caller's current values with them. The access right is the base condition:
 * both label editing and OK build on it.
 */
#include "TablePropLogic.h"

#include "data/services/QuorPermission.h"
#include "data/tables/KestDB.h"

TTablePropLogic::TTablePropLogic(const QString& Name, const TTableProps& Stored, const TTableProps& Defaults,
                                 unsigned char Rights)
    : name_(Name), stored_(Stored), defaults_(Defaults), rights_(Rights),
      people_(Name.compare(tblPeople, Qt::CaseInsensitive) == 0)
{
}

bool TTablePropLogic::LabelsEditable() const
{
    return AccessEditable() && !people_;
}

bool TTablePropLogic::AccessEditable() const
{
    return (rights_ & TQuorPermission::EditRules) != 0;
}

bool TTablePropLogic::OKEnabled(const TTableProps& Now) const
{
    // Without the right nothing can have been changed on purpose.
    if (!AccessEditable() || Now.TableLabel.isEmpty() || Now.FieldLabel.isEmpty()) {
        return false;
    }
    // With "Rooms", "Room" and level 1 stored, changing just the level to 2 enables OK, while
    // typing "rooms" does not.
    return Now.AccessLevel != stored_.AccessLevel
        || Now.TableLabel.compare(stored_.TableLabel, Qt::CaseInsensitive) != 0
        || Now.FieldLabel.compare(stored_.FieldLabel, Qt::CaseInsensitive) != 0;
}

TTableProps TTablePropLogic::Defaults() const
{
    TTableProps d = defaults_;
    // Overrides whatever level the constructor was given, so Default selects Admin in every case.
    d.AccessLevel = 1;
    return d;
}

std::optional<TOtherTable> TTablePropLogic::FindClash(const QString& Label, const QList<TOtherTable>& Others) const
{
    const QString wanted = Label.trimmed();
    for (const TOtherTable& other : Others) {
        // Skipping by name lets a table keep a label equal to its own name.
        if (other.Name.compare(name_, Qt::CaseInsensitive) == 0) {
            continue;
        }
        // A label that reads as another table's name or label would leave
        // users unable to tell the two tables apart.
        if (other.Name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0
            || other.Label.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            return other;
        }
    }
    return std::nullopt;
}

QString TTablePropLogic::ClashText(const TOtherTable& Clash)
{
    return QStringLiteral("'") + Clash.Label + QStringLiteral("' has already been used for the '") + Clash.Name
        + QStringLiteral("' Table Label.") + QStringLiteral("\r\r") + QStringLiteral("You must select another Table Label.");
}
