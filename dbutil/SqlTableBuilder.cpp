/*
 * Turns the field and index definitions of a table into SQL text and recreates that table in the
 * SQL database. Describe does the translation and fills fields_ and indexes_, which the other
 * methods read, so it has to run first, directly or through CreateTable. The old table is dropped
 * and the new one created, the caller loads the rows, and the indexes follow. WithPrimaryKey must
 * have the same value in the table call and the index call: true puts the key into CREATE TABLE,
 * false leaves it to an ALTER TABLE after the rows.
 */
#include "SqlTableBuilder.h"

#include "data/tables/SQLNames.h"
#include "platform/db/Catalogue.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"

#include <algorithm>

namespace {

struct SqlType {
    QString name;
    QString dflt;   // empty: no default
};

// The SQL type and default of a field type; false for the types the
// database's tables never use.
bool sqlTypeOf(TFieldType type, SqlType* out)
{
    switch (type) {
    // The length is not part of the name here; Describe appends it, so a string of size 10 becomes
    // varchar(10) and one of size 0 plain varchar.
    case ftString: *out = {QStringLiteral("varchar"), QStringLiteral("''")}; return true;
    case ftSmallint: *out = {QStringLiteral("smallint"), QStringLiteral("0")}; return true;
    case ftInteger: *out = {QStringLiteral("int"), {}}; return true;
    case ftBoolean: *out = {QStringLiteral("bit"), QStringLiteral("0")}; return true;
    case ftFloat: *out = {QStringLiteral("float"), {}}; return true;
    case ftCurrency: *out = {QStringLiteral("money"), {}}; return true;
    // A date stays a date, so that the engine reads the column back as the
    // same kind of field as on the shared-directory database.
    case ftDate: *out = {QStringLiteral("date"), {}}; return true;
    case ftDateTime: *out = {QStringLiteral("datetime"), {}}; return true;
    // A plain int, so the copied rows keep the numbers they had in the source; Describe makes the
    // column NOT NULL and an index that contains it unique.
    case ftAutoInc: *out = {QStringLiteral("int"), {}}; return true;
    case ftBlob: *out = {QStringLiteral("image"), {}}; return true;
    case ftMemo: *out = {QStringLiteral("text"), {}}; return true;
    default: return false;
    }
}

QString fieldList(const QStringList& fields)
{
    return QLatin1Char('(') + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString primaryName(const QString& table)
{
    // Holds the constraint's name and its clause together, ready for a field list: table Parts
    // gives PARTS_PRIMARY PRIMARY KEY CLUSTERED.
    return table.toUpper() + QStringLiteral("_PRIMARY PRIMARY KEY CLUSTERED");
}

} // namespace

void TTableCreate::Describe(const QString& TableName, const TFieldDefs& Fields, const TIndexDefs& Indexes)
{
    tableName_ = TableName;
    fields_.clear();
    indexes_.clear();
    for (int i = 0; i < Fields.Count(); ++i) {
        const TFieldDef& def = Fields.Items(i);
        SqlType type;
        if (!sqlTypeOf(def.DataType(), &type)) {
            throw ELogicError(QStringLiteral("Field %1 of table %2 has a type with no SQL type").arg(def.Name(), TableName));
        }
        TFieldDesc desc;
        desc.Name = SQLColumnName(def.Name());
        desc.FieldType = def.DataType();
        desc.Size = def.Size();
        desc.SQLType = type.name;
        if (def.DataType() == ftString && def.Size() != 0) {
            desc.SQLType += QStringLiteral("(%1)").arg(def.Size());
        }
        fields_.append(desc);
    }
    for (int i = 0; i < Indexes.Count(); ++i) {
        const TIndexDef& def = Indexes.Items(i);
        TIndexDesc desc;
        desc.Name = SQLColumnName(def.Name()).toUpper();
        desc.Options = def.Options();
        desc.Primary = def.Options().testFlag(ixPrimary);
        SplitSQLFieldList(def.Fields(), desc.Fields);
        for (const QString& name : desc.Fields) {
            // Index fields are matched to columns by name without regard to case. A name that fits
            // no column throws here, before a statement has reached the database.
            auto it = std::find_if(fields_.begin(), fields_.end(),
                                   [&](const TFieldDesc& f) { return f.Name.compare(name, Qt::CaseInsensitive) == 0; });
            if (it == fields_.end()) {
                throw ELogicError(QStringLiteral("Index %1 of table %2 names no field %3").arg(def.Name(), TableName, name));
            }
            it->InIndex = true;
            if (desc.Primary) {
                it->PrimaryKey = true;
                it->SinglePrimaryKey = desc.Fields.size() == 1;
            }
            // An autoincrement value is already unique, so an index on it, alone or with other
            // fields, can be declared unique: (KIND, ID) with ID autoincrement gets CREATE UNIQUE
            // INDEX.
            if (it->FieldType == ftAutoInc) {
                desc.Options |= ixUnique;
            }
        }
        if (desc.Primary) {
            desc.Statement = QStringLiteral("CONSTRAINT ") + primaryName(TableName) + QLatin1Char(' ') + fieldList(desc.Fields);
        } else {
            desc.Statement = QStringLiteral("CREATE ") + (desc.Options.testFlag(ixUnique) ? QStringLiteral("UNIQUE ") : QString())
                             + QStringLiteral("INDEX ") + desc.Name + QStringLiteral("\r ON ") + TableName + QLatin1Char(' ')
                             + fieldList(desc.Fields);
        }
        indexes_.append(desc);
    }
    // A second pass, because NOT NULL depends on PrimaryKey, which the index loop above sets. The
    // result of sqlTypeOf needs no check, as the first loop has thrown for a type without an SQL
    // type. A smallint column QTY gives QTY smallint NOT NULL DEFAULT 0, a date DUE outside the
    // key gives DUE date NULL.
    for (TFieldDesc& f : fields_) {
        SqlType type;
        sqlTypeOf(f.FieldType, &type);
        const bool notNull = f.PrimaryKey || f.FieldType == ftAutoInc || f.FieldType == ftBoolean || f.FieldType == ftSmallint;
        f.Line = QStringLiteral("     ") + f.Name + QLatin1Char(' ') + f.SQLType
                 + (notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"))
                 + (type.dflt.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + type.dflt);
    }
}

QString TTableCreate::CreateTableSQL(bool WithPrimaryKey) const
{
    QStringList lines{QStringLiteral("CREATE TABLE ") + tableName_, QStringLiteral("(")};
    for (int i = 0; i < fields_.size(); ++i) {
        lines.append(fields_[i].Line + (i + 1 < fields_.size() ? QStringLiteral(",") : QString()));
    }
    // The key is looked for only at the front of indexes_, so the definitions must list the
    // primary index first. The comma goes on a line of its own, as the last column line has none.
    if (WithPrimaryKey && !indexes_.isEmpty() && indexes_.first().Primary) {
        lines.append(QStringLiteral(","));
        lines.append(indexes_.first().Statement);
    }
    lines.append(QStringLiteral(")"));
    return lines.join(QLatin1Char('\r'));
}

QString TTableCreate::alterPrimarySQL(const TIndexDesc& index) const
{
    return QStringLiteral("ALTER TABLE ") + tableName_ + QStringLiteral("\rADD\rCONSTRAINT ") + primaryName(tableName_)
           + fieldList(index.Fields);
}

QStringList TTableCreate::IndexSQL(bool WithPrimaryKey) const
{
    // Returns text and runs nothing. With WithPrimaryKey true the primary index gives no
    // statement, since CREATE TABLE has its constraint already; two other indexes then give two
    // statements.
    QStringList statements;
    for (const TIndexDesc& index : indexes_) {
        if (!index.Primary) {
            statements.append(index.Statement);
        } else if (!WithPrimaryKey) {
            statements.append(alterPrimarySQL(index));
        }
    }
    return statements;
}

void TTableCreate::CreateTable(TTable& Table, bool WithPrimaryKey)
{
    Table.FieldDefs().Update();
    Table.IndexDefs().Update();
    Describe(Table.TableName(), Table.FieldDefs(), Table.IndexDefs());
    CreateDescribedTable(WithPrimaryKey);
}

void TTableCreate::CreateIndexes(TTable& Table, bool WithPrimaryKey)
{
    (void)Table;   // described by CreateTable
    CreateDescribedIndexes(WithPrimaryKey);
}

TDatabase& TTableCreate::database() const
{
    // Checked on use rather than on creation, so a builder without a database can still describe a
    // table and give its SQL.
    if (database_ == nullptr) {
        throw ELogicError(QStringLiteral("The table builder has no database"));
    }
    return *database_;
}

void TTableCreate::CreateDescribedTable(bool WithPrimaryKey)
{
    TDatabase& db = database();
    // Dropped through the engine, so that its own records of the old
    // table's indexes and numbers go with it. Asked first: a failed
    // statement would spoil a transaction the caller holds.
    if (db.catalogue().tableExists(tableName_)) {
        try {
            db.catalogue().dropTable(tableName_);
        } catch (const EDBEngineError&) {
            // The engine cannot describe it (its indexes are damaged): the table goes alone.
            db.connection().exec(QStringLiteral("DROP TABLE ") + tableName_);
        }
    }
    db.connection().exec(CreateTableSQL(WithPrimaryKey));
}

void TTableCreate::CreateDescribedIndexes(bool WithPrimaryKey)
{
    TDatabase& db = database();
    // The ALTER TABLE comes before the primary index is handed to the engine. addIndex runs for
    // each index, the primary one too, whichever way its key was made; the CREATE INDEX text in
    // Statement is not used here.
    for (const TIndexDesc& index : indexes_) {
        if (index.Primary && !WithPrimaryKey) {
            db.connection().exec(alterPrimarySQL(index));
        }
        // The engine makes the index under a name of its own that is unique
        // in the schema, and records the index's name, fields and options
        // (case-insensitive text keys included) as for its own tables.
        db.catalogue().addIndex(tableName_, TIndexDef(index.Primary ? QString() : index.Name,
                                                      index.Fields.join(QLatin1Char(';')), index.Options));
    }
}
