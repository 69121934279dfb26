/*
 * Converts field values between typed text, the form a data set stores and the text people read,
 * and builds the field object for each field type. A field holds no value itself: the readers ask
 * the data set and convert its answer, while the SetAs methods go through SetValue, which checks
 * the data set's state, has Coerce bring the value to the field type's form and hands it on. Null
 * travels as an invalid QVariant throughout. Dates become numbers and back by counting days from
 * one epoch, and one shared FormatSettings serves both reading and writing text.
 */
#include "Field.h"

#include "DBErrors.h"
#include "DateTimeFormat.h"
#include "DataSet.h"
#include "Fields.h"

#include "LocalDays.h"
#include "platform/sys/DateSerial.h"
#include "platform/sys/FloatText.h"

#include <QHash>
#include <cstdlib>
#include <optional>
#include <string>

#include <QRegularExpression>
#include <cmath>

namespace kest::db {

// One instance for the whole program, handed out by reference: a pattern changed through it
// applies to the next value parsed or formatted. Being a local static, it is built at the first
// call, whichever source file makes it.
FormatSettings& formatSettings()
{
    static FormatSettings s;
    return s;
}

namespace {
// Day number 0, in local time. Both dateTimeToSerial and serialToDateTime count from this instant,
// so moving it would shift every number already produced from a date.
const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0));

// The day given to a value that is a time alone. As it is day 0, the day number of such a value is
// just the fraction of the day.
QDate kEpochDate()
{
    return QDate(1899, 12, 30);
}

// Reads a date, a time or both from typed or stored text: ISO forms and the
// platform's short date with an optional time.
QDateTime parseDateTime(const QString& text)
{
    // ISO text is tried before the user's patterns, so its meaning does not depend on the format
    // settings.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dt.isValid()) {
        return dt;
    }
    const FormatSettings& f = formatSettings();
    const QString twoDigitYear = QStringLiteral("M/d/yy");
    // The order decides ambiguous text: the first form that fits wins, and the configured short
    // date comes first.
    const QStringList dateForms{f.shortDate, QStringLiteral("yyyy-MM-dd"), twoDigitYear};
    const QStringList timeForms{f.longTime, QStringLiteral("h:mm AP"), QStringLiteral("H:mm:ss.zzz"), QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")};
    // Two-digit years read as 1950 to 2049, with or without a time.
    auto century = [&](const QString& form, const QDate& date) {
        // Qt reads yy as a year of the 1900s. Typed 3/5/24 comes as 1924, is below 1950 and
        // becomes 2024; 3/5/75 stays 1975. Forms with four-digit years are left alone, so a real
        // 1924 can still be entered.
        return form == twoDigitYear && date.year() < 1950 ? date.addYears(100) : date;
    };
    for (const QString& d : dateForms) {
        // A pattern has to fit the whole text, so a date followed by a time fails here and goes on
        // to the combined patterns below.
        const QDate date = QDate::fromString(text, d);
        if (date.isValid()) {
            return QDateTime(century(d, date), QTime(0, 0));
        }
        for (const QString& t : timeForms) {
            dt = QDateTime::fromString(text, d + QLatin1Char(' ') + t);
            if (dt.isValid()) {
                return QDateTime(century(d, dt.date()), dt.time());
            }
        }
    }
    // Reached when no date form fits: a time alone is placed on the epoch day, so 14:30 becomes
    // 1899-12-30 14:30.
    for (const QString& t : timeForms) {
        const QTime time = QTime::fromString(text, t);
        if (time.isValid()) {
            return QDateTime(kEpochDate(), time);
        }
    }
    // Unreadable text gives an invalid value rather than an exception; the callers that know the
    // field raise the error with its name.
    return QDateTime();
}
} // namespace

// Opens the file's own parser to other code. Blanks around the text are not removed here (Coerce
// and AsDateTime trim before they parse), and the caller has to test the result with isValid.
QDateTime parseDateTimeText(const QString& text)
{
    return parseDateTime(text);
}

namespace {

// Local times of days that keep one offset from UTC, turned into
// milliseconds from the epoch without a time-zone conversion per value:
// the offset of each such day is looked up once (per TZ value). A day with
// a change of the clock goes the long way.
class SteadyLocalTimes {
public:
    // Gives nothing for a day whose offset changes; the caller then takes the slow conversion.
    // Steady days cost one offset lookup each, kept under their Julian day number.
    std::optional<qint64> MSecsSinceEpoch(const QDateTime& dt)
    {
        const char* tz = std::getenv("TZ");
        // The marker keeps an unset TZ apart from one that is set but empty, as the two can mean
        // different zones.
        const std::string zone = tz == nullptr ? std::string("\x01unset") : std::string(tz);
        // A changed TZ makes both the steady-day knowledge and the cached offsets wrong, so they
        // are dropped together.
        if (!days_ || zone != zone_) {
            zone_ = zone;
            days_.emplace();
            offsets_.clear();
        }
        const QDate day = dt.date();
        if (!days_->Steady(day)) {
            return std::nullopt;
        }
        const qint64 julian = day.toJulianDay();
        auto it = offsets_.constFind(julian);
        if (it == offsets_.constEnd()) {
            // Noon stands for the whole day: on a steady day each time has the same offset.
            it = offsets_.insert(julian, QDateTime(day, QTime(12, 0)).offsetFromUtc());
        }
        constexpr qint64 unixEpochJulian = 2440588;
        // Local time less its offset is UTC. With an offset of 3600 seconds, 1970-01-02 00:30
        // gives 1 * 86400000 + 1800000 - 3600000 = 84600000. The day count is 64 bits wide, so the
        // product does not overflow an int.
        return (julian - unixEpochJulian) * 86400000 + dt.time().msecsSinceStartOfDay() - qint64(it.value()) * 1000;
    }

private:
    std::string zone_;
    std::optional<LocalDays> days_;
    QHash<qint64, int> offsets_;
};

} // namespace

// Days since the epoch, the time of day as the fraction. A value in UTC or another zone is counted
// by the date and time it shows, as if these were local. An invalid value gives 0, since msecsTo
// returns 0 for it.
double dateTimeToSerial(const QDateTime& dt)
{
    // The cache knows only the local zone, so values of another time spec skip it.
    if (dt.timeSpec() == Qt::LocalTime && dt.isValid()) {
        // Scans turn several dates of every record into day numbers.
        thread_local SteadyLocalTimes steady;
        // Both ends have to come from the same calculation. If either day is not steady, the whole
        // difference is left to msecsTo, which measures between the same two instants.
        const std::optional<qint64> at = steady.MSecsSinceEpoch(dt);
        const std::optional<qint64> from = at ? steady.MSecsSinceEpoch(kEpoch) : std::nullopt;
        if (at && from) {
            return double(*at - *from) / 86400000.0;
        }
    }
    // A local time is used as it stands: making it again from its date and
    // time gives the same value and costs a time-zone conversion, which a
    // long scan pays for every date it reads.
    const qint64 ms = dt.timeSpec() == Qt::LocalTime ? kEpoch.msecsTo(dt) : kEpoch.msecsTo(QDateTime(dt.date(), dt.time()));
    return double(ms) / 86400000.0;
}

// The way back from dateTimeToSerial, from the same epoch. A number out of range gives an invalid
// QDateTime, which Coerce turns into a conversion error and AsDateTime passes on.
QDateTime serialToDateTime(double serial)
{
    // Out of range, the millisecond count would not fit its integer.
    if (!isDateSerialInRange(serial)) {
        return QDateTime();
    }
    // Rounded, not cut: a fraction of a day is seldom exact in binary, and cutting could lose a
    // millisecond. 0.1 gives 8640000 ms, which is 02:24.
    return kEpoch.addMSecs(qint64(std::llround(serial * 86400000.0)));
}

// The caller owns the field; it is not entered in the data set here. The size is dropped for types
// whose constructors take none. The switch has no default, so a compiler that checks enum switches
// can point out a new type not handled here.
std::unique_ptr<TField> makeField(TDataSet* dataSet, const QString& name, TFieldType type, int size)
{
    switch (type) {
    case ftString: return std::make_unique<TStringField>(dataSet, name, size);
    case ftSmallint: return std::make_unique<TSmallintField>(dataSet, name);
    case ftInteger: return std::make_unique<TIntegerField>(dataSet, name);
    case ftWord: return std::make_unique<TWordField>(dataSet, name);
    case ftBoolean: return std::make_unique<TBooleanField>(dataSet, name);
    case ftFloat: return std::make_unique<TFloatField>(dataSet, name);
    case ftCurrency: return std::make_unique<TCurrencyField>(dataSet, name);
    case ftBCD: return std::make_unique<TBCDField>(dataSet, name, size);
    case ftDate: return std::make_unique<TDateField>(dataSet, name);
    case ftTime: return std::make_unique<TTimeField>(dataSet, name);
    case ftDateTime: return std::make_unique<TDateTimeField>(dataSet, name);
    case ftAutoInc: return std::make_unique<TAutoIncField>(dataSet, name);
    case ftMemo: return std::make_unique<TMemoField>(dataSet, name, size);
    case ftBlob: return std::make_unique<TBlobField>(dataSet, name, size);
    case ftGraphic: return std::make_unique<TGraphicField>(dataSet, name, size);
    case ftBytes: return std::make_unique<TBytesField>(dataSet, name, size);
    case ftVarBytes: return std::make_unique<TVarBytesField>(dataSet, name, size);
    case ftUnknown: break;
    }
    throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(name));
}

} // namespace kest::db

using namespace kest::db;

// The data set is kept as a plain pointer and may be null; the methods that need it test for that.
TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, int size)
    : dataSet_(dataSet), fieldName_(fieldName), dataType_(type), size_(size)
{
}

// The kind decides where a value comes from and whether it can be written, so it is fixed while
// the data set is open.
void TField::SetFieldKind(TFieldKind kind)
{
    if (dataSet_ != nullptr && dataSet_->Active()) {
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    }
    kind_ = kind;
}

// The position belongs to the data set's field list and is looked up at each call; -1 stands for a
// field without a data set.
int TField::Index() const
{
    return dataSet_ != nullptr ? dataSet_->fieldIndex(this) : -1;
}

// Moves the field within the data set's list. Without a data set there is no order to change and
// the call does nothing.
void TField::SetIndex(int index)
{
    if (dataSet_ != nullptr) {
        dataSet_->moveField(this, index);
    }
}

void TField::SetVisible(bool v)
{
    if (visible_ != v) {
        // Set before the event goes out, so a listener that reads the field during deLayoutChange
        // sees the new state. Setting the same state again raises no event.
        visible_ = v;
        if (dataSet_ != nullptr) {
            dataSet_->DataEvent(deLayoutChange, nullptr);
        }
    }
}

// ftBytes and ftVarBytes do not count, although Coerce and formatValue treat them much like blobs.
bool TField::IsBlob() const
{
    return dataType_ == ftMemo || dataType_ == ftBlob || dataType_ == ftGraphic;
}

// Asked from the data set at each call, so the answer follows its current record and state.
// Invalid means null or no data set.
QVariant TField::Value() const
{
    return dataSet_ != nullptr ? dataSet_->fieldValue(*this) : QVariant();
}

QVariant TField::OldValue() const
{
    return dataSet_ != nullptr ? dataSet_->oldFieldValue(*this) : QVariant();
}

// Answers without raising an error; SetValue makes its own checks and does not ask here.
bool TField::CanModify() const
{
    if (dataSet_ == nullptr) {
        return false;
    }
    const TDataSetState s = dataSet_->State();
    // In dsSetKey the values form a search key, not a record, so read-only and calculated fields
    // accept them too.
    if (s == dsSetKey) {
        return true;
    }
    if (s == dsCalcFields) {
        return kind_ == fkCalculated;
    }
    // An auto-increment field can be given a value in a new record but not changed in an existing
    // one.
    return !readOnly_ && kind_ == fkData && (s == dsEdit || s == dsInsert) && !(dataType_ == ftAutoInc && s == dsEdit);
}

// The state is checked first, then the value is converted, then stored. An exception from any step
// leaves the data set's value as it was.
void TField::SetValue(const QVariant& value)
{
    if (dataSet_ == nullptr) {
        // DatabaseError has to leave by an exception: the next statement uses dataSet_ without
        // another test.
        DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(fieldName_));
    }
    const TDataSetState s = dataSet_->State();
    if (s == dsCalcFields && kind_ != fkCalculated) {
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(DisplayName()));
    }
    if (s != dsEdit && s != dsInsert && s != dsSetKey && s != dsCalcFields) {
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    // A key being set or calculated fields being filled are exempt: neither is a person's edit of
    // the record.
    if (s != dsSetKey && s != dsCalcFields && (readOnly_ || kind_ == fkCalculated)) {
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(DisplayName()));
    }
    const QVariant stored = Coerce(value);
    dataSet_->setFieldValue(*this, stored);
}

// Being noreturn matters to Coerce, whose boolean case ends in this call and would otherwise run
// on into the number case. All three texts go to one arg call, so a "%2" inside the typed text is
// not taken for a place marker.
[[noreturn]] void TField::convertError(const QString& text, const char* what) const
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(text, QLatin1String(what), DisplayName()));
}

// Brings a value to the one form its field type stores: QString, int, bool, double, QDate, QTime,
// QDateTime or QByteArray. Null and empty text give null. Text that does not fit the type raises
// EConvertError; values too long or out of range raise EDBEngineError.
QVariant TField::Coerce(const QVariant& value) const
{
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    const bool isText = value.typeId() == QMetaType::QString;
    // The trimmed copy serves the types that parse text. String and memo fields take the value
    // itself below, so their blanks are kept.
    const QString text = isText ? value.toString().trimmed() : QString();
    switch (dataType_) {
    case ftString:
    case ftMemo: {
        const QString s = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
        if (s.isEmpty()) {
            return {};
        }
        // The length counts UTF-16 units, so a character outside the basic plane takes two. A size
        // of 0 means no limit, and a memo is not limited at all.
        if (dataType_ == ftString && size_ > 0 && s.size() > size_) {
            throw EDBEngineError(errc::ValueTooLong,
                                 QStringLiteral("Value too long for field '%1' (at most %2 characters).").arg(DisplayName()).arg(size_));
        }
        return s;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        // Held in 64 bits so that a number too large for the field is still seen by the range
        // check, not wrapped around before it.
        qint64 n = 0;
        if (isText) {
            if (text.isEmpty()) {
                return {};
            }
            bool ok = false;
            // Text has to be a whole number: "2.5" is refused here, while a double of 2.5 is
            // rounded below.
            n = text.toLongLong(&ok);
            if (!ok) {
                convertError(value.toString(), "integer");
            }
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
            n = std::llround(value.toDouble());
        } else {
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok) {
                convertError(value.toString(), "integer");
            }
        }
        // The full int range serves ftInteger and ftAutoInc; the two smaller types narrow it.
        // 40000 passes for ftWord but raises MaxValue for ftSmallint, and -1 raises MinValue for
        // ftWord.
        qint64 lo = INT_MIN, hi = INT_MAX;
        if (dataType_ == ftSmallint) {
            lo = -32768;
            hi = 32767;
        } else if (dataType_ == ftWord) {
            lo = 0;
            hi = 65535;
        }
        if (n < lo || n > hi) {
            throw EDBEngineError(n < lo ? errc::MinValue : errc::MaxValue,
                                 QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                                     .arg(n).arg(DisplayName()).arg(lo).arg(hi));
        }
        // The cast loses nothing: the widest range above is that of int.
        return QVariant(int(n));
    }
    case ftBoolean: {
        // Numbers need no word list: zero is false and other numbers are true.
        if (!isText) {
            return QVariant(value.toBool());
        }
        const QString t = text.toLower();
        if (t.isEmpty()) {
            return {};
        }
        static const QStringList yes{QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("1")};
        static const QStringList no{QStringLiteral("false"), QStringLiteral("f"), QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("0")};
        if (yes.contains(t)) {
            return QVariant(true);
        }
        if (no.contains(t)) {
            return QVariant(false);
        }
        convertError(value.toString(), "boolean");
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        if (isText) {
            if (text.isEmpty()) {
                return {};
            }
            QString t = text;
            // A comma is read as the decimal sign, never as a thousands separator: "3,14" gives
            // 3.14, and "1,234.5" turns into "1.234.5" and is refused.
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double d = t.toDouble(&ok);
            // The words nan and inf (and 1e999, which reads as inf) are no
            // numbers a person types: such a value stops every later save.
            if (!ok || !std::isfinite(d)) {
                convertError(value.toString(), "floating point");
            }
            return QVariant(d);
        }
        // QVariant has no conversion from a date-time to a double, so it is made here as a day
        // number.
        if (value.typeId() == QMetaType::QDateTime) {
            return QVariant(dateTimeToSerial(value.toDateTime()));
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok) {
            convertError(value.toString(), "floating point");
        }
        return QVariant(d);
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // Each kind of input becomes a full QDateTime first; the part the field keeps is cut out
        // at the end.
        QDateTime dt;
        switch (value.typeId()) {
        case QMetaType::QDate:
            dt = QDateTime(value.toDate(), QTime(0, 0));
            break;
        case QMetaType::QTime:
            dt = QDateTime(kEpochDate(), value.toTime());
            break;
        case QMetaType::QDateTime:
            dt = value.toDateTime();
            break;
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            // A number is a day number: 1.5 is noon on 1899-12-31.
            dt = serialToDateTime(value.toDouble());
            if (!dt.isValid()) {
                convertError(value.toString(), dataType_ == ftTime ? "time" : "date");
            }
            break;
        // Text comes here, and so does a value of a type not listed above. As text is filled for
        // QString alone, such a value finds it empty and becomes null.
        default: {
            if (text.isEmpty()) {
                return {};
            }
            dt = parseDateTime(text);
            if (!dt.isValid()) {
                convertError(value.toString(), dataType_ == ftTime ? "time" : "date");
            }
            break;
        }
        }
        // A date field drops the time of day and a time field drops the date, so a date-time can
        // be assigned to either.
        if (dataType_ == ftDate) {
            return QVariant(dt.date());
        }
        if (dataType_ == ftTime) {
            return QVariant(dt.time());
        }
        return QVariant(dt);
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes: {
        // Text is stored as its UTF-8 bytes, which formatValue decodes again when it is not asked
        // for display text.
        const QByteArray b = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        if (b.isEmpty()) {
            return {};
        }
        // The limit counts bytes and is applied to ftBytes; the other three types of this case are
        // taken at any length.
        if (dataType_ == ftBytes && size_ > 0 && b.size() > size_) {
            throw EDBEngineError(errc::ValueTooLong, QStringLiteral("Value too long for field '%1'.").arg(DisplayName()));
        }
        return QVariant(b);
    }
    case ftUnknown:
        break;
    }
    return value;
}

// Two forms of one value: display is what a list shows, and the other form is for editing and
// AsString. They differ for currency, for numbers with displayDecimals_ set, and for memos and
// binary data. Null is empty text in both.
QString TField::formatValue(const QVariant& v, bool display) const
{
    if (!v.isValid()) {
        return QString();
    }
    const FormatSettings& f = formatSettings();
    switch (dataType_) {
    case ftBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat:
    case ftBCD:
    case ftCurrency: {
        const double d = v.toDouble();
        // Split off first, as nan and inf have no digits for the decimal formats below.
        if (!std::isfinite(d)) {
            return kest::nonFiniteText(d);
        }
        // Currency shows two decimals whatever displayDecimals_ says, because this test comes
        // first.
        if (display && dataType_ == ftCurrency) {
            return kest::fixedFloatText(d, 2);
        }
        // A negative displayDecimals_ means that none was set; 0 is a real setting.
        if (display && displayDecimals_ >= 0) {
            return kest::fixedFloatText(d, displayDecimals_, kest::TrimZeros);
        }
        // precision_ counts significant digits, not decimals. Upper case is for the exponent: at a
        // precision of 15, 1e20 is written 1E+20.
        return QString::number(d, 'g', precision_).toUpper();
    }
    case ftDate:
        return DateTimeFormat::Apply(v.toDate(), f.shortDate);
    case ftTime:
        return DateTimeFormat::Apply(v.toTime(), f.longTime);
    case ftDateTime: {
        const QDateTime dt = v.toDateTime();
        return DateTimeDisplayText(dt.date(), dt.time());
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        // In a list, a placeholder stands for content that has no useful one-line text.
        return display ? QStringLiteral("(%1)").arg(dataType_ == ftGraphic ? QStringLiteral("GRAPHIC") : QStringLiteral("BLOB"))
                       : QString::fromUtf8(v.toByteArray());
    case ftMemo:
        return display ? QStringLiteral("(MEMO)") : v.toString();
    default:
        return v.toString();
    }
}

// Takes the two parts on their own, so a reader that holds no QDateTime, such as one using
// Statement::dateTimeParts, can write the same text as formatValue.
QString TField::DateTimeDisplayText(const QDate& Date, const QTime& Time)
{
    const FormatSettings& f = formatSettings();
    QString text;
    // The reference lasts until another pattern of its kind is asked for, so it is used at once
    // and not kept.
    DateTimeFormat::ForPattern(f.shortDate, DateTimeFormat::Dates).AppendTo(text, Date);
    // Midnight is left out, so a date-time without a time reads as a plain date. Nothing is lost:
    // parseDateTime reads a date alone as midnight.
    if (Time != QTime(0, 0)) {
        text += QLatin1Char(' ');
        DateTimeFormat::ForPattern(f.longTime, DateTimeFormat::Times).AppendTo(text, Time);
    }
    return text;
}

// The plain value as text: OnGetText is not called, unlike in Text and DisplayText.
QString TField::AsString() const
{
    const QVariant v = Value();
    if (dataType_ == ftMemo) {
        return v.toString();
    }
    return formatValue(v, false);
}

void TField::SetAsString(const QString& text)
{
    SetValue(text);
}

// Null reads as 0, so a caller that has to tell the two apart must look at Value. Text that is not
// a whole int raises EConvertError, and a double is rounded as in Coerce.
int TField::AsInteger() const
{
    const QVariant v = Value();
    if (!v.isValid()) {
        return 0;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (!ok) {
            convertError(v.toString(), "integer");
        }
        return n;
    }
    if (v.typeId() == QMetaType::Double) {
        return int(std::llround(v.toDouble()));
    }
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        return int(AsFloat());
    }
    return v.toInt();
}

void TField::SetAsInteger(int value)
{
    SetValue(QVariant(value));
}

// Dates and times come out as day numbers, null as 0. Text may use a comma as its decimal sign, as
// in Coerce.
double TField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid()) {
        return 0.0;
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        return dateTimeToSerial(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QTime:
        // On the epoch day the whole-day part is 0, so 06:00 gives 0.25.
        return dateTimeToSerial(QDateTime(kEpochDate(), v.toTime()));
    case QMetaType::QDateTime:
        return dateTimeToSerial(v.toDateTime());
    case QMetaType::QString: {
        QString t = v.toString().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok) {
            convertError(v.toString(), "floating point");
        }
        return d;
    }
    default:
        return v.toDouble();
    }
}

void TField::SetAsFloat(double value)
{
    SetValue(QVariant(value));
}

// Null gives an invalid QDateTime. Unreadable text raises an error, but a number out of the date
// range comes back invalid without one, so the result needs a test.
QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (!v.isValid()) {
        return QDateTime();
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(kEpochDate(), v.toTime());
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString: {
        const QDateTime dt = parseDateTime(v.toString().trimmed());
        if (!dt.isValid()) {
            convertError(v.toString(), "date");
        }
        return dt;
    }
    default:
        return serialToDateTime(v.toDouble());
    }
}

void TField::SetAsDateTime(const QDateTime& value)
{
    // A QVariant that holds an invalid QDateTime is itself valid and would pass Coerce's null
    // test, so an empty QVariant is sent instead to clear the field.
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

// Null and empty text read as false, and numbers are true unless zero. Words are compared without
// regard to case or surrounding blanks; one that is not known raises EConvertError.
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid()) {
        return false;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("yes") || t == QLatin1String("y")) {
            return true;
        }
        if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("no") || t == QLatin1String("n") || t.isEmpty()) {
            return false;
        }
        convertError(v.toString(), "boolean");
    }
    return v.toBool();
}

void TField::SetAsBoolean(bool value)
{
    SetValue(QVariant(value));
}

// The text to edit. OnGetText receives the formatted text and can replace it; its last argument
// tells editing (false) from display (true). The handler takes a non-const field, hence the cast.
QString TField::Text() const
{
    QString t = formatValue(Value(), false);
    if (OnGetText) {
        OnGetText(const_cast<TField&>(*this), t, false);
    }
    return t;
}

void TField::SetText(const QString& text)
{
    if (OnSetText) {
        // The handler takes the place of the assignment: unless it sets the value itself, nothing
        // is stored.
        OnSetText(*this, text);
    } else {
        SetAsString(text);
    }
}

QString TField::DisplayText() const
{
    QString t = formatValue(Value(), true);
    if (OnGetText) {
        OnGetText(const_cast<TField&>(*this), t, true);
    }
    return t;
}

int TField::DisplayWidth() const
{
    // Negative means not set, so an explicit width of 0 is kept.
    if (displayWidth_ >= 0) {
        return displayWidth_;
    }
    switch (dataType_) {
    case ftString: return size_;
    case ftSmallint: return 6;
    // Room for the longest value: -2147483648 has 11 characters. In the same way -32768 takes 6,
    // 65535 takes 5 and "False" takes 5.
    case ftInteger: return 11;
    case ftWord: return 5;
    case ftAutoInc: return 11;
    case ftBoolean: return 5;
    case ftDateTime: return 18;
    default: return 10;
    }
}

TAlignment TField::Alignment() const
{
    // A flag of its own is needed because each alignment value is a legitimate choice and none
    // could stand for "not set".
    if (alignmentSet_) {
        return alignment_;
    }
    switch (dataType_) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return taRightJustify;
    default:
        return taLeftJustify;
    }
}

namespace kest::db {

// Equality for telling whether a stored value changed: two nulls are the same, and a null differs
// from any value.
bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid()) {
        return false;
    }
    if (!a.isValid()) {
        return true;
    }
    // NaN is unequal to itself under ==, so without this test a value holding it would look
    // changed at each comparison.
    const auto isNaN = [](const QVariant& v) {
        return (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) && std::isnan(v.toDouble());
    };
    if (isNaN(a) || isNaN(b)) {
        return isNaN(a) && isNaN(b);
    }
    return a == b;
}

// Compares by position, so both lists need the same field order; lists of different length are
// different, and two empty ones are the same.
bool sameStoredValues(const QList<QVariant>& a, const QList<QVariant>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameStoredValue(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace kest::db
