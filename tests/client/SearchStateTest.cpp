// The search of the find-and-replace dialog over real tables: the match
// test, stepping from the shown request without finding it again, the
// All From starts, a note search that crosses requests, and that a search
// that finds nothing, cannot start or cannot reach its match leaves the
// window's tables where they were.

#include "ClientServer.h"

#include "client/detail/SearchState.h"
#include "data/views/FilterTable.h"
#include "platform/db/DataSource.h"
#include "tests/support/TestSeams.h"

namespace kest::test {
namespace {

// The fixture opens the request table and the note table as master and detail: notes_ follows log_
// through source_, so moving log_ changes which notes are visible. The tests read the position
// with shown() and shownNote() to see where a search left both tables.
class Searching : public ClientServer {
protected:
    void SetUp() override
    {
        ClientServer::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // again here before rows are added and tables opened.
        if (IsSkipped()) {
            return;
        }
        // IDs are the list positions plus one, so "pump" in any case is in requests 1, 3 and 5,
        // with the capital P in 3.
        const QStringList titles{"pump A", "valve", "Pump B", "gear", "pump C"};
        for (int id = 1; id <= titles.size(); ++id) {
            addRow(tblLog, {{fld_ID, id}, {fld_Title, titles[id - 1]}});
        }
        // Request 1 has a note without the searched word, request 4 has two notes with it, and 2,
        // 3 and 5 have none. Note searches therefore have to pass both a note that does not match
        // and requests that have no notes.
        for (const auto& [id, note, text] : {std::tuple{1, 1, "hello"}, {4, 1, "a needle"}, {4, 2, "needle too"}}) {
            addRow(tblLogCmt, {{fld_ID, id}, {fld_COMMENT_ID, note}, {fld_Comments, QString(text)}});
        }
        log_.SetDatabaseName(LogDatabaseName);
        log_.SetTableName(tblLog);
        log_.Open();
        notes_.SetDatabaseName(LogDatabaseName);
        notes_.SetTableName(tblLogCmt);
        // Index, master source and master field are set before Open, so the note table is linked
        // on the request ID from its first record.
        notes_.SetIndexFieldNames(fld_ID);
        notes_.SetMasterSource(&source_);
        notes_.SetMasterFields(fld_ID);
        notes_.Open();
    }
    void TearDown() override
    {
        // The detail is closed before its master. GoogleTest calls TearDown after a skipped SetUp
        // too, so these calls must also cope with tables that were never opened.
        notes_.Close();
        log_.Close();
        ClientServer::TearDown();
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void goTo(int id) { ASSERT_TRUE(log_.FindKey({id})); }
    int shown() { return log_.FieldByName(fld_ID)->AsInteger(); }
    // Zero stands for a request without notes; the note numbers added in SetUp start at 1.
    int shownNote() { return notes_.IsEmpty() ? 0 : notes_.FieldByName(fld_COMMENT_ID)->AsInteger(); }
    // Master and DataSet are the same table here, so the search steps through the requests
    // themselves.
    TSearchTarget titles()
    {
        TSearchTarget t;
        t.Master = &log_;
        t.DataSet = &log_;
        t.FieldName = fld_Title;
        return t;
    }
    // Master stays the request table while the searched field comes from the notes. GotoNote
    // records each note the search asks to show; it captures the fixture, so the target must not
    // outlive it.
    TSearchTarget noteTexts()
    {
        TSearchTarget t = titles();
        t.DataSet = &notes_;
        t.FieldName = fld_Comments;
        t.GotoNote = [this](int NoteID) { notesShown_.append(NoteID); };
        return t;
    }

    // The declaration order matters: source_ takes the address of log_, and members are destroyed
    // in reverse, so notes_ goes before the source and the table it is linked to.
    TFilterTable log_;
    TDataSource source_{&log_};
    TFilterTable notes_;
    QList<int> notesShown_;
};

// The match test reads only the field: one driver is enough.
class SearchMatch : public Searching {};

TEST_P(SearchMatch, TheMatchTest)
{
    // The position counts from 1, and 0 means not contained: in "Water Pump" the P is character 7.
    // It is reported apart from the verdict, so a complete-string or not-equal test can fail and
    // still give 7.
    const struct {
        const char* name;
        QString field, search;
        bool matchCase, complete, notEqual;
        bool expected;
        int position;
    } cases[] = {
        {"contained, case folded", "Water Pump", "PUMP", false, false, false, true, 7},
        {"case kept, other case", "Water Pump", "pump", true, false, false, false, 0},
        {"case kept, same case", "Water Pump", "Pump", true, false, false, true, 7},
        {"complete string, only contained", "Water Pump", "PUMP", false, true, false, false, 7},
        {"complete string, whole value", "pump", "PUMP", false, true, false, true, 1},
        {"blank finds blank", "", "", false, false, false, true, 0},
        {"blank does not find text", "x", "", false, false, false, false, 0},
        {"not equal to blank finds text", "x", "", false, false, true, true, 0},
        {"not equal to a contained text", "Water Pump", "PUMP", false, false, true, false, 7},
        {"not equal, absent", "valve", "PUMP", false, false, true, true, 0},
    };
    goTo(1);
    TField& title = *log_.FieldByName(fld_Title);
    // Edit opens the current record so that each case can put its own text into the field; nothing
    // is posted, and the Cancel after the loop drops it all.
    log_.Edit();
    for (const auto& c : cases) {
        TSearchState s;
        s.MatchCase = c.matchCase;
        s.CompleteString = c.complete;
        s.NotEqual = c.notEqual;
        title.SetAsString(c.field);
        QString fieldText;
        // Starting from -1 shows that Matches itself sets the position to 0 when there is nothing
        // to point at.
        int position = -1;
        EXPECT_EQ(s.Matches(c.search, fieldText, position, title), c.expected) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
        // The text handed back is the one compared: upper case unless Match Case is on.
        EXPECT_EQ(fieldText, c.matchCase ? c.field : c.field.toUpper()) << c.name;
    }
    log_.Cancel();
}

// Replacing is worth asking about only when the value would change: the
// same stored value written another way changes nothing; another case, or
// a word a number cannot take, is no such sameness.
TEST_P(SearchMatch, AReplacementThatLeavesTheValueReplacesNothing)
{
    // For a number the values are compared, not the spelling: "12.0" and " 12 " both leave 12.
    // "12ab" is no number and counts as a change. An empty replacement leaves a null value as it
    // is.
    const struct {
        const char* name;
        QString field;
        QVariant stored;
        QString replacement;
        bool leaves;
    } cases[] = {
        {"the same text", fld_Title, "pump A", "pump A", true},
        {"the text in another case", fld_Title, "pump A", "PUMP A", false},
        {"another text", fld_Title, "pump A", "pump B", false},
        {"blank over blank", fld_Title, QVariant(), "", true},
        {"blank over text", fld_Title, "pump A", "", false},
        {"a number written otherwise", fld_Est_Effort, 12.0, "12.0", true},
        {"a number with blanks around it", fld_Est_Effort, 12.0, " 12 ", true},
        {"another number", fld_Est_Effort, 12.0, "12.5", false},
        {"a word over a number", fld_Est_Effort, 12.0, "12ab", false},
    };
    goTo(1);
    log_.Edit();
    for (const auto& c : cases) {
        TField& field = *log_.FieldByName(c.field);
        field.SetValue(c.stored);
        EXPECT_EQ(TSearchState::LeavesValue(field, c.replacement), c.leaves) << c.name;
    }
    // A field whose text handler converts what is typed: only its own text stays.
    TField& title = *log_.FieldByName(fld_Title);
    title.SetValue(QStringLiteral("pump A"));
    // The handler would turn even "pump A" into "pump a", yet that text is expected to leave the
    // value: with a handler set, the typed text is compared with the field's own text and not with
    // the converted result.
    title.OnSetText = [](TField& f, const QString& text) { f.SetAsString(text.toLower()); };
    EXPECT_TRUE(TSearchState::LeavesValue(title, QStringLiteral("pump A")));
    EXPECT_FALSE(TSearchState::LeavesValue(title, QStringLiteral("PUMP A")));
    // The handler belongs to the field of log_, not to this block, so it is taken off before the
    // table is used further.
    title.OnSetText = nullptr;
    log_.Cancel();
}

TEST_P(Searching, NextAndPriorStepFromTheShownRequestAndNeverFindItAgain)
{
    TSearchState s;
    goTo(1);
    // Request 1 matches "pump" itself, but a fresh state starts behind the shown request and so
    // finds 3.
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Found);
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(s.Message, "Found Record:\r\n3 Pump B");
    EXPECT_EQ(s.LastMasterID, 3);
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Found);
    EXPECT_EQ(shown(), 5);
    // Past the last match: not found, and the window stays on 5.
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::NotFound);
    EXPECT_EQ(shown(), 5);

    // Forward and Where are changed together to turn the direction. Request 5 is shown and
    // matches, so reaching 3 proves that it is not found again on the way back either.
    s.Forward = false;
    s.Where = TSearchWhere::Prior;
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Found);
    EXPECT_EQ(shown(), 3);

    // Match Case finds only the lower-case titles.
    s.MatchCase = true;
    s.Forward = true;
    s.Where = TSearchWhere::Next;
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Found);
    EXPECT_EQ(shown(), 5);
}

TEST_P(Searching, AllFromFirstAndLastTestTheEndRecordThenGoOnAsNextAndPrior)
{
    TSearchState s;
    // Starting on 3 makes the jump visible: the match is request 1, which lies before the shown
    // one.
    goTo(3);
    s.Where = TSearchWhere::AllFromFirst;
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Found);
    EXPECT_EQ(shown(), 1);
    // The search itself resets Where after testing the end record. If it stayed on AllFromFirst,
    // the second call would find request 1 again instead of 3.
    EXPECT_EQ(s.Where, TSearchWhere::Next);
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Found);
    EXPECT_EQ(shown(), 3);

    s.Where = TSearchWhere::AllFromLast;
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Found);
    // Request 5 is the last record and matches at once. The state then turns to Prior and clears
    // Forward, which the test never set.
    EXPECT_EQ(shown(), 5);
    EXPECT_EQ(s.Where, TSearchWhere::Prior);
    EXPECT_FALSE(s.Forward);
}

TEST_P(Searching, NothingFoundLeavesTheWindowWhereItWas)
{
    TSearchState s;
    goTo(2);
    // "valve" occurs only in the shown request 2, which is not tested again, so it is as absent as
    // "nowhere".
    for (const QString& text : {QString("nowhere"), QString("valve")}) {
        EXPECT_EQ(s.Searchit(titles(), text), TSearchOutcome::NotFound) << text.toStdString();
        EXPECT_EQ(shown(), 2) << text.toStdString();
    }
}

TEST_P(Searching, ANoteSearchCrossesRequestsAndGoesOnFromTheNoteFound)
{
    TSearchState s;
    goTo(1);
    // From request 1 the search passes its note "hello" and requests 2 and 3, which have no notes,
    // and stops at the first note of 4.
    EXPECT_EQ(s.Searchit(noteTexts(), "needle"), TSearchOutcome::Found);
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(shownNote(), 1);
    EXPECT_EQ(s.LastMasterID, 4);
    EXPECT_EQ(s.LastDetailID, 1);
    // The second call stays inside request 4 and moves to its next note before it would leave for
    // another request.
    EXPECT_EQ(s.Searchit(noteTexts(), "needle"), TSearchOutcome::Found);
    EXPECT_EQ(shownNote(), 2);
    // GotoNote was called once for each note found, in the order of the finds.
    EXPECT_EQ(notesShown_, QList<int>({1, 2}));
    EXPECT_EQ(s.Searchit(noteTexts(), "needle"), TSearchOutcome::NotFound);
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(shownNote(), 2);

    // From a request without notes the next request's first note is tested, not skipped.
    TSearchState fresh;
    goTo(3);
    EXPECT_EQ(fresh.Searchit(noteTexts(), "needle"), TSearchOutcome::Found);
    EXPECT_EQ(shownNote(), 1);
}

TEST_P(Searching, ASearchThatCannotStartOrReachItsMatchFailsInPlace)
{
    TSearchState s;
    // The shown request was deleted underneath: there is no place to start from.
    goTo(2);
    // The row is deleted by a separate query, so log_ still shows request 2 although it no longer
    // exists in the table.
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QString("DELETE FROM %1 WHERE %2 = 2").arg(tblLog, fld_ID));
    q.ExecSQL();
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Failed);
    EXPECT_TRUE(s.Message.startsWith("The search cannot start")) << s.Message.toStdString();
    EXPECT_EQ(shown(), 2);

    // The window's table cannot show the match (it is outside its range).
    log_.Refresh();
    log_.SetRange({1}, {4});
    goTo(3);
    EXPECT_EQ(s.Searchit(titles(), "pump"), TSearchOutcome::Failed);
    // The search looks beyond the window's range: it does find 5 and fails only when log_ has to
    // show it.
    EXPECT_TRUE(s.Message.contains("Work request 5 was found but cannot be shown")) << s.Message.toStdString();
    EXPECT_EQ(shown(), 3);
    // Neither failure may count as a find, so the last request stays at its initial 0.
    EXPECT_EQ(s.LastMasterID, 0);
}

TEST(SearchTexts, CriteriaCaptionsAndReplaceNotes)
{
    TSearchState s;
    // The criteria text begins with a blank so that it can follow other words. Empty search text
    // reads "Blank" instead of an empty pair of quotes, and the two flags change the wording
    // together.
    EXPECT_EQ(s.Criteria("ab"), " Containing 'ab'");
    EXPECT_EQ(s.Criteria(""), " Blank");
    s.CompleteString = true;
    s.NotEqual = true;
    EXPECT_EQ(s.Criteria("ab"), " Not Completely Matching 'ab'");
    EXPECT_EQ(TSearchState::Caption(false, ""), "Find");
    EXPECT_EQ(TSearchState::Caption(true, "Title"), "Replace - Title");
    // The number selects the reason given: 4 reports an inactive value, 1 an invalid one.
    EXPECT_EQ(TSearchState::LookupRefusal(4, "Old"), "The replace value 'Old' is inactive and cannot be used for this field.");
    EXPECT_EQ(TSearchState::LookupRefusal(1, "X"), "The replace value 'X' is not valid for this field.");
}

KEST_ON_EVERY_DRIVER(Searching);
// GoogleTest instantiates parameterized tests by fixture name, so SearchMatch needs its own line
// although it derives from Searching. Here it gets the Standard driver alone.
INSTANTIATE_TEST_SUITE_P(Standard, SearchMatch, ::testing::Values(DbDriver::Standard), driverName);

} // namespace
} // namespace kest::test
