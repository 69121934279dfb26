#pragma once
// The table behind every list of records: a table with a view on top
// (sort fields, a condition list, a key range, title lines, field labels
// and visibility). In sort/filter mode a scan builds the sorted key list of
// the records that pass the conditions, and the view is walked through it
// (see FilterNavigation.h).

#include "FilterList.h"
#include "KeyList.h"
#include "SortKey.h"

#include "platform/db/Table.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TQuorTableCache;
class TQuery;
class TIniMemo;
class TFilterQuery;
class TFilterTable;

// What a caller of TFilterTable::GetChangedIDs has seen of the change table.
// Change rows are written inside the saving transaction, so a row can commit
// after a row with a higher stamp was already read; the stamps skipped over
// are kept as gaps and asked for again until they turn up or grow old.
struct TChangeMark {
    struct Gap {
        qint64 first = 0;
        qint64 last = 0;
        QDateTime since;
    };
    // The highest stamp seen (0 for an empty change table).
    qint64 LastChange = 0;
    // Set by the first poll, which only takes the highest stamp: an empty
    // change table's stamp 0 must not make every later poll a first one.
    bool Marked = false;
    QList<Gap> Gaps;
};

enum FiltSortIniOption {
    excludeFilters = 1,
    excludeFields = 2,
    excludeSorts = 4,
    excludeRanges = 8,
    excludeTitle = 16,
};
using FiltSortIniOptions = int;

class TFilterTable : public TTable, public kest::OrigValueSource {
public:
    using NotifyEvent = std::function<void(TFilterTable&)>;
    using RangeEvent = std::function<void(TFilterTable&, QStringList& rangeList)>;

    TFilterTable();
    ~TFilterTable() override;

    // ---- opening ----
    // Reading gives the data set's state; setting opens or closes with the view.
    bool Active() const { return TTable::Active(); }
    void SetActive(bool Value);
    bool Dormant() const { return dormant_; }
    void SetDormant(bool Value);

    // ---- view ----
    bool SortOrFilter() const { return sortOrFilter_; }
    void SetSortOrFilter(bool Value);
    bool RangeActive() const { return rangeActive_; }
    void SetRangeActive(bool Value);
    QString IDFieldName() const { return idFieldName_; }
    void SetIDFieldName(const QString& v) { idFieldName_ = v; }
    bool UseOrigValues() const { return OrigValues != nullptr; }
    void SetUseOrigValues(bool Value);
    // SQL browse mode: pages of records by ID in BrowseQuery instead of a
    // positioned table. Setting it creates or frees BrowseQuery.
    bool UseQuery() const { return useQuery_; }
    void SetUseQuery(bool Value);
    bool UseCountCache() const { return useCountCache_; }
    void SetUseCountCache(bool v) { useCountCache_ = v; }
    FiltSortIniOptions IniOptions() const { return iniOptions_; }
    void SetIniOptions(FiltSortIniOptions v) { iniOptions_ = v; }
    bool Scanning() const { return scanning_; }
    void SetScanning(bool v) { scanning_ = v; }
    // Set while a walk reads nothing but the shown texts (a report measuring
    // its columns): calculated fields that only colour a record's line are
    // not worked out.
    bool ShownOnly() const { return shownOnly_; }
    void SetShownOnly(bool v) { shownOnly_ = v; }
    // Set while a walk goes straight along the view, first record to last
    // (a report): what is looked up for each record may be looked up for
    // the records ahead in one go (see RecordsAhead). Each such walk has a
    // number of its own: what was looked up ahead for one serves no other.
    bool WalksAhead() const { return walksAhead_; }
    void SetWalksAhead(bool v)
    {
        walk_ += v && !walksAhead_ ? 1 : 0;
        walksAhead_ = v;
    }
    quint64 WalkNumber() const { return walk_; }
    // Only where the view's walk is the table's own (no sorted key list,
    // no browsing by ID), or for a page read's rows.
    QVector<qint64> RecordsAhead(int Count, const QStringList& Fields) override;
    // Records in the view: the key list's entries in sort/filter mode, else the record count.
    int RecNum();
    // RecNum when it is at most Limit, else Limit (without counting a large
    // range to its end).
    int RecNumAtMost(int Limit);
    // RecNum when it is known without a query, else -1.
    int KnownRecNum();
    // The window that shows the view (not owned; none when no window does).
    // It is disabled and shows the busy cursor while the view is scanned.
    QObject* Owner() const { return owner_; }
    void SetOwner(QObject* Value) { owner_ = Value; }

    // The lookup-table cache that describes this table, when it is one (not owned).
    TQuorTableCache* TableCache = nullptr;
    QStringList Sorts;
    QStringList TitleLines;
    QStringList DateFields;
    QStringList Translations;
    // Range lines: field name, "=", start, "=", end.
    QStringList Range;
    TFilterList Filters;

    TTable* ChangeTable = nullptr;  // not owned
    QString ChangeFieldName;

    // ---- events ----
    NotifyEvent OnPercentStart, OnPercentStop, OnPercentChange, OnSortorFilter;
    NotifyEvent BeforeScan, AfterScan;
    RangeEvent BeforeIniOpenRange, BeforeIniSaveRange;
    // The owner's before-open handler; the table's own one calls it and then
    // applies the translations.
    DataSetEvent BeforeOpen;

    // ---- state ----
    TKeyList KeyList;
    int ListPos = -1;
    // -1: the key list holds integer IDs; 0: it holds key values.
    int KeyTextSize = -1;
    TField* IDField = nullptr;
    QString IndexFieldList;
    std::unique_ptr<QStringList> OrigValues;
    std::unique_ptr<QStringList> FieldList;
    int ScanDepth = 0;
    int ProgressCount = 0;
    QDateTime LastScanTime;
    QDateTime LastChangeTime;
    qint64 ChangeStamp = 0;
    int CachedCount = 0;
    QDateTime CountTime;
    // The browse position: the ID of a record, a value of the ID field's
    // type; null (or 0 for a whole-number ID) before the first record.
    QVariant BrowseID;
    // The IDs of the page loaded, values of the ID field's type.
    QVariantList BrowseIDs;
    bool OpenedByActive = false;
    bool RecordsChanged = false;
    bool SortChanged = false;
    bool RecordSetChanged = false;
    bool ColumnsChanged = false;
    bool ConditionsChanged = false;
    bool TitleChanged = false;

    // ---- operations ----
    bool HasSort(const QString& FieldName) const;
    void RemoveSort(const QString& FieldName);
    bool HasFilter(const QString& FieldName) const;
    void RemoveFilter(const QString& FieldName);
    void SetTitle(const QString& Text);
    QString GetTitle() const;
    void AssignRange(const QStringList* List);
    bool GetViewChanged() const;
    void SetViewChanged(bool Value);
    void Reapply();
    bool RefreshView();
    void MoveKeyFieldsFirst();
    void RecreateFields();
    void CreateFieldsFor(TTable& Other);
    QString DefaultFieldLabel(const TField& Field) const;
    void ApplyTranslations();
    void SaveOrigValues();
    void ClearOrigValues();
    void MarkSortFilterFields(TDataSet& DataSet);
    void AssignTable(TTable& Source);

    static void SetFieldsVisible(TDataSet& DataSet, bool Visible);
    static void CopyFieldLayout(TDataSet& Dest, TDataSet& Source, bool All);
    static QString FieldNameToLabel(const QString& Name);
    static bool IsViewField(const TField& Field);

    // ---- scan and key list (sort/filter mode) ----
    // Builds the key list of the records that pass the conditions, sorted.
    virtual void Scan();
    void GetSelectFields(TTable& Table, const QString& ExtraNames, QString& FieldList, bool& HasCalculated);
    // Opens q on the fields of FieldList (as GetSelectFields makes it) of
    // the view's records: those within the master link or range that the
    // conditions the server can test let through. Conditions tested in
    // memory still need Filters bound to q and tested row by row.
    // With GroupBy (column names), the rows are grouped by them on the server.
    void OpenViewQuery(TQuery& q, const QString& FieldList, bool HasCalculated, const QString& GroupBy = QString());
    // The typed key of Source's current row (its sort fields, then its ID).
    std::vector<kest::SortPart> GetSortKey(TDataSet& Source);
    // The sort fields of Source looked up once, for the keys of many of its rows.
    kest::RowSortKeys SortKeysOf(TDataSet& Source);
    // Adds Source's current row to the key list (at its sorted place once
    // the list is sorted); false when that failed.
    [[nodiscard]] bool AddSortEntry(TDataSet& Source);
    void KeyAt(int Index, QString& Text) const;
    void ClearSortList();
    // Positions the table on the record of entry Index, dropping entries
    // whose record is gone (searching backwards when Direction < 0).
    // Landed receives the entry positioned on.
    [[nodiscard]] bool GotoKeyIndex(int Index, int Direction, int* Landed = nullptr);
    // Positions a table on the record with these key values (ID first).
    [[nodiscard]] static bool FindKeyValues(TTable& Table, const QStringList& KeyFields, const QVariantList& Values);

    // ---- counts and other clients' changes ----
    // Records of the table within its range; a non-zero count is kept for 30 seconds.
    int GetRecordCount();
    void ClearCountCache();
    void RefreshAndRecount();
    // The highest ID within the range (0 for an empty table).
    qint64 GetMaxID();
    // Adds to IDs (without repeats) the records whose change rows were
    // written since Mark, and advances Mark. The first poll only marks.
    void GetChangedIDs(QList<int>& IDs, TChangeMark& Mark);
    // Brings the key list up to date for these records; true when the view
    // changed. The current record stays current (by its ID) while it is in the view.
    bool RefreshRecords(const QList<int>& IDs);
    bool RefreshRecord(int ID);

    // ---- view definitions ----
    // Section names: "Table", "Fields", "Sorts", "Range", each after
    // Prefix and ":" when Prefix is not empty.
    void SetSectionPrefix(const QString& Prefix);
    QString TableSection, FieldsSection, SortsSection, RangeSection;
    // Writes the view. In file mode the document's file is replaced whole
    // (written beside it and renamed), so a failed save leaves the old file;
    // the failure is shown as "Cannot Save" and the result is false.
    [[nodiscard]] bool SaveToIni(TIniMemo* Memo, const QString& Prefix);
    // Reads a view into the table. A view may name only a dictionary table
    // of the program's own database. OpenMode 2 opens the table. On any
    // failure "Cannot Read" is shown, the table is left as it was and the
    // result is false.
    [[nodiscard]] bool LoadFromIni(TIniMemo& Memo, const QString& Prefix, TDataSet* LabelSource, int OpenMode);
    void LoadViewParts(TIniMemo& Memo, const QString& Prefix);
    void LoadFieldLayout(TIniMemo& Memo, const QString& Prefix, TDataSet& DataSet);
    // Shows the fields the kept field list marks shown; BLOB, memo and
    // byte fields only with ShowBlobs.
    void ApplyFieldList(bool ShowBlobs);
    void EraseFromIni(TIniMemo& Memo, const QString& Prefix);

    // ---- SQL query path ----
    // Counts, maxima and ID paging; created on first use.
    std::unique_ptr<TQuery> WorkQuery;
    // The page or the single record while UseQuery is on.
    std::unique_ptr<TFilterQuery> BrowseQuery;
    // Creates WorkQuery when missing, closes it when open.
    void PrepareWorkQuery();
    // The WHERE text of the master link or the range (values as parameters
    // in Where); empty when there is none.
    void GetRangeSQL(kest::SqlWhere& Where, QString& Text);
    // Sets BrowseQuery's text for one record by ID.
    void PrepareRecordQuery();
    // Loads the record with that ID into BrowseQuery; EConvertError when
    // IDText is not an integer.
    void OpenRecordQuery(const QString& IDText);
    // Loads the next (or previous) page of at most Count records into
    // BrowseQuery: from the key list in sort/filter mode, else by ID from BrowseID.
    void LoadBrowsePage(int Count, bool Forward);
    // Loads the page of at most Count records from row First of the view
    // into BrowseQuery. The table's place in the view moves to the page
    // (keep it with a TViewPositionGuard).
    void LoadBrowsePageAt(int First, int Count);
    // Moves BrowseID by Distance records of the range in the view's order
    // (its index's, then the ID's, as the table's own moves go): forwards
    // for a positive Distance, backwards for a negative one. Past the first
    // record BrowseID is before the first, past the last it stays on the last.
    void BrowseMoveBy(int Distance);
    // Moves BrowseID to row Row (from 0) of the view; before the first
    // record when there is no such row. The row is sought from the nearer
    // end of the view or from a row a page read before found, so the cost
    // does not grow with the rows before it.
    void BrowseMoveTo(int Row);
    // Whether BrowseID is before the first record.
    bool BrowseBeforeFirst() const;
    // Puts BrowseID before the first record.
    void SetBrowseBeforeFirst();
    // The ID of the first (or the last) record of the range in the view's
    // order; null when the range is empty.
    QVariant BrowseEndID(bool Last);
    // True for a database on an SQL server.
    bool isSQLBased() const;

    // A view on People never has fields for the person's private columns
    // (IsPrivatePeopleColumn), whatever a list file or a report names, unless
    // PrivateColumns is set: only for the log-in's and the People editor's
    // own tables.
    bool PrivateColumns = false;
    bool withholdsColumn(const QString& name) const override;

    // ---- original values ----
    bool keepsOrigValues() const override { return OrigValues != nullptr; }
    bool origValueText(const QString& fieldName, QString& text) const override;
    QString currentValueText(const TField& field) const override;

protected:
    // The scan reads the view's records through a query of the fields it
    // needs, whose calculated fields the program's preparation works out.
    // A view that works out a calculated field itself (a crosstab's row
    // totals) adds to Names what those of its fields among Names are
    // computed from, and makes them on the scan's query before it opens
    // (FieldList: the query's columns). Neither does anything here.
    virtual void addOwnCalcSources(QStringList& Names) const;
    virtual void prepareOwnCalcFields(TQuery& Query, const QString& FieldList);

private:
    void applyRange();
    void afterOpen();
    // Drops the sort names that name no field of the open view.
    void dropUnknownSorts();
    QStringList keyFieldNames() const;
    // Adds the rows of source that pass the conditions; expected is the
    // number of rows to make room for (0 when unknown).
    // With passes, a row is added when it says so, instead of when it
    // passes the whole condition list.
    void scanRows(TDataSet& source, int expected, const std::function<bool()>* passes = nullptr);
    // The scan's fast way, when no condition is tested in memory and the
    // keys are plain columns: the view query's statement read straight
    // into the key list, with no data set in between. False when it does
    // not apply (nothing was read then).
    bool scanStatement(const QString& fieldList, bool hasCalculated, int expected);
    // The scan of one group of alternatives of which some only can be
    // tested by the database: a row that none of those passes in SQL is
    // tested in memory against the others alone. False when it does not
    // apply (nothing was read then).
    bool scanAlternatives(const QString& fieldList, bool hasCalculated);
    // Opens q on the fields of fieldList of the rows within the master
    // link or range that pass conditions (SQL with its values).
    void openRangeQuery(TQuery& q, const QString& fieldList, bool hasCalculated, const kest::SqlWhere& conditions,
                        const QString& groupBy = QString());
    // Adds source's current row with the key keys makes; id is source's ID
    // field or null; parts is the key's buffer, reused from row to row.
    bool addSortEntry(TDataSet& source, const kest::RowSortKeys& keys, const TField* id, std::vector<kest::SortPart>& parts);
    // Opens a query of the table's rows with the fields in fieldList, its
    // calculated fields set up through the start-up hook.
    void openSelectQuery(TQuery& q, const QString& fieldList, bool hasCalculated);
    // The WHERE text of the master link and the range. Without Blanks the
    // records whose ranged field is blank are left out where the range
    // holds them (see rangeBlanksLead).
    QString rangeSQL(kest::SqlWhere& where, bool Blanks = true);
    // Whether the range's records with a blank ranged field all come before
    // the others in the view's order: the field is the order's first column
    // after the ones the range holds at one value. A read from the end then
    // finds the others by a condition the database seeks in the index.
    bool rangeBlanksLead();
    void readChangeStamp();
    bool refreshEntry(int ID);
    // Ends the forward walk along the key list (see GotoKeyIndex): the
    // records read ahead are dropped, the next move reads afresh.
    void endWalk();
    QStringList browseFieldNames();
    // Closes BrowseQuery and sets it up for a page of the browse columns
    // (which it gives); BrowseIDs is emptied.
    QStringList prepareBrowsePage();
    // Opens BrowseQuery on the records of BrowseIDs in Order (an ORDER BY
    // with its leading space, or empty for the IDs' own order).
    void openBrowsePage(const QStringList& columns, const QString& order);
    // The browse ID field: the ID field, else the first field.
    TField* browseIdField() const;
    // The IDs of at most Count records of the range in the view's order
    // (Forward) or against it, from the record whose ID is From (included);
    // with a null From, from the start (or the end) of the range. None when
    // From is no longer a record of the table.
    // Skip records are passed over first (an OFFSET: the database walks
    // them, so callers keep it short).
    // RestFirst lets a read from the end try the records whose ranged
    // field is not blank first (see rangeBlanksLead).
    QVariantList browseIDsFrom(const QVariant& From, bool Forward, qint64 Count, qint64 Skip = 0,
                               bool RestFirst = true);
    // The IDs of rows First to First + Count - 1 of the view (fewer at its
    // end), sought from the nearest known row: its start, its end (read
    // backwards: the view's count says where it is) or a row a page read
    // before found while nothing has changed since.
    QVariantList browseIDsAt(qint64 First, qint64 Count);
    // What the view's order, range and table's rows stand at now, with
    // Total the view's count: rows found before keep their places while it
    // stays the same.
    QString browseStamp(qint64 Total);
    // Every AnchorSpacing-th ID of the view in its order, from its first
    // row, read in one statement for the first far position (after the
    // view opened or changed; opening reads only the count), and the stamp
    // they were read at.
    QVariantList browseAnchors_;
    QString browseAnchorsStamp_;
    // Reads them unless they are those of the stamp.
    void readBrowseAnchors(const QString& Stamp);
    // Rows that page reads found, by their place in the view, and what the
    // view and its table stood at then (see browseIDsAt).
    struct BrowseMark {
        qint64 row = 0;
        QVariant id;
    };
    std::vector<BrowseMark> browseMarks_;
    QString browseMarksStamp_;
    void writeView(TIniMemo& Memo);

    QPointer<QObject> owner_;
    bool sortOrFilter_ = false;
    bool rangeActive_ = false;
    bool dormant_ = false;
    bool scanning_ = false;
    bool shownOnly_ = false;
    bool walksAhead_ = false;
    quint64 walk_ = 0;
    bool useQuery_ = false;
    // Browse mode reads its pages by query and keeps its own anchors.
    bool cursorKeepsAnchors() const override { return !useQuery_; }
    bool useCountCache_ = true;
    FiltSortIniOptions iniOptions_ = 0;
    QString idFieldName_;
    QStringList keyFields_;
    QString viewPrefix_;
    // A forward walk along the key list: the entry a step forward goes to
    // next, the end of the entries whose records were read ahead, and how
    // many entries the next read ahead takes.
    int walkNext_ = -1;
    int aheadEnd_ = 0;
    int aheadCount_ = 0;
};
