#pragma once
// The decisions of the work-request layout dialog, without widgets: which
// fields sit in which of the four columns, what is still available, what
// each button may do, the layout text stored for everyone and the checks
// that keep every required field on the form.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One field the layout may place, as the dialog lists it.
struct TLayoutField {
    enum Kind { Other, SmallInt, Float, DateTime };
    QString Name;       // the field's name in the work-request table
    QString Caption;    // display label, with "/" and the pair's label when paired
    Kind Type = Other;
    QString PairLabel;  // display label of the paired field, empty without a pair
};

// What the example below the lists shows for a field.
struct TLayoutExample {
    bool CheckBox = false;   // a check box captioned Label instead of the edits
    QString Label;
    QString Text1;
    QString Label2;          // the pair's label, empty without a pair
    QString Text2;
    bool DateButton = false;
    int Width1 = 130;
};

class TCustWorkLogic {
public:
    static constexpr int ColumnCount = 4;

    // Fields: the layout fields the work-request table has; IsRequired: whether
    // a field (by name) may be required by the table's rules.
    TCustWorkLogic(QList<TLayoutField> Fields, std::function<bool(const QString&)> IsRequired);

    // Fills the columns from four column lines (names split at blanks, ";" and
    // line breaks; unknown and repeated names dropped) and lists the rest as
    // available, sorted by caption.
    void Fill(const QStringList& Lines);
    // The default layout in place of the working copy; a required field on
    // the form that the default lacks stays, at the end of its column.
    void SetDefault(const QStringList& DefaultLines);

    // Field names of a column, top to bottom; available fields, sorted.
    const QStringList& Column(int Index) const { return columns_[Index]; }
    const QStringList& Available() const { return available_; }
    const TLayoutField* Field(const QString& Name) const;

    // Each column's names joined by ";", each followed by "\r\n", lower case.
    QString LayoutText() const;
    // The four lines the layout text stores.
    QStringList Lines() const;
    // Whether the layout differs from the stored column lines.
    bool IsChanged(const QStringList& StoredLines) const;

    // ---- enabling; Index is the selected entry of the column, -1 for none ----
    static bool CanRemove(int Count, int Index) { return Index >= 0 && Count > 1; }
    static bool CanMoveUp(int Count, int Index) { return Count > 1 && Index > 0; }
    static bool CanMoveDown(int Count, int Index) { return Count > 1 && Index >= 0 && Index < Count - 1; }
    static bool CanMove(int Count, int Index) { return Count > 1 && Index >= 0; }

    // The column choices offered for a field: the columns other than Current
    // (-1 when the field is being added).
    static QList<int> ColumnChoices(int Current);

    // Adds an available field at the end of Column; false when it is not available.
    bool Add(const QString& Name, int Column);
    // Moves entry Index of From to the end of To; false when the column would be left empty.
    bool Move(int From, int Index, int To);
    enum class RemoveResult { Removed, Required, LastField, NoEntry };
    // Puts entry Index of Column back among the available fields, unless it
    // may be required or is the column's last field.
    RemoveResult Remove(int Column, int Index);
    // Moves entry Index of Column by Delta places; false at either end.
    bool MoveItem(int Column, int Index, int Delta);

    // The required fields (of those the dialog knows) that are not on the
    // form, by caption; Apply refuses while any is listed.
    QStringList MissingRequired() const;

    TLayoutExample Example(const QString& Name) const;

private:
    int columnOf(const QString& name) const;
    void sortAvailable();

    QList<TLayoutField> fields_;
    std::function<bool(const QString&)> isRequired_;
    QStringList columns_[ColumnCount];
    QStringList available_;
};
