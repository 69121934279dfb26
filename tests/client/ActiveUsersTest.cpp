// Who is working now: the Login rows of programs that are alive, on both
// drivers, with other programs started as processes of their own.

#include "ClientServer.h"

#include "data/routines/DBIUtils.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Patience.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <iostream>

namespace kest::test {
namespace {

// Another client: logs in as args[1] on the tables at args[0] and runs
// until its standard input closes (or it is killed).
KEST_TEST_CHILD(connectedClient)
{
    kest::tools::useColumnNames();
    LogDatabaseName = QStringLiteral("KestData");
    openClientDatabase(args.at(0));
    clientState().WorkData = std::make_unique<TWorkData>();
    programState().LoginInfo.UserID = args.at(1);
    programState().LoginInfo.NetUserName = GetNetUserName();
    clientState().WorkData->ConnectUser();
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    clientState().WorkData.reset();
    clientState().MainDatabase.reset();
    return 0;
}

class ActiveUsers : public ClientServer {
protected:
    // Starts a client logged in as UserID and waits until it is connected.
    void startClient(QProcess& process, const QString& userID)
    {
        startChild(process, QStringLiteral("connectedClient"), {location_, userID});
        ASSERT_TRUE(process.waitForReadyRead(kest::test::kPatientMs)) << process.readAllStandardError().toStdString();
        ASSERT_EQ(process.readLine().trimmed(), "ready");
    }
    // The listed user IDs with their network names (without the time).
    QStringList active()
    {
        QStringList list;
        clientState().WorkData->GetActiveUsers(list);
        QStringList out;
        for (const QString& entry : list) {
            out.append(entry.section(QLatin1Char('='), 0, 1));
        }
        return out;
    }
    // The list once it settles on Expected (a server notices a lost client
    // after a moment), else the last one.
    QStringList activeSettling(const QStringList& expected)
    {
        QElapsedTimer timer;
        timer.start();
        QStringList now = active();
        while (now != expected && timer.elapsed() < 60000) {
            QThread::msleep(50);
            now = active();
        }
        return now;
    }
};

TEST_P(ActiveUsers, OnlyLiveProgramsAreListed)
{
    const QString me = GetNetUserName();
    programState().LoginInfo.UserID = QStringLiteral("ANN");
    programState().LoginInfo.NetUserName = me;
    clientState().WorkData->ConnectUser();
    // A program of another network user crashed long ago and left its row.
    addRow(tblLogin, {{fld_Net_Login, QStringLiteral("GHOST")}, {fld_Name, QStringLiteral("OLD")}});
    EXPECT_EQ(active(), QStringList({"ANN=" + me}));

    QProcess carol;
    startClient(carol, QStringLiteral("CAROL"));
    QProcess dave;
    startClient(dave, QStringLiteral("DAVE"));
    EXPECT_EQ(active(), QStringList({"ANN=" + me, "CAROL=" + me, "DAVE=" + me}));

    // DAVE's program crashes: its row stays, but it is no longer listed.
    dave.kill();
    dave.waitForFinished();
    EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = 'DAVE'").arg(fld_Name, tblLogin)), QStringList({"DAVE"}));
    EXPECT_EQ(activeSettling({"ANN=" + me, "CAROL=" + me}), QStringList({"ANN=" + me, "CAROL=" + me}));

    // CAROL's program ends normally and takes its row along.
    carol.closeWriteChannel();
    ASSERT_TRUE(carol.waitForFinished(kest::test::kPatientMs));
    EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = 'CAROL'").arg(fld_Name, tblLogin)), QStringList());
    EXPECT_EQ(activeSettling({"ANN=" + me}), QStringList({"ANN=" + me}));

    // This program without a log-in is still a live program of the database.
    clientState().WorkData->DisconnectUser(QStringLiteral("ANN"));
    EXPECT_EQ(active(), QStringList({"\?\?\?=" + me.toUpper()}));
}

TEST_P(ActiveUsers, ConnectingCountsAndKeepsTheTimeBefore)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    programState().LoginInfo.UserID = QStringLiteral("ANN");
    programState().LoginInfo.NetUserName = GetNetUserName();
    clientState().WorkData->ConnectUser();
    clock.advanceSeconds(3600);
    clientState().WorkData->ConnectUser();
    const QStringList info = rows(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6")
                                      .arg(fld_Name, fldConnected, fldConnects, fldConn_Time, fldConn_last, tblSysInfo));
    ASSERT_EQ(info.size(), 1);
    const QStringList cols = info.first().split(',');
    EXPECT_EQ(cols.mid(0, 3), QStringList({"ANN", "1", "2"}));
    EXPECT_NE(cols.at(3), cols.at(4));
    clientState().WorkData->DisconnectUser(QStringLiteral("ANN"));
    EXPECT_EQ(rows(QStringLiteral("SELECT %1, %2 FROM %3").arg(fld_Name, fldConnected, tblSysInfo)), QStringList({"ANN,0"}));
}

KEST_ON_EVERY_DRIVER(ActiveUsers);

} // namespace
} // namespace kest::test
