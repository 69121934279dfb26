/*
 * Keeps the attachment rows of a work request, each keyed by request and attachment number, and
 * does the file work that goes with them. Listing and counting run plain queries; adding, opening
 * and deleting use a TFilterTable set up anew for the call, so no state is kept between calls.
 * Adding and deleting hand that table, with its current record, to the shared WorkData object,
 * which must exist by then. Opening takes the path from the row, writes a stored copy out first,
 * and passes the program check before the desktop gets the file.
 */
#include "AttachmentStore.h"

#include "AttachmentFiles.h"

#include "client/app/WorkData.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/DocumentOpener.h"
#include "platform/sys/Seams.h"

#include <QFileInfo>

namespace {

// Also the title when Delete finds no row, since both go through locate.
const QString CannotOpen = QStringLiteral("Cannot Open Attachment");

// LogAtt without a master: a key search on (request, number) works.
void openAttachTable(TFilterTable& Table)
{
    Table.SetDatabaseName(LogDatabaseName);
    Table.SetTableName(tblLogAtt);
    Table.SetUseOrigValues(true);
    Table.Open();
}

// The row (RequestID, AttachID) as the current record; false after the box.
bool locate(TFilterTable& Table, int RequestID, int AttachID)
{
    // Opens the table itself, so the caller passes a fresh one. The key values go in key order,
    // request first.
    openAttachTable(Table);
    if (!Table.FindKey({RequestID, AttachID})) {
        ShowMsgBox(CannotOpen, QStringLiteral("The attachment cannot be found."), mtError, 0, mbOK);
        return false;
    }
    return true;
}

} // namespace

QString TAttachmentStore::ItemCaption(const QString& Name, int Type)
{
    // "C:\docs\plan.txt" with type 1 gives "plan.txt Copied from: C:\docs\plan.txt".
    return kest::attach::FileNameOf(Name) + QLatin1Char(' ')
        + (Type != 0 ? QStringLiteral("Copied from: ") : QStringLiteral("Linked to: ")) + Name;
}

QList<TAttachmentStore::TItem> TAttachmentStore::Load(int RequestID)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    // Only the names are put into the text; the request number is bound. The fields are read below
    // by their position in this list.
    q.SetSQL(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = :ID ORDER BY %1")
                 .arg(fld_Attach_ID, fld_Name, fld_Type, tblLogAtt, fldLogAtt_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(RequestID);
    q.Open();
    QList<TItem> items;
    for (; !q.Eof(); q.Next()) {
        TItem item;
        item.AttachID = q.Fields(0)->AsInteger();
        item.Name = q.Fields(1)->AsString();
        item.Type = q.Fields(2)->AsInteger();
        item.Caption = ItemCaption(item.Name, item.Type);
        items.append(item);
    }
    return items;
}

int TAttachmentStore::Count(int RequestID)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID").arg(tblLogAtt, fldLogAtt_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(RequestID);
    q.Open();
    // COUNT(*) gives one row even when nothing matches, so no Eof test is needed.
    return q.Fields(0)->AsInteger();
}

int TAttachmentStore::NextAttachID(int RequestID)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = :ID").arg(fld_Attach_ID, tblLogAtt, fldLogAtt_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(RequestID);
    q.Open();
    // MAX over no rows is null, hence 1. Numbers 1, 2 and 5 give 6: gaps are not filled.
    return q.Fields(0)->IsNull() ? 1 : q.Fields(0)->AsInteger() + 1;
}

bool TAttachmentStore::Add(int RequestID, const QString& Path, bool Link)
{
    // Read before the table is opened, so a refused file leaves no half-made row. For a link it
    // stays empty and is not stored.
    QByteArray content;
    if (!Link) {
        QString error;
        if (!kest::attach::ReadFileContent(Path, content, error)) {
            ShowMsgBox(QStringLiteral("Cannot Attach"), error, mtError, 0, mbOK);
            return false;
        }
    }
    TFilterTable table;
    openAttachTable(table);
    // Another program may take the same number between our look and our
    // post: the key refuses the second, which takes the next number.
    for (int attempt = 0;; ++attempt) {
        table.Append();
        table.FieldByName(fldLogAtt_ID)->SetAsInteger(RequestID);
        // Asked again on each attempt, so that a row posted meanwhile by another program is
        // counted.
        table.FieldByName(fld_Attach_ID)->SetAsInteger(NextAttachID(RequestID));
        table.FieldByName(fld_Name)->SetAsString(Path);
        table.FieldByName(fld_Type)->SetAsInteger(Link ? 0 : 1);
        if (!Link) {
            table.FieldByName(fld_Object)->SetValue(content);
        }
        table.FieldByName(fld_Attach_Date)->SetAsDateTime(kest::now());
        table.FieldByName(fld_Updated_By)->SetAsString(programState().LoginInfo.UserID);
        try {
            clientState().WorkData->PostAuxRecord(table);
            return true;
        } catch (const EDBEngineError& e) {
            // A refused post can leave the new row pending; it must be dropped before the next
            // Append.
            if (table.State() != dsBrowse) {
                table.Cancel();
            }
            // Attempts count from 0, so the 21st key violation is passed on; another database
            // error is passed on at once.
            if (e.ErrorCode() != kest::db::errc::KeyViolation || attempt >= 20) {
                throw;
            }
        } catch (...) {
            if (table.State() != dsBrowse) {
                table.Cancel();
            }
            throw;
        }
    }
}

bool TAttachmentStore::Open(int RequestID, int AttachID)
{
    TFilterTable table;
    if (!locate(table, RequestID, AttachID)) {
        return false;
    }
    const QString name = table.FieldByName(fld_Name)->AsString();
    if (name.isEmpty()) {
        return false;
    }
    QString path;
    if (table.FieldByName(fld_Type)->AsInteger() == 1) {
        // The desktop opens files by path, so the stored bytes must become a file first. A failing
        // write passes on to the caller.
        path = kest::attach::WriteCopy(table.FieldByName(fld_Object)->Value().toByteArray(), name);
    } else {
        path = kest::attach::LocalPath(name);
        // Tested here so that the user hears of a missing file and not of a missing application. A
        // folder fails too.
        if (!QFileInfo(path).isFile()) {
            ShowMsgBox(CannotOpen,
                       QStringLiteral("The file cannot be found.\rIt may have been deleted or removed.\r\rFile: ")
                           + name,
                       mtError, 0, mbOK);
            return false;
        }
    }
    const QString fileName = kest::attach::FileNameOf(name);
    // A file from another user is a document to read, never a program to run.
    if (kest::attach::IsProgramFile(path)) {
        ShowMsgBox(CannotOpen,
                   QStringLiteral("The file is a program or a script and is not opened:\r\r") + fileName
                       + QStringLiteral("\r\rSave it and check it before you run it."),
                   mtError, 0, mbOK);
        return false;
    }
    if (!kest::openDocument(path)) {
        ShowMsgBox(CannotOpen, QStringLiteral("There is no associated application for the file:\r\r") + fileName,
                   mtError, 0, mbOK);
        return false;
    }
    return true;
}

bool TAttachmentStore::Delete(int RequestID, int AttachID)
{
    TFilterTable table;
    if (!locate(table, RequestID, AttachID)) {
        return false;
    }
    const QString name = kest::attach::FileNameOf(table.FieldByName(fld_Name)->AsString());
    if (ShowMsgBox(QStringLiteral("Confirm Delete Attachment"),
                   QStringLiteral("Delete Attachment: ") + name + QLatin1Char('?'), mtConfirmation, 0, mbYes | mbNo)
        != kest::IdYes) {
        return false;
    }
    // Deletes the current record, so nothing may move the table after locate.
    clientState().WorkData->DeleteAuxRecord(table);
    return true;
}
