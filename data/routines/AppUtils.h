#pragma once
// The calculated-field helper of a window that shows work requests: it
// prepares the window's data sets when they open (by table name) and
// computes the calculated fields of the work-request table (days open, due
// dates, overdue, discuss and flag state, efforts and the roll-up over
// child requests) and of the relationship, note, attachment, Rules and
// People tables. Also the small routines on views that the windows share
// (own-requests ranges, index kinds, date texts).
//
// Each data set remembers the helper that prepared it (its calculated-field
// handler carries the helper), so a calculation always runs on the helper of
// the window the data set belongs to; a data set whose helper is gone
// computes nothing.

#include "data/settings/ProgramState.h"
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDataSet;
class TField;
class TFilterTable;
class TQuery;
class TQuorTableCache;
class TTable;

class TMyAppUtils : public QObject {
public:
    // How a window uses its helper (see RegisterForm).
    enum FormKind { OwnForm, PrintViewForm, MainForm };

    // LogLookup: the window's work-request table used to look up related
    // requests by ID; RelateSet: its relationship data set (both not owned,
    // both may be null; they must outlive the helper). The relationship set
    // is prepared as one; the notes table (and in SQL mode the relationship
    // and notes queries) are made and owned here.
    TMyAppUtils(QObject* Owner, TTable* LogLookup, TDataSet* RelateSet);
    ~TMyAppUtils() override;

    // ---- windows ----
    // Windows register their helper when they are built (the main window with
    // MainForm, which the shell window then shares; the print view with
    // PrintViewForm, which turns the scan shortcut off); an entry goes when
    // its window is destroyed.
    static void RegisterForm(QObject* Form, TMyAppUtils* Utils, FormKind Kind = OwnForm);
    // The helper of a window: its own, the main window's for the main and the
    // shell window, null for any other. Sets the helper's PrintMode.
    static TMyAppUtils* FindForForm(const QObject* Form);
    // The helper that prepared the data set as a work-request data set, or null.
    static TMyAppUtils* ForDataSet(const TDataSet& DataSet);
    // Installs the filtered table's calculated-field and scan-query hooks;
    // a scan query is prepared by its table's helper, else by Main (not owned).
    static void InstallFilterTableHooks(TMyAppUtils* Main);

    // ---- preparation ----
    // Before-open handler of the windows' data sets: reads the field
    // definitions when there are neither fields nor definitions, then
    // PrepareByName with the table name (a filter query's table's name).
    void PrepareDataSet(TDataSet& DataSet);
    // SetYesNoText, then by name (case ignored): Log, Rules and People get
    // their calculated fields; any other table loses its calculated-field handler.
    void PrepareByName(const QString& TableName, TDataSet& DataSet);
    // Adds the work-request table's calculated fields (the data set must be
    // closed) and makes this helper compute them.
    void PrepareLogTable(TDataSet& Table);
    // The calculated-field handler of a work-request data set (current record).
    void CalcLogFields(TDataSet& Table);
    // Binds the fields of a work-request data set; EDatabaseError when it
    // has no _ID or no _Flag field.
    void BindLogFields(TDataSet& Table);
    // Forgets the target dates remembered during a scan.
    void ClearTargetCache() { TargetDates.clear(); }

    // Every small-integer field shows "Yes" (value not 0) or "No", left-aligned.
    static void SetYesNoText(TDataSet& DataSet);
    // The text of _Target: the target date of the same record when set, else
    // the target's own text.
    static QString TargetText(const TField& Target);
    // Stores text typed into _Target. When the record has _Target_Date and
    // the text reads as a date, that date goes into _Target_Date and _Target
    // holds it in the short date format; other text stays as typed and
    // clears _Target_Date.
    static void SetTargetText(TField& Target, const QString& Text);
    // Hides the internal work-request fields for good and the layout fields
    // that are not on the form; form fields lose only the never-shown bit.
    static void ApplyLogFieldVisibility(TDataSet& DataSet);
    // Adds to Names the stored fields a query of the table must select for
    // the calculated fields among them (other tables: every non-BLOB field);
    // AllSources adds every source of the work-request calculations.
    static void AddCalcFieldSources(const TTable& Table, QStringList& Names, bool AllSources);
    // Builds the source lists from the converted dictionary names (start-up,
    // after ApplySQLFieldNames).
    static void InitCalcFieldLists();

    // Finds note Note of request ID; true when it exists. The note's columns
    // are then readable from NoteSet().
    [[nodiscard]] bool FindNote(int ID, int Note, const QString& Columns);
    TDataSet* NoteSet() const { return noteSet_; }
    // Whether note Note of request ID exists, when none of its columns is
    // wanted.
    [[nodiscard]] bool NoteExists(int ID, int Note);
    // The roll-up of the current record of BoundTable (ID is its _ID).
    void CalcRollups(int ID);
    // Adds the efforts of ParentID's descendants to the totals. Path holds
    // the requests on the way down; a child already on it is skipped, so a
    // cycle of child links ends. List (when given) receives each child's ID
    // at its top.
    void RollUpChildren(int ParentID, int Depth, QStringList* List, QList<int>& Path);

    // ---- related tables ----
    // Relationship data set: calculated _Type_Desc and _Rel_Title.
    void SetupRelateTable(TDataSet& DataSet);
    void RelateBeforeOpen(TDataSet& DataSet);
    // Checks the relationship fields; EDatabaseError when _OTHER_ID or _Relation is missing.
    void BindRelateFields(TDataSet& DataSet);
    void CalcRelateFields(TDataSet& DataSet);
    // Limits a relationship table (a range) or query (a new statement) to
    // RequestID's rows of the kind (0 peer, 1 parent, 2 child, 3 dependant).
    static void SelectRelations(TDataSet& DataSet, int RequestID, int Kind);
    // Notes data set: calculated _Note_ID (the last record is 1).
    void SetupNotesTable(TDataSet& DataSet);
    void NotesBeforeOpen(TDataSet& DataSet);
    static void CalcNotesFields(TDataSet& DataSet);
    // Attachment data set (nothing for null): calculated _Type_Desc.
    void SetupAttachTable(TDataSet* DataSet);
    static void AttachBeforeOpen(TDataSet& DataSet);
    static void AttachAfterOpen(TDataSet& DataSet);
    static void CalcAttachFields(TDataSet& DataSet);
    // The Rules table as a list: translations, labels and CurrentLabel.
    static void SetupRulesView(TDataSet& DataSet);
    static void CalcRulesFields(TDataSet& DataSet);
    // The People table as a list: _User_Type and _Tab_Settings.
    static void SetupPeopleView(TDataSet& DataSet);
    static void CalcPeopleFields(TDataSet& DataSet);
    // The lookup-table cache of a work-request field (the field rule's lookup
    // table, else People for a person field); null for other fields and tables.
    static TQuorTableCache* GetFieldCache(const TDataSet& DataSet, const QString& FieldName);
    // The notes table or the relationship set whose table name (before the
    // first ".") is Name; null for any other.
    TDataSet* FindTable(const QString& Name) const;
    // Refreshes the relationship set, LogLookup and the notes table when open and browsing.
    void RefreshTables();

    // ---- state ----
    TDataSet* RelateSet = nullptr;              // not owned
    std::unique_ptr<TQuery> RelateQuery;        // SQL mode only
    TTable* LogLookup = nullptr;                // not owned
    std::unique_ptr<TTable> NotesTable;
    std::unique_ptr<TQuery> NotesQuery;         // SQL mode only
    QString notesQueryColumns_;                 // what NotesQuery's text selects
    QString notesExistSql_;                     // NoteExists's statement on a walk over SQLite
    QString notesExistTable_;                   // the notes table it names
    // Target name (lower case) -> its date as a day number (0: none); filled during a scan.
    QHash<QString, int> TargetDates;
    QStringList RecipientList;
    TDataSet* BoundTable = nullptr;             // the data set whose fields are bound; not owned
    TFilterTable* FilterTable = nullptr;        // BoundTable when it is a filtered table
    bool PrintMode = false;
    double TotalAct = 0;
    double TotalEst = 0;
    int ChildCount = 0;

private:
    friend struct LogCalcHandler;
    // Gives a data set without field objects one per column, so calculated
    // fields can join them; false when it has none. A query runs a twin of
    // itself for its columns, except the helper's own lookup queries (which
    // need no calculated fields).
    static bool ensureDataFields(TDataSet& dataSet, const TMyAppUtils* utils);
    // LogLookup, or a table of its own when LogLookup has calculated fields
    // (a window's shown table): moving that one to look a request up would
    // move the record the window shows and calculate its fields again in
    // the middle of a calculation, re-ranging the relationship table and
    // binding the fields to it.
    TTable& lookupTable();
    void prepareByName(const QString& tableName, TDataSet& dataSet, TFilterTable* scanTable);
    void calcLogFields(TDataSet& table, TFilterTable* scanTable);
    bool boundTo(const TDataSet& table) const;
    TDataSet& relationSource();
    void bindLookupEfforts();
    void calcDueDates(bool scanning, const QDateTime& nowTime, double now);
    double targetDate(const QString& name);
    void calcNoteStates(bool scanning, bool shownOnly);

    // A walk straight along the requests (a report, see
    // TFilterTable::WalksAhead) looks its notes up a batch at a time: the
    // note asked for and those of the records ahead, in one query, read
    // after those records were. Each answer serves the one lookup it was
    // asked for; a lookup it has none for reads the next batch.
    bool findNoteAhead(int ID, int Note);
    void readNotesAhead(int ID, int Note);
    // A statement for each length of batch, each kept with the same text,
    // and those that take any length, as an array or as a range;
    // notesAheadSet_ read the last.
    std::unique_ptr<TQuery> notesAhead_[5];
    TQuery* notesAheadSet_ = nullptr;
    QHash<quint64, int> notesAheadRows_;   // (request, note) -> record number in notesAheadSet_
    QSet<quint64> notesAheadAsked_;        // asked for and not used yet
    bool walkAhead_ = false;               // the record being calculated is on such a walk
    bool walking_ = false;                 // it is on an export's or report's walk, in either mode
    quint64 notesAheadWalk_ = 0;           // the walk (TFilterTable::WalkNumber) they were read for

    struct LogFields;
    std::unique_ptr<LogFields> f_;
    int boundIdIndex_ = -1;
    std::unique_ptr<TTable> ownLookup_;
    TDataSet* noteSet_ = nullptr;
};

namespace kest {
// The tab-profile type of People's current record: the low four bits of
// its profile-type field, where 0 (and a table without the field) reads as 1.
int profileTypeOf(const TDataSet& People);
} // namespace kest

// The built-in record set a table's index selects: 0 owner, 1 co-owner,
// 2 closer, 3 priority, 4 any other index or none.
int GetIndexViewKind(const TTable& Table);
// The person field an own-requests index ranges over; empty for other indexes.
QString IndexOwnerField(const QString& IndexName);
// Before a view's range is read: on an own-requests index the first range
// line becomes the logged-in user's (added when there is none).
void OpenOwnRange(TFilterTable& Table, QStringList& RangeLines);
// Before a view's range is written: on an own-requests index the first range
// line keeps only the field name ("field=="), so no user is stored.
void SaveOwnRange(TFilterTable& Table, QStringList& RangeLines);
// Whether the text starts with a digit and reads as a date (the system's
// date format) other than day 0. Never raises.
bool IsDateText(const QString& Text);
// The same with a date and time.
bool IsDateTimeText(const QString& Text);
// Shown: the field loses the never-shown bit; not Shown: it gets it and is
// hidden. Nothing for a missing field.
void SetFieldShown(TDataSet& DataSet, const QString& FieldName, bool Shown);
