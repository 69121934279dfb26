// People whose logins the alphabetical list takes for one (an invisible
// character, a letter's case beyond ASCII, an accent) as an administrator
// and a request's Owner field meet them: each login opens and stores its
// own person where the table's index keeps the two apart, and the one
// stored where the index holds them as one key. A row whose stored key has
// blanks around it is saved in its lookup editor (People and another
// table), not refused as a duplicate of itself. On either server.

#include "DetailJourney.h"
#include "LookupJourney.h"
#include "TypingJourney.h"

#include "client/lookups/BadValueForm.h"
#include "controls/combos/KestComboEdit.h"
#include "data/gui/ControlUtils.h"
#include "tests/support/TestSeams.h"

#include <QLineEdit>

namespace kest::test {
namespace {

class PeopleKeys : public ::testing::TestWithParam<ServerKind> {};

// Logins the alphabetical order takes for one; the first is stored first,
// so that it comes first among equals.
struct Pair {
    const char* name;
    QString first;
    QString second;
};

const Pair kPairs[] = {
    {"a zero-width space", QStringLiteral("Z\u200BED"), QStringLiteral("ZED")},
    {"a soft hyphen", QStringLiteral("Y\u00ADAN"), QStringLiteral("YAN")},
    {"a letter's case", QStringLiteral("éLI"), QStringLiteral("ÉLI")},
    {"an accent", QStringLiteral("ÓLA"), QStringLiteral("OLA")},
};

bool storePerson(JourneyClient& client, const QString& login)
{
    return storeLookupKey(client, tblPeople, fld_Name, login);
}

// Each login asked for, with the person the index finds for it.
QList<QPair<QString, QString>> storePairs(JourneyClient& client)
{
    QList<QPair<QString, QString>> found;
    for (const Pair& p : kPairs) {
        EXPECT_TRUE(storePerson(client, p.first)) << p.name;
        const bool apart = storePerson(client, p.second);
        found.append({p.first, p.first});
        found.append({p.second, apart ? p.second : p.first});
    }
    kest::restoreDeclaredNames();
    return found;
}

QString stored(JourneyClient& client, int Request, const QString& field)
{
    return client
        .column([&field] { return QStringLiteral("select %1 from %2 where %3 = :id").arg(field, tblLog, fld_ID); },
                {{QStringLiteral("id"), Request}})
        .value(0);
}

// Every message and Not Found question shown, with its text.
struct Shown {
    Shown()
    {
        boxes.setDefaultAnswer(kest::IdOk);
        for (int i = 0; i < 8; ++i) {
            dialogs.then([this](QDialog& d) {
                return runShown(d, [this](QDialog& shown) {
                    auto& bad = dynamic_cast<TBadValueForm&>(shown);
                    asked << bad.MessageText();
                    QTest::mouseClick(bad.CancelButton, Qt::LeftButton);
                });
            });
        }
    }
    QStringList take()
    {
        QStringList seen = asked;
        for (const MessageBoxRequest& box : boxes.shown().mid(boxesSeen)) {
            seen << box.caption + QStringLiteral(": ") + box.text;
        }
        boxesSeen = int(boxes.shown().size());
        asked.clear();
        return seen;
    }
    ScriptedBoxes boxes;
    ScriptedDialogs dialogs;
    QStringList asked;
    int boxesSeen = 0;
};

TEST_P(PeopleKeys, EachLoginOpensItsOwnPersonInThePeopleEditor)
{
    JourneyClient client(0, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QList<QPair<QString, QString>> logins = storePairs(client);
    ASSERT_NE(client.start(QStringLiteral("PEER")), nullptr);
    Shown shown;
    for (const auto& [asked, person] : logins) {
        SCOPED_TRACE(asked.toStdString());
        QPointer<TLookupForm> editor = peopleEditorOn(asked);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Table().State(), dsBrowse) << "an existing person, not a new one";
        EXPECT_EQ(editor->Table().FieldByName(fld_Name)->AsString(), person);
        auto* key = qobject_cast<QLineEdit*>(editor->FieldEditor(fld_Name));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->text(), person);
        EXPECT_EQ(editor->GDlookup->CurrentKey(), person) << "the list's selected row";
        delete editor.data();
    }
    EXPECT_EQ(shown.take(), QStringList());
}

TEST_P(PeopleKeys, EachLoginTypedAsOwnerStoresItsOwnPerson)
{
    JourneyClient client(2, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QList<QPair<QString, QString>> logins = storePairs(client);
    const QString request = client.openRequestIds().value(0);
    ASSERT_FALSE(request.isEmpty());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openActiveRequest(*main, request);
    ASSERT_NE(detail, nullptr);
    Shown shown;
    for (const auto& [asked, person] : logins) {
        SCOPED_TRACE(asked.toStdString());
        QTest::mouseClick(detail->EditButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::Edit);
        QLineEdit* owner = editorOf(*detail, fld_OWNER);
        ASSERT_NE(owner, nullptr);
        typeOver(*owner, asked);
        QTest::keyClick(owner, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(owner->text(), person);
        QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(shown.take(), QStringList());
        ASSERT_EQ(detail->Mode(), TProbMode::View);
        EXPECT_EQ(stored(client, request.toInt(), fld_OWNER), person);
        EXPECT_EQ(owner->text(), person) << "shown once saved";
    }
}

// Rows from uploads and older sites, in People and another lookup table:
// the editor asked for such a row by the key as typed, without blanks, or
// shown it from the list, opens the row and saves it, its key trimmed (the
// request fields look typed values up without blanks), and tells the user
// so; never "Duplicate Value".
TEST_P(PeopleKeys, ARowWithBlanksAroundTheStoredKeyIsSaved)
{
    JourneyClient client(0, GetParam());
    SKIP_WITHOUT_SERVER(client);
    struct Case {
        const QString& table;
        const QString& keyField;
        const QString& otherField; // typed into before the save
        QString stored;
        bool fromList; // else asked for by the key without blanks
    };
    const Case cases[] = {
        {tblPeople, fld_Name, fld_First_Name, QStringLiteral(" BLANKY "), false},
        {tblPeople, fld_Name, fld_First_Name, QStringLiteral("TRAILY "), false},
        {tblPeople, fld_Name, fld_First_Name, QStringLiteral("  LEADY"), true},
        {tblExtStat, fld_Ext_Status, fldDescription_, QStringLiteral(" Waiting "), false},
        {tblExtStat, fld_Ext_Status, fldDescription_, QStringLiteral("Pending "), true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(storeLookupKey(client, c.table, c.keyField, c.stored));
    }
    kest::restoreDeclaredNames();
    ASSERT_NE(client.start(QStringLiteral("PEER")), nullptr);
    Shown shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const QString key = c.stored.trimmed();
        ShowLookupEditor(c.table, nullptr, c.fromList ? QString() : key);
        QPointer<TLookupForm> editor = TLookupForm::Instance();
        ASSERT_NE(editor, nullptr);
        if (c.fromList) {
            const QStringList listed = shownColumn(*editor->GDlookup, c.keyField);
            const int row = int(listed.indexOf(c.stored));
            ASSERT_GE(row, 0) << listed.join(u'|').toStdString();
            TMyStringGrid& rows = *editor->GDlookup->InnerGrid();
            QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                              QPoint(rows.columnViewportPosition(1) + 5, rows.rowViewportPosition(row) + 3));
            QApplication::processEvents();
        }
        ASSERT_EQ(editor->Table().State(), dsBrowse) << "the stored row, not a new one";
        ASSERT_EQ(editor->Table().FieldByName(c.keyField)->AsString(), c.stored);
        auto* other = qobject_cast<QLineEdit*>(editor->FieldEditor(c.otherField));
        ASSERT_NE(other, nullptr);
        typeOver(*other, QStringLiteral("Pat"));
        QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(editor->Table().State(), dsBrowse) << "saved";
        EXPECT_EQ(shown.take(), QStringList{QStringLiteral("Key Trimmed: '%1' is saved as '%2': blanks around a value "
                                                           "are no part of it.")
                                                .arg(c.stored, key)});
        EXPECT_EQ(client.column([&c] {
                      return QStringLiteral("select %1 from %2 where %3 = 'Pat'").arg(c.keyField, c.table, c.otherField);
                  }).filter(key),
                  QStringList{key});
        delete editor.data();
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PeopleKeys, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
