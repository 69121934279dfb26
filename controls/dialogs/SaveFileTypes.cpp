#include "controls/dialogs/SaveFileTypes.h"

#include <QRegularExpression>

namespace {

// The patterns of a filter: inside its last parentheses ("Lists (*.qkl)"),
// or after "|" in the caption|patterns form.
QStringList patternsOf(const QString& Filter)
{
    QString patterns = Filter;
    if (const int bar = int(Filter.indexOf(u'|')); bar >= 0) {
        patterns = Filter.mid(bar + 1);
    } else if (const int open = int(Filter.lastIndexOf(u'(')); open >= 0 && Filter.endsWith(u')')) {
        patterns = Filter.mid(open + 1, Filter.size() - open - 2);
    }
    static const QRegularExpression separators(QStringLiteral("[ ;]+"));
    return patterns.split(separators, Qt::SkipEmptyParts);
}

// Where the last path part's extension starts (at its dot), or -1.
qsizetype extensionDot(const QString& Name)
{
    const qsizetype dot = Name.lastIndexOf(u'.');
    const qsizetype separator = std::max(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    return dot > separator ? dot : -1;
}

} // namespace

TSaveFileTypes::TSaveFileTypes(const QStringList& Filters, const QStringList& Extensions) : extensions_(Extensions)
{
    for (const QString& filter : Filters) {
        QStringList owned;
        for (const QString& pattern : patternsOf(filter)) {
            // "*" and "*.*" match every name: they own no extension.
            if (pattern.startsWith(QStringLiteral("*.")) && pattern.size() > 2 && pattern.indexOf(u'*', 1) < 0) {
                owned << pattern.mid(2).toLower();
            }
        }
        owned_ << owned;
    }
}

bool TSaveFileTypes::owns(int Index, const QString& Extension) const
{
    return Index >= 1 && Index <= owned_.size() && owned_.at(Index - 1).contains(Extension.toLower());
}

int TSaveFileTypes::TypeOwning(const QString& FileName) const
{
    const qsizetype dot = extensionDot(FileName);
    if (dot < 0) {
        return 0;
    }
    const QString extension = FileName.mid(dot + 1);
    for (int index = 1; index <= owned_.size(); ++index) {
        if (owns(index, extension)) {
            return index;
        }
    }
    return 0;
}

TSaveFileTypes::TChoice TSaveFileTypes::Resolve(const QString& Typed, int ChosenIndex) const
{
    if (Typed.isEmpty()) {
        return {QString(), ChosenIndex};
    }
    // Two types may share an extension (.htm): the chosen one keeps it.
    const qsizetype dot = extensionDot(Typed);
    if (dot >= 0 && owns(ChosenIndex, Typed.mid(dot + 1))) {
        return {Typed, ChosenIndex};
    }
    if (const int owner = TypeOwning(Typed); owner > 0) {
        return {Typed, owner};
    }
    // A trailing dot is no extension of its own: "pie." becomes "pie.bmp".
    QString name = Typed;
    while (name.endsWith(u'.')) {
        name.chop(1);
    }
    return {name + extensions_.value(ChosenIndex - 1), ChosenIndex};
}
