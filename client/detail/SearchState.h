#pragma once
// The find-and-replace search without its dialog: the options, the match
// test, the texts the dialog shows, whether replacing is allowed, and the
// walk over a private copy of a table that finds the next matching work
// request or note and moves the detail window's tables there. Found, not
// found, cancelled and failed are different outcomes; whenever nothing was
// found the window's tables are back on the record they started from.
//
//     TSearchState state;
//     TSearchTarget target{&TabLog, &TabComments, fld_Comments};
//     if (state.Searchit(target, text) == TSearchOutcome::Found) ...

#include <QString>
#include <functional>

class TDataSet;
class TField;
class TFilterTable;

enum class TSearchWhere { Next, Prior, AllFromFirst, AllFromLast };

enum class TSearchOutcome {
    Found,      // the window's tables stand on the match
    NotFound,   // nothing matches from here on
    Cancelled,  // the user stopped the scan
    Failed,     // the search could not start or reach the match (Message says why)
    Busy,       // another search runs
};

// What a search walks and which of the window's tables follow the match.
struct TSearchTarget {
    TFilterTable* Master = nullptr;  // the work-request table the window shows
    TFilterTable* DataSet = nullptr; // the searched field's table: Master or its notes
    QString FieldName;
    int RecordSet = -1;              // a record set of the work requests (-1 all)
    // Prepares the private table before it opens (lookups, calculated fields).
    std::function<void(TDataSet&)> Prepare;
    // Shows a found note of the shown request (the window's anGotoNote).
    std::function<void(int NoteID)> GotoNote;
    // Progress of the scan: the position and maximum; called now and then.
    std::function<void(int Position, int Max)> Progress;
};

class TSearchState {
public:
    // ---- options ----
    bool MatchCase = false;
    bool CompleteString = false;
    bool NotEqual = false;
    bool Forward = true;
    TSearchWhere Where = TSearchWhere::Next;
    bool ConfirmEach = true;
    // ---- where the last match was: request ID, note ID (0: not a note) ----
    int LastMasterID = 0;
    int LastDetailID = 0;
    // Set when a match moved the window; the window keeps its page once.
    bool KeepPage = false;
    // Set by the progress window's Cancel while a scan runs.
    bool Cancelled = false;
    // The information box after a search: the found record, or why not.
    QString Message;

    // The text a field is searched in: the whole memo, else its display
    // text; upper-cased unless MatchCase.
    QString FieldSearchText(const TField& Field) const;
    // The match test. SearchText arrives folded as the options want it;
    // FieldText and Position (from 1, 0 none) are given back.
    bool Matches(const QString& SearchText, QString& FieldText, int& Position, const TField& Field) const;
    // " Not", then " Completely Matching '...'", " Containing '...'" or " Blank".
    QString Criteria(const QString& SearchText) const;
    // The dialog's caption: "Find"/"Replace", with " - " and the field label.
    static QString Caption(bool ReplacePage, const QString& FieldLabel);

    // Whether values of the field may be replaced, and the note that says
    // why not (empty when they may).
    struct TReplaceState {
        bool Enabled = false;
        QString Note;
    };
    // Field may be none; HasEditor: the detail window has an edit or combo for it.
    static TReplaceState ReplaceState(const TField* Field, unsigned Rights, bool HasEditor);
    // Whether setting Field's text to ReplaceText would leave its value as
    // it is (the same stored value: "12.0" over a number 12, a blank over
    // a blank); then there is nothing to replace. A text the field would
    // refuse, or one a text handler of the field converts, is not taken
    // for the same.
    static bool LeavesValue(const TField& Field, const QString& ReplaceText);
    // The refusal of a replace value by the lookup rules (Result 4: inactive).
    static QString LookupRefusal(int Result, const QString& Value);

    // Searches from the window's current record (see Where) for the next
    // match of SearchText; on Found the window's tables stand on it.
    TSearchOutcome Searchit(const TSearchTarget& Target, QString SearchText);
    bool Busy() const { return busy_; }

private:
    TSearchOutcome scan(const TSearchTarget& Target, const QString& SearchText);
    bool busy_ = false;
};
