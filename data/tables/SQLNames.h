#pragma once
// The conversion of a declared field or index name into the column name the
// tables hold. Kest and KestAdm both use it, so they agree on every column.

#include <QString>
#include <QStringList>

// The column form of a field or index name: empty stays empty; one leading
// "_" is dropped; the name as passed in (with its underscore) is replaced by
// its substitute when it is a reserved word (see SQLRenames, case ignored);
// "_" is appended unless the result already ends with one; blanks and "-"
// become "_". "_First_Name" gives First_Name_, "Perm" User_Perm_, "_Perm"
// Perm_; a column form converts to itself.
QString SQLColumnName(const QString& Name);

// Name := SQLColumnName(Name).
void ConvertToSQLName(QString& Name);

// List := the column forms of the ";"-separated names of FieldList, in
// order; an empty FieldList gives one empty entry.
void SplitSQLFieldList(const QString& FieldList, QStringList& List);

// The reserved words and their substitutes, as "name=substitute" lines:
// Default=Default_Value, Update=Updated, E-Mail=Email, Perm=User_Perm.
const QStringList& SQLRenames();
