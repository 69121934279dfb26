// A tab of one's own requests in a tab profile: each user who logs in sees
// his own requests in it, and saving the profile stores no user, so the next
// user still sees his own.

#include "JourneyClient.h"

#include "controls/tabs/QuorTabControl.h"
#include "data/settings/IniMemo.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace kest::test {
namespace {

const QString OwnTab = QStringLiteral("Tab3");

// The default profile's third tab: the requests on the owner index, with
// the range line a saved own-requests tab has ("<owner field>==").
void addOwnRequestsTab(JourneyClient& client)
{
    JourneyClient::inColumnNames([&] {
        TIniMemo profile(QDir(client.fixture().serverDir()).filePath(kest::tools::TabProfileFile));
        profile.WriteString(OwnTab + QStringLiteral(":Table"), QStringLiteral("TableName"), tblLog);
        profile.WriteString(OwnTab + QStringLiteral(":Table"), QStringLiteral("IndexName"), idx_OWNER_IDX);
        profile.WriteString(OwnTab + QStringLiteral(":Table"), QStringLiteral("Range"), QStringLiteral("1"));
        profile.WriteString(OwnTab + QStringLiteral(":Range"), fld_OWNER, QStringLiteral("="));
        profile.WriteString(QStringLiteral("Tabs"), OwnTab, QStringLiteral("My Requests"));
        profile.WriteString(QStringLiteral("Tabs"), OwnTab + QStringLiteral(".Position"), QStringLiteral("2"));
        profile.WriteString(QStringLiteral("Tabs"), QStringLiteral("Count"), QStringLiteral("3"));
    });
}

QStringList sorted(QStringList ids)
{
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return ids;
}

// The IDs of User's requests, by the database.
QStringList ownedBy(JourneyClient& client, const QString& user)
{
    return sorted(client.column([] { return QStringLiteral("select %1 from %2 where %3 = :user").arg(fld_ID, tblLog, fld_OWNER); },
                                {{QStringLiteral("user"), user}}));
}

// What the own tab shows the logged-in user.
QStringList ownTabRows(TPevForm& main)
{
    clickTab(*main.NoteBook, main.NoteBook->GetTabRect(2));
    EXPECT_EQ(main.NoteBook->TabIndex(), 2);
    return sorted(shownColumn(*main.Grid, fld_ID));
}

TEST(OwnRequests, EachUserSeesHisOwnRequestsAndASavedProfileKeepsNoUser)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    for (const auto& [id, owner] : {std::pair{1, "TESTER"}, {3, "TESTER"}, {8, "TESTER"}, {2, "PEER"}, {5, "PEER"}}) {
        client.exec([] { return QStringLiteral("update %1 set %2 = :owner where %3 = :id").arg(tblLog, fld_OWNER, fld_ID); },
                    {{QStringLiteral("owner"), QString::fromLatin1(owner)}, {QStringLiteral("id"), id}});
    }
    // TESTER keeps his tabs in a file of his own, a copy of the site's
    // profile; PEER reads the site's.
    addOwnRequestsTab(client);
    const QString testersFile = QDir(client.fixture().folder()).filePath(QStringLiteral("tester.qkp"));
    ASSERT_TRUE(QFile::copy(QDir(client.fixture().serverDir()).filePath(kest::tools::TabProfileFile), testersFile));
    client.exec([] { return QStringLiteral("update %1 set %2 = 3, %3 = :file where %4 = 'TESTER'")
                         .arg(tblPeople, fld_Profile_Type, fld_Profile, fld_Name); },
                {{QStringLiteral("file"), testersFile}});
    const QStringList testers = ownedBy(client, QStringLiteral("TESTER"));
    const QStringList peers = ownedBy(client, QStringLiteral("PEER"));
    ASSERT_EQ(testers.size(), 3);
    ASSERT_EQ(peers.size(), 2);

    TPevForm* main = client.start(QStringLiteral("TESTER"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ownTabRows(*main), testers);

    // A sort changes the tab; saving writes TESTER's file.
    clickHeader(*main->Grid, fld_Title);
    ASSERT_TRUE(main->SaveTabSettings1->isEnabled());
    main->SaveTabSettings1->trigger();
    QApplication::processEvents();
    {
        TIniMemo saved(testersFile);
        QStringList sorts;
        saved.ReadSection(OwnTab + QStringLiteral(":Sorts"), sorts);
        EXPECT_EQ(sorts, QStringList{fld_Title}) << "the file holds the tab as saved";
        EXPECT_EQ(saved.ReadString(OwnTab + QStringLiteral(":Range"), fld_OWNER, QStringLiteral("missing")),
                  QStringLiteral("="))
            << "the saved range names no user";
    }
    client.stop();

    main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ownTabRows(*main), peers);
}

} // namespace
} // namespace kest::test
