#pragma once
// The test run's PostgreSQL server (KEST_TEST_PG) as every test reaches it.
// A server on a machine whose cores are busy is slow, never dead: every
// link a test makes to it waits patiently to connect and for each reply,
// so that only a case about a timeout sees a short one (its own, given
// after these, wins).

#include "platform/pg/PgConnection.h"
#include "tests/support/Patience.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDatabase;

namespace kest::test {

// The test server's connection words (KEST_TEST_PG); empty when there is none.
QString testServer();
// One of those words' value ("host", "port", "user"); empty when missing.
QString testServerParam(const QString& key);
// The driver's parameter lines of the patient timeouts.
QStringList patientLinkParams();
// The same as the keys of a settings file's driver section.
QList<QPair<QString, QString>> patientLinkSettings();
// The driver's parameter lines for the words ("key=value ...", the test
// server's by default), then the patient timeouts.
QStringList testServerParams(const QString& words = testServer());
// Adds the driver name, the test server's parameters and the schema to db
// (not yet open).
void pointAtTestServer(TDatabase& db, const QString& schema);
// A direct connection to the test server, Extra ("key=value ...") added to
// its words.
std::unique_ptr<db::PgConnection> connectToTestServer(const QString& extra = QString());
// Asks Done every few milliseconds until it holds, for what the server does
// a moment after a call returns (a terminated session going away); false
// when it still does not hold after the patient time.
bool waitOnTestServer(const std::function<bool()>& done);

} // namespace kest::test
