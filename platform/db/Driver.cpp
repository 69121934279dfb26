#include "Driver.h"

#include "DBErrors.h"

#include <QRegularExpression>

namespace kest::db {

RunResult run(Connection& c, const QString& sql, const QVariantList& values)
{
    RunResult r;
    r.stmt = c.prepare(sql);
    for (int i = 0; i < values.size(); ++i) {
        r.stmt->bind(i, values[i]);
    }
    r.row = r.stmt->step();
    return r;
}

QString checkedName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch()) {
        throw EDBEngineError(errc::InvalidName, QStringLiteral("Invalid name: '%1'").arg(name));
    }
    return name;
}

} // namespace kest::db
