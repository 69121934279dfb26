/*
 * Looks parameters up by name, ignoring case, and rebuilds their list when the SQL's names change.
 */
#include "Params.h"

#include "DBErrors.h"

TParam* TParams::FindParam(const QString& name)
{
    for (TParam& p : items_) {
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0) {
            return &p;
        }
    }
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name)
{
    TParam* p = FindParam(name);
    if (p == nullptr) {
        DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    }
    return *p;
}

void TParams::setNames(const QStringList& names)
{
    // Built aside, since FindParam still needs the old items_ for their values. The names a, B, A
    // give two parameters, a and B.
    QList<TParam> next;
    for (const QString& n : names) {
        bool seen = false;
        for (const TParam& p : next) {
            seen = seen || p.Name().compare(n, Qt::CaseInsensitive) == 0;
        }
        if (seen) {
            continue;
        }
        TParam* old = FindParam(n);
        next.append(old != nullptr ? *old : TParam(n));
    }
    items_ = next;
}
