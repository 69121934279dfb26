#pragma once
// The typed kinds of field. The conversions live in TField (one place for
// all types); the kinds give the class library's names and defaults.

#include "Field.h"

#include <memory>

#define KEST_FIELD_KIND(Class, Type)                                                       \
    class Class : public TField {                                                           \
    public:                                                                                 \
        Class(TDataSet* dataSet, const QString& fieldName, int size = 0)                    \
            : TField(dataSet, fieldName, Type, size) {}                                      \
    };

KEST_FIELD_KIND(TStringField, ftString)
KEST_FIELD_KIND(TSmallintField, ftSmallint)
KEST_FIELD_KIND(TIntegerField, ftInteger)
KEST_FIELD_KIND(TWordField, ftWord)
KEST_FIELD_KIND(TBooleanField, ftBoolean)
KEST_FIELD_KIND(TFloatField, ftFloat)
KEST_FIELD_KIND(TCurrencyField, ftCurrency)
KEST_FIELD_KIND(TBCDField, ftBCD)
KEST_FIELD_KIND(TDateField, ftDate)
KEST_FIELD_KIND(TTimeField, ftTime)
KEST_FIELD_KIND(TDateTimeField, ftDateTime)
KEST_FIELD_KIND(TAutoIncField, ftAutoInc)
KEST_FIELD_KIND(TMemoField, ftMemo)
KEST_FIELD_KIND(TBlobField, ftBlob)
KEST_FIELD_KIND(TGraphicField, ftGraphic)
KEST_FIELD_KIND(TBytesField, ftBytes)
KEST_FIELD_KIND(TVarBytesField, ftVarBytes)

#undef KEST_FIELD_KIND

namespace kest::db {
// A new field of the kind that matches the type (owned by the caller until
// the data set takes it).
std::unique_ptr<TField> makeField(TDataSet* dataSet, const QString& name, TFieldType type, int size);
} // namespace kest::db
