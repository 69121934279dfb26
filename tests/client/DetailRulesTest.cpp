// The detail window's decisions without the window: the mode table of its
// mode commands, the rights, the Goto entries, what a request reference
// does to the window, the rule for other users' changes, the editor kinds,
// the next-action date steps and the texts of the caption, the page
// captions and the marker panels.

#include "client/detail/ProbDisplay.h"
#include "client/detail/ProbEditors.h"
#include "client/detail/ProbLayout.h"
#include "client/detail/ProbModes.h"
#include "client/detail/ProbNavigation.h"
#include "data/services/QuorPermission.h"
#include "data/tables/KestDB.h"

#include <gtest/gtest.h>

namespace {

using namespace kest::detail;
using M = TProbMode;
using C = TProbCommand;
using A = TProbAction;

constexpr unsigned User = TQuorPermission::EditRecords;
constexpr unsigned System = TQuorPermission::EditRecords | TQuorPermission::EditTables | TQuorPermission::EditRules;

struct ModeCase {
    const char* name;
    C command;
    M mode;
    A action;
    const char* caption;
    bool down;
};

TEST(DetailModes, EachCommandInEachMode)
{
    const ModeCase cases[] = {
        {"edit in view", C::Edit, M::View, A::StartEdit, "&Edit", false},
        {"edit in edit", C::Edit, M::Edit, A::Nothing, "&Edit", true},
        {"edit in new", C::Edit, M::New, A::Nothing, "&Edit", false},
        {"save in view", C::Save, M::View, A::Nothing, "&Save", false},
        {"save in edit", C::Save, M::Edit, A::Post, "&Save", false},
        {"save in new", C::Save, M::New, A::Post, "&Save", false},
        {"cancel in view", C::Cancel, M::View, A::Beep, "C&ancel", false},
        {"cancel in edit", C::Cancel, M::Edit, A::ConfirmCancel, "C&ancel", false},
        {"cancel in new", C::Cancel, M::New, A::ConfirmCancel, "C&ancel", false},
        {"new in view", C::New, M::View, A::Insert, "New Work &Request", false},
        {"new in edit", C::New, M::Edit, A::InsertAfterEdit, "New Work &Request", false},
        {"new in new", C::New, M::New, A::Nothing, "New Work &Request", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActionFor(c.command, c.mode, User), c.action);
        const TProbButtonState s = ButtonState(c.command, c.mode, User);
        EXPECT_EQ(s.Caption, QString::fromLatin1(c.caption));
        EXPECT_TRUE(s.Enabled);
        EXPECT_EQ(s.Down, c.down);
        // Without any right nothing runs and nothing is enabled, whatever the mode.
        EXPECT_EQ(ActionFor(c.command, c.mode, 0), A::Nothing);
        EXPECT_FALSE(ButtonState(c.command, c.mode, 0).Enabled);
    }
}

TEST(DetailModes, StatesFindAndRecordCommandsFollowTheMode)
{
    struct Case {
        TDataSetState state;
        M mode;
        const char* text;
        int status;
        bool find;
        bool recordCommands;
    } const cases[] = {
        {dsBrowse, M::View, "View", 0, true, true},
        {dsInactive, M::View, "View", 0, true, true},
        {dsEdit, M::Edit, "Edit", 1, true, true},
        {dsInsert, M::New, "New", 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProbModeOf(c.state), c.mode);
        EXPECT_EQ(ModeText(c.mode), QString::fromLatin1(c.text));
        EXPECT_EQ(StatusModeOf(c.mode), c.status);
        EXPECT_EQ(FindEnabled(c.mode), c.find);
        EXPECT_EQ(RecordCommands(RecordCommandsWanted(c.mode), User, false, true).Enabled, c.recordCommands);
    }
}

TEST(DetailModes, RecordCommandsNeedTheEditRecordsRight)
{
    const TRecordCommands all = RecordCommands(true, User, false, true);
    EXPECT_TRUE(all.Enabled);
    EXPECT_FALSE(all.NoteReadOnly);
    EXPECT_TRUE(all.Discuss);
    EXPECT_TRUE(all.Mail);
    const TRecordCommands tablesOnly = RecordCommands(true, TQuorPermission::EditTables, false, true);
    EXPECT_FALSE(tablesOnly.Enabled);
    EXPECT_TRUE(tablesOnly.NoteReadOnly);
    EXPECT_FALSE(tablesOnly.Mail);
    EXPECT_FALSE(RecordCommands(true, User, true, true).Discuss) << "a protected discuss field";
    EXPECT_FALSE(RecordCommands(true, User, false, false).Mail) << "mail switched off";
}

TEST(DetailModes, RightsOfTheGroups)
{
    struct Case {
        const char* group;
        unsigned rights;
        int level;
        bool edit, del, admin, readOnly;
    } const cases[] = {
        {"Guest", 0, 0, false, false, false, true},
        {"User", User, 0, true, false, false, false},
        {"Admin", User | TQuorPermission::EditTables, 1, true, false, true, false},
        {"System", System, 2, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const TProbRights r = RightsFor(c.rights, c.level);
        EXPECT_EQ(r.EditCommands, c.edit);
        EXPECT_EQ(r.Delete, c.del);
        EXPECT_EQ(r.AdminItems, c.admin);
        EXPECT_EQ(r.TablesReadOnly, c.readOnly);
    }
}

TEST(DetailGoto, Entries)
{
    struct Case {
        const char* text;
        TGotoEntry::Kind kind;
        int id;
    } const cases[] = {
        {"", TGotoEntry::Empty, 0},
        {"   ", TGotoEntry::Empty, 0},
        {" 42 ", TGotoEntry::Number, 42},
        {"12a", TGotoEntry::NotANumber, 0},
        {"2147483647", TGotoEntry::Number, 2147483647},
        {"2147483648", TGotoEntry::NotANumber, 0},
        {"99999999999999999999", TGotoEntry::NotANumber, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TGotoEntry e = ParseGotoID(QString::fromLatin1(c.text));
        EXPECT_EQ(e.What, c.kind);
        EXPECT_EQ(e.ID, c.id);
    }
    EXPECT_EQ(GotoNotValidText(QStringLiteral("x1")), "x1 is not a valid ID");
    EXPECT_EQ(GotoNotFoundText(QStringLiteral("77")), "77 not found.");
}

TEST(DetailRouting, EachReferenceWithTheWindowAbsentAndPresent)
{
    using R = kest::TRequestRef;
    using Move = TRequestMove;
    struct Case {
        const char* name;
        R ref;
        bool exists;
        int shown;
        Move move;
    } const cases[] = {
        {"new, no window", R::newRequest(), false, 0, Move::Create},
        {"current, no window", R::current(), false, 0, Move::Create},
        {"ID, no window", R::id(5), false, 0, Move::Create},
        {"new, window on a request", R::newRequest(), true, 5, Move::StartNew},
        {"new, window already on a new one", R::newRequest(), true, 0, Move::StartNew},
        {"current, window on a request", R::current(), true, 5, Move::Stay},
        {"current, window on a new one", R::current(), true, 0, Move::Stay},
        {"ID shown already", R::id(5), true, 5, Move::Stay},
        {"another ID", R::id(7), true, 5, Move::Goto},
        {"an ID while a new one is entered", R::id(5), true, 0, Move::Goto},
        // IDs that once were codes are plain IDs now.
        {"ID 0 while a request is shown", R::id(0), true, 5, Move::Goto},
        {"ID -1", R::id(-1), true, 5, Move::Goto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RequestMoveFor(c.ref, c.exists, c.shown), c.move);
    }
}

TEST(DetailRouting, IDTextsOfTheViews)
{
    using R = kest::TRequestRef;
    struct Case {
        const char* text;
        R ref;
    } const cases[] = {
        {"42", R::id(42)},
        {" 7 ", R::id(7)},
        {"0", R::id(0)},
        {"-1", R::id(-1)},
        {"", R::current()},
        {"Tree", R::current()},
        {"2147483648", R::current()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(R::fromIDText(QString::fromLatin1(c.text)), c.ref);
    }
    // No ID stands for new or current any more.
    EXPECT_NE(R::id(0), R::current());
    EXPECT_NE(R::id(-1), R::newRequest());
}

TEST(DetailChanges, RefreshOnlyWhileBrowsingWithoutAnOpenList)
{
    struct Case {
        const char* name;
        bool browsing;
        qint64 seen, last;
        bool shownChanged, listOpen;
        TChangeAction action;
    } const cases[] = {
        {"browsing, shown request changed", true, 3, 5, true, false, TChangeAction::Refresh},
        {"editing", false, 3, 5, true, false, TChangeAction::Ignore},
        {"lookup list open", true, 3, 5, true, true, TChangeAction::Hold},
        {"other requests changed", true, 3, 5, false, false, TChangeAction::Stamp},
        {"nothing newer", true, 5, 5, true, false, TChangeAction::Ignore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangeActionFor(c.browsing, c.seen, c.last, c.shownChanged, c.listOpen), c.action);
    }
}

TEST(DetailEditors, KindAndDateButtonByFieldAndRule)
{
    struct Case {
        const char* name;
        QString field;
        TFieldType type;
        bool lookup;
        TEditorKind kind;
        bool dateButton;
    } const cases[] = {
        {"number with a lookup table", QStringLiteral("_PRIORITY"), ftInteger, true, TEditorKind::LookupCombo, false},
        {"small integer without lookup", QStringLiteral("_Approved"), ftSmallint, false, TEditorKind::CheckBox, false},
        {"boolean", QStringLiteral("_X"), ftBoolean, false, TEditorKind::CheckBox, false},
        {"text", QStringLiteral("_Ext_Ref_ID"), ftString, false, TEditorKind::Edit, false},
        {"date edit", QStringLiteral("_Due_Date"), ftDate, false, TEditorKind::Edit, true},
        {"date-time edit", QStringLiteral("_UPDATED"), ftDateTime, false, TEditorKind::Edit, true},
        {"target combo", fld_Target, ftString, true, TEditorKind::LookupCombo, true},
        {"next-action combo", fld_Nxt_Action, ftDate, true, TEditorKind::LookupCombo, true},
        {"other combo on a date", QStringLiteral("_Other"), ftDate, true, TEditorKind::LookupCombo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TEditorKind kind = EditorKindFor(c.type, c.lookup);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(GetsDateButton(kind, c.field, c.type), c.dateButton);
    }
}

TEST(DetailEditors, NextActionDateSteps)
{
    const QDate today(2024, 3, 10);
    struct Case {
        const char* name;
        bool up;
        QDate value;
        QDate result;
        bool beep;
    } const cases[] = {
        {"down from today beeps and keeps it", false, today, today, true},
        {"down from the past beeps and keeps it", false, today.addDays(-4), today.addDays(-4), true},
        {"down from empty gives today", false, QDate(), today, false},
        {"down from tomorrow", false, today.addDays(1), today, false},
        {"up from empty gives tomorrow", true, QDate(), today.addDays(1), false},
        {"up from a past date", true, today.addDays(-4), today.addDays(-3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TDateStep s = c.up ? IncDate(c.value, today) : DecDate(c.value, today);
        EXPECT_EQ(s.Value, c.result);
        EXPECT_EQ(s.Beep, c.beep);
        EXPECT_EQ(s.Changed, !c.beep);
    }
}

TEST(DetailEditors, WindowLimitsHoldTheWidthAndTheNotebooksZoomedMinimum)
{
    struct Case {
        const char* name;
        TWindowMetrics m;
        TWindowLimits expected;
    };
    // Frame 8 wide and 30 high around the client; LogPanel as wide as the client or narrower.
    const Case cases[] = {
        {"at 100%", {600, 500, 592, 470, 592, 200, 20, 28, 100}, {30 + 179 + 200 + 20 + 28 + 1, 600, 600}},
        {"zoom rounds 179 * 1.25", {600, 500, 592, 470, 592, 200, 20, 28, 125}, {30 + 224 + 200 + 48 + 1, 600, 600}},
        {"hidden bars, narrower panel", {600, 500, 592, 470, 580, 150, 0, 0, 150}, {30 + 269 + 150 + 1, 588, 588}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TWindowLimits l = WindowLimits(c.m);
        EXPECT_EQ(l.MinHeight, c.expected.MinHeight);
        EXPECT_EQ(l.MinWidth, c.expected.MinWidth);
        EXPECT_EQ(l.MaxWidth, c.expected.MaxWidth);
    }
}

TEST(DetailDisplay, CaptionByStateAndRelation)
{
    TPendingRelation none;
    EXPECT_EQ(CaptionText(false, M::View, QStringLiteral("7"), none, {}), "Work Request");
    EXPECT_EQ(CaptionText(true, M::View, QStringLiteral("7"), none, {}), "Work Request 7");
    EXPECT_EQ(CaptionText(true, M::Edit, QStringLiteral("7"), none, {}), "Work Request 7");
    EXPECT_EQ(CaptionText(true, M::New, QString(), none, {}), "New Work Request");
    const TPendingRelation child{QStringLiteral("12"), QString(), 1};
    EXPECT_EQ(CaptionText(true, M::New, QString(), child, QStringLiteral("Printer jam")), "Child of 12 - Printer jam");
    EXPECT_EQ(CaptionText(true, M::New, QString(), {QStringLiteral("3"), QString(), 0}, {}), "Peer of 3 - ");
    EXPECT_EQ(CaptionText(true, M::New, QString(), {QStringLiteral("3"), QString(), 2}, QStringLiteral("t")), "Parent of 3 - t");
}

TEST(DetailDisplay, MarkerHints)
{
    struct Case {
        const char* name;
        TMarker marker;
        bool shown;
        const char* hint;
    } const cases[] = {
        {"flagged", FlagMarker(1, QStringLiteral("Ann Lee")), true, "Flagged by Ann Lee|"},
        {"not flagged", FlagMarker(0, QStringLiteral("Ann Lee")), false, "Not Flagged|"},
        {"one day overdue", ClockMarker(1, 1), true, "Overdue 1 Day|"},
        {"three days overdue", ClockMarker(1, 3), true, "Overdue 3 Days|"},
        {"not overdue", ClockMarker(0, 3), false, "Not Overdue|"},
        {"discussed by", DiscussMarker(1, QStringLiteral("Bo Ek")), true, "Discussed by Bo Ek|"},
        {"discussed, blank name", DiscussMarker(1, QStringLiteral(" ")), true, "Discussed|"},
        {"not discussed", DiscussMarker(0, QStringLiteral("Bo Ek")), false, "Not Discussed|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.marker.Shown, c.shown);
        EXPECT_EQ(c.marker.Hint, QString::fromLatin1(c.hint));
    }
}

TEST(DetailDisplay, PageCaptionsAndHints)
{
    EXPECT_EQ(ResolutionCaption(QStringLiteral(" Resolution "), QStringLiteral("Resolution"), false),
              " Resolution - none ");
    EXPECT_EQ(ResolutionCaption(QStringLiteral("*Resolution"), QStringLiteral("Resolution"), true), "* Resolution ");
    EXPECT_EQ(NotesCaption(2), " Notes - 2 ");
    EXPECT_EQ(AttachmentsCaption(0), " Attachments - 0");
    EXPECT_EQ(NoteLabel(-1), "Note for Request");
    EXPECT_EQ(NoteLabel(1), "Note 2 of Request");
    EXPECT_EQ(ShownNoteCount(2, true, true, true), 3) << "a note being typed counts";
    EXPECT_EQ(ShownNoteCount(2, true, true, false), 2);
    EXPECT_EQ(ShownNoteCount(2, true, false, true), 2);
    EXPECT_EQ(DaysOpenHint({{QStringLiteral("Opened"), QStringLiteral("1/2/2024")},
                            {QStringLiteral("Closed"), QString()},
                            {QStringLiteral("Updated"), QStringLiteral("1/3/2024")}}),
              "Opened: 1/2/2024\r\nUpdated: 1/3/2024");
}

TEST(DetailLayout, NoteTabRowSitsUnderTheShortenedNoteMemo)
{
    // The description memo at (10, 20), 425 x 102, with a 13-pixel "X".
    const TNoteTabRow row = NoteTabRowLayout(QRect(10, 20, 425, 102), 13);
    EXPECT_EQ(row.Memo, QRect(10, 20, 425, 88)) << "the memo loses the row's height minus 7";
    EXPECT_EQ(row.TabRow, QRect(11, 107, 423, 21)) << "one pixel in on each side, overlapping the memo's bottom";
    EXPECT_EQ(row.TabHeight, 18);
    // A page smaller than the row keeps no negative memo.
    EXPECT_EQ(NoteTabRowLayout(QRect(0, 0, 1, 5), 10).Memo.height(), 0);
}

TEST(DetailLayout, RelatedColumnsFollowTheBevels)
{
    struct Case {
        const char* name;
        int left, width, first, second;
        QList<int> widths;
    } cases[] = {
        {"at 100 %", 10, 425, 65, 360, {55, 295, 75}},
        {"zoomed 150 %", 15, 638, 98, 540, {83, 442, 113}},
        {"a grid narrower than the bevels", 10, 300, 65, 360, {55, 295, 0}},
        {"a grid starting right of the first bevel", 70, 425, 65, 360, {0, 290, 135}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelatedColumnWidths(c.left, c.width, c.first, c.second), c.widths) << c.name;
    }
}

TEST(DetailLayout, ColoursFollowTheWindowText)
{
    const QColor face(240, 240, 240), window(Qt::white), buttonText(20, 20, 20);
    const TDetailColours black = DetailColours({Qt::black, window, face, buttonText});
    EXPECT_EQ(black.IdBackground, face);
    EXPECT_EQ(black.IdText, QColor(128, 0, 0));
    EXPECT_EQ(black.EditorText, QColor(0, 0, 128));
    EXPECT_EQ(black.ReadOnlyText, buttonText);

    const QColor light(230, 230, 230), dark(30, 30, 30);
    const TDetailColours dim = DetailColours({light, dark, QColor(60, 60, 60), QColor(200, 200, 200)});
    EXPECT_EQ(dim.IdBackground, dark);
    EXPECT_EQ(dim.IdText, light);
    EXPECT_EQ(dim.EditorText, light);
    EXPECT_EQ(dim.ReadOnlyText, QColor(200, 200, 200)) << "read-only editors always take the button text";
}

} // namespace
