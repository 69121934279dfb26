// The scan of a filtered table: one query selects the records of the range
// that pass the conditions the database can test (only the fields the view
// needs), every row is tested in memory against the rest, and the typed
// sort keys are sorted once at the end.

#include "FilterTable.h"

#include "BusyScope.h"
#include "data/services/DataSeams.h"
#include "data/settings/Globals.h"
#include "data/services/MsgBox.h"
#include "SqlDialect.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/KeyCondition.h"
#include "platform/db/PageRecord.h"
#include "platform/db/Query.h"
#include "platform/sys/Seams.h"

#include <algorithm>
#include <optional>

namespace {

void fire(const TFilterTable::NotifyEvent& e, TFilterTable& t)
{
    if (e) {
        e(t);
    }
}

// A scan's own statement on the table's connection, reset when it goes. As
// a query does, it first ends the connection's streams: one left open
// would keep an older snapshot.
struct ScanStatement {
    ScanStatement(kest::db::Connection& c, const QString& sql) : s((c.releaseStreams(), c.prepare(sql))) {}
    ~ScanStatement() { s->reset(); }
    ScanStatement(const ScanStatement&) = delete;
    ScanStatement& operator=(const ScanStatement&) = delete;
    kest::db::Statement* operator->() const { return s.get(); }
    kest::db::Statement& operator*() const { return *s; }
    std::shared_ptr<kest::db::Statement> s;
};

} // namespace

void TFilterTable::GetSelectFields(TTable& Table, const QString& ExtraNames, QString& FieldList, bool& HasCalculated)
{
    QStringList names;
    auto addName = [&names](const QString& n) {
        if (!n.isEmpty() && !names.contains(n, Qt::CaseInsensitive)) {
            names << n;
        }
    };
    for (const QString& n : ExtraNames.split(QLatin1Char('\r'))) {
        addName(n);
    }
    for (const QString& n : Sorts) {
        addName(n);
    }
    QString local;
    Filters.GetLocalFieldNames(local, kest::dialectOf(&Table));
    for (const QString& n : local.split(QLatin1Char('\r'))) {
        addName(n);
    }
    // An item tested in memory may be an alternative to one the server
    // tests: the server then lets every row through that group, so the
    // memory test needs the fields of every item, not only its own.
    if (!local.isEmpty()) {
        for (int i = 0; i < Filters.Count(); ++i) {
            addName(Filters.Items(i)->FieldName);
        }
    }
    if (&Table == this) {
        addOwnCalcSources(names);
    }
    HasCalculated = std::any_of(names.begin(), names.end(), [&Table](const QString& n) {
        const TField* f = Table.FindField(n);
        return f != nullptr && f->Calculated();
    });
    if (HasCalculated && kest::dataSeams().FilterTableCalcFieldHook) {
        kest::dataSeams().FilterTableCalcFieldHook(*this, names, false);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList fields;
    if (Table.FieldCount() > 0 && names.contains(Table.Fields(0)->FieldName(), Qt::CaseInsensitive)) {
        fields << Table.Fields(0)->FieldName();
    }
    for (const QString& n : names) {
        const TField* f = Table.FindField(n);
        if (f != nullptr && !f->Calculated() && !fields.contains(f->FieldName(), Qt::CaseInsensitive)) {
            fields << f->FieldName();
        }
    }
    for (QString& f : fields) {
        f = kest::db::checkedName(f);
    }
    FieldList = fields.join(QStringLiteral(", "));
}

bool TFilterTable::rangeBlanksLead()
{
    if (!rangeActive_ || Range.isEmpty() || !TTable::Active()) {
        return false;
    }
    if (MasterSource() != nullptr && MasterSource()->DataSet() != nullptr && MasterSource()->DataSet()->Active()) {
        return false;
    }
    QStringList open;
    for (const QString& line : Range) {
        const QString start = line.section(QLatin1Char('='), 1, 1);
        if (start.isEmpty() || start != line.section(QLatin1Char('='), 2)) {
            open << line.section(QLatin1Char('='), 0, 0);
        }
    }
    if (open.size() != 1) {
        return false;
    }
    for (const kest::db::OrderColumn& c : IndexOrder()) {
        if (c.name.compare(open.first(), Qt::CaseInsensitive) == 0) {
            return !c.descending;
        }
        const bool held = std::any_of(Range.begin(), Range.end(), [&c](const QString& line) {
            const QString start = line.section(QLatin1Char('='), 1, 1);
            return line.section(QLatin1Char('='), 0, 0).compare(c.name, Qt::CaseInsensitive) == 0 && !start.isEmpty()
                && start == line.section(QLatin1Char('='), 2);
        });
        if (!held) {
            return false;
        }
    }
    return false;
}

void TFilterTable::addOwnCalcSources(QStringList&) const {}

void TFilterTable::prepareOwnCalcFields(TQuery&, const QString&) {}

QString TFilterTable::rangeSQL(kest::SqlWhere& where, bool Blanks)
{
    QStringList parts;
    // A detail table shows only its master's records: the scan keeps to them too.
    TDataSet* master = MasterSource() != nullptr ? MasterSource()->DataSet() : nullptr;
    if (master != nullptr && master->Active()) {
        const QStringList names = kest::db::splitFieldNames(MasterFields());
        for (int i = 0; i < names.size() && i < IndexFieldCount(); ++i) {
            const QString name = kest::db::checkedName(IndexFields(i)->FieldName());
            const QVariant v = master->FieldByName(names[i])->Value();
            parts << (v.isValid() ? name + QStringLiteral(" = ") + where.add(IndexFields(i)->Coerce(v))
                                  : name + QStringLiteral(" IS NULL"));
        }
    }
    const QStringList lines = rangeActive_ ? Range : QStringList();
    // The range holds the rows the table's own range holds, which the
    // table counts and the shared directory shows: a blank (null) sorts
    // before every value, so it is inside a range that starts at the empty
    // value and outside one that starts at a value; an index field that
    // sorts without regard to case compares so.
    const QVector<kest::db::OrderColumn> order =
        lines.isEmpty() || !TTable::Active() ? QVector<kest::db::OrderColumn>() : IndexOrder();
    for (const QString& line : lines) {
        TField* f = FieldByName(line.section(QLatin1Char('='), 0, 0));
        const QString name = kest::db::checkedName(f->FieldName());
        const bool caseless = std::any_of(order.begin(), order.end(), [f](const kest::db::OrderColumn& c) {
            return c.caseInsensitive && c.name.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
        });
        const QString compared = caseless ? name + Database()->connection().behaviour().caseInsensitiveSuffix : name;
        const QString start = line.section(QLatin1Char('='), 1, 1);
        const QString end = line.section(QLatin1Char('='), 2);
        if (!start.isEmpty()) {
            parts << compared + QStringLiteral(" >= ") + where.add(f->Coerce(start));
        }
        if (!end.isEmpty() && Blanks) {
            parts << QStringLiteral("(%1 <= %2 OR %3 IS NULL)").arg(compared, where.add(f->Coerce(end)), name);
        } else if (!end.isEmpty()) {
            parts << compared + QStringLiteral(" <= ") + where.add(f->Coerce(end));
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

void TFilterTable::readChangeStamp()
{
    if (ChangeTable == nullptr || ChangeFieldName.isEmpty()) {
        return;
    }
    TQuery q;
    q.SetDatabaseName(ChangeTable->DatabaseName());
    q.SetSQL(QStringLiteral("Select MAX(%1) from %2")
                 .arg(kest::db::checkedName(ChangeFieldName), kest::db::checkedName(ChangeTable->TableName())));
    q.Open();
    ChangeStamp = q.Fields(0)->IsNull() ? 0 : q.Fields(0)->Value().toLongLong();
}

void TFilterTable::OpenViewQuery(TQuery& q, const QString& FieldList, bool HasCalculated, const QString& GroupBy)
{
    kest::SqlWhere conditions;
    Filters.GetWhereSQL(conditions);
    openRangeQuery(q, FieldList, HasCalculated, conditions, GroupBy);
}

void TFilterTable::openRangeQuery(TQuery& q, const QString& FieldList, bool HasCalculated,
                                  const kest::SqlWhere& conditions, const QString& GroupBy)
{
    kest::SqlWhere range;
    range.prefix = QStringLiteral("r");
    const QString rangeText = rangeSQL(range);
    QString sql = QStringLiteral("Select ") + FieldList + QStringLiteral(" from ") + kest::db::checkedName(TableName());
    if (!rangeText.isEmpty()) {
        sql += QStringLiteral(" WHERE \n") + rangeText;
    }
    if (!conditions.text.isEmpty()) {
        sql += (rangeText.isEmpty() ? QStringLiteral("\n WHERE ") : QStringLiteral("\n AND ")) + conditions.text;
    }
    if (!GroupBy.isEmpty()) {
        sql += QStringLiteral("\n GROUP BY ") + GroupBy;
    }
    q.SetDatabaseName(DatabaseName());
    q.SetSQL(sql);
    for (const kest::SqlWhere* w : {static_cast<const kest::SqlWhere*>(&range), &conditions}) {
        for (int i = 0; i < w->values.size(); ++i) {
            q.ParamByName(w->prefix + QString::number(i + 1)).SetValue(w->values[i]);
        }
    }
    openSelectQuery(q, FieldList, HasCalculated);
}

void TFilterTable::openSelectQuery(TQuery& q, const QString& fieldList, bool hasCalculated)
{
    q.SetAutoCalcFields(hasCalculated);
    if (hasCalculated && kest::dataSeams().FilterTablePrepareHook) {
        // The query's data fields are the table's own columns; the
        // hook adds the calculated ones and their handler.
        for (const QString& name : fieldList.split(QStringLiteral(", "))) {
            const TField* f = FieldByName(name);
            q.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
        }
        q.CreateFieldsFromDefs();
        kest::dataSeams().FilterTablePrepareHook(*this, q);
    }
    if (hasCalculated) {
        prepareOwnCalcFields(q, fieldList);
    }
    q.Open();
    // The rows show what the table shows (translations and other text handlers).
    for (int i = 0; i < q.FieldCount(); ++i) {
        if (const TField* own = FindField(q.Fields(i)->FieldName())) {
            q.Fields(i)->OnGetText = own->OnGetText;
        }
    }
}

QStringList TFilterTable::keyFieldNames() const
{
    QStringList names;
    if (IDField == nullptr) {
        return names;
    }
    names << IDField->FieldName();
    if (!isOrdinalType(IDField->DataType())) {
        for (int i = 0; i < IndexFieldCount(); ++i) {
            const QString n = IndexFields(i)->FieldName();
            if (!names.contains(n, Qt::CaseInsensitive)) {
                names << n;
            }
        }
    }
    return names;
}

void TFilterTable::Scan()
{
    if (ScanDepth > 0) {
        TraceLine(QStringLiteral("Collision"), QStringLiteral("Table scan requested while scanning in progress"));
        return;
    }
    // Left last, after the end events, also when the scan fails.
    const kest::BusyScope busy(Owner());
    scanning_ = true;
    ClearSortList();
    Filters.BindDataSet(this);
    MarkSortFilterFields(*this);
    ClearCountCache();
    // The count sizes an unfiltered scan's key list; a filtered scan keeps
    // few of the rows it reads and needs only to know there is one.
    const int n = Filters.Count() == 0 ? RecordCount() : RecordCountAtMost(1);
    fire(BeforeScan, *this);
    ++ScanDepth;
    // Held to the end of the routine: the controls hear of the scan after
    // every scan event has been fired.
    std::optional<kest::db::DisabledControls> quiet;
    try {
        readChangeStamp();
        if (n > 0) {
            quiet.emplace(*this);
            ProgressCount = 0;
            fire(OnPercentStart, *this);
            fire(OnPercentChange, *this);
            keyFields_ = keyFieldNames();
            QString fieldList;
            bool hasCalculated = false;
            GetSelectFields(*this, keyFields_.join(QLatin1Char('\r')), fieldList, hasCalculated);
            if (fieldList.isEmpty()) {
                fieldList = kest::db::checkedName(Fields(0)->FieldName());
            }
            // The rows stream past once: only their keys are kept, never
            // the result itself, so a large view costs its key list.
            if (!scanStatement(fieldList, hasCalculated, n) && !scanAlternatives(fieldList, hasCalculated)) {
                TQuery q;
                q.SetForwardOnly(true);
                OpenViewQuery(q, fieldList, hasCalculated);
                Filters.BindDataSet(&q);
                MarkSortFilterFields(q);
                scanRows(q, Filters.Count() == 0 ? n : 0);
                q.Close();
                Filters.BindDataSet(this);
            }
            LastScanTime = kest::now();
        }
        // Sorted once at the end; an empty view's list counts as sorted too,
        // so records added later go to their places.
        KeyList.sort();
    } catch (const Exception& e) {
        Filters.BindDataSet(this);
        TraceLine(QStringLiteral("Database Error"), e.Message);
        fire(OnPercentChange, *this);
        fire(OnPercentStop, *this);
        --ScanDepth;
        fire(AfterScan, *this);
        scanning_ = false;
        fire(OnSortorFilter, *this);
        throw;
    }
    fire(OnPercentChange, *this);
    fire(OnPercentStop, *this);
    --ScanDepth;
    fire(AfterScan, *this);
    scanning_ = false;
    fire(OnSortorFilter, *this);
}

void TFilterTable::scanRows(TDataSet& source, int expected, const std::function<bool()>* passes)
{
    const bool test = Filters.Count() > 0;
    // The fields are looked up once and every row's key goes through one
    // buffer straight into the packed list.
    const kest::RowSortKeys keys = SortKeysOf(source);
    const TField* id = IDField != nullptr ? source.FindField(IDField->FieldName()) : nullptr;
    std::vector<kest::SortPart> parts;
    KeyList.setPartCount(keys.count());
    KeyList.reserve(size_t(std::max(expected, 0)));
    for (source.First(); !source.Eof(); source.Next()) {
        ++ProgressCount;
        if (OnPercentChange) {
            OnPercentChange(*this);
        }
        if (passes != nullptr ? (*passes)() : !test || Filters.Matches()) {
            // False: the row's key could not be read, and the row stays out of the view.
            addSortEntry(source, keys, id, parts);
        }
        if (kest::isTerminating()) {
            kest::halt(0);
        }
    }
}

bool TFilterTable::scanStatement(const QString& fieldList, bool hasCalculated, int expected)
{
    if (Filters.Count() > 0 || hasCalculated || IDField == nullptr || !isOrdinalType(IDField->DataType())
        || IDField->DataType() == ftBoolean) {
        return false;
    }
    // The key's fields, as SortKeysOf finds them, by their columns in the query.
    const QStringList columns = fieldList.split(QStringLiteral(", "));
    auto columnOf = [&columns](const TField& f) { return int(columns.indexOf(f.FieldName(), 0)); };
    struct KeyColumn {
        int column;
        TFieldType type;
        bool dateText;
    };
    std::vector<KeyColumn> keyColumns;
    auto add = [&](const TField* f, bool dateText) {
        if (f == nullptr) {
            return true;
        }
        const int column = columnOf(*f);
        if (column < 0 || f->FieldKind() != fkData || f->OnGetText) {
            return false;
        }
        keyColumns.push_back(KeyColumn{column, f->DataType(), dateText});
        return true;
    };
    if (!Sorts.isEmpty()) {
        for (const QString& name : Sorts) {
            if (!add(FindField(name), DateFields.contains(name, Qt::CaseInsensitive))) {
                return false;
            }
        }
    } else {
        for (int i = 0; i < IndexFieldCount(); ++i) {
            if (!add(IndexFields(i), false)) {
                return false;
            }
        }
    }
    const int idColumn = columnOf(*IDField);
    if (idColumn < 0) {
        return false;
    }
    kest::SqlWhere range;
    range.prefix = QStringLiteral("r");
    const QString rangeText = rangeSQL(range);
    QString sql = QStringLiteral("Select ") + fieldList + QStringLiteral(" from ") + kest::db::checkedName(TableName());
    if (!rangeText.isEmpty()) {
        range.text = rangeText;
        sql += QStringLiteral(" WHERE \n") + range.positionalText();
    }
    kest::db::Connection& c = Database()->connection();
    const ScanStatement s(c, sql);
    for (int i = 0; i < range.values.size(); ++i) {
        s->bind(i, range.values[i]);
    }
    std::vector<kest::SortPart> parts(keyColumns.size());
    KeyList.setPartCount(int(keyColumns.size()));
    KeyList.reserve(size_t(std::max(expected, 0)));
    while (s->step()) {
        ++ProgressCount;
        if (OnPercentChange) {
            OnPercentChange(*this);
        }
        for (size_t i = 0; i < keyColumns.size(); ++i) {
            const KeyColumn& k = keyColumns[i];
            parts[i] = kest::sortPartOfColumn(*s, k.column, k.type, k.dateText);
        }
        KeyList.add(parts, s->int64(idColumn), {});
        if (kest::isTerminating()) {
            kest::halt(0);
        }
    }
    return true;
}

namespace {

// A row of the scan's statement as a data set's page row: column n + 1 is
// the data set's field n, and every value is converted exactly as a
// forward-only query converts it (the raw value turned into the field's
// type), only when a field reads it. Columns the server fills only for
// rows it found (elided) are noted when read on another row.
class ScanRowAsPage : public kest::db::Statement {
public:
    ScanRowAsPage(const kest::db::Connection& c, kest::db::Statement& row, const std::vector<bool>& elided,
                  int hitColumn)
        : c_(c), row_(row), elided_(elided), hitColumn_(hitColumn)
    {
    }
    void bind(int index, const QVariant& value) override { row_.bind(index, value); }
    bool step() override { return row_.step(); }
    void reset() override { row_.reset(); }
    int columnCount() const override { return row_.columnCount(); }
    QString columnName(int column) const override { return row_.columnName(column); }
    QString columnDeclType(int column) const override { return row_.columnDeclType(column); }
    QVariant value(int column, TFieldType type) const override
    {
        noteRead(column);
        return c_.fromRaw(row_.value(column, ftUnknown), type);
    }
    qint64 int64(int column) const override
    {
        noteRead(column);
        return row_.int64(column);
    }
    // True once a row not found by the server had an elided column read.
    bool readElided() const { return readElided_; }

private:
    void noteRead(int column) const
    {
        if (size_t(column) < elided_.size() && elided_[size_t(column)] && row_.int64(hitColumn_) == 0) {
            readElided_ = true;
        }
    }
    const kest::db::Connection& c_;
    kest::db::Statement& row_;
    const std::vector<bool>& elided_;
    int hitColumn_;
    mutable bool readElided_ = false;
};

// The statement of a search over alternatives that reads the columns
// marked elided (1 to n, as the fields of names) only for the rows that
// pass Conditions: the table read twice, the second time through the
// conditions, joined by the rows' identity. Range (positional) narrows
// both readings; its values are bound before and after the conditions'.
QString foundOnlySql(const QStringList& names, const std::vector<bool>& elided, const QString& table,
                     const QString& rowId, const QString& range, const QString& conditions)
{
    QStringList shown;
    QStringList all;
    QStringList found;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = kest::db::checkedName(names[i]);
        const bool foundOnly = elided[size_t(i + 1)];
        (foundOnly ? found : all) << name;
        shown << (foundOnly ? QStringLiteral("kest_found.") : QStringLiteral("kest_all.")) + name;
    }
    const QString comma = QStringLiteral(", ");
    return QStringLiteral("Select 0, ") + shown.join(comma)
           + QStringLiteral(", (CASE WHEN kest_found.kest_hit IS NULL THEN 0 ELSE 1 END) from (Select ") + rowId
           + QStringLiteral(" AS kest_row, ") + all.join(comma) + QStringLiteral(" from ") + table
           + (range.isEmpty() ? QString() : QStringLiteral(" WHERE ") + range)
           + QStringLiteral(") kest_all LEFT JOIN (Select ") + rowId + QStringLiteral(" AS kest_hit, ")
           + found.join(comma) + QStringLiteral(" from ") + table + QStringLiteral(" WHERE (") + conditions
           + QLatin1Char(')')
           + (range.isEmpty() ? QString() : QStringLiteral(" AND (") + range + QLatin1Char(')'))
           + QStringLiteral(") kest_found ON kest_found.kest_hit = kest_all.kest_row");
}

} // namespace

// A search over many fields (Quick Find) is one group of alternatives; when
// one of them has no SQL form (a field with a text handler), the database
// lets every row through the group and every row is tested in memory
// against every alternative. The database's test of an item never rejects
// a row that the test in memory passes (the scan has always counted on
// that), so a row that no alternative with an SQL form passes in SQL can
// pass only through the others, and is tested against those alone. The
// database tells which rows those are in a column of the one statement, so
// every row comes once, from one snapshot, as before.
//
// Most rows of such a search pass no alternative, and their test reads a
// field or two of the twenty: the rows are shown in the query's fields as
// page rows, so a value is converted only when a test or the key reads it.
bool TFilterTable::scanAlternatives(const QString& fieldList, bool hasCalculated)
{
    if (hasCalculated || Filters.Count() < 2) {
        return false;
    }
    const int level = Filters.Items(0)->Level;
    std::vector<const TFilteritem*> inSql;
    std::vector<const TFilteritem*> inMemory;
    for (int i = 0; i < Filters.Count(); ++i) {
        const TFilteritem* item = Filters.Items(i);
        // One group of alternatives: no item narrows another.
        if (item->Level != level || item->Field == nullptr || item->Field->Calculated() || item->Changed != 0) {
            return false;
        }
        (item->CanUseSQL() ? inSql : inMemory).push_back(item);
    }
    if (inSql.empty() || inMemory.empty()) {
        return false;
    }
    const kest::SqlDialect& dialect = kest::dialectOf(this);
    kest::SqlWhere conditions;
    QStringList terms;
    for (const TFilteritem* item : inSql) {
        QString text;
        item->GetSQL(conditions, text, dialect);
        terms << text;
    }
    conditions.text = terms.join(QStringLiteral(" OR\r"));

    // The fields the rows are shown in: the query's own, typed by the
    // columns, with the table's text handlers. No row is read here.
    TQuery q;
    q.SetDatabaseName(DatabaseName());
    q.SetSQL(QStringLiteral("Select ") + fieldList + QStringLiteral(" from ") + kest::db::checkedName(TableName())
             + QStringLiteral(" WHERE 1 = 0"));
    openSelectQuery(q, fieldList, false);
    const int fields = q.FieldDefs().Count();
    const int hitColumn = fields + 1;
    kest::db::Connection& c = Database()->connection();

    // Over a connection every row's every field travels, while a row that
    // no SQL alternative passes is tested against the others alone: the
    // fields only the SQL alternatives read come with the rows the server
    // found, from a second reading of the table in the same statement,
    // joined by the rows' identity. A text handler may read any field of
    // its row, though: when one reads such a field of another row, the
    // scan starts again with every field on every row.
    std::vector<bool> elided(size_t(hitColumn + 1), false);
    const QString rowId = c.behaviour().rowIdColumn;
    if (!dialect.local && !rowId.isEmpty() && IDField != nullptr && isOrdinalType(IDField->DataType())) {
        QStringList kept = keyFields_;
        for (const TFilteritem* item : inMemory) {
            kept << item->Field->FieldName();
        }
        kept << Sorts;
        for (int i = 0; i < IndexFieldCount(); ++i) {
            kept << IndexFields(i)->FieldName();
        }
        for (int i = 0; i < fields; ++i) {
            const QString name = q.FieldDefs().Items(i).Name();
            elided[size_t(i + 1)] = !kept.contains(name, Qt::CaseInsensitive);
        }
    }

    // Column 0 stands for the row, columns 1 to n are the fields, the last
    // is 1 where an alternative with an SQL form passes (a condition that
    // comes out null does not).
    kest::SqlWhere range;
    range.prefix = QStringLiteral("r");
    range.text = rangeSQL(range);
    const QString table = kest::db::checkedName(TableName());
    QStringList names;
    for (int i = 0; i < fields; ++i) {
        names << q.FieldDefs().Items(i).Name();
    }
    auto statementSql = [&](bool lean) {
        if (lean) {
            return foundOnlySql(names, elided, table, rowId, range.positionalText(), conditions.positionalText());
        }
        QString sql = QStringLiteral("Select 0, ") + fieldList + QStringLiteral(", (CASE WHEN ( ")
                      + conditions.positionalText() + QStringLiteral(" ) THEN 1 ELSE 0 END) from ") + table;
        if (!range.text.isEmpty()) {
            sql += QStringLiteral(" WHERE \n") + range.positionalText();
        }
        return sql;
    };

    bool lean = std::find(elided.begin(), elided.end(), true) != elided.end();
    const int progressAtStart = ProgressCount;
    for (;;) {
        const ScanStatement s(c, statementSql(lean));
        int bound = 0;
        const QList<const QVariantList*> values = lean
            ? QList<const QVariantList*>{&range.values, &conditions.values, &range.values}
            : QList<const QVariantList*>{&conditions.values, &range.values};
        for (const QVariantList* v : values) {
            for (const QVariant& value : *v) {
                s->bind(bound++, value);
            }
        }
        bool hasRow = false;
        bool typed = s->columnCount() == fields + 2;
        if (typed) {
            hasRow = s->step();
            // The types must be those the forward-only query would give the
            // rows (an expression's by its first row).
            for (int i = 0; i < fields && typed; ++i) {
                const QVariantList raw = hasRow ? QVariantList{s->value(i + 1, ftUnknown)} : QVariantList();
                typed = c.resultField(*s, i + 1, raw).DataType() == q.FieldDefs().Items(i).DataType();
            }
        }
        if (!typed) {
            if (!lean) {
                // The rows go the query's way.
                return false;
            }
            lean = false;
            elided.assign(elided.size(), false);
            continue;
        }

        Filters.BindDataSet(&q);
        MarkSortFilterFields(q);
        const kest::RowSortKeys keys = SortKeysOf(q);
        const TField* id = IDField != nullptr ? q.FindField(IDField->FieldName()) : nullptr;
        std::vector<kest::SortPart> parts;
        KeyList.setPartCount(keys.count());
        const ScanRowAsPage row(c, *s, elided, hitColumn);
        {
            TPageRecord shown(q);
            for (; hasRow && !row.readElided(); hasRow = s->step()) {
                ++ProgressCount;
                if (OnPercentChange) {
                    OnPercentChange(*this);
                }
                shown.Show(row);
                const bool passes = s->int64(hitColumn) != 0
                                        ? Filters.Matches()
                                        : std::any_of(inMemory.begin(), inMemory.end(),
                                                      [](const TFilteritem* item) { return item->Matches(); });
                if (passes && !row.readElided()) {
                    // False: the row's key could not be read, and the row stays out of the view.
                    addSortEntry(q, keys, id, parts);
                }
                if (kest::isTerminating()) {
                    kest::halt(0);
                }
            }
        }
        Filters.BindDataSet(this);
        if (!row.readElided()) {
            return true;
        }
        KeyList.clear();
        ProgressCount = progressAtStart;
        lean = false;
        elided.assign(elided.size(), false);
    }
}

kest::RowSortKeys TFilterTable::SortKeysOf(TDataSet& Source)
{
    kest::RowSortKeys keys;
    if (!Sorts.isEmpty()) {
        for (const QString& name : Sorts) {
            if (const TField* f = Source.FindField(name)) {
                keys.addField(*f, DateFields.contains(name, Qt::CaseInsensitive));
            }
        }
        return keys;
    }
    // No sort fields: the order of the table's index; ties go by ID.
    for (int i = 0; i < IndexFieldCount(); ++i) {
        if (const TField* f = Source.FindField(IndexFields(i)->FieldName())) {
            keys.addField(*f, false);
        }
    }
    return keys;
}

std::vector<kest::SortPart> TFilterTable::GetSortKey(TDataSet& Source)
{
    std::vector<kest::SortPart> parts;
    SortKeysOf(Source).readCurrentRow(parts);
    return parts;
}

bool TFilterTable::AddSortEntry(TDataSet& Source)
{
    const kest::RowSortKeys keys = SortKeysOf(Source);
    const TField* id = &Source == this ? IDField : (IDField != nullptr ? Source.FindField(IDField->FieldName()) : nullptr);
    if (KeyList.empty()) {
        KeyList.setPartCount(keys.count());
    }
    std::vector<kest::SortPart> parts;
    return addSortEntry(Source, keys, id, parts);
}

bool TFilterTable::addSortEntry(TDataSet& source, const kest::RowSortKeys& keys, const TField* id,
                                std::vector<kest::SortPart>& parts)
{
    try {
        keys.readCurrentRow(parts);
        qint64 entryId = 0;
        QVariantList keyValues;
        if (id != nullptr && isOrdinalType(id->DataType())) {
            entryId = id->Value().toLongLong();
        } else {
            for (const QString& name : keyFields_) {
                keyValues << source.FieldByName(name)->Value();
            }
            KeyTextSize = 0;
        }
        KeyList.add(parts, entryId, keyValues);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TFilterTable::KeyAt(int Index, QString& Text) const
{
    Text = KeyList[size_t(Index)].keyText();
}

void TFilterTable::ClearSortList()
{
    endWalk();
    KeyList.clear();
    KeyTextSize = -1;
}

bool TFilterTable::FindKeyValues(TTable& Table, const QStringList& KeyFields, const QVariantList& Values)
{
    if (KeyFields.isEmpty()) {
        return false;
    }
    return Table.Locate(KeyFields.join(QLatin1Char(';')), Values.size() == 1 ? Values.first() : QVariant(Values),
                        TLocateOptions());
}

void TFilterTable::endWalk()
{
    walkNext_ = -1;
    aheadEnd_ = 0;
    aheadCount_ = 0;
    dropReadAhead();
}

// Stepping forward entry by entry is what showing and walking a view do,
// and positioning the table by a statement per entry costs a read
// transaction each. So a forward walk reads the records of the entries
// ahead in one statement, a few at first and more as the walk goes on;
// any other move ends the walk and reads its record afresh.
bool TFilterTable::GotoKeyIndex(int Index, int Direction, int* Landed)
{
    constexpr int kFirstAhead = 16;
    constexpr int kMostAhead = 256;
    if (Direction <= 0 || Index != walkNext_) {
        endWalk();
    }
    const bool readsAhead = Direction > 0 && IDField != nullptr && isOrdinalType(IDField->DataType())
                            && IDField->DataType() != ftBoolean && Active();
    while (!KeyList.empty()) {
        Index = std::clamp(Index, 0, int(KeyList.size()) - 1);
        if (readsAhead && Index >= aheadEnd_) {
            aheadCount_ = aheadCount_ == 0 ? kFirstAhead : std::min(aheadCount_ * 2, kMostAhead);
            aheadEnd_ = std::min(Index + aheadCount_, int(KeyList.size()));
            QVector<qint64> ids;
            for (int i = Index; i < aheadEnd_ && !KeyList.hasKeyValues(size_t(i)); ++i) {
                ids.append(KeyList.id(size_t(i)));
            }
            try {
                readAhead(IDField->FieldName(), ids);
            } catch (const EDBEngineError&) {
                // Each record is then read on its own, and fails there if it must.
                dropReadAhead();
            }
        }
        const kest::KeyEntry e = KeyList[size_t(Index)];
        const QVariantList values = e.keyValues.isEmpty() ? QVariantList{e.id} : e.keyValues;
        bool found = false;
        try {
            found = FindKeyValues(*this, keyFields_.isEmpty() ? keyFieldNames() : keyFields_, values);
        } catch (const EDBEngineError&) {
            found = false;
        }
        if (found) {
            if (Landed != nullptr) {
                *Landed = Index;
            }
            walkNext_ = readsAhead ? Index + 1 : -1;
            return true;
        }
        // The record no longer exists: drop its entry.
        KeyList.erase(size_t(Index));
        if (Index < aheadEnd_) {
            --aheadEnd_;
        }
        if (Direction < 0 && Index > 0) {
            --Index;
        }
    }
    walkNext_ = -1;
    if (Landed != nullptr) {
        *Landed = -1;
    }
    return false;
}
