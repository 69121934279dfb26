/*
 * Turns the stored relationships of one work request into display rows and starts the dialog that
 * adds another. Each relationship row supplies an ID and a kind, a second query fetches the title
 * for that ID, and the kind becomes text through the same code table that RelationCode reads
 * backwards.
 */
#include "RelatedList.h"

#include "client/app/WorkData.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

QString RelationText(int Code)
{
    switch (Code) {
    case 0:
        return QStringLiteral("Peer");
    case 1:
        return QStringLiteral("Parent");
    case 2:
        return QStringLiteral("Child");
    case 3:
        return QStringLiteral("Dependant");
    default:
        return QString();
    }
}

int RelationCode(const QString& Text)
{
    if (Text == QLatin1String("Peer")) {
        return 0;
    }
    if (Text == QLatin1String("Parent")) {
        return 1;
    }
    if (Text == QLatin1String("Child")) {
        return 2;
    }
    return -1;
}

QList<TRelatedRow> LoadRelatedRows(int RequestID)
{
    TQuery rel;
    rel.SetDatabaseName(LogDatabaseName);
    rel.SetSQL(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :ID ORDER BY %2, %1")
                   .arg(fld_OTHER_ID, fld_Relation, tblLogRel, fld_ID));
    rel.ParamByName(QStringLiteral("ID")).SetValue(RequestID);
    rel.Open();
    TQuery log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(fld_Title, tblLog, fld_ID));
    QList<TRelatedRow> rows;
    for (; !rel.Eof(); rel.Next()) {
        TRelatedRow row;
        const int other = rel.Fields(0)->AsInteger();
        // One query serves every row: it is closed, given the next ID and opened again.
        log.Close();
        log.ParamByName(QStringLiteral("ID")).SetValue(other);
        log.Open();
        if (!log.Eof()) {
            row.ID = QString::number(other);
            row.Title = log.Fields(0)->AsString();
            // A null relation counts as code 0 and shows as "Peer".
            row.Relation = rel.Fields(1)->IsNull() ? RelationText(0) : RelationText(rel.Fields(1)->AsInteger());
        }
        // The row is added even when no request was found, so the list keeps one entry per
        // relationship row.
        rows.append(row);
    }
    return rows;
}

bool AddRelationTo(int RequestID)
{
    TTable search;
    search.SetDatabaseName(LogDatabaseName);
    search.SetTableName(tblLog);
    search.SetReadOnly(true);
    search.Open();
    if (!search.FindKey({RequestID})) {
        ShowMsgBox(QStringLiteral("Cannot Relate the Work Request"),
                   QStringLiteral("The work request is not found: %1").arg(RequestID), mtError, 0, mbOK);
        return false;
    }
    // FindKey has left the table on the request, and the dialog is handed the table in that
    // position.
    return clientState().WorkData->AddRelationDialog(search);
}
