/*
 * Maps record set numbers 0 to 4 to an index and a range on a filter table, and back. The position
 * in the index list is the set number, and captions and hints are appended in the same order, so
 * all three must change together. ApplyRecordSet writes the current user's ID into the range as
 * text, so after a change of user the set has to be applied again.
 */
#include "RecordSets.h"

#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"

namespace {

QString labelOf(TDataSet& DataSet, const QString& field)
{
    const TField* f = DataSet.FindField(field);
    return f != nullptr ? f->DisplayLabel() : field;
}

QString mineDescription(const QString& label)
{
    return QStringLiteral("The record set includes all open records where the '") + label +
           QStringLiteral("' field matches the currently logged in user.");
}

} // namespace

QStringList RecordSetIndexes()
{
    return {idx_OWNER_IDX, idx_COWNER_IDX, idx_CLOSER_IDX, idx_PRI_IDX, QString()};
}

void BuildRecordSetLists(TDataSet& DataSet, QStringList* Captions)
{
    // Made on first use, then cleared and refilled, so a rebuild never leaves captions from an
    // earlier data set behind.
    if (!programState().RecordSetCaptions) {
        programState().RecordSetCaptions = std::make_unique<QStringList>();
    }
    if (!programState().RecordSetHints) {
        programState().RecordSetHints = std::make_unique<QStringList>();
    }
    programState().RecordSetCaptions->clear();
    programState().RecordSetHints->clear();
    for (const QString& field : {fld_OWNER, fld_CO_OWNER, fld_CLOSED_BY}) {
        const QString label = labelOf(DataSet, field);
        programState().RecordSetCaptions->append(label + QStringLiteral(" Records"));
        programState().RecordSetHints->append(mineDescription(label));
    }
    programState().RecordSetCaptions->append(QStringLiteral("All Open Records"));
    programState().RecordSetHints->append(QStringLiteral("The record set includes all records that are not closed."));
    programState().RecordSetCaptions->append(QStringLiteral("All Records"));
    programState().RecordSetHints->append(QStringLiteral("The record set includes all records."));
    if (Captions != nullptr) {
        *Captions = *programState().RecordSetCaptions;
    }
}

int GetRecordSetIndex(const TFilterTable& View)
{
    const QStringList indexes = RecordSetIndexes();
    for (int i = 0; i < indexes.size(); ++i) {
        if (View.IndexName().compare(indexes.at(i), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

void ApplyRecordSet(TFilterTable& View, int Set)
{
    const QStringList indexes = RecordSetIndexes();
    if (Set < 0 || Set >= indexes.size()) {
        throw ELogicError(QStringLiteral("There is no record set %1.").arg(Set));
    }
    // Noted before the index changes, because that step closes the view.
    const bool wasOpen = View.Active();
    View.Range.clear();
    // Applying the set a view already shows skips the closing and only replaces its range.
    if (View.IndexName().compare(indexes.at(Set), Qt::CaseInsensitive) != 0) {
        View.SetActive(false);
        View.SetIndexName(indexes.at(Set));
    }
    if (Set == 4) {
        View.SetRangeActive(false);
    } else {
        const QString mineFields[] = {fld_OWNER, fld_CO_OWNER, fld_CLOSED_BY};
        if (Set < 3) {
            // Lower and upper bound are the same, so only exact matches remain: for user ANN, set
            // 1 gives the co-owner field's name followed by "=ANN=ANN".
            View.Range.append(mineFields[Set] + QLatin1Char('=') + programState().LoginInfo.UserID + QLatin1Char('=')
                              + programState().LoginInfo.UserID);
        }
        // An empty lower bound and Z as the upper one. Sets 0 to 2 add this to their user line;
        // set 3 has it alone.
        View.Range.append(fld_PRIORITY + QStringLiteral("==Z"));
        View.SetRangeActive(true);
    }
    // Reopens only what the index change closed; a view that was closed at the start stays closed.
    if (wasOpen && !View.Active()) {
        View.SetActive(true);
    }
}
