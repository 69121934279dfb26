/*
 * Turns a mail message into an envelope plus MIME bytes and carries them to an SMTP server with
 * libcurl. TSmtpClient::Send fills an SmtpRequest and hands it to SmtpSend, which picks the
 * installed sender or CurlSmtpSend. On the application's thread CurlSmtpSend runs runCurl on a
 * worker and polls it between rounds of event processing; elsewhere it calls runCurl directly. The
 * libcurl callbacks and the polling loop meet in one Transfer, which carries the upload position,
 * the percentage, the cancel flag and the last lines of the dialogue. runCurl then reads those
 * lines to turn libcurl's code into an SmtpResult.
 */
#include "SmtpClient.h"

#include "MimeBuilder.h"
#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <chrono>
#include <curl/curl.h>
#include <future>
#include <mutex>
#include <thread>

namespace kest::mail {

namespace {

SmtpSender& senderFn()
{
    static SmtpSender f;
    return f;
}

void resetSender() { senderFn() = nullptr; }

// What the worker thread shares with the callbacks.
struct Transfer {
    // Borrowed from the request, which must outlive the transfer.
    const QByteArray* data = nullptr;
    qsizetype offset = 0;
    std::shared_ptr<std::atomic_bool> cancel;
    // Atomic because the worker writes it in progress while CurlSmtpSend polls it without taking
    // the lock.
    std::atomic_int percent{0};
    std::mutex lock;
    QString lastReply;        // the server's last reply, but to QUIT
    QString lastCommand;
    QString lastRecipient;    // the address of the last RCPT TO sent
};

// Hands libcurl the next piece of the message. With 10 bytes left and room for 16 it copies 10,
// and the following call returns 0, which libcurl takes as the end of the upload.
size_t readData(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = t->data->size() - t->offset;
    const qsizetype n = std::min(room, left);
    std::memcpy(buffer, t->data->constData() + t->offset, size_t(n));
    t->offset += n;
    return size_t(n);
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* t = static_cast<Transfer*>(user);
    // The total is 0 until the upload size is known, so this also prevents a division by zero.
    // 5,000 of 20,000 bytes gives 25.
    if (ultotal > 0) {
        t->percent = int(ulnow * 100 / ultotal);
    }
    // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which runCurl reports as
    // Cancelled.
    return t->cancel && *t->cancel ? 1 : 0;
}

int debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const QString text = QString::fromUtf8(data, qsizetype(size)).trimmed();
    std::lock_guard guard(t->lock);
    if (type == CURLINFO_HEADER_IN) {
        // The farewell after a failure would hide the reply that explains it.
        if (!t->lastCommand.startsWith(QLatin1String("QUIT"), Qt::CaseInsensitive)) {
            t->lastReply = text;
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        t->lastCommand = text;
    }
    if (type == CURLINFO_HEADER_OUT && text.startsWith(QLatin1String("RCPT TO:"), Qt::CaseInsensitive)) {
        // The prefix is 8 characters long, so "RCPT TO:<a@b>" leaves "<a@b>", and the address is
        // kept as "a@b".
        QString address = text.mid(8).trimmed();
        if (address.startsWith(u'<') && address.endsWith(u'>')) {
            address = address.mid(1, address.size() - 2);
        }
        t->lastRecipient = address;
    }
    return 0;
}

// Host names, IPv4 and bracketed IPv6 addresses, with an optional port:
// nothing that could change the URL's meaning.
bool validServer(const QString& server)
{
    static const QRegularExpression re(QStringLiteral(R"(^([A-Za-z0-9.\-]+|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$)"));
    return re.match(server).hasMatch();
}

QByteArray angle(const QString& address)
{
    return "<" + address.toUtf8() + ">";
}

void ensureGlobalInit()
{
    // Global initialisation must happen once before any handle is made, even when several threads
    // send at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

SmtpResult runCurl(const SmtpRequest& request, Transfer& t)
{
    SmtpResult result;
    QString server = request.Server.trimmed();
    if (!validServer(server)) {
        result.Message = QStringLiteral("The mail server \"%1\" is not a valid host name.").arg(server);
        return result;
    }
    // A colon alone does not prove a port, since a bracketed IPv6 address has colons too. "mail"
    // becomes "mail:25" and "[::1]" becomes "[::1]:25", while "[::1]:587" stays as it is.
    if (!server.contains(u':') || server.endsWith(u']')) {
        server += QStringLiteral(":25");
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.Message = QStringLiteral("The mail transfer could not be started.");
        return result;
    }
    const QByteArray url = "smtp://" + server.toUtf8();
    const QByteArray from = angle(request.From);
    curl_slist* rcpt = nullptr;
    for (const QString& r : request.Recipients) {
        // libcurl copies the string into the list, so the temporary from angle may go; the list
        // itself must last until the transfer is over.
        rcpt = curl_slist_append(rcpt, angle(r).constData());
    }
    char errors[CURL_ERROR_SIZE] = {0};
    // At least one second: libcurl reads 0 as its own default for connecting and as no limit for
    // the low-speed check.
    const long timeout = std::max(1, request.TimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.Data.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readData);
    curl_easy_setopt(curl, CURLOPT_READDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    // Keeps libcurl from using signals for time-outs, which do not suit a transfer on a worker
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A server that takes the data but stops reading is stalled as well.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    // Plain SMTP unless the server offers STARTTLS.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    // Taken only after the cleanup, because closing the connection may still run debug, which
    // locks this same non-recursive mutex.
    std::lock_guard guard(t.lock);
    result.ServerReply = t.lastReply;
    if (code == CURLE_OK) {
        result.Status = SmtpResult::Sent;
        result.ServerReply.clear();
        return result;
    }
    const QString detail = errors[0] ? QString::fromUtf8(errors) : QString::fromUtf8(curl_easy_strerror(code));
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.Status = SmtpResult::Cancelled;
        result.Message = QStringLiteral("Operation has been canceled");
        return result;
    }
    // libcurl's error text is what tells a refused recipient from other failures. The last RCPT TO
    // sent is then the one the server answered.
    if (detail.startsWith(QLatin1String("RCPT failed"))) {
        result.Status = SmtpResult::Rejected;
        result.RejectedAddress = t.lastRecipient;
        result.Message = detail;
        return result;
    }
    result.Status = SmtpResult::Failed;
    result.Message = detail;
    // After a time-out the last reply belongs to an earlier step and would not explain the
    // failure, so it is dropped.
    if (!result.ServerReply.isEmpty() && code != CURLE_OPERATION_TIMEDOUT) {
        result.Message += QStringLiteral(" (") + result.ServerReply + u')';
    } else {
        result.ServerReply.clear();
    }
    return result;
}

} // namespace

SmtpResult CurlSmtpSend(const SmtpRequest& Request)
{
    ensureGlobalInit();
    auto t = std::make_shared<Transfer>();
    t->data = &Request.Data;
    t->cancel = Request.CancelFlag;
    // Without an event loop to keep turning, the dialogue runs right here.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return runCurl(Request, *t);
    }
    // Request is captured by reference, so this function must not return before the worker has
    // been joined.
    std::packaged_task<SmtpResult()> task([&Request, t] { return runCurl(Request, *t); });
    std::future<SmtpResult> done = task.get_future();
    std::thread worker(std::move(task));
    // Starts below any percentage, so that 0 is reported too.
    int shown = -1;
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (Request.OnProgress && t->percent != shown) {
            shown = t->percent;
            Request.OnProgress(shown);
        }
    }
    worker.join();
    SmtpResult result = done.get();
    // The worker may finish between two polls; a successful send still ends its progress at 100.
    if (result.ok() && Request.OnProgress && shown != 100) {
        Request.OnProgress(100);
    }
    return result;
}

SmtpResult SmtpSend(const SmtpRequest& Request)
{
    // An empty function counts as no replacement, which is how resetSender brings libcurl back.
    return senderFn() ? senderFn()(Request) : CurlSmtpSend(Request);
}

void setSmtpSender(SmtpSender Sender)
{
    kest::addSeamReset(resetSender);
    senderFn() = std::move(Sender);
}

TSmtpClient::TSmtpClient() : cancel_(std::make_shared<std::atomic_bool>(false)) {}

SmtpResult TSmtpClient::Send(const TMailMessage& Message)
{
    SmtpRequest request;
    request.Server = Server;
    request.TimeoutSeconds = Timeout;
    request.From = HeaderText(Message.SenderAddress).trimmed();
    // Said before any connection is made: a server may take an empty
    // sender, but the receiver could not answer the mail.
    if (request.From.isEmpty()) {
        SmtpResult result;
        result.Message = QStringLiteral("The mail has no sender address.");
        return result;
    }
    for (const QString& r : Message.Envelope()) {
        const QString a = HeaderText(r).trimmed();
        if (!a.isEmpty()) {
            request.Recipients << a;
        }
    }
    // Built before busy_ is set, so an exception from here leaves the client idle.
    request.Data = BuildMimeMessage(Message);
    request.CancelFlag = cancel_;
    request.OnProgress = OnProgress;
    *cancel_ = false;
    busy_ = true;
    // Clears busy_ on every way out of Send, an exception from the sender or an event handler
    // included.
    struct BusyEnd {
        bool& busy;
        ~BusyEnd() { busy = false; }
    } end{busy_};
    return SmtpSend(request);
}

void TSmtpClient::Cancel()
{
    *cancel_ = true;
}

} // namespace kest::mail
