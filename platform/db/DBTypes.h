#pragma once
// The enumerations of the dataset engine, named as the class library names
// them so that code written against it reads naturally.

#include <QByteArray>
#include <QFlags>

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
};

// A type whose value is one text, number, date or flag (not memo, BLOB or bytes).
inline bool isScalarType(TFieldType t)
{
    switch (t) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

// A whole-number type (not a flag).
inline bool isIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc;
}

// A whole number or a flag: both are read and compared as integers.
inline bool isOrdinalType(TFieldType t)
{
    return isIntegerType(t) || t == ftBoolean;
}

inline bool isFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD;
}

inline bool isDateType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime;
}

enum TFieldKind { fkData, fkCalculated };

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields };

enum TIndexOption {
    ixPrimary = 0x01,
    ixUnique = 0x02,
    ixDescending = 0x04,
    ixCaseInsensitive = 0x08,
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

enum TLocateOption { loCaseInsensitive = 0x01, loPartialKey = 0x02 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

enum TDataAction { daFail, daAbort, daRetry };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// What a data set tells its data sources and links.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
};

// A saved position; empty means none. Valid for the data set that made it,
// also after Refresh, as long as the record exists.
using TBookmark = QByteArray;
