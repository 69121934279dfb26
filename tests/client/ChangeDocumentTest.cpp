// The change history document on both drivers, from change rows that the
// program's own history writer stores: field changes with the old value
// struck through, edits grouped under one header per user and minute, the
// differences inside long texts, relationships, notes and attachments, a
// deleted request, and the text document the window shows.

#include "ClientServer.h"

#include "client/detail/ChangeDocument.h"
#include "data/services/GeneralUtils.h"
#include "platform/sys/DateSerial.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <functional>

namespace kest::test {
namespace {

using Runs = QList<ChangeRun>;

// Shorthand for expected runs. They are compared whole, so a right text in the wrong style fails.
ChangeRun plain(const QString& t) { return {t, ChangeStyle::Plain}; }
ChangeRun old(const QString& t) { return {t, ChangeStyle::Old}; }
ChangeRun marker(const QString& t) { return {t, ChangeStyle::Marker}; }

// Writes a run as its style number and quoted text, for readable failure messages.
void PrintTo(const ChangeRun& r, std::ostream* os)
{
    *os << int(r.Style) << ":\"" << r.Text.toStdString() << '"';
}

// Five seconds past the minute, which leaves room for a second edit inside 10:15 and shows that
// headers drop the seconds.
const QDateTime at1015 = QDateTime(QDate(2024, 3, 4), QTime(10, 15, 5));

// Requests go into the log table, edit() and addSatellite() change rows through the program's own
// WorkData, and load() builds a document from the history this leaves. The document is thus tested
// against rows as they are really stored, not against hand-made ones.
class ChangeDocumentTest : public ClientServer {
protected:
    void SetUp() override
    {
        ClientServer::SetUp();
        // A skip in the base SetUp only returns from that function, so it is checked here before
        // any table is touched.
        if (IsSkipped()) {
            return;
        }
        // Request 10 starts with a title and a status, the old values that later tests expect to
        // see struck through. Request 40 is never edited, so it has no history.
        addRow(tblLog, {{fld_ID, 10}, {fld_Title, QStringLiteral("Printer jams")}, {fld_STATUS, QStringLiteral("Open")}});
        for (int id : {20, 30, 40}) {
            addRow(tblLog, {{fld_ID, id}, {fld_Title, QStringLiteral("Request %1").arg(id)}});
        }
        programState().LoginInfo.UserID = QStringLiteral("ANN");
    }

    // Edits request ID as User at Time, writing its change row as the
    // detail window does.
    void edit(int id, const QString& user, const QDateTime& time, const std::function<void(TTable&)>& change)
    {
        // The steps keep a fixed order: find the row, take its old values, change it, then post
        // with both in hand.
        TTable t;
        t.SetDatabaseName(LogDatabaseName);
        t.SetTableName(tblLog);
        t.Open();
        ASSERT_TRUE(t.Locate(fld_ID, id, {}));
        // Read before the change, because afterwards the record holds only the new values.
        const QStringList oldValues = clientState().WorkData->ChangeHist.RecordValues(t);
        t.Edit();
        change(t);
        // Set after the callback, so the time passed in wins. It is what places the edit under its
        // header.
        t.FieldByName(fld_UPDATED)->SetAsDateTime(time);
        // Both places get the user and keep it after the call; the next edit() sets them again.
        programState().LoginInfo.UserID = user;
        clientState().WorkData->ChangeHist.LoginId = user;
        clientState().WorkData->ChangeHist.PostWithHistory(t, id, oldValues, HistoryPrefix(tblLog));
    }
    // With the default time, repeated calls fall in the same minute for the same user and so land
    // under one header.
    void setText(int id, const QString& field, const QString& value, const QDateTime& time = at1015)
    {
        edit(id, QStringLiteral("ANN"), time, [&](TTable& t) { t.FieldByName(field)->SetAsString(value); });
    }
    // A new row of a table of notes or attachments, written as the detail
    // window writes it.
    void addSatellite(const QString& table, const QList<QPair<QString, QVariant>>& values)
    {
        TFilterTable t;
        t.SetDatabaseName(LogDatabaseName);
        t.SetTableName(table);
        t.Open();
        t.Append();
        // Called before the given values are set, so that those have the last word over anything
        // it fills in.
        clientState().WorkData->AuxTabNewRecord(t);
        for (const auto& [name, value] : values) {
            t.FieldByName(name)->SetValue(value);
        }
        clientState().WorkData->PostAuxRecord(t);
    }
    // The document of a request; its lines as "label: text".
    std::unique_ptr<TChangeDocument> load(int id)
    {
        // The item has to be set before Load, which reads the history of that request.
        auto doc = std::make_unique<TChangeDocument>();
        doc->SetItem(QString::number(id));
        doc->Load();
        return doc;
    }
    // Flattens all edits into one list, so header boundaries and run styles are lost. Tests that
    // care about either look at Edits() directly.
    static QStringList lineTexts(const TChangeDocument& doc)
    {
        QStringList out;
        for (const ChangeEdit& e : doc.Edits()) {
            for (const ChangeLine& l : e.Lines) {
                out.append(l.Label + QStringLiteral(": ") + l.Text());
            }
        }
        return out;
    }
};

TEST_P(ChangeDocumentTest, FieldChangesShowTheNewValueAndTheOldOneStruckThrough)
{
    // Six fields change but five lines are expected, because the approval is left out.
    edit(10, QStringLiteral("ANN"), at1015, [](TTable& t) {
        t.FieldByName(fld_Title)->SetAsString(QStringLiteral("Printer jams daily"));
        t.FieldByName(fld_PRIORITY)->SetAsString(QStringLiteral("2"));
        t.FieldByName(fld_STATUS)->Clear();
        // A null QTime makes the moment midnight; the document then shows the date alone.
        t.FieldByName(fld_Target_Date)->SetAsDateTime(QDateTime(QDate(2024, 5, 31), QTime()));
        t.FieldByName(fld_Approved)->SetAsInteger(1);
        t.FieldByName(QStringLiteral("Marker1_"))->SetAsInteger(1);
    });
    const auto doc = load(10);
    EXPECT_EQ(doc->ItemTitle(), "Printer jams daily");
    EXPECT_EQ(doc->Caption(), "Change History - 10 Printer jams daily");
    ASSERT_EQ(doc->Edits().size(), 1);
    const ChangeEdit& e = doc->Edits().first();
    EXPECT_EQ(e.User, "ANN");
    // The edit was posted at 10:15:05, and the header keeps 10:15:00.
    EXPECT_EQ(e.Time, QDateTime(at1015.date(), QTime(10, 15)));

    // A line holds the new value, two spaces and the old value. Without an old value the new one
    // stands alone; without a new value a marker takes its place.
    struct Case {
        const char* name;
        QString label;
        Runs value;
    } cases[] = {
        {"a changed value: new, then old struck", "Title", {plain("Printer jams daily"), plain("  "), old("Printer jams")}},
        {"a value given where there was none", "Priority", {plain("2")}},
        {"a value cleared", "Status", {marker("<Cleared>"), plain("  "), old("Open")}},
        {"a date as a short date", "Target Date", {plain(QLocale().toString(QDate(2024, 5, 31), kest::systemDateFormat()))}},
        {"a yes/no marker", "Marker1", {plain("Checked")}},
    };
    // The approval field is never shown.
    ASSERT_EQ(e.Lines.size(), std::size(cases)) << lineTexts(*doc).join(" | ").toStdString();
    // Cases and lines are matched by position, so the cases must follow the order in which the
    // document lists the fields.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(e.Lines[int(i)].Label, cases[i].label);
        ASSERT_EQ(e.Lines[int(i)].Lines.size(), 1);
        EXPECT_EQ(e.Lines[int(i)].Lines.first(), cases[i].value);
    }
}

TEST_P(ChangeDocumentTest, EditsShareAHeaderOnlyForTheSameUserWithinOneMinute)
{
    const QDateTime t = at1015;
    setText(10, fld_Title, "A", t);
    setText(10, fld_Title, "B", t.addSecs(35));   // 10:15:40: same minute
    // Only 20 seconds after B, yet under a new header: edits are grouped by clock minute, not by
    // the time between them.
    edit(10, "ANN", t.addSecs(55), [](TTable& r) { r.FieldByName(fld_Title)->SetAsString("C"); });   // 10:16:00
    edit(10, "BOB", t.addSecs(65), [](TTable& r) { r.FieldByName(fld_Title)->SetAsString("D"); });   // 10:16:10
    // Changes only who updated the row, which is not shown, so BOB's count stays at 1.
    edit(10, "BOB", t.addSecs(70), [](TTable& r) { r.FieldByName(fld_UPDATED_BY)->SetAsString("BOB"); });
    const auto doc = load(10);
    QStringList headers;
    for (const ChangeEdit& e : doc->Edits()) {
        headers.append(QStringLiteral("%1 %2 %3").arg(e.User, e.Time.time().toString("HH:mm")).arg(e.Lines.size()));
    }
    // A row that changed nothing shown opens no header of its own.
    EXPECT_EQ(headers, QStringList({"ANN 10:15 2", "ANN 10:16 1", "BOB 10:16 1"}));
}

TEST_P(ChangeDocumentTest, LongTextChangesShowAnExcerptWithTheDifference)
{
    // Five edits with one user and time make one header with five lines: 0 and 1 for the
    // description, 2 to 4 for the resolution.
    setText(10, fld_DESCRIPTION, "the quick brown fox jumps");
    setText(10, fld_DESCRIPTION, "the quick red fox jumps");
    setText(10, fld_Resolution, "one two three four five six seven eight nine ten");
    setText(10, fld_Resolution, "one two three four five SIX seven eight nine ten");
    setText(10, fld_Resolution, "one two three four five SIX seven eight nine ten\r\nPath C:\\temp\\new");
    const auto doc = load(10);
    ASSERT_EQ(doc->Edits().size(), 1);
    const QList<ChangeLine>& lines = doc->Edits().first().Lines;
    ASSERT_EQ(lines.size(), 5);
    // The old and new word come as neighbouring runs, the removed one first.
    const ChangeRun removed{"brown", ChangeStyle::Removed};
    const ChangeRun inserted{"red", ChangeStyle::Inserted};
    struct Case {
        const char* name;
        QString label;
        QList<Runs> value;
    } cases[] = {
        {"a text that was empty shows whole and unmarked", "Description", {{plain("the quick brown fox jumps")}}},
        {"the deleted part struck, the inserted part underlined", "Description",
         {{plain("the quick "), removed, inserted, plain(" fox jumps")}}},
        {"a text that neither starts nor ends in the excerpt", "Resolution",
         {{plain("..."), plain("three four five "), ChangeRun{"six", ChangeStyle::Removed},
           ChangeRun{"SIX", ChangeStyle::Inserted}, plain(" seven eight"), plain("...")}}},
    };
    // The first text of the resolution (line 2) shows whole, as above.
    const int line[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(lines[line[i]].Label, cases[i].label);
        EXPECT_EQ(lines[line[i]].Lines, cases[i].value);
    }
    // A line added: the excerpt spans two lines; the backslashes stay single.
    EXPECT_EQ(lines[4].Label, "Resolution");
    // The stored "\r\n" comes out as a single "\n". Dots stand only in front, since the excerpt
    // reaches the end of the text.
    EXPECT_EQ(lines[4].Text(), "...five SIX seven eight nine ten\nPath C:\\temp\\new");
}

TEST_P(ChangeDocumentTest, RelationshipsNotesAndAttachmentsAreWorded)
{
    // The last argument is the kind of relationship: 1 makes request 10 the child of 20, 0 makes
    // it a peer of 30.
    ASSERT_TRUE(clientState().WorkData->AddRelationship("10", "20", 1));
    ASSERT_TRUE(clientState().WorkData->AddRelationship("10", "30", 0));
    {
        // The Yes is queued before the deletion, so that a confirmation finds its answer.
        ScriptedBoxes boxes;
        boxes.answer(IdYes);
        ASSERT_TRUE(clientState().WorkData->DeleteRelationship("10", "20", 1));
    }
    // One note yields two lines below, its type and its text.
    addSatellite(tblLogCmt, {{fld_ID, 10}, {fld_COMMENT_ID, 1}, {fld_Comment_Type, 1},
                             {fld_Comments, QStringLiteral("Call the vendor")}});
    // Type 0 is worded as a link and type 1, in the next row, as a copy.
    addSatellite(tblLogAtt, {{fldLogAtt_ID, 10}, {fld_Attach_ID, 1}, {fld_Type, 0},
                             {fld_Name, QStringLiteral("/srv/plan.pdf")}});
    addSatellite(tblLogAtt, {{fldLogAtt_ID, 10}, {fld_Attach_ID, 2}, {fld_Type, 1},
                             {fld_Name, QStringLiteral("log.txt")}});
    // A note's request number is not a change of its own.
    EXPECT_EQ(lineTexts(*load(10)), QStringList({
                         "Relation: <Added> Child of 20",
                         "Relation: <Added> Peer of 30",
                         "Relation: <Deleted>  Child of 20",
                         "Discuss Note: <Added>",
                         "Note: Call the vendor",
                         "Attachment: <Added> Linked to: /srv/plan.pdf",
                         "Attachment: <Added> Copied from: log.txt",
                     }));
    // The other side of the pair reads the other way.
    EXPECT_EQ(lineTexts(*load(20)), QStringList({"Relation: <Added> Parent of 10", "Relation: <Deleted>  Parent of 10"}));
    const auto doc = load(10);
    // Index 2 is the deletion, after the two additions. Text() drops the styles, so the last run
    // is compared itself to prove that the old relation is struck.
    const ChangeLine& removed = doc->Edits().first().Lines.at(2);
    EXPECT_EQ(removed.Lines.first().last(), old("Child of 20"));
}

TEST_P(ChangeDocumentTest, ADeletedRequestShowsItsValuesClearedUnderANewTitle)
{
    // Gives the request a long text, so the deletion has one to show as removed.
    setText(10, fld_DESCRIPTION, "Paper tray 2");
    {
        TTable t;
        t.SetDatabaseName(LogDatabaseName);
        t.SetTableName(tblLog);
        t.Open();
        ASSERT_TRUE(t.Locate(fld_ID, 10, {}));
        // A user other than ANN, so the deletion gets a header of its own.
        clientState().WorkData->ChangeHist.LoginId = "BOB";
        clientState().WorkData->ChangeHist.DeleteWithHistory(t, 10, HistoryPrefix(tblLog));
    }
    const auto doc = load(10);
    // The row is gone, so its title can no longer be read and the new-request title stands in.
    EXPECT_EQ(doc->ItemTitle(), "New Work Request");
    ASSERT_EQ(doc->Edits().size(), 2);
    const QStringList deleted = [&] {
        QStringList out;
        for (const ChangeLine& l : doc->Edits().last().Lines) {
            out.append(l.Label + ": " + l.Text());
        }
        return out;
    }();
    EXPECT_TRUE(deleted.contains("Title: <Cleared>  Printer jams")) << deleted.join(" | ").toStdString();
    EXPECT_TRUE(deleted.contains("Status: <Cleared>  Open"));
    ASSERT_TRUE(deleted.contains("Description: Paper tray 2"));
    // A long text gets no "<Cleared>" marker. Its whole content is one removed run, and only the
    // style tells this line from one that adds the text.
    const ChangeLine& memo = doc->Edits().last().Lines.last();
    EXPECT_EQ(memo.Lines.first().first().Style, ChangeStyle::Removed);

    // No rows at all: nothing to show.
    EXPECT_TRUE(load(40)->Edits().isEmpty());
    EXPECT_TRUE(load(40)->Signature().isEmpty());
}

TEST_P(ChangeDocumentTest, TheRenderedDocumentCarriesTitleHeadersAndStyles)
{
    setText(10, fld_Title, "Printer jams daily");
    const auto doc = load(10);
    QTextDocument text;
    doc->Render(text);
    // Whichever separator the text uses, each block becomes one entry, so the indexes below count
    // blocks.
    const QStringList paragraphs = text.toPlainText().split(QChar(0x2029)).join("\n").split("\n");
    ASSERT_GE(paragraphs.size(), 5);
    EXPECT_EQ(paragraphs[0], "Change History: 10 Printer jams daily");
    EXPECT_TRUE(paragraphs[2].endsWith(" edit by ANN")) << paragraphs[2].toStdString();
    EXPECT_TRUE(paragraphs[2].contains(QLocale().toString(at1015.date(), QLocale::LongFormat)));
    EXPECT_EQ(paragraphs[3], "Field\tChange");
    EXPECT_EQ(paragraphs[4], "Title\tPrinter jams daily  Printer jams");

    // The old value is the struck-through teal run of the last line.
    const QTextBlock last = text.lastBlock();
    // Starts false, so the test also fails when no fragment with the old value is found. A
    // fragment covers text of one format, so the old value stands alone only if it is styled apart
    // from its neighbours.
    bool struck = false;
    for (auto it = last.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.text() == "Printer jams") {
            struck = f.charFormat().fontStrikeOut() && f.charFormat().foreground().color() == QColor(0, 128, 128);
        } else {
            EXPECT_FALSE(f.charFormat().fontStrikeOut()) << f.text().toStdString();
        }
    }
    EXPECT_TRUE(struck);

    // The same rows give the same document; a new row changes it.
    const QString before = doc->Signature();
    // Loading again on the same object must replace the edits rather than add to them, or the
    // signature would differ.
    doc->Load();
    EXPECT_EQ(doc->Signature(), before);
    // Same user and minute as the first edit, so no header is added; the extra line alone has to
    // change the signature.
    setText(10, fld_Title, "Printer fixed");
    doc->Load();
    EXPECT_NE(doc->Signature(), before);
}

// A TEST_P suite runs only once it is instantiated, which happens here for each driver.
KEST_ON_EVERY_DRIVER(ChangeDocumentTest);

} // namespace
} // namespace kest::test
