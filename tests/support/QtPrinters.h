/*
 * Overloads that GoogleTest calls when a failed assertion prints its operands. They stand in the
 * global namespace because it looks PrintTo up by the argument type's own namespace, and these Qt
 * types are global.
 */
#pragma once
// Readable Qt values in test failure messages.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    }
    *os << '}';
}
inline void PrintTo(const QDateTime& d, std::ostream* os) { *os << d.toString(Qt::ISODateWithMs).toStdString(); }
// An invalid variant prints as null; one holding the int 5 prints as int:5, so equal texts of
// different types can be told apart.
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isValid() ? v.typeName() + std::string(":") + v.toString().toStdString() : std::string("null"));
}
