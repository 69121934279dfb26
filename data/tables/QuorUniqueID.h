#pragma once
// Numbers the new records of one table: a new record takes the highest
// number in use plus one (or the lowest minus one), and a post that fails
// because another program took the same number in the meantime moves on to
// the next number and posts again.

#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;
class TField;
class TTable;

class TQuorUniqueID {
public:
    TQuorUniqueID();
    ~TQuorUniqueID();
    TQuorUniqueID(const TQuorUniqueID&) = delete;
    TQuorUniqueID& operator=(const TQuorUniqueID&) = delete;

    // How many times one post is tried again after a violation of the
    // numbered key before the violation is passed on.
    static constexpr int MaxRetries = 100;

    // The numbered table (not owned). Setting it takes over the table's
    // AfterOpen, BeforeInsert, AfterInsert and OnPostError events (and gives
    // those of a table set before back empty). The table must outlive this
    // object, or be replaced by null before it goes.
    TTable* Dataset() const { return dataset_; }
    void SetDataset(TTable* table);
    // Numbers downwards (minimum - 1) instead of upwards.
    bool NegativeID() const { return step_ < 0; }
    void SetNegativeID(bool v) { step_ = v ? -1 : 1; }
    int Step() const { return step_; }
    // The number the next inserted record gets.
    int NextID() const { return nextID_; }

    // Set before the table opens: the numbered field, the index that puts it
    // last (may be empty), and for numbering per parent record the field
    // holding the parent's key and the parent table (its first field is the key).
    QString IDFieldName;
    QString IDIndexName;
    QString MasterFieldName;
    TDataSet* MasterTable = nullptr;

    // The numbered field of the open table (null while closed).
    TField* IDField() const { return idField_; }

    // Called after the table opened, after the numbered field was found.
    std::function<void(TDataSet&)> AfterOpen;

    // Computes NextID for a record about to be inserted into the table.
    void ComputeNextID();

private:
    void hookEvents();
    void unhookEvents();
    void findIDField();
    bool isSqlDatabase() const;
    // Whether the key violation is one of the index that holds the numbered field.
    bool violatesNumberedKey(const class EDBEngineError& e) const;
    // The highest number in use (lowest when numbering downwards), among
    // the parent's records when master is given; 0 for none.
    int extremeInUse(const QVariant& master) const;

    TTable* dataset_ = nullptr;
    TField* idField_ = nullptr;
    int step_ = 1;
    int nextID_ = 0;
    int retries_ = 0;
};
