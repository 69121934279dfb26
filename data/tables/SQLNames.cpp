#include "SQLNames.h"

const QStringList& SQLRenames()
{
    static const QStringList renames{
        QStringLiteral("Default=Default_Value"),
        QStringLiteral("Update=Updated"),
        QStringLiteral("E-Mail=Email"),
        QStringLiteral("Perm=User_Perm"),
    };
    return renames;
}

QString SQLColumnName(const QString& Name)
{
    if (Name.isEmpty()) {
        return Name;
    }
    QString result = Name.startsWith(u'_') ? Name.mid(1) : Name;
    // The lookup uses the name as declared: "_Perm" is a People column of its
    // own (Perm_), while an old table's "Perm" must not become a bare keyword.
    for (const QString& rename : SQLRenames()) {
        const qsizetype eq = rename.indexOf(u'=');
        if (QStringView(rename).left(eq).compare(Name, Qt::CaseInsensitive) == 0) {
            result = rename.mid(eq + 1);
            break;
        }
    }
    if (!result.endsWith(u'_')) {
        result += u'_';
    }
    result.replace(u' ', u'_');
    result.replace(u'-', u'_');
    return result;
}

void ConvertToSQLName(QString& Name)
{
    Name = SQLColumnName(Name);
}

void SplitSQLFieldList(const QString& FieldList, QStringList& List)
{
    List.clear();
    const QStringList names = FieldList.split(u';');
    for (const QString& name : names) {
        List.append(SQLColumnName(name));
    }
}
