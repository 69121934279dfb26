/*
 * Supplies one table of records and a list of condition builders, so that a test can fill a
 * database with the first and run the second against it. A caller creates the table from fields(),
 * writes rows() into it by position, then hands an empty TFilterList to a case's builder, which
 * fills it through add and range. No expected rows are stored here: the caller evaluates a
 * condition in two ways and compares the answers. Each function builds its result anew, so callers
 * share no state.
 */
#pragma once
// The fixture table and the table of conditions shared by the in-memory,
// SQLite and PostgreSQL checks of the condition list: every condition must
// pick the same rows wherever it is tested.

#include "data/views/FilterList.h"
#include "platform/db/FieldDefs.h"

#include <QList>
#include <QVariant>
#include <functional>

namespace kest::test::filtercases {

// The order is a contract with rows(): values are written by position, so a field inserted here
// needs a value at the same place in every row.
inline TFieldDefs fields()
{
    TFieldDefs defs;
    defs.Add(QStringLiteral("ID"), ftInteger);
    defs.Add(QStringLiteral("Title"), ftString, 30);
    defs.Add(QStringLiteral("Notes"), ftMemo, 0);
    defs.Add(QStringLiteral("Done"), ftSmallint);
    defs.Add(QStringLiteral("Qty"), ftInteger);
    defs.Add(QStringLiteral("Cost"), ftFloat);
    return defs;
}

// ID, Title, Notes, Done, Qty, Cost. Nulls, empty texts, mixed case,
// wildcard characters and negative numbers on purpose; letters outside
// ASCII (accents, sharp s and capital sharp s, dotted capital I, Greek, a
// title-case letter), characters above U+FFFF and halfwidth forms, whose
// order differs between UTF-16 units and code points.
inline QList<QVariantList> rows()
{
    // An invalid QVariant is a null, which differs from an empty text: Title is "" in row 3 and
    // null in row 4. Cases on empty values need both.
    const QVariant null;
    // IDs ascend from 1. The SQL side sorts by ID while the memory side takes records as the table
    // yields them, and the two lists are compared in order, so new rows belong at the end with the
    // next ID.
    return {
        {1, "Monday report", "print it", 1, 10, 2.5},
        {2, "monday", "100% done", 0, -5, -1.0},
        {3, "", "a_b", 1, null, 0.0},
        {4, null, null, null, 0, null},
        {5, "Apple", "under_score", 0, 32767, 100000.25},
        {6, "Zebra", "50%", 1, -40000, -5.0},
        {7, "M", "", 0, 7, 7.0},
        {8, "mango", "MIXED Case", 1, 12, 12.5},
        {9, "A", "a%b", 0, 1, 1.0},
        {10, "O'Neil", "quote's", 1, 112, 3.25},
        {11, "N", "plain", null, 2147483, 99.0},
        {12, "ab_c", "abXc", 0, -1, 0.5},
        {13, "Café Crème", "ÉCOLE", 1, 3, 1.5},
        {14, "Straße", "STRASSE 😀", 0, 4, 2.0},
        {15, "ÉTÉ", "emoji 😀 here", 1, 5, 2.5},
        {16, "😀 smile", "İstanbul", 0, 6, 3.0},
        {17, "GROẞ", "ΣΊΣΥΦΟΣ", 1, 8, 3.5},
        {18, "ｷｬﾌｪ", "ǅemal", 0, 9, 4.0},
    };
}

struct Case {
    // UTF-8 text, since some names hold letters outside ASCII; convert it with QString::fromUtf8.
    const char* name;
    // Appends items to the list it is given and clears nothing, so each run needs a fresh list.
    std::function<void(TFilterList&)> build;
};

// Kind is 0 for a single value, 1 for a list of values and 2 for a range. The item is returned so
// that a case can set its match flags in the same expression.
inline TFilteritem* add(TFilterList& l, const QString& field, const QStringList& values, int level, int kind = 0)
{
    TFilteritem* i = l.AddItem();
    i->FieldName = field;
    // The item is itself a string list. With an empty list nothing is appended, which is not the
    // same condition as one empty value.
    i->append(values);
    // Replaces the level AddItem chose, so the grouping depends only on what the case states.
    i->Level = level;
    i->Kind = kind;
    return i;
}

// The two values are read by position, start and then end. An empty text leaves that side open:
// "100" and "" mean 100 and above.
inline TFilteritem* range(TFilterList& l, const QString& field, const QString& start, const QString& end, int level = 1)
{
    return add(l, field, {start, end}, level, 2);
}

// A condition added here is run by each test that walks the table. It should pick some rows but
// not all, because the coverage test tolerates only a few that don't.
inline QList<Case> cases()
{
    return {
        {"contains ignoring case", [](TFilterList& l) { add(l, "Title", {"mon"}, 1); }},
        {"contains matching case", [](TFilterList& l) { add(l, "Title", {"Mon"}, 1)->MatchCase = true; }},
        {"whole value", [](TFilterList& l) { add(l, "Title", {"monday"}, 1)->MatchWhole = true; }},
        {"whole value matching case", [](TFilterList& l) {
             auto* i = add(l, "Title", {"monday"}, 1);
             i->MatchWhole = true;
             i->MatchCase = true;
         }},
        {"empty value is null or empty", [](TFilterList& l) { add(l, "Title", {""}, 1); }},
        {"not empty", [](TFilterList& l) { add(l, "Title", {""}, 1)->MatchNot = true; }},
        {"percent is literal", [](TFilterList& l) { add(l, "Notes", {"%"}, 1); }},
        {"underscore is literal", [](TFilterList& l) { add(l, "Notes", {"_"}, 1); }},
        {"underscore in a title", [](TFilterList& l) { add(l, "Title", {"b_c"}, 1); }},
        {"quote in a value", [](TFilterList& l) { add(l, "Title", {"o'n"}, 1); }},
        {"memo contains", [](TFilterList& l) { add(l, "Notes", {"mixed"}, 1); }},
        {"memo empty", [](TFilterList& l) { add(l, "Notes", {""}, 1); }},
        {"list of values", [](TFilterList& l) { add(l, "Title", {"zeb", "", "app"}, 1, 1); }},
        {"list negated", [](TFilterList& l) { add(l, "Title", {"zeb", "app"}, 1, 1)->MatchNot = true; }},
        {"empty list matches nothing", [](TFilterList& l) { add(l, "Title", {}, 1, 1); }},
        {"check field yes", [](TFilterList& l) { add(l, "Done", {"yes"}, 1); }},
        {"check field no, whole", [](TFilterList& l) { add(l, "Done", {"NO"}, 1)->MatchWhole = true; }},
        {"check field empty", [](TFilterList& l) { add(l, "Done", {""}, 1); }},
        {"integer digits", [](TFilterList& l) { add(l, "Qty", {"12"}, 1); }},
        {"integer minus sign", [](TFilterList& l) { add(l, "Qty", {"-"}, 1); }},
        {"integer whole", [](TFilterList& l) { add(l, "Qty", {"12"}, 1)->MatchWhole = true; }},
        {"integer empty", [](TFilterList& l) { add(l, "Qty", {""}, 1); }},
        {"text range", [](TFilterList& l) { range(l, "Title", "A", "M"); }},
        {"text range excluded ends", [](TFilterList& l) {
             // Titles "A" in row 9 and "M" in row 7 equal the bounds, so both exclusions have a
             // row to act on.
             auto* i = range(l, "Title", "A", "M");
             i->ExcludeStart = true;
             i->ExcludeEnd = true;
         }},
        {"text range matching case", [](TFilterList& l) { range(l, "Title", "A", "m")->MatchCase = true; }},
        {"text range empty start", [](TFilterList& l) { range(l, "Title", "", "B"); }},
        {"text range empty start excluded", [](TFilterList& l) { range(l, "Title", "", "B")->ExcludeStart = true; }},
        {"text range empty end", [](TFilterList& l) { range(l, "Title", "N", ""); }},
        {"text range empty end excluded", [](TFilterList& l) { range(l, "Title", "N", "")->ExcludeEnd = true; }},
        {"text range negated", [](TFilterList& l) { range(l, "Title", "B", "N")->MatchNot = true; }},
        {"memo range", [](TFilterList& l) { range(l, "Notes", "a", "p"); }},
        {"integer range", [](TFilterList& l) { range(l, "Qty", "-5", "12"); }},
        {"integer range below -32767", [](TFilterList& l) { range(l, "Qty", "-50000", "-6"); }},
        {"integer range excluded", [](TFilterList& l) {
             // Qty is -5 in row 2 and 12 in row 8, exactly on the bounds.
             auto* i = range(l, "Qty", "-5", "12");
             i->ExcludeStart = true;
             i->ExcludeEnd = true;
         }},
        {"integer range both empty takes nulls", [](TFilterList& l) { range(l, "Qty", "", ""); }},
        {"integer range open end", [](TFilterList& l) { range(l, "Qty", "100", ""); }},
        {"integer range negated keeps nulls", [](TFilterList& l) { range(l, "Qty", "0", "20")->MatchNot = true; }},
        {"check field range", [](TFilterList& l) { range(l, "Done", "1", "1"); }},
        {"float range", [](TFilterList& l) { range(l, "Cost", "-1", "7"); }},
        {"float range comma decimal", [](TFilterList& l) { range(l, "Cost", "0,5", "2,5"); }},
        {"float range bad start counts as zero", [](TFilterList& l) { range(l, "Cost", "x", "3.25"); }},
        {"accents ignoring case", [](TFilterList& l) { add(l, "Title", {"CAFÉ"}, 1); }},
        {"accents matching case", [](TFilterList& l) { add(l, "Title", {"Café", "été"}, 1, 1)->MatchCase = true; }},
        {"accented whole value", [](TFilterList& l) { add(l, "Title", {"été"}, 1)->MatchWhole = true; }},
        {"straße finds Straße", [](TFilterList& l) { add(l, "Title", {"straße"}, 1); }},
        {"sharp s finds capital sharp s", [](TFilterList& l) { add(l, "Title", {"groß"}, 1); }},
        {"ss is not sharp s", [](TFilterList& l) { add(l, "Title", {"strasse", "été"}, 1, 1); }},
        {"emoji in a memo", [](TFilterList& l) { add(l, "Notes", {"😀"}, 1); }},
        {"dotted capital I", [](TFilterList& l) { add(l, "Notes", {"istanbul"}, 1); }},
        {"Greek capitals", [](TFilterList& l) { add(l, "Notes", {"σίσυφ"}, 1); }},
        {"title-case letter", [](TFilterList& l) { add(l, "Notes", {"ǄEMAL"}, 1)->MatchWhole = true; }},
        {"accented range", [](TFilterList& l) { range(l, "Title", "É", "ü"); }},
        {"range above the surrogates", [](TFilterList& l) { range(l, "Title", "ｱ", ""); }},
        {"range ending in an emoji", [](TFilterList& l) { range(l, "Title", "z", "😀"); }},
        {"memo range from an accent", [](TFilterList& l) { range(l, "Notes", "é", "")->ExcludeStart = true; }},
        {"AND of two levels", [](TFilterList& l) {
             // A deeper level narrows the item before it. Titles with an m are in rows 1, 2, 7, 8,
             // 13 and 16; row 2 has Qty -5 and drops out.
             add(l, "Title", {"m"}, 1);
             range(l, "Qty", "0", "100", 2);
         }},
        {"OR on one level", [](TFilterList& l) {
             // Items on one level are alternatives. Row 6 meets both and must still come out once,
             // beside rows 2 and 9.
             add(l, "Title", {"zeb"}, 1);
             add(l, "Notes", {"%"}, 1);
         }},
        {"levels 1 2 1", [](TFilterList& l) {
             // Reads as (A and B) or C: the return to level 1 closes the first group.
             add(l, "Title", {"m"}, 1);
             add(l, "Done", {"yes"}, 2);
             add(l, "Notes", {"_"}, 1);
         }},
        {"levels 1 2 2", [](TFilterList& l) {
             // Reads as A and (B or C): the two deeper items are alternatives to each other, both
             // under the first.
             add(l, "Done", {"yes"}, 1);
             add(l, "Title", {"m"}, 2);
             range(l, "Qty", "-100000", "0", 2);
         }},
        {"levels 1 1 2: a passing first alternative wins", [](TFilterList& l) {
             // Reads as A or (B and C). Row 5, "Apple", has Done 0 and is still picked by the
             // first item alone; reading it as (A or B) and C would lose that row.
             add(l, "Title", {"apple"}, 1);
             add(l, "Title", {"a"}, 1);
             add(l, "Done", {"yes"}, 2);
         }},
        {"levels 1 2 3 1", [](TFilterList& l) {
             // Reads as (A and B and C) or D. Row 12 passes the first two items and fails the
             // third with Qty -1, while row 6 enters through the last item alone.
             add(l, "Title", {"a"}, 1);
             add(l, "Done", {"no"}, 2);
             range(l, "Qty", "0", "10", 3);
             add(l, "Notes", {"%"}, 1);
         }},
        {"levels 1 3 2 (irregular)", [](TFilterList& l) {
             // The level jumps to 3 and falls back to 2, yet both items stay alternatives under
             // the first. Row 10 has no m in its title and gets in by Qty 112.
             add(l, "Done", {"yes"}, 1);
             add(l, "Title", {"m"}, 3);
             range(l, "Qty", "100", "", 2);
         }},
        {"levels 2 1 (starting deep)", [](TFilterList& l) {
             // No level 1 item precedes the deeper one. Only row 6 meets the first item and only
             // row 11 the second, so joining them with AND would pick nothing.
             add(l, "Title", {"zeb"}, 2);
             add(l, "Notes", {"plain"}, 1);
         }},
        {"levels 1 2 1 2 with negations", [](TFilterList& l) {
             // Row 4 is null in Title, Notes, Done and Cost, so the negations here meet nulls,
             // where SQL's three-valued logic could part from the result in memory.
             add(l, "Title", {"m"}, 1)->MatchNot = true;
             range(l, "Cost", "0", "", 2);
             add(l, "Done", {"no"}, 1);
             add(l, "Notes", {""}, 2)->MatchNot = true;
         }},
    };
}

} // namespace kest::test::filtercases
