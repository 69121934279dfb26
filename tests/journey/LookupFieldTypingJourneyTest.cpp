// Typing into the lookup fields of the detail window, as a user does who
// knows the names: a prefix or a name in other letters becomes the entry
// as the table spells it; a word no entry has, an accented one too, stays
// as typed and is refused by name when the user leaves the field and again
// at Save, so the request keeps what it held; a blank clears the field. On
// either server.

#include "DetailJourney.h"
#include "LookupJourney.h"
#include "TypingJourney.h"

#include "client/lookups/BadValueForm.h"
#include "controls/combos/KestComboEdit.h"
#include "data/gui/ControlUtils.h"
#include "tests/support/Patience.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTextLayout>

namespace kest::test {
namespace {

// Starts the program as User and opens Request in Edit in the detail
// window; null when a step failed.
TProbForm* editRequest(JourneyClient& client, int request, const QString& user = QStringLiteral("TESTER"))
{
    TPevForm* main = client.start(user);
    TProbForm* detail = main != nullptr ? openActiveRequest(*main, QString::number(request)) : nullptr;
    if (detail == nullptr) {
        return nullptr;
    }
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    return detail->Mode() == TProbMode::Edit ? detail : nullptr;
}

class LookupFieldTyping : public ::testing::TestWithParam<ServerKind> {};

TKestDBComboEdit* comboOf(TProbForm& detail, const QString& field)
{
    return qobject_cast<TKestDBComboEdit*>(editorOf(detail, field));
}

QString stored(JourneyClient& client, int Request, const QString* field)
{
    const QStringList values = client.column(
        [field] { return QStringLiteral("select %1 from %2 where %3 = :id").arg(*field, tblLog, fld_ID); },
        {{QStringLiteral("id"), Request}});
    return values.value(0);
}

// The first open request, which a User may save.
int firstOpenRequest(JourneyClient& client)
{
    return client
        .column([] {
            return QStringLiteral("select %1 from %2 where %3 is null order by %1").arg(fld_ID, tblLog, fld_CLOSE_DATE);
        })
        .value(0)
        .toInt();
}

// Answers up to Count "Not Found" questions with Cancel, keeping their text.
struct Questions {
    explicit Questions(int count = 8)
    {
        for (int i = 0; i < count; ++i) {
            dialogs.then([this](QDialog& d) {
                return runShown(d, [this](QDialog& shown) {
                    auto& bad = dynamic_cast<TBadValueForm&>(shown);
                    asked << bad.windowTitle() + QStringLiteral(": ") + bad.MessageText();
                    QTest::mouseClick(bad.CancelButton, Qt::LeftButton);
                });
            });
        }
    }
    QStringList take()
    {
        QStringList seen = asked;
        asked.clear();
        return seen;
    }
    ScriptedDialogs dialogs;
    QStringList asked;
};

TEST_P(LookupFieldTyping, EntriesCompleteAndUnknownWordsAreRefusedByName)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const int request = firstOpenRequest(client);
    ASSERT_GT(request, 0);
    const QString ownerBefore = stored(client, request, &fld_OWNER);
    const QString projectBefore = stored(client, request, &fld_Project);

    TProbForm* detail = editRequest(client, request);
    ASSERT_NE(detail, nullptr);
    TKestDBComboEdit* owner = comboOf(*detail, fld_OWNER);
    TKestDBComboEdit* project = comboOf(*detail, fld_Project);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(project, nullptr);
    const QString ownerLabel = detail->TabLog.FieldByName(fld_OWNER)->DisplayLabel();
    const QString projectLabel = detail->TabLog.FieldByName(fld_Project)->DisplayLabel();
    const auto notFound = [](const QString& label, const QString& word) {
        return label + QStringLiteral(" Not Found: '") + word + QStringLiteral("' is not in the '") + label
            + QStringLiteral("' list.");
    };

    struct Case {
        const char* name;
        TKestDBComboEdit* combo;
        QString typed;
        QString shown; // the text once typed, and once the field is left
        QString asked; // the question on leaving; empty for none
    };
    const Case cases[] = {
        {"a prefix", owner, QStringLiteral("pe"), QStringLiteral("PEER"), {}},
        {"a whole name in lower case", owner, QStringLiteral("elarsen"), QStringLiteral("ELARSEN"), {}},
        {"the start of a name", owner, QStringLiteral("elar"), QStringLiteral("ELARSEN"), {}},
        {"a word no one has", owner, QStringLiteral("Zed"), QStringLiteral("Zed"),
         notFound(ownerLabel, QStringLiteral("Zed"))},
        {"a name and a letter past it", owner, QStringLiteral("peerx"), QStringLiteral("PEERx"),
         notFound(ownerLabel, QStringLiteral("PEERx"))},
        {"an accented word", owner, QStringLiteral("Élodie"), QStringLiteral("Élodie"),
         notFound(ownerLabel, QStringLiteral("Élodie"))},
        {"a blank", owner, QString(), QString(), {}},
        {"a project's prefix", project, QStringLiteral("mob"), QStringLiteral("Mobile App"), {}},
        {"a digit past a project's prefix", project, QStringLiteral("Mobile2"), QStringLiteral("Mobile2"),
         notFound(projectLabel, QStringLiteral("Mobile2"))},
        {"a project in capitals", project, QStringLiteral("WEBSITE"), QStringLiteral("Website"), {}},
    };
    Questions questions;
    // The user is back in the window after each question.
    const auto backInTheWindow = [detail] {
        detail->activateWindow();
        return QTest::qWaitForWindowActive(detail, kest::test::kPatientMs);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(backInTheWindow());
        typeOver(*c.combo, c.typed);
        EXPECT_EQ(c.combo->text(), c.shown);
        QTest::keyClick(c.combo, Qt::Key_Tab);
        QApplication::processEvents();
        const QStringList asked = questions.take();
        EXPECT_EQ(asked, c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        EXPECT_EQ(c.combo->text(), c.shown);
        if (!c.asked.isEmpty()) {
            EXPECT_EQ(detail->focusWidget(), c.combo) << "the focus stays to mend the word";
        }
    }

    // Save with a word nobody has: refused by name, the request unchanged.
    ASSERT_TRUE(backInTheWindow());
    typeOver(*owner, QStringLiteral("Zed"));
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(questions.take().isEmpty()) << "Save asks about the word";
    EXPECT_EQ(detail->Mode(), TProbMode::Edit);
    EXPECT_EQ(stored(client, request, &fld_OWNER), ownerBefore);
    EXPECT_EQ(stored(client, request, &fld_Project), projectBefore);

    // Mended, the request saves the entries as the tables spell them.
    ASSERT_TRUE(backInTheWindow());
    typeOver(*owner, QStringLiteral("peer"));
    typeOver(*project, QStringLiteral("ware"));
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(questions.take(), QStringList());
    EXPECT_EQ(detail->Mode(), TProbMode::View);
    EXPECT_EQ(stored(client, request, &fld_OWNER), QStringLiteral("PEER"));
    EXPECT_EQ(stored(client, request, &fld_Project), QStringLiteral("Warehouse"));
}

// An administrator, offered Quick Add, who types the start of a name, takes
// the completion back and presses Enter at the question: Enter refuses the
// word, the People table gets no new login and the request keeps its owner.
TEST_P(LookupFieldTyping, EnterAtTheQuestionAddsNobody)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const int request = firstOpenRequest(client);
    ASSERT_GT(request, 0);
    const QString ownerBefore = stored(client, request, &fld_OWNER);
    const auto people = [&client] {
        return client.column([] { return QStringLiteral("select %1 from %2").arg(fld_Name, tblPeople); });
    };
    const QStringList peopleBefore = people();

    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openActiveRequest(*main, QString::number(request));
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);
    TKestDBComboEdit* owner = comboOf(*detail, fld_OWNER);
    ASSERT_NE(owner, nullptr);

    QStringList asked;
    const auto pressEnter = [&asked](QDialog& d) {
        return runShown(d, [&asked](QDialog& shown) {
            auto& bad = dynamic_cast<TBadValueForm&>(shown);
            asked << bad.MessageText();
            EXPECT_FALSE(bad.FixChoiceBtn->isHidden()) << "an administrator is offered Quick Add";
            QTest::keyClick(shown.focusWidget(), Qt::Key_Return);
        });
    };
    ScriptedDialogs dialogs;
    dialogs.then(pressEnter).then(pressEnter);
    typeOver(*owner, QStringLiteral("elar"));
    EXPECT_EQ(owner->text(), QStringLiteral("ELARSEN"));
    QTest::keyClick(owner, Qt::Key_Backspace);
    EXPECT_EQ(owner->text(), QStringLiteral("ELAR"));
    QTest::keyClick(owner, Qt::Key_Tab);
    QApplication::processEvents();
    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();

    const QString question =
        QStringLiteral("'ELAR' is not in the '%1' list.").arg(detail->TabLog.FieldByName(fld_OWNER)->DisplayLabel());
    EXPECT_EQ(asked, QStringList({question, question})) << "asked on leaving and at Save";
    EXPECT_EQ(detail->Mode(), TProbMode::Edit);
    EXPECT_EQ(owner->text(), QStringLiteral("ELAR")) << "the word stays to be mended";
    EXPECT_EQ(people(), peopleBefore);
    EXPECT_EQ(stored(client, request, &fld_OWNER), ownerBefore);
    detail->TabLog.Cancel();
}

// The owner, co-owner, closer and author take their values from People on
// a site as it is made, whose Rules table links them to People and no
// administrator can change that: a prefix or other letters become the
// entry, a word People lacks is refused by name on leaving the field and
// at Save, which leaves the request as it was; a blank stays allowed.
TEST_P(LookupFieldTyping, PeopleFieldsTakeOnlyPeopleOnASiteAsMade)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const int request = firstOpenRequest(client);
    ASSERT_GT(request, 0);
    const QList<const QString*> fields{&fld_OWNER, &fld_CO_OWNER, &fld_CLOSED_BY, &fld_AUTHOR, &fld_PRIORITY};
    const auto storedFields = [&client, request, &fields] {
        QStringList values;
        for (const QString* field : fields) {
            values << stored(client, request, field);
        }
        return values;
    };
    const QStringList before = storedFields();

    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRequest(*main, QString::number(request));
    ASSERT_NE(detail, nullptr);
    const auto backInTheWindow = [detail] {
        detail->activateWindow();
        return QTest::qWaitForWindowActive(detail, kest::test::kPatientMs);
    };
    ASSERT_TRUE(backInTheWindow());
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);
    const auto notFound = [detail](const QString& field, const QString& word) {
        const QString label = detail->TabLog.FieldByName(field)->DisplayLabel();
        return label + QStringLiteral(" Not Found: '") + word + QStringLiteral("' is not in the '") + label
            + QStringLiteral("' list.");
    };
    // What the request holds, typed in lower case: the entry it completes to.
    const auto held = [detail](const QString& field) { return detail->TabLog.FieldByName(field)->AsString(); };

    struct Case {
        const char* name;
        const QString& field;
        QString typed;
        QString shown; // the text once typed, and once the field is left
        bool refused;  // asked about on leaving
    };
    const QString zzq = QStringLiteral("zzq");
    const Case cases[] = {
        {"the start of a login", fld_OWNER, QStringLiteral("elar"), QStringLiteral("ELARSEN"), false},
        {"another start in lower case", fld_OWNER, QStringLiteral("cng"), QStringLiteral("CNGUYEN"), false},
        {"a word no one has", fld_OWNER, zzq, zzq, true},
        {"an accented word", fld_OWNER, QStringLiteral("Élodie"), QStringLiteral("Élodie"), true},
        {"a blank owner", fld_OWNER, QString(), QString(), false},
        {"the owner it had", fld_OWNER, held(fld_OWNER).toLower(), held(fld_OWNER), false},
        {"a co-owner's start", fld_CO_OWNER, QStringLiteral("bko"), QStringLiteral("BKOWAL"), false},
        {"a co-owner no one is", fld_CO_OWNER, zzq, zzq, true},
        {"the co-owner it had", fld_CO_OWNER, held(fld_CO_OWNER).toLower(), held(fld_CO_OWNER), false},
        {"a closer no one is", fld_CLOSED_BY, zzq, zzq, true},
        {"the closer it had", fld_CLOSED_BY, held(fld_CLOSED_BY).toLower(), held(fld_CLOSED_BY), false},
        {"an author no one is", fld_AUTHOR, QStringLiteral("Zoë"), QStringLiteral("Zoë"), true},
        {"the author it had", fld_AUTHOR, held(fld_AUTHOR).toLower(), held(fld_AUTHOR), false},
        // (not "zzq", whose first letter begins "Z-Closed")
        {"a priority the table lacks", fld_PRIORITY, QStringLiteral("Someday"), QStringLiteral("Someday"), true},
        {"the priority it had", fld_PRIORITY, held(fld_PRIORITY).toLower(), held(fld_PRIORITY), false},
    };
    Questions questions(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* editor = editorOf(*detail, c.field);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(backInTheWindow());
        typeOver(*editor, c.typed);
        EXPECT_EQ(editor->text(), c.shown);
        QTest::keyClick(editor, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(questions.take(), c.refused ? QStringList{notFound(c.field, c.shown)} : QStringList());
        EXPECT_EQ(editor->text(), c.shown);
    }

    // Save with a login nobody has: refused by name, the request unchanged.
    QLineEdit* owner = editorOf(*detail, fld_OWNER);
    ASSERT_TRUE(backInTheWindow());
    typeOver(*owner, zzq);
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(questions.take().value(0), notFound(fld_OWNER, zzq)) << "Save asks about the word";
    EXPECT_EQ(detail->Mode(), TProbMode::Edit);
    EXPECT_EQ(storedFields(), before);

    // Mended, the request saves the login as People spells it.
    ASSERT_TRUE(backInTheWindow());
    typeOver(*owner, QStringLiteral("elar"));
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(questions.take(), QStringList());
    EXPECT_EQ(detail->Mode(), TProbMode::View);
    QStringList after = before;
    after[0] = QStringLiteral("ELARSEN");
    EXPECT_EQ(storedFields(), after);
}

// Blanks typed around a value are no part of it: the word is looked up and
// saved without them, on leaving the field and at Save, so a login typed
// with a blank after it is taken, not refused; a word no entry has is
// refused by the word alone; blanks alone clear the field. On either server.
TEST_P(LookupFieldTyping, BlanksAroundATypedValueAreDropped)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const int request = firstOpenRequest(client);
    ASSERT_GT(request, 0);
    const QString priority = stored(client, request, &fld_PRIORITY);
    ASSERT_FALSE(priority.isEmpty());
    ASSERT_FALSE(stored(client, request, &fld_CO_OWNER).isEmpty()) << "the co-owner has a value to clear";

    TProbForm* detail = editRequest(client, request);
    ASSERT_NE(detail, nullptr);
    const auto notFound = [detail](const QString& field, const QString& word) {
        const QString label = detail->TabLog.FieldByName(field)->DisplayLabel();
        return label + QStringLiteral(" Not Found: '") + word + QStringLiteral("' is not in the '") + label
            + QStringLiteral("' list.");
    };

    struct Case {
        const char* name;
        const QString& field;
        QString typed;
        QString left;  // the text once the field is left
        QString asked; // the question on leaving; empty for none
    };
    const Case cases[] = {
        {"a login and a blank", fld_OWNER, QStringLiteral("cnguyen "), QStringLiteral("CNGUYEN"), {}},
        {"a blank and a login", fld_CO_OWNER, QStringLiteral(" bkowal"), QStringLiteral("BKOWAL"), {}},
        {"the priority it had and blanks", fld_PRIORITY, priority.toLower() + QStringLiteral("  "), priority, {}},
        {"a status between blanks", fld_STATUS, QStringLiteral(" in progress "), QStringLiteral("In Progress"), {}},
        {"a project and a blank", fld_Project, QStringLiteral("WEBSITE "), QStringLiteral("Website"), {}},
        {"a word no one has and a blank", fld_CLOSED_BY, QStringLiteral("zzq "), QStringLiteral("zzq"),
         notFound(fld_CLOSED_BY, QStringLiteral("zzq"))},
        {"blanks alone where a closer was refused", fld_CLOSED_BY, QStringLiteral("   "), QString(), {}},
        {"blanks alone over a co-owner", fld_CO_OWNER, QStringLiteral("  "), QString(), {}},
    };
    Questions questions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* editor = editorOf(*detail, c.field);
        ASSERT_NE(editor, nullptr);
        detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
        typeOver(*editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(questions.take(), c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        EXPECT_EQ(editor->text(), c.left);
    }

    // Save takes the words without their blanks, whether or not the field
    // was left first, and the blanks alone as no value.
    QLineEdit* owner = editorOf(*detail, fld_OWNER);
    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
    typeOver(*owner, QStringLiteral("elarsen "));
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(questions.take(), QStringList());
    ASSERT_EQ(detail->Mode(), TProbMode::View);
    const QStringList blanks = client.column(
        [] {
            return QStringLiteral("select %1 from %2 where %1 = :id and %3 is null and %4 is null")
                .arg(fld_ID, tblLog, fld_CO_OWNER, fld_CLOSED_BY);
        },
        {{QStringLiteral("id"), request}});
    EXPECT_EQ(blanks, QStringList{QString::number(request)}) << "blanks alone are stored as no value";
    const QList<QPair<const QString*, QString>> saved{{&fld_OWNER, QStringLiteral("ELARSEN")},
                                                      {&fld_PRIORITY, priority},
                                                      {&fld_STATUS, QStringLiteral("In Progress")},
                                                      {&fld_Project, QStringLiteral("Website")}};
    for (const auto& [field, value] : saved) {
        EXPECT_EQ(stored(client, request, field), value) << field->toStdString();
    }
}

// A word pasted into a lookup field with a right-to-left override before
// it (invisible; it comes with text copied from elsewhere) is refused by
// name, and the question still reads from left to right after the word:
// the override turned the whole question around ("'.tsil 'tcejorP' eht ni
// ton si 'dez"). On either server.
TEST_P(LookupFieldTyping, ARefusedWordThatTurnsItsDirectionLeavesTheQuestionReadable)
{
    JourneyClient client(2, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TProbForm* detail = editRequest(client, firstOpenRequest(client));
    ASSERT_NE(detail, nullptr);
    QLineEdit* project = editorOf(*detail, fld_Project);
    ASSERT_NE(project, nullptr);
    Questions questions;
    QApplication::clipboard()->setText(QStringLiteral("\u202Ezed"));
    project->setFocus();
    project->selectAll();
    QTest::keyClick(project, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(project->text(), QStringLiteral("\u202Ezed"));
    QTest::keyClick(project, Qt::Key_Tab);
    QApplication::processEvents();
    const QStringList asked = questions.take();
    ASSERT_EQ(asked.size(), 1);
    const QString question = asked.at(0);
    EXPECT_TRUE(question.contains(QStringLiteral("zed"))) << question.toStdString();
    // Where the question's own words stand on the line, as shown.
    QTextLayout line(question, detail->font());
    line.beginLayout();
    line.createLine();
    line.endLayout();
    const auto shownAt = [&](const QString& words) {
        const int at = int(question.indexOf(words));
        EXPECT_GE(at, 0) << words.toStdString();
        return line.lineAt(0).cursorToX(at);
    };
    EXPECT_LT(shownAt(QStringLiteral("Project Not Found")), shownAt(QStringLiteral("is not in the")));
    EXPECT_LT(shownAt(QStringLiteral("is not in the")), shownAt(QStringLiteral("list.")));
}

// A name pasted into the Owner field with a character in it that draws
// nothing (it comes with text copied from elsewhere) is, in the shared
// directory's index, another person's name, and is refused showing that
// character: the question read "'ELARSEN' is not in the 'Owner' list", as if
// ELARSEN were refused. The SQL server's index takes it for ELARSEN.
TEST_P(LookupFieldTyping, ARefusedWordShowsTheInvisibleCharactersItHolds)
{
    JourneyClient client(2, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const int request = firstOpenRequest(client);
    const QString ownerBefore = stored(client, request, &fld_OWNER);
    TProbForm* detail = editRequest(client, request);
    ASSERT_NE(detail, nullptr);
    QLineEdit* owner = editorOf(*detail, fld_OWNER);
    ASSERT_NE(owner, nullptr);
    const QString label = detail->TabLog.FieldByName(fld_OWNER)->DisplayLabel();
    const struct {
        const char* name;
        QString pasted;
        QString shown;
    } cases[] = {
        {"a zero-width space", QStringLiteral("ELARSEN\u200B"), QStringLiteral("ELARSEN<U+200B>")},
        {"a soft hyphen", QStringLiteral("ELAR\u00ADSEN"), QStringLiteral("ELAR<U+00AD>SEN")},
        {"a byte order mark", QStringLiteral("\uFEFFELARSEN"), QStringLiteral("<U+FEFF>ELARSEN")},
    };
    Questions questions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The user is back in the window after each question.
        detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
        QApplication::clipboard()->setText(c.pasted);
        owner->setFocus();
        owner->selectAll();
        QTest::keyClick(owner, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(owner->text(), c.pasted);
        QTest::keyClick(owner, Qt::Key_Tab);
        QApplication::processEvents();
        if (GetParam() == ServerKind::Shared) {
            EXPECT_EQ(questions.take(), QStringList{label + QStringLiteral(" Not Found: '") + c.shown
                                                    + QStringLiteral("' is not in the '") + label
                                                    + QStringLiteral("' list.")});
            EXPECT_EQ(owner->text(), c.pasted);
        } else {
            // The server's case-insensitive index counts such a character for
            // nothing: there the name is that person's, as the table spells it.
            EXPECT_EQ(questions.take(), QStringList());
            EXPECT_EQ(owner->text(), QStringLiteral("ELARSEN"));
        }
    }
    ScriptedBoxes boxes;
    boxes.answer(IdYes);   // "Cancel changes to this record?"
    QTest::mouseClick(detail->CancelButton, Qt::LeftButton);
    EXPECT_EQ(stored(client, request, &fld_OWNER), ownerBefore);
}

// A key typed with blanks around it in the lookup editor is stored without
// them, so a request then takes it typed as it reads: a value of the shared
// lookup table and a person of People.
TEST_P(LookupFieldTyping, AKeyTypedWithBlanksInTheEditorIsStoredWithout)
{
    JourneyClient client(2, GetParam());
    SKIP_WITHOUT_SERVER(client);
    client.setGroup(QStringLiteral("TESTER"), QStringLiteral("System"));
    const int request = firstOpenRequest(client);
    ASSERT_GT(request, 0);
    TProbForm* detail = editRequest(client, request);
    ASSERT_NE(detail, nullptr);

    struct Case {
        const char* name;
        const QString& table;
        const QString& keyField; // of the table
        const QString& field;    // of the request
        QString typed;
        QString key;
    };
    const Case cases[] = {
        {"an Ext Status value", tblExtStat, fld_Ext_Status, fld_Ext_Status, QStringLiteral("  Délta  "),
         QStringLiteral("Délta")},
        {"a person", tblPeople, fld_Name, fld_OWNER, QStringLiteral(" ZED "), QStringLiteral("ZED")},
    };
    Questions questions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowLookupEditor(c.table, nullptr, QString());
        QPointer<TLookupForm> editor = TLookupForm::Instance();
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(editor->Newbutton, Qt::LeftButton);
        auto* key = qobject_cast<QLineEdit*>(editor->FieldEditor(c.keyField));
        ASSERT_NE(key, nullptr);
        typeOver(*key, c.typed);
        QTest::mouseClick(editor->SaveButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(questions.take(), QStringList());
        EXPECT_EQ(client.column([&c] {
            return QStringLiteral("select %1 from %2 where lower(%1) like '%%%3%%'")
                .arg(c.keyField, c.table, c.key.toLower().right(3));
        }),
                  QStringList{c.key});
        delete editor.data();

        QLineEdit* field = editorOf(*detail, c.field);
        ASSERT_NE(field, nullptr);
        detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
        typeOver(*field, c.key.toLower());
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(questions.take(), QStringList()) << "taken as typed";
        EXPECT_EQ(field->text(), c.key);
    }
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(questions.take(), QStringList());
    ASSERT_EQ(detail->Mode(), TProbMode::View);
    EXPECT_EQ(stored(client, request, &fld_Ext_Status), QStringLiteral("Délta"));
    EXPECT_EQ(stored(client, request, &fld_OWNER), QStringLiteral("ZED"));
}

// An administrator answers Quick Add for a login People lacks: People gets
// the login, as a Guest, and the request saves it.
TEST_P(LookupFieldTyping, QuickAddGivesPeopleTheOwner)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const int request = firstOpenRequest(client);
    ASSERT_GT(request, 0);
    const auto groupOf = [&client](const QString& login) {
        return client.column(
            [] { return QStringLiteral("select %1 from %2 where %3 = :login").arg(fld_Perm, tblPeople, fld_Name); },
            {{QStringLiteral("login"), login}});
    };
    ASSERT_EQ(groupOf(QStringLiteral("zzq")), QStringList());

    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openActiveRequest(*main, QString::number(request));
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);
    QLineEdit* owner = editorOf(*detail, fld_OWNER);
    ASSERT_NE(owner, nullptr);

    QStringList asked;
    ScriptedDialogs dialogs;
    dialogs.then([&asked](QDialog& d) {
        return runShown(d, [&asked](QDialog& shown) {
            auto& bad = dynamic_cast<TBadValueForm&>(shown);
            asked << bad.MessageText();
            ASSERT_FALSE(bad.FixChoiceBtn->isHidden()) << "an administrator is offered Quick Add";
            QTest::mouseClick(bad.FixChoiceBtn, Qt::LeftButton);
        });
    });
    typeOver(*owner, QStringLiteral("zzq"));
    QTest::keyClick(owner, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(asked,
              QStringList{QStringLiteral("'zzq' is not in the '%1' list.")
                              .arg(detail->TabLog.FieldByName(fld_OWNER)->DisplayLabel())});
    EXPECT_EQ(groupOf(QStringLiteral("zzq")), QStringList{QStringLiteral("Guest")});

    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(detail->Mode(), TProbMode::View);
    EXPECT_EQ(stored(client, request, &fld_OWNER), QStringLiteral("zzq"));
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, LookupFieldTyping, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
