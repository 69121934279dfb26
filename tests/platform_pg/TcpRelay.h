#pragma once
// A relay process on loopback between a client and the test server
// (tests/support/tcp_relay.py): freezing it (SIGSTOP) freezes the path as a
// hung network or server would, while the kernel still accepts and buffers.

#include <QProcess>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kest::test {

class TcpRelay {
public:
    // Starts the relay towards host:port; throws when it does not start.
    TcpRelay(const QString& host, int port);
    // Thaws and ends the relay.
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    // The loopback port clients connect to.
    int port() const { return port_; }
    // Stops the relay; it is thawed again after at most maxSeconds, so a
    // call that would wait for it forever ends and the test can fail.
    void freeze(int maxSeconds);
    void thaw();

private:
    QProcess process_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool frozen_ = false;
    std::thread watchdog_;
};

// Host and port of the test server (KEST_TEST_PG).
QString testServerHost();
int testServerPort();

} // namespace kest::test
