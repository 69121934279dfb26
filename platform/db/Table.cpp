/*
 * Runs a dataset over one database table through a TableCursor. Opening reads the table's
 * description from the catalogue, attaches to the database, takes the locks object and sets the
 * order; closing gives these up. Key searches, ranges and the master link turn field values into
 * keys for the cursor, then bring the dataset to the cursor's row with resync or First. An edit
 * locks its record before reading it again, and the lock lasts until the post or cancel. Catalogue
 * changes go through changeCounted, which commits them together with the notice of the change.
 */
#include "Table.h"

#include "Catalogue.h"
#include "DBErrors.h"
#include "Database.h"
#include "Field.h"
#include "LockFiles.h"
#include "MasterLink.h"
#include "Savepoint.h"
#include "Session.h"
#include "TableCursor.h"

using namespace kest::db;

namespace {

// Runs a catalogue change and counts it as a change of the tables, in one
// transaction, so that other programs' watchers hear of it when it commits.
void changeCounted(TDatabase& db, const QStringList& tables, const std::function<void()>& change)
{
    Connection& c = db.connection();
    c.releaseStreams();
    // An exception from change() skips both the notes and the commit, so a change that failed is
    // not counted.
    Savepoint together(c);
    change();
    for (const QString& t : tables) {
        c.noteTableChange(Catalogue::baseName(t));
    }
    together.commit();
}

} // namespace

TTable::TTable() = default;

TTable::~TTable()
{
    // Closing cannot be left to the base destructor: by then virtual calls no longer reach this
    // class's InternalClose, which gives up the locks and the attachment.
    try {
        Close();
    } catch (...) {
        // A table going away cannot report anything.
    }
    masterLink_.reset();
}

void TTable::checkClosedFor(const char* what) const
{
    if (Active()) {
        DatabaseError(QStringLiteral("Cannot %1 on an open dataset").arg(QLatin1String(what)));
    }
}

void TTable::SetDatabaseName(const QString& name)
{
    checkClosedFor("change the database");
    databaseName_ = name;
}

void TTable::SetTableName(const QString& name)
{
    checkClosedFor("change the table name");
    tableName_ = name;
    // Both lists described the table of the former name. Definitions meant for CreateTable must
    // therefore be filled in after the name is set, or they are lost here.
    fieldDefs_.Clear();
    indexDefs_.Clear();
}

void TTable::SetReadOnly(bool v)
{
    checkClosedFor("change read-only");
    readOnly_ = v;
}

void TTable::SetExclusive(bool v)
{
    checkClosedFor("change exclusive use");
    exclusive_ = v;
}

TDatabase* TTable::Database() const
{
    return Session().OpenDatabase(databaseName_);
}

bool TTable::CanModify() const
{
    return Active() && !readOnly_;
}

// ---------------------------------------------------------------- open, close

void TTable::InternalOpen()
{
    db_ = Database();
    info_ = db_->catalogue().table(tableName_, Catalogue::Check::Heard);
    // Taken before the use of the table is asked for, so that the check after the first read
    // covers a structure change made between this point and the granting of the use.
    const qint64 checkedAt = db_->catalogue().version();
    // Refilled in the order of info_->fields, so a field's index is the same in both lists.
    // Locate, the page reads and InternalPost count on this when they hand the cursor indexes or
    // values found through fieldDefs_.
    fieldDefs_.Clear();
    for (int i = 0; i < info_->fields.Count(); ++i) {
        const TFieldDef& d = info_->fields.Items(i);
        fieldDefs_.Add(d.Name(), d.DataType(), d.Size(), d.Required());
    }
    indexDefs_ = info_->indexes;
    db_->attach(this, info_->name, exclusive_);
    auto cursor = std::make_unique<TableCursor>(db_->connection(), info_);
    // The local pointer still owns the cursor here; applyOrder and the anchor spacing only need to
    // reach it. Ownership moves on in setCursor below. If opening fails first, the cursor dies
    // with the local, which is why the catch clears this pointer.
    tableCursor_ = cursor.get();
    applyAnchorSpacing();
    try {
        // Where the server keeps the use, it travels with the first page's
        // read, and the answer is taken right after that read. A program
        // that changes a table's structure holds it exclusively; one that
        // did so just before the use was granted is heard of by then, and
        // the page read with the old structure is not used.
        locks_ = db_->connection().serverLocks(info_->name, exclusive_, true);
        if (locks_) {
            // The callback runs later, at the first read, and holds the locks by a bare pointer,
            // so locks_ must stay in place until then. The name is copied, which leaves the
            // message independent of info_.
            tableCursor_->afterFirstRead([locks = locks_.get(), &c = db_->connection(), checkedAt, name = info_->name] {
                locks->settleUse();
                if (c.structureChangedSince(checkedAt)) {
                    throw EDBEngineError(errc::StructureChanged,
                                         QStringLiteral("The table's structure was changed while it was opened.\nTable: %1").arg(name));
                }
            });
        } else {
            locks_ = db_->openTableLocks(info_->name, exclusive_);
        }
        // Kept inside the try because an unknown index or field name throws here, when the table
        // is already attached and its locks are taken.
        applyOrder();
    } catch (...) {
        locks_.reset();
        db_->detach(this);
        tableCursor_ = nullptr;
        throw;
    }
    setCursor(std::move(cursor));
    // This must follow applyOrder, as masterKey checks the number of master fields against the
    // index fields set there. The one key serves as both start and end, which keeps the detail to
    // the records that match the master.
    if (masterLink_ && masterLink_->Active()) {
        const QVariantList key = masterKey();
        tableCursor_->setRange(key, key);
    }
}

QVariantList TTable::masterKey() const
{
    QVariantList key;
    TDataSet* master = masterLink_ ? masterLink_->DataSet() : nullptr;
    if (master == nullptr || !master->Active()) {
        return key;
    }
    // Master fields pair with index fields by position, not by name: with "A;B" the master's A is
    // matched to the first index field and B to the second. Fewer names than index fields make a
    // partial key; more are an error.
    const QStringList names = splitFieldNames(masterFields_);
    if (names.size() > IndexFieldCount()) {
        DatabaseError(QStringLiteral("%1: more master fields than index fields").arg(tableName_));
    }
    for (const QString& n : names) {
        key.append(master->FieldByName(n)->Value());
    }
    return key;
}

void TTable::InternalClose()
{
    // The cursor is only borrowed through this pointer, so it is cleared and not deleted.
    tableCursor_ = nullptr;
    locks_.reset();
    if (db_ != nullptr) {
        db_->detach(this);
    }
    info_.reset();
}

void TTable::UpdateFieldDefs()
{
    auto info = Database()->catalogue().table(tableName_);
    fieldDefs_.Clear();
    for (int i = 0; i < info->fields.Count(); ++i) {
        const TFieldDef& d = info->fields.Items(i);
        fieldDefs_.Add(d.Name(), d.DataType(), d.Size(), d.Required());
    }
}

void TTable::UpdateIndexDefs()
{
    indexDefs_ = Database()->catalogue().table(tableName_)->indexes;
}

// ---------------------------------------------------------------- index order

void TTable::applyOrder()
{
    QStringList fields;
    bool descending = false;
    bool caseInsensitive = false;
    // Field names win over an index name, and without either the primary index is used. Only a
    // declared index brings its descending and case options: fields given by name are ordered
    // ascending and with regard to case. A table with none of these gets an empty order.
    if (!indexFieldNames_.isEmpty()) {
        fields = splitFieldNames(indexFieldNames_);
    } else {
        const TIndexDef* def = nullptr;
        if (!indexName_.isEmpty()) {
            const int i = info_->indexes.IndexOf(indexName_);
            if (i < 0) {
                throw EDBEngineError(errc::IndexNotFound,
                                     QStringLiteral("Index does not exist.\nTable: %1\nIndex: %2").arg(info_->name, indexName_));
            }
            def = &info_->indexes.Items(i);
        } else {
            def = info_->primary();
        }
        if (def != nullptr) {
            fields = def->FieldList();
            descending = def->Options() & ixDescending;
            caseInsensitive = def->Options() & ixCaseInsensitive;
        }
    }
    QVector<OrderColumn> order;
    for (const QString& f : fields) {
        const int i = info_->fields.IndexOf(f);
        if (i < 0) {
            throw EDBEngineError(errc::FieldNotFound, QStringLiteral("Field '%1' not found").arg(f));
        }
        const TFieldDef& def = info_->fields.Items(i);
        // The case option is declared for the whole index but means something for text only. In a
        // case-insensitive index on a string and an integer, just the string's column gets the
        // flag.
        const bool text = def.DataType() == ftString || def.DataType() == ftMemo;
        order.append(OrderColumn{def.Name(), i, descending, caseInsensitive && text});
    }
    // Set only once every name has been found, so a missing field leaves the former order fields
    // in place.
    orderFields_ = fields;
    tableCursor_->setAlphabeticalText(alphabeticalText_);
    tableCursor_->setOrder(order);
}

void TTable::switchIndex(const std::function<void()>& change)
{
    // On a closed table the new setting is just stored; InternalOpen applies it.
    if (!Active()) {
        change();
        return;
    }
    // The current record stays current; a range set on the old order ends
    // (a detail keeps following its master).
    CheckBrowseMode();
    // The place has to be noted before change() and applyOrder, since setting the order is what
    // may move the cursor off it.
    const TBookmark here = tableCursor_->bookmark();
    const auto savedName = indexName_;
    const auto savedFields = indexFieldNames_;
    change();
    // When the new order cannot be applied, the former index names are put back and applied again
    // before the error goes on, so the open table is not left with names that do not match its
    // order.
    try {
        applyOrder();
    } catch (...) {
        indexName_ = savedName;
        indexFieldNames_ = savedFields;
        applyOrder();
        throw;
    }
    if (masterLink_ && masterLink_->Active()) {
        masterChanged();
        return;
    }
    const bool hadRange = tableCursor_->hasRange();
    if (hadRange) {
        tableCursor_->clearRange();
    }
    // With a bookmark, the first record is used only if the bookmarked one cannot be found.
    // Without one there was no current row: if a range was set, its end may bring rows into view,
    // so the cursor goes to the first; with no range there is nothing to move to.
    if (here.isEmpty() ? hadRange : !tableCursor_->gotoBookmark(here)) {
        tableCursor_->first();
    }
    bof_ = eof_ = !tableCursor_->hasRow();
    resync();
}

void TTable::SetIndexName(const QString& name)
{
    // The two settings exclude each other. applyOrder looks at the field names first, so a name
    // set here would have no effect if they were not cleared.
    switchIndex([&] {
        indexName_ = name;
        indexFieldNames_.clear();
    });
}

void TTable::SetIndexFieldNames(const QString& names)
{
    switchIndex([&] {
        indexFieldNames_ = names;
        indexName_.clear();
    });
}

void TTable::SetAlphabeticalText(bool on)
{
    if (on == alphabeticalText_) {
        return;
    }
    switchIndex([&] { alphabeticalText_ = on; });
}

int TTable::IndexFieldCount() const
{
    return int(orderFields_.size());
}

TField* TTable::IndexFields(int index) const
{
    return FieldByName(orderFields_.at(index));
}

const QVector<kest::db::OrderColumn>& TTable::IndexOrder() const
{
    checkActive();
    return tableCursor_->order();
}

void TTable::GetIndexNames(QStringList& list)
{
    if (!Active()) {
        UpdateIndexDefs();
    }
    list.clear();
    for (int i = 0; i < indexDefs_.Count(); ++i) {
        // An index without a name, which InternalPost reports as "Primary", is left out: an empty
        // name could not select it, as that already means the default order.
        if (!indexDefs_.Items(i).Name().isEmpty()) {
            list.append(indexDefs_.Items(i).Name());
        }
    }
}

// ---------------------------------------------------------------- keys and ranges

QVariantList TTable::keyValues(KeyKind kind) const
{
    const KeyBuffer& k = const_cast<TTable*>(this)->keyBuffer(kind);
    QVariantList values;
    // For an index of three fields with the first and third assigned, a KeyFieldCount of 0 stops
    // at the second and gives one value. A KeyFieldCount of 2 gives two values, the unassigned one
    // as it stands in the buffer, and 5 is cut to three.
    int count = keyFieldCount_ > 0 ? std::min(keyFieldCount_, IndexFieldCount()) : IndexFieldCount();
    for (int i = 0; i < count; ++i) {
        const int slot = fieldDefs_.IndexOf(orderFields_[i]);
        if (keyFieldCount_ == 0 && !k.assigned.value(slot)) {
            break;
        }
        values.append(k.values.value(slot));
    }
    return values;
}

void TTable::SetKey()
{
    beginKey(kkKey, true);
}

void TTable::EditKey()
{
    beginKey(kkKey, false);
}

bool TTable::GotoKey()
{
    CheckBrowseMode();
    const QVariantList key = keyValues(kkKey);
    if (key.isEmpty()) {
        DatabaseError(QStringLiteral("No key values assigned"));
    }
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    // When no record matches, the bof and eof flags and the shown record stay as they were, and
    // AfterScroll is not called although BeforeScroll has been.
    const bool found = tableCursor_->findKey(key, false);
    if (found) {
        bof_ = eof_ = false;
        resync();
        if (AfterScroll) {
            AfterScroll(*this);
        }
    }
    return found;
}

void TTable::GotoNearest()
{
    CheckBrowseMode();
    const QVariantList key = keyValues(kkKey);
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    // The result is not needed: the search settles for a near record, and hasRow() below tells
    // whether there is one at all. Unlike in GotoKey, an empty key is let through.
    tableCursor_->findKey(key, true);
    bof_ = eof_ = !tableCursor_->hasRow();
    resync();
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

bool TTable::FindKey(const QVariantList& keyValues)
{
    checkActive();
    // Surplus values are an error here because an exact match on them is impossible; FindNearest
    // and SetRange ignore them instead.
    if (keyValues.size() > IndexFieldCount()) {
        DatabaseError(QStringLiteral("Too many key values for the index of %1").arg(tableName_));
    }
    // From here SetValue on the index fields fills the key buffer, not the record, and GotoKey
    // then reads the key from that buffer.
    SetKey();
    for (int i = 0; i < keyValues.size(); ++i) {
        IndexFields(i)->SetValue(keyValues[i]);
    }
    return GotoKey();
}

void TTable::FindNearest(const QVariantList& keyValues)
{
    checkActive();
    SetKey();
    for (int i = 0; i < keyValues.size() && i < IndexFieldCount(); ++i) {
        IndexFields(i)->SetValue(keyValues[i]);
    }
    GotoNearest();
}

void TTable::SetRangeStart()
{
    beginKey(kkRangeStart, true);
}

void TTable::SetRangeEnd()
{
    beginKey(kkRangeEnd, true);
}

void TTable::EditRangeStart()
{
    beginKey(kkRangeStart, false);
}

void TTable::EditRangeEnd()
{
    beginKey(kkRangeEnd, false);
}

void TTable::ApplyRange()
{
    checkActive();
    CheckBrowseMode();
    // Both ends go through keyValues, so KeyFieldCount and the stop at the first unassigned field
    // hold for each end separately; the two keys may differ in length.
    tableCursor_->setRange(keyValues(kkRangeStart), keyValues(kkRangeEnd));
    First();
}

void TTable::CancelRange()
{
    checkActive();
    CheckBrowseMode();
    tableCursor_->clearRange();
    First();
}

void TTable::SetRange(const QVariantList& startValues, const QVariantList& endValues)
{
    checkActive();
    SetRangeStart();
    for (int i = 0; i < startValues.size() && i < IndexFieldCount(); ++i) {
        IndexFields(i)->SetValue(startValues[i]);
    }
    // The start values must all be set before this call, because SetValue writes to whichever key
    // buffer was begun last.
    SetRangeEnd();
    for (int i = 0; i < endValues.size() && i < IndexFieldCount(); ++i) {
        IndexFields(i)->SetValue(endValues[i]);
    }
    ApplyRange();
}

// ---------------------------------------------------------------- master/detail

void TTable::SetMasterSource(TDataSource* source)
{
    masterSource_ = source;
    if (!masterLink_) {
        masterLink_ = std::make_unique<MasterLink>(*this);
    }
    // The names are set before the source, so that the link already has them when connecting it
    // leads to a change of master.
    masterLink_->setFieldNames(splitFieldNames(masterFields_));
    masterLink_->SetDataSource(source);
}

void TTable::SetMasterFields(const QString& fields)
{
    masterFields_ = fields;
    if (masterLink_) {
        masterLink_->setFieldNames(splitFieldNames(fields));
        masterChanged();
    }
}

void TTable::masterChanged()
{
    if (!Active() || !masterLink_) {
        return;
    }
    CheckBrowseMode();
    const QVariantList key = masterKey();
    // The key is empty when the master is closed or no master fields are named. The detail then
    // shows all its records, not none.
    if (key.isEmpty()) {
        tableCursor_->clearRange();
    } else {
        tableCursor_->setRange(key, key);
    }
    First();
}

// ---------------------------------------------------------------- locate

QVector<int> TTable::fieldIndexes(const QStringList& names) const
{
    QVector<int> out;
    for (const QString& n : names) {
        // An unknown name stays in the list as -1, which keeps the positions in step with the
        // names. Callers must check for it before using the indexes.
        out.append(fieldDefs_.IndexOf(n));
    }
    return out;
}

bool TTable::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    checkActive();
    const QStringList names = splitFieldNames(keyFields);
    const QVector<int> indexes = fieldIndexes(names);
    if (indexes.contains(-1)) {
        // A calculated field: only a walk over the records can compare it.
        return TDataSet::Locate(keyFields, keyValues, options);
    }
    CheckBrowseMode();
    // A single value may be given bare: for one field, 5 is treated as the list {5}. Two fields
    // need a list of exactly two values, or the check below throws.
    const QVariantList raw = keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QVariantList{keyValues};
    if (raw.size() != names.size()) {
        DatabaseError(QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(raw.size()));
    }
    QVariantList values;
    for (int i = 0; i < names.size(); ++i) {
        TField* f = FieldByName(names[i]);
        const bool text = f->DataType() == ftString || f->DataType() == ftMemo;
        // Empty text is looked for as null. Other text is passed on as a string, and values for
        // the remaining types are first coerced by their field.
        values.append(text ? (raw[i].toString().isEmpty() ? QVariant() : QVariant(raw[i].toString())) : f->Coerce(raw[i]));
    }
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    const bool found = tableCursor_->locate(indexes, values, options);
    if (found) {
        bof_ = eof_ = false;
        resync();
        if (AfterScroll) {
            AfterScroll(*this);
        }
    }
    return found;
}

void TTable::readAhead(const QString& fieldName, const QVector<qint64>& values)
{
    checkActive();
    const int field = fieldDefs_.IndexOf(fieldName);
    if (field < 0 || !isIntegerType(fieldDefs_.Items(field).DataType())) {
        DatabaseError(QStringLiteral("Read ahead: %1 is not an integer field").arg(fieldName));
    }
    tableCursor_->readAhead(field, values);
}

std::vector<bool> TTable::fieldsRead(const QStringList& Fields) const
{
    std::vector<bool> read;
    if (Fields.isEmpty()) {
        return read;
    }
    read.assign(size_t(fieldDefs_.Count()), false);
    for (const QString& name : Fields) {
        // Names that are not stored fields are passed over. Of four fields, naming only the second
        // gives false, true, false, false. If no name is known the flags are all false, which is
        // not the same as the empty list that stands for every field.
        if (const int field = fieldDefs_.IndexOf(name); field >= 0) {
            read[size_t(field)] = true;
        }
    }
    return read;
}

void TTable::SetAnchorSpacing(int Rows)
{
    anchorSpacing_ = std::max(Rows, 0);
    applyAnchorSpacing();
}

void TTable::applyAnchorSpacing()
{
    // On a closed table there is no cursor yet; the spacing is kept in anchorSpacing_ and
    // InternalOpen hands it over.
    if (tableCursor_ != nullptr) {
        tableCursor_->setAnchorSpacing(cursorKeepsAnchors() ? anchorSpacing_ : 0);
    }
}

int TTable::ReadRecords(int RecNo, int Count, const RecordVisitor& Visit, const QStringList& Fields)
{
    checkActive();
    return tableCursor_->readRows(RecNo, Count, Visit, fieldsRead(Fields));
}

QVector<qint64> TTable::RecordsAhead(int Count, const QStringList& Fields)
{
    if (const kest::db::Statement* page = pageRow()) {
        // A page read's rows after the one shown, as far as its statement
        // holds them already: the read gives them in that order.
        const QVector<int> fields = fieldIndexes(Fields);
        if (fields.contains(-1)) {
            return {};
        }
        QVector<qint64> values;
        // Fewer rows than asked for may come back. With a Count of 10, three rows held and two
        // fields, the result has six values, row after row. Statement columns count from 1, hence
        // f + 1 below.
        const int held = std::min(Count, page->rowsHeldAhead());
        values.reserve(qsizetype(held) * fields.size());
        for (int ahead = 1; ahead <= held; ++ahead) {
            for (int f : fields) {
                values.append(page->int64Ahead(ahead, f + 1));
            }
        }
        return values;
    }
    // Browsing, or working out the current record's calculated fields
    // while browsing (an edit's record is not the cursor's).
    const bool browsing = State() == dsBrowse || (State() == dsCalcFields && !Modified());
    // The dataset must also be showing this very cursor: with another one set, the rows ahead of
    // tableCursor_ would not be those the walk will meet.
    if (!browsing || tableCursor_ == nullptr || cursor() != tableCursor_) {
        return {};
    }
    const QVector<int> fields = fieldIndexes(Fields);
    if (fields.contains(-1)) {
        return {};
    }
    return tableCursor_->rowsAhead(Count, fields);
}

int TTable::ReadRecordsWhereIn(const QString& FieldName, const QVector<qint64>& Values, const RecordVisitor& Visit,
                               const QStringList& Fields)
{
    checkActive();
    const int field = fieldDefs_.IndexOf(FieldName);
    if (field < 0 || !isIntegerType(fieldDefs_.Items(field).DataType())) {
        DatabaseError(QStringLiteral("Read records: %1 is not an integer field").arg(FieldName));
    }
    return tableCursor_->readRowsWhereIn(field, Values, Visit, fieldsRead(Fields));
}

void TTable::dropReadAhead()
{
    if (tableCursor_ != nullptr) {
        tableCursor_->dropReadAhead();
    }
}

// ---------------------------------------------------------------- writes

void TTable::InternalEdit()
{
    // Lock first, then read: the values edited are then the ones no other
    // program can change until this edit ends.
    try {
        locks_->lockRowAndRead(tableCursor_->rowId(), [this] { tableCursor_->rereadCurrent(); });
    } catch (...) {
        // The lock may already be held when the reading fails, and no edit follows that would
        // release it.
        locks_->unlockAll();
        throw;
    }
}

void TTable::InternalCancel()
{
    locks_->unlockAll();
}

QList<LockHolder> TTable::LockHolders()
{
    return Database()->lockHolders(Active() ? info_->name : tableName_);
}

void TTable::InternalPost()
{
    db_->connection().releaseStreams();
    QVector<QVariant> values = recordValues();
    try {
        if (State() == dsInsert) {
            Connection& c = db_->connection();
            Savepoint sp(c);
            for (int i = 0; i < fieldDefs_.Count(); ++i) {
                // A number is drawn only where the caller left the field empty; a given value is
                // kept. It goes into the local copy of the values, and the savepoint spans both
                // the drawing and the insert.
                if (fieldDefs_.Items(i).DataType() == ftAutoInc && !values[i].isValid()) {
                    values[i] = int(db_->catalogue().nextAutoInc(info_->name, fieldDefs_.Items(i).Name()));
                }
            }
            // Nothing else is written with the record: a driver may commit
            // it in the insert's own trip.
            c.commitsWithNextWrite(info_->name);
            tableCursor_->insertRow(values);
            sp.commit();
        } else {
            // The record lock may travel with the post's commit; what the
            // driver did not release with it is released after.
            locks_->unlockAtCommit(true);
            try {
                tableCursor_->updateRow(oldValues(), values);
            } catch (...) {
                // A failed update must not lose the lock, so its release at commit is called off.
                // unlockAll is skipped by the rethrow, and the lock is held until a later post or
                // a cancel.
                locks_->unlockAtCommit(false);
                throw;
            }
            locks_->unlockAll();
        }
    } catch (EDBEngineError& e) {
        // Other errors pass through as they are; only a repeated key is worth translating into the
        // name of an index.
        if (e.ErrorCode() != errc::KeyViolation) {
            throw;
        }
        // Name the index whose key the record repeats.
        const QStringList cols = db_->connection().keyViolationColumns(e.NativeMessage);
        QString index = QStringLiteral("(unknown)");
        for (int i = 0; i < info_->indexes.Count(); ++i) {
            const QStringList f = info_->indexes.Items(i).FieldList();
            // The sizes are compared first so that cols[j] stays in bounds. Columns must agree in
            // order as well, without regard to case: a violation on (a, b) names an index on "A;B"
            // but not one on "B;A". The first match is taken, and without one the index stays
            // "(unknown)".
            bool same = f.size() == cols.size();
            for (int j = 0; same && j < f.size(); ++j) {
                same = f[j].compare(cols[j], Qt::CaseInsensitive) == 0;
            }
            if (same) {
                index = info_->indexes.Items(i).Name().isEmpty() ? QStringLiteral("Primary") : info_->indexes.Items(i).Name();
                break;
            }
        }
        EDBEngineError named(errc::KeyViolation, QStringLiteral("Key violation.\nTable: %1\nIndex: %2").arg(info_->name, index));
        // The new error would otherwise lose what the driver reported, so its code and text are
        // carried over.
        named.NativeError = e.NativeError;
        named.NativeMessage = e.NativeMessage;
        throw named;
    }
}

void TTable::InternalDelete()
{
    // A record another program is editing cannot be deleted under it.
    locks_->lockRow(tableCursor_->rowId());
    try {
        db_->connection().releaseStreams();
        tableCursor_->deleteRow();
    } catch (...) {
        // The lock was taken for this delete alone, so it is given back whether the delete
        // succeeds or fails.
        locks_->unlockAll();
        throw;
    }
    locks_->unlockAll();
}

// ---------------------------------------------------------------- catalogue

bool TTable::Exists()
{
    return Database()->catalogue().tableExists(tableName_);
}

void TTable::CreateTable()
{
    checkClosedFor("create a table");
    TDatabase& db = *Database();
    changeCounted(db, {tableName_}, [&] { db.catalogue().createTable(tableName_, fieldDefs_, indexDefs_); });
}

void TTable::DeleteTable()
{
    checkClosedFor("delete a table");
    TDatabase& db = *Database();
    changeCounted(db, {tableName_}, [&] { db.catalogue().dropTable(tableName_); });
}

void TTable::EmptyTable()
{
    TDatabase& db = *Database();
    changeCounted(db, {tableName_}, [&] { db.catalogue().emptyTable(tableName_); });
    // Emptying is allowed on an open table, whose cursor may still hold rows that are now gone.
    if (Active()) {
        Refresh();
    }
}

void TTable::RenameTable(const QString& newName)
{
    checkClosedFor("rename a table");
    TDatabase& db = *Database();
    // Both names are counted as changed, so watchers of the old and of the new one hear of it.
    // tableName_ follows only after the commit; a failed rename leaves it alone.
    changeCounted(db, {tableName_, newName}, [&] { db.catalogue().renameTable(tableName_, newName); });
    tableName_ = newName;
}

void TTable::AddIndex(const QString& name, const QString& fields, TIndexOptions options)
{
    TDatabase& db = *Database();
    changeCounted(db, {tableName_}, [&] { db.catalogue().addIndex(tableName_, TIndexDef(name, fields, options)); });
    // Read again after the commit, so that indexDefs_ includes the index just added.
    UpdateIndexDefs();
}

void TTable::DeleteIndex(const QString& name)
{
    checkClosedFor("delete an index");
    TDatabase& db = *Database();
    changeCounted(db, {tableName_}, [&] { db.catalogue().dropIndex(tableName_, name); });
    UpdateIndexDefs();
}
