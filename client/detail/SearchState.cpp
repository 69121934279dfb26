/*
 * Finds the next record whose field matches a text and moves the detail window's tables to it.
 * Searchit guards against a second search and folds the text, then scan walks a read-only private
 * table and tests each record it reaches with Matches. The window's own tables are moved only once
 * a match is known, and StartPlace puts them back when the search ends without one or the move
 * fails. The options, the direction and the last match stay in the object between calls, so one
 * search continues where the previous one ended.
 */
#include "SearchState.h"

#include "client/app/RecordSets.h"
#include "data/services/QuorPermission.h"
#include "data/services/ShownText.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"

namespace {

// Where the window's tables stood before a search, and the way back there.
struct StartPlace {
    // Zero means the request table was empty when the place was taken; restore then leaves that
    // table alone.
    int RequestID = 0;
    int NoteID = 0;
    bool HasNote = false;

    void take(TFilterTable& Master, TFilterTable* Notes)
    {
        RequestID = Master.IsEmpty() ? 0 : Master.FieldByName(fld_ID)->AsInteger();
        HasNote = Notes != nullptr && Notes->Active() && !Notes->IsEmpty();
        NoteID = HasNote ? Notes->FieldByName(fld_COMMENT_ID)->AsInteger() : 0;
    }
    // The request goes back before its note, the same order in which scan moves to a match. A
    // table already on its old record is not located again.
    void restore(TFilterTable& Master, TFilterTable* Notes) const
    {
        try {
            if (RequestID != 0 && (Master.IsEmpty() || Master.FieldByName(fld_ID)->AsInteger() != RequestID)) {
                (void)Master.Locate(fld_ID, RequestID, {});
            }
            if (HasNote && Notes->Active() && !Notes->IsEmpty() &&
                Notes->FieldByName(fld_COMMENT_ID)->AsInteger() != NoteID) {
                (void)Notes->Locate(fld_COMMENT_ID, NoteID, {});
            }
        } catch (const Exception&) {
            // The place may have gone meanwhile; the tables stay where they are.
        }
    }
};

} // namespace

// Only the field's side is folded here. A caller of Matches must upper-case the search text itself
// when MatchCase is off, as Searchit does, or lower-case letters in it would never be found.
QString TSearchState::FieldSearchText(const TField& Field) const
{
    const QString text = Field.DataType() == ftMemo ? Field.AsString() : Field.DisplayText();
    return MatchCase ? text : text.toUpper();
}

bool TSearchState::Matches(const QString& SearchText, QString& FieldText, int& Position, const TField& Field) const
{
    FieldText = FieldSearchText(Field);
    bool result = false;
    // An empty field matches only an empty search text, whatever CompleteString says.
    if (FieldText.isEmpty()) {
        Position = 0;
        result = SearchText.isEmpty();
    } else {
        // indexOf counts from 0 and gives -1 for no match, so adding 1 yields the 1-based
        // position: "ROOM" in "PUMP ROOM" is at index 5, Position 6. An empty search text would be
        // found at index 0 of any text, so it is set to 0 here and a blank search passes over
        // filled fields.
        Position = SearchText.isEmpty() ? 0 : int(FieldText.indexOf(SearchText)) + 1;
        // A text that contains the search text and has the same length is equal to it. "ROOM" in
        // "PUMP ROOM" fails this, 9 characters against 4.
        result = CompleteString ? Position > 0 && FieldText.size() == SearchText.size() : Position > 0;
    }
    // The inversion comes last and leaves Position alone, so with NotEqual a match can be reported
    // with Position 0.
    return NotEqual ? !result : result;
}

QString TSearchState::Criteria(const QString& SearchText) const
{
    QString text = NotEqual ? QStringLiteral(" Not") : QString();
    if (SearchText.isEmpty()) {
        return text + QStringLiteral(" Blank");
    }
    text += CompleteString ? QStringLiteral(" Completely Matching ") : QStringLiteral(" Containing ");
    return text + QStringLiteral("'") + SearchText + QStringLiteral("'");
}

QString TSearchState::Caption(bool ReplacePage, const QString& FieldLabel)
{
    const QString base = ReplacePage ? QStringLiteral("Replace") : QStringLiteral("Find");
    return FieldLabel.isEmpty() ? base : base + QStringLiteral(" - ") + FieldLabel;
}

// A missing right is reported ahead of anything about the field. With the right but no field the
// note stays empty although Enabled is false, so callers must read Enabled and not judge by the
// note.
TSearchState::TReplaceState TSearchState::ReplaceState(const TField* Field, unsigned Rights, bool HasEditor)
{
    TReplaceState s;
    if (Field == nullptr || Field->Calculated() || (Rights & TQuorPermission::EditTables) == 0) {
        if ((Rights & TQuorPermission::EditTables) == 0) {
            s.Note = QStringLiteral("Cannot Replace:\r\nYou must be an Admin user to use the replace function");
        } else if (Field != nullptr) {
            s.Note = QStringLiteral("Note:\r\nCannot replace values in the '") + Field->DisplayLabel() +
                     QStringLiteral("' field");
        }
        return s;
    }
    // A string field of size 30 can still be replaced, one of size 31 cannot.
    s.Enabled = HasEditor && Field->DataType() != ftMemo && !(Field->DataType() == ftString && Field->Size() > 30);
    if (!s.Enabled) {
        s.Note = QStringLiteral("Note:\r\nCannot replace values in the '") + Field->DisplayLabel() +
                 QStringLiteral("' field");
    }
    return s;
}

bool TSearchState::LeavesValue(const TField& Field, const QString& ReplaceText)
{
    if (Field.OnSetText) {
        // The handler decides what a text becomes; only the very text it
        // shows now is certain to stay.
        return Field.Text() == ReplaceText;
    }
    try {
        // Coerce turns the text into the field's own kind of value before comparing. If it throws,
        // the answer is false, so the replacement is still attempted and reports the error.
        return kest::db::sameStoredValue(Field.Value(), Field.Coerce(ReplaceText));
    } catch (const Exception&) {
        // The replacement itself reports the refusal.
        return false;
    }
}

QString TSearchState::LookupRefusal(int Result, const QString& Value)
{
    if (Result == 4) {
        return QStringLiteral("The replace value '") + Value + QStringLiteral("' is inactive and cannot be used for this field.");
    }
    return QStringLiteral("The replace value '") + Value + QStringLiteral("' is not valid for this field.");
}

TSearchOutcome TSearchState::Searchit(const TSearchTarget& Target, QString SearchText)
{
    // A refused call returns before Message and Cancelled are reset, so the running search keeps
    // both.
    if (busy_) {
        return TSearchOutcome::Busy;
    }
    busy_ = true;
    // Clears the busy flag on each way out of the function, also when a callback throws; otherwise
    // later searches would all return Busy.
    struct Leave {
        bool& busy;
        ~Leave() { busy = false; }
    } leave{busy_};
    Message.clear();
    Cancelled = false;
    if (!MatchCase) {
        SearchText = SearchText.toUpper();
    }
    return scan(Target, SearchText);
}

TSearchOutcome TSearchState::scan(const TSearchTarget& Target, const QString& SearchText)
{
    TFilterTable& master = *Target.Master;
    TFilterTable& data = *Target.DataSet;
    const bool noteSearch = &data != &master;
    StartPlace start;
    start.take(master, noteSearch ? &data : nullptr);

    // The private copy walks without moving the window; a note search runs
    // through the notes of every request in key order.
    TFilterTable search;
    search.SetDatabaseName(data.DatabaseName());
    search.SetTableName(data.TableName());
    search.SetReadOnly(true);
    if (noteSearch) {
        // The lookups below by request and note, and FindNearest on the request alone, rely on
        // this key order.
        search.SetIndexFieldNames(fld_ID + QStringLiteral(";") + fld_COMMENT_ID);
    } else if (!data.IndexName().isEmpty()) {
        search.SetIndexName(data.IndexName());
    } else {
        search.SetIndexFieldNames(data.IndexFieldNames());
    }
    if (Target.Prepare) {
        search.BeforeOpen = Target.Prepare;
    }

    // True means the walk leaves the current record before testing; false means the record it
    // stands on is tested first.
    bool step = true;
    try {
        search.Open();
        if (!noteSearch && Target.RecordSet >= 0) {
            ApplyRecordSet(search, Target.RecordSet);
            if (!search.Active()) {
                search.Open();
            }
        }
        switch (Where) {
        case TSearchWhere::AllFromFirst:
            FirstRec(search);
            // Where is switched at once, so the following search goes on from the match instead of
            // starting at the first record again.
            Where = TSearchWhere::Next;
            Forward = true;
            step = false;
            break;
        case TSearchWhere::AllFromLast:
            LastRec(search);
            Where = TSearchWhere::Prior;
            Forward = false;
            step = false;
            break;
        // Next and Prior are handled alike: the direction walked comes from Forward alone, which
        // the caller has to set to suit.
        default:
            if (!noteSearch) {
                LastMasterID = 0;
                LastDetailID = 0;
                if (start.RequestID == 0 || !search.Locate(fld_ID, start.RequestID, {})) {
                    Message = QStringLiteral("The search cannot start: the shown work request is not in the list searched.");
                    return TSearchOutcome::Failed;
                }
                break;
            }
            const QString key = fld_ID + QStringLiteral(";") + fld_COMMENT_ID;
            const bool onCurrent =
                start.HasNote && search.Locate(key, QVariantList{start.RequestID, start.NoteID}, {});
            // The shown note is the preferred start. The last note found serves only when the
            // shown one cannot be located and the window is still on that note's request.
            if (LastMasterID == start.RequestID && LastDetailID != 0) {
                if (!onCurrent && !search.Locate(key, QVariantList{LastMasterID, LastDetailID}, {})) {
                    Message = QStringLiteral("The search cannot start: the last note found is gone.");
                    return TSearchOutcome::Failed;
                }
            } else if (!onCurrent) {
                LastDetailID = 0;
                // With notes on requests 5 and 9 and request 7 shown, this lands on 9. A forward
                // search tests 9 itself, while a backward one steps from it to 5.
                search.FindNearest({start.RequestID});
                // The nearest note belongs to a later request: a forward
                // search tests it rather than stepping over it.
                if (Forward && !search.Eof() && !search.IsEmpty() &&
                    search.FieldByName(fld_ID)->AsInteger() != start.RequestID) {
                    step = false;
                }
            }
            break;
        }
    } catch (const Exception& e) {
        Message = QStringLiteral("The search cannot start: ") + e.Message;
        return TSearchOutcome::Failed;
    }

    // The field is taken from the private table, so Matches reads the record being walked and not
    // the one the window shows.
    TField* field = search.FindField(Target.FieldName);
    if (field == nullptr) {
        Message = QStringLiteral("The search cannot start: the field ") + Target.FieldName + QStringLiteral(" is missing.");
        return TSearchOutcome::Failed;
    }
    const int max = search.RecordCount();
    const int every = field->DataType() == ftMemo ? 40 : 20;
    bool found = false;
    int tested = 0;
    // A cancel set during the progress call still lets the current record be tested, and a match
    // there counts as found. The walk ends at the table's edge and does not wrap round.
    while (!found && !Cancelled && !search.IsEmpty()) {
        if (step) {
            if (Forward) {
                NextRec(search);
                if (AtEof(search)) {
                    break;
                }
            } else {
                PriorRec(search);
                if (AtBof(search)) {
                    break;
                }
            }
        }
        step = true;
        if (Target.Progress && ++tested % every == 0) {
            const int pos = FilterRecNo(search);
            // A backward walk reports the distance covered from the end: at record 80 of 100 it
            // shows 20.
            Target.Progress(Forward ? pos : max - pos, max);
        }
        QString fieldText;
        int position = 0;
        found = Matches(SearchText, fieldText, position, *field);
    }
    if (!found) {
        start.restore(master, noteSearch ? &data : nullptr);
        return Cancelled ? TSearchOutcome::Cancelled : TSearchOutcome::NotFound;
    }

    // Moving the window to the match may fail (another user deleted the
    // request meanwhile): then it says so and goes back where it was.
    const int requestID = search.FieldByName(fld_ID)->AsInteger();
    try {
        if (!master.Locate(fld_ID, requestID, {})) {
            start.restore(master, noteSearch ? &data : nullptr);
            Message = QStringLiteral("Work request ") + QString::number(requestID) +
                      QStringLiteral(" was found but cannot be shown: it is no longer in the list.");
            return TSearchOutcome::Failed;
        }
        // Remembered only after the request table has moved, so a request that cannot be located
        // does not replace the last match.
        LastMasterID = requestID;
        if (noteSearch) {
            LastDetailID = search.FieldByName(fld_COMMENT_ID)->AsInteger();
            (void)data.Locate(fld_COMMENT_ID, LastDetailID, {});
            if (Target.GotoNote) {
                Target.GotoNote(LastDetailID);
            }
        }
        KeepPage = true;
    } catch (const Exception& e) {
        start.restore(master, noteSearch ? &data : nullptr);
        Message = QStringLiteral("Work request ") + QString::number(requestID) +
                  QStringLiteral(" was found but cannot be shown: ") + e.Message;
        return TSearchOutcome::Failed;
    }
    // The title is named as a caption names it: a megabyte of it, come by
    // upload or another program, kept the dialog's message laying out for
    // minutes.
    Message = QStringLiteral("Found Record:\r\n") + master.Fields(0)->AsString() + QStringLiteral(" ") +
              kest::CaptionValue(master.Fields(1)->AsString());
    return TSearchOutcome::Found;
}
