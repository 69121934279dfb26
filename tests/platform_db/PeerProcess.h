#pragma once
// Another program on the test's database, run from the peer helper
// (kest_db_peer): started with arguments, talked to line by line.

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace kest::test {

// A second program run from the peer helper.
class Peer {
public:
    explicit Peer(const QStringList& args)
    {
        process_.start(QStringLiteral(KEST_DB_PEER), args);
        if (!process_.waitForStarted(-1)) {
            ADD_FAILURE() << "peer did not start";
        }
    }
    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            process_.waitForFinished(-1);
        }
    }
    // Waits for the peer to print that line; false when it ends first. A
    // line that never comes leaves the test to its time limit.
    bool expect(const QByteArray& line)
    {
        for (;;) {
            while (process_.canReadLine()) {
                if (process_.readLine().trimmed() == line) {
                    return true;
                }
            }
            if (process_.state() == QProcess::NotRunning) {
                ADD_FAILURE() << "peer ended: " << process_.readAllStandardError().toStdString();
                return false;
            }
            process_.waitForReadyRead(100);
        }
    }
    // The next line the peer prints (trimmed); empty when it ends first.
    QByteArray nextLine()
    {
        for (;;) {
            if (process_.canReadLine()) {
                return process_.readLine().trimmed();
            }
            if (process_.state() == QProcess::NotRunning) {
                ADD_FAILURE() << "peer ended: " << process_.readAllStandardError().toStdString();
                return {};
            }
            process_.waitForReadyRead(100);
        }
    }
    void send(const QByteArray& line) { process_.write(line + '\n'); }
    void killHard()
    {
        process_.kill(); // SIGKILL: no destructor, no clean-up
        process_.waitForFinished(-1);
    }
    int finish()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(-1)) {
            ADD_FAILURE() << "peer did not finish";
            return -1;
        }
        return process_.exitCode();
    }
    QByteArray errors() { return process_.readAllStandardError(); }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
};

} // namespace kest::test
