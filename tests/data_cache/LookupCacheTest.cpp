/*
 * Exercises the lookup cache, which holds the rows of small key tables and answers searches,
 * lists, field values and labels from them. The CacheServer tests prepare rows or settings in
 * database "A", ask the fixture's cache for a table by name, and compare the answers with literal
 * tables of cases. They cover key search, the active and inactive modes, defaults for absent
 * values, user tables kept together in one physical table, failed loads, and access levels and
 * labels kept in settings. The last test needs no database, as it uses only names and the registry
 * of caches.
 */
#include "ServerFixture.h"

#include "data/settings/IniMemo.h"
#include "data/tables/LookupListItems.h"
#include "data/settings/Scrambler.h"
#include "platform/db/DBErrors.h"

#include <algorithm>

using kest::test::CacheServer;

namespace {

// The expected key order: the default states sorted without regard to case, as the key index
// returns them. Tests that compare whole lists rely on both orders being the same.
QStringList sortedStates()
{
    QStringList names;
    for (const auto& state : kest::tools::defaultStates()) {
        names.append(state.Name);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace

TEST_P(CacheServer, KeySearchIgnoresCaseAndKeepsStoredSpelling)
{
    TQuorTableCache* status = a_->cache.GetTableCache(QStringLiteral("Status"));
    EXPECT_EQ(status->Name(), "status");
    EXPECT_FALSE(status->InShared());

    QStringList keys;
    // Mode -1 takes active and inactive rows alike. The list is also used below to turn a row
    // number from IndexOfKey() back into its stored spelling, which works because both follow the
    // same order.
    status->FillList(keys, -1);
    ASSERT_EQ(keys, sortedStates());   // table order: the key index

    const struct { const char* typed; QString stored; } cases[] = {
        {"IN PROGRESS", "In Progress"},
        {"on hold", "On Hold"},
        {"closed", "Closed"},
        {"Close", ""},   // a prefix is not a key
        {"New ", ""},    // nor a key with a trailing blank
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int row = status->IndexOfKey(c.typed);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(row, -1);
        } else {
            ASSERT_GE(row, 0);
            EXPECT_EQ(keys[row], c.stored);
        }
        int mode = -1;
        // Text starts non-empty to show that a failed lookup clears it: "Close" must turn "left
        // over" into an empty string while Mode stays -1.
        QString text = QStringLiteral("left over");
        status->LookupKey(c.typed, mode, text);
        EXPECT_EQ(text, c.stored);
        EXPECT_EQ(mode, c.stored.isEmpty() ? -1 : 0);   // an unknown key leaves Mode alone
    }
}

TEST_P(CacheServer, InactiveKeysAnswerOnlyTheirMode)
{
    // Set before this test first asks for the cache, so the rows it reads already carry the flag.
    setField("A", tblStatus, "On Hold", fld_Inactive, 1);
    TQuorTableCache* status = a_->cache.GetTableCache(QStringLiteral("status"));

    // The mode going in is a filter (0 active, 1 inactive, -1 either), and the mode coming out is
    // the row's own state. The two are independent: "on hold" asked with 0 gives no text but still
    // returns 1, and "NEW" asked with 1 gives no text but returns 0. An empty text therefore does
    // not mean that the key is unknown.
    const struct { const char* key; int modeIn; QString text; int modeOut; } cases[] = {
        {"on hold", 0, "", 1},
        {"on hold", -1, "On Hold", 1},
        {"on hold", 1, "On Hold", 1},
        {"NEW", 0, "New", 0},
        {"NEW", 1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " mode " + std::to_string(c.modeIn));
        int mode = c.modeIn;
        QString text;
        status->LookupKey(c.key, mode, text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(mode, c.modeOut);
        QString byValue;
        // GetKeyText() applies the same filter but takes the mode by value, so the caller does not
        // learn the row's state.
        status->GetKeyText(c.key, c.modeIn, byValue);
        EXPECT_EQ(byValue, c.text);
    }

    QStringList active, inactive;
    status->FillList(active, 0);
    status->FillList(inactive, 1);
    QStringList expectedActive = sortedStates();
    expectedActive.removeAll(QStringLiteral("On Hold"));
    EXPECT_EQ(active, expectedActive);
    EXPECT_EQ(inactive, QStringList{"On Hold"});

    // An inactive row answers with the caller's default even where it has a value.
    EXPECT_EQ(status->GetFieldValue("On Hold", fld_Action, 9), QVariant(9));
    // The stored 1 differs from the default 9, so this answer can only come from the row.
    EXPECT_EQ(status->GetFieldValue("closed", fld_Action, 9).toInt(), 1);

    // What a lookup list shows of the cache.
    EXPECT_EQ(kest::lookupListItems(*status, tloAddBlank | tloActiveOnly), QStringList{""} + expectedActive);
    // Without options the list has no blank entry and keeps the inactive "On Hold".
    EXPECT_EQ(kest::lookupListItems(*status, {}), sortedStates());
}

TEST_P(CacheServer, FieldValuesFallBackToDefaultsByType)
{
    {
        // The block ends the table object's life before rows are appended and the cache reads the
        // table.
        TTable t;
        t.SetDatabaseName(QStringLiteral("A"));
        t.SetTableName(QStringLiteral("Kinds"));
        t.FieldDefs().Add(QStringLiteral("Kind_"), ftString, 20, true);
        t.FieldDefs().Add(QStringLiteral("Text_"), ftString, 20);
        t.FieldDefs().Add(QStringLiteral("Small_"), ftSmallint);
        t.FieldDefs().Add(QStringLiteral("Whole_"), ftInteger);
        t.FieldDefs().Add(QStringLiteral("Flag_"), ftBoolean);
        t.FieldDefs().Add(QStringLiteral("Real_"), ftFloat);
        t.FieldDefs().Add(QStringLiteral("Money_"), ftCurrency);
        t.FieldDefs().Add(QStringLiteral("Day_"), ftDate);
        t.FieldDefs().Add(QStringLiteral("Stamp_"), ftDateTime);
        t.FieldDefs().Add(QStringLiteral("Memo_"), ftMemo, 10);
        t.IndexDefs().Add(QString(), QStringLiteral("Kind_"), ixPrimary | ixUnique);
        t.CreateTable();
    }
    // "Empty" gets a key and nothing else, so its other columns test the defaults for blank
    // values.
    appendRows(QStringLiteral("Kinds"),
               {{"Empty"},
                {"Full", "text", 3, 70000, true, 2.5, 4.25, QDate(2026, 1, 2),
                 QDateTime(QDate(2026, 1, 2), QTime(8, 30)), "a memo"}});
    TQuorTableCache* kinds = a_->cache.GetTableCache(QStringLiteral("Kinds"));

    const QVariant null;
    // A blank value gives the caller's fallback or, if that is null, a default chosen by column
    // type: empty text, false, or an integer 0 even for float, currency and date columns. QVariant
    // compares numbers of different types by value, so exactType also checks the type id;
    // otherwise a double 0 would pass for Real_. Values that were found are compared by value
    // only. "Kind" lacks the underscore of Kind_ and so counts as an unknown field.
    const struct { const char* key; const char* field; QVariant fallback; QVariant expected; bool exactType; } cases[] = {
        {"Empty", "Text_", null, QString(), true},
        {"Empty", "Small_", null, 0, true},
        {"Empty", "Whole_", null, 0, true},
        {"Empty", "Flag_", null, false, true},
        {"Empty", "Real_", null, 0, true},
        {"Empty", "Money_", null, 0, true},
        {"Empty", "Day_", null, 0, true},
        {"Empty", "Stamp_", null, 0, true},
        {"Empty", "Day_", QDate(2000, 1, 1), QDate(2000, 1, 1), true},
        {"Empty", "Text_", "none", "none", true},
        {"FULL", "TEXT_", "none", "text", false},
        {"Full", "Whole_", null, 70000, false},
        {"Full", "Flag_", null, true, false},
        {"Full", "Money_", null, 4.25, false},
        {"Full", "Day_", null, QDate(2026, 1, 2), false},
        {"Full", "Memo_", "no memo", "no memo", true},   // memo columns are not cached
        {"Full", "Kind", "no field", "no field", true},
        {"Missing", "Text_", "no row", "no row", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "." + c.field);
        const QVariant value = kinds->GetFieldValue(c.key, c.field, c.fallback);
        EXPECT_EQ(value, c.expected) << value.toString().toStdString();
        if (c.exactType) {
            EXPECT_EQ(value.typeId(), c.expected.typeId()) << value.typeName();
        }
    }
    EXPECT_FALSE(kinds->FieldNames().contains("memo_"));
    // Ten columns are defined and the memo is left out, which leaves nine.
    EXPECT_EQ(kinds->FieldNames().size(), 9);
}

TEST_P(CacheServer, UserTablesShareTheLookupsTable)
{
    // "Red" stands under both table3 and table4, so a cache that ignored the table column would
    // list it twice or give the wrong description. The closing 1 marks "blue" as inactive.
    appendRows(tblLookups, {
                               {"table3", "Red", "Warm", 1, QVariant(), 0},
                               {"table3", "blue", "Cold", 2, QVariant(), 1},
                               {"table4", "Red", "Other table", 1, QVariant(), 0},
                               {"table10", "Green", "Tenth", 1, QVariant(), 0},
                           });
    TQuorTableCache* table3 = a_->cache.GetTableCache(QStringLiteral("Table3"));
    EXPECT_EQ(table3->PhysicalName(), tblLookups);
    EXPECT_TRUE(table3->InShared());
    EXPECT_FALSE(a_->cache.GetTableCache(QStringLiteral("Status"))->InShared());

    // Table1 has no rows although table10 does, which shows that the table name is matched whole
    // and not as a prefix. "blue" is listed under mode -1, yet its description falls back to the
    // default because the row is inactive.
    const struct { const char* table; QStringList keys; const char* key; QVariant description; } cases[] = {
        {"Table3", {"blue", "Red"}, "RED", "Warm"},
        {"table3", {"blue", "Red"}, "blue", "inactive"},
        {"TABLE4", {"Red"}, "red", "Other table"},
        {"Table10", {"Green"}, "green", "Tenth"},
        {"Table1", {}, "green", "inactive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        TQuorTableCache* cache = a_->cache.GetTableCache(c.table);
        QStringList keys;
        cache->FillList(keys, -1);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(cache->GetFieldValue(c.key, fldDescription_, "inactive"), c.description);
        // The column that tells the tables apart is not cached; the key comes first.
        EXPECT_EQ(cache->FieldNames().value(0), fldField_.toLower());
        EXPECT_FALSE(cache->FieldNames().contains(fldTable_.toLower()));
    }
}

TEST_P(CacheServer, FailedLoadIsReportedAndTriedAgain)
{
    TQuorTableCache* missing = a_->cache.GetTableCache(QStringLiteral("NoSuchTable"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            missing->EnsureLoaded();
            ADD_FAILURE() << "a missing table loaded";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), kest::db::errc::TableNotFound);
        }
        // Loaded() is true even after a failed load, so it does not prove that rows were read. The
        // second pass shows that EnsureLoaded() still goes back to the table and throws again
        // instead of returning quietly.
        EXPECT_TRUE(missing->Loaded());
    }
}

TEST_P(CacheServer, TablePropertiesLiveInSettings)
{
    TIniMemo settings(folder_.file("KestSys.ini"));
    const QString section = TQuorLookupCache::SettingsSection;
    // An access level is stored scrambled as "table=level", and the name inside must match the
    // entry it stands under. Priority holds "status=2", so it gets the default 1, as do the
    // out-of-range 5, the non-numeric x, the text that is not hex, and Project, which has no
    // entry. Target shows that a valid 0 is kept and not mistaken for a missing value.
    settings.WriteString(section, "priority", ScrambleToHex("status=2"));   // copied from another table
    settings.WriteString(section, "company", ScrambleToHex("company=5"));
    settings.WriteString(section, "product", ScrambleToHex("product=x"));
    settings.WriteString(section, "reqtype", "not hex");
    settings.WriteString(section, "target", ScrambleToHex("target=0"));
    settings.WriteString(section, "status", ScrambleToHex("status=2"));

    TQuorLookupCache& cache = a_->cache;
    cache.SetSettings(&settings);
    const struct { const char* table; int level; } levels[] = {
        {"Status", 2}, {"Priority", 1}, {"Company", 1}, {"Product", 1}, {"ReqType", 1}, {"Target", 0}, {"Project", 1},
    };
    for (const auto& c : levels) {
        EXPECT_EQ(cache.GetTableCache(c.table)->AccessLevel(), c.level) << c.table;
    }

    // Labels and display type written by one cache are read by another.
    TQuorTableCache* project = cache.GetTableCache("Project");
    project->SetLabel("Jobs");
    project->SetFieldLabel("Job");
    // With display type 0 the cache answers with its own two labels, so these are what the second
    // cache must read back.
    project->SetDisplayType(0);
    project->SetAccessLevel(2);
    project->SaveTableSettings(settings);
    TQuorLookupCache other;
    other.SetSettings(&settings);
    TQuorTableCache* copy = other.GetTableCache("PROJECT");
    EXPECT_EQ(copy->GetTableLabel(), "Jobs");
    EXPECT_EQ(copy->GetFieldLabel(), "Job");
    EXPECT_EQ(copy->AccessLevel(), 2);

    // Display type 1: both labels follow the work-request field's label.
    TTable log;
    log.SetDatabaseName("A");
    log.SetTableName(tblLog);
    log.Open();
    log.FieldByName(fld_STATUS)->SetDisplayLabel("Stage");
    // Status already has a cache from the loop above, so registering it must update that one. The
    // "Stage" label has to come from the log field, since the label passed here is "Status".
    cache.RegisterTable("Status", "Status", fld_STATUS, &log, 1);
    EXPECT_EQ(cache.GetTableCache("status")->GetTableLabel(), "Stage");
    EXPECT_EQ(cache.GetTableCache("status")->GetFieldLabel(), "Stage");
    // Type 0 needs no field or table, and the labels passed in are used as they are.
    cache.RegisterTable("People", "User ID", QString(), nullptr, 0);
    EXPECT_EQ(cache.GetTableCache("people")->GetTableLabel(), "People");
    EXPECT_EQ(cache.GetTableCache("people")->GetFieldLabel(), "User ID");

    TLabelledCaches labels;
    // The names select tables in either case but do not set the order: PEOPLE is asked for first
    // and comes second.
    cache.FillTableLabels(labels, {"PEOPLE", "status"});
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0].first, "Stage");   // creation order: Status was made first
    EXPECT_EQ(labels[1].second, cache.FindTableCache("People"));
}

// Every CacheServer case, of this file and the others, on both drivers.
KEST_ON_EVERY_DRIVER(CacheServer);

TEST(LookupCache, TableNamesMapToTheirTables)
{
    // A cache without settings or a database is enough here, because mapping names and creating a
    // table cache read no rows.
    TQuorLookupCache cache;
    const struct { const char* name; const char* mapped; } cases[] = {
        {"Notes", "logcmt"}, {"RELATED", "logrel"}, {"attach", "logatt"}, {"Status", "Status"},
    };
    for (const auto& c : cases) {
        QString result;
        cache.MapTableName(c.name, result);
        EXPECT_EQ(result, c.mapped) << c.name;
    }
    // The map is stored in lower case, both the field side and the table side.
    cache.SetLookupMap({"Log._Owner=People"});
    EXPECT_EQ(cache.LookupMap(), QStringList{"log._owner=people"});
    // Asking whether a cache exists must not create one. GetTableCache() creates it at the first
    // request, and later requests in other spellings return the same object.
    EXPECT_FALSE(cache.HasTableCache("status"));
    TQuorTableCache* made = cache.GetTableCache("Status");
    EXPECT_EQ(cache.FindTableCache("STATUS"), made);
    EXPECT_EQ(cache.GetTableCache("status"), made);
}
