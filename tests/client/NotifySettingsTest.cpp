// Reloading the notification rules with every active person's own choices,
// over a real People table and a real settings file.

#include "client/app/NotifySettings.h"
#include "data/routines/QuorNotify.h"
#include "data/routines/QuorNotifyList.h"
#include "tests/data/AppUtilsFixture.h"

#include <QFile>

namespace {

using kest::test::AppUtilsFixture;

class ReloadNotificationsTest : public AppUtilsFixture {
protected:
    ReloadNotificationsTest()
    {
        const QString file = folder_.file("KestSys.ini");
        QFile(file).open(QIODevice::WriteOnly);
        programState().SystemSettings = std::make_unique<TIniMemo>(file);
        // Two rules, as the options dialog stores them, and their stamp.
        TQuorNotifications stored;
        stored.Add()->ID = "r1";
        stored.Add()->ID = "r2";
        stored.SaveToIni(*programState().SystemSettings);
        stored.BumpUpdated(*programState().SystemSettings);

        notify_.CommonNotify = &rules_;
        notifyState().Notifications = &rules_;
        notifyState().NotifyList = &notify_;
        people_.SetDatabaseName("Main");
        people_.SetTableName(tblPeople);
        // As the program's own People table, it reads the person's settings.
        people_.PrivateColumns = true;
        programState().LoginInfo.PeopleTable = &people_;
    }
    ~ReloadNotificationsTest() override
    {
        people_.SetActive(false);
        programState().LoginInfo.PeopleTable = nullptr;
        notifyState().Notifications = nullptr;
        notifyState().NotifyList = nullptr;
        programState().SystemSettings.reset();
    }
    void person(const QString& id, int profileType, const QString& settings, int inactive = 0)
    {
        // A small integer field: bit 15 is its sign bit.
        add(tblPeople, {{fld_Name, id}, {fld_Profile_Type, int(qint16(profileType))}, {fld_Settings, settings},
                        {fld_Inactive, inactive}});
    }
    QStringList excluded(int rule) const { return rules_.GetItem(rule)->Excluded; }

    TQuorNotifications rules_;
    TQuorNotifyList notify_;
    TFilterTable people_;
};

TEST_F(ReloadNotificationsTest, EachActivePersonsOwnChoicesExcludeThemFromRules)
{
    const int personal = 0x8000;
    person("Ann", personal | 1, "[Notify]\nr1=1\n");             // switched r1 off
    person("bob", personal | 2, "[Notify]\nActive=0\nr1=0\n");  // switched everything off
    person("carl", 1, "[Notify]\nActive=0\n");                    // no choices of his own: memo ignored
    person("dora", personal, "");                                     // choices, but none made
    person("ed", personal, "[Notify]\nActive=0\n", 1);            // retired: not read
    people_.SetActive(true);

    ReloadNotifications();
    ASSERT_EQ(rules_.GetCount(), 2);
    EXPECT_EQ(excluded(0), (QStringList{"ann", "bob"}));
    EXPECT_EQ(excluded(1), (QStringList{"bob"}));
    EXPECT_NE(rules_.Updated, 0);
}

TEST_F(ReloadNotificationsTest, NothingHappensUntilTheStampMoves)
{
    person("ann", 0x8000, "[Notify]\nr2=1\n");
    people_.SetActive(true);
    ReloadNotifications();
    EXPECT_EQ(excluded(1), QStringList{"ann"});
    TQuorNotify* before = rules_.GetItem(1);

    // Unchanged stamp: the rules in memory stay as they are.
    before->Excluded.clear();
    ReloadNotifications();
    EXPECT_EQ(rules_.GetItem(1), before);
    EXPECT_TRUE(excluded(1).isEmpty());

    // Another client saves the rules: loaded again, and the last send's
    // matches (pointers to the old rules) are dropped with them.
    notify_.Matches = {before};
    notify_.Addressed = {"ann@example.org"};
    TQuorNotifications other;
    other.BumpUpdated(*programState().SystemSettings);
    ReloadNotifications();
    EXPECT_EQ(excluded(1), QStringList{"ann"});
    EXPECT_TRUE(notify_.Matches.isEmpty());
    EXPECT_TRUE(notify_.Addressed.isEmpty());
}

TEST_F(ReloadNotificationsTest, APersonLoadedAgainReplacesTheirEarlierExclusions)
{
    person("ann", 0x8000, "[Notify]\nActive=0\n");
    people_.SetActive(true);
    ReloadNotifications();
    EXPECT_EQ(excluded(0), QStringList{"ann"});
    // Ann turns her notices on again: her record read again leaves no trace.
    people_.First();
    people_.Edit();
    people_.FieldByName(fld_Settings)->SetAsString("[Notify]\nActive=1\n");
    people_.Post();
    LoadUserNotifySettings(*people_.FieldByName(fld_Profile_Type), *people_.FieldByName(fld_Settings));
    EXPECT_TRUE(excluded(0).isEmpty());
    EXPECT_TRUE(excluded(1).isEmpty());
}

TEST_F(ReloadNotificationsTest, BeforeTheLogInItIsAnError)
{
    programState().LoginInfo.PeopleTable = nullptr;
    EXPECT_THROW(ReloadNotifications(), ELogicError);
}

} // namespace
