// A table made by plain SQL with NOT NULL columns that have defaults (as
// the SQL upload makes its Smallint and Boolean columns): a new row that
// leaves such a column unassigned gets the server's default, while a NOT
// NULL column without a default is still required and a nullable column
// keeps the null it is given.

#include "PgFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

using kest::test::PgFixture;

class PgServerDefault : public PgFixture {};

TEST_F(PgServerDefault, UnassignedNotNullColumnsTakeTheServersDefault)
{
    c_->exec(QStringLiteral("CREATE TABLE Staff (Name varchar(40) NOT NULL, Kind smallint NOT NULL DEFAULT 0, "
                            "Level smallint NOT NULL, Label varchar(10) NULL DEFAULT '', CONSTRAINT Staff_PK PRIMARY KEY (Name))"));
    const auto db = database(QStringLiteral("Work"));
    TTable t;
    t.SetDatabaseName(QStringLiteral("Work"));
    t.SetTableName(QStringLiteral("Staff"));
    t.Open();
    EXPECT_FALSE(t.FieldByName(QStringLiteral("Kind"))->Required()) << "the server fills it";
    EXPECT_TRUE(t.FieldByName(QStringLiteral("Level"))->Required()) << "no default: the row must give it";

    struct Row {
        const char* name;
        QVariant kind;
        QVariant level;
        int code;          // engine error of the post, 0 when it is stored
        QString storedKind;
    } rows[] = {
        {"Kind left unassigned", QVariant(), 1, 0, QStringLiteral("0")},
        {"Kind given", 3, 1, 0, QStringLiteral("3")},
        {"Level left unassigned", 2, QVariant(), kest::db::errc::RequiredField, QString()},
    };
    for (const Row& r : rows) {
        t.Append();
        t.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromLatin1(r.name));
        t.FieldByName(QStringLiteral("Kind"))->SetValue(r.kind);
        t.FieldByName(QStringLiteral("Level"))->SetValue(r.level);
        EXPECT_EQ(kest::test::engineCode([&t] { t.Post(); }), r.code) << r.name;
        if (r.code != 0) {
            t.Cancel();
            continue;
        }
        EXPECT_EQ(t.FieldByName(QStringLiteral("Kind"))->AsString(), r.storedKind) << r.name << ": the record shows the stored row";
        EXPECT_EQ(scalar(QStringLiteral("SELECT Kind FROM Staff WHERE Name = ?"), {QString::fromLatin1(r.name)}).toString(),
                  r.storedKind)
            << r.name;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE Label IS NULL")).toInt(), 2)
        << "a nullable column keeps the null the row gives it";
    t.Close();
}
