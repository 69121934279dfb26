/*
 * Decides, from values the editor passes in, which buttons work, which recipients are unknown and
 * what a drop does. Load records the subject, recipients and title flag at opening, and Enabling
 * compares the current ones with them, so Load has to run before the OK state means anything.
 * DropFor only names an action and a target line; carrying it out is left to the caller.
 */
#include "NotifyEditState.h"

#include "data/services/GeneralUtils.h"

QString TNotifyEditState::Caption(const QString& Subject)
{
    return QStringLiteral("Notification Properties - ") + (Subject.isEmpty() ? QStringLiteral("New") : Subject);
}

void TNotifyEditState::Load(const QString& Subject, const QString& Recipients, bool AddTitle)
{
    subject_ = Subject;
    recipients_ = Recipients;
    addTitle_ = AddTitle;
}

TNotifyEditState::Buttons TNotifyEditState::Enabling(bool FieldSelected, bool Selected, int Conditions,
                                                     bool ConditionsChanged, const QString& Subject,
                                                     const QString& Recipients, bool AddTitle) const
{
    Buttons b;
    b.Add = FieldSelected && CanEdit;
    b.Modify = Selected && CanEdit;
    b.Remove = b.Modify;
    b.Clear = Conditions > 0 && CanEdit;
    const bool changed =
        ConditionsChanged || Subject != subject_ || Recipients != recipients_ || AddTitle != addTitle_;
    // Typing something and undoing it disables OK again, whereas ConditionsChanged is taken as the
    // caller gives it. Recipients made up of blanks count as none.
    b.OK = Conditions > 0 && !Subject.isEmpty() && !Recipients.trimmed().isEmpty() && CanEdit && changed;
    return b;
}

QStringList TNotifyEditState::UnknownNames(const QString& Recipients, const QStringList& ValidNames)
{
    QStringList entries;
    SplitAddresses(entries, Recipients);
    QStringList unknown;
    for (const QString& raw : std::as_const(entries)) {
        const QString entry = raw.trimmed();
        // Tested on the whole entry before any "=" is looked for, so an entry with an address
        // after its "=" is skipped too.
        if (entry.isEmpty() || entry.startsWith(u'[') || entry.contains(u'@')) {
            continue;
        }
        const qsizetype eq = entry.indexOf(u'=');
        // "Lead = Ann" is checked as "Ann", and "a=b=c" as "b=c".
        const QString name = eq >= 0 ? entry.mid(eq + 1).trimmed() : entry;
        if (!ValidNames.contains(name, Qt::CaseInsensitive)) {
            unknown.append(name.toLower());
        }
    }
    return unknown;
}

QString TNotifyEditState::UnknownText(const QStringList& Names)
{
    return QStringLiteral("The following names are not valid users:\n\n") + Names.join(QStringLiteral(", ")) +
           QStringLiteral("\n\nThese users cannot be included.\n\n");
}

TNotifyEditState::Drop TNotifyEditState::DropFor(DragPart Source, DragPart Target, bool FieldSelected,
                                                 bool ConditionSelected, int Line, int Count) const
{
    Drop d;
    if (!CanEdit || Source == Target) {
        return d;
    }
    if (Source == DragPart::FieldList && FieldSelected) {
        d.Action = Drop::AddCondition;
        d.Target = Line >= 0 && Line < Count ? Line : Count - 1;
    } else if (Source == DragPart::Outline && ConditionSelected) {
        d.Action = Drop::RemoveCondition;
    }
    return d;
}
