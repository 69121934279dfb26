/*
 * Turns the connection words of one environment variable into the forms its users need: single
 * values, driver parameter lines, or a direct connection. Each route adds the patient timeouts, so
 * a new way to connect should do so too. The variable is read afresh on each call.
 */
#include "TestServer.h"

#include "platform/db/Database.h"
#include "platform/pg/PgDriver.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace kest::test {

QString testServer()
{
    return qEnvironmentVariable("KEST_TEST_PG");
}

QString testServerParam(const QString& key)
{
    // The key must start the text or follow a space, so "port" does not match inside "support=1";
    // from "host=db port=5433" it yields 5433.
    const auto m = QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(testServer());
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList patientLinkParams()
{
    return {QStringLiteral("CONNECT TIMEOUT=%1").arg(kPatientSeconds),
            QStringLiteral("REPLY TIMEOUT=%1").arg(kPatientSeconds)};
}

QList<QPair<QString, QString>> patientLinkSettings()
{
    return {{QStringLiteral("ConnectTimeout"), QString::number(kPatientSeconds)},
            {QStringLiteral("ReplyTimeout"), QString::number(kPatientSeconds)}};
}

QStringList testServerParams(const QString& words)
{
    QStringList params;
    // The words are plain "key=value" ones.
    for (const QString& part : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only the key is put in capitals, and the value is all that follows the first "=":
        // "options=a=b" becomes "OPTIONS=a=b".
        params << part.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') + part.section(QLatin1Char('='), 1);
    }
    return params + patientLinkParams();
}

void pointAtTestServer(TDatabase& db, const QString& schema)
{
    // Registered before the driver is chosen by name.
    db::pg::registerDriver();
    db.SetDriverName(QStringLiteral("POSTGRESQL"));
    db.Params() << testServerParams() << QStringLiteral("SCHEMA=") + schema;
}

std::unique_ptr<db::PgConnection> connectToTestServer(const QString& extra)
{
    db::pg::Liveness patient;
    patient.connectTimeout = kPatientSeconds;
    patient.replyTimeout = kPatientSeconds;
    const QString words = extra.isEmpty() ? testServer() : testServer() + u' ' + extra;
    return std::make_unique<db::PgConnection>(db::pg::ConnectionSettings{words, QString(), patient});
}

bool waitOnTestServer(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The condition is asked before the time is checked, so it is tried at least once, and a
        // call to done that is itself slow is not cut short.
        if (clock.elapsed() > kPatientSeconds * 1000) {
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

} // namespace kest::test
