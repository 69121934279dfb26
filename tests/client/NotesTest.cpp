// The notes of a work request in the detail window, on a real server
// directory: note numbering and tabs, GotoNote, an emptied note going, the
// flag and discuss markers with the attention dialog, and the rules behind
// them as tables.

#include "client/app/Login.h"
#include "client/app/ClientState.h"
#include "client/app/SplashForm.h"
#include "client/app/WindowMessages.h"
#include "client/app/WorkData.h"
#include "client/app/NoteRules.h"
#include "client/detail/ProbForm.h"
#include "client/detail/ProbNotes.h"
#include "client/dialogs/AttentionForm.h"
#include "client/dialogs/AttentionRules.h"
#include "client/main/PevForm.h"
#include "DetailClient.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/forms/FormList.h"
#include "controls/tabs/ExtPageControl.h"
#include "controls/tabs/ExtTabControl.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/dbui/DBMemo.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Beep.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace kest::notes;

namespace {

using kest::test::ClientFixture;
using kest::test::ScriptedBoxes;
using kest::test::ScriptedDialogs;

// ---------------------------------------------------------------- rules

TEST(NoteRules, GotoNoteTab)
{
    // Note IDs are negative and count down, so -5 is newer than -4. Tabs run the other way, oldest
    // first, so the ID at index i of five lands on tab 4 - i: -4 sits at index 1 and gives tab 3.
    // An ID that is not in the list gives tab 0.
    const QList<int> five{-5, -4, -3, -2, -1};   // newest first
    struct Case {
        const char* name;
        QList<int> ids;
        int noteID;
        int tab;
    } cases[] = {
        {"second newest of five", five, -4, 3},
        {"newest", five, -5, 4},
        {"oldest", five, -1, 0},
        {"not among the notes", five, -9, 0},
        {"single note", {-1}, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GotoNoteTab(c.ids, c.noteID), c.tab) << c.name;
    }
}

TEST(NoteRules, TabsAndSelection)
{
    // The rows come newest first but the tabs oldest first, so tabs[0] belongs to note -1 and
    // tabs[2] to note -3. The two IDs after the list are the discuss note and the flag note. The
    // last argument is the ID of a note still being entered, 0 for none; -4 is not among the three
    // rows, so it adds a fourth tab.
    const QList<TNoteRow> notes{{-3, 100, QStringLiteral("A")}, {-2, 1, {}}, {-1, 0, {}}};
    const QList<TNoteTab> tabs = NoteTabs(notes, -2, -3, 0);
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0], (TNoteTab{QStringLiteral(" 1 "), TNoteImage::None}));
    EXPECT_EQ(tabs[1], (TNoteTab{QStringLiteral(" 2 "), TNoteImage::Discuss}));
    EXPECT_EQ(tabs[2], (TNoteTab{QStringLiteral(" 3 "), TNoteImage::Flag}));
    EXPECT_EQ(NoteTabs(notes, 0, 0, -4).size(), 4) << "a note being entered gets a tab";
    EXPECT_EQ(NoteImage(-2, -2, -2), TNoteImage::Discuss) << "the discuss image wins";
    // Record 1 is the newest note: the last tab.
    EXPECT_EQ(SelectedTab(3, 1), 2);
    // The tab is the count minus the record number, so record 3 of 3, the oldest, is tab 0. Record
    // 7 would give -4 and falls back to the last tab instead; without notes the result is -1.
    EXPECT_EQ(SelectedTab(3, 3), 0);
    EXPECT_EQ(SelectedTab(3, 7), 2);
    EXPECT_EQ(SelectedTab(0, 1), -1);
}

TEST(NoteRules, TabWidthsAndScrollPositions)
{
    struct WidthCase {
        const char* name;
        TNoteImage image;
        int width;
    } widths[] = {
        {"plain tab keeps the row's measure", TNoteImage::None, 40},
        {"flag tab is the digit plus 9", TNoteImage::Flag, 16},
        {"discuss tab is the digit plus 9", TNoteImage::Discuss, 16},
    };
    for (const WidthCase& c : widths) {
        EXPECT_EQ(NoteTabWidth(c.image, 7, 40), c.width) << c.name;
    }
    struct ScrollCase {
        const char* name;
        int count;
        int position;
        int tab;
    } scrolls[] = {
        {"inside", 5, 3, 3},       {"first", 5, 0, 0},   {"before the first", 5, -2, 0},
        {"beyond the last", 5, 9, 4}, {"no tabs", 0, 2, -1},
    };
    for (const ScrollCase& c : scrolls) {
        EXPECT_EQ(ScrollTab(c.count, c.position), c.tab) << c.name;
    }
}

TEST(NoteRules, MarkerNotesAreTheNewest)
{
    const QList<TNoteRow> notes{{-4, 100, QString()}, {-3, 1, {}}, {-2, 100, QStringLiteral("PEER")}, {-1, 1, {}}};
    // Of the two discuss notes the newer one, -3, is taken. Flag note -4 is the newest of its type
    // but has no recipients, so -2 is found instead. In the result 0 stands for no such note,
    // which cannot be mistaken for one of these negative IDs.
    const TMarkerNotes found = FindMarkerNotes(notes);
    EXPECT_EQ(found.Discuss, -3);
    EXPECT_EQ(found.Flag, -2) << "a flag note without recipients carries no flag";
    const TMarkerNotes none = FindMarkerNotes({{-1, 0, {}}});
    EXPECT_EQ(none.Discuss, 0);
    EXPECT_EQ(none.Flag, 0);
}

TEST(NoteRules, DeleteQuestions)
{
    struct Case {
        bool isNote;
        int noteID;
        const char* text;
    } cases[] = {
        {true, -2, "Delete note and clear flag?\r\rThis operation cannot be undone."},
        {true, -1, "Delete note and clear discuss?\r\rThis operation cannot be undone."},
        {true, -3, "Delete Note?\r\rThis operation cannot be undone."},
        {false, 0, "Delete Text?"},
    };
    for (const Case& c : cases) {
        // The last two arguments are the request's discuss note (-1) and flag note (-2). Note -3
        // is neither, so it gets the plain question.
        EXPECT_EQ(DeleteQuestion(c.isNote, c.noteID, -1, -2), QString::fromLatin1(c.text)) << c.noteID;
    }
}

TEST(NoteRules, ClearMarkButton)
{
    struct Case {
        const char* name;
        bool readOnly;
        int type, id, flag;
        bool enabled;
    } cases[] = {
        {"discuss note of the request", false, 1, -1, 0, true},
        {"flag note while flagged", false, 100, -2, 1, true},
        {"flag note while _Flag is 0", false, 100, -2, 0, false},
        {"plain note", false, 0, -3, 1, false},
        {"an older flag note", false, 100, -4, 1, false},
        {"read-only table", true, 1, -1, 0, false},
    };
    for (const Case& c : cases) {
        // The button needs a writable table and the very note the request points at, -1 for
        // discuss or -2 for flag. The type alone is not enough: note -4 has the flag type 100 but
        // is not -2, so the button stays disabled. The flag note also needs _Flag to be 1, while
        // the discuss note does not.
        EXPECT_EQ(ClearMarkEnabled(c.readOnly, c.type, c.id, -1, -2, c.flag), c.enabled) << c.name;
    }
}

TEST(NoteRules, FlagHeaders)
{
    EXPECT_EQ(FlagHeader({QStringLiteral("ANN"), QStringLiteral("BOB")}, QStringLiteral("CAT")),
              QStringLiteral("--- [ANN, BOB flagged by CAT] ---"));
    EXPECT_EQ(FlagHeader({}, QStringLiteral("CAT")), QStringLiteral("--- [Flagged by CAT] ---"));
    // Forty names of eight letters with two-character separators make 398 characters, so the list
    // has to be cut. The cut falls after a whole name, and the words about who flagged it still
    // follow.
    const QStringList many(40, QStringLiteral("SOMEBODY"));
    const QString longHeader = FlagHeader(many, QStringLiteral("CAT"));
    EXPECT_TRUE(longHeader.contains(QStringLiteral("SOMEBODY... flagged by CAT")));
    EXPECT_LE(longHeader.size(), 255 + 20);
    // A first line in the header form is replaced and the rest is kept as it is, with its own line
    // breaks. A note that starts with ordinary text comes back unchanged.
    EXPECT_EQ(ReplaceHeader(QStringLiteral("--- [old] ---\r\nbody\nmore"), QStringLiteral("H")),
              QStringLiteral("H\r\nbody\nmore"));
    EXPECT_EQ(ReplaceHeader(QStringLiteral("plain\nnote"), QStringLiteral("H")), QStringLiteral("plain\nnote"));

    QStringList two{QStringLiteral("PEER"), QStringLiteral("tester")};
    EXPECT_TRUE(RemoveRecipient(two, QStringLiteral("TESTER")));
    EXPECT_EQ(two, QStringList{QStringLiteral("PEER")});
    EXPECT_FALSE(RemoveRecipient(two, QStringLiteral("TESTER")));
}

TEST(AttentionRules, OkAndNames)
{
    // The arguments are whether it is a flag note, whether it exists already, its text and its
    // recipients. For a new flag note the recipients decide: text without a name is refused, a
    // name without text is accepted. An existing one may have both empty, while a new discuss note
    // with nothing in it is refused.
    EXPECT_FALSE(TAttentionRules::OkEnabled(true, false, QStringLiteral("text"), QString()))
        << "a new flag note needs a recipient";
    EXPECT_TRUE(TAttentionRules::OkEnabled(true, false, QString(), QStringLiteral("PEER")));
    EXPECT_TRUE(TAttentionRules::OkEnabled(true, true, QString(), QString()));
    EXPECT_FALSE(TAttentionRules::OkEnabled(false, false, QString(), QString()));
    const auto checked = TAttentionRules::CheckNames({QStringLiteral("peer"), QStringLiteral("NOBODY")},
                                                     {QStringLiteral("PEER"), QStringLiteral("TESTER")});
    EXPECT_EQ(checked.Known, QStringList{QStringLiteral("PEER")}) << "spelled as People spells it";
    EXPECT_EQ(checked.Invalid, QStringList{QStringLiteral("NOBODY")});
}

// ---------------------------------------------------------------- the window

// A logged-in System user TESTER (and PEER) with the main window.
struct NotesClient : kest::test::DetailClient {
    NotesClient() : DetailClient(QStringLiteral("System")) {}
};

// The stored notes of request ID: note ID -> (text, type, recipients), in ID order.
struct StoredNote {
    int id;
    QString text;
    int type;
    QString recipients;
};
// Reads through a query of its own, so the tests see what was really stored and not what the form
// holds in its open record. IDs are negative, so ascending order puts the newest note at index 0.
// A request without notes gives an empty list.
QList<StoredNote> storedNotes(int requestID)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = :ID ORDER BY %1")
                 .arg(fld_COMMENT_ID, fld_Comments, fld_Comment_Type, fld_Recipients, tblLogCmt, fld_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(requestID);
    q.Open();
    QList<StoredNote> notes;
    for (q.First(); !q.Eof(); q.Next()) {
        notes.append({q.Fields(0)->AsInteger(), q.Fields(1)->AsString(), q.Fields(2)->AsInteger(),
                      q.Fields(3)->AsString()});
    }
    return notes;
}

int storedInt(int requestID, const QString& field)
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(field, tblLog, fld_ID));
    q.ParamByName(QStringLiteral("ID")).SetValue(requestID);
    q.Open();
    return q.Fields(0)->AsInteger();
}

// Adds a note with Text through the Add command and saves the request.
void addNote(TProbForm& form, const QString& text)
{
    // Text must not be empty, because the save drops a note without text and nothing would be
    // added. AddComment has to come before the text, or the text would go into the note already
    // shown.
    form.Notes->AddComment();
    form.Com_COMMENT->setPlainText(text);
    form.SaveButtonClick();
}

int shownID(TProbForm& form)
{
    // Relies on the ID being the first field of TabLog.
    return form.TabLog.Fields(0)->AsInteger();
}

TEST(DetailNotes, ThreeNotesAreNumberedDownwardsAndTabbedFromTheOldest)
{
    NotesClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(1);
    for (const char* text : {"A", "B", "C"}) {
        addNote(form, QString::fromLatin1(text));
        ASSERT_EQ(form.TabLog.State(), dsBrowse) << text;
    }
    const QList<StoredNote> notes = storedNotes(shownID(form));
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[0].id, -3);
    EXPECT_EQ(notes[0].text, QStringLiteral("C"));
    EXPECT_EQ(notes[1].id, -2);
    EXPECT_EQ(notes[2].id, -1);
    EXPECT_EQ(notes[2].text, QStringLiteral("A"));

    ASSERT_EQ(form.Notes->Comtab->Tabs(), (QStringList{QStringLiteral(" 1 "), QStringLiteral(" 2 "), QStringLiteral(" 3 ")}));
    for (auto [tab, text] : {std::pair{0, "A"}, {2, "C"}, {1, "B"}}) {
        form.Notes->Comtab->SetTabIndex(tab);
        EXPECT_EQ(form.Com_COMMENT->toPlainText(), QString::fromLatin1(text)) << "tab " << tab;
    }
}

TEST(DetailNotes, GotoNoteSelectsTheNotesTab)
{
    NotesClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(1);
    for (int i = 1; i <= 5; ++i) {
        // Note i is stored as -i and stands on tab i - 1, which is why the cases below expect
        // "note 4" on tab 3 for ID -4.
        addNote(form, QStringLiteral("note %1").arg(i));
    }
    // Starting from another page makes the first message prove that it also brings the notes page
    // to the front.
    form.Notebook->SetActivePage(form.DescPage);
    struct Case {
        qint64 noteID;
        int tab;
        const char* text;
    } cases[] = {{-4, 3, "note 4"}, {-99, 0, "note 1"}, {-5, 4, "note 5"}};
    for (const Case& c : cases) {
        // sendEvent handles the event before it returns and does not take ownership, so a local
        // object will do and the checks can follow at once. A posted event would have to be on the
        // heap and would arrive later.
        TAppNotifyEvent message(anGotoNote, c.noteID);
        QApplication::sendEvent(&form, &message);
        EXPECT_EQ(form.Notes->Comtab->TabIndex(), c.tab) << c.noteID;
        EXPECT_EQ(form.Notes->Comtab->Tabs().value(c.tab).trimmed(), QString::number(c.tab + 1));
        EXPECT_EQ(form.Com_COMMENT->toPlainText(), QString::fromLatin1(c.text)) << c.noteID;
        EXPECT_EQ(form.Notebook->ActivePage(), form.NotesPage);
    }
}

TEST(DetailNotes, AnEmptiedNoteVanishesAndOnlyThatOne)
{
    NotesClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(1);
    addNote(form, QStringLiteral("keep me"));
    form.Notes->AddComment();
    form.Com_COMMENT->setPlainText(QStringLiteral("typed"));
    // Typing first and clearing after leaves a note that was edited but has no text. The save has
    // to drop this one and keep the note saved before it, both in the table and in the tabs.
    form.Com_COMMENT->setPlainText(QString());
    form.SaveButtonClick();
    EXPECT_EQ(form.TabLog.State(), dsBrowse);
    const QList<StoredNote> notes = storedNotes(shownID(form));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].text, QStringLiteral("keep me"));
    EXPECT_EQ(form.Notes->Comtab->TabCount(), 1);
}

// ---------------------------------------------------------------- markers

// Request 1 gets one marker note -1 of Type with Recipients and Text, and
// points at it; Extra fields of the request are set too.
void seedMarkerNote(int type, const QString& recipients, const QString& text,
                    const QList<QPair<QString, QVariant>>& extra = {})
{
    // Writes straight to the tables, so it has to run after the client is logged in and before
    // show; the window then loads the note like any stored one. Request 1 must exist.
    TTable notes;
    notes.SetDatabaseName(LogDatabaseName);
    notes.SetTableName(tblLogCmt);
    notes.Open();
    notes.Append();
    notes.FieldByName(fld_ID)->SetAsInteger(1);
    // The same -1 goes into the request's pointer below; if the two differed, the request would
    // point at a note that is not there.
    notes.FieldByName(fld_COMMENT_ID)->SetAsInteger(-1);
    notes.FieldByName(fld_Comments)->SetAsString(text);
    notes.FieldByName(fld_Comment_Type)->SetAsInteger(type);
    notes.FieldByName(fld_Recipients)->SetAsString(recipients);
    notes.FieldByName(fldLogCmt_UPDATED_BY)->SetAsString(QStringLiteral("TESTER"));
    notes.Post();
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.Open();
    ASSERT_TRUE(log.Locate(fld_ID, 1, {}));
    log.Edit();
    // The discuss and flag states follow from these pointers.
    log.FieldByName(type == FlagNoteType ? fld_Flag_Cmt : fld_Discuss_Cmt)->SetAsInteger(-1);
    for (const auto& [field, value] : extra) {
        log.FieldByName(field)->SetValue(value);
    }
    log.Post();
}

TEST(DetailNotes, ClearingANameFromTheFlagNote)
{
    struct Case {
        const char* name;
        const char* recipients;
        int flagCmt;
        const char* left;
        const char* header;
    } cases[] = {
        {"last name removed", "TESTER", 0, "", "--- [Flagged by TESTER] ---"},
        {"one of two removed", "PEER\r\nTESTER", -1, "PEER", "--- [PEER flagged by TESTER] ---"},
    };
    for (const Case& c : cases) {
        NotesClient client;
        ASSERT_TRUE(client.loggedIn());
        seedMarkerNote(FlagNoteType, QString::fromLatin1(c.recipients),
                       QStringLiteral("--- [old header] ---\r\nplease look"));
        TProbForm& form = client.show(1);
        EXPECT_TRUE(form.ClearMarkButton->isEnabled()) << c.name;
        ScriptedBoxes boxes;
        boxes.answer(kest::IdYes);
        form.Notes->ClearMarkButtonClick();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Confirm Remove Flag"));
        form.SaveButtonClick();
        ASSERT_EQ(form.TabLog.State(), dsBrowse) << c.name;
        // TESTER, the logged-in user, is taken off the note. If nobody is left, the request's flag
        // pointer goes to 0 while the note itself stays; with PEER left the pointer keeps -1. In
        // both cases the header is rebuilt from the remaining names and the line below it is
        // untouched.
        EXPECT_EQ(storedInt(1, fld_Flag_Cmt), c.flagCmt) << c.name;
        const QList<StoredNote> notes = storedNotes(1);
        ASSERT_EQ(notes.size(), 1) << c.name;
        EXPECT_EQ(notes[0].recipients, QString::fromLatin1(c.left)) << c.name;
        EXPECT_EQ(TextLines(notes[0].text).value(0), QString::fromLatin1(c.header)) << c.name;
        EXPECT_EQ(TextLines(notes[0].text).value(1), QStringLiteral("please look")) << c.name;
    }
}

TEST(DetailNotes, CancelOnDiscussLeavesTheRequestNotDiscussed)
{
    NotesClient client;
    ASSERT_TRUE(client.loggedIn());
    seedMarkerNote(DiscussNoteType, {}, QStringLiteral("--- [Discussed by PEER] ---\r\ntalk"));
    TProbForm& form = client.show(1);
    ASSERT_EQ(form.TabLog.FieldByName(fld_Discuss)->AsInteger(), 1) << "discussed before the command";
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        // The cast to a reference throws if another dialog comes up, so what follows runs only on
        // the attention dialog.
        auto& attention = dynamic_cast<TAttentionForm&>(d);
        EXPECT_FALSE(attention.FlagPanel->isVisibleTo(&attention));
        EXPECT_EQ(attention.windowTitle(), QStringLiteral(" Edit Discuss Note"));
        return int(QDialog::Rejected);
    });
    // Cancel does more here than leave things as they were: the discussed state and the name that
    // goes with it are cleared in the open record, and after the save the stored pointer is 0. The
    // note's own row is not deleted.
    form.Notes->DiscussBtnClick();
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(form.TabLog.FieldByName(fld_Discuss)->AsInteger(), 0);
    EXPECT_TRUE(form.TabLog.FieldByName(fld_DISCUSS_BY)->AsString().isEmpty());
    form.SaveButtonClick();
    EXPECT_EQ(form.TabLog.FieldByName(fld_Discuss)->AsInteger(), 0);
    EXPECT_EQ(storedInt(1, fld_Discuss_Cmt), 0);
    EXPECT_EQ(storedNotes(1).size(), 1) << "the note itself stays";
}

TEST(DetailNotes, NewFlagNoteForTwoPeople)
{
    NotesClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(1);
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        auto& attention = dynamic_cast<TAttentionForm&>(d);
        EXPECT_EQ(attention.windowTitle(), QStringLiteral(" New Flag"));
        EXPECT_FALSE(attention.Okbutton->isEnabled()) << "no recipient yet";
        // The semicolon separates the names, and case does not matter in matching them. The header
        // shows TESTER in capitals while the stored recipients keep "tester" as typed, so the
        // checks below expect two spellings.
        attention.ToEdit->SetAddressText(QStringLiteral("tester; PEER"));
        EXPECT_TRUE(attention.Okbutton->isEnabled());
        EXPECT_EQ(TextLines(attention.DBMemo->toPlainText()).value(0),
                  QStringLiteral("--- [TESTER, PEER flagged by TESTER] ---"));
        attention.DBMemo->moveCursor(QTextCursor::End);
        attention.DBMemo->insertPlainText(QStringLiteral("see this"));
        EXPECT_TRUE(attention.OkbuttonClick());
        return int(QDialog::Accepted);
    });
    form.Notes->FlagButtonClick();
    form.SaveButtonClick();
    ASSERT_EQ(form.TabLog.State(), dsBrowse);
    const QList<StoredNote> notes = storedNotes(1);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].type, FlagNoteType);
    EXPECT_EQ(TextLines(notes[0].recipients), (QStringList{QStringLiteral("tester"), QStringLiteral("PEER")}));
    EXPECT_EQ(storedInt(1, fld_Flag_Cmt), notes[0].id);
    EXPECT_EQ(form.TabLog.FieldByName(fld_Flag)->AsInteger(), 1) << "the user flagged himself";
    ASSERT_EQ(form.Notes->Tabs().size(), 1);
    EXPECT_EQ(form.Notes->Tabs()[0].Image, TNoteImage::Flag);
}

TEST(DetailNotes, AnEmptiedFlagNoteGoesAndNothingPointsAtIt)
{
    NotesClient client;
    ASSERT_TRUE(client.loggedIn());
    seedMarkerNote(FlagNoteType, QStringLiteral("PEER"), QStringLiteral("--- [PEER flagged by TESTER] ---\r\nx"));
    TProbForm& form = client.show(1);
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        auto& attention = dynamic_cast<TAttentionForm&>(d);
        EXPECT_EQ(attention.windowTitle(), QStringLiteral(" Edit Flag"));
        // Emptying the memo removes the header too, and OK accepts that for an existing flag note.
        // The pointer is already 0 in the open record before the save; the save then drops the
        // empty note, so no pointer to a missing row is stored.
        attention.DBMemo->setPlainText(QString());
        EXPECT_TRUE(attention.OkbuttonClick());
        return int(QDialog::Accepted);
    });
    form.Notes->FlagButtonClick();
    EXPECT_EQ(form.TabLog.FieldByName(fld_Flag_Cmt)->AsInteger(), 0);
    form.SaveButtonClick();
    EXPECT_TRUE(storedNotes(1).isEmpty());
    EXPECT_EQ(storedInt(1, fld_Flag_Cmt), 0);
}

TEST(DetailNotes, MarkerTabsAreNarrowAndScrollingTurnsTheNote)
{
    NotesClient client;
    ASSERT_TRUE(client.loggedIn());
    seedMarkerNote(FlagNoteType, QStringLiteral("PEER"), QStringLiteral("--- [PEER flagged by TESTER] ---\r\nflag"));
    TProbForm& form = client.show(1);
    addNote(form, QStringLiteral("second"));
    addNote(form, QStringLiteral("third"));
    TExtTabControl& tabs = *form.Notes->Comtab;
    ASSERT_EQ(tabs.TabCount(), 3);
    ASSERT_EQ(form.Notes->Tabs().value(0).Image, TNoteImage::Flag);
    auto* strip = tabs.findChild<QTabBar*>();
    ASSERT_NE(strip, nullptr);
    // This is the rule of NoteTabWidth on the real strip: a digit's advance in the strip's font
    // plus 9. The plain tab keeps its normal width and must come out wider.
    EXPECT_EQ(strip->tabRect(0).width(), strip->fontMetrics().horizontalAdvance(QLatin1Char('2')) + 9);
    EXPECT_GT(strip->tabRect(1).width(), strip->tabRect(0).width());

    struct Case {
        int position;
        int tab;
        const char* text;
    } cases[] = {{0, 0, "flag"}, {1, 1, "second"}, {7, 2, "third"}, {-1, 0, "flag"}};
    for (const Case& c : cases) {
        form.Notes->comsbScroll(c.position);
        EXPECT_EQ(tabs.TabIndex(), c.tab) << c.position;
        // The flag note's text starts with its header line, so only the end is compared.
        EXPECT_TRUE(form.Com_COMMENT->toPlainText().endsWith(QString::fromLatin1(c.text)))
            << c.position << ": " << form.Com_COMMENT->toPlainText().toStdString();
    }
}

TEST(DetailNotes, DeletingMarkerNotesClearsTheirMarkers)
{
    struct Case {
        int type;
        const char* question;
        const QString* pointer;
    } cases[] = {
        {FlagNoteType, "Delete note and clear flag?\r\rThis operation cannot be undone.", &fld_Flag_Cmt},
        {DiscussNoteType, "Delete note and clear discuss?\r\rThis operation cannot be undone.", &fld_Discuss_Cmt},
    };
    for (const Case& c : cases) {
        NotesClient client;
        ASSERT_TRUE(client.loggedIn());
        seedMarkerNote(c.type, QStringLiteral("PEER"), QStringLiteral("marked"));
        TProbForm& form = client.show(1);
        ScriptedBoxes boxes;
        boxes.answer(kest::IdYes);
        // The question names the marker that goes with the note. After Yes and the save both the
        // note row and the pointer must be gone; a pointer left at -1 would name a note that no
        // longer exists.
        form.Notes->DeleteMemoButtonClick();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QString::fromLatin1(c.question));
        form.SaveButtonClick();
        EXPECT_TRUE(storedNotes(1).isEmpty()) << c.type;
        EXPECT_EQ(storedInt(1, *c.pointer), 0) << c.type;
    }
}

TEST(DetailNotes, ARefusedRequestSaveAbortsTheNoteDelete)
{
    NotesClient client;
    ASSERT_TRUE(client.loggedIn());
    // Owner and co-owner alike: the save asks, and Cancel refuses it.
    seedMarkerNote(FlagNoteType, QStringLiteral("PEER"), QStringLiteral("marked"),
                   {{fld_OWNER, QStringLiteral("PEER")}, {fld_CO_OWNER, QStringLiteral("PEER")}});
    TProbForm& form = client.show(1);
    ASSERT_EQ(form.TabLog.State(), dsBrowse);
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdCancel);
    // Deleting a marker note also saves the request, whose pointer has to change. DeleteNote is
    // called without the button, so the first box comes from the save and is not the delete
    // question. The refusal comes out as EAbort with nothing stored: note and pointer are as
    // before, and the table is back in browse state with no edit left open.
    EXPECT_THROW(form.Notes->DeleteNote(), EAbort);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Duplicate Assignment"));
    EXPECT_EQ(storedNotes(1).size(), 1);
    EXPECT_EQ(storedInt(1, fld_Flag_Cmt), -1);
    EXPECT_EQ(form.TabLog.State(), dsBrowse);
}

} // namespace
