/*
 * Checks how an edit, insertion or deletion of a record is written as a row of the change table,
 * from the text of single values to the stored row. The usual order is to take the record's values
 * before the edit, change the fields, and let the post compare the two and store the record and
 * its row together. If the row cannot be stored, the record is not either and the entry stays
 * open; if only tracing fails, both are stored and the error is shown afterwards. The fixture
 * shares one request record and one history object, so each test starts from the same values.
 */
#include "tests/support/ScratchDatabase.h"
#include "platform/db/Field.h"

#include "data/tables/KestDB.h"
#include "data/services/MsgBox.h"
#include "data/views/FilterTable.h"
#include "data/tables/QuorChangeHistory.h"
#include "data/tables/QuorUniqueID.h"
#include "data/tables/TableCreator.h"
#include "data/tables/TableStructures.h"

#include "platform/db/DBErrors.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

namespace {

using kest::test::column;
using kest::test::expectEngineError;

// The numbers after Inf= end with the offset of the change, the characters removed, the characters
// added, the count of excerpt lines that follow and two texts passed through. The excerpt holds
// the removed text directly before the added one: "brownred" is brown, 5 removed at offset 10, and
// red, 3 added. The offset counts within the excerpt: "five" is at 19 in its memo but at 15 once
// "one " is cut off.
TEST(MemoDiff, BlocksByCase)
{
    // The first two numbers are 1 where the excerpt holds the whole memo, 0 where it is cut at
    // both ends, and -1 where the memo was empty before, which also leaves the positions blank. A
    // line break counts as one character even if the old text has CR LF: "line one", the break and
    // "line " make offset 14.
    struct Case {
        const char* name;
        QString oldText, newText, text7, text8;
        QString expected;
    } cases[] = {
        {"one word replaced", "the quick brown fox jumps", "the quick red fox jumps", "", "",
         "Inf=1,1,10,5,3,1,,\r\nthe quick brownred fox jumps"},
        {"memo empty before", "", "hello world", "", "", "Inf=-1,-1,,,,1,,\r\nhello world"},
        {"memo emptied", "two words", "", "", "", "Inf=1,1,0,9,0,1,,\r\ntwo words"},
        {"excerpt limited to six words", "one two three four five six seven eight nine ten",
         "one two three four FIVE six seven eight nine ten", "", "",
         "Inf=0,0,15,4,4,1,,\r\ntwo three four fiveFIVE six seven"},
        {"line inserted, old text with CR LF", "line one\r\nline two", "line one\nline 1.5\nline two", "a", "b",
         "Inf=1,1,14,0,9,3,a,b\r\nline one\r\nline 1.5\r\nline two"},
        {"text appended", "abc", "abc def", "", "", "Inf=1,1,3,0,4,1,,\r\nabc def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString result;
        // The new text is passed before the old one, the other way round from the order in the
        // cases.
        MakeMemoDiff(c.newText, c.oldText, result, c.text7, c.text8);
        EXPECT_EQ(result, c.expected);
    }
}

// A scratch database with a change table and one stored request, left open in req_ for the tests
// to edit. The history object only points at the change table and signs its rows as BOB.
class ChangeHistory : public kest::test::ScratchDatabase {
protected:
    ChangeHistory()
    {
        // The names are set before the tables are created from them, so the columns and the
        // expected texts agree; the ID column, for one, is logged as ID_.
        ApplySQLFieldNames();
        kest::createTable(*db_, kest::currentStructure(tblLogChg));
        // One column for each kind of value that is turned into text in its own way, followed by
        // the two stamp fields, which are not logged.
        createTable(QStringLiteral("Req"),
                    {{fld_ID, ftInteger, 0, true},
                     {"Title", ftString, 30},
                     {"Count", ftInteger},
                     {"Small", ftSmallint},
                     {"Flag", ftBoolean},
                     {"Amount", ftFloat},
                     {"Price", ftCurrency},
                     {"Due", ftDate},
                     {"At", ftTime},
                     {"Stamp", ftDateTime},
                     {"Notes", ftMemo},
                     {fld_UPDATED, ftDateTime},
                     {fld_UPDATED_BY, ftString, 10}},
                    {{"", fld_ID, ixPrimary | ixUnique}});
        // Small and Amount hold 0 and the four fields after them are null. All of these read as an
        // empty text, so a deletion writes no line for them. The record is stamped by ANN, so a
        // row signed BOB shows that the user comes from the login.
        fill(QStringLiteral("Req"), {{7, "Old title", 5, 0, true, 0.0, QVariant(), QVariant(), QVariant(), QVariant(),
                                      "first line\r\nsecond line", QDateTime(QDate(2026, 1, 2), QTime(3, 4)), "ANN"}});
        changes_.SetTabChange(&table(tblLogChg));
        changes_.UniqueID().IDFieldName = fld_Change_Id;
        changes_.UniqueID().IDIndexName = idx_CHANGE_IDX;
        changes_.LoginId = QStringLiteral("BOB");
        req_ = &table(QStringLiteral("Req"));
        req_->Open();
    }

    // Every change row: its number, work request, user and text.
    QStringList changeRows()
    {
        TTable& t = table(tblLogChg);
        t.Open();
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next()) {
            // The change text comes last because it can run over several lines.
            rows.append(QStringLiteral("%1|%2|%3|%4")
                            .arg(t.FieldByName(fld_Change_Id)->AsString(), t.FieldByName(fld_ID)->AsString(),
                                 t.FieldByName(fld_UPDATED_BY)->AsString(), t.FieldByName(fld_Change_Info)->AsString()));
        }
        t.Close();
        return rows;
    }
    QString storedTitle()
    {
        // Reads through a table opened here, to see what is stored and not an entry that req_ has
        // not posted.
        TTable& t = table(QStringLiteral("Req"));
        t.Open();
        const QString title = t.FieldByName("Title")->AsString();
        t.Close();
        return title;
    }

    TQuorChangeHistory changes_;
    TTable* req_ = nullptr;
};

// Null, zero and False all give an empty text, so going from one to another is no change. Dates
// are day numbers and times are fractions of a day: noon on 1 January 2000 is 36526.5. Memo line
// breaks, CR LF or a lone CR, all become LF, so that only the words are compared.
TEST_F(ChangeHistory, ValueTextByFieldType)
{
    struct Case {
        const char* field;
        QVariant value;
        QString expected;
    } cases[] = {
        {"Count", QVariant(), ""},
        {"Count", 0, ""},
        {"Count", -3, "-3"},
        {"Small", 12, "12"},
        {"Amount", 0.0, ""},
        {"Amount", 0.25, "0.25"},
        {"Amount", 0.4, "0.4"},
        {"Amount", 1234.5, "1234.5"},
        {"Flag", true, "1"},
        {"Flag", false, ""},
        {"Price", 12.5, "12.5"},
        {"Due", QDate(2000, 1, 1), "36526"},
        {"At", QTime(6, 0), "0.25"},
        {"Stamp", QDateTime(QDate(2000, 1, 1), QTime(12, 0)), "36526.5"},
        {"Stamp", QVariant(), ""},
        {"Title", "plain text", "plain text"},
        {"Notes", "a\r\nb\rc", "a\nb\nc"},
    };
    req_->Edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        TField* f = req_->FieldByName(c.field);
        f->SetValue(c.value);
        // Starts with some text in it, so that a value with an empty result shows that the old
        // content is replaced.
        QString text = "stale";
        FieldValueText(*f, text);
        EXPECT_EQ(text, c.expected);
    }
    req_->Cancel();
}

// While the date is null, the target's own text is used. Once it is set, its day number takes the
// place of that text, 36527 being one day after 1 January 2000.
TEST_F(ChangeHistory, TargetDateStandsForTheTarget)
{
    changes_.TargetField = req_->FieldByName("Title");
    changes_.TargetDateField = req_->FieldByName("Due");
    QString text;
    changes_.GetValueText(*req_->FieldByName("Title"), text);
    EXPECT_EQ(text, "Old title");
    req_->Edit();
    req_->FieldByName("Due")->SetValue(QDate(2000, 1, 2));
    changes_.GetValueText(*req_->FieldByName("Title"), text);
    EXPECT_EQ(text, "36527");
    req_->Cancel();
}

// The number after the field name is 1 for the old value and 2 for the new, and an empty side gets
// no line. Count going from 5 to 0 therefore has only the old line, and Amount going from 0 to
// 0.25 only the new one. The changed user stamp is not listed.
TEST_F(ChangeHistory, EditLinesInFieldOrderWithMemoBlocksLast)
{
    const QStringList old = changes_.RecordValues(*req_);
    req_->Edit();
    req_->FieldByName("Title")->SetAsString("New title");
    req_->FieldByName("Count")->SetAsInteger(0);
    req_->FieldByName("Flag")->SetAsBoolean(false);
    req_->FieldByName("Amount")->SetAsFloat(0.25);
    req_->FieldByName("Notes")->SetAsString("first line\nsecond line!");
    req_->FieldByName(fld_UPDATED_BY)->SetAsString("BOB");
    QStringList traced;
    // Drops everything up to the first tab, so only the part of the trace line that can be
    // foreseen is compared.
    kest::setTraceSink([&traced](const QString& line) { traced.append(line.section('\t', 1)); });
    changes_.PostWithHistory(*req_, 7, old, "Log");
    // The sink refers to a local list, so it is removed before that list goes.
    kest::setTraceSink(nullptr);
    // One trace line for each line of the row's text: two headings, five values and three memo
    // lines.
    ASSERT_EQ(traced.size(), 10);
    EXPECT_EQ(traced[1], "Changed 7\tTitle.1=Old title");
    EXPECT_EQ(changeRows(), QStringList({"1|7|BOB|[Log.Edits]\r\n"
                                         "Title.1=Old title\r\nTitle.2=New title\r\n"
                                         "Count.1=5\r\n"
                                         "Flag.1=1\r\n"
                                         "Amount.2=0.25\r\n"
                                         "[Log.Notes]\r\n"
                                         "Inf=1,1,22,0,1,2,,\r\nfirst line\r\nsecond line!\r\n"}));
}

TEST_F(ChangeHistory, UnchangedValuesWriteAnEmptyRow)
{
    // Trailing blanks, CR LF against LF in a memo, and the stamp fields are
    // not changes; the row is still written so other programs see it.
    const QStringList old = changes_.RecordValues(*req_);
    req_->Edit();
    req_->FieldByName("Title")->SetAsString("Old title   ");
    req_->FieldByName("Notes")->SetAsString("first line\nsecond line");
    req_->FieldByName(fld_UPDATED)->SetValue(QDateTime(QDate(2026, 5, 5), QTime(5, 5)));
    req_->FieldByName(fld_UPDATED_BY)->SetAsString("BOB");
    changes_.PostWithHistory(*req_, 7, old, "Log");
    // Without a change there are no section headings either; the text is wholly empty.
    EXPECT_EQ(changeRows(), QStringList({"1|7|BOB|"}));
}

TEST_F(ChangeHistory, ViewOriginalValuesLogNoChangeForUntouchedValues)
{
    // A view keeps the record's original values for the change history; zeros,
    // False and CR LF memos must read the same before and after an unchanged save.
    req_->Close();
    TFilterTable view;
    view.SetDatabaseName(QStringLiteral("Work"));
    view.SetTableName(QStringLiteral("Req"));
    view.SetUseOrigValues(true);
    view.Open();
    view.Edit();
    view.FieldByName("Flag")->SetAsBoolean(false);
    // Posted without history, so this change writes no row. It stores a False that the original
    // values taken next have to hold, besides the zeros.
    view.Post();
    view.SaveOrigValues();
    view.Edit();
    // Sets the count it already has, so any line in the row could only come from original values
    // that read differently from the fields.
    view.FieldByName("Count")->SetAsInteger(5);
    changes_.PostWithHistory(view, 7, *view.OrigValues, "Log");
    EXPECT_EQ(changeRows(), QStringList({"1|7|BOB|"}));
}

// Every value with a text is written as an old value, the ID included, and there are no new ones.
// The memo block has all 22 characters removed at offset 0 and none added.
TEST_F(ChangeHistory, DeletionWritesOldValuesOnly)
{
    changes_.DeleteWithHistory(*req_, 7, "Log");
    EXPECT_TRUE(req_->IsEmpty());
    EXPECT_EQ(changeRows(), QStringList({"1|7|BOB|[Log.Edits]\r\n"
                                         "ID_.1=7\r\nTitle.1=Old title\r\nCount.1=5\r\nFlag.1=1\r\n"
                                         "[Log.Notes]\r\n"
                                         "Inf=1,1,0,22,0,2,,\r\nfirst line\r\nsecond line\r\n"}));
}

// Neither save touches the update stamp, so both rows must carry the record's own time of 2
// January and not the time of the save.
TEST_F(ChangeHistory, RowsAreNumberedAndStampedFromTheRecord)
{
    for (const char* title : {"A", "B"}) {
        // The values are taken again for each save, so the second row compares with title A and
        // not with the first title.
        const QStringList old = changes_.RecordValues(*req_);
        req_->Edit();
        req_->FieldByName("Title")->SetAsString(title);
        changes_.PostWithHistory(*req_, 7, old, "Log");
    }
    TTable& t = table(tblLogChg);
    t.Open();
    EXPECT_EQ(column(t, fld_Change_Id), QStringList({"1", "2"}));
    EXPECT_EQ(t.FieldByName(fld_UPDATED)->AsDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
}

TEST_F(ChangeHistory, ChangeLogErrorWaitsUntilTheSaveIsStored)
{
    // A failure while the lines are traced still writes the row, and the box
    // comes only once the save is stored: while it is up, another program
    // sees the edit and its row.
    TDatabase other;
    // A second connection to the same folder stands for the other program: it sees only what has
    // been committed.
    other.SetDatabaseName(QStringLiteral("Other"));
    other.SetDirectory(folder_.path());
    other.Open();
    auto storedElsewhere = [] {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Other"));
        q.SetSQL(QStringLiteral("SELECT Title, (SELECT COUNT(*) FROM %1) FROM Req").arg(tblLogChg));
        q.Open();
        return q.Fields(0)->AsString() + QLatin1Char('|') + q.Fields(1)->AsString();
    };
    const struct {
        const char* name;
        bool callersTransaction;
    } cases[] = {
        {"the save's own transaction", false},
        {"the caller's transaction", true},
    };
    int saves = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kest::setTraceSink([](const QString&) { throw Exception(QStringLiteral("The trace window is gone.")); });
        const QString title = QStringLiteral("Title %1").arg(++saves);
        // Each pass stores one edit and one row, so the other connection should read "Title 1|1"
        // and then "Title 2|2".
        const QString expected = title + QLatin1Char('|') + QString::number(saves);
        kest::test::ScriptedBoxes boxes;
        QStringList seen;
        // Runs while the box is up. The transaction must be over by then, or the user's delay in
        // answering would hold it open.
        boxes.onShow = [&](const kest::MessageBoxRequest&) {
            EXPECT_FALSE(db_->InTransaction());
            seen << storedElsewhere();
        };
        const QStringList old = changes_.RecordValues(*req_);
        req_->Edit();
        req_->FieldByName("Title")->SetAsString(title);
        // Inside the caller's transaction the post cannot know when the save is stored, so it only
        // keeps the error. The caller shows it after its own commit.
        if (c.callersTransaction) {
            kest::db::TransactionGuard transaction(*db_);
            changes_.PostWithHistory(*req_, 7, old, "Log");
            EXPECT_TRUE(boxes.shown().isEmpty());
            transaction.commit();
            changes_.ShowLogError();
        } else {
            changes_.PostWithHistory(*req_, 7, old, "Log");
        }
        // Removed before the checks, since a failed ASSERT leaves the test at once and the
        // throwing sink would stay for the tests after it.
        kest::setTraceSink(nullptr);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Change Log Error");
        EXPECT_EQ(boxes.shown()[0].text, "The trace window is gone.");
        EXPECT_EQ(seen, QStringList{expected});
        changes_.ShowLogError();   // shown once only
        EXPECT_EQ(boxes.shown().size(), 1);
    }
    // The second save's row has its full text although tracing it failed.
    EXPECT_TRUE(changeRows().last().endsWith("|[Log.Edits]\r\nTitle.1=Title 1\r\nTitle.2=Title 2\r\n"));
}

TEST_F(ChangeHistory, FailedChangeRowLeavesNeitherEditNorRow)
{
    // The breakages add up: the overlong user ID is still set when the change table is deleted,
    // and the missing table is then the error reported.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        int code;
    } cases[] = {
        // Step one: the row's own fields cannot be set.
        {"user ID too long", [this] { changes_.LoginId = "A-USER-ID-FAR-TOO-LONG"; }, kest::db::errc::ValueTooLong},
        // The change table is gone.
        {"no change table", [this] { table(tblLogChg).DeleteTable(); }, kest::db::errc::TableNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        const QStringList old = changes_.RecordValues(*req_);
        req_->Edit();
        req_->FieldByName("Title")->SetAsString("Lost title");
        expectEngineError(c.code, [&] { changes_.PostWithHistory(*req_, 7, old, "Log"); });
        // The user's entry is still there to save again.
        EXPECT_EQ(req_->State(), dsEdit);
        EXPECT_EQ(req_->FieldByName("Title")->AsString(), "Lost title");
        req_->Cancel();
        EXPECT_EQ(storedTitle(), "Old title");
        // Reading the rows opens the change table, which no longer exists in that case.
        if (std::string(c.name) != "no change table") {
            EXPECT_TRUE(changeRows().isEmpty());
        }
        // A failed save must not leave the change table open.
        EXPECT_FALSE(changes_.TabChange()->Active());
    }
}

TEST_F(ChangeHistory, InsertWhoseRowFailsIsNotStored)
{
    changes_.LoginId = "A-USER-ID-FAR-TOO-LONG";
    req_->Insert();
    req_->FieldByName(fld_ID)->SetAsInteger(8);
    req_->FieldByName("Title")->SetAsString("Brand new");
    // A new record has no old values, so an empty list is passed.
    expectEngineError(kest::db::errc::ValueTooLong, [&] { changes_.PostWithHistory(*req_, 8, {}, "Log"); });
    EXPECT_EQ(req_->State(), dsInsert);
    EXPECT_EQ(req_->FieldByName("Title")->AsString(), "Brand new");
    req_->Cancel();
    // Only the record stored by the fixture is left once the insertion is cancelled.
    EXPECT_EQ(req_->RecordCount(), 1);
    EXPECT_TRUE(changeRows().isEmpty());
}

} // namespace
