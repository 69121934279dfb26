/*
 * Opens tables on the work-request database and sets up the columns of data sets. An open binds
 * the table to LogDatabaseName, rebuilds its fields, activates it and labels the fields; engine
 * errors then lead to one lock clean-up with a retry, to the index repair offer, or to a message
 * and a rethrow. The People table goes through the same open, with a structure check around it and
 * a range after it. LockRetryDone in the program state is shared by all these opens, so the
 * clean-up is not repeated for each table. The column routines work on fields that exist, so they
 * belong after the open, which replaces the field objects.
 */
#include "CheckedOpen.h"

#include "DBIUtils.h"
#include "data/services/DataSeams.h"
#include "data/views/FilterTable.h"
#include "data/settings/Globals.h"
#include "data/tables/IdxUtl.h"
#include "data/settings/IniMemo.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/services/MsgBox.h"
#include "data/tables/QuorLookupCache.h"
#include "data/settings/StartupGlobals.h"

#include "platform/db/DBErrors.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace {

namespace errc = kest::db::errc;

QString where(const TTable& t)
{
    return t.DatabaseName() + QStringLiteral("->") + t.TableName();
}

void showOpening(const TTable& t)
{
    QObject* status = programState().LoginInfo.StatusControl.data();
    if (status == nullptr || !status->property("visible").toBool()) {
        return;
    }
    // completeBaseName drops the directory and the last suffix: "People.db" is shown as "People".
    status->setProperty("text", QStringLiteral("Opening ") + QFileInfo(t.TableName()).completeBaseName());
    // Not every status object offers repaint(), so it is looked up first. The direct call draws
    // the text before the open blocks the event loop.
    if (status->metaObject()->indexOfMethod("repaint()") >= 0) {
        QMetaObject::invokeMethod(status, "repaint");
    }
}

bool isScalarForList(TFieldType t)
{
    return t != ftUnknown && t != ftBytes && t != ftVarBytes && t != ftAutoInc && t != ftBlob && t != ftMemo &&
           t != ftGraphic;
}

// Runs the structure check on the People table; a refused upgrade leaves a
// database this client cannot work with, so the program ends at once.
void checkDatabaseUpgrade(TTable& People)
{
    // Without a hook no check takes place. Both other answers, NoUpgradeNeeded and Upgraded, let
    // the log-in go on.
    if (kest::dataSeams().DatabaseUpgradeCheckHook &&
        kest::dataSeams().DatabaseUpgradeCheckHook(nullptr, nullptr, People) == kest::NotUpgraded) {
        kest::halt(1);
    }
}

// After an upgrade the database components are made anew for the new level:
// what was bound to the old ones is bound again (the People table through
// OpenTableChecked, which binds it to LogDatabaseName), and what the
// settings kept about the old structure (column lists, lookup layout) goes.
void rebindAfterUpgrade()
{
    // With no hook, or a null result, the lookup cache keeps the database it has; the settings
    // sections below are erased all the same.
    TDatabase* mainDatabase = kest::dataSeams().CreateDatabasesHook ? kest::dataSeams().CreateDatabasesHook() : nullptr;
    if (mainDatabase != nullptr && sharedLookupCache()) {
        sharedLookupCache()->SetDatabase(mainDatabase);
    }
    if (programState().SystemSettings) {
        try {
            programState().SystemSettings->EraseSection(QStringLiteral("Log"));
            programState().SystemSettings->EraseSection(QStringLiteral("Lookups"));
        } catch (const std::exception&) {
            // Stale sections only cost the user a default layout; not worth
            // stopping the log-in for.
        }
    }
}

} // namespace

// Field pointers taken before this call must not be used after it. The definitions are emptied and
// read again before fields are made from them, so the data set must already name the right
// database.
void RecreateFields(TDataSet& DataSet)
{
    DataSet.ClearFields();
    DataSet.FieldDefs().Clear();
    DataSet.UpdateFieldDefs();
    DataSet.CreateFieldsFromDefs();
}

void SetFieldLabels(TDataSet& Table)
{
    const kest::db::DisabledControls quiet(Table);
    for (int i = 0; i < Table.FieldCount(); ++i) {
        TField* f = Table.Fields(i);
        f->SetDisplayLabel(TFilterTable::FieldNameToLabel(f->FieldName()));
    }
}

bool OpenTableChecked(TTable& Table)
{
    // A table that is already active is left as it is: no new binding, fields or labels.
    if (Table.Active()) {
        return true;
    }
    bool retry = true;
    bool opened = false;
    while (!opened && retry) {
        // Each pass assumes success and no further try; only the lock file branch below asks for
        // another pass.
        retry = false;
        opened = true;
        if (kest::hasTraceSink()) {
            TraceLine(QStringLiteral("Open Start"), where(Table));
        }
        try {
            // Must come before RecreateFields, which reads the structure from the database named
            // here.
            Table.SetDatabaseName(LogDatabaseName);
            RecreateFields(Table);
            showOpening(Table);
            if (auto* filtered = dynamic_cast<TFilterTable*>(&Table)) {
                filtered->SetActive(true);
            } else {
                Table.Open();
            }
            SetFieldLabels(Table);
            if (kest::traceShown()) {
                TraceLine(QStringLiteral("Open Done"), where(Table));
            }
        } catch (const EDatabaseError& e) {
            opened = false;
            const auto* engine = dynamic_cast<const EDBEngineError*>(&e);
            // 0 marks a database error that did not come from the engine and so carries no code.
            const int code = engine != nullptr ? engine->ErrorCode() : 0;
            if (code == errc::IndexOutOfDate) {
                bool upToDate = true;
                try {
                    upToDate = RepairIndexes(Table);
                } catch (const std::exception&) {
                    // An exception out of the repair offer must not replace the open error:
                    // treated as up to date, it falls through to the message and rethrow below. A
                    // check that finds the indexes in order takes the same way.
                    upToDate = true;
                }
                if (!upToDate) {
                    // The repair was offered and the client is ending.
                    programState().LockRetryDone = true;
                    return false;
                }
            } else if (code >= errc::LockFileFirst && code <= errc::LockFileLast && !programState().LockRetryDone) {
                TraceLine(QStringLiteral("DataBase Error"), where(Table) + e.Message);
                // Only what dead programs left behind goes; live programs'
                // files are never touched.
                TraceLine(QStringLiteral("Attempt Delete"), programState().DatabaseDir);
                TraceLine(QStringLiteral("Attempt Delete"), Session().ControlDir());
                // Swallows its own failures, so the open is tried again whether or not a file was
                // removed.
                DeleteNetControlFiles();
                retry = true;
                // Set for the whole run: a second lock error, on this table or another, skips this
                // branch and is reported and raised.
                programState().LockRetryDone = true;
                continue;
            }
            if (!kest::isTerminating()) {
                TraceLine(QStringLiteral("Database Error"),
                          QString::number(code, 16) + QLatin1Char(' ') + where(Table) + e.Message);
            }
            ShowMsgBox(QStringLiteral("Cannot Open Database"), QStringLiteral("Cannot open Table.\r\r") + e.Message, mtError,
                       0, mbOK);
            // Rethrows the original exception, so callers can still tell an engine error from
            // other database errors.
            throw;
        } catch (const Exception& e) {
            if (kest::traceShown()) {
                TraceLine(QStringLiteral("Cannot Open Database"), where(Table) + e.Message);
            }
            throw;
        }
    }
    // Reached only after a successful pass; the failure paths have returned false, looped or
    // thrown.
    return opened;
}

bool OpenPeopleTable()
{
    TFilterTable* people = programState().LoginInfo.PeopleTable;
    if (people == nullptr) {
        return false;
    }
    bool opened = true;
    if (!people->Active()) {
        people->SetDatabaseName(LogDatabaseName);
        // Remembered now because the check may change DatabaseLevel, which is tested again below.
        const bool checked = programState().DatabaseLevel == 0;
        if (checked) {
            checkDatabaseUpgrade(*people);
            // The check may leave the table open, and OpenTableChecked returns at once for an
            // active table, skipping the binding, fields and labels.
            people->SetActive(false);
            if (programState().DatabaseLevel > 0) {
                rebindAfterUpgrade();
            }
        }
        people->BeforeOpen = kest::dataSeams().PrepareDataSetHook;
        opened = OpenTableChecked(*people);
        // A check that raised the level past the first step looks again at
        // the open table; an upgrade it makes then needs only the
        // active-people range applied below.
        if (checked && programState().DatabaseLevel > 1) {
            checkDatabaseUpgrade(*people);
        }
    }
    // A table left closed (the client is ending after an index repair offer) takes no range.
    if (people->Active()) {
        // Selects the records whose Inactive field is 0. This also runs for a table that was open
        // on entry, so its range is set afresh.
        SetInactiveRange(*people, QString(), 0);
    }
    return opened;
}

bool RepairIndexes(TTable& Table)
{
    // SQL mode skips the index file check, so no repair is ever offered from here.
    if (programState().SQLMode) {
        return true;
    }
    bool upToDate = false;
    try {
        TIdxUtl check;
        check.SetTableName(QDir(programState().DatabaseDir).filePath(Table.TableName()));
        upToDate = check.CheckIndexes();
    } catch (const std::exception&) {
        // A check that cannot finish counts as out of date, so it too leads to the offer and the
        // end of the client.
        upToDate = false;
    }
    if (!upToDate) {
        OfferIndexRepair(Table.TableName(), QString());
    }
    return upToDate;
}

void OfferIndexRepair(const QString& TableName, const QString& Text)
{
    // Text is used only when TableName is empty; otherwise the message is built from the name.
    const QString message =
        TableName.isEmpty() ? Text : QStringLiteral("Table indexes are out of date:: \r\n") + TableName;
    TraceLine(QStringLiteral("Index Database Error"), message);
    if (ShowMsgBox(QStringLiteral("Cannot Open Database"),
                   message + QStringLiteral("\r\n\r\nWould you like to repair the errors?"), mtError, 0,
                   mbYes | mbNo) == 6) {
        try {
            RunDatabaseUtility(2, QStringLiteral("/Repair"));
        } catch (const Exception& e) {
            ShowMsgBox(QStringLiteral("Cannot Open Database"), e.Message, mtError, 0, mbOK);
        }
    }
    // The client ends whatever the answer: its tables cannot be trusted.
    kest::setTerminating(true);
    // quit() only asks the event loop to end and then returns, so callers go on running and must
    // stop by themselves, as OpenTableChecked does by returning false.
    QCoreApplication::quit();
}

// Positions count missing names too. With fields C, D, A, B and the list A, X, B, A moves to 0, X
// is skipped and B moves to 2, giving A, C, B, D.
void OrderFieldsByList(const QStringList& List, TDataSet& DataSet)
{
    for (int i = 0; i < List.size(); ++i) {
        if (TField* f = DataSet.FindField(List.at(i))) {
            // A list longer than the data set would give positions past the end; these are held at
            // the last field.
            f->SetIndex(std::min(i, DataSet.FieldCount() - 1));
        }
    }
}

// List is both input and result: the caller gets back the default names, the converted names or
// the collected scalar fields.
void ApplyColumnList(QStringList& List, TDataSet& DataSet, const QString& FirstField)
{
    if (List.isEmpty()) {
        List = programState().DefaultColumnList;
    }
    ConvertFieldNames(List);
    if (!List.isEmpty()) {
        for (int i = 0; i < DataSet.FieldCount(); ++i) {
            TField* f = DataSet.Fields(i);
            f->SetVisible(List.contains(f->FieldName(), Qt::CaseInsensitive));
        }
        OrderFieldsByList(List, DataSet);
        // Done after the ordering, so that FirstField pushes the listed fields one place to the
        // right. Its visibility is not changed here.
        if (TField* first = DataSet.FindField(FirstField)) {
            first->SetIndex(0);
        }
    } else {
        const kest::db::DisabledControls quiet(DataSet);
        for (int i = 0; i < DataSet.FieldCount(); ++i) {
            TField* f = DataSet.Fields(i);
            const bool shown = isScalarForList(f->DataType());
            f->SetVisible(shown);
            if (shown) {
                List.append(f->FieldName());
            }
        }
    }
    // Changes only the List handed back; the visibility and order set above stay. One name, for
    // instance, is applied to the columns and then replaced.
    if (List.size() < 2) {
        List = programState().DefaultColumnList;
    }
}

// The field stays in the data set, so its value can still be read. ApplyColumnList sets visibility
// without looking at the tag, so hide fields after calling it.
void HideField(TDataSet& DataSet, const QString& FieldName)
{
    if (TField* f = DataSet.FindField(FieldName)) {
        f->SetTag(kest::TagNeverShown);
        f->SetVisible(false);
    }
}

void SaveColumnWidths(TIniMemo& Registry, TDataSet& Table, const QString& Section)
{
    Registry.WriteAll([&] {
        // Erased first, so that a column hidden since the last save leaves no old width behind.
        // Entries are then written in the current field order.
        Registry.EraseSection(Section);
        for (int i = 0; i < Table.FieldCount(); ++i) {
            TField* f = Table.Fields(i);
            if (f->Visible()) {
                Registry.WriteInteger(Section, f->FieldName(), f->DisplayWidth());
            }
        }
    });
}
