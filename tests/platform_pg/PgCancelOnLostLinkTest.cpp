// An edit cancelled while the link to the server is down: the cancel's
// re-read fails, yet the edit ends, and nothing stores the cancelled values
// once the server can be reached again.
//
// The link runs through a small loopback relay that the test cuts (every
// connection closed, new ones refused) and mends, as a network would.

#include "PgFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QRegularExpression>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kest::test {
namespace {

// Relays connections from a loopback port of its own to the server's port,
// on a thread of its own, so that the test's blocking calls pass through it.
class Relay {
public:
    explicit Relay(int serverPort) : serverPort_(serverPort)
    {
        listener_ = listenOn(0);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~Relay()
    {
        stop_ = true;
        thread_.join();
        closeAll();
    }
    int port() const { return port_; }
    // Closes every relayed connection and refuses new ones until mended.
    void cut() { setOpen(false); }
    void mend() { setOpen(true); }

private:
    static int listenOn(int port)
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    int connectToServer() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(serverPort_));
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // Asks the relay's thread for the state and waits until it is there.
    void setOpen(bool open)
    {
        wantOpen_ = open;
        while (isOpen_ != open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void closeAll()
    {
        for (const auto& [client, server] : pairs_) {
            close(client);
            close(server);
        }
        pairs_.clear();
        if (listener_ >= 0) {
            close(listener_);
            listener_ = -1;
        }
    }
    void loop()
    {
        while (!stop_) {
            if (wantOpen_ != isOpen_) {
                if (wantOpen_) {
                    listener_ = listenOn(port_);
                } else {
                    closeAll();
                }
                isOpen_ = wantOpen_.load();
            }
            std::vector<pollfd> fds;
            if (listener_ >= 0) {
                fds.push_back({listener_, POLLIN, 0});
            }
            for (const auto& [client, server] : pairs_) {
                fds.push_back({client, POLLIN, 0});
                fds.push_back({server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 10) <= 0) {
                continue;
            }
            // fds holds the listener (when listening), then each pair's two ends.
            size_t at = listener_ >= 0 ? 1 : 0;
            std::vector<std::pair<int, int>> kept;
            for (const auto& [client, server] : pairs_) {
                if (pass(fds[at], client, server) && pass(fds[at + 1], server, client)) {
                    kept.push_back({client, server});
                } else {
                    close(client);
                    close(server);
                }
                at += 2;
            }
            if (listener_ >= 0 && (fds[0].revents & POLLIN) != 0) {
                const int client = accept(listener_, nullptr, nullptr);
                const int server = client >= 0 ? connectToServer() : -1;
                if (server >= 0) {
                    kept.push_back({client, server});
                } else if (client >= 0) {
                    close(client);
                }
            }
            pairs_ = kept;
        }
    }
    // Copies what arrived on from to to; false when either end has gone.
    static bool pass(const pollfd& p, int from, int to)
    {
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            return true;
        }
        char buf[16384];
        const ssize_t n = read(from, buf, sizeof buf);
        if (n <= 0) {
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buf + done, size_t(n - done));
            if (w <= 0) {
                return false;
            }
            done += w;
        }
        return true;
    }

    int serverPort_;
    int port_ = 0;
    int listener_ = -1;
    std::vector<std::pair<int, int>> pairs_;
    std::atomic<bool> wantOpen_{true};
    std::atomic<bool> isOpen_{true};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

int serverPort()
{
    const auto m = QRegularExpression(QStringLiteral("port=(\\d+)")).match(qEnvironmentVariable("KEST_TEST_PG"));
    return m.captured(1).toInt();
}

class PgCancelOnLostLink : public PgFixture {};

TEST_F(PgCancelOnLostLink, FailedCancelStillEndsTheEditAndNothingPostsItLater)
{
    auto direct = database(QStringLiteral("Direct"));
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Direct"));
        t.SetTableName(QStringLiteral("Items"));
        t.FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0, true);
        t.FieldDefs().Add(QStringLiteral("Qty"), ftInteger);
        t.IndexDefs().Add(QString(), QStringLiteral("ID"), TIndexOptions() | ixPrimary);
        t.CreateTable();
        t.Open();
        for (int id = 1; id <= 3; ++id) {
            t.Append();
            t.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(id * 10);
            t.Post();
        }
    }

    Relay relay(serverPort());
    auto relayed = database(QStringLiteral("Relayed"), {QStringLiteral("PORT=%1").arg(relay.port())});
    TTable t;
    t.SetDatabaseName(QStringLiteral("Relayed"));
    t.SetTableName(QStringLiteral("Items"));
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("ID"), 2, {}));
    t.Edit();
    t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(999);

    relay.cut();
    EXPECT_EQ(engineCode([&] { t.Cancel(); }), db::errc::IOError);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Qty"))->AsInteger(), 20);

    // Once the server can be reached again, a refresh and moves reconnect
    // and store nothing.
    relay.mend();
    t.Refresh();
    t.Next();
    t.Prior();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Qty"))->AsInteger(), 20);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Qty FROM Items WHERE ID = 2")).toInt(), 20);

    // No lock of the lost link is left: another program edits the record.
    TTable theirs;
    theirs.SetDatabaseName(QStringLiteral("Direct"));
    theirs.SetTableName(QStringLiteral("Items"));
    theirs.Open();
    ASSERT_TRUE(theirs.Locate(QStringLiteral("ID"), 2, {}));
    theirs.Edit();
    theirs.Cancel();
}

} // namespace
} // namespace kest::test
