#pragma once
// The decisions of the table-properties dialog, without widgets: which
// inputs may be changed, when OK may be pressed, what Default gives, and
// whether a new table label clashes with another lookup table.

#include <QList>
#include <QString>
#include <optional>

// The three values the dialog edits.
struct TTableProps {
    QString TableLabel;
    QString FieldLabel;
    int AccessLevel = 1;   // 0 User, 1 Admin, 2 System
};

// Another lookup table, as the clash check sees it.
struct TOtherTable {
    QString Name;
    QString Label;
};

class TTablePropLogic {
public:
    // Name: the edited table's name; Stored: its values now; Defaults: its
    // default labels (the access level of Defaults is not used); Rights:
    // the user's rights bits.
    TTablePropLogic(const QString& Name, const TTableProps& Stored, const TTableProps& Defaults,
                    unsigned char Rights);

    // The People table keeps its labels; only its access level changes.
    bool IsPeople() const { return people_; }
    // The labels and Default: only with the edit-rules right, never for People.
    bool LabelsEditable() const;
    // The access level: only with the edit-rules right.
    bool AccessEditable() const;
    // Both labels non-empty and something differs from the stored values
    // (labels compared without regard to case), and the user may change it.
    bool OKEnabled(const TTableProps& Now) const;
    // The default labels with the Admin access level.
    TTableProps Defaults() const;

    // The first of Others (this table itself skipped) whose name or label
    // equals Label, ignoring case and outer blanks; none when Label is free.
    std::optional<TOtherTable> FindClash(const QString& Label, const QList<TOtherTable>& Others) const;
    // The text of the "Duplicate Table Name" box for a clash.
    static QString ClashText(const TOtherTable& Clash);

    QString Name() const { return name_; }
    const TTableProps& Stored() const { return stored_; }

private:
    QString name_;
    TTableProps stored_;
    TTableProps defaults_;
    unsigned char rights_;
    bool people_;
};
