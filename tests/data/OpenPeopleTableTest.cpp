/*
 * The tests run OpenPeopleTable() on a real database in a temporary folder, while hooks stand in
 * for the structure check, for making the database components and for preparing a data set. The
 * check hook plays back a scripted list of answers and sets the database level each one leaves;
 * the other hooks record their calls. reset() gives the cases of the table-driven test the same
 * starting point, after which the checks, the recreated components, the lookup cache, the settings
 * sections and the visible people are compared. Program state points into the fixture, so the
 * fixture has to detach itself at the end.
 */
#include "data/services/DataSeams.h"
#include "data/routines/CheckedOpen.h"
#include "data/views/FilterTable.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/TableCreator.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>

namespace {

using kest::test::HaltRequested;

// A People table of the current structure on the main database "Main", with
// two active users and one inactive, and the client's hooks recorded.
class OpenPeople : public ::testing::Test {
protected:
    // One answer of the structure check and the level it leaves.
    struct Check {
        // What the check hook returns: NoUpgradeNeeded, Upgraded or NotUpgraded.
        int answer;
        // Written to programState().DatabaseLevel before the hook returns, so the code under test
        // sees the level as an upgrade would have left it.
        int levelAfter;
    };

    // The order matters: the database must exist before the table is made in it, and the table
    // before addPerson() opens it by name. The hooks come last, so none of this setup is recorded.
    OpenPeople()
    {
        ApplySQLFieldNames();
        LogDatabaseName = "Main";
        programState().DatabaseDir = folder_.path();
        makeMainDatabase();
        kest::createTable(*main_, kest::currentStructure(tblPeople));
        addPerson("ann", 0);
        addPerson("bob", 1);
        addPerson("cy", 0);

        people_.SetTableName(tblPeople);
        programState().LoginInfo.PeopleTable = &people_;
        programState().SystemSettings = std::make_unique<TIniMemo>(folder_.file("KestSys.ini"));
        sharedLookupCache() = std::make_unique<TQuorLookupCache>();

        kest::setDatabaseUpgradeCheckHook([this](TTable* log, TTable* logAtt, TTable& people) {
            EXPECT_EQ(log, nullptr);
            EXPECT_EQ(logAtt, nullptr);
            EXPECT_EQ(&people, &people_);
            EXPECT_EQ(people.DatabaseName(), "Main");
            // The check reads the structure through the open table.
            if (!people.Active()) {
                people.Open();
            }
            ++checks_;
            // A check beyond the script fails the test, but still gets a harmless answer, because
            // front() on an empty deque is undefined behaviour.
            if (answers_.empty()) {
                ADD_FAILURE() << "unexpected structure check";
                return int(kest::NoUpgradeNeeded);
            }
            const Check c = answers_.front();
            answers_.pop_front();
            programState().DatabaseLevel = c.levelAfter;
            return c.answer;
        });
        kest::setCreateDatabasesHook([this] {
            ++created_;
            // makeMainDatabase() destroys the old database component, so the table has to be
            // closed before this hook is called.
            EXPECT_FALSE(people_.Active()) << "the People table is still open on the old components";
            makeMainDatabase();
            return main_.get();
        });
        kest::setPrepareDataSetHook([this](TDataSet& ds) { prepared_.append(&ds); });
    }
    ~OpenPeople() override
    {
        // The table is closed while its database component still exists. After that the program
        // state must let go of people_, which ends with the fixture.
        people_.Close();
        programState().LoginInfo.PeopleTable = nullptr;
        programState().SystemSettings.reset();
        sharedLookupCache().reset();
        programState().DatabaseLevel = 0;
    }

    void makeMainDatabase()
    {
        // Destroys the old component before the next one is constructed, so that the two do not
        // exist side by side.
        main_.reset();
        main_ = std::make_unique<TDatabase>();
        main_->SetDatabaseName("Main");
        main_->SetDirectory(folder_.path());
        // Made by the first call; later calls are the program making its
        // components again on the same database.
        if (made_) {
            main_->Open();
        } else {
            // Creating is for the first call alone. The folder keeps the database, with the three
            // people in it, when the component is replaced.
            main_->CreateDatabase(kest::db::JournalMode::WriteAhead);
            made_ = true;
        }
    }
    void addPerson(const QString& id, int inactive)
    {
        TTable t;
        t.SetDatabaseName("Main");
        t.SetTableName(tblPeople);
        t.Open();
        t.Append();
        t.FieldByName(fld_Name)->SetValue(id);
        t.FieldByName(fld_Inactive)->SetValue(inactive);
        t.Post();
    }
    // Back to a closed People table on another database, sections "Log",
    // "Lookups" and "Other" in the settings, nothing recorded.
    void reset(int level, std::deque<Check> answers)
    {
        people_.Close();   // ends the range too
        people_.SetIndexName(QString());
        // A wrong database name to begin with, so that finding "Main" later shows that the code
        // under test set it.
        people_.SetDatabaseName("Elsewhere");
        people_.BeforeOpen = nullptr;
        programState().DatabaseLevel = level;
        answers_ = std::move(answers);
        checks_ = 0;
        created_ = 0;
        prepared_.clear();
        // With no database at the start, the cache shows afterwards whether it was moved to the
        // new components.
        sharedLookupCache()->SetDatabase(nullptr);
        // Written again for each case, since a case that recreates the components drops "Log" and
        // "Lookups".
        for (const char* section : {"Log", "Lookups", "Other"}) {
            programState().SystemSettings->WriteString(section, "Key", "1");
        }
    }
    // Lists the sections that are left, in the fixed order of the loop and not that of the file,
    // so the result can be compared with a literal list.
    QStringList sections()
    {
        QStringList out;
        for (const char* section : {"Log", "Lookups", "Other"}) {
            if (programState().SystemSettings->FindSection(section) >= 0) {
                out.append(section);
            }
        }
        return out;
    }
    // Walks the table under whatever range is in force, so the result is what a user of the table
    // would see.
    QStringList shownPeople()
    {
        QStringList out;
        for (people_.First(); !people_.Eof(); people_.Next()) {
            out.append(people_.FieldByName(fld_Name)->AsString());
        }
        return out;
    }

    // Members are destroyed in reverse order: the table goes before the database component, and
    // that before the folder with its files.
    kest::test::TempFolder folder_;
    std::unique_ptr<TDatabase> main_;
    bool made_ = false;
    TFilterTable people_;
    std::deque<Check> answers_;
    int checks_ = 0;
    int created_ = 0;
    QList<TDataSet*> prepared_;
};

const QStringList activePeople{"ann", "cy"};
const QStringList allSections{"Log", "Lookups", "Other"};

// At level 0 the structure is checked; at 1 or 2 on entry it is not. An upgrade that leaves level
// 2 brings a second check in the same call, so {Upgraded, 2} is followed by another answer. If
// that one is a refusal, the program ends although the components were already made anew.
TEST_F(OpenPeople, StructureCheckByLevelAndAnswer)
{
    struct Case {
        const char* name;
        int level;
        std::deque<Check> answers;
        bool halts;
        bool recreated;   // database components made anew, lookup cache on them, sections dropped
    } cases[] = {
        {"level 0, nothing to do", 0, {{kest::NoUpgradeNeeded, 0}}, false, false},
        {"level 0, upgraded to 1", 0, {{kest::Upgraded, 1}}, false, true},
        {"level 0, upgrade refused", 0, {{kest::NotUpgraded, 0}}, true, false},
        {"upgraded past 1, second check finds nothing", 0, {{kest::Upgraded, 2}, {kest::NoUpgradeNeeded, 2}}, false, true},
        {"upgraded past 1, second check upgrades", 0, {{kest::Upgraded, 2}, {kest::Upgraded, 2}}, false, true},
        {"upgraded past 1, second check refused", 0, {{kest::Upgraded, 2}, {kest::NotUpgraded, 2}}, true, true},
        {"level 1: no check", 1, {}, false, false},
        {"level 2 without a check in this call: no check", 2, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(c.level, c.answers);
        // Compared with the number of calls below, this shows that the whole script was used and
        // nothing beyond it.
        const int expectedChecks = int(c.answers.size());
        if (c.halts) {
            // Must be alive during the call. The program's end then arrives here as an exception
            // that carries the exit code.
            kest::test::ExpectHalt expectHalt;
            try {
                (void)OpenPeopleTable();
                ADD_FAILURE() << "the program did not end";
            } catch (const HaltRequested& h) {
                EXPECT_EQ(h.exitCode, 1);
            }
        } else {
            EXPECT_TRUE(OpenPeopleTable());
            EXPECT_TRUE(people_.Active());
            EXPECT_EQ(people_.DatabaseName(), "Main");
            EXPECT_EQ(prepared_, QList<TDataSet*>{&people_});
            EXPECT_EQ(shownPeople(), activePeople);
        }
        EXPECT_EQ(checks_, expectedChecks);
        EXPECT_EQ(created_, c.recreated ? 1 : 0);
        // main_ is read after the call, so in a recreated case it is the new component that the
        // cache must refer to.
        EXPECT_EQ(sharedLookupCache()->Database(), c.recreated ? main_.get() : nullptr);
        EXPECT_EQ(sections(), c.recreated ? QStringList{"Other"} : allSections);
    }
}

TEST_F(OpenPeople, NoPeopleTableIsFalse)
{
    reset(0, {});
    programState().LoginInfo.PeopleTable = nullptr;
    EXPECT_FALSE(OpenPeopleTable());
    EXPECT_EQ(checks_, 0);
}

TEST_F(OpenPeople, OpenTableIsRestrictedWithoutACheck)
{
    reset(0, {});
    people_.SetDatabaseName("Main");
    people_.Open();
    // The inactive "bob" is visible first, which proves that the restriction checked below comes
    // from the call.
    ASSERT_EQ(shownPeople(), QStringList({"ann", "bob", "cy"}));

    EXPECT_TRUE(OpenPeopleTable());
    EXPECT_EQ(checks_, 0);
    // A table that is already open is restricted but not prepared a second time.
    EXPECT_TRUE(prepared_.isEmpty());
    EXPECT_EQ(shownPeople(), activePeople);
}

} // namespace
