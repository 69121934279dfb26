#include "QuorRevisions.h"

#include "data/tables/KestDB.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/Seams.h"

#include <cmath>

namespace {

// A stamp that would not move (equal clocks on two machines, a clock set
// back) is moved on by this much instead: one millisecond in days.
constexpr double StampTick = 1.0 / 86400000.0;
// Seconds after a read before a stamp is read again.
constexpr qint64 CheckIntervalSeconds = 60;
// Another client inserting the same name between our update and insert
// costs one more round; more than a few means something else is wrong.
constexpr int BumpAttempts = 3;

double nowSerial()
{
    return kest::db::dateTimeToSerial(kest::now());
}

} // namespace

TQuorRevisions::TQuorRevisions() : tableName_(tblRevTable) {}

TQuorRevisions::~TQuorRevisions() = default;

void TQuorRevisions::SetTableName(const QString& name)
{
    if (!kest::db::isPlainIdentifier(name)) {
        throw EDBEngineError(kest::db::errc::InvalidName, QStringLiteral("Invalid table name: %1").arg(name));
    }
    tableName_ = name;
}

TQuorRevisionItem& TQuorRevisions::item(const QString& Name)
{
    currentName_ = Name.toLower();
    auto it = items_.find(currentName_);
    if (it == items_.end()) {
        TQuorRevisionItem fresh;
        fresh.Name = currentName_;
        it = items_.insert(currentName_, fresh);
    }
    return it.value();
}

const TQuorRevisionItem* TQuorRevisions::FindItem(const QString& Name) const
{
    auto it = items_.constFind(Name.toLower());
    return it == items_.constEnd() ? nullptr : &it.value();
}

bool TQuorRevisions::CheckDue(const QString& Name)
{
    const TQuorRevisionItem& it = item(Name);
    if (it.Known == -1) {
        return true;
    }
    const double elapsed = nowSerial() - it.LastCheck;
    if (elapsed < 0 || elapsed >= 1) {
        return true;
    }
    // Whole seconds of the elapsed time, counted as the clock's milliseconds.
    const qint64 ms = std::llround(elapsed * 86400000.0);
    return ms / 1000 > CheckIntervalSeconds;
}

bool TQuorRevisions::IsCurrent(const QString& Name)
{
    if (!CheckDue(Name)) {
        return true;
    }
    return IsCurrentNow(Name);
}

bool TQuorRevisions::IsCurrentNow(const QString& Name)
{
    TQuorRevisionItem& it = item(Name);
    if (it.ReadAhead) {
        it.ReadAhead = false;
    } else {
        it.LastRead = ReadRevision();
        it.LastCheck = nowSerial();
    }
    return it.Known == it.LastRead;
}

void TQuorRevisions::ReadAhead(const QStringList& Names)
{
    QStringList names;
    for (const QString& name : Names) {
        if (!names.contains(name.toLower())) {
            names.append(name.toLower());
        }
    }
    if (names.isEmpty()) {
        return;
    }
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) {
        marks.append(QStringLiteral(":n%1").arg(i));
    }
    TQuery query;
    query.SetDatabaseName(databaseName_);
    query.SetSQL(QStringLiteral("SELECT LOWER(%1), %2 FROM %3 WHERE LOWER(%1) IN (%4)")
                     .arg(fldName_, fldRevision_, tableName_, marks.join(QStringLiteral(", "))));
    for (int i = 0; i < names.size(); ++i) {
        query.ParamByName(QStringLiteral("n%1").arg(i)).SetAsString(names[i]);
    }
    query.Open();
    QMap<QString, double> stamps;
    for (; !query.Eof(); query.Next()) {
        stamps.insert(query.Fields(0)->AsString(), query.Fields(1)->AsFloat());
    }
    query.Close();
    const double now = nowSerial();
    for (const QString& name : names) {
        TQuorRevisionItem& it = item(name);
        // A name without a row reads as 0, as ReadRevision gives it.
        it.LastRead = stamps.value(name, 0);
        it.LastCheck = now;
        it.ReadAhead = true;
    }
}

void TQuorRevisions::ForgetReadAhead()
{
    for (TQuorRevisionItem& it : items_) {
        it.ReadAhead = false;
    }
}

void TQuorRevisions::Acknowledge(const QString& Name)
{
    TQuorRevisionItem& it = item(Name);
    it.Known = it.LastRead;
}

double TQuorRevisions::ReadRevision()
{
    return SelectRevision(0);
}

double TQuorRevisions::SelectRevision(double Default)
{
    TQuery query;
    query.SetDatabaseName(databaseName_);
    query.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE LOWER(%3) = :name").arg(fldRevision_, tableName_, fldName_));
    query.ParamByName(QStringLiteral("name")).SetAsString(currentName_);
    query.Open();
    const double stamp = query.IsEmpty() ? Default : query.Fields(0)->AsFloat();
    query.Close();
    return stamp;
}

void TQuorRevisions::BumpRevision(const QString& Name)
{
    const double stamp = nowSerial();
    item(Name).Known = -1;

    // Names are compared in lower case, as the key is: a row another
    // program wrote as "Status" is this row too, not a key violation.
    // The update moves the stamp forward in one statement, so two clients
    // bumping at once both leave a mark: the later one writes at least one
    // tick past the earlier one, whatever their clocks say. A missing row
    // is inserted; when another client inserts it first, the key violation
    // sends us back to the update.
    TQuery update;
    update.SetDatabaseName(databaseName_);
    update.SetSQL(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN %2 >= :stamp THEN %2 + :tick ELSE :stamp END "
                                 "WHERE LOWER(%3) = :name")
                      .arg(tableName_, fldRevision_, fldName_));
    update.ParamByName(QStringLiteral("stamp")).SetAsFloat(stamp);
    update.ParamByName(QStringLiteral("tick")).SetAsFloat(StampTick);
    update.ParamByName(QStringLiteral("name")).SetAsString(currentName_);

    TQuery insert;
    insert.SetDatabaseName(databaseName_);
    insert.SetSQL(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:name, :stamp, :info)")
                      .arg(tableName_, fldName_, fldRevision_, fldInfo_));
    insert.ParamByName(QStringLiteral("name")).SetAsString(currentName_);
    insert.ParamByName(QStringLiteral("stamp")).SetAsFloat(stamp);
    insert.ParamByName(QStringLiteral("info")).SetAsString(QString());

    for (int attempt = 1;; ++attempt) {
        update.ExecSQL();
        if (update.RowsAffected() > 0) {
            return;
        }
        try {
            insert.ExecSQL();
            return;
        } catch (const EDBEngineError& e) {
            if (e.ErrorCode() != kest::db::errc::KeyViolation || attempt >= BumpAttempts) {
                throw;
            }
        }
    }
}
