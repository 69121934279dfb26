// Web fetches through libcurl against a loopback server: a body comes back
// whole, and every way a fetch can fail (an error answer, a refused or
// stalled connection, an oversize body, a non-web address or a redirect to
// one) gives no body, within the time-out.

#include "platform/mail/HttpClient.h"
#include "tests/support/LoopbackHttp.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using kest::mail::THttpClient;
using kest::test::LoopbackHttp;

TEST(HttpClient, FetchesIntoMemoryAndFailsWithinItsLimits)
{
    LoopbackHttp server;
    ASSERT_TRUE(server.listening());
    QByteArray picture(3000, '\0');
    for (int i = 0; i < picture.size(); ++i) {
        picture[i] = char(i * 7);
    }
    server.serve(QStringLiteral("/pic.png"), picture);
    server.serve(QStringLiteral("/big.png"), QByteArray(4096, 'x'));
    server.stall(QStringLiteral("/slow.png"));
    server.answer(QStringLiteral("/moved.png"), "HTTP/1.1 302 Found\r\nLocation: " + server.url("/pic.png").toUtf8() +
                                                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    server.answer(QStringLiteral("/tofile.png"),
                  "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Only the server that never answers meets the short time-out: a live
    // one that is slow on a busy machine must still give its answer.
    struct Case {
        const char* name;
        QString url;
        bool ok;
        bool stalls = false;
    };
    const Case cases[] = {
        {"a picture comes back byte for byte", server.url("/pic.png"), true},
        {"a redirect is followed", server.url("/moved.png"), true},
        {"an error answer", server.url("/missing.png"), false},
        {"a refused connection", QStringLiteral("http://127.0.0.1:%1/pic.png").arg(LoopbackHttp::refusedPort()), false},
        {"a server that never answers", server.url("/slow.png"), false, true},
        {"a body over the size limit", server.url("/big.png"), false},
        {"a redirect to a local file", server.url("/tofile.png"), false},
        {"a local file", QStringLiteral("file:///etc/hostname"), false},
        {"another protocol", QStringLiteral("ftp://127.0.0.1/pic.png"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THttpClient client;
        client.TimeoutSeconds = c.stalls ? 1 : 60;
        client.MaxBytes = 4000;
        QElapsedTimer clock;
        clock.start();
        const kest::mail::THttpResult got = client.Get(c.url);
        EXPECT_LT(clock.elapsed(), c.stalls ? 20000 : 60000);
        EXPECT_EQ(got.Ok, c.ok) << got.Error.toStdString();
        if (c.ok) {
            EXPECT_EQ(got.Body, picture);
        } else {
            EXPECT_TRUE(got.Body.isEmpty());
            EXPECT_FALSE(got.Error.isEmpty());
        }
    }
}
