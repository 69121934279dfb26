// SQL browse mode of a filtered table: windows over very large tables load
// pages of records by ID into a query instead of positioning the table.
// Every value reaches the server as a parameter; names come from the
// table's own fields.

#include "FilterQuery.h"
#include "data/services/DataSeams.h"
#include "FilterTable.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/KeyCondition.h"
#include "platform/sys/Exceptions.h"

#include <algorithm>

namespace {

bool isBrowseType(TFieldType t)
{
    return isScalarType(t) && t != ftAutoInc;
}

// The view's order in browse mode: its index's, as the table's own moves
// follow it, then the ID, which tells records with equal index values
// apart. Names as the statements write them.
QVector<kest::db::OrderColumn> browseOrder(const TFilterTable& t, const TField& idField)
{
    QVector<kest::db::OrderColumn> order = t.IndexOrder();
    if (order.isEmpty() || order.constLast().name.compare(idField.FieldName(), Qt::CaseInsensitive) != 0) {
        order.append(kest::db::OrderColumn{idField.FieldName(), idField.FieldNo() - 1, false, false});
    }
    for (kest::db::OrderColumn& c : order) {
        c.name = kest::db::checkedName(c.name);
    }
    return order;
}

} // namespace

void TFilterTable::SetUseQuery(bool Value)
{
    useQuery_ = Value;
    applyAnchorSpacing();
    if (Value && BrowseQuery == nullptr) {
        BrowseQuery = std::make_unique<TFilterQuery>();
        BrowseQuery->Table = this;
    } else if (!Value) {
        BrowseQuery.reset();
    }
}

void TFilterTable::PrepareWorkQuery()
{
    if (WorkQuery == nullptr) {
        WorkQuery = std::make_unique<TQuery>();
    }
    WorkQuery->Close();
    WorkQuery->SetDatabaseName(DatabaseName());
}

void TFilterTable::GetRangeSQL(kest::SqlWhere& Where, QString& Text)
{
    Text = rangeSQL(Where);
}

QStringList TFilterTable::browseFieldNames()
{
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        if (f->Visible() && isBrowseType(f->DataType())) {
            names << f->FieldName().toLower();
        }
    }
    // A page's rows are shown: their markers and colours are worked out
    // from fields that no column may show.
    if (kest::dataSeams().FilterTableCalcFieldHook) {
        kest::dataSeams().FilterTableCalcFieldHook(*this, names, true);
    }
    QStringList fields;
    for (const QString& n : names) {
        const TField* f = FindField(n);
        if (f != nullptr && !f->Calculated() && !fields.contains(n, Qt::CaseInsensitive)) {
            fields << kest::db::checkedName(n);
        }
    }
    return fields;
}

void TFilterTable::PrepareRecordQuery()
{
    SetUseQuery(true);
    BrowseQuery->Close();
    BrowseQuery->SetDatabaseName(DatabaseName());
    BrowseQuery->SetSQL(QStringLiteral("Select ") + browseFieldNames().join(QLatin1Char(',')) + QStringLiteral(" from ") +
                        kest::db::checkedName(TableName()) + QStringLiteral("\n where ") +
                        kest::db::checkedName(Fields(0)->FieldName()) + QStringLiteral(" = :ID"));
}

void TFilterTable::OpenRecordQuery(const QString& IDText)
{
    bool ok = false;
    const qint64 id = IDText.trimmed().toLongLong(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(IDText));
    }
    if (BrowseQuery == nullptr || BrowseQuery->SQL().isEmpty()) {
        PrepareRecordQuery();
    }
    BrowseQuery->Close();
    BrowseQuery->ParamByName(QStringLiteral("ID")).SetValue(id);
    BrowseQuery->Open();
}

TField* TFilterTable::browseIdField() const
{
    return IDField != nullptr ? IDField : Fields(0);
}

bool TFilterTable::BrowseBeforeFirst() const
{
    if (!BrowseID.isValid()) {
        return true;
    }
    // Whole-number IDs count from 1.
    return isIntegerType(browseIdField()->DataType()) && BrowseID.toLongLong() < 1;
}

void TFilterTable::SetBrowseBeforeFirst()
{
    BrowseID = isIntegerType(browseIdField()->DataType()) ? QVariant(0) : QVariant();
}

QVariantList TFilterTable::browseIDsFrom(const QVariant& From, bool Forward, qint64 Count, qint64 Skip, bool RestFirst)
{
    const TField* idField = browseIdField();
    const QString id = kest::db::checkedName(idField->FieldName());
    const QString table = kest::db::checkedName(TableName());
    const QVector<kest::db::OrderColumn> order = browseOrder(*this, *idField);
    // From the end, the database walks the range's condition along the
    // index until enough rows pass; blanks, which pass as well, keep it
    // from seeking the range's end, so it would walk every record after
    // the range first. When the blanks lead the range, the rows read
    // backwards come from the rest first, and the blanks are read only
    // when the rest runs out.
    const bool restFirst = RestFirst && !From.isValid() && !Forward && rangeBlanksLead();
    kest::SqlWhere range;
    range.prefix = QStringLiteral("r");
    const QString rangeText = rangeSQL(range, !restFirst);
    PrepareWorkQuery();
    // Where From stands in the order: its ID alone when the order is the
    // ID's, else its values of the order's columns (of their own types).
    QVariantList key;
    if (From.isValid() && order.size() == 1) {
        key = {From};
    } else if (From.isValid()) {
        QStringList columns;
        for (const kest::db::OrderColumn& c : order) {
            columns << c.name;
        }
        WorkQuery->SetSQL(QStringLiteral("Select %1 from %2 where %3 = :from").arg(columns.join(QLatin1Char(',')), table, id));
        WorkQuery->ParamByName(QStringLiteral("from")).SetValue(From);
        WorkQuery->Open();
        if (WorkQuery->Eof()) {
            WorkQuery->Close();
            return {};
        }
        for (int i = 0; i < WorkQuery->FieldCount(); ++i) {
            key << WorkQuery->Fields(i)->Value();
        }
        WorkQuery->Close();
    }
    const kest::db::DriverBehaviour& behaviour = Database()->connection().behaviour();
    QStringList where;
    QVariantList keyValues;
    if (!key.isEmpty()) {
        QString condition = kest::db::keyCondition(behaviour, order, key,
                                                   Forward ? kest::db::KeyCompare::GreaterEqual
                                                           : kest::db::KeyCompare::LessEqual,
                                                   keyValues);
        // The condition's values as named parameters of the query.
        for (qsizetype i = 0, at = condition.indexOf(QLatin1Char('?')); at >= 0;
             ++i, at = condition.indexOf(QLatin1Char('?'), at)) {
            const QString name = QStringLiteral(":k%1").arg(i);
            condition.replace(at, 1, name);
            at += name.size();
        }
        where << condition;
    }
    if (!rangeText.isEmpty()) {
        where << rangeText;
    }
    WorkQuery->SetSQL(QStringLiteral("Select %1 from %2").arg(id, table)
                      + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" AND ")))
                      + QLatin1Char(' ') + kest::db::orderBy(behaviour, order, !Forward)
                      + QStringLiteral(" LIMIT %1").arg(std::max<qint64>(Count, 1))
                      + (Skip > 0 ? QStringLiteral(" OFFSET %1").arg(Skip) : QString()));
    for (qsizetype i = 0; i < keyValues.size(); ++i) {
        WorkQuery->ParamByName(QStringLiteral("k%1").arg(i)).SetValue(keyValues.at(i));
    }
    bindWhere(*WorkQuery, range);
    WorkQuery->Open();
    QVariantList ids;
    for (; !WorkQuery->Eof() && ids.size() < Count; WorkQuery->Next()) {
        ids << WorkQuery->Fields(0)->Value();
    }
    WorkQuery->Close();
    if (restFirst && ids.size() < Count) {
        return browseIDsFrom(From, Forward, Count, Skip, false);
    }
    return ids;
}

QVariant TFilterTable::BrowseEndID(bool Last)
{
    return browseIDsFrom(QVariant(), !Last, 1).value(0);
}

QVariantList TFilterTable::browseIDsAt(qint64 First, qint64 Count)
{
    // The view's count is the one its list shows; a row past it is none.
    const qint64 total = RecNum();
    if (First < 0 || First >= total || Count <= 0) {
        return {};
    }
    Count = std::min(Count, total - First);
    const QString stamp = browseStamp(total);
    if (stamp != browseMarksStamp_) {
        browseMarks_.clear();
        browseMarksStamp_ = stamp;
    }
    // An OFFSET walks the rows it passes over, so the read starts at the
    // nearest known row: the view's first, its last (reading backwards),
    // or a row found before the page. It never reads backwards from a
    // row's key: the rows before a key include the blank ones, and that
    // condition makes the database walk the index from its far end.
    struct Start {
        qint64 skip;
        QVariant from;
        bool forward;
    };
    Start best{First, QVariant(), true};
    const qint64 after = total - First - Count;
    if (after < best.skip) {
        best = Start{after, QVariant(), false};
    }
    for (const BrowseMark& m : browseMarks_) {
        if (m.row <= First && First - m.row < best.skip) {
            best = Start{First - m.row, m.id, true};
        }
    }
    // However far the row is from those, an anchor is fewer than
    // AnchorSpacing rows before it.
    if (const int spacing = AnchorSpacing(); spacing > 0 && best.skip > spacing) {
        readBrowseAnchors(stamp);
        const qint64 at = std::min<qint64>(First / spacing, browseAnchors_.size() - 1);
        if (at >= 0 && First - at * spacing < best.skip) {
            best = Start{First - at * spacing, browseAnchors_.at(at), true};
        }
    }
    QVariantList ids = browseIDsFrom(best.from, best.forward, Count, best.skip);
    if (ids.isEmpty() && best.from.isValid()) {
        // The row it started from is gone (no change count told of it): the
        // places found are dropped and the page is read from the start.
        browseMarks_.clear();
        browseAnchors_.clear();
        browseAnchorsStamp_.clear();
        best = Start{First, QVariant(), true};
        ids = browseIDsFrom(QVariant(), true, Count, First);
    }
    if (!best.forward) {
        std::reverse(ids.begin(), ids.end());
    }
    if (ids.size() == Count) {
        // The page's ends are where the next reads start from; a few are enough.
        constexpr size_t kMarks = 16;
        for (const BrowseMark& m :
             {BrowseMark{First, ids.constFirst()}, BrowseMark{First + Count - 1, ids.constLast()}}) {
            if (browseMarks_.size() == kMarks) {
                browseMarks_.erase(browseMarks_.begin());
            }
            browseMarks_.push_back(m);
        }
    }
    return ids;
}

QString TFilterTable::browseStamp(qint64 Total)
{
    kest::SqlWhere range;
    const QString rangeText = rangeSQL(range);
    kest::db::Connection& connection = Database()->connection();
    QStringList stamp{IndexName(),
                      IndexFieldNames(),
                      rangeText,
                      QString::number(Total),
                      QString::number(connection.writeCount()),
                      QString::number(connection.tableChangeCount(TableName()))};
    for (const QVariant& v : range.values) {
        stamp << v.toString();
    }
    return stamp.join(QLatin1Char('\n'));
}

void TFilterTable::readBrowseAnchors(const QString& Stamp)
{
    if (Stamp == browseAnchorsStamp_) {
        return;
    }
    browseAnchors_.clear();
    browseAnchorsStamp_.clear();
    const int spacing = AnchorSpacing();
    if (spacing <= 0) {
        return;
    }
    // The database numbers the rows as it walks the range in the view's
    // order and sends only every spacing-th ID, not the whole range.
    const TField* idField = browseIdField();
    const QString id = kest::db::checkedName(idField->FieldName());
    kest::SqlWhere range;
    range.prefix = QStringLiteral("r");
    const QString rangeText = rangeSQL(range);
    PrepareWorkQuery();
    WorkQuery->SetSQL(
        QStringLiteral("Select %1 from (Select %1, row_number() over (%2) as kest_n from %3%4) kest_rows"
                       " where (kest_n - 1) % %5 = 0 order by kest_n")
            .arg(id, kest::db::orderBy(Database()->connection().behaviour(), browseOrder(*this, *idField), false),
                 kest::db::checkedName(TableName()),
                 rangeText.isEmpty() ? QString() : QStringLiteral(" where ") + rangeText)
            .arg(spacing));
    bindWhere(*WorkQuery, range);
    WorkQuery->Open();
    for (; !WorkQuery->Eof(); WorkQuery->Next()) {
        browseAnchors_ << WorkQuery->Fields(0)->Value();
    }
    WorkQuery->Close();
    browseAnchorsStamp_ = Stamp;
}

QStringList TFilterTable::prepareBrowsePage()
{
    SetUseQuery(true);
    TFilterQuery& q = *BrowseQuery;
    q.Close();
    const QStringList columns = browseFieldNames();
    // The columns of the last page (or record) read are known: the query
    // keeps them, else opening it would run it once more just to learn them.
    bool sameColumns = q.FieldDefs().Count() == columns.size();
    for (int i = 0; sameColumns && i < columns.size(); ++i) {
        sameColumns = q.FieldDefs().Items(i).Name().compare(columns[i], Qt::CaseInsensitive) == 0;
    }
    if (!sameColumns) {
        q.FieldDefs().Clear();
    }
    q.ClearFields();
    q.OnCalcFields = OnCalcFields;
    q.TDataSet::BeforeOpen = BeforeOpen;
    q.SetAutoCalcFields(AutoCalcFields());
    q.SetDatabaseName(DatabaseName());
    BrowseIDs.clear();
    return columns;
}

void TFilterTable::LoadBrowsePage(int Count, bool Forward)
{
    const QStringList columns = prepareBrowsePage();
    QString order;
    if (sortOrFilter_ && !KeyList.empty()) {
        const int last = int(KeyList.size()) - 1;
        ListPos = std::clamp(ListPos, 0, last);
        for (int taken = 0; taken < Count; ++taken) {
            // An entry of a table whose ID is not a whole number is told by
            // its key values, the ID's first.
            const size_t at = size_t(ListPos);
            BrowseIDs << (KeyList.hasKeyValues(at) ? KeyList[at].keyValues.value(0) : QVariant(KeyList.id(at)));
            const bool more = Forward ? ListPos < last : ListPos > 0;
            if (!more || taken + 1 == Count) {
                break;
            }
            ListPos += Forward ? 1 : -1;
        }
    } else if (!(BrowseBeforeFirst() && !Forward)) {
        // Only the page's IDs: the range may hold a great many more.
        BrowseIDs = browseIDsFrom(BrowseBeforeFirst() ? QVariant() : BrowseID, Forward, Count);
        if (!BrowseIDs.isEmpty()) {
            BrowseID = BrowseIDs.constLast();
        }
        order = QLatin1Char(' ') + kest::db::orderBy(Database()->connection().behaviour(),
                                                     browseOrder(*this, *browseIdField()), !Forward);
    }
    openBrowsePage(columns, order);
}

void TFilterTable::openBrowsePage(const QStringList& columns, const QString& order)
{
    TFilterQuery& q = *BrowseQuery;
    if (BrowseIDs.isEmpty()) {
        return;
    }
    const QString id = kest::db::checkedName(browseIdField()->FieldName());
    const QString table = kest::db::checkedName(TableName());
    QStringList marks;
    for (int i = 0; i < BrowseIDs.size(); ++i) {
        marks << QStringLiteral(":p%1").arg(i + 1);
    }
    q.SetSQL(QStringLiteral("Select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table +
             QStringLiteral("\nWhere ") + id + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
             QLatin1Char(')') + order);
    for (int i = 0; i < BrowseIDs.size(); ++i) {
        q.ParamByName(QStringLiteral("p%1").arg(i + 1)).SetValue(BrowseIDs[i]);
    }
    q.Open();
    // The page shows the table's columns as the table does.
    int position = 0;
    for (int i = 0; i < FieldCount(); ++i) {
        if (TField* f = q.FindField(Fields(i)->FieldName())) {
            f->SetVisible(Fields(i)->Visible());
            f->SetIndex(position++);
        }
    }
}

void TFilterTable::LoadBrowsePageAt(int First, int Count)
{
    if (sortOrFilter_) {
        ListPos = First;
        LoadBrowsePage(Count, true);
        return;
    }
    const QStringList columns = prepareBrowsePage();
    BrowseIDs = browseIDsAt(First, Count);
    if (BrowseIDs.isEmpty()) {
        SetBrowseBeforeFirst();
        return;
    }
    BrowseID = BrowseIDs.constLast();
    openBrowsePage(
        columns,
        QLatin1Char(' ')
            + kest::db::orderBy(Database()->connection().behaviour(), browseOrder(*this, *browseIdField()), false));
}

void TFilterTable::BrowseMoveTo(int Row)
{
    const QVariant id = browseIDsAt(Row, 1).value(0);
    if (id.isValid()) {
        BrowseID = id;
    } else {
        SetBrowseBeforeFirst();
    }
}

void TFilterTable::BrowseMoveBy(int Distance)
{
    const bool up = Distance > 0;
    const qint64 steps = std::abs(qint64(Distance));
    if (BrowseBeforeFirst() && !up) {
        return;
    }
    // Only the record Distance away is read, not every one before it.
    const QVariant from = BrowseBeforeFirst() ? QVariant() : BrowseID;
    const QVariant id = browseIDsFrom(from, up, 1, steps).value(0);
    if (id.isValid()) {
        BrowseID = id;
    } else if (const QVariant last = up ? BrowseEndID(true) : QVariant(); last.isValid()) {
        BrowseID = last;
    } else {
        SetBrowseBeforeFirst();
    }
}
