#pragma once
// Another program on the test's database, run from the peer helper
// (kest_db_peer): started with arguments, talked to line by line.

#include <QByteArray>
#include <QElapsedTimer>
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
        if (!process_.waitForStarted(5000)) {
            ADD_FAILURE() << "peer did not start";
        }
    }
    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.closeWriteChannel();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    // Waits for the peer to print that line; false when it ends first or
    // the line does not come within Msecs.
    bool expect(const QByteArray& line, int Msecs = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < Msecs) {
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
        return false;
    }
    // The next line the peer prints (trimmed); empty when none comes in time.
    QByteArray nextLine()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            if (process_.canReadLine()) {
                return process_.readLine().trimmed();
            }
            if (process_.state() == QProcess::NotRunning) {
                ADD_FAILURE() << "peer ended: " << process_.readAllStandardError().toStdString();
                return {};
            }
            process_.waitForReadyRead(100);
        }
        return {};
    }
    void send(const QByteArray& line) { process_.write(line + '\n'); }
    void killHard()
    {
        process_.kill(); // SIGKILL: no destructor, no clean-up
        process_.waitForFinished(5000);
    }
    int finish()
    {
        process_.closeWriteChannel();
        // Generous: eight writers on a loaded machine take a while.
        if (!process_.waitForFinished(120000)) {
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
