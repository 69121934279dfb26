// The lookup-table editor's decisions without a window: the search over the
// listed keys, the typed search text, the enabled commands, the checks
// before a save and a delete, and the fields the output commands hand on.

#include "LookupRowKeys.h"
#include "client/lookups/LookupEditRules.h"

#include "data/tables/KestDB.h"

#include <gtest/gtest.h>

using namespace kest::lookups;
using kest::test::keysOf;

namespace {

// The stored order is not alphabetical, "closed" starts in lower case, and "Archived" is the one
// inactive row. A correct result therefore needs sorting without regard to case as well as the
// filter on the flag.
const QVector<TLookupRow> statusRows{{QStringLiteral("Open"), false},
                                     {QStringLiteral("closed"), false},
                                     {QStringLiteral("Archived"), true},
                                     {QStringLiteral("Hold"), false}};

} // namespace

TEST(LookupEditRules, ListedRowsAndSearches)
{
    EXPECT_EQ(keysOf(VisibleRows(statusRows, false)), (QStringList{"closed", "Hold", "Open"}));
    // Listing "Archived" pushes the other keys down one place: "closed" is row 0 in the active
    // list and row 1 here. In plain character-code order "closed" would come last, after the keys
    // that start with a capital.
    EXPECT_EQ(keysOf(VisibleRows(statusRows, true)), (QStringList{"Archived", "closed", "Hold", "Open"}));

    struct Row {
        const char* name;
        bool showInactive;
        QString key;
        // Counts in the list as it stands after the search. When Show Inactive has to be turned
        // on, the number belongs to the longer list: "archived" gives 0, which in the active-only
        // list would be "closed".
        int row;
        bool turnOn;
    } rows[] = {
        {"active key, any case", false, "OPEN", 2, false},
        {"inactive key in active-only mode turns Show Inactive on", false, "archived", 0, true},
        {"inactive key already shown", true, "Archived", 0, false},
        {"no such key", false, "Pending", -1, false},
        {"a key's beginning is no exact match", false, "Ope", -1, false},
    };
    for (const Row& r : rows) {
        // The caller has to apply TurnShowInactive before it uses Row, because the two results
        // describe one list together. A miss gives -1 and leaves the switch alone.
        const TExactFind found = FindExact(statusRows, r.showInactive, r.key);
        EXPECT_EQ(found.Row, r.row) << r.name;
        EXPECT_EQ(found.TurnShowInactive, r.turnOn) << r.name;
    }

    const QVector<TLookupRow> active = VisibleRows(statusRows, false);
    // The nearest row is the first whose key does not sort below the text. In "closed", "Hold",
    // "Open" the text "H" passes "closed" and stops at row 1, while "P" passes all three and gives
    // -1.
    EXPECT_EQ(NearestRow(active, "H"), 1);
    EXPECT_EQ(NearestRow(active, "c"), 0) << "compared in upper case";
    EXPECT_EQ(NearestRow(active, "P"), -1) << "past the last key";
}

// Keys the alphabetical list takes for one: the key asked for finds the row
// stored so, else the first its index takes for it (each driver's own
// equality), else a stored key with blanks around it.
TEST(LookupEditRules, ExactRowFindsTheStoredKeyBeforeOnesTheIndexTakesForIt)
{
    // The list is written out by hand and not sorted by VisibleRows, so the expected rows are
    // simply positions here. Look-alike keys stand next to each other, with the one holding the
    // invisible character ahead of the plain one.
    const QVector<TLookupRow> listed{{QStringLiteral("Z\u200BED"), false}, {QStringLiteral("ZED"), false},
                                     {QStringLiteral("éLI"), false},        {QStringLiteral("ÉLI"), false},
                                     {QStringLiteral(" PEER "), false},     {QStringLiteral("PAT "), false}};
    struct Row {
        const char* name;
        // The equality is an argument because drivers differ in which keys their index takes for
        // the same. One list can so be checked under both: "zed" finds row 0 when invisible
        // characters are ignored, though "ZED" stands in row 1.
        kest::db::KeyEquality same;
        QString key;
        int row;
    } rows[] = {
        {"the key stored so, though another sorts first", kest::db::sameAsciiCaseless, "ZED", 1},
        {"the key with an invisible character", kest::db::sameAsciiCaseless, "Z\u200BED", 0},
        {"a letter's case beyond ASCII, stored so", kest::db::sameAsciiCaseless, "ÉLI", 3},
        {"ASCII case ignored as the index ignores it", kest::db::sameAsciiCaseless, "éli", 2},
        {"a case beyond ASCII the index keeps apart", kest::db::sameAsciiCaseless, "Éli", 3},
        {"an index that ignores the invisible character", kest::db::sameAlphabetically, "zed", 0},
        {"a stored key with blanks around it", kest::db::sameAsciiCaseless, "peer", 4},
        {"a stored key with a blank after it", kest::db::sameAsciiCaseless, "PAT", 5},
        {"no such key", kest::db::sameAsciiCaseless, "ZEDD", -1},
    };
    for (const Row& r : rows) {
        // The order of the attempts decides the result. "ÉLI" is stored as such in row 3 and wins
        // there, "éli" has no such row and falls to its ASCII-caseless match in row 2, and "peer"
        // reaches row 4 only once blanks are ignored.
        EXPECT_EQ(ExactRow(listed, r.key, r.same), r.row) << r.name;
    }
}

// Typed text against keys the alphabetical list shows together: a key
// begins with the text where a beginning of it (blanks before it dropped)
// is the text in the list's order, accents counted, letter case and
// invisible characters not; the list lands on the first such row from the
// text's place in the order, else on one above it, else on the nearest row.
TEST(LookupEditRules, TypedTextLandsOnARowThatBeginsWithIt)
{
    // The key and the text are not interchangeable. Blanks at the front of the key may be skipped,
    // but a blank that was typed has to be met by one in the key, so " " begins " PAULA" and does
    // not begin "ADMIN".
    const struct {
        const char* name;
        QString key, text;
        bool begins;
    } beginnings[] = {
        {"a plain letter is not its accented one", "ELARSEN", "é", false},
        {"an accented letter is not its plain one", "éLI", "E", false},
        {"a letter's case beyond ASCII", "éLI", "ÉL", true},
        {"blanks before the stored key", " PAULA ", "PAU", true},
        {"a blank after, typed", "TRAIL ", "TRAIL ", true},
        {"a soft hyphen in the key", "SO\u00ADFT", "SOF", true},
        {"a soft hyphen typed", "SOFT", "SO\u00ADF", true},
        {"a zero-width space typed", "ZED", "Z\u200B", true},
        {"a zero-width space in the key", "Z\u200BED", "ZE", true},
        {"a letter the key does not go on with", "PEER", "PEX", false},
        {"a longer text", "PEER", "PEERS", false},
        {"a blank typed before a key stored so", " PAULA", " ", true},
        {"a blank typed before a key stored without", "ADMIN", " ", false},
    };
    for (const auto& b : beginnings) {
        EXPECT_EQ(KeyBeginsWith(b.key, b.text), b.begins) << b.name;
    }

    // Passing true keeps inactive rows in, though none is marked so here; the call is made for its
    // sorting. "ZED" and its twin with the zero-width space stay in the order given, since the
    // alphabetical order ranks neither above the other.
    const QVector<TLookupRow> listed = VisibleRows({{"ADMIN", false},
                                                    {"ELARSEN", false},
                                                    {"éLI", false},
                                                    {"SO\u00ADFT", false},
                                                    {" PAULA ", false},
                                                    {"TRAIL ", false},
                                                    {"ZED", false},
                                                    {"Z\u200BED", false},
                                                    {"PEER", false}},
                                                   true);
    // The row numbers in the next table are positions in exactly this order, so the test stops
    // here if the order differs. A leading blank sorts ahead of letters, which puts " PAULA " at
    // 0, far from the other keys in P.
    ASSERT_EQ(keysOf(listed), (QStringList{" PAULA ", "ADMIN", "ELARSEN", "éLI", "PEER", "SO\u00ADFT", "TRAIL ",
                                           "ZED", "Z\u200BED"}));
    const struct {
        const char* name;
        QString text;
        int row;
    } typed[] = {
        {"an accented letter after its plain one's rows", "é", 3},
        {"an accented letter and more", "éL", 3},
        {"another case of the accented letter", "ÉL", 3},
        {"the plain letter", "EL", 2},
        {"without the key's soft hyphen", "SOF", 5},
        {"a soft hyphen the key lacks", "SO\u00ADF", 5},
        {"a key stored with blanks before it", "PA", 0},
        {"a key listed at the text's place", "PE", 4},
        {"a zero-width space the first key lacks", "Z\u200BE", 7},
        {"no row begins with it: the nearest", "Q", 5},
        {"no row begins with it, past the last", "ZEDX", -1},
    };
    for (const auto& t : typed) {
        // "PA" shows the step back up the list: its place is just before "PEER" in row 4, no row
        // from there on begins with it, and the search then finds " PAULA " in row 0. "Q" has no
        // such row either way and takes the nearest, row 5.
        EXPECT_EQ(TypedRow(listed, t.text), t.row) << t.name;
    }
}

// Each key press reports two separate things, whether to search and whether to beep. The test
// follows one search text through its whole life, so the steps depend on the text left by the ones
// before.
TEST(LookupEditRules, SearchTextKeepsTo255Characters)
{
    TLookupSearchText search;
    EXPECT_TRUE(search.Type(u'a').Search);
    EXPECT_EQ(search.Text(), "A") << "letters are upper-cased";
    EXPECT_EQ(search.StatusLine(), "Search for: A");

    const struct {
        const char* name;
        QChar key;
        bool search, beep;
    } refused[] = {{"control character", QChar(7), false, true}, {"character 255", QChar(255), false, true}};
    for (const auto& r : refused) {
        // A refused character must leave the text as it was, which is why the text is compared
        // again after each one.
        const auto outcome = search.Type(r.key);
        EXPECT_EQ(outcome.Search, r.search) << r.name;
        EXPECT_EQ(outcome.Beep, r.beep) << r.name;
        EXPECT_EQ(search.Text(), "A") << r.name;
    }

    // The text already holds "A", so the loop adds 253 digits. The assertion inside also guards
    // the loop: if a character were refused, the length would never reach 254.
    while (search.Text().size() < 254) {
        ASSERT_TRUE(search.Type(u'1').Search);
    }
    // The last free place is a case of its own: the character is stored, yet the user hears a beep
    // and the list does not move. Text length alone therefore does not tell whether a search is
    // due.
    auto outcome = search.Type(u'2');
    EXPECT_EQ(search.Text().size(), 255) << "the 255th character is kept";
    EXPECT_TRUE(outcome.Beep);
    EXPECT_FALSE(outcome.Search) << "but starts no search";
    outcome = search.Type(u'3');
    EXPECT_EQ(search.Text().size(), 255) << "the 256th is ignored";
    EXPECT_TRUE(outcome.Beep);
    EXPECT_FALSE(outcome.Search);
    // Removing a character makes the shorter text searchable again, so Backspace asks for a search
    // even though the character before it asked for none.
    EXPECT_TRUE(search.Backspace().Search);
    EXPECT_EQ(search.Text().size(), 254);

    search.Clear();
    // With an empty text Backspace asks for no search, and the status line is empty instead of
    // showing "Search for:" with nothing after it.
    EXPECT_FALSE(search.Backspace().Search) << "nothing to remove";
    EXPECT_EQ(search.StatusLine(), QString());
    search.Type(u'h');
    search.Type(u'x');
    // DropAfterMiss is given the key of the row the list landed on and returns true when it
    // removed the last character. With "HX" typed, "HX-Ray" keeps both letters, while "Hold" costs
    // the X and leaves "H".
    EXPECT_FALSE(search.DropAfterMiss("HX-Ray")) << "the row begins with the text";
    EXPECT_TRUE(search.DropAfterMiss("Hold"));
    EXPECT_EQ(search.Text(), "H");

    // The row begins with the text as the list orders them, not character
    // for character.
    search.Clear();
    for (const QChar c : QStringLiteral("sof")) {
        search.Type(c);
    }
    // A call that returns false leaves the text at "SOF", so the three keys are tested against the
    // same text. Only "SOAP" differs at the third letter, and the text shrinks to "SO".
    EXPECT_FALSE(search.DropAfterMiss("SO\u00ADFT")) << "a soft hyphen in the key";
    EXPECT_FALSE(search.DropAfterMiss(" SOFA ")) << "blanks before the key";
    EXPECT_TRUE(search.DropAfterMiss("SOAP"));
    EXPECT_EQ(search.Text(), "SO");
    search.Clear();
    // The accented letter stays in lower case in the text, unlike the plain letters above. After
    // the L is dropped the text is still the character U+00E9 and not its capital.
    search.Type(QChar(0xE9));
    search.Type(u'l');
    EXPECT_TRUE(search.DropAfterMiss("ELARSEN")) << "an accented letter is not its plain one";
    EXPECT_EQ(search.Text(), QString(QChar(0xE9)));
}

TEST(LookupEditRules, EnabledCommands)
{
    struct Row {
        const char* name;
        // The value flag is false while the table chooser is open; hasRow below tells whether the
        // table holds a value to act on. Both are needed, as an open table may still be empty.
        bool value, canEdit, adminRow;
        TLookupState state;
        bool hasRow;
        // Five expected columns cover eleven commands. Commands that share a column below must
        // switch together, so a change to one of them means giving it a column of its own.
        bool add, edit, del, detail, valueDetail;
    } rows[] = {
        {"editor browsing", true, true, false, TLookupState::Browse, true, true, true, true, true, true},
        {"below the table's level", true, false, false, TLookupState::Browse, true, false, false, false, true, true},
        {"ADMIN row", true, true, true, TLookupState::Browse, true, true, true, false, true, true},
        {"chooser open", false, true, false, TLookupState::Browse, true, false, false, false, false, false},
        {"no table", true, true, false, TLookupState::Closed, true, false, false, false, false, false},
        {"a table with no value yet", true, true, false, TLookupState::Browse, false, true, false, false, true, false},
        {"its first value being added", true, true, false, TLookupState::Insert, false, true, true, true, true, true},
    };
    for (const Row& r : rows) {
        // A record being inserted counts as a value although the table has no row yet: with hasRow
        // false, Browse gives no Edit and no Print, and Insert gives both. The ADMIN row loses
        // Delete and nothing else.
        const TLookupCommands c = LookupCommands(r.value, r.canEdit, r.adminRow, r.state, r.hasRow);
        EXPECT_EQ(c.New, r.add) << r.name;
        EXPECT_EQ(c.Edit, r.edit) << r.name;
        // Save and Cancel follow the right to add and not the editing state, so they are enabled
        // in the first row, where the editor is only browsing.
        EXPECT_EQ(c.Save, r.add) << r.name;
        EXPECT_EQ(c.Cancel, r.add) << r.name;
        EXPECT_EQ(c.Delete, r.del) << r.name;
        EXPECT_EQ(c.Detail, r.detail) << r.name;
        EXPECT_EQ(c.ValueDetail, r.valueDetail) << r.name;
        EXPECT_EQ(c.Print, r.valueDetail) << r.name;
        EXPECT_EQ(c.ShowInactive, r.detail) << r.name;
        EXPECT_EQ(c.Report, r.detail) << r.name;
        EXPECT_EQ(c.Rules, r.detail) << r.name;
    }
    // While inserting, the key typed so far is ignored: "x" still gives "New". In the other states
    // the title is the key itself.
    EXPECT_EQ(TitleText(TLookupState::Insert, "x"), "New");
    EXPECT_EQ(TitleText(TLookupState::Edit, "Open"), "Open");
    EXPECT_EQ(FormCaption("Open", "Status"), "Open - Status Table");
    // An empty title also drops the " - " between title and table name; otherwise the caption
    // would start with a bare dash.
    EXPECT_EQ(FormCaption(TitleText(TLookupState::Browse, QString()), "Ext Status"), "Ext Status Table")
        << "an empty table has no row to name";
    EXPECT_EQ(ModeText(TLookupState::Insert), "New");
    EXPECT_EQ(ModeText(TLookupState::Browse), "View");
}

TEST(LookupEditRules, ChecksBeforeSave)
{
    // Holds an active and an inactive key, because a hidden value blocks a new key just as a
    // listed one does.
    const QVector<TLookupRow> others{{"Open", false}, {"Archived", true}};
    struct Row {
        const char* name;
        // An empty old key marks a new record. With an old key given, a change of letter case
        // alone, as from "Hold" to "HOLD", is not a duplicate of itself.
        QString key, oldKey;
        bool people;
        QString group, oldGroup;
        // The levels run from -1 for Guest through 0 for User and 1 for Admin to 2 for System, and
        // a person may assign groups up to and including their own level.
        int level;
        // An empty caption means that the save is allowed; the other captions name the rule that
        // refused it.
        QString caption;
        bool identity = false;   // user ID, network login, e-mail address, password, group or inactive flag changed
    } rows[] = {
        {"new key", "Pending", "", false, "", "", 0, ""},
        {"blank key", "  ", "", false, "", "", 0, "Blank Record"},
        {"new key held by an active row", "open", "", false, "", "", 0, "Duplicate Value"},
        {"new key held by an inactive row", "ARCHIVED", "", false, "", "", 0, "Duplicate Value"},
        {"edit renames into an inactive key", "archived", "Hold", false, "", "", 0, "Duplicate Value"},
        {"edit renames into an active key", "Open", "Hold", false, "", "", 0, "Duplicate Value"},
        {"edit keeps its own key", "Hold", "Hold", false, "", "", 0, ""},
        {"edit changes only the case of its own key", "HOLD", "Hold", false, "", "", 0, ""},
        {"ADMIN keeps its ID", "Root", "Admin", true, "System", "System", 2, "Cannot Rename"},
        {"group at the user's level", "Kim", "", true, "Admin", "", 1, ""},
        {"group above the user's level", "Kim", "", true, "System", "", 1, "Cannot Assign Group"},
        {"unknown group", "Kim", "", true, "Boss", "", 2, "Cannot Assign Group"},
        {"no group", "Kim", "Kim", true, " ", "User", 2, "Blank Record"},
        {"ADMIN without a group is repaired, not refused", "ADMIN", "ADMIN", true, "", "System", 2, ""},
        {"unchanged group above the level", "Kim", "Kim", true, "System", "System", 1, ""},
        {"ADMIN's group is repaired, not refused", "ADMIN", "ADMIN", true, "User", "System", 1, ""},
        {"an Admin changes a System person's login", "PEER", "PEER", true, "System", "System", 1, "Cannot Change User",
         true},
        {"an Admin demotes a System person", "PEER", "PEER", true, "User", "System", 1, "Cannot Change User", true},
        {"an Admin renames a System person", "PEER2", "PEER", true, "System", "System", 1, "Cannot Change User", true},
        {"a User changes a System person's login", "PEER", "PEER", true, "System", "System", 0, "Cannot Change User",
         true},
        {"an Admin edits a System person's other fields", "PEER", "PEER", true, "System", "System", 1, ""},
        {"an Admin changes another Admin's login", "KIM", "KIM", true, "Admin", "Admin", 1, "", true},
        {"a System user changes a System person's login", "PEER", "PEER", true, "System", "System", 2, "", true},
        {"an Admin changes a User's login", "TESTER", "TESTER", true, "User", "User", 1, "", true},
    };
    for (const Row& r : rows) {
        TLookupSave save;
        save.Key = r.key;
        save.OldKey = r.oldKey;
        save.KeyLabel = "Status";
        save.TableLabel = "Status";
        save.IsPeople = r.people;
        save.Group = r.group;
        save.OldGroup = r.oldGroup;
        save.UserLevel = r.level;
        save.IdentityChanged = r.identity;
        save.Others = others;
        if (r.oldKey == "Hold") {
            // The row being edited is not among the others.
            save.Others.append({"Spare", false});
        }
        // Two group rules meet here. Assigning looks at the new group and only when it changed, so
        // an unchanged "System" passes at level 1. Changing a login looks at the old group: moving
        // "PEER" from System to User at level 1 is refused, although User itself could be
        // assigned.
        const TLookupRefusal refusal = CheckSave(save);
        EXPECT_EQ(refusal.Caption, r.caption) << r.name;
    }
    // Fields not set keep their defaults. The key is filled in so that the missing group, and not
    // a blank key, is what gets refused; the message then names the field 'Perm'.
    TLookupSave noGroup;
    noGroup.Key = "Kim";
    noGroup.IsPeople = true;
    EXPECT_EQ(CheckSave(noGroup).Text, "You must supply a value for 'Perm'.");
    // The message quotes the key as typed, "open", and not as the existing row spells it. The two
    // sentences are parted by a carriage return.
    EXPECT_EQ(DuplicateValue("open", "Status").Text,
              "'open' already exists.\rThis value cannot be added to the 'Status' table.");

    // Returns the group to write, or an empty string when there is nothing to mend. CheckSave lets
    // ADMIN through with a wrong or missing group, so the save relies on this step to put System
    // back.
    EXPECT_EQ(AdminGroupRepair("admin", "User"), "System");
    EXPECT_EQ(AdminGroupRepair("ADMIN", "System"), QString());
    EXPECT_EQ(AdminGroupRepair("Kim", "User"), QString());
    EXPECT_EQ(AssignableGroups(1), (QStringList{"Guest", "User", "Admin"}));
    // Even the lowest level gets a list with one entry, its own group, so the result is not empty
    // for a guest.
    EXPECT_EQ(AssignableGroups(-1), (QStringList{"Guest"}));
}

TEST(LookupEditRules, DeleteOffers)
{
    struct Row {
        const char* name;
        bool people;
        QString key;
        // The first flag tells whether the table has an Inactive field at all, the second whether
        // this row is already retired. Without the field there is nothing to set, so only a plain
        // delete can be offered.
        bool hasFlag, inactive;
        TDeleteOffer offer;
    } rows[] = {
        {"active value", false, "Open", true, false, TDeleteOffer::InactiveOrDelete},
        {"inactive value", false, "Open", true, true, TDeleteOffer::PlainDelete},
        {"table without a flag", false, "Open", false, false, TDeleteOffer::PlainDelete},
        {"the ADMIN person", true, "admin", true, false, TDeleteOffer::Refuse},
        {"a value named Admin outside People", false, "Admin", true, false, TDeleteOffer::InactiveOrDelete},
    };
    for (const Row& r : rows) {
        // Making inactive is offered while it would still change something: the field exists and
        // is not set. The refusal needs both the People table and the ADMIN key in any letter
        // case, so a value called "Admin" elsewhere gets the usual choice.
        EXPECT_EQ(DeleteOffer(r.people, r.key, r.hasFlag, r.inactive), r.offer) << r.name;
    }
}

TEST(LookupEditRules, OutputLeavesSecretsAndHiddenFieldsOut)
{
    // Only the e-mail field is passed as hidden below. The password, its hash, the profile and the
    // settings must disappear without being named by the caller, so hiding fields on screen is not
    // what keeps them out.
    const QStringList people{fld_Name, fld_First_Name, fld_Password, fld_Password_Hash, fld_Email,
                             fld_Profile_Info, fld_Settings, fld_Inactive};
    EXPECT_EQ(OutputFields(people, {fld_Email}, true),
              (QStringList{fld_Name, fld_First_Name, fld_Inactive}));
    const QStringList status{fld_STATUS, fldDescription_, fld_Inactive};
    // With nothing hidden and no secret among them, the fields come back complete and in the same
    // order.
    EXPECT_EQ(OutputFields(status, {}, false), status);
}

TEST(LookupEditRules, PersonOptionsNeedAnActivePersonAndAnEditingUser)
{
    struct Row {
        const char* name;
        bool inactive;
        int level;
        bool canEdit;
        bool enabled;
    } rows[] = {
        {"active person, user may edit", false, 0, true, true},
        {"retired person", true, 2, true, false},
        {"guest", false, -1, true, false},
        {"no right to edit People", false, 1, false, false},
    };
    for (const Row& r : rows) {
        // Each refused row breaks just one of the three conditions, so no condition can hide that
        // another is not checked. Level 0 is enough; the guest's -1 is not.
        EXPECT_EQ(OptionsEnabled(r.inactive, r.level, r.canEdit), r.enabled) << r.name;
    }
}

TEST(LookupEditRules, SizedWindowStaysOnTheScreen)
{
    // A 1000 x 700 screen whose available area starts at (0, 0).
    const QRect screen(0, 0, 1000, 700);
    struct Row {
        const char* name;
        // Rectangles are given as left, top, width and height, so the right edge of the second row
        // lies at 700 + 600 = 1300.
        QRect frame;
        QRect fitted;
    } rows[] = {
        {"inside: unchanged", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"right edge past the screen: moved left", {700, 50, 600, 400}, {400, 50, 600, 400}},
        {"wider than the screen: cut and moved to its left edge", {200, 50, 1300, 400}, {0, 50, 1000, 400}},
        {"bottom past the screen: ends 5 pixels above it", {100, 400, 600, 400}, {100, 400, 600, 295}},
        {"ends exactly 5 pixels above: unchanged", {100, 295, 600, 400}, {100, 295, 600, 400}},
        {"both ways at once", {900, 600, 300, 300}, {700, 600, 300, 95}},
    };
    for (const Row& r : rows) {
        // The two directions are treated differently: sideways the window is moved and cut only if
        // wider than the screen, downwards its top stays and its height shrinks. In the last row
        // 900 + 300 passes 1000, so left becomes 700, and the height becomes 700 - 5 - 600 = 95.
        EXPECT_EQ(FitToScreen(r.frame, screen), r.fitted) << r.name;
    }
    // On a second screen to the right the same rules hold in its own area.
    EXPECT_EQ(FitToScreen({1900, 100, 400, 300}, {1000, 0, 1000, 700}), QRect(1600, 100, 400, 300));
}
