/*
 * Fetches one web address into memory with libcurl, within a time and a size limit. Get checks the
 * address, puts the request in a Fetch and has runCurl do the transfer, during which writeBody
 * gathers the body in that same Fetch. Called on the application's main thread, Get moves the
 * transfer to a worker and processes events until it ends; on other threads it simply blocks.
 * Failures come back as text in Error.
 */
#include "HttpClient.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace kest::mail {

namespace {

struct Fetch {
    QByteArray url;
    long timeout = 120;
    qint64 maxBytes = 0;
    QByteArray body;
    bool tooLarge = false;
};

// Takes a chunk whole or not at all: with maxBytes 1000 and 900 bytes held, a chunk of 100 fits,
// one of 101 ends the transfer. tooLarge lets runCurl tell this stop from other write errors.
size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* f = static_cast<Fetch*>(user);
    const size_t n = size * count;
    if (f->body.size() + qint64(n) > f->maxBytes) {
        f->tooLarge = true;
        return 0;   // libcurl stops with a write error
    }
    f->body.append(data, qsizetype(n));
    return n;
}

THttpResult runCurl(Fetch& f)
{
    // Threads may arrive here together, and libcurl's global setup must be finished before any of
    // them makes a handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    THttpResult out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.Error = QStringLiteral("The transfer could not be started.");
        return out;
    }
    char errors[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, f.url.constData());
    // Only the web: a page must not make the program read local files or
    // talk other protocols, not even through a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // A status of 400 or above becomes an error, so a server's error page is not returned as the
    // body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, f.timeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, f.timeout);
    // Refuses early when the server announces a larger size. To libcurl 0 means no limit, so then
    // writeBody alone holds the limit and refuses the first byte.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(f.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK) {
        out.Ok = true;
        out.Body = f.body;
    } else if (f.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        out.Error = QStringLiteral("The picture is larger than %1 bytes.").arg(f.maxBytes);
    } else {
        out.Error = errors[0] ? QString::fromUtf8(errors) : QString::fromUtf8(curl_easy_strerror(code));
    }
    return out;
}

} // namespace

THttpResult THttpClient::Get(const QString& Url) const
{
    const QUrl url(Url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return {false, {}, QStringLiteral("Not a web address: ") + Url};
    }
    auto f = std::make_shared<Fetch>();
    f->url = url.toEncoded();
    // At least 1, as libcurl takes a timeout of 0 for none at all.
    f->timeout = std::max(1, TimeoutSeconds);
    f->maxBytes = std::max<qint64>(0, MaxBytes);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return runCurl(*f);
    }
    // The worker holds the fetch state itself: whatever the events
    // processed here do to the caller, the worker never touches it.
    std::packaged_task<THttpResult()> task([f] { return runCurl(*f); });
    std::future<THttpResult> done = task.get_future();
    std::thread worker(std::move(task));
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        // Timers and repaints go on, while user input stays queued until the transfer is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    worker.join();
    return done.get();
}

} // namespace kest::mail
