/*
 * Runs one SQL statement through the connection and reads its rows from the result held in memory.
 * Values are bound first, as text or raw bytes; the first step, or the first question about
 * columns, sends them and stores the result. The readers then decode the row that row_ points at,
 * and step only moves row_. reset drops both the result and the bound values, so a new run needs
 * its values bound again.
 */
#include "PgStatement.h"

#include "PgConnection.h"
#include "PgSql.h"
#include "PgTypes.h"
#include "platform/db/DBErrors.h"
#include "platform/db/StoredDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <libpq-fe.h>
#include <limits>
#include <utility>

namespace kest::db {

namespace {

// An integer as the server writes it: a sign and digits, read here
// directly; anything else (or more digits than can be added up without
// overflow) as QByteArray reads it.
qint64 readInteger(const char* p, int n)
{
    const bool negative = n > 0 && p[0] == '-';
    const int from = negative ? 1 : 0;
    // Eighteen digits reach at most 999999999999999999, which a qint64 holds, so the loop needs no
    // overflow check.
    if (n > from && n - from <= 18) {
        qint64 v = 0;
        int i = from;
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
            v = v * 10 + (p[i] - '0');
        }
        // Stopping early means a character that is no digit, as in "12.5"; the sum so far is then
        // dropped. "-42" gets here with v = 42 and gives -42.
        if (i == n) {
            return negative ? -v : v;
        }
    }
    return QByteArray::fromRawData(p, n).toLongLong();
}

// The server writes dates as yyyy-mm-dd (DateStyle ISO, set at connect),
// the form the stored-date readers take.
QDateTime readDateTime(const char* p, int n)
{
    QDate date;
    QTime time;
    return readStoredDateTime(p, n, date, time) ? QDateTime(date, time) : QDateTime();
}

// A float8/float4/numeric as the server writes it: digits, or "NaN",
// "Infinity" and "-Infinity", which the number reader does not know.
double readFloat(const QByteArray& text)
{
    if (text == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (text == "Infinity") {
        return std::numeric_limits<double>::infinity();
    }
    if (text == "-Infinity") {
        return -std::numeric_limits<double>::infinity();
    }
    return text.toDouble();
}

QByteArray readBytea(const char* p, int n)
{
    // The hex form: \x4142 gives the two bytes 41 and 42.
    if (n >= 2 && p[0] == '\\' && p[1] == 'x') {
        return QByteArray::fromHex(QByteArray::fromRawData(p + 2, n - 2));
    }
    // The escape form. PQunescapeBytea takes no length and relies on the zero byte libpq puts
    // after each value. Its buffer belongs to libpq, so the bytes are copied before PQfreemem.
    size_t len = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &len);
    QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(len));
    PQfreemem(raw);
    return out;
}

} // namespace

// positional writes the count into params_ while sql_ is being made. Were params_ declared after
// sql_, its own initializer would set the count back to 0.
PgStatement::PgStatement(PgConnection& c, const QString& sql)
    : c_(c), sql_(pg::positional(sql, &params_).toUtf8())
{
    binds_.resize(size_t(params_));
}

// params has to match the marks in the text, since it sizes binds_ and limits the indexes bind
// accepts.
PgStatement::PgStatement(PgConnection& c, QByteArray positionalSql, int params)
    : c_(c), params_(params), sql_(std::move(positionalSql))
{
    binds_.resize(size_t(params_));
}

PgStatement::~PgStatement()
{
    PQclear(res_);
}

// Indexes count from 0, while the error message counts from 1 as the $n marks do. A value bound
// while a result is held does not change that result, so bind belongs before the first step or
// column question.
void PgStatement::bind(int index, const QVariant& v)
{
    if (index < 0 || index >= params_) {
        throw EDBEngineError(errc::EngineError, QStringLiteral("No parameter %1 in: %2").arg(index + 1).arg(QString::fromUtf8(sql_)));
    }
    Bound& b = binds_[size_t(index)];
    // Starting afresh drops the type and binary flag of an earlier value; a null then goes with
    // type 0, which leaves the type to the server.
    b = Bound{};
    if (!v.isValid() || v.isNull()) {
        return;
    }
    b.null = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        b.type = pgtype::Bool;
        b.data = v.toBool() ? "t" : "f";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        b.type = pgtype::Int8;
        b.data = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.type = pgtype::Float8;
        // Seventeen significant digits bring a double back exactly; 0.1 goes as
        // 0.10000000000000001.
        b.data = QByteArray::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::QByteArray:
        b.type = pgtype::Bytea;
        b.data = v.toByteArray();
        // Sent as raw bytes with a length, so zero bytes need no escaping. The other kinds go as
        // zero-terminated text.
        b.binary = true;
        break;
    case QMetaType::QDate:
        b.type = pgtype::Date;
        b.data = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        break;
    case QMetaType::QTime:
        b.type = pgtype::Time;
        b.data = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QDateTime:
        b.type = pgtype::Timestamp;
        b.data = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    default:
        // Text goes untyped: the server reads it as the type the place
        // needs (a text column, a number column compared with it, ...).
        b.data = v.toString().toUtf8();
        break;
    }
}

// Const because column questions may have to run the statement too; the result members are mutable
// for that. Callers check that res_ is null first, as the assignment here would lose a held result
// without freeing it.
void PgStatement::execute() const
{
    std::vector<unsigned int> types(binds_.size());
    std::vector<const char*> values(binds_.size());
    std::vector<int> lengths(binds_.size());
    std::vector<int> formats(binds_.size());
    for (size_t i = 0; i < binds_.size(); ++i) {
        const Bound& b = binds_[i];
        types[i] = b.type;
        // A null pointer is libpq's sign for SQL NULL. The flag decides, not the length, so empty
        // text is sent as an empty value. The pointers lead into binds_, which must stay unchanged
        // until the call returns.
        values[i] = b.null ? nullptr : b.data.constData();
        lengths[i] = int(b.data.size());
        formats[i] = b.binary ? 1 : 0;
    }
    res_ = c_.execParams(sql_, params_, types.data(), values.data(), lengths.data(), formats.data());
    row_ = -1;
    columnsChecked_ = false;
}

bool PgStatement::step()
{
    if (res_ == nullptr) {
        execute();
    }
    // With two rows row_ goes from -1 to 0, 1 and 2, and stays at 2 however often step is called
    // again. An empty result stops at 0 and gives false at once.
    if (row_ < PQntuples(res_)) {
        ++row_;
    }
    return row_ < PQntuples(res_);
}

void PgStatement::reset()
{
    PQclear(res_);
    // Null makes the next step run the statement again and keeps the destructor from freeing the
    // result twice.
    res_ = nullptr;
    row_ = -1;
    for (Bound& b : binds_) {
        b = Bound{};
    }
}

int PgStatement::columnCount() const
{
    // Asking for columns before the first step does not run the statement twice: step finds this
    // result with row_ still at -1 and begins at its first row.
    if (res_ == nullptr) {
        execute();
    }
    return PQnfields(res_);
}

TFieldDef PgStatement::declaredField(int column) const
{
    if (res_ == nullptr) {
        execute();
    }
    // True for the first column asked about in each result, since execute clears the flag.
    const bool first = !columnsChecked_;
    columnsChecked_ = true;
    return c_.tableColumn(PQftable(res_, column), PQftablecol(res_, column), first);
}

QString PgStatement::columnName(int column) const
{
    const TFieldDef def = declaredField(column);
    // declaredField has run the statement by now, so res_ is there for PQfname. The server's label
    // serves for columns without a known field, such as COUNT(*).
    return def.DataType() != ftUnknown ? def.Name() : QString::fromUtf8(PQfname(res_, column));
}

QString PgStatement::columnDeclType(int column) const
{
    const TFieldDef def = declaredField(column);
    return def.DataType() != ftUnknown ? c_.sqlType(def) : QString();
}

unsigned int PgStatement::columnType(int column) const
{
    if (res_ == nullptr) {
        execute();
    }
    return c_.baseType(PQftype(res_, column));
}

QVariant PgStatement::value(int column, TFieldType type) const
{
    // No current row, before the first step or past the last, reads like a null: an invalid
    // QVariant.
    if (res_ == nullptr || row_ < 0 || row_ >= PQntuples(res_) || PQgetisnull(res_, row_, column)) {
        return {};
    }
    return decode(PQgetvalue(res_, row_, column), PQgetlength(res_, row_, column),
                  type == ftUnknown ? columnType(column) : 0, type);
}

qint64 PgStatement::int64(int column) const
{
    return int64At(row_, column);
}

qint64 PgStatement::int64At(int row, int column) const
{
    // The test of row_ makes reading ahead give 0 until the first step, even when a column
    // question has already fetched the rows.
    if (res_ == nullptr || row_ < 0 || row < 0 || row >= PQntuples(res_) || PQgetisnull(res_, row, column)) {
        return 0;
    }
    const char* p = PQgetvalue(res_, row, column);
    // Booleans arrive as the letters t and f, which readInteger would turn into 0 both times.
    if (*p == 't' || *p == 'f') {
        return *p == 't' ? 1 : 0;
    }
    return readInteger(p, PQgetlength(res_, row, column));
}

int PgStatement::rowsHeldAhead() const
{
    // With five rows and row_ at 1 this is 3. Past the end row_ equals the row count, and max
    // turns the -1 into 0.
    return res_ == nullptr || row_ < 0 ? 0 : std::max(0, PQntuples(res_) - row_ - 1);
}

qint64 PgStatement::int64Ahead(int ahead, int column) const
{
    // 1 means the next row. Nulls and rows past the end give 0 as well, so rowsHeldAhead is needed
    // to tell whether the row exists.
    return ahead < 1 ? 0 : int64At(row_ + ahead, column);
}

bool PgStatement::isNull(int column) const
{
    return res_ == nullptr || row_ < 0 || row_ >= PQntuples(res_) || PQgetisnull(res_, row_, column);
}

QString PgStatement::text(int column) const
{
    if (isNull(column)) {
        return QString();
    }
    return QString::fromUtf8(PQgetvalue(res_, row_, column), PQgetlength(res_, row_, column));
}

bool PgStatement::dateTimeParts(int column, QDate& date, QTime& time) const
{
    if (isNull(column)) {
        return false;
    }
    // The stored form as value() reads it, without the local date-time it
    // makes of it; any other goes its way.
    if (readStoredDateTime(PQgetvalue(res_, row_, column), PQgetlength(res_, row_, column), date, time)) {
        return true;
    }
    return Statement::dateTimeParts(column, date, time);
}

bool PgStatement::utf8(int column, QByteArrayView& bytes) const
{
    if (isNull(column)) {
        return false;
    }
    // The view points into the result without a copy. It outlives further steps, as the whole
    // result is held, but not reset or the statement itself.
    bytes = QByteArrayView(PQgetvalue(res_, row_, column), PQgetlength(res_, row_, column));
    return true;
}

QVariant PgStatement::decode(const char* p, int n, unsigned int oid, TFieldType type)
{
    // Wraps the server's bytes without copying, so it must not leave this function. The field type
    // is tried first and the oid only settles what it leaves open.
    const QByteArray text = QByteArray::fromRawData(p, n);
    switch (type) {
    case ftString:
    case ftMemo:
        return QString::fromUtf8(p, n);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QVariant(int(readInteger(p, n)));
    case ftBoolean:
        // The digit 1 counts as true too, so a number column can be read as a boolean.
        return QVariant(n > 0 && (p[0] == 't' || p[0] == '1'));
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QVariant(readFloat(text));
    case ftDate:
        return QVariant(readStoredDate(p, n));
    case ftTime:
        return QVariant(readStoredTime(p, n));
    case ftDateTime:
        return QVariant(readDateTime(p, n));
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        return QVariant(readBytea(p, n));
    case ftUnknown:
        break;
    }
    switch (oid) {
    case pgtype::Int2:
    case pgtype::Int4:
    case pgtype::Int8:
        return QVariant(qlonglong(readInteger(p, n)));
    case pgtype::Float4:
    case pgtype::Float8:
    case pgtype::Numeric:
        return QVariant(readFloat(text));
    case pgtype::Bool:
        return QVariant(n > 0 && p[0] == 't');
    case pgtype::Bytea:
        return QVariant(readBytea(p, n));
    case pgtype::Date:
        return QVariant(readStoredDate(p, n));
    case pgtype::Time:
        return QVariant(readStoredTime(p, n));
    case pgtype::Timestamp:
        return QVariant(readDateTime(p, n));
    default:
        return QString::fromUtf8(p, n);
    }
}

} // namespace kest::db
