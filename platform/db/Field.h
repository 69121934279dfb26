#pragma once
// A field of a data set: a view of one column (or calculated value) of the
// data set's current record, with the conversions between text, numbers,
// dates and the stored value. Fields are owned by their data set.

#include "DBTypes.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;

class TField {
public:
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, int size = 0);
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    QString FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    int Size() const { return size_; }
    TFieldKind FieldKind() const { return kind_; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return kind_ == fkCalculated; }
    void SetCalculated(bool v) { SetFieldKind(v ? fkCalculated : fkData); }
    // Column number in the table, from 1; 0 for calculated fields.
    int FieldNo() const { return fieldNo_; }
    // Position among the data set's fields; setting it moves the field.
    int Index() const;
    void SetIndex(int index);
    bool IsBlob() const;

    // ---- value ----
    QVariant Value() const;
    void SetValue(const QVariant& value);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant& value) { SetValue(value); }
    bool IsNull() const { return !Value().isValid(); }
    void Clear() { SetValue(QVariant()); }
    QString AsString() const;
    void SetAsString(const QString& text);
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    // The value before the current edit (the stored value).
    QVariant OldValue() const;
    // Edit text (through OnGetText when set) and the text for display.
    QString Text() const;
    void SetText(const QString& text);
    QString DisplayText() const;
    // The text DisplayText gives for Value, leaving OnGetText out: for a
    // reader that shows values it did not load into the record.
    QString DisplayTextOf(const QVariant& Value) const { return formatValue(Value, true); }
    // The text DisplayText gives for a date-time value of that date and
    // time of day (the short date, then the long time unless it is midnight).
    static QString DateTimeDisplayText(const QDate& Date, const QTime& Time);
    // Fails with EDatabaseError when the field cannot be changed now.
    bool CanModify() const;

    // ---- presentation ----
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const QString& v) { displayLabel_ = v; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int v) { displayWidth_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment a) { alignment_ = a; alignmentSet_ = true; }
    // Significant digits of a float's text (15 by default).
    int Precision() const { return precision_; }
    void SetPrecision(int v) { precision_ = v; }
    // When 0 or more, a float's display text is written without an exponent
    // and rounded to at most that many decimals, trailing zeros dropped
    // (782, 669.5, 0.33), in place of Precision; -1 (the default) leaves
    // the display to Precision. The edit text keeps Precision.
    int DisplayDecimals() const { return displayDecimals_; }
    void SetDisplayDecimals(int v) { displayDecimals_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }

    // ---- events ----
    // Gives the text for the value; DisplayText says whether it is for display (else editing).
    std::function<void(TField&, QString& text, bool displayText)> OnGetText;
    // Takes a text typed by the user instead of the conversion.
    std::function<void(TField&, const QString& text)> OnSetText;
    // Checks a new value before it is stored; throw to refuse it.
    std::function<void(TField&)> OnValidate;
    std::function<void(TField&)> OnChange;

    // Converts a value to the form this field stores (or throws
    // EConvertError / EDBEngineError ValueTooLong). Null stays null; an empty
    // text becomes null for text fields.
    QVariant Coerce(const QVariant& value) const;

protected:
    friend class TDataSet;
    void bind(int fieldNo, int slot) { fieldNo_ = fieldNo; slot_ = slot; }
    int slot() const { return slot_; }
    QString formatValue(const QVariant& v, bool display) const;

private:
    [[noreturn]] void convertError(const QString& text, const char* what) const;

    TDataSet* dataSet_;
    QString fieldName_;
    TFieldType dataType_;
    int size_;
    TFieldKind kind_ = fkData;
    int fieldNo_ = 0;
    int slot_ = -1;
    QString displayLabel_;
    int displayWidth_ = -1;
    bool visible_ = true;
    int tag_ = 0;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentSet_ = false;
    int precision_ = 15;
    int displayDecimals_ = -1;
    bool readOnly_ = false;
    bool required_ = false;
};

namespace kest::db {
// Text formats of dates and times (the platform's short date and long time).
struct FormatSettings {
    QString shortDate = QStringLiteral("M/d/yyyy");
    QString longTime = QStringLiteral("h:mm:ss AP");
};
FormatSettings& formatSettings();
// A typed or stored date, time or both, read as a field reads its text: ISO
// forms, the short date (or M/d/yy, years 1950 to 2049) with an optional
// time, or a time alone (on day 0); an invalid date-time when none fits.
QDateTime parseDateTimeText(const QString& text);
// Day numbers as the platform counts them: days since 30 Dec 1899, the time as a fraction.
double dateTimeToSerial(const QDateTime& dt);
// Counts the fraction linearly from the epoch (-1.5 is 1899-12-28 12:00); an
// invalid date-time for a serial out of range.
QDateTime serialToDateTime(double serial);
// Whether two stored values are the same value: both blank, or equal, a
// NaN counting as the same as a NaN, so that a record holding one is not
// taken for changed while it still holds it.
bool sameStoredValue(const QVariant& a, const QVariant& b);
bool sameStoredValues(const QList<QVariant>& a, const QList<QVariant>& b);
} // namespace kest::db
