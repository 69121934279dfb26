#include "TableCursor.h"

#include "DBErrors.h"
#include "Field.h"
#include "Savepoint.h"

#include <algorithm>

namespace kest::db {

namespace {
// Rows kept around the current one; walking further drops the far end.
constexpr size_t kWindow = 1024;
constexpr int kShortReadBatch = 64;
// The least page a read interrupted by another statement starts again with.
constexpr int kLeastRestartRows = 8;
const QVector<QVariant> kNoValues;
} // namespace

TableCursor::TableCursor(Connection& c, std::shared_ptr<const TableInfo> info)
    : c_(c), behaviour_(c.behaviour()), info_(std::move(info))
{
    QStringList cols{behaviour_.rowIdColumn};
    for (int i = 0; i < info_->fields.Count(); ++i) {
        cols.append(checkedName(info_->fields.Items(i).Name()));
    }
    columns_ = cols.join(QLatin1String(", "));
    head_ = QStringLiteral("SELECT %1 FROM %2").arg(columns_, info_->name);
    seen_ = c_.writeCount();
    c_.addStreamHolder(this);
}

void TableCursor::setAlphabeticalText(bool on)
{
    const DriverBehaviour& driver = c_.behaviour();
    const QString& suffix = on ? driver.alphabeticalSuffix : driver.caseInsensitiveSuffix;
    if (behaviour_.caseInsensitiveSuffix == suffix) {
        return;
    }
    behaviour_.caseInsensitiveSuffix = suffix;
    setOrder(order_);
}

const DriverBehaviour& TableCursor::keyBehaviour() const
{
    return c_.behaviour();
}

TableCursor::~TableCursor()
{
    c_.removeStreamHolder(this);
}

void TableCursor::releaseStreams()
{
    forward_.reset();
    backward_.reset();
    // The next read starts again with a short page: a walk that another
    // statement interrupts every few rows (a report looking up each
    // request's note) reads a few rows of each page it opens, and a long
    // page each time would make the walk cost rows x page size. Twice the
    // rows the interrupted read gave serves such a walk in one page mostly;
    // a longer run soon reads large pages again.
    const int most = std::max(behaviour_.readPageRows, kLeastRestartRows);
    for (Page* p : {&forwardPage_, &backwardPage_}) {
        const int restart = p->limit == 0 ? p->restart : std::clamp(2 * p->run, kLeastRestartRows, most);
        *p = Page{};
        p->restart = restart;
    }
}

QVector<OrderColumn> TableCursor::fullOrder() const
{
    QVector<OrderColumn> all = order_;
    all.append(OrderColumn{behaviour_.rowIdColumn, -1, false, false});
    return all;
}

QVariantList TableCursor::keyOf(const Entry& e) const
{
    QVariantList key;
    for (const OrderColumn& o : order_) {
        key.append(e.values.value(o.field));
    }
    key.append(e.rowId);
    return key;
}

QString TableCursor::rangeWhere(QVariantList& binds, bool valued) const
{
    const DriverBehaviour& b = behaviour_;
    if (!rangeStart_.isEmpty() && rangeStart_ == rangeEnd_) {
        // A range of one key holds the rows of that key, as the index sees it.
        return keyCondition(keyBehaviour(), order_, rangeStart_, KeyCompare::Equal, binds);
    }
    QStringList parts;
    if (!rangeStart_.isEmpty()) {
        parts.append(keyCondition(b, order_, rangeStart_, KeyCompare::GreaterEqual, binds));
    }
    if (valued && blanksApart() && rangeEnd_.size() == 1) {
        parts.append(blankPart(false, binds));
    } else if (!rangeEnd_.isEmpty()) {
        parts.append(keyCondition(b, order_, rangeEnd_, KeyCompare::LessEqual, binds));
    }
    return parts.join(QLatin1String(" AND "));
}

bool TableCursor::readRow(Statement& s, Entry& e) const
{
    if (!s.step()) {
        return false;
    }
    readValues(s, e);
    return true;
}

void TableCursor::readValues(const Statement& s, Entry& e, int from) const
{
    e.rowId = s.int64(from);
    const int n = info_->fields.Count();
    e.values.resize(n);
    for (int i = 0; i < n; ++i) {
        e.values[i] = s.value(from + i + 1, info_->fields.Items(i).DataType());
    }
}

namespace {

// A row of a statement that selects some of a table's fields, seen as a
// row of every field: column n is field n (from 1), as Columns maps it to
// the statement's own; a field not selected is null.
class SomeColumns final : public Statement {
public:
    SomeColumns(Statement& s, const std::vector<int>& columns) : s_(s), columns_(columns) {}
    void bind(int index, const QVariant& value) override { s_.bind(index, value); }
    bool step() override { return s_.step(); }
    void reset() override { s_.reset(); }
    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return at(column) < 0 ? QString() : s_.columnName(at(column)); }
    QString columnDeclType(int column) const override
    {
        return at(column) < 0 ? QString() : s_.columnDeclType(at(column));
    }
    QVariant value(int column, TFieldType type) const override
    {
        return at(column) < 0 ? QVariant() : s_.value(at(column), type);
    }
    qint64 int64(int column) const override { return at(column) < 0 ? 0 : s_.int64(at(column)); }
    bool isNull(int column) const override { return at(column) < 0 || s_.isNull(at(column)); }
    double real(int column) const override { return at(column) < 0 ? 0.0 : s_.real(at(column)); }
    QString text(int column) const override { return at(column) < 0 ? QString() : s_.text(at(column)); }
    bool utf8(int column, QByteArrayView& bytes) const override { return at(column) >= 0 && s_.utf8(at(column), bytes); }
    bool dateTimeParts(int column, QDate& date, QTime& time) const override
    {
        return at(column) >= 0 && s_.dateTimeParts(at(column), date, time);
    }
    int rowsHeldAhead() const override { return s_.rowsHeldAhead(); }
    qint64 int64Ahead(int ahead, int column) const override
    {
        return at(column) < 0 ? 0 : s_.int64Ahead(ahead, at(column));
    }

private:
    int at(int column) const { return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)] : -1; }

    Statement& s_;
    const std::vector<int>& columns_;
};

} // namespace

QString TableCursor::headReading(const std::vector<bool>& read, int also, std::vector<int>& columnOf) const
{
    columnOf.clear();
    if (read.empty()) {
        return head_;
    }
    std::vector<bool> columns = read;
    columns.resize(size_t(info_->fields.Count()), false);
    for (const OrderColumn& o : order_) {
        columns[size_t(o.field)] = true;
    }
    if (also >= 0) {
        columns[size_t(also)] = true;
    }
    QStringList cols{behaviour_.rowIdColumn};
    columnOf.assign(size_t(info_->fields.Count()) + 1, -1);
    columnOf[0] = 0;
    for (int i = 0; i < info_->fields.Count(); ++i) {
        if (columns[size_t(i)]) {
            columnOf[size_t(i) + 1] = int(cols.size());
            cols.append(checkedName(info_->fields.Items(i).Name()));
        }
    }
    return QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1String(", ")), info_->name);
}

QString TableCursor::selectText(const QString& extra, bool reverse, const QString& tail, QVariantList& rangeBinds,
                                const QString& head, bool valued) const
{
    QStringList where;
    const QString range = rangeWhere(rangeBinds, valued);
    if (!range.isEmpty()) {
        where.append(range);
    }
    if (!extra.isEmpty()) {
        where.append(extra);
    }
    QString sql = head.isEmpty() ? head_ : head;
    if (!where.isEmpty()) {
        sql += QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "));
    }
    sql += QLatin1Char(' ') + orderBy(behaviour_, fullOrder(), reverse);
    if (!tail.isEmpty()) {
        sql += QLatin1Char(' ') + tail;
    }
    return sql;
}

std::shared_ptr<Statement> TableCursor::select(const QString& extra, const QVariantList& extraBinds, bool reverse,
                                               const QString& tail, const QString& head, bool valued)
{
    QVariantList binds;
    auto s = c_.prepare(selectText(extra, reverse, tail, binds, head, valued));
    binds.append(extraBinds);
    for (int i = 0; i < binds.size(); ++i) {
        s->bind(i, binds[i]);
    }
    return s;
}

void TableCursor::addLandmark(const Landmark& mark)
{
    constexpr size_t kMostLandmarks = 12;
    landmarks_.push_front(mark);
    while (landmarks_.size() > kMostLandmarks) {
        landmarks_.pop_back();
    }
}

void TableCursor::keepLandmarks()
{
    if (firstRecNo_ < 1 || win_.empty() || seen_ != c_.writeCount()) {
        return;
    }
    auto keep = [this](size_t at) {
        const Entry& e = win_[at];
        addLandmark(Landmark{firstRecNo_ + qint64(at), e.rowId, keyOf(e), seen_});
    };
    keep(0);
    if (hasRow() && pos_ > 0 && pos_ + 1 < int(win_.size())) {
        keep(size_t(pos_));
    }
    if (win_.size() > 1) {
        keep(win_.size() - 1);
    }
}

void TableCursor::catchUp()
{
    // The window's rows were numbered before the writes since: none of
    // those numbers may become a landmark under the new count.
    if (seen_ != c_.writeCount()) {
        firstRecNo_ = -1;
        seen_ = c_.writeCount();
    }
}

void TableCursor::forgetRecNos()
{
    landmarks_.clear();
    anchors_.clear();
    firstRecNo_ = -1;
}

void TableCursor::clearWindow()
{
    keepLandmarks();
    win_.clear();
    pos_ = -1;
    firstRecNo_ = -1;
    atStart_ = atEnd_ = false;
    forward_.reset();
    backward_.reset();
    forwardPage_ = backwardPage_ = Page{};
}

bool TableCursor::seekOne(const QString& extra, const QVariantList& binds, bool reverse)
{
    auto s = select(extra, binds, reverse, QStringLiteral("LIMIT 1"));
    return takeFirstRow(*s);
}

bool TableCursor::takeFirstRow(Statement& s)
{
    Entry e;
    if (!readRow(s, e)) {
        return false;
    }
    holdOnly(std::move(e));
    return true;
}

void TableCursor::holdOnly(Entry e)
{
    clearWindow();
    win_.push_back(std::move(e));
    pos_ = 0;
}

void TableCursor::checkFresh()
{
    if (c_.writeCount() != seen_) {
        if (hasRow()) {
            const Entry current = win_[size_t(pos_)];
            resyncAround(&current);
        } else {
            resyncAround(nullptr);
        }
    }
}

void TableCursor::resyncAround(const Entry* current)
{
    catchUp();
    if (current == nullptr) {
        first();
        return;
    }
    const Entry keep = *current;
    if (!gotoRowId(keep.rowId)) {
        positionNear(keep);
    }
}

void TableCursor::positionNear(const Entry& gone)
{
    QVariantList binds;
    const QString after = keyCondition(behaviour_, fullOrder(), keyOf(gone), KeyCompare::Greater, binds);
    if (!seekOne(after, binds)) {
        last();
    }
}

std::shared_ptr<Statement> TableCursor::openStream(bool reverse)
{
    QString cond;
    QVariantList binds;
    if (!win_.empty()) {
        cond = keyCondition(behaviour_, fullOrder(), keyOf(reverse ? win_.front() : win_.back()),
                            reverse ? KeyCompare::Less : KeyCompare::Greater, binds);
    }
    Page& p = reverse ? backwardPage_ : forwardPage_;
    const int rows = behaviour_.readPageRows;
    if (rows <= 0) {
        return select(cond, binds, reverse);
    }
    // A first screen costs one short page; a long walk soon reads large ones.
    if (p.limit == 0) {
        p.limit = p.restart > 0 ? p.restart : rows;
        p.run = 0;
    } else {
        p.limit = std::min(p.limit * 4, rows * 64);
    }
    p.read = 0;
    return select(cond, binds, reverse, QStringLiteral("LIMIT %1").arg(p.limit));
}

bool TableCursor::readStream(bool reverse, Entry& e)
{
    std::shared_ptr<Statement>& s = reverse ? backward_ : forward_;
    Page& p = reverse ? backwardPage_ : forwardPage_;
    if (!s) {
        s = openStream(reverse);
    }
    if (!readRow(*s, e)) {
        // A page read to its end: the rows go on after its last one.
        if (p.limit == 0 || p.read < p.limit) {
            return false;
        }
        s = openStream(reverse);
        if (!readRow(*s, e)) {
            return false;
        }
    }
    ++p.read;
    ++p.run;
    return true;
}

bool TableCursor::fetchForward()
{
    if (atEnd_) {
        return false;
    }
    // Where an open read blocks other programs' writes, a batch is read and
    // the statement let go at once; otherwise it streams row by row.
    const int batch = c_.readsBlockWriters() ? kShortReadBatch : 1;
    for (int i = 0; i < batch; ++i) {
        Entry e;
        if (!readStream(false, e)) {
            forward_.reset();
            atEnd_ = true;
            return i > 0;
        }
        win_.push_back(std::move(e));
        if (win_.size() > kWindow) {
            win_.pop_front();
            --pos_;
            if (firstRecNo_ > 0) {
                ++firstRecNo_;
            }
            atStart_ = false;
            backward_.reset();
        }
    }
    if (batch > 1) {
        forward_.reset();
    }
    return true;
}

bool TableCursor::fetchBackward()
{
    if (atStart_) {
        return false;
    }
    const int batch = c_.readsBlockWriters() ? kShortReadBatch : 1;
    for (int i = 0; i < batch; ++i) {
        Entry e;
        if (!readStream(true, e)) {
            backward_.reset();
            atStart_ = true;
            firstRecNo_ = 1;
            return i > 0;
        }
        win_.push_front(std::move(e));
        ++pos_;
        if (firstRecNo_ > 0) {
            --firstRecNo_;
        }
        if (win_.size() > kWindow) {
            win_.pop_back();
            atEnd_ = false;
            forward_.reset();
        }
    }
    if (batch > 1) {
        backward_.reset();
    }
    return true;
}

bool TableCursor::first()
{
    catchUp();
    clearWindow();
    atStart_ = true;
    firstRecNo_ = 1;
    bool found = false;
    try {
        found = fetchForward();
    } catch (...) {
        if (auto settle = std::exchange(afterFirstRead_, nullptr)) {
            settle();
        }
        throw;
    }
    if (auto settle = std::exchange(afterFirstRead_, nullptr)) {
        settle();
    }
    if (!found) {
        return false;
    }
    pos_ = 0;
    return true;
}

bool TableCursor::last()
{
    catchUp();
    clearWindow();
    atEnd_ = true;
    Entry e;
    if (!readStream(true, e)) {
        backward_.reset();
        atStart_ = true;
        return false;
    }
    win_.push_back(std::move(e));
    pos_ = 0;
    if (c_.readsBlockWriters()) {
        backward_.reset();
    }
    return true;
}

bool TableCursor::next()
{
    checkFresh();
    if (!hasRow()) {
        return false;
    }
    if (pos_ + 1 < int(win_.size()) || fetchForward()) {
        ++pos_;
        return true;
    }
    return false;
}

QVector<qint64> TableCursor::rowsAhead(int count, const QVector<int>& fields)
{
    QVector<qint64> values;
    if (!hasRow() || c_.writeCount() != seen_ || count <= 0 || size_t(count) >= kWindow / 2) {
        return values;
    }
    while (int(win_.size()) - pos_ - 1 < count && fetchForward()) {
    }
    const size_t end = std::min(win_.size(), size_t(pos_) + 1 + size_t(count));
    values.reserve(qsizetype(end - size_t(pos_) - 1) * fields.size());
    for (size_t i = size_t(pos_) + 1; i < end; ++i) {
        for (int f : fields) {
            values.append(win_[i].values.value(f).toLongLong());
        }
    }
    return values;
}

bool TableCursor::prior()
{
    checkFresh();
    if (!hasRow()) {
        return false;
    }
    if (pos_ > 0 || fetchBackward()) {
        --pos_;
        return true;
    }
    return false;
}

bool TableCursor::moveTo(int recNo)
{
    checkFresh();
    if (recNo < 1) {
        return false;
    }
    if (firstRecNo_ > 0 && recNo >= firstRecNo_ && recNo < firstRecNo_ + qint64(win_.size())) {
        pos_ = int(recNo - firstRecNo_);
        return true;
    }
    return seekRecNo(recNo);
}

bool TableCursor::seekRecNo(int recNo)
{
    Entry e;
    if (!readRecNo(recNo, e)) {
        return false;
    }
    holdOnly(std::move(e));
    firstRecNo_ = recNo;
    return true;
}

bool TableCursor::readRecNo(int recNo, Entry& e)
{
    // An OFFSET walks the index row by row, so the walk starts at the
    // nearest row whose number is known: an end of the range, an end of
    // the window, a landmark or an anchor.
    struct Start {
        qint64 skip;
        QVariantList key;   // walk on from this key; empty: from an end of the range
        bool reverse;
    };
    auto byRowId = [this, &e](qint64 rowId) {
        auto s = select(behaviour_.rowIdColumn + QLatin1String(" = ?"), {rowId}, false, QStringLiteral("LIMIT 1"));
        return readRow(*s, e);
    };
    for (const Landmark& m : landmarks_) {
        // A row whose number is known is found by its identity, not walked to.
        if (m.seen == c_.writeCount() && m.recNo == recNo) {
            if (byRowId(m.rowId)) {
                return true;
            }
            break;
        }
    }
    Start best{recNo - 1, {}, false};
    auto consider = [&best](qint64 skip, const QVariantList& key, bool reverse) {
        if (skip >= 0 && skip < best.skip) {
            best = Start{skip, key, reverse};
        }
    };
    if (firstRecNo_ > 0 && !win_.empty()) {
        const qint64 lastRecNo = firstRecNo_ + qint64(win_.size()) - 1;
        if (recNo > lastRecNo) {
            consider(recNo - lastRecNo - 1, keyOf(win_.back()), false);
        } else {
            consider(firstRecNo_ - recNo - 1, keyOf(win_.front()), true);
        }
    }
    for (const Landmark& m : landmarks_) {
        if (m.seen != c_.writeCount()) {
            continue;
        }
        if (recNo > m.recNo) {
            consider(recNo - m.recNo - 1, m.key, false);
        } else if (recNo < m.recNo) {
            consider(m.recNo - recNo - 1, m.key, true);
        }
    }
    // Counting is far cheaper than walking, but not free: only for a long walk.
    constexpr qint64 kCountBeyond = 256;
    bool fromEnd = false;
    if (best.skip > kCountBeyond) {
        const qint64 count = recordCount();
        if (recNo > count) {
            return false;
        }
        if (count - recNo < best.skip) {
            best = Start{count - recNo, {}, true};
            fromEnd = true;
        }
    }
    if (anchorsFor(best.skip)) {
        const Landmark* a = anchorBefore(recNo);
        if (a->recNo == recNo && byRowId(a->rowId)) {
            return true;
        }
        if (a->recNo < recNo && recNo - a->recNo - 1 < best.skip) {
            best = Start{recNo - a->recNo - 1, a->key, false};
            fromEnd = false;
        }
    }
    if (fromEnd) {
        return readFromEnd(1, best.skip, QString(), [this, &e](Statement& row) { readValues(row, e); }) != 0;
    }
    std::shared_ptr<Statement> s;
    const QString tail = QStringLiteral("LIMIT 1 OFFSET %1").arg(best.skip);
    if (best.key.isEmpty()) {
        s = select(QString(), {}, false, tail);
    } else {
        QVariantList binds;
        const QString cond = keyCondition(behaviour_, fullOrder(), best.key,
                                          best.reverse ? KeyCompare::Less : KeyCompare::Greater, binds);
        s = select(cond, binds, best.reverse, tail, QString(), !best.reverse && best.key[0].isValid());
    }
    return readRow(*s, e);
}

void TableCursor::setAnchorSpacing(int spacing)
{
    if (spacing != anchorSpacing_) {
        anchors_.clear();
        anchorSpacing_ = std::max(spacing, 0);
    }
}

void TableCursor::countWithAnchors()
{
    // Only the row identity and the order's fields: the walk reads the
    // index alone where the database keeps those in it.
    std::vector<int> columns;
    const QString head = headReading(std::vector<bool>(size_t(info_->fields.Count()), false), -1, columns);
    const qint64 others = othersStamp();
    anchors_.clear();
    auto s = select(QString(), {}, false, QString(), head);
    struct ResetAfter {
        Statement& s;
        ~ResetAfter() { s.reset(); }
    } resetAfter{*s};
    SomeColumns row(*s, columns);
    qint64 n = 0;
    for (; s->step(); ++n) {
        if (n % anchorSpacing_ == 0) {
            anchors_.push_back(Landmark{n + 1, row.int64(0), keyOfRow(row), c_.writeCount()});
        }
    }
    count_ = int(n);
    countSeen_ = c_.writeCount();
    countOthers_ = others;
}

const TableCursor::Landmark* TableCursor::anchorBefore(qint64 recNo) const
{
    if (anchors_.empty() || count_ < 0 || anchors_.front().seen != c_.writeCount() || recNo < 1) {
        return nullptr;
    }
    const size_t at = std::min(size_t((recNo - 1) / anchorSpacing_), anchors_.size() - 1);
    return &anchors_[at];
}

bool TableCursor::anchorsFor(qint64 skip)
{
    if (anchorSpacing_ <= 0 || skip <= anchorSpacing_) {
        return false;
    }
    if (anchorBefore(1) == nullptr) {
        countWithAnchors();
    }
    return anchorBefore(1) != nullptr;
}

QVariantList TableCursor::keyOfRow(const Statement& s) const
{
    QVariantList key;
    for (const OrderColumn& o : order_) {
        key.append(s.value(o.field + 1, info_->fields.Items(o.field).DataType()));
    }
    key.append(s.int64(0));
    return key;
}

int TableCursor::readRows(int recNo, int count, const RowVisitor& visit, const std::vector<bool>& fields)
{
    if (recNo < 1 || count <= 0) {
        return 0;
    }
    // The statement starts at the nearest row before the page whose number
    // is known (the page's first row included), or reads backwards from the
    // end of the range, so an OFFSET walks only the rows between. It never
    // reads backwards from a key: rows before a key include the null keys,
    // and that condition makes the database scan the index from its end.
    qint64 pageLast = qint64(recNo) + count - 1;
    struct Start {
        qint64 skip;
        QVariantList key;   // empty: from an end of the range
        bool reverse;
    };
    Start best{recNo - 1, {}, false};
    auto considerRow = [&best, recNo](qint64 at, const QVariantList& key) {
        if (recNo >= at && recNo - at < best.skip) {
            best = Start{recNo - at, key, false};
        }
    };
    if (seen_ == c_.writeCount() && firstRecNo_ > 0 && !win_.empty()) {
        const qint64 lastRecNo = firstRecNo_ + qint64(win_.size()) - 1;
        if (recNo >= firstRecNo_) {
            const qint64 at = std::min<qint64>(recNo, lastRecNo);
            considerRow(at, keyOf(win_[size_t(at - firstRecNo_)]));
        }
    }
    for (const Landmark& m : landmarks_) {
        if (m.seen == c_.writeCount()) {
            considerRow(m.recNo, m.key);
        }
    }
    constexpr qint64 kCountBeyond = 256;
    if (best.skip > kCountBeyond) {
        const qint64 total = recordCount();
        if (recNo > total) {
            return 0;
        }
        pageLast = std::min(pageLast, total);
        if (total - pageLast < best.skip) {
            best = Start{total - pageLast, {}, true};
        }
    }
    if (anchorsFor(best.skip)) {
        const Landmark* a = anchorBefore(recNo);
        if (recNo - a->recNo < best.skip) {
            best = Start{recNo - a->recNo, a->key, false};
        }
    }
    const qint64 rows = best.reverse ? pageLast - recNo + 1 : count;
    std::vector<int> columns;
    const QString head = headReading(fields, -1, columns);
    int read = 0;
    QVariantList firstKey, lastKey;
    qint64 firstId = 0, lastId = 0;
    auto take = [&](Statement& s) {
        SomeColumns some(s, columns);
        const Statement& row = columns.empty() ? s : some;
        const int index = best.reverse ? int(rows - 1 - read) : read;
        visit(row, index);
        // The page's ends are where the next page starts from.
        if (read == 0) {
            firstKey = keyOfRow(row);
            firstId = row.int64(0);
        }
        ++read;
        if (read == rows) {
            lastKey = keyOfRow(row);
            lastId = row.int64(0);
        }
    };
    if (best.reverse) {
        readFromEnd(rows, best.skip, head, take);
    } else {
        QVariantList binds;
        QString cond;
        if (!best.key.isEmpty()) {
            cond = keyCondition(behaviour_, fullOrder(), best.key, KeyCompare::GreaterEqual, binds);
        }
        binds << rows << best.skip;
        auto s = select(cond, binds, false, QStringLiteral("LIMIT ? OFFSET ?"), head,
                        !best.key.isEmpty() && best.key[0].isValid());
        struct ResetAfter {
            Statement& s;
            ~ResetAfter() { s.reset(); }
        } resetAfter{*s};
        while (s->step()) {
            take(*s);
        }
    }
    if (read == rows) {
        const qint64 firstAt = best.reverse ? pageLast : recNo;
        const qint64 lastAt = best.reverse ? recNo : pageLast;
        addLandmark(Landmark{firstAt, firstId, firstKey, c_.writeCount()});
        addLandmark(Landmark{lastAt, lastId, lastKey, c_.writeCount()});
    }
    return read;
}

bool TableCursor::blanksApart() const
{
    return !order_.isEmpty() && !order_[0].descending && !rangeEnd_.isEmpty() && rangeEnd_[0].isValid();
}

QString TableCursor::blankPart(bool blank, QVariantList& binds) const
{
    const OrderColumn& o = order_[0];
    if (blank) {
        return o.name + QLatin1String(" IS NULL");
    }
    // Null is not at most any value: an index seek from the range's end.
    binds.append(rangeEnd_[0]);
    return (o.caseInsensitive ? o.name + behaviour_.caseInsensitiveSuffix : o.name) + QLatin1String(" <= ?");
}

int TableCursor::readFromEnd(qint64 limit, qint64 offset, const QString& head,
                             const std::function<void(Statement&)>& take)
{
    auto part = [&](const QString& cond, QVariantList binds, qint64 rows, qint64 skip) {
        binds << rows << skip;
        auto s = select(cond, binds, true, QStringLiteral("LIMIT ? OFFSET ?"), head);
        struct ResetAfter {
            Statement& s;
            ~ResetAfter() { s.reset(); }
        } resetAfter{*s};
        int read = 0;
        while (s->step()) {
            take(*s);
            ++read;
        }
        return read;
    };
    if (!blanksApart()) {
        return part(QString(), {}, limit, offset);
    }
    // The range's end condition lets a blank first key in ("or null": blanks
    // sort lowest), and a database reading that backwards walks every row
    // after the range's end to find it. The rows with a value come first
    // backwards and are found by an index seek; the blanks, in their own
    // part of the index, only when those run out.
    QVariantList binds;
    const QString valued = blankPart(false, binds);
    const int read = part(valued, binds, limit, offset);
    if (read == limit) {
        return read;
    }
    qint64 skip = 0;
    if (read == 0 && offset > 0) {
        binds.clear();
        QStringList where{blankPart(true, binds)};
        const QString range = rangeWhere(binds);
        if (!range.isEmpty()) {
            where.prepend(range);
        }
        auto r = run(
            c_, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(info_->name, where.join(QLatin1String(" AND "))),
            binds);
        const qint64 blanks = r.stmt->int64(0);
        r.stmt.reset();
        skip = offset - (recordCount() - blanks);
        if (skip < 0) {
            return 0;
        }
    }
    binds.clear();
    return read + part(blankPart(true, binds), binds, limit - read, skip);
}

int TableCursor::recNo()
{
    checkFresh();
    if (!hasRow()) {
        return 0;
    }
    if (firstRecNo_ < 0) {
        // Rows before = all rows in range - rows from here on; the latter is
        // an index seek and a count, however the key holds nulls.
        QVariantList binds;
        QStringList where;
        const QString range = rangeWhere(binds);
        if (!range.isEmpty()) {
            where.append(range);
        }
        where.append(keyCondition(behaviour_, fullOrder(), keyOf(win_.front()), KeyCompare::GreaterEqual, binds));
        auto r = run(c_, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(info_->name, where.join(QLatin1String(" AND "))), binds);
        const qint64 fromHere = r.stmt->int64(0);
        r.stmt.reset();
        firstRecNo_ = recordCount() - fromHere + 1;
    }
    return int(firstRecNo_ + pos_);
}

int TableCursor::knownRecNo()
{
    checkFresh();
    if (!hasRow()) {
        return 0;
    }
    return firstRecNo_ < 0 ? -1 : int(firstRecNo_ + pos_);
}

int TableCursor::recordCount()
{
    if (countHolds()) {
        return count_;
    }
    // The server counts the range far faster than a walk of its keys, so the
    // anchors are left to the first far move that needs them (anchorsFor).
    anchors_.clear();
    QVariantList binds;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(info_->name);
    if (blanksApart() && rangeEnd_.size() == 1) {
        // "At most the end, or blank" is no index range: the database
        // filters every row of the index, or merges the rows of two seeks.
        // The rows with a value and the blanks are two seeks counted apart.
        const QString valued = rangeWhere(binds, true);
        const QString blanks = rangeWhere(binds) + QLatin1String(" AND ") + blankPart(true, binds);
        sql = QStringLiteral("SELECT (%1 WHERE %2) + (%1 WHERE %3)").arg(sql, valued, blanks);
    } else if (const QString range = rangeWhere(binds); !range.isEmpty()) {
        sql += QLatin1String(" WHERE ") + range;
    }
    const qint64 others = othersStamp();
    auto r = run(c_, sql, binds);
    count_ = int(r.stmt->int64(0));
    countSeen_ = c_.writeCount();
    countOthers_ = others;
    return count_;
}

int TableCursor::knownRecordCount()
{
    return countHolds() ? count_ : -1;
}

int TableCursor::recordCountAtMost(int limit)
{
    if (countHolds()) {
        return std::min(count_, limit);
    }
    if (limit <= 0) {
        return 0;
    }
    // Counts no further than the limit: a large range costs no more than
    // reading its first rows.
    QVariantList binds;
    const QString range = rangeWhere(binds);
    QString inner = QStringLiteral("SELECT 1 FROM %1").arg(info_->name);
    if (!range.isEmpty()) {
        inner += QLatin1String(" WHERE ") + range;
    }
    binds.append(limit);
    const qint64 others = othersStamp();
    auto r = run(c_, QStringLiteral("SELECT COUNT(*) FROM (%1 LIMIT ?) bounded_").arg(inner), binds);
    const int n = int(r.stmt->int64(0));
    if (n < limit) {
        // Short of the limit, the count is the whole count.
        anchors_.clear();
        count_ = n;
        countSeen_ = c_.writeCount();
        countOthers_ = others;
    }
    return n;
}

const QVector<QVariant>& TableCursor::values() const
{
    return hasRow() ? win_[size_t(pos_)].values : kNoValues;
}

qint64 TableCursor::rowId() const
{
    return hasRow() ? win_[size_t(pos_)].rowId : 0;
}

TBookmark TableCursor::bookmark() const
{
    return hasRow() ? QByteArray::number(rowId()) : TBookmark();
}

bool TableCursor::gotoBookmark(const TBookmark& bookmark)
{
    bool ok = false;
    const qint64 id = bookmark.toLongLong(&ok);
    return ok && gotoRowId(id);
}

bool TableCursor::gotoRowId(qint64 rowId)
{
    catchUp();
    if (!seekOne(behaviour_.rowIdColumn + QLatin1String(" = ?"), {rowId})) {
        return false;
    }
    for (const Landmark& m : landmarks_) {
        if (m.rowId == rowId && m.seen == seen_) {
            firstRecNo_ = m.recNo;
            break;
        }
    }
    return true;
}

qint64 TableCursor::othersStamp()
{
    // Inside a transaction the table's count holds this connection's own
    // uncommitted bumps too, which its own count does not: no stamp.
    if (c_.inTransaction()) {
        return -1;
    }
    return c_.tableChangeCount(info_->name) - c_.ownTableChanges(info_->name);
}

bool TableCursor::countHolds()
{
    if (count_ < 0) {
        return false;
    }
    if (countSeen_ == c_.writeCount()) {
        return true;
    }
    // The rows this connection wrote since the count, followed in or out
    // of the range; any other write means counting again.
    std::vector<const Connection::RowWrite*> writes;
    if (!c_.rowWritesSince(countSeen_, writes)) {
        count_ = -1;
        return false;
    }
    int count = count_;
    try {
        for (const Connection::RowWrite* w : writes) {
            if (w->table.compare(info_->name, Qt::CaseInsensitive) == 0) {
                count += rangeMoves(w->before, w->after);
            }
        }
    } catch (const CannotFollow&) {
        count_ = -1;
        return false;
    }
    count_ = count;
    countSeen_ = c_.writeCount();
    return true;
}

int TableCursor::rangeMoves(const QVector<QVariant>& before, const QVector<QVariant>& after)
{
    const int fields = info_->fields.Count();
    if ((!before.isEmpty() && before.size() != fields) || (!after.isEmpty() && after.size() != fields)) {
        throw CannotFollow();
    }
    if (!hasRange()) {
        return int(!after.isEmpty()) - int(!before.isEmpty());
    }
    const int keyColumns = int(std::max(rangeStart_.size(), rangeEnd_.size()));
    bool keyChanged = before.isEmpty() || after.isEmpty();
    for (int i = 0; i < keyColumns; ++i) {
        const int f = order_[i].field;
        if (f < 0) {
            throw CannotFollow(); // a range on the row identity
        }
        keyChanged = keyChanged || before[f] != after[f] || before[f].isValid() != after[f].isValid();
    }
    if (!keyChanged) {
        return 0;
    }
    return int(inRange(after)) - int(inRange(before));
}

bool TableCursor::inRange(const QVector<QVariant>& values)
{
    if (values.isEmpty()) {
        return false;
    }
    // The range's own condition on a row of the values: a union with the
    // table's columns gives them the columns' types, so the database
    // compares them exactly as it compares the stored rows.
    const int keyColumns = int(std::max(rangeStart_.size(), rangeEnd_.size()));
    QStringList columns, marks;
    QVariantList binds;
    for (int i = 0; i < keyColumns; ++i) {
        columns.append(order_[i].name);
        marks.append(QStringLiteral("?"));
        binds.append(values[order_[i].field]);
    }
    const QString range = rangeWhere(binds);
    try {
        auto r = run(c_,
                     QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM %2 WHERE 1 = 0 UNION ALL SELECT %3) kest_row WHERE %4")
                         .arg(columns.join(QLatin1String(", ")), info_->name, marks.join(QLatin1String(", ")), range),
                     binds);
        return r.stmt->int64(0) != 0;
    } catch (const EDBEngineError&) {
        throw CannotFollow();
    }
}

void TableCursor::refresh()
{
    // Other programs' writes may have moved every record number.
    forgetRecNos();
    dropReadAhead();
    c_.releaseStreams();
    if (hasRow()) {
        const Entry current = win_[size_t(pos_)];
        resyncAround(&current);
    } else {
        resyncAround(nullptr);
    }
    // Other programs' writes are told by the table's change count; the
    // count stands while none came (this connection's own are followed).
    if (count_ >= 0 && (countOthers_ < 0 || othersStamp() != countOthers_)) {
        count_ = -1;
    }
}

void TableCursor::setOrder(const QVector<OrderColumn>& order)
{
    const bool had = hasRow();
    const Entry current = had ? win_[size_t(pos_)] : Entry{};
    forgetRecNos();
    order_ = order;
    locate_ = {};
    aheadTexts_.clear();
    keyTexts_.clear();
    dropReadAhead();
    // A range holds key values of the old order's columns; compared with
    // the new order's they would mean nothing (or fail on a typed server).
    rangeStart_.clear();
    rangeEnd_.clear();
    count_ = -1;
    if (had) {
        resyncAround(&current);
    } else {
        clearWindow();
    }
}

void TableCursor::setRange(const QVariantList& start, const QVariantList& end)
{
    locate_ = {};
    aheadTexts_.clear();
    keyTexts_.clear();
    dropReadAhead();
    forgetRecNos();
    rangeStart_ = start.mid(0, order_.size());
    rangeEnd_ = end.mid(0, order_.size());
    count_ = -1;
    // No row is read here: the table moves to its first row (or finds its
    // old one) right after, and one read is enough.
    clearWindow();
}

void TableCursor::clearRange()
{
    locate_ = {};
    aheadTexts_.clear();
    keyTexts_.clear();
    dropReadAhead();
    forgetRecNos();
    rangeStart_.clear();
    rangeEnd_.clear();
    count_ = -1;
    clearWindow();
}

bool TableCursor::findKey(const QVariantList& key, bool nearest)
{
    catchUp();
    const QVariantList values = key.mid(0, order_.size());
    if (!nearest && values.size() <= 48) {
        // The values bound in order, the nulls matched by IS NULL.
        QVariantList binds;
        quint64 nulls = 0;
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].isValid()) {
                binds.append(values[i]);
            } else {
                nulls |= quint64(1) << i;
            }
        }
        const quint64 textKey = (nulls << 8) | quint64(values.size());
        auto text = keyTexts_.find(textKey);
        if (text == keyTexts_.end()) {
            QVariantList same;
            AheadText made;
            made.sql = selectText(keyCondition(keyBehaviour(), order_, values, KeyCompare::Equal, same), false,
                                  QStringLiteral("LIMIT 1"), made.rangeBinds);
            text = keyTexts_.insert(textKey, made);
        }
        auto s = c_.prepare(text->sql);
        int at = 0;
        for (const QVariant& v : text->rangeBinds) {
            s->bind(at++, v);
        }
        for (const QVariant& v : binds) {
            s->bind(at++, v);
        }
        return takeFirstRow(*s);
    }
    // Nearest is a place in the order; an exact key is the index's.
    QVariantList binds;
    const QString cond = keyCondition(nearest ? behaviour_ : keyBehaviour(), order_, key.mid(0, order_.size()),
                                      nearest ? KeyCompare::GreaterEqual : KeyCompare::Equal, binds);
    if (seekOne(cond, binds)) {
        return true;
    }
    return nearest && last();
}

bool TableCursor::locate(const QVector<int>& fields, const QVariantList& values, TLocateOptions options)
{
    catchUp();
    if (bool found = false; locateReadAhead(fields, values, options, found)) {
        return found;
    }
    // Null values are matched by IS NULL, the others bound in order.
    quint64 nulls = 0;
    QVariantList binds;
    for (int i = 0; i < values.size(); ++i) {
        if (!values[i].isValid()) {
            nulls |= quint64(1) << (i % 64);
        } else {
            binds.append(values[i]);
        }
    }
    // A partial key writes its length into the text; that statement is not kept.
    const bool keep = !(options & loPartialKey) && fields.size() <= 64;
    const bool kept = keep && locate_.stmt && locate_.fields == fields && locate_.options.toInt() == options.toInt() && locate_.nulls == nulls;
    if (!kept) {
        // Compared as the index compares, never by the alphabetical order's
        // wider equality (which takes texts differing by an invisible
        // character for one).
        const DriverBehaviour& b = keyBehaviour();
        QStringList parts;
        for (int i = 0; i < fields.size(); ++i) {
            const TFieldDef& def = info_->fields.Items(fields[i]);
            const QString name = def.Name();
            const QVariant& v = values[i];
            const bool text = def.DataType() == ftString || def.DataType() == ftMemo;
            if (!v.isValid()) {
                parts.append(name + QLatin1String(" IS NULL"));
            } else if (text && (options & loPartialKey)) {
                parts.append(QStringLiteral("substr(%1, 1, %2) = ?%3")
                                 .arg(name)
                                 .arg(v.toString().size())
                                 .arg((options & loCaseInsensitive) ? b.caseInsensitiveSuffix : QString()));
            } else if (text && (options & loCaseInsensitive)) {
                parts.append(name + b.caseInsensitiveSuffix + QLatin1String(" = ?"));
            } else {
                // Never null here (nulls are matched above): a plain "=",
                // which every database can look up in an index.
                parts.append(name + QLatin1String(" = ?"));
            }
        }
        const QString condition = parts.join(QLatin1String(" AND "));
        if (!keep) {
            return seekOne(condition, binds);
        }
        locate_ = {};
        QVariantList rangeBinds;
        auto s = c_.prepare(selectText(condition, false, QStringLiteral("LIMIT 1"), rangeBinds));
        locate_ = LocateStatement{fields, options, nulls, rangeBinds, std::move(s)};
    }
    Statement& s = *locate_.stmt;
    struct ResetAfter {
        Statement& s;
        ~ResetAfter() { s.reset(); }
    } resetAfter{s};
    int at = 0;
    for (const QVariant& v : locate_.rangeBinds) {
        s.bind(at++, v);
    }
    for (const QVariant& v : binds) {
        s.bind(at++, v);
    }
    return takeFirstRow(s);
}

namespace {

bool isInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

// Statements of a few sizes only (the rest of the list is null, which
// matches nothing), so that the statement cache keeps few of them.
int paddedCount(int n)
{
    int size = 16;
    while (size < n) {
        size *= 2;
    }
    return size;
}

} // namespace

std::shared_ptr<Statement> TableCursor::selectWhereIn(int field, const QVector<qint64>& values, const QString& head)
{
    const int n = paddedCount(int(values.size()));
    const auto make = [&] {
        QStringList marks;
        marks.reserve(n);
        for (int i = 0; i < n; ++i) {
            marks.append(QStringLiteral("?"));
        }
        const QString condition = QStringLiteral("%1 IN (%2)").arg(info_->fields.Items(field).Name(), marks.join(QLatin1String(", ")));
        AheadText made;
        // In order, so that of rows with the same value the first one in
        // order is kept, as a locate would find it.
        made.sql = selectText(condition, false, QString(), made.rangeBinds, head);
        return made;
    };
    // The texts of every field's head are kept; one of some fields only is
    // made for its page (a page's read costs far more than its text).
    AheadText some;
    const AheadText* text = nullptr;
    if (head.isEmpty() || head == head_) {
        const qint64 textKey = (qint64(field) << 32) | n;
        auto kept = aheadTexts_.find(textKey);
        if (kept == aheadTexts_.end()) {
            kept = aheadTexts_.insert(textKey, make());
        }
        text = &kept.value();
    } else {
        some = make();
        text = &some;
    }
    // A stream left open would keep the read at the moment it started;
    // the rows read ahead must be as they are now.
    c_.releaseStreams();
    auto s = c_.prepare(text->sql);
    int at = 0;
    for (const QVariant& v : text->rangeBinds) {
        s->bind(at++, v);
    }
    for (qint64 v : values) {
        s->bind(at++, v);
    }
    while (at < n + text->rangeBinds.size()) {
        s->bind(at++, QVariant());
    }
    return s;
}

void TableCursor::readAhead(int field, const QVector<qint64>& values)
{
    dropReadAhead();
    if (values.isEmpty()) {
        return;
    }
    auto s = selectWhereIn(field, values);
    ahead_.field = field;
    ahead_.seen = c_.writeCount();
    for (qint64 v : values) {
        ahead_.asked.insert(v);
    }
    Entry e;
    while (readRow(*s, e)) {
        const qint64 key = e.values.value(field).toLongLong();
        if (!ahead_.rows.contains(key)) {
            ahead_.rows.insert(key, std::move(e));
        }
        e = Entry{};
    }
}

int TableCursor::readRowsWhereIn(int field, const QVector<qint64>& values, const RowVisitor& visit,
                                 const std::vector<bool>& fields)
{
    if (values.isEmpty()) {
        return 0;
    }
    std::vector<int> columns;
    auto s = selectWhereIn(field, values, headReading(fields, field, columns));
    SomeColumns some(*s, columns);
    const Statement& row = columns.empty() ? *s : some;
    struct ResetAfter {
        Statement& s;
        ~ResetAfter() { s.reset(); }
    } resetAfter{*s};
    const int column = field + 1;
    std::vector<bool> given(size_t(values.size()), false);
    int found = 0;
    while (s->step()) {
        const qint64 v = row.int64(column);
        for (int i = 0; i < values.size(); ++i) {
            if (values[i] == v && !given[size_t(i)]) {
                given[size_t(i)] = true;
                visit(row, i);
                ++found;
                break;
            }
        }
    }
    return found;
}

void TableCursor::dropReadAhead()
{
    ahead_ = ReadAhead{};
}

bool TableCursor::locateReadAhead(const QVector<int>& fields, const QVariantList& values, TLocateOptions options, bool& found)
{
    if (ahead_.field < 0 || fields.size() != 1 || fields[0] != ahead_.field || (options & loPartialKey) || !isInteger(values[0])) {
        return false;
    }
    if (ahead_.seen != c_.writeCount()) {
        dropReadAhead();
        return false;
    }
    const qint64 key = values[0].toLongLong();
    if (!ahead_.asked.remove(key)) {
        return false;
    }
    auto it = ahead_.rows.find(key);
    found = it != ahead_.rows.end();
    if (found) {
        clearWindow();
        win_.push_back(std::move(it.value()));
        ahead_.rows.erase(it);
        pos_ = 0;
    }
    return true;
}

void TableCursor::rereadCurrent()
{
    if (!hasRow()) {
        throw EDBEngineError(errc::NoCurrentRecord, QStringLiteral("No current record."));
    }
    const qint64 id = rowId();
    // The row as committed now, not as an open read last saw it.
    c_.releaseStreams();
    auto s = c_.prepare(head() + QStringLiteral(" WHERE %1 = ?").arg(behaviour_.rowIdColumn));
    s->bind(0, id);
    Entry e;
    if (!readRow(*s, e)) {
        throw EDBEngineError(errc::RecordDeleted, QStringLiteral("Record/Key deleted.\nTable: %1").arg(info_->name));
    }
    win_[size_t(pos_)] = std::move(e);
}

void TableCursor::wrote(QVector<QVariant> before, QVector<QVariant> after)
{
    c_.noteRowWrite(info_->name, std::move(before), std::move(after));
}

QString TableCursor::returning(QVariantList& rangeBinds) const
{
    if (!behaviour_.writesReturnRows) {
        return QString();
    }
    const QString range = rangeWhere(rangeBinds);
    return QLatin1String(" RETURNING ") + columns_ + QLatin1String(", ") + (range.isEmpty() ? QStringLiteral("TRUE") : range);
}

void TableCursor::takeWritten(const Statement& s, int from)
{
    Entry e;
    readValues(s, e, from);
    takeWritten(std::move(e), s, from);
}

void TableCursor::takeWritten(Entry e, const Statement& s, int from)
{
    const bool inRange = s.int64(from + info_->fields.Count() + 1) != 0;
    catchUp();
    if (inRange) {
        clearWindow();
        win_.push_back(std::move(e));
        pos_ = 0;
    } else {
        positionNear(e);
    }
}

qint64 TableCursor::insertRow(const QVector<QVariant>& values)
{
    // The statement's shape: the columns that take the server's default
    // (a null the column refuses) and what it gives back. A table's posts
    // mostly share one, so its text is made once.
    QString shape;
    QVariantList binds;
    for (int i = 0; i < info_->fields.Count(); ++i) {
        const bool byDefault = info_->fields.Items(i).ServerDefault() && i < values.size() && !values.at(i).isValid();
        shape.append(byDefault ? u'D' : u'?');
        if (!byDefault) {
            binds.append(i < values.size() ? values.at(i) : QVariant());
        }
    }
    QVariantList rangeBinds;
    const QString back = returning(rangeBinds);
    shape.append(back);
    if (shape != insertShape_) {
        QStringList names, marks;
        for (int i = 0; i < info_->fields.Count(); ++i) {
            names.append(info_->fields.Items(i).Name());
            marks.append(shape[i] == u'D' ? QStringLiteral("DEFAULT") : QStringLiteral("?"));
        }
        insertSql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                         .arg(info_->name, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")), back);
        insertShape_ = shape;
    }
    auto s = c_.prepare(insertSql_);
    int at = 0;
    for (const QVariant& v : binds) {
        s->bind(at++, v);
    }
    for (const QVariant& v : rangeBinds) {
        s->bind(at++, v);
    }
    const bool row = s->step();
    if (!back.isEmpty() && row) {
        // The row as stored, and whether it is in the range, from the insert itself.
        const qint64 id = s->int64(0);
        c_.noteTableChange(info_->name);
        Entry stored;
        readValues(*s, stored);
        wrote({}, stored.values);
        takeWritten(std::move(stored), *s);
        return id;
    }
    const qint64 id = c_.lastInsertRowId();
    s.reset();
    c_.noteTableChange(info_->name);
    Entry written;
    written.rowId = id;
    written.values = values;
    // The row as stored (a default or the row's number may have filled a
    // value) is what the write tells.
    if (gotoRowId(id)) {
        wrote({}, win_[size_t(pos_)].values);
        catchUp();
    } else {
        c_.noteWrite();
        positionNear(written);
    }
    return id;
}

void TableCursor::updateRow(const QVector<QVariant>& oldValues, const QVector<QVariant>& values)
{
    if (!hasRow()) {
        throw EDBEngineError(errc::NoCurrentRecord, QStringLiteral("No current record."));
    }
    const qint64 id = rowId();
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < values.size(); ++i) {
        if (!sameStoredValue(values[i], oldValues.value(i))) {
            sets.append(info_->fields.Items(i).Name() + QLatin1String(" = ?"));
            binds.append(values[i]);
        }
    }
    // The row as the update gave it back, where the driver can.
    RunResult returned;
    const DriverBehaviour& b = behaviour_;
    if (!sets.isEmpty() && b.writesReturnRows && !b.lockForUpdate.isEmpty()) {
        // One statement locks the row as committed now, writes it and gives
        // back both forms; the old one is checked here as below, and the
        // savepoint undoes the write when it fails the check.
        QStringList old;
        old.append(b.rowIdColumn + QLatin1String(" AS kest_o0"));
        for (int i = 0; i < info_->fields.Count(); ++i) {
            old.append(checkedName(info_->fields.Items(i).Name()) + QStringLiteral(" AS kest_o%1").arg(i + 1));
        }
        QStringList oldBack;
        for (int i = 0; i <= info_->fields.Count(); ++i) {
            oldBack.append(QStringLiteral("kest_old.kest_o%1").arg(i));
        }
        binds.append(id);
        const QString back = returning(binds);
        Savepoint sp(c_);
        returned = run(c_, QStringLiteral("UPDATE %1 SET %2 FROM (SELECT %3 FROM %1 WHERE %4 = ?%5) AS kest_old "
                                          "WHERE %1.%4 = kest_old.kest_o0%6")
                               .arg(info_->name, sets.join(QLatin1String(", ")), old.join(QLatin1String(", ")), b.rowIdColumn,
                                    b.lockForUpdate, back + QLatin1String(", ") + oldBack.join(QLatin1String(", "))),
                       binds);
        if (!returned.row) {
            throw EDBEngineError(errc::DeletedByOtherUser,
                                 QStringLiteral("Couldn't perform the edit because another user deleted or moved the record.\nTable: %1").arg(info_->name));
        }
        Entry now;
        // After the written row and its in-range flag.
        readValues(*returned.stmt, now, info_->fields.Count() + 2);
        if (!sameStoredValues(now.values, oldValues)) {
            throw EDBEngineError(
                errc::ChangedByOtherUser,
                QStringLiteral("Couldn't perform the edit because another user changed the record.\nTable: %1")
                    .arg(info_->name));
        }
        c_.noteTableChange(info_->name);
        sp.commit();
        Entry stored;
        readValues(*returned.stmt, stored);
        wrote(oldValues, std::move(stored.values));
        takeWritten(*returned.stmt);
        return;
    }
    {
        // Optimistic check: the row must still be as it was when editing began.
        Savepoint sp(c_);
        auto s = c_.prepare(head() + QStringLiteral(" WHERE %1 = ?").arg(behaviour_.rowIdColumn));
        s->bind(0, id);
        Entry now;
        if (!readRow(*s, now)) {
            throw EDBEngineError(errc::DeletedByOtherUser,
                                 QStringLiteral("Couldn't perform the edit because another user deleted or moved the record.\nTable: %1").arg(info_->name));
        }
        s.reset();
        if (!sameStoredValues(now.values, oldValues)) {
            throw EDBEngineError(
                errc::ChangedByOtherUser,
                QStringLiteral("Couldn't perform the edit because another user changed the record.\nTable: %1")
                    .arg(info_->name));
        }
        if (!sets.isEmpty()) {
            binds.append(id);
            const QString back = returning(binds);
            returned = run(c_,
                           QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                               .arg(info_->name, sets.join(QLatin1String(", ")), behaviour_.rowIdColumn, back),
                           binds);
            if (back.isEmpty() || !returned.row) {
                returned.stmt.reset();
            }
            c_.noteTableChange(info_->name);
        }
        sp.commit();
    }
    if (sets.isEmpty()) {
        return;
    }
    if (returned.stmt) {
        Entry stored;
        readValues(*returned.stmt, stored);
        wrote(oldValues, std::move(stored.values));
        takeWritten(*returned.stmt);
        return;
    }
    wrote(oldValues, values);
    Entry written;
    written.rowId = id;
    written.values = values;
    if (!gotoRowId(id)) {
        positionNear(written);
    }
}

void TableCursor::deleteRow()
{
    if (!hasRow()) {
        throw EDBEngineError(errc::NoCurrentRecord, QStringLiteral("No current record."));
    }
    const Entry gone = win_[size_t(pos_)];
    bool deleted = false;
    {
        Savepoint sp(c_);
        run(c_, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(info_->name, behaviour_.rowIdColumn), {gone.rowId});
        deleted = c_.changes() > 0;
        if (deleted) {
            c_.noteTableChange(info_->name);
        }
        sp.commit();
    }
    if (deleted) {
        wrote(gone.values, {});
    } else {
        c_.noteWrite();
    }
    if (!deleted) {
        resyncAround(&gone);
        throw EDBEngineError(errc::RecordDeleted, QStringLiteral("Record/Key deleted.\nTable: %1").arg(info_->name));
    }
    catchUp();
    positionNear(gone);
}

} // namespace kest::db
