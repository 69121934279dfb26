/*
 * Keeps the current record in a buffer, cur_, between the cursor a subclass supplies and the
 * fields and data sources that show it. Opening gives each field a slot in that buffer; a move
 * then shifts the cursor, copies its row into the buffer, recalculates and notifies the sources.
 * state_ decides which buffer a field reads and writes, and CheckBrowseMode settles a pending edit
 * or key entry before the cursor moves. An edit changes the buffer alone until Post hands it to
 * the subclass's InternalPost, while Cancel goes back to the stored record.
 */
#include "DataSet.h"

#include "DataSource.h"
#include "Driver.h"
#include "Field.h"
#include "Fields.h"

#include <exception>

using namespace kest::db;

TDataSet::TDataSet() = default;

// Close is not called here: the subclass part is already gone by now, and InternalClose is pure
// virtual in this class.
TDataSet::~TDataSet()
{
    for (TDataSource* s : sources_) {
        s->dataSetDestroyed();
    }
}

// ---------------------------------------------------------------- opening

void TDataSet::SetActive(bool active)
{
    if (active) {
        Open();
    } else {
        Close();
    }
}

void TDataSet::Open()
{
    if (Active()) {
        return;
    }
    if (BeforeOpen) {
        BeforeOpen(*this);
    }
    // Takes back a half-done opening. Only default fields are freed; fields the caller created
    // stay for the next attempt.
    const auto undo = [this] {
        cursor_.reset();
        InternalClose();
        if (defaultFields_) {
            fields_.clear();
            defaultFields_ = false;
        }
    };
    // A table whose structure another program changed while it was being
    // opened is opened again, with the structure as it is now; a few times
    // at most, as structure changes are rare and brief.
    for (int attempt = 0;; ++attempt) {
        try {
            InternalOpen();
            bindFields();
            bof_ = true;
            // Without a first row both flags are true, which is how an empty data set shows
            // itself.
            eof_ = !cursor_->first();
            readCurrent();
            break;
        } catch (const EDBEngineError& e) {
            undo();
            // attempt counts from 0, so failures at 0 and 1 are tried again and one at 2 is
            // thrown: three tries in all.
            if (e.ErrorCode() != errc::StructureChanged || attempt >= 2) {
                throw;
            }
        } catch (...) {
            undo();
            throw;
        }
    }
    // Comes after binding and reading, so the sources hear of the opening when the first record is
    // ready to show.
    setState(dsBrowse);
    if (AfterOpen) {
        AfterOpen(*this);
    }
    if (!IsEmpty() && AfterScroll) {
        AfterScroll(*this);
    }
}

void TDataSet::Close()
{
    if (!Active()) {
        return;
    }
    if (BeforeClose) {
        BeforeClose(*this);
    }
    // The state goes first: sources told by this call already read empty values, as fieldValue
    // returns nothing while inactive. A pending edit is not posted; its values go with the
    // buffers.
    setState(dsInactive);
    cursor_.reset();
    InternalClose();
    if (defaultFields_) {
        fields_.clear();
        defaultFields_ = false;
    }
    cur_.clear();
    old_.clear();
    bof_ = eof_ = true;
    if (AfterClose) {
        AfterClose(*this);
    }
}

void TDataSet::checkActive() const
{
    if (!Active()) {
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
}

void TDataSet::checkInactive() const
{
    if (Active()) {
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    }
}

// A real change of state clears modified_, so an edit starts out unmodified. Setting the present
// state again keeps the flag and sends no notice.
void TDataSet::setState(TDataSetState s)
{
    if (state_ != s) {
        state_ = s;
        modified_ = false;
        DataEvent(deUpdateState, nullptr);
    }
}

// ---------------------------------------------------------------- fields

void TDataSet::UpdateFieldDefs()
{
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& f : fields_) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            return f.get();
        }
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (f == nullptr) {
        const QString owner = displayName();
        DatabaseError(owner.isEmpty() ? QStringLiteral("Field '%1' not found").arg(name)
                                      : QStringLiteral("%1: Field '%2' not found").arg(owner, name));
    }
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : fields_) {
        names.append(f->FieldName());
    }
    return names;
}

TField* TDataSet::CreateField(const QString& name, TFieldType type, int size, TFieldKind kind)
{
    checkInactive();
    if (FindField(name) != nullptr) {
        DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    }
    // A withheld column gives the same message as one that does not exist.
    if (kind == fkData && withholdsColumn(name)) {
        DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(displayName(), name));
    }
    auto f = makeField(this, name, type, size);
    f->SetFieldKind(kind);
    fields_.push_back(std::move(f));
    // Marks the field list as the caller's, so Close keeps it. bindFields sets the flag again
    // after making default fields itself.
    defaultFields_ = false;
    return fields_.back().get();
}

void TDataSet::CreateFieldsFromDefs()
{
    checkInactive();
    if (fieldDefs_.Count() == 0) {
        UpdateFieldDefs();
    }
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        if (!withholdsColumn(fieldDefs_.Items(i).Name())) {
            fieldDefs_.Items(i).CreateField(this);
        }
    }
}

void TDataSet::ClearFields()
{
    checkInactive();
    fields_.clear();
    defaultFields_ = false;
}

int TDataSet::fieldIndex(const TField* f) const
{
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].get() == f) {
            return int(i);
        }
    }
    return -1;
}

// Changes the order of the fields, not their slots. The insertion follows the removal, so index is
// the final position: moving A to 1 in A, B, C gives B, A, C. An index out of range is clamped to
// the nearest end.
void TDataSet::moveField(TField* f, int index)
{
    const int from = fieldIndex(f);
    if (from < 0) {
        return;
    }
    index = std::clamp(index, 0, int(fields_.size()) - 1);
    auto owned = std::move(fields_[size_t(from)]);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + index, std::move(owned));
    DataEvent(deLayoutChange, nullptr);
}

// Data fields take the index of their definition as slot, and calculated fields follow from
// dataCount_ on. With 5 definitions and 2 calculated fields the slots are 0 to 4 and 5 to 6, and
// cur_ holds 7 values. A definition without a field still has its slot, so a cursor row can be
// copied across by index.
void TDataSet::bindFields()
{
    dataCount_ = fieldDefs_.Count();
    if (fields_.empty()) {
        for (int i = 0; i < fieldDefs_.Count(); ++i) {
            if (!withholdsColumn(fieldDefs_.Items(i).Name())) {
                fieldDefs_.Items(i).CreateField(this);
            }
        }
        defaultFields_ = true;
    }
    int calc = 0;
    hasCalcFields_ = false;
    for (auto& f : fields_) {
        if (f->FieldKind() == fkData) {
            // Fields made while closed are checked against the definitions only here, so a wrong
            // name makes the opening fail.
            const int i = withholdsColumn(f->FieldName()) ? -1 : fieldDefs_.IndexOf(f->FieldName());
            if (i < 0) {
                DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(displayName(), f->FieldName()));
            }
            f->bind(i + 1, i);
        } else {
            f->bind(0, dataCount_ + calc++);
            hasCalcFields_ = true;
        }
    }
    cur_ = QVector<QVariant>(dataCount_ + calc);
    old_ = cur_;
    // The key buffers have the size of the record buffer, so one slot number serves for both. Keys
    // entered before a reopening are lost.
    for (KeyBuffer& k : keys_) {
        k.values = QVector<QVariant>(cur_.size());
        k.assigned = QVector<bool>(cur_.size(), false);
    }
}

// Key entry comes before a page row, and a page row before the record buffer. Calculated slots are
// read from cur_ even during a page read, as the page supplies data columns only.
QVariant TDataSet::fieldValue(const TField& f) const
{
    const int slot = f.slot();
    if (state_ == dsInactive || slot < 0) {
        return {};
    }
    if (state_ == dsSetKey) {
        return keys_[activeKey_].values.value(slot);
    }
    if (pageRow_ != nullptr && slot < dataCount_) {
        return pageValue(slot);
    }
    return cur_.value(slot);
}

// Converts a column at most once per page row. If slot 2 is read twice on row 7, the first read
// converts the value and notes 7, and the second finds 7 and returns the kept value. A new
// pageRowNumber_ makes the kept values stale without clearing them.
QVariant TDataSet::pageValue(int slot) const
{
    if (pageSeen_[size_t(slot)] != pageRowNumber_) {
        // Column n of a page statement is field definition n (from 1).
        pageValues_[slot] = pageRow_->value(slot + 1, fieldDefs_.Items(slot).DataType());
        pageSeen_[size_t(slot)] = pageRowNumber_;
    }
    return pageValues_[slot];
}

QVariant TDataSet::oldFieldValue(const TField& f) const
{
    const int slot = f.slot();
    if (slot < 0 || state_ == dsInactive) {
        return {};
    }
    if (pageRow_ != nullptr && slot < dataCount_) {
        return pageValue(slot);
    }
    // Only an edit has earlier values to show; in an insert the old value is the current one.
    return state_ == dsEdit ? old_.value(slot) : cur_.value(slot);
}

void TDataSet::setFieldValue(TField& f, const QVariant& value)
{
    const int slot = f.slot();
    if (slot < 0) {
        DatabaseError(QStringLiteral("Field '%1' is not bound to an open dataset").arg(f.FieldName()));
    }
    // The assigned flag tells a key value entered as empty from one that was not entered. Key
    // entry runs no validation and sends no notice.
    if (state_ == dsSetKey) {
        keys_[activeKey_].values[slot] = value;
        keys_[activeKey_].assigned[slot] = true;
        return;
    }
    // Results of OnCalcFields are stored without touching modified_, so calculating does not make
    // a record look edited.
    if (state_ == dsCalcFields) {
        cur_[slot] = value;
        return;
    }
    if (pageRow_ != nullptr) {
        DatabaseError(QStringLiteral("Field '%1' cannot be changed while a page is being read").arg(f.FieldName()));
    }
    const QVariant previous = cur_[slot];
    // Stored before OnValidate runs, so that the handler reads the new value through the field; a
    // handler that throws gets the previous value put back.
    cur_[slot] = value;
    if (f.OnValidate) {
        try {
            f.OnValidate(f);
        } catch (...) {
            cur_[slot] = previous;
            throw;
        }
    }
    modified_ = true;
    // Runs before the notice and OnChange, so both see calculated values that match the new one.
    if (autoCalcFields_ && f.FieldKind() == fkData) {
        calculateFields();
    }
    DataEvent(deFieldChange, &f);
    if (f.OnChange) {
        f.OnChange(f);
    }
}

void TDataSet::calculateFields()
{
    // calculating_ keeps a handler from starting the calculation again from within itself.
    if (!hasCalcFields_ || calculating_) {
        return;
    }
    // Done for every record read: a value left empty by the last record
    // (most of them, where only a few calculated fields are shown) is not
    // made again.
    QVariant* values = cur_.data();
    for (qsizetype i = dataCount_; i < cur_.size(); ++i) {
        if (values[i].isValid()) {
            values[i] = QVariant();
        }
    }
    if (!OnCalcFields) {
        return;
    }
    const TDataSetState saved = state_;
    // Set directly, not through setState, which would clear modified_ and notify the sources for
    // every record read.
    state_ = dsCalcFields;
    calculating_ = true;
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = saved;
        calculating_ = false;
        throw;
    }
    state_ = saved;
    calculating_ = false;
}

void TDataSet::RecalculateFields()
{
    checkActive();
    if (state_ != dsBrowse || !cursor_->hasRow()) {
        return;
    }
    calculateFields();
    DataEvent(deDataSetChange, nullptr);
}

void TDataSet::readCurrent()
{
    if (cursor_ && cursor_->hasRow()) {
        const QVector<QVariant>& row = cursor_->values();
        for (int i = 0; i < dataCount_ && i < row.size(); ++i) {
            cur_[i] = row[i];
        }
    } else {
        // Without a row the data slots are emptied, or the fields would go on showing the last
        // record.
        for (int i = 0; i < dataCount_; ++i) {
            cur_[i] = QVariant();
        }
    }
    calculateFields();
}

void TDataSet::resync(TDataEvent event)
{
    readCurrent();
    DataEvent(event, nullptr);
}

// ---------------------------------------------------------------- navigation

bool TDataSet::IsEmpty() const
{
    // A record being inserted counts, even where the cursor has no row.
    return !Active() || (state_ != dsInsert && !(cursor_ && cursor_->hasRow()));
}

void TDataSet::doScroll(const std::function<void()>& move, TDataEvent event)
{
    checkActive();
    // Comes before the move: if posting a pending edit fails, the exception leaves the cursor on
    // the record concerned. BeforeScroll can likewise stop the move by throwing.
    CheckBrowseMode();
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    move();
    resync(event);
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

void TDataSet::First()
{
    doScroll([this] {
        bof_ = true;
        eof_ = !cursor_->first();
    }, deDataSetChange);
}

void TDataSet::Last()
{
    doScroll([this] {
        eof_ = true;
        bof_ = !cursor_->last();
    }, deDataSetChange);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// An end flag is set when a step fails, not when the last record is reached. From record 3 of 5,
// MoveBy(4) makes two steps, fails on the third, sets eof_ and returns 2; MoveBy(2) returns 2 as
// well but leaves eof_ false. With the flag already set for that direction it returns 0 and runs
// no scroll events.
int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    int moved = 0;
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        if (BeforeScroll) {
            BeforeScroll(*this);
        }
        bof_ = eof_ = false;
        while (distance > 0) {
            if (!cursor_->next()) {
                eof_ = true;
                break;
            }
            ++moved;
            --distance;
        }
        while (distance < 0) {
            if (!cursor_->prior()) {
                bof_ = true;
                break;
            }
            --moved;
            ++distance;
        }
        resync(deDataSetScroll);
        if (AfterScroll) {
            AfterScroll(*this);
        }
    }
    return moved;
}

int TDataSet::RecNo() const
{
    checkActive();
    // The new record has no number yet, while the cursor still stands where it was before the
    // insert.
    if (state_ == dsInsert) {
        return -1;
    }
    return cursor_->recNo();
}

void TDataSet::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    // Counting the records before an unnumbered row costs a query over the
    // rest of the table; moving costs less, so only a known number is checked.
    if (recNo == cursor_->knownRecNo()) {
        return;
    }
    doScroll([this, recNo] {
        if (cursor_->moveTo(recNo)) {
            bof_ = eof_ = false;
        }
    }, deDataSetChange);
}

int TDataSet::RecordCount() const
{
    checkActive();
    return cursor_->recordCount();
}

int TDataSet::RecordCountAtMost(int Limit) const
{
    checkActive();
    return cursor_->recordCountAtMost(Limit);
}

int TDataSet::KnownRecordCount() const
{
    checkActive();
    return cursor_->knownRecordCount();
}

void TDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    cursor_->refresh();
    // Both flags are false as soon as there is a row, even the first or last one: they tell of a
    // move that met an end, not of the position.
    bof_ = eof_ = !cursor_->hasRow();
    resync(deDataSetChange);
}

// ---------------------------------------------------------------- bookmarks, locate

TBookmark TDataSet::GetBookmark() const
{
    checkActive();
    return cursor_->hasRow() ? cursor_->bookmark() : TBookmark();
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    checkActive();
    CheckBrowseMode();
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    // An empty bookmark, as GetBookmark gives without a row, is reported like a record that is
    // gone.
    if (bookmark.isEmpty() || !cursor_->gotoBookmark(bookmark)) {
        throw EDBEngineError(errc::RecordNotFound, QStringLiteral("Record not found."));
    }
    bof_ = eof_ = false;
    resync(deDataSetChange);
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

// Tests a bookmark by moving the cursor there and back. The buffer is not read again and no event
// runs, so fields and sources do not notice.
bool TDataSet::BookmarkValid(const TBookmark& bookmark)
{
    if (!Active() || bookmark.isEmpty()) {
        return false;
    }
    const TBookmark here = GetBookmark();
    const bool ok = cursor_->gotoBookmark(bookmark);
    if (!here.isEmpty()) {
        cursor_->gotoBookmark(here);
    }
    return ok;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const QStringList names = splitFieldNames(keyFields);
    // A single value need not be put in a list: "Smith" becomes a list of one. Two field names
    // need a list of two values, or the call throws.
    QVariantList values = keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QVariantList{keyValues};
    if (values.size() != names.size()) {
        DatabaseError(QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(values.size()));
    }
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    const bool found = scanLocate(names, values, options);
    // When nothing matches, scanLocate has put the cursor back, so the buffer and flags stay as
    // they are and AfterScroll does not run.
    if (found) {
        bof_ = eof_ = false;
        resync(deDataSetChange);
        if (AfterScroll) {
            AfterScroll(*this);
        }
    }
    return found;
}

// Walks the records from the first one and compares the cursor's rows directly, so rows passed
// over are neither copied to the buffer, calculated nor shown. The time grows with the number of
// records before the match.
bool TDataSet::scanLocate(const QStringList& names, const QVariantList& values, TLocateOptions options)
{
    QList<TField*> fields;
    QVariantList wanted;
    for (int i = 0; i < names.size(); ++i) {
        TField* f = FieldByName(names[i]);
        fields.append(f);
        // Text is compared as a string, which selects the first branch below; other values are
        // converted by the field, so that the comparison meets like types.
        wanted.append(f->DataType() == ftString || f->DataType() == ftMemo ? QVariant(values[i].toString())
                                                                            : f->Coerce(values[i]));
    }
    const TBookmark here = GetBookmark();
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (bool row = cursor_->first(); row; row = cursor_->next()) {
        const QVector<QVariant>& v = cursor_->values();
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const int slot = fields[i]->slot();
            const QVariant have = slot < v.size() ? v[slot] : QVariant();
            if (wanted[i].typeId() == QMetaType::QString) {
                const QString h = have.toString();
                const QString w = wanted[i].toString();
                // With loPartialKey "Sm" finds "Smith", and an empty text matches any record. A
                // field without a value reads as empty text, so it equals "".
                match = (options & loPartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = have == wanted[i];
            }
        }
        if (match) {
            return true;
        }
    }
    if (!here.isEmpty()) {
        cursor_->gotoBookmark(here);
    }
    return false;
}

// ---------------------------------------------------------------- editing

void TDataSet::runChecked(const std::function<void()>& op, const ErrorEvent& onError)
{
    // Repeats op until it succeeds or the handler gives up. daRetry runs it again, daFail passes
    // the error on and daAbort calls Abort. Errors other than EDatabaseError and its subclasses go
    // past the handler.
    for (;;) {
        try {
            op();
            return;
        } catch (EDatabaseError& e) {
            if (!onError) {
                throw;
            }
            // A handler that sets nothing lets the error through.
            TDataAction action = daFail;
            onError(*this, e, action);
            if (action == daFail) {
                throw;
            }
            if (action == daAbort) {
                Abort();
            }
        }
    }
}

void TDataSet::Edit()
{
    checkActive();
    if (state_ == dsEdit || state_ == dsInsert) {
        return;
    }
    // With no record to edit, the call becomes an insert.
    if (!cursor_->hasRow()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify()) {
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    }
    if (BeforeEdit) {
        BeforeEdit(*this);
    }
    runChecked([this] { InternalEdit(); }, OnEditError);
    readCurrent();
    // Copied after the record is read again, so old_ holds what the edit started from; a subclass
    // gets it through oldValues().
    old_ = cur_;
    setState(dsEdit);
    DataEvent(deRecordChange, nullptr);
    if (AfterEdit) {
        AfterEdit(*this);
    }
}

void TDataSet::Insert()
{
    checkActive();
    CheckBrowseMode();
    if (!CanModify()) {
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    }
    if (BeforeInsert) {
        BeforeInsert(*this);
    }
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    // Cancel brings the cursor back here. Empty when there was no row to return to.
    insertReturn_ = cursor_->hasRow() ? cursor_->bookmark() : TBookmark();
    for (QVariant& v : cur_) {
        v = QVariant();
    }
    old_ = cur_;
    InternalInitRecord();
    calculateFields();
    // The state is set before OnNewRecord, so the handler assigns its values as in any insert.
    setState(dsInsert);
    try {
        if (OnNewRecord) {
            OnNewRecord(*this);
        }
    } catch (...) {
        // A handler that fails ends the insert, and the cursor's row, which has not moved, is
        // shown again.
        setState(dsBrowse);
        resync();
        throw;
    }
    // Values given by OnNewRecord do not count as changes. If the user enters nothing,
    // CheckBrowseMode cancels the record and does not post it.
    modified_ = false;
    DataEvent(deDataSetChange, nullptr);
    if (AfterInsert) {
        AfterInsert(*this);
    }
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

// Differs from Insert in eof_ alone, which is set after AfterInsert and AfterScroll have run.
void TDataSet::Append()
{
    Insert();
    eof_ = true;
}

void TDataSet::UpdateRecord()
{
    // Key entry is allowed too, as controls can hold key values not yet written to their fields.
    if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey) {
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    DataEvent(deUpdateRecord, nullptr);
}

// Refuses unless a subclass overrides it, in line with CanModify, which is false by default.
void TDataSet::InternalPost()
{
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::InternalDelete()
{
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::Post()
{
    checkActive();
    // Throws when nothing is being edited, and brings pending control values into the buffer
    // before the checks below read it.
    UpdateRecord();
    // Ending key entry stores no record; the values stay in the key buffer for the subclass to
    // use.
    if (state_ == dsSetKey) {
        DataEvent(deCheckBrowseMode, nullptr);
        setState(dsBrowse);
        DataEvent(deDataSetChange, nullptr);
        return;
    }
    DataEvent(deCheckBrowseMode, nullptr);
    if (BeforePost) {
        BeforePost(*this);
    }
    // The required fields are tested inside the retried step, so OnPostError hears of a missing
    // value, can fill it in and ask for daRetry, which tests again. An ftAutoInc field may be
    // empty even when it is required.
    runChecked([this] {
        for (const auto& f : fields_) {
            if (f->FieldKind() == fkData && f->Required() && f->DataType() != ftAutoInc && !cur_[f->slot()].isValid()) {
                throw EDBEngineError(errc::RequiredField, QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
            }
        }
        InternalPost();
    }, OnPostError);
    // Reached only once the record is stored. A failed post leaves the state and the buffer as
    // they are, so the entry can be corrected or cancelled.
    setState(dsBrowse);
    bof_ = eof_ = !cursor_->hasRow();
    resync();
    if (AfterPost) {
        AfterPost(*this);
    }
}

void TDataSet::Cancel()
{
    checkActive();
    if (state_ == dsSetKey) {
        DataEvent(deCheckBrowseMode, nullptr);
        setState(dsBrowse);
        DataEvent(deDataSetChange, nullptr);
        return;
    }
    if (state_ != dsEdit && state_ != dsInsert) {
        return;
    }
    DataEvent(deCheckBrowseMode, nullptr);
    if (BeforeCancel) {
        BeforeCancel(*this);
    }
    // The edit ends whatever the steps below meet: a data set left in edit
    // state would post the cancelled values at its next move or refresh,
    // and without the record's lock. A failure is reported once it has ended.
    std::exception_ptr failure;
    try {
        InternalCancel();
        // The state is still dsInsert at this point, which tells an insert from an edit; setState
        // has to come later.
        if (state_ == dsInsert && !insertReturn_.isEmpty()) {
            cursor_->gotoBookmark(insertReturn_);
        }
        // The stored record may have changed under a failed post.
        cursor_->refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    setState(dsBrowse);
    resync();
    // The data set is browsing again and the sources have been told, but AfterCancel does not run
    // after a failure.
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (AfterCancel) {
        AfterCancel(*this);
    }
}

void TDataSet::Delete()
{
    checkActive();
    // A record not yet stored is only cancelled: the delete events do not run and InternalDelete
    // is not called.
    if (state_ == dsInsert || state_ == dsSetKey) {
        Cancel();
        return;
    }
    if (!cursor_->hasRow()) {
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    if (!CanModify()) {
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    }
    DataEvent(deCheckBrowseMode, nullptr);
    if (BeforeDelete) {
        BeforeDelete(*this);
    }
    if (BeforeScroll) {
        BeforeScroll(*this);
    }
    runChecked([this] { InternalDelete(); }, OnDeleteError);
    // An edit in progress was not posted first; this ends it together with its record. If
    // InternalDelete fails, the edit goes on.
    setState(dsBrowse);
    bof_ = eof_ = !cursor_->hasRow();
    resync();
    if (AfterDelete) {
        AfterDelete(*this);
    }
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

void TDataSet::CheckBrowseMode()
{
    checkActive();
    DataEvent(deCheckBrowseMode, nullptr);
    switch (state_) {
    case dsEdit:
    case dsInsert:
        // Must come before the test of modified_: a value typed into a control but not yet written
        // to its field would otherwise be cancelled. An edit without changes is cancelled, so it
        // writes nothing.
        UpdateRecord();
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::beginKey(KeyKind kind, bool clear)
{
    checkActive();
    // Ends a key entry already running while activeKey_ still names its buffer, so pending control
    // values go to the right key.
    CheckBrowseMode();
    activeKey_ = kind;
    // Without clear the values entered earlier stay, and the new entry adds to them or replaces
    // them.
    if (clear) {
        KeyBuffer& k = keys_[kind];
        for (int i = 0; i < k.values.size(); ++i) {
            k.values[i] = QVariant();
            k.assigned[i] = false;
        }
    }
    setState(dsSetKey);
    DataEvent(deDataSetChange, nullptr);
}

// ---------------------------------------------------------------- notices

void TDataSet::DisableControls()
{
    // Calls nest, and only the outermost one notes the state that EnableControls compares with.
    if (disableCount_++ == 0) {
        disableState_ = state_;
    }
}

void TDataSet::EnableControls()
{
    // A call too many is ignored, so the count does not go below zero.
    if (disableCount_ == 0) {
        return;
    }
    if (--disableCount_ == 0) {
        // Notices dropped meanwhile are not sent again; at most these two stand in for them. A
        // data set opened or closed in between sends the state notice only, and one that stayed
        // open, in the same state, sends deDataSetChange only.
        if (disableState_ != state_) {
            notifySources(deUpdateState, nullptr);
        }
        if (disableState_ != dsInactive && state_ != dsInactive) {
            notifySources(deDataSetChange, nullptr);
        }
    }
}

void TDataSet::DataEvent(TDataEvent event, TField* field)
{
    // This drops deUpdateRecord and deCheckBrowseMode as well, so while controls are disabled
    // UpdateRecord does not collect values from them.
    if (disableCount_ > 0) {
        return;
    }
    notifySources(event, field);
}

void TDataSet::notifySources(TDataEvent event, TField* field)
{
    // A source may be freed or re-pointed by a handler; walk a copy and skip those gone.
    const QList<TDataSource*> sources = sources_;
    for (TDataSource* s : sources) {
        if (sources_.contains(s)) {
            s->DataEvent(event, field);
        }
    }
}

void TDataSet::addDataSource(TDataSource* source)
{
    // A source registered twice would get each notice twice.
    if (!sources_.contains(source)) {
        sources_.append(source);
    }
}

void TDataSet::removeDataSource(TDataSource* source)
{
    sources_.removeAll(source);
}
