// The calculated fields of the work-request table, computed by the helper
// on a real main database: ages, due dates, discuss and flag states from
// real notes, efforts and the roll-up over child relationships.

#include "AppUtilsFixture.h"

#include "data/services/DataSeams.h"
#include "data/views/FilterQuery.h"
#include "data/services/MsgBox.h"
#include "data/routines/FieldRoutines.h"

#include "platform/db/DBErrors.h"
#include "platform/db/Query.h"

#include <QObject>

namespace {

using kest::test::AppUtilsFixture;
using kest::test::FakeClock;
using kest::test::ScriptedBoxes;

// Gives a moment in March 2026. The hour defaults to midnight, so at(12) is the very start of the
// 12th and a case at noon has to ask for at(12, 12).
QDateTime at(int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

// Holds a date without a time, as the due and delivery dates are stored here; the view gives it
// back as midnight of that day.
QVariant dateOf(int day)
{
    return QDate(2026, 3, day);
}

class AppUtils : public AppUtilsFixture {};

// The age is the number of full 24-hour spans, not of midnights passed. From the 1st at 9:00 to
// the 3rd at 8:00 is 47 hours and gives 1, though two midnights lie between; 49 hours give 2. A
// closed request is measured to its close, so the clock on the 20th plays no part.
TEST_F(AppUtils, DaysOpenCountsWholeCalendarDaysToTheCloseOrNow)
{
    const struct {
        const char* name;
        QVariant open, close;
        QDateTime now;
        QVariant days;
    } cases[] = {
        {"closed a day later, an hour short of two", at(1, 9), at(3, 8), at(20), 1},
        {"still open, two days and an hour", at(1, 9), QVariant(), at(3, 10), 2},
        {"opened and closed the same day", at(1, 9), at(1, 17), at(20), 0},
        {"no opening date has no age", QVariant(), QVariant(), at(3), QVariant()},
    };
    // The ID is the case's place in the table, starting at 1. Both loops count the same way, so
    // each case finds the request that was stored for it.
    int id = 0;
    for (const auto& c : cases) {
        addRequest(++id, {{fld_OPEN_DATE, c.open}, {fld_CLOSE_DATE, c.close}});
    }
    FakeClock clock;
    TFilterTable view;
    openView(view, {fld_Days_Open});
    id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is set before the move, so that the record is calculated against this case's
        // time and not that of the case before.
        clock.set(c.now);
        moveTo(view, ++id);
        EXPECT_EQ(view.FieldByName(fld_Days_Open)->Value(), c.days);
    }
}

// The date is taken from the first source that has one: the next action, then the stored target
// date, then the delivery date of the target looked up by name without regard to case. With R1
// delivered on the 10th, a stored target date of the 20th still gives the 20th.
TEST_F(AppUtils, DueDateComesFromTheNextActionElseTheTargetsDelivery)
{
    add(tblTarget, {{fld_Target, "R1"}, {fld_Delivery_Date, dateOf(10)}});
    add(tblTarget, {{fld_Target, "Someday"}});
    // Days left drop the part of a day towards zero, and days overdue are the same number with its
    // sign turned: from the 4th at noon to the 10th is 5.5 days, so 5 and -5. The overdue state
    // compares the moments instead. With 0 days left it is off at 23:59 on the 11th and on at
    // midnight. A closed request is counted to its close, the 10th to the 13th at 8:00 giving -3,
    // and is never overdue.
    const struct {
        const char* name;
        QVariant next, target, targetDate, close;
        QDateTime now;
        QVariant due, left, overdueDays;
        int overdue;
    } cases[] = {
        {"next action wins over the target", dateOf(5), "R1", QVariant(), QVariant(), at(4), at(5), 1, -1, 0},
        {"target name looked up", QVariant(), "r1", QVariant(), QVariant(), at(4, 12), at(10), 5, -5, 0},
        {"neither", QVariant(), QVariant(), QVariant(), QVariant(), at(4), QVariant(), QVariant(), QVariant(), 0},
        {"target without delivery date", QVariant(), "Someday", QVariant(), QVariant(), at(4), QVariant(), QVariant(),
         QVariant(), 0},
        {"unknown target", QVariant(), "Nowhere", QVariant(), QVariant(), at(4), QVariant(), QVariant(), QVariant(),
         0},
        {"a stored target date is the target", QVariant(), "R1", dateOf(20), QVariant(), at(4, 12), at(20), 15, -15, 0},
        {"due today, open, at midnight", dateOf(12), QVariant(), QVariant(), QVariant(), at(12), at(12), 0, 0, 1},
        {"due tomorrow, a minute before midnight", dateOf(12), QVariant(), QVariant(), QVariant(), at(11, 23, 59),
         at(12), 0, 0, 0},
        {"two days late at noon", dateOf(10), QVariant(), QVariant(), QVariant(), at(12, 12), at(10), -2, 2, 1},
        {"two and a half days ahead", dateOf(15), QVariant(), QVariant(), QVariant(), at(12, 12), at(15), 2, -2, 0},
        {"closed late is never overdue", dateOf(10), QVariant(), QVariant(), at(13, 8), at(20), at(10), -3, 3, 0},
    };
    int id = 0;
    for (const auto& c : cases) {
        // The opening date is the same for every case, so only the due date's sources and the
        // close tell the cases apart.
        addRequest(++id, {{fld_Nxt_Action, c.next}, {fld_Target, c.target}, {fld_Target_Date, c.targetDate},
                          {fld_CLOSE_DATE, c.close}, {fld_OPEN_DATE, at(1)}});
    }
    FakeClock clock;
    TFilterTable view;
    openView(view, {fld_Due_Date, fld_Days_LEFT, fld_Days_Overdue});
    id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.now);
        moveTo(view, ++id);
        // An expected null must be compared as an empty QVariant. Converting it first would give a
        // variant that holds an invalid date-time, which is not equal to a null value.
        EXPECT_EQ(view.FieldByName(fld_Due_Date)->Value(), c.due.isValid() ? QVariant(c.due.toDateTime()) : QVariant());
        EXPECT_EQ(view.FieldByName(fld_Days_LEFT)->Value(), c.left);
        EXPECT_EQ(view.FieldByName(fld_Days_Overdue)->Value(), c.overdueDays);
        // The overdue state is not among the fields asked for when the view was opened, yet an
        // ordinary walk works it out.
        EXPECT_EQ(view.FieldByName(fld_OVERDUE)->AsInteger(), c.overdue);
        EXPECT_EQ(view.FieldByName(fld_OVERDUE)->Text(), c.overdue ? "Yes" : "No");
    }
    // A stored target date is what _Target shows.
    moveTo(view, 6);
    // Request 6 has the target name R1 and a stored date of the 20th, so this would fail if the
    // column showed the name.
    EXPECT_EQ(view.FieldByName(fld_Target)->Text(), view.FieldByName(fld_Target_Date)->Text());
}

// A reference counts only when it is negative and its note exists. The author and the recipients
// are shown for any such flag note, but the flag marker is set only if the logged-in user is a
// recipient. Names are compared as whole lines without regard to case: ANN sets the marker, annie
// does not.
TEST_F(AppUtils, DiscussAndFlagFollowTheNotesAndTheLoggedInUser)
{
    const struct {
        const char* name;
        QVariant discussCmt, flagCmt;
        QString discussBy, recipients;   // the notes stored for the request (empty: none)
        int discuss;
        QVariant discussedBy;
        int flag;
        QVariant flaggedBy, flagNames;
    } cases[] = {
        {"discussion note by bob", -1, QVariant(), "bob", "", 1, "bob", 0, QVariant(), QVariant()},
        {"a note ID of 0 is no discussion", 0, QVariant(), "bob", "", 0, QVariant(), 0, QVariant(), QVariant()},
        {"a note ID above 0 is no discussion", 3, 3, "bob", "ann", 0, QVariant(), 0, QVariant(), QVariant()},
        {"a missing note is no discussion", -7, QVariant(), "", "", 0, QVariant(), 0, QVariant(), QVariant()},
        {"flagged for the user in other letters", QVariant(), -1, "cy", "bob\r\nANN", 0, QVariant(), 1, "cy",
         "bob\r\nANN"},
        {"flagged for others only", QVariant(), -1, "cy", "bob\r\nannie", 0, QVariant(), 0, "cy", "bob\r\nannie"},
    };
    int id = 0;
    for (const auto& c : cases) {
        addRequest(++id, {{fld_Discuss_Cmt, c.discussCmt}, {fld_Flag_Cmt, c.flagCmt}});
        // The case without an author stores no note, so its reference of -7 points at nothing.
        if (!c.discussBy.isEmpty()) {
            // The note gets the ID of the discussion reference if there is one, else of the flag
            // reference. The cases with 0 and 3 therefore do have a note under that ID, which
            // shows that the sign of the ID rules them out and not a missing note.
            const int note = c.discussCmt.isValid() ? c.discussCmt.toInt() : c.flagCmt.toInt();
            addNote(id, note, c.discussBy, c.recipients);
        }
    }
    TFilterTable view;
    openView(view, {fld_DISCUSS_BY, fld_Flagged_By, fld_Flag_Names});
    id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(view, ++id);
        EXPECT_EQ(view.FieldByName(fld_Discuss)->AsInteger(), c.discuss);
        EXPECT_EQ(view.FieldByName(fld_DISCUSS_BY)->Value(), c.discussedBy);
        EXPECT_EQ(view.FieldByName(fld_Flag)->AsInteger(), c.flag);
        EXPECT_EQ(view.FieldByName(fld_Flagged_By)->Value(), c.flaggedBy);
        EXPECT_EQ(view.FieldByName(fld_Flag_Names)->Value(), c.flagNames);
    }
    // An export showing the marker alone writes the same markers: there
    // only whether each discussion note exists is asked.
    SetFieldRangeVisible(view, 0, -1, false);
    // With all columns hidden first, these two are the whole of each exported line, which the
    // comparison below relies on.
    view.FieldByName(fld_ID)->SetVisible(true);
    view.FieldByName(fld_Discuss)->SetVisible(true);
    const QString file = folder_.file(QStringLiteral("discussed.csv"));
    ASSERT_TRUE(ExportCSVFile(view, file));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = read.readAll().split('\n');
    // One heading line, one line for each request, and the empty piece that split leaves after the
    // last line feed.
    ASSERT_EQ(lines.size(), 1 + std::size(cases) + 1);
    id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines[id + 1], QByteArray::number(id + 1) + ',' + QByteArray::number(c.discuss) + '\r');
        ++id;
    }
    // The internal note columns are never shown.
    EXPECT_FALSE(view.FieldByName(fld_Discuss_Cmt)->Visible());
    EXPECT_TRUE(view.FieldByName(fld_Flag_Cmt)->Tag() & 0x8000);
}

// A walk for the shown texts alone (an export, a report's measuring) works
// out a shown due date or age as every walk does, and leaves out the
// overdue state that only colours a line; an ordinary walk still has it.
TEST_F(AppUtils, AWalkForTheShownTextsWorksOutWhatItShows)
{
    // At noon on the 12th this request is 2.5 days past its date and 11.5 days old, which count as
    // 2 and 11.
    addRequest(1, {{fld_Nxt_Action, dateOf(10)}, {fld_OPEN_DATE, at(1)}});
    FakeClock clock(at(12, 12));
    // The day counts stay null unless their column is shown, in either kind of walk. The overdue
    // state is left out of a shown-only walk unless days overdue is shown, since that column needs
    // the due date anyway; showing the age alone does not bring it back.
    const struct {
        const char* name;
        QStringList shown;
        bool shownOnly;
        QVariant daysOverdue, daysOpen;
        int overdue;
    } cases[] = {
        {"ordinary walk, nothing shown", {}, false, QVariant(), QVariant(), 1},
        {"shown texts, nothing shown", {}, true, QVariant(), QVariant(), 0},
        {"shown texts, days overdue shown", {fld_Days_Overdue}, true, 2, QVariant(), 1},
        {"shown texts, days open shown", {fld_Days_Open}, true, QVariant(), 11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable view;
        openView(view, c.shown);
        view.SetShownOnly(c.shownOnly);
        // The view was opened as an ordinary one and its record is already calculated. The refresh
        // makes it work the record out again under the new setting.
        view.Refresh();
        moveTo(view, 1);
        EXPECT_EQ(view.FieldByName(fld_Days_Overdue)->Value(), c.daysOverdue);
        EXPECT_EQ(view.FieldByName(fld_Days_Open)->Value(), c.daysOpen);
        EXPECT_EQ(view.FieldByName(fld_OVERDUE)->AsInteger(), c.overdue);
    }

    // The export writes the shown age and days overdue, and leaves the
    // window's record coloured as before.
    TFilterTable view;
    openView(view, {fld_Days_Overdue, fld_Days_Open});
    SetFieldRangeVisible(view, 0, -1, false);
    view.FieldByName(fld_ID)->SetVisible(true);
    view.FieldByName(fld_Days_Overdue)->SetVisible(true);
    view.FieldByName(fld_Days_Open)->SetVisible(true);
    const QString file = folder_.file(QStringLiteral("due.csv"));
    ASSERT_TRUE(ExportCSVFile(view, file));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = read.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The columns come in the order of the view's fields, ID, age, days overdue, and not in the
    // order in which they were asked for or made visible. The trim removes the carriage return.
    EXPECT_EQ(lines[1].trimmed(), QByteArray("1,11,2"));
    EXPECT_EQ(view.FieldByName(fld_OVERDUE)->AsInteger(), 1);
    // The export must not leave the view in shown-only mode, or later moves would lose the overdue
    // state.
    EXPECT_FALSE(view.ShownOnly());
}

// A view that keeps the requests one person discussed or flagged, without
// a condition on the markers themselves: its scan looks the notes up.
TEST_F(AppUtils, AViewFilteredOnWhoDiscussedOrFlaggedKeepsTheirRequests)
{
    // Bob discussed 1 and flagged 3, Ann discussed 2, and 4 has no notes. Each filter must
    // therefore tell the two kinds of note apart as well as the two authors.
    addRequest(1, {{fld_Discuss_Cmt, -1}});
    addNote(1, -1, "bob", "");
    addRequest(2, {{fld_Discuss_Cmt, -1}});
    addNote(2, -1, "ann", "");
    addRequest(3, {{fld_Flag_Cmt, -2}});
    addNote(3, -2, "bob", "ann");
    addRequest(4);
    TMyAppUtils::InstallFilterTableHooks(nullptr);
    const struct {
        const QString& field;
        QList<int> ids;
    } cases[] = {{fld_DISCUSS_BY, {1}}, {fld_Flagged_By, {3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        TFilterTable view;
        view.SetIDFieldName(fld_ID);
        view.Filters.AddValue(c.field, QStringLiteral("bob"));
        // The filter is in place and switched on before the view opens, so the key list read below
        // is already the filtered one.
        view.SetSortOrFilter(true);
        openView(view, {});
        QList<int> ids;
        for (const kest::KeyEntry e : view.KeyList) {
            ids << int(e.id);
        }
        EXPECT_EQ(ids, c.ids);
    }
}

// The estimate less the actual effort, with a missing one taken as 0: no estimate and 2.5 spent
// leaves -2.5. Exactly 0 becomes null, while an overrun such as 3 less 5 is kept as -2.
TEST_F(AppUtils, RemainingEffortIsNullWhenNothingRemains)
{
    const struct {
        QVariant est, act, rem;
    } cases[] = {{10.0, 10.0, QVariant()}, {10.0, 4.0, 6.0}, {3.0, 5.0, -2.0}, {QVariant(), 2.5, -2.5},
                 {QVariant(), QVariant(), QVariant()}};
    int id = 0;
    for (const auto& c : cases) {
        addRequest(++id, {{fld_Est_Effort, c.est}, {fld_Act_Effort, c.act}});
    }
    TFilterTable view;
    openView(view, {fld_Rem_Effort});
    id = 0;
    for (const auto& c : cases) {
        // The counter is raised only on the next line, so the trace adds 1 to name the request
        // being checked.
        SCOPED_TRACE(id + 1);
        moveTo(view, ++id);
        EXPECT_EQ(view.FieldByName(fld_Rem_Effort)->Value(), c.rem);
    }
}

// 1 has children 2 and 3, 3 has child 4; 5 and 6 are each other's child;
// 8 is its own child; 9 reaches 12 through 10 and through 11.
class RollUp : public AppUtils {
protected:
    // Requests 1 to 4 have efforts that add up differently for every combination, so a total shows
    // which of them were counted: 100 can only be all four, 70 only 3 and 4. The actual effort
    // there is a tenth of the estimate.
    RollUp()
    {
        const struct { int id; double est, act; } requests[] = {
            {1, 10, 1}, {2, 20, 2}, {3, 30, 3}, {4, 40, 4}, {5, 1, 0}, {6, 2, 0}, {8, 5, 5},
            {9, 1, 1}, {10, 1, 1}, {11, 1, 1}, {12, 1, 1},
        };
        for (const auto& r : requests) {
            addRequest(r.id, {{fld_Est_Effort, r.est}, {fld_Act_Effort, r.act}});
        }
        // Each pair is the parent followed by the child. Request 12 has two parents, which makes
        // it reachable twice without a cycle.
        const std::pair<int, int> links[] = {{1, 2}, {1, 3}, {3, 4}, {5, 6}, {6, 5}, {8, 8},
                                             {9, 10}, {9, 11}, {10, 12}, {11, 12}};
        for (const auto& [parent, child] : links) {
            addChild(parent, child);
        }
    }
};

// The child count covers all descendants, not just the direct ones, and the totals include the
// request itself. Only a request already on the current path is left out: 5 adds 6 and stops on
// meeting 5 again, 1 + 2 = 3, whereas 12 is reached on two separate paths and counts twice below
// 9. A root has children and no parent, so 8, its own parent, is none.
TEST_F(RollUp, TotalsCoverEveryDescendantAndCyclesEnd)
{
    const struct {
        const char* name;
        int id;
        int children;
        double est, act;
        int root;
    } cases[] = {
        {"two children, one with a child", 1, 3, 100, 10, 1},
        {"a leaf with a parent", 2, 0, 20, 2, 0},
        {"a middle request", 3, 1, 70, 7, 0},
        {"a cycle of two counts the other once", 5, 1, 3, 0, 0},
        {"its own child is not counted", 8, 0, 5, 5, 0},
        {"a request reached twice counts twice", 9, 4, 5, 5, 1},
    };
    TFilterTable view;
    openView(view, {fld_ROOT, fld_Children, fld_Tot_Est_Effort, fld_Tot_Act_Effort, fld_Tot_Rem_Effort});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        moveTo(view, c.id);
        EXPECT_EQ(view.FieldByName(fld_Children)->AsInteger(), c.children);
        EXPECT_DOUBLE_EQ(view.FieldByName(fld_Tot_Est_Effort)->AsFloat(), c.est);
        EXPECT_DOUBLE_EQ(view.FieldByName(fld_Tot_Act_Effort)->AsFloat(), c.act);
        EXPECT_DOUBLE_EQ(view.FieldByName(fld_Tot_Rem_Effort)->AsFloat(), c.est - c.act);
        EXPECT_EQ(view.FieldByName(fld_ROOT)->AsInteger(), c.root);
    }
    // The children list of a roll-up, newest first.
    QStringList list;
    // The path starts with the request itself, so that a cycle leading back to it ends there. The
    // totals and the count are fields of the helper and still hold the last calculated record, so
    // they are cleared before this direct call.
    QList<int> path{1};
    utils().TotalAct = utils().TotalEst = 0;
    utils().ChildCount = 0;
    utils().RollUpChildren(1, 0, &list, path);
    // The list holds every descendant, the grandchild 4 as well, in the reverse of the order 2, 3,
    // 4.
    EXPECT_EQ(list, (QStringList{"4", "3", "2"}));
}

// A window may give its shown table as the lookup table: the roll-up must
// not move the record it is calculating.
TEST_F(RollUp, LookupInTheCalculatedTableLeavesItsRecord)
{
    TFilterTable view;
    // The view is both the calculated table and the lookup table here. The helper is declared
    // after it and so is destroyed first, while the view it points to still exists.
    TMyAppUtils own(nullptr, &view, &relate_);
    view.SetDatabaseName("Main");
    view.SetTableName(tblLog);
    // The helper prepares the data set before the two columns are made visible, and both happen
    // before the view opens, so its first record is already calculated with them.
    view.BeforeOpen = [&own](TDataSet& ds) {
        own.PrepareDataSet(ds);
        ds.FieldByName(fld_Children)->SetVisible(true);
        ds.FieldByName(fld_Tot_Est_Effort)->SetVisible(true);
    };
    view.SetActive(true);
    moveTo(view, 1);
    EXPECT_EQ(view.FieldByName(fld_ID)->AsInteger(), 1);
    EXPECT_EQ(view.FieldByName(fld_Children)->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(view.FieldByName(fld_Tot_Est_Effort)->AsFloat(), 100);
    // The roll-up of 1 looks up 2, 3 and 4. Had it left the view on the last of them, the next
    // record would not be 2.
    view.Next();
    EXPECT_EQ(view.FieldByName(fld_ID)->AsInteger(), 2);
}

TEST_F(AppUtils, RollUpFailureIsReportedAndTheRecordKeepsItsValues)
{
    addRequest(1, {{fld_Est_Effort, 10.0}, {fld_Act_Effort, 4.0}});
    // A helper without a relationship table cannot find parents.
    TMyAppUtils utils(nullptr, &lookup_, nullptr);
    TFilterTable view;
    view.SetDatabaseName("Main");
    view.SetTableName(tblLog);
    view.BeforeOpen = [&utils](TDataSet& ds) {
        utils.PrepareDataSet(ds);
        ds.FieldByName(fld_ROOT)->SetVisible(true);
        ds.FieldByName(fld_Rem_Effort)->SetVisible(true);
    };
    // The boxes are caught from before the view opens, because the failure is reported while the
    // first record is calculated.
    ScriptedBoxes boxes;
    view.SetActive(true);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().first().caption, "Cannot Load Relationships");
    EXPECT_EQ(boxes.shown().first().icon, kest::BoxIcon::Stop);
    // Looking for parents failed, but the remaining effort of the same record, 10 less 4, is still
    // worked out.
    EXPECT_EQ(view.FieldByName(fld_Rem_Effort)->AsFloat(), 6.0);
}

// The query selects the title alone. Binding has to fail with an error that names the ID field, so
// the exception is caught by hand to look at its message.
TEST_F(AppUtils, BindingNeedsTheIDAndFlagFields)
{
    TQuery q;
    q.SetDatabaseName("Main");
    q.SetSQL(QStringLiteral("Select %1 from %2").arg(fld_Title, tblLog));
    addRequest(1);
    utils().PrepareLogTable(q);
    try {
        utils().BindLogFields(q);
        ADD_FAILURE() << "bound without an _ID field";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains(fld_ID)) << e.Message.toStdString();
    }
}

TEST_F(AppUtils, CalcFieldSourcesNameTheStoredFieldsOfTheCalculations)
{
    TTable log;
    log.SetDatabaseName("Main");
    log.SetTableName(tblLog);
    utils().PrepareLogTable(log);

    // The names already in the list keep their place and spelling, and the sources follow. Days
    // overdue is recognised in lower case and brings the close, next action, target, opening and
    // target date; the flag brings its note reference, and the ID brings nothing.
    QStringList names{fld_Days_Overdue.toLower(), fld_Flag, fld_ID};
    TMyAppUtils::AddCalcFieldSources(log, names, false);
    EXPECT_EQ(names, (QStringList{fld_Days_Overdue.toLower(), fld_Flag, fld_ID, fld_CLOSE_DATE, fld_Nxt_Action,
                                  fld_Target, fld_OPEN_DATE, fld_Target_Date, fld_Flag_Cmt}));

    // Sources already asked for are not repeated; AllSources adds every one.
    names = QStringList{fld_Rem_Effort, fld_Act_Effort.toUpper()};
    // The remaining effort needs both efforts, but the actual one is already there in capitals, so
    // only the estimate is added. The comparison of the lists does regard case, so the lower-case
    // spelling of the date sources is part of what is checked.
    TMyAppUtils::AddCalcFieldSources(log, names, true);
    EXPECT_EQ(names, (QStringList{fld_Rem_Effort, fld_Act_Effort.toUpper(), fld_Est_Effort, fld_CLOSE_DATE.toLower(),
                                  fld_Nxt_Action.toLower(), fld_Target.toLower(), fld_OPEN_DATE.toLower(),
                                  fld_Target_Date.toLower(), fld_Flag_Cmt, fld_Discuss_Cmt}));

    // Another table: every field but the BLOBs, except the profile memo.
    TTable people;
    people.SetDatabaseName("Main");
    people.SetTableName(tblPeople);
    people.CreateFieldsFromDefs();
    names.clear();
    TMyAppUtils::AddCalcFieldSources(people, names, false);
    EXPECT_TRUE(names.contains(fld_Profile_Info));
    EXPECT_TRUE(names.contains(fld_Perm));
    EXPECT_FALSE(names.contains(fld_Settings));
    // Just one field is left out, the settings BLOB checked above.
    EXPECT_EQ(names.size(), people.FieldCount() - 1);
}

// The filtered table's hooks: a scan sorted by a calculated field selects
// the stored fields it needs, and the scan query computes it.
TEST_F(AppUtils, ScanSortsByACalculatedField)
{
    add(tblTarget, {{fld_Target, "R1"}, {fld_Delivery_Date, dateOf(10)}});
    addRequest(1, {{fld_Nxt_Action, dateOf(20)}});
    addRequest(2, {{fld_Target, "R1"}});
    addRequest(3, {{fld_Nxt_Action, dateOf(2)}});
    addRequest(4);
    addRequest(5, {{fld_Target, "r1"}, {fld_Nxt_Action, dateOf(12)}});
    TMyAppUtils::InstallFilterTableHooks(nullptr);
    // The days left depend on the clock, so it is fixed before the view opens and scans: at
    // midnight on the 9th.
    FakeClock clock(at(9));
    TFilterTable view;
    view.SetIDFieldName(fld_ID);
    view.Sorts = {fld_Days_LEFT};
    view.SetSortOrFilter(true);
    openView(view, {});
    // No due date first, then by days left: 3 is 7 days late, 1 is 11 days ahead.
    QList<int> ids;
    for (const kest::KeyEntry e : view.KeyList) {
        ids << int(e.id);
    }
    // Request 2 has 1 day left through its target, and 5 has 3 through its next action on the
    // 12th. If the target won for 5 as well, both would have 1 day left.
    EXPECT_EQ(ids, (QList<int>{4, 3, 2, 5, 1}));
}

TEST_F(AppUtils, FindForFormKnowsRegisteredWindowsAndTheShell)
{
    QObject shell, mainWindow, printView, other;
    TMyAppUtils mainUtils(nullptr, &lookup_, &relate_);
    // This helper is held by a pointer so that it can be ended in the middle of the test while its
    // window lives on.
    auto printUtils = std::make_unique<TMyAppUtils>(nullptr, &lookup_, &relate_);
    // The shell is never registered itself. It is found only because it is the program's main
    // form, and it then gets the helper registered as MainForm.
    programState().mainForm = &shell;
    TMyAppUtils::RegisterForm(&mainWindow, &mainUtils, TMyAppUtils::MainForm);
    TMyAppUtils::RegisterForm(&printView, printUtils.get(), TMyAppUtils::PrintViewForm);

    EXPECT_EQ(TMyAppUtils::FindForForm(&printView), printUtils.get());
    // Registering a window as PrintViewForm is what turns the print mode on; the helper was
    // created just like the main one.
    EXPECT_TRUE(printUtils->PrintMode);
    EXPECT_EQ(TMyAppUtils::FindForForm(&mainWindow), &mainUtils);
    EXPECT_FALSE(mainUtils.PrintMode);
    EXPECT_EQ(TMyAppUtils::FindForForm(&shell), &mainUtils);
    EXPECT_EQ(TMyAppUtils::FindForForm(&other), nullptr);
    EXPECT_EQ(TMyAppUtils::FindForForm(nullptr), nullptr);
    // A window whose helper is gone has none.
    printUtils.reset();
    EXPECT_EQ(TMyAppUtils::FindForForm(&printView), nullptr);
    // The program state outlives this test and the shell does not, so the pointer is cleared
    // before the shell goes.
    programState().mainForm = nullptr;
}

} // namespace
