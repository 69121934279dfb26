#include "TcpRelay.h"

#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <signal.h>
#include <stdexcept>
#include <thread>

namespace kest::test {

namespace {

QString serverParam(const QString& key)
{
    const auto m = QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(QString::fromLocal8Bit(qgetenv("KEST_TEST_PG")));
    return m.hasMatch() ? m.captured(1) : QString();
}

// True once the process is in the stopped state ("T" in its stat line,
// after the parenthesised name, which may itself hold blanks).
bool stopped(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the TCP relay is gone");
    }
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line[close + 2] == 'T';
}

} // namespace

QString testServerHost()
{
    return serverParam(QStringLiteral("host"));
}

int testServerPort()
{
    return serverParam(QStringLiteral("port")).toInt();
}

TcpRelay::TcpRelay(const QString& host, int port)
{
    process_.start(QStringLiteral("python3"), {QStringLiteral(KEST_TCP_RELAY), host, QString::number(port)});
    // However long the interpreter takes to start on a busy machine: only a
    // relay that ended without its port has failed.
    if (!process_.waitForStarted(-1)) {
        throw std::runtime_error("the TCP relay did not start: " + process_.errorString().toStdString());
    }
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(-1) && process_.state() == QProcess::NotRunning) {
            throw std::runtime_error("the TCP relay ended without its port: " + process_.readAllStandardError().toStdString());
        }
    }
    port_ = process_.readLine().trimmed().toInt();
    if (port_ <= 0) {
        throw std::runtime_error("the TCP relay printed no port");
    }
}

TcpRelay::~TcpRelay()
{
    thaw();
    process_.kill();
    process_.waitForFinished(10000);
}

void TcpRelay::freeze(int maxSeconds)
{
    thaw();
    const pid_t pid = pid_t(process_.processId());
    ::kill(pid, SIGSTOP);
    // The signal is only sent: on a busy machine the relay may still pass
    // what it holds until it is scheduled again. The freeze is certain once
    // the kernel shows it stopped, and a case's short timeouts start after.
    while (!stopped(pid)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frozen_ = true;
    }
    watchdog_ = std::thread([this, maxSeconds] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!wake_.wait_for(lock, std::chrono::seconds(maxSeconds), [this] { return !frozen_; })) {
            ::kill(pid_t(process_.processId()), SIGCONT);
        }
    });
}

void TcpRelay::thaw()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frozen_ = false;
    }
    wake_.notify_all();
    if (watchdog_.joinable()) {
        watchdog_.join();
    }
    ::kill(pid_t(process_.processId()), SIGCONT);
}

} // namespace kest::test
