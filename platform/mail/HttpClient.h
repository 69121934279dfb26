#pragma once
// Fetches one resource over HTTP(S) into memory through libcurl, within a
// time-out and a size limit. The fetch is synchronous for its caller but
// runs on a worker thread while the caller's event loop keeps turning, so
// a window stays painted during a slow fetch.

#include <QByteArray>
#include <QString>

namespace kest::mail {

struct THttpResult {
    bool Ok = false;
    QByteArray Body;   // with Ok: the whole body
    QString Error;     // without Ok: why not
};

class THttpClient {
public:
    int TimeoutSeconds = 120;                 // for the whole fetch, connecting included
    qint64 MaxBytes = 16 * 1024 * 1024;       // a longer body is a failure

    // GETs Url, following redirects: Ok with the body of a 2xx answer; not
    // Ok when the address is not http or https, the server cannot be
    // reached, answers with an error, is too slow or sends more than
    // MaxBytes. Touches nothing of the client after it has started, so the
    // events it lets through may even delete the client.
    THttpResult Get(const QString& Url) const;
};

} // namespace kest::mail
