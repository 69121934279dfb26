// People whose logins the alphabetical list takes for one (an invisible
// character, a letter's case beyond ASCII, an accent) as an administrator
// and a request's Owner field meet them: each login opens and stores its
// own person where the table's index keeps the two apart, and the one
// stored where the index holds them as one key. A row whose stored key has
// blanks around it is saved in its lookup editor (People and another
// table) with its key as stored, not refused as a duplicate of itself, and
// stays the one value that the site's requests, notes, log-in records and
// rules name. On either server.

#include "DetailJourney.h"
#include "LookupJourney.h"
#include "TypingJourney.h"

#include "client/lookups/BadValueForm.h"
#include "controls/bars/KestStatusPanel.h"
#include "data/routines/QuorNotify.h"
#include "controls/combos/KestComboEdit.h"
#include "data/gui/ControlUtils.h"
#include "tests/support/TestSeams.h"

#include <QLineEdit>
#include <QMap>

#include <algorithm>
#include <functional>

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
// shown it from the list, opens the row and saves it with its key as
// stored, blanks and all (what names the row names it so), without a word;
// never "Duplicate Value".
TEST_P(PeopleKeys, ARowWithBlanksAroundTheStoredKeyIsSavedWithItsKeyAsStored)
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
        ShowLookupEditor(c.table, nullptr, c.fromList ? QString() : c.stored.trimmed());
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
        EXPECT_EQ(shown.take(), QStringList());
        EXPECT_EQ(client.column(
                      [&c] {
                          return QStringLiteral("select %1 from %2 where %3 = :key").arg(c.otherField, c.table, c.keyField);
                      },
                      {{QStringLiteral("key"), c.stored}}),
                  QStringList{QStringLiteral("Pat")})
            << "the row as stored";
        delete editor.data();
    }
}

// Every table's rows as text, each row its columns in order ("column=value",
// lower-case names), the rows of a table sorted; Mask may rewrite a row's
// values first (what the comparison leaves out).
using Dump = QMap<QString, QStringList>;
using Masking = std::function<void(const QString& Table, QMap<QString, QString>& Row)>;

Dump dumpTables(JourneyClient& client, const Masking& Mask)
{
    Dump dump;
    JourneyClient::inColumnNames([&] {
        const std::unique_ptr<TDatabase> database = client.fixture().openServerDatabase(QStringLiteral("Dump"));
        QStringList tables;
        database->GetTableNames(tables);
        for (const QString& table : tables) {
            TQuery q;
            q.SetDatabaseName(database->DatabaseName());
            q.SetSQL(QStringLiteral("select * from ") + table);
            q.Open();
            QStringList rows;
            for (q.First(); !q.Eof(); q.Next()) {
                QMap<QString, QString> row;
                QStringList order;
                for (int i = 0; i < q.FieldCount(); ++i) {
                    const QString name = q.Fields(i)->FieldName().toLower();
                    row.insert(name, q.Fields(i)->IsNull() ? QStringLiteral("<null>")
                                                           : u'\'' + q.Fields(i)->AsString() + u'\'');
                    order << name;
                }
                Mask(table.toLower(), row);
                QStringList text;
                for (const QString& name : order) {
                    text << name + u'=' + row.value(name);
                }
                rows << text.join(u' ');
            }
            rows.sort();
            dump.insert(table.toLower(), rows);
        }
        database->Close();
    });
    // The shared settings hold the notification rules.
    programState().SystemSettings->UpdateFile();
    for (const QString& section : programState().SystemSettings->SectionNames()) {
        if (section.startsWith(QStringLiteral("Notify"), Qt::CaseInsensitive) && section.size() > 6) {
            QStringList values;
            programState().SystemSettings->ReadSectionValues(section, values);
            dump.insert(QStringLiteral("settings:") + section, values);
        }
    }
    return dump;
}

const QString peer = QStringLiteral(" PEER ");
const QString trail = QStringLiteral("TRAIL ");
const QString open2 = QStringLiteral(" OPEN2 ");

// PEER stored as ' PEER ', a person 'TRAIL ' and an external state ' OPEN2 '
// (as an upload leaves them), held by three open requests (returned), a
// note and the log-in records.
QStringList storeKeysWithBlanks(JourneyClient& client)
{
    QStringList requests;
    for (const QString& id : client.openRequestIds()) {
        const int n = id.toInt();
        if (n != client.odd().blankFields && n != client.odd().nanAndLongTitle && n != client.odd().flaggedByPeer) {
            requests << id;
        }
    }
    if (requests.size() < 3) {
        return {};
    }
    requests = requests.mid(0, 3);
    const auto id = [](const QString& value) { return QPair<QString, QVariant>(QStringLiteral("id"), value.toInt()); };
    client.exec([] { return QStringLiteral("update %1 set %2 = ' PEER ' where %2 = 'PEER'").arg(tblPeople, fld_Name); });
    EXPECT_TRUE(storeLookupKey(client, tblPeople, fld_Name, trail));
    EXPECT_TRUE(storeLookupKey(client, tblExtStat, fld_Ext_Status, open2));
    // The dictionary's names are read inside the statements (see JourneyClient::exec).
    const QList<QPair<const QString*, QString>> holds[] = {
        {{&fld_OWNER, peer}, {&fld_CO_OWNER, trail}, {&fld_Ext_Status, open2}},
        {{&fld_OWNER, peer}, {&fld_Ext_Status, open2}},
        {{&fld_OWNER, trail}, {&fld_CO_OWNER, peer}},
    };
    for (int r = 0; r < 3; ++r) {
        for (const auto& [field, value] : holds[r]) {
            client.exec(
                [field] { return QStringLiteral("update %1 set %2 = :v where %3 = :id").arg(tblLog, *field, fld_ID); },
                {{QStringLiteral("v"), value}, id(requests[r])});
        }
    }
    client.exec(
        [] {
            return QStringLiteral("insert into %1 (%2, %3, %4, %5, %6, %7) select :id, coalesce(max(%3), 0) + 1, 1, "
                                  ":at, ' PEER ', 'Looked into it.' from %1 where %2 = :id")
                .arg(tblLogCmt, fld_ID, fld_COMMENT_ID, fld_Comment_Type, fld_Comment_Date, fldLogCmt_UPDATED_BY,
                     fld_Comments);
        },
        {id(requests[0]), {QStringLiteral("at"), QDateTime(QDate::currentDate(), QTime(9, 0))}});
    client.exec(
        [] {
            return QStringLiteral("insert into %1 (%2, %3, %4, %5) values (' PEER ', :net, 0, 3)")
                .arg(tblSysInfo, fld_Name, fld_Net_Login, fldConnected, fldConnects);
        },
        {{QStringLiteral("net"), GetNetUserName()}});
    client.exec(
        [] {
            return QStringLiteral("insert into %1 (%2, %3, %4) values (:net, ' PEER ', 0)")
                .arg(tblLogin, fld_Net_Login, fld_Name, fldConnected);
        },
        {{QStringLiteral("net"), GetNetUserName()}});
    kest::restoreDeclaredNames();
    return requests;
}

// What the user types in the journey below, and what the program keeps for
// itself: who changed a request and when, the change history, the log-in
// records' times and counts, the tables' stamps. An edit begins by setting
// the request's blank yes/no fields to No, its own rule: blank reads as No.
Masking typedAndBookkeeping(const QStringList& requests)
{
    return [requests](const QString& table, QMap<QString, QString>& row) {
        const auto is = [&table](const QString& name) { return table == name.toLower(); };
        const auto quoted = [](const QString& v) { return u'\'' + v + u'\''; };
        QList<const QString*> names;
        if (is(tblLog) && requests.contains(row.value(fld_ID.toLower()).remove(u'\''))) {
            names = {&fld_Ext_Ref_ID, &fld_UPDATED, &fld_UPDATED_BY};
            for (auto value = row.begin(); value != row.end(); ++value) {
                if (value.key().startsWith(customMarker.toLower()) && value.value() == QLatin1String("<null>")) {
                    value.value() = QStringLiteral("'0'");
                }
            }
        } else if (is(tblPeople) && (row.value(fld_Name.toLower()) == quoted(peer)
                                     || row.value(fld_Name.toLower()) == quoted(trail))) {
            names = {&fld_First_Name};
        } else if (is(tblExtStat) && row.value(fld_Ext_Status.toLower()) == quoted(open2)) {
            names = {&fldDescription_};
        } else if (is(tblSysInfo)) {
            names = {&fldConnected, &fldConn_Time, &fldConn_last, &fldConnects};
        } else if (is(tblLogin)) {
            names = {&fldConn_Time, &fldConnected};
        } else if (is(tblLogChg) || is(tblRevTable)) {
            for (QString& value : row) {
                value = QStringLiteral("<masked>");
            }
        }
        for (const QString* name : names) {
            row[name->toLower()] = QStringLiteral("<masked>");
        }
    };
}

// The tables after the journey against before it, both masked: no row
// changed but the log-in records and the change history that the program
// adds to.
void expectTypedAndBookkeepingOnly(const Dump& before, const Dump& after)
{
    EXPECT_EQ(after.keys(), before.keys());
    const auto without = [](QStringList rows, const QStringList& taken) {
        for (const QString& row : taken) {
            rows.removeOne(row);
        }
        return rows;
    };
    for (auto it = before.begin(); it != before.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QStringList gone = without(it.value(), after.value(it.key()));
        const QStringList come = without(after.value(it.key()), it.value());
        if (it.key() == tblSysInfo.toLower() || it.key() == tblLogin.toLower()) {
            // The log-ins made meanwhile are recorded; the person's own
            // records stay with his key as stored.
            EXPECT_EQ(gone.filter(fld_Name.toLower() + QStringLiteral("=' PEER '")), QStringList());
        } else if (it.key() == tblLogChg.toLower() || it.key() == tblRevTable.toLower()) {
            EXPECT_EQ(gone, QStringList()) << "the saves are recorded, nothing recorded goes";
        } else {
            EXPECT_EQ(gone, QStringList());
            EXPECT_EQ(come, QStringList());
        }
    }
}

// A site whose person and external state came with blanks around their
// keys (an upload, an older site), named by requests, a note, the log-in
// records and a notification rule: the person logs in by typing his login,
// his Owner Records lists the same requests before and after the lookup
// editor saves the rows, and each request saves with only the field typed
// changed; every table reads as before but for what the user typed and the
// program's own bookkeeping.
TEST_P(PeopleKeys, KeysStoredWithBlanksStayOneValueAcrossTheSite)
{
    JourneyClient client(10, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QStringList requests = storeKeysWithBlanks(client);
    ASSERT_EQ(requests.size(), 3);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    notifyState().Notifications->Clear();
    TQuorNotify* rule = notifyState().Notifications->Add();
    rule->Subject = QStringLiteral("Handed over:");
    rule->SetMailTo(QStringLiteral(" PEER ;TRAIL "));
    notifyState().Notifications->SaveToIni(*programState().SystemSettings);
    notifyState().Notifications->BumpUpdated(*programState().SystemSettings);

    const Masking masked = typedAndBookkeeping(requests);
    const Dump before = dumpTables(client, masked);

    Shown shown;
    // The person logs in by typing his login.
    ASSERT_NO_FATAL_FAILURE(logInAs(*main, QStringLiteral("PEER"), peer));
    const QStringList owned = client.column(
        [] {
            return QStringLiteral("select %1 from %2 where %3 = ' PEER ' and coalesce(%4, '') < 'Z' order by %1")
                .arg(fld_ID, tblLog, fld_OWNER, fld_PRIORITY);
        });
    ASSERT_GE(owned.size(), 2);
    const auto ownerRecords = [&] {
        chooseRecordSet(*main, 0);
        QStringList shownIds = shownColumn(*main->Grid, fld_ID);
        std::sort(shownIds.begin(), shownIds.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(main->StatusPanel->CountPanel()->Text(), QString::number(owned.size()) + QStringLiteral(" Records"));
        return shownIds;
    };
    EXPECT_EQ(ownerRecords(), owned) << "Owner Records before the rows are saved";

    // The lookup editor saves each row with what the user typed.
    struct Row {
        const QString& table;
        const QString& otherField;
        QString asked;
        QString typed;
    };
    const Row rows[] = {
        {tblPeople, fld_First_Name, QStringLiteral("PEER"), QStringLiteral("Pat")},
        {tblPeople, fld_First_Name, QStringLiteral("TRAIL"), QStringLiteral("Tam")},
        {tblExtStat, fldDescription_, QStringLiteral("OPEN2"), QStringLiteral("Open again")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.asked.toStdString());
        ShowLookupEditor(r.table, nullptr, r.asked);
        QPointer<TLookupForm> editor = TLookupForm::Instance();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->Table().State(), dsBrowse);
        auto* other = qobject_cast<QLineEdit*>(editor->FieldEditor(r.otherField));
        ASSERT_NE(other, nullptr);
        typeOver(*other, r.typed);
        QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(editor->Table().State(), dsBrowse) << "saved";
        EXPECT_EQ(shown.take(), QStringList());
        delete editor.data();
    }
    EXPECT_EQ(programState().LoginInfo.UserID, peer);
    EXPECT_EQ(ownerRecords(), owned) << "Owner Records after the rows are saved";

    // Each request saves with only the field the user typed.
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(requests[r].toStdString());
        TProbForm* detail = openActiveRequest(*main, requests[r]);
        ASSERT_NE(detail, nullptr);
        QTest::mouseClick(detail->EditButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::Edit);
        QLineEdit* ref = editorOf(*detail, fld_Ext_Ref_ID);
        ASSERT_NE(ref, nullptr);
        typeOver(*ref, QStringLiteral("X-%1").arg(r));
        QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(shown.take(), QStringList());
        ASSERT_EQ(detail->Mode(), TProbMode::View) << "saved";
        EXPECT_EQ(stored(client, requests[r].toInt(), fld_Ext_Ref_ID), QStringLiteral("X-%1").arg(r));
        EXPECT_EQ(stored(client, requests[r].toInt(), fld_UPDATED_BY), peer) << "saved by the person stored";
    }
    EXPECT_EQ(client.column([] {
                  return QStringLiteral("select %1 from %2 where %3 in ('Pat', 'Tam') order by %3")
                      .arg(fld_Name, tblPeople, fld_First_Name);
              }),
              (QStringList{peer, trail}));
    EXPECT_EQ(client.column([] {
                  return QStringLiteral("select %1 from %2 where %3 = 'Open again'")
                      .arg(fld_Ext_Status, tblExtStat, fldDescription_);
              }),
              QStringList{open2});

    expectTypedAndBookkeepingOnly(before, dumpTables(client, masked));
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PeopleKeys, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
