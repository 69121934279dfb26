#pragma once
// The change history: every saved edit or deletion leaves one row in the
// change table with who changed what when, each changed field's old and new
// value text, and for changed memo fields an excerpt around the change.
// The caller writes the row in the transaction that saves the edit, so the
// edit and its row are stored together or not at all.

#include <QString>
#include <QStringList>
#include <memory>

class TDataSet;
class TField;
class TTable;
class TQuorUniqueID;

// The value text of a field as the change rows record it: empty for null,
// for 0 of a number, for False and for a zero date; Booleans give "1";
// dates and times their day number with "." as decimal point; memo texts
// with line ends made "\n".
void FieldValueText(const TField& Field, QString& Text);

// The memo difference block: a header line "Inf=" with eight items, then
// the excerpt around the change. Line ends of New and Old are made "\n"
// before they are compared; the block's lines end with "\r\n".
void MakeMemoDiff(const QString& New, const QString& Old, QString& Result, const QString& Text7,
                  const QString& Text8);

class TQuorChangeHistory {
public:
    TQuorChangeHistory();
    ~TQuorChangeHistory();
    TQuorChangeHistory(const TQuorChangeHistory&) = delete;
    TQuorChangeHistory& operator=(const TQuorChangeHistory&) = delete;

    // The change table (not owned). Set UniqueID's field and index names and
    // then call SetTabChange, so the numbering hooks the table.
    TTable* TabChange() const { return tabChange_; }
    void SetTabChange(TTable* table);
    // The user ID written into each row.
    QString LoginId;
    // The work request's target and its own target date (may be null): a
    // request with a target date logs the date in place of the target.
    TField* TargetField = nullptr;
    TField* TargetDateField = nullptr;
    // Numbers the change rows.
    TQuorUniqueID& UniqueID() { return *uniqueID_; }

    // Opens the change table when it is closed.
    void OpenTable();
    // FieldValueText, with the target rule above.
    void GetValueText(TField& Field, QString& Text);
    // Writes one change row for the data set's current record (see the .cpp).
    // OldValues: lines name "=" old value text (null: no old values).
    // NewValuesEmpty: a deletion, every new value is empty. A failure while
    // collecting the lines still writes the row; it is shown in the "Change
    // Log Error" box once no transaction is open (see ShowLogError).
    void LogChanges(int RecordID, const QStringList* OldValues, bool NewValuesEmpty, const QString& Text7,
                    const QString& Text8, const QString& Prefix, TDataSet& DataSet);

    // Posts the data set's edit or insert and writes its change row as one
    // change of the database (inside a transaction the caller runs, or one
    // of its own): both are stored or neither. On failure the data set is
    // back in its edit or insert state with the values the user entered,
    // and the error passes on. The change table must be on the same database.
    // RecordID 0 or less takes the request from the posted record's first
    // field, which a note or an attachment gets only as it is posted.
    void PostWithHistory(TTable& DataSet, int RecordID, const QStringList& OldValues, const QString& Prefix);
    // Deletes the current record and writes its change row, both or neither.
    void DeleteWithHistory(TTable& DataSet, int RecordID, const QString& Prefix);
    // Shows the "Change Log Error" box that a row write kept back because a
    // transaction was open; nothing when there is none. A caller that runs
    // the writes above inside its own transaction calls it after its commit
    // or rollback.
    void ShowLogError();

    // The old values of every field of the data set's current record, as
    // LogChanges takes them (recorded before an edit starts).
    QStringList RecordValues(TDataSet& DataSet);

private:
    void collectLines(const QStringList* OldValues, bool NewValuesEmpty, const QString& Text7, const QString& Text8,
                      const QString& Prefix, TDataSet& DataSet, QStringList& lines);
    void showErrorUnlessInTransaction();

    TTable* tabChange_ = nullptr;
    std::unique_ptr<TQuorUniqueID> uniqueID_;
    QString pendingError_;
};
