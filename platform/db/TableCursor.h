#pragma once
// A cursor over one table in an index order, within an optional key range.
// It holds a window of rows around the current one and streams further rows
// from statements that continue after (or before) the window's edge, so
// moving costs about what a plain statement step costs; positions it has not
// walked to (RecNo after a seek, Last) are counted on demand. Any write
// through the same connection makes it re-read around the current row. Its
// count of the range, once made, follows the rows the connection's cursors
// write in or out of the range, and stands through a refresh while the
// table's change count tells of no other program's write.

#include "Catalogue.h"
#include "Cursor.h"
#include "KeyCondition.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kest::db {

class TableCursor : public Cursor, public StreamHolder {
public:
    TableCursor(Connection& c, std::shared_ptr<const TableInfo> info);
    ~TableCursor() override;
    TableCursor(const TableCursor&) = delete;
    TableCursor& operator=(const TableCursor&) = delete;

    // Drops the open statements; moving on restarts them after the window.
    void releaseStreams() override;

    // Called once after the next move to the first row has read (or failed
    // to): what was sent ahead of that read has its answer by then.
    void afterFirstRead(std::function<void()> settle) { afterFirstRead_ = std::move(settle); }

    // The sort order (without the row identity, which is always last).
    // Keeps the current row; ends a range (its keys were of the old order).
    void setOrder(const QVector<OrderColumn>& order);
    const QVector<OrderColumn>& order() const { return order_; }
    // Limits the rows to keys between start and end (both included); each
    // may be shorter than the order (a partial key), an empty one is open.
    // Both leave no current row and read nothing; the caller moves next.
    void setRange(const QVariantList& start, const QVariantList& end);
    void clearRange();
    bool hasRange() const { return !rangeStart_.isEmpty() || !rangeEnd_.isEmpty(); }
    // With a spacing above 0, the first move to a record number far from
    // any row read (a scroll bar dragged) walks the range's keys in order
    // once and keeps the key of every spacing-th row (an anchor); that move
    // and the later ones are reached from the nearest anchor by a walk
    // shorter than the spacing, however long the range. The count alone
    // never walks: opening a long range costs its count. Anchors hold while
    // the count they came with does and nothing was written; a far move
    // taken after a write walks the range once more for new ones. 0 (the
    // default) keeps none.
    void setAnchorSpacing(int spacing);
    // Orders the text columns that the order takes without regard to case
    // alphabetically instead (the driver's alphabeticalSuffix), for a list
    // people read. Keeps the current row; ends a range, as a new order does.
    // Keys are still found by the index's own equality (findKey, locate and
    // a range of one key): two keys the index keeps apart stay apart.
    void setAlphabeticalText(bool on);

    // The first row whose leading order fields equal the key by the index's
    // equality (exact) or the first row at or after it in the order
    // (nearest: the last row when there is none).
    bool findKey(const QVariantList& key, bool nearest);
    // The first row in order where each column matches.
    bool locate(const QVector<int>& fields, const QVariantList& values, TLocateOptions options);
    bool gotoRowId(qint64 rowId);
    qint64 rowId() const;

    // Reads the rows whose integer field holds one of the values in one
    // statement and keeps them for the locates that follow: a plain locate
    // on that field for one of the values takes its row from them (or
    // fails, when it had none) instead of asking the database. Each kept
    // row is used once. What was read stays as it was read, like the rows
    // of the window; a write through the connection, a refresh, a new
    // order or range and dropReadAhead drop it.
    void readAhead(int field, const QVector<qint64>& values);
    void dropReadAhead();

    // The values of the given fields of up to count rows after the current
    // one, in the order a walk meets them: the rows are read into the
    // window now (if not there yet) and a walk takes them from there, so
    // it meets them as they are given here. The position stays. Nothing
    // without a current row or while a write must first be caught up with.
    // A statement run before the walk moves on ends the read that gave
    // them, not the window: they stay as they were read.
    QVector<qint64> rowsAhead(int count, const QVector<int>& fields);

    // Page reads for a list, in one statement each, that leave the cursor
    // where it is. readRows gives up to count rows in order from record
    // recNo (from 1), each with its place from 0, and returns how many it
    // read; it starts from the nearest row whose number is known and keeps
    // the page's ends as such rows for the next page. readRowsWhereIn
    // gives, for each value, the first row in order whose integer field
    // holds it, with the value's place in values, as they are now; it
    // returns how many values had a row.
    // With fields (a flag for each field) only the fields flagged, those
    // of the order and the one matched are read; the others' columns are
    // null, each where its field's column is.
    int readRows(int recNo, int count, const RowVisitor& visit, const std::vector<bool>& fields = {});
    int readRowsWhereIn(int field, const QVector<qint64>& values, const RowVisitor& visit,
                        const std::vector<bool>& fields = {});

    // Reads the current row again; EDBEngineError RecordDeleted when it is gone.
    void rereadCurrent();
    // Writes; the cursor moves onto the written row (or the nearest one in
    // range). Old values are the row as it was read when editing began.
    qint64 insertRow(const QVector<QVariant>& values);
    void updateRow(const QVector<QVariant>& oldValues, const QVector<QVariant>& values);
    void deleteRow();

    bool first() override;
    bool last() override;
    bool next() override;
    bool prior() override;
    bool moveTo(int recNo) override;
    bool hasRow() const override { return pos_ >= 0 && pos_ < int(win_.size()); }
    int recNo() override;
    int knownRecNo() override;
    int recordCount() override;
    int recordCountAtMost(int limit) override;
    int knownRecordCount() override;
    const QVector<QVariant>& values() const override;
    TBookmark bookmark() const override;
    bool gotoBookmark(const TBookmark& bookmark) override;
    void refresh() override;

private:
    struct Entry {
        qint64 rowId = 0;
        QVector<QVariant> values;
    };

    const QString& head() const { return head_; }
    // The text that selects only the fields flagged in read, those of the
    // order and Also (when not -1), with columnOf the statement's column of
    // each of head()'s (-1 for a field not read); head() itself, and
    // columnOf empty, when read is empty.
    QString headReading(const std::vector<bool>& read, int also, std::vector<int>& columnOf) const;
    // The range's condition. Valued, for rows after a key whose first value
    // is not blank: without the blanks a range ending at a value lets in
    // (they all come before such a key), so that the database seeks the
    // key in the index rather than walking to it.
    QString rangeWhere(QVariantList& binds, bool valued = false) const;
    QVariantList keyOf(const Entry& e) const;
    QVector<OrderColumn> fullOrder() const;
    bool readRow(Statement& s, Entry& e) const;
    // The statement's current row (a row of head() from column from on).
    void readValues(const Statement& s, Entry& e, int from = 0) const;
    // " RETURNING <head's columns>, <in range>" where the driver's writes
    // give back their row (empty otherwise); the range's values are appended.
    QString returning(QVariantList& rangeBinds) const;
    // Moves onto the row a write gave back, or the nearest one in range.
    // The row starts at column from.
    void takeWritten(const Statement& s, int from = 0);
    // The same with the row already read from it.
    void takeWritten(Entry e, const Statement& s, int from = 0);
    // The text of "head WHERE range AND extra ORDER BY ..."; the range's
    // values are appended to rangeBinds (they come before extra's).
    // Head, when given, is what the text starts with in place of head();
    // valued as rangeWhere's.
    QString selectText(const QString& extra, bool reverse, const QString& tail, QVariantList& rangeBinds,
                       const QString& head = QString(), bool valued = false) const;
    // Runs selectText's statement; returns the open statement.
    std::shared_ptr<Statement> select(const QString& extra, const QVariantList& extraBinds, bool reverse,
                                      const QString& tail = QString(), const QString& head = QString(),
                                      bool valued = false);
    bool seekOne(const QString& extra, const QVariantList& binds, bool reverse = false);
    // Makes the statement's first row the only row of the window; false when it has none.
    bool takeFirstRow(Statement& s);
    void clearWindow();
    void checkFresh();
    void resyncAround(const Entry* current);
    // The statement that reads on from the window's last row (or before
    // its first, reverse), from an end of the range when the window is
    // empty: in pages where the driver reads in pages.
    std::shared_ptr<Statement> openStream(bool reverse);
    // The next row of that read, going on to the next page at a page's end.
    bool readStream(bool reverse, Entry& e);
    bool fetchForward();
    bool fetchBackward();
    void positionNear(const Entry& gone);
    // Tells the connection of a row this cursor wrote (see noteRowWrite).
    void wrote(QVector<QVariant> before, QVector<QVariant> after);
    // Keeps the numbered rows of the window (its ends and the current row)
    // as landmarks before the window is dropped.
    void keepLandmarks();
    // Takes in the connection's writes since the window was read, dropping
    // its record number if there were any.
    void catchUp();
    // Drops the landmarks and the window's record number.
    void forgetRecNos();
    // The order key of the statement's current row (a row of head()).
    QVariantList keyOfRow(const Statement& s) const;
    // The statement of the rows of the range whose integer field holds one
    // of the values, in order, with its values bound; from head when given.
    std::shared_ptr<Statement> selectWhereIn(int field, const QVector<qint64>& values, const QString& head = QString());
    // Positions on record recNo by the shortest walk: from either end of
    // the range, from a landmark's key or an anchor's. False when there is
    // no such record.
    bool seekRecNo(int recNo);
    // Reads record recNo into e by that walk; false when there is none.
    bool readRecNo(int recNo, Entry& e);
    // Makes e the only row of the window, the current one.
    void holdOnly(Entry e);
    // Whether the range ends at a value in an ascending first column, so
    // that its blanks (lowest) are read from the end after the rest.
    bool blanksApart() const;
    // The rows of the range whose first key is blank, or (blank false) has
    // a value at most the range's end; the value is appended to binds.
    QString blankPart(bool blank, QVariantList& binds) const;
    // Gives take up to limit rows of the range backwards from its end after
    // skipping offset, from head when given; returns how many it gave.
    int readFromEnd(qint64 limit, qint64 offset, const QString& head, const std::function<void(Statement&)>& take);

    // A row whose record number was known: a later move to a record number
    // near it walks from its key instead of from the start of the range.
    // Valid while nothing was written (record numbers shift); a new order
    // or range drops them.
    struct Landmark {
        qint64 recNo = 0;
        qint64 rowId = 0;
        QVariantList key;
        quint64 seen = 0;
    };
    std::deque<Landmark> landmarks_;
    // Keeps the mark first, dropping the oldest beyond a dozen.
    void addLandmark(const Landmark& mark);

    // Records 1, 1 + spacing, 1 + 2 spacing ... of the range, taken by the
    // first far move (see setAnchorSpacing).
    int anchorSpacing_ = 0;
    std::vector<Landmark> anchors_;
    // Counts the range by walking its keys, keeping the anchors.
    void countWithAnchors();
    // The last anchor at or before record recNo; null when there are none
    // that hold.
    const Landmark* anchorBefore(qint64 recNo) const;
    // Makes sure anchors hold before a walk of skip rows; true when they do.
    bool anchorsFor(qint64 skip);

    // The driver's own behaviour, whose case-insensitive comparison is that
    // of its indexes: a key is found by it whatever order the rows are read in.
    const DriverBehaviour& keyBehaviour() const;

    Connection& c_;
    // The driver's behaviour, with alphabetical text when asked for: for
    // orders and seeks along them only.
    DriverBehaviour behaviour_;
    std::shared_ptr<const TableInfo> info_;
    QVector<OrderColumn> order_;
    QVariantList rangeStart_, rangeEnd_;
    QString head_;   // "SELECT <row identity and every field> FROM <table>"
    QString columns_;   // head's columns
    // The last insert's statement and its shape: which columns took the
    // server's default, then its RETURNING clause (see insertRow).
    QString insertShape_, insertSql_;
    std::deque<Entry> win_;
    int pos_ = -1;
    qint64 firstRecNo_ = -1;   // record number of win_.front(), -1 when not known
    bool atStart_ = false;
    bool atEnd_ = false;
    std::shared_ptr<Statement> forward_, backward_;
    // The LIMIT of each direction's page and the rows read from it; the
    // rows read since the read last started, and the LIMIT its next start
    // asks for (0: the driver's page).
    struct Page {
        int limit = 0;
        int read = 0;
        int run = 0;
        int restart = 0;
    };
    Page forwardPage_, backwardPage_;
    quint64 seen_ = 0;
    std::function<void()> afterFirstRead_;
    int count_ = -1;
    quint64 countSeen_ = 0;
    // Other programs' changes to the table when it was counted (the
    // table's change count less this connection's own); -1: not known.
    qint64 countOthers_ = -1;
    // The change stamp of other programs now (-1 inside a transaction).
    qint64 othersStamp();
    // Whether the count made before still holds, following the rows this
    // connection wrote since in or out of the range (count_ moves with
    // them); false when it must be counted again.
    bool countHolds();
    // How a row written from Before to After moved the range's count (an
    // empty side: the row was not there). Throws CannotFollow when the
    // database cannot tell.
    struct CannotFollow {};
    int rangeMoves(const QVector<QVariant>& before, const QVector<QVariant>& after);
    bool inRange(const QVector<QVariant>& values);

    // The statement of the last locate and what its text was made for. A
    // sorted view is walked by locating every step on the same fields, and
    // making that text and finding its statement again cost more than the
    // row itself. Always reset after use, so it holds no read open.
    struct LocateStatement {
        QVector<int> fields;
        TLocateOptions options;
        quint64 nulls = 0;   // bit i: value i is null (matched by IS NULL, not bound)
        QVariantList rangeBinds;
        std::shared_ptr<Statement> stmt;
    };
    LocateStatement locate_;

    // Serves a locate from the rows read ahead; false when it cannot (the
    // database must be asked), else found tells whether there was a row.
    bool locateReadAhead(const QVector<int>& fields, const QVariantList& values, TLocateOptions options, bool& found);

    struct ReadAhead {
        int field = -1;
        quint64 seen = 0;
        QHash<qint64, Entry> rows;
        QSet<qint64> asked;   // values read for and not yet located
    };
    ReadAhead ahead_;
    // The statement text of a read ahead by its field (high half) and
    // number of values, with the range's values it binds first.
    struct AheadText {
        QString sql;
        QVariantList rangeBinds;
    };
    QHash<qint64, AheadText> aheadTexts_;
    // The texts of finding a key's row, by the key's length and which of
    // its values are null (bits from 8 on): a walk that looks each of its
    // rows' notes up finds a key of the same form every time, and making
    // the text again cost as much as reading the row.
    QHash<quint64, AheadText> keyTexts_;
};

} // namespace kest::db
