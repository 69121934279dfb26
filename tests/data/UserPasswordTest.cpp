/*
 * Checks what a log-in does with a user's two password columns, the legacy integer hash and the
 * newer hash text. The fixture fills a scratch table with one user in each state: legacy hash
 * only, new hash only, and neither. Each test runs check() on the fixture's shared table and
 * compares what stored() reads back, so an unwanted write shows up as clearly as a missing one.
 */
#include "tests/support/ScratchDatabase.h"
#include "platform/db/Field.h"

#include "data/tables/KestDB.h"
#include "data/services/PasswordHash.h"
#include "data/tables/TableCreator.h"
#include "data/tables/UserPassword.h"

namespace {

// Gives SetUp() a legacy value to plant, built from the same seed and byte form as the program's
// own. The length is passed as 16 bits, which the short passwords here fit.
qint32 legacyHash(const QString& password)
{
    const QByteArray bytes = kest::legacyPasswordBytes(password);
    return PasswordHash(kest::PasswordHashSeed, bytes, quint16(bytes.size()));
}

class UserPassword : public kest::test::ScratchDatabase {
protected:
    void SetUp() override
    {
        kest::createTable(*db_, kest::currentStructure(tblPeople));
        TTable& t = people();
        t.Open();
        const struct { const char* user; QVariant legacy; QString hash; } users[] = {
            {"OLDFORM", legacyHash("secret"), QString()},
            {"NEWFORM", QVariant(), kest::makePasswordHash("pw")},
            {"NOPASS", QVariant(), QString()},
        };
        for (const auto& u : users) {
            t.Append();
            t.FieldByName(fld_Name)->SetAsString(u.user);
            t.FieldByName(fld_Password)->SetValue(u.legacy);
            // An empty hash goes in as null, not as empty text, so NOPASS has no value in either
            // column.
            t.FieldByName(fld_Password_Hash)->SetValue(u.hash.isEmpty() ? QVariant() : QVariant(u.hash));
            t.Post();
        }
    }
    TTable& people()
    {
        // Looked up once and kept: SetUp() opens this object, and check() relies on finding it
        // open.
        if (!people_) {
            people_ = &table(tblPeople);
        }
        return *people_;
    }
    // The stored values of a user, read through a table object of their own.
    std::pair<QVariant, QString> stored(const QString& user)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(tblPeople);
        t.Open();
        EXPECT_TRUE(t.Locate(fld_Name, user, {}));
        return {t.FieldByName(fld_Password)->Value(), t.FieldByName(fld_Password_Hash)->AsString()};
    }
    bool check(const QString& user, const QString& typed)
    {
        // checkUserPassword() gets no user name and judges the row the table stands on, so the
        // user must be located first.
        EXPECT_TRUE(people().Locate(fld_Name, user, {}));
        return kest::checkUserPassword(people(), typed);
    }

    TTable* people_ = nullptr;
};

} // namespace

TEST_F(UserPassword, WrongPasswordsChangeNothing)
{
    const struct { const char* user; const char* typed; } cases[] = {
        {"OLDFORM", "wrong"}, {"OLDFORM", ""}, {"OLDFORM", "SECRET"},
        {"NEWFORM", "wrong"}, {"NEWFORM", ""}, {"NOPASS", "anything"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.typed);
        const auto before = stored(c.user);
        EXPECT_FALSE(check(c.user, c.typed));
        EXPECT_EQ(stored(c.user), before);
        // A rejected password must not leave the row in an unposted edit.
        EXPECT_EQ(people().State(), dsBrowse);
    }
}

TEST_F(UserPassword, LegacyHashIsMovedToTheNewHashAtTheFirstLogIn)
{
    ASSERT_TRUE(check("OLDFORM", "secret"));
    const auto after = stored("OLDFORM");
    EXPECT_FALSE(after.first.isValid());   // legacy value cleared
    EXPECT_TRUE(after.second.startsWith("$argon2")) << after.second.toStdString();
    EXPECT_TRUE(kest::verifyPassword("secret", after.second, QVariant()).accepted);

    // From now on the new hash decides, and a right password stores nothing more.
    EXPECT_TRUE(check("OLDFORM", "secret"));
    EXPECT_EQ(stored("OLDFORM").second, after.second);
    EXPECT_FALSE(check("OLDFORM", "wrong"));
}

TEST_F(UserPassword, CurrentFormsAreAcceptedAsTheyAre)
{
    const auto newForm = stored("NEWFORM");
    EXPECT_TRUE(check("NEWFORM", "pw"));
    EXPECT_EQ(stored("NEWFORM"), newForm);

    // No password at all: the empty password, and nothing is written.
    EXPECT_TRUE(check("NOPASS", ""));
    EXPECT_EQ(stored("NOPASS"), std::make_pair(QVariant(), QString()));
}
