#pragma once
// The decisions of the notification editor without its widgets: its
// caption, which buttons work, and the check of the recipients on OK.

#include <QString>
#include <QStringList>

class TNotifyEditState {
public:
    // "Notification Properties - <subject>", or " - New" for no subject.
    static QString Caption(const QString& Subject);

    bool CanEdit = true;

    // What the dialog showed when it opened.
    void Load(const QString& Subject, const QString& Recipients, bool AddTitle);

    struct Buttons {
        bool Add = false;
        bool Modify = false;
        bool Remove = false;
        bool Clear = false;
        bool OK = false;
    };
    // FieldSelected: a field is chosen in the field list; Selected: a
    // condition line is chosen; Conditions: the number of conditions.
    Buttons Enabling(bool FieldSelected, bool Selected, int Conditions, bool ConditionsChanged,
                     const QString& Subject, const QString& Recipients, bool AddTitle) const;

    // The person entries of Recipients that are not among ValidNames, in
    // lower case. Entries are split at ";" and line breaks only (a name may
    // hold blanks); an address (with "@") and a role ("[...]") are not
    // checked; an entry with "=" is judged by what follows its first "=".
    static QStringList UnknownNames(const QString& Recipients, const QStringList& ValidNames);
    static QString UnknownCaption() { return QStringLiteral("Unknown Recipients"); }
    static QString UnknownText(const QStringList& Names);

    // Drag and drop between the field list and the condition outline.
    enum class DragPart { FieldList, Outline };
    struct Drop {
        enum Kind { None, AddCondition, RemoveCondition } Action = None;
        int Target = -1;   // AddCondition: the condition (from 0) offered to AND the new one with
    };
    // What dropping from Source on Target does. FieldSelected: a field is
    // chosen; ConditionSelected: a condition line is chosen; Line: the line
    // under the mouse (from 0), -1 below the lines; Count: the conditions.
    // A field dropped on the outline adds a condition offered as AND with
    // the line under the mouse, or the last one below them; a condition
    // dropped on the field list is removed. Moving lines within the outline
    // is the outline's own business.
    Drop DropFor(DragPart Source, DragPart Target, bool FieldSelected, bool ConditionSelected, int Line,
                 int Count) const;

private:
    QString subject_;
    QString recipients_;
    bool addTitle_ = true;
};
