#pragma once
// Database exceptions and the engine's numeric error codes. The codes the
// programs test (key violation, deleted and changed records, out-of-date
// indexes, lock files, the fatal set) keep their historic values; the rest
// are this engine's own and only need to be distinct.

#include "platform/sys/Exceptions.h"

#include <QList>

namespace kest::db::errc {
constexpr int RecordMoved = 8707;
constexpr int RecordDeleted = 8708;        // record or key deleted
constexpr int NoCurrentRecord = 8709;
constexpr int RecordNotFound = 8710;
constexpr int KeyViolation = 9729;
constexpr int MinValue = 9730;
constexpr int MaxValue = 9731;
constexpr int RequiredField = 9732;
constexpr int TableNotFound = 10024;
constexpr int RecordLocked = 10241;
constexpr int TableBusy = 10243;
constexpr int FileLocked = 10245;
constexpr int ChangedByOtherUser = 10259;   // optimistic edit lost to another user
constexpr int DeletedByOtherUser = 10260;
constexpr int LockFileFirst = 11265;        // 11265..11270: lock/control files
constexpr int LockFileLast = 11270;
constexpr int CorruptFile = 8961;           // not a database, damaged file
constexpr int IndexOutOfDate = 12034;
constexpr int FatalEngine = 12033;          // the engine itself cannot be used
constexpr int InvalidName = 10050;          // identifier not letters, digits, underscores
constexpr int TableExists = 13060;
constexpr int IndexNotFound = 10022;
constexpr int IndexExists = 10027;
constexpr int FieldNotFound = 10010;
constexpr int ValueTooLong = 9984;          // text longer than its field
constexpr int ReadOnlyData = 10763;
constexpr int IOError = 8453;
constexpr int FileNotFound = 8450;
constexpr int FileExists = 13057;           // a new database where a file is already
constexpr int NetworkWriteAhead = 13100;    // a write-ahead log reached over a network file system
constexpr int EngineError = 8706;           // anything else the driver reports
constexpr int StructureChanged = 13101;     // another program changed a table while it was being opened
// The fatal set: the engine cannot run at all; the program offers set-up and ends.
bool isFatal(int code);
} // namespace kest::db::errc

// A data-set level failure (wrong state, missing field, required value).
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// One entry of an engine error.
struct TDBError {
    int ErrorCode = 0;
    QString Message;
};

// A failure of the engine, with its code(s). Errors(0) is the first entry,
// the one callers test.
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(int code, const QString& message);
    int ErrorCode() const { return errors_.isEmpty() ? 0 : errors_.first().ErrorCode; }
    int ErrorCount() const { return int(errors_.size()); }
    const TDBError& Errors(int i) const { return errors_.at(i); }
    // The driver's own code and text, kept for traces (0/empty when none).
    int NativeError = 0;
    QString NativeMessage;

private:
    QList<TDBError> errors_;
};

// Throws EDatabaseError with a formatted message.
[[noreturn]] void DatabaseError(const QString& message);
