// Mail-notification rules: who gets mail after a save, the users' opt-outs,
// and the rules' storage in a real settings file.

#include "FilterTableFixture.h"

#include "data/settings/IniMemo.h"
#include "data/services/MsgBox.h"
#include "data/routines/QuorNotifyList.h"
#include "platform/sys/DateSerial.h"
#include "platform/sys/IniFile.h"

#include <QFile>
#include <QLocale>

namespace kest::test {
namespace {

// One message as the SendMail hook saw it. The defaulted comparison lets a test compare whole
// lists, including the order of rules and recipients.
struct Sent {
    QString subject;
    QStringList recipients;
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Sent.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Sent& s, std::ostream* os) { *os << qPrintable(s.subject + ": " + s.recipients.join(',')); }

// The short form of a rule used in the test tables; addRules() turns it into a real one.
struct RuleDef {
    QString subject;
    QString nameIs;  // condition: Name equals this (none when empty)
    QString mailTo;
};

// Connects a notification list to a rule set and a filtered table, and catches what it does:
// messages go to sent_ and trace lines to trace_. Tests add rules, then call sendFor() for a
// record and an editing user.
class QuorNotifyTest : public DriverFilterTableFixture {
protected:
    void SetUp() override
    {
        DriverFilterTableFixture::SetUp();
        // A skip in the base class only returns from the base's SetUp(), so without this check the
        // code below would go on without a database.
        if (IsSkipped()) {
            return;
        }
        makeItems({
            {1, "cat", 0, 5, 1.0, 1.0, QVariant(), QVariant()},
            {2, "dan", 1, 50, 2.0, 2.0, QVariant(), QVariant()},
        });
        openView(table_);
        list_.CommonNotify = &rules_;
        list_.Table = &table_;
        // As the detail window resolves entries: a "[field]" entry is that
        // field's text (a user ID); a user ID gets its mail address.
        list_.OnAddAddress = [this](QString& name, QString& address) {
            if (address.startsWith(u'[') && address.endsWith(u']')) {
                name = table_.FieldByName(address.mid(1, address.size() - 2))->AsString();
                address = name;
            }
            if (!address.contains(u'@')) {
                // The capital letter is deliberate: the expected lists hold "example.org", so they
                // also check that addresses are brought to lower case.
                address += "@Example.org";
            }
        };
        // Copies the recipients at the moment of sending, so later changes to the rule do not
        // alter the record.
        list_.SendMail = [this](TQuorNotify& rule) { sent_.append({rule.Subject, rule.Recipients}); };
        // Drops the part before the first tab and keeps the rest, including further tabs:
        // "x\tCheck Notify\tfirst" becomes "Check Notify\tfirst".
        kest::setTraceSink([this](const QString& line) { trace_.append(line.section('\t', 1)); });
    }
    // The sink captures this object, so it must be removed before the members it writes to are
    // gone.
    ~QuorNotifyTest() override { kest::setTraceSink(nullptr); }

    void addRules(const QList<RuleDef>& defs)
    {
        for (const RuleDef& def : defs) {
            TQuorNotify* rule = rules_.Add();
            rule->Subject = def.subject;
            rule->SetMailTo(def.mailTo);
            // A rule without a condition matches every record, which the tests use for rules that
            // should fire on any save.
            if (!def.nameIs.isEmpty()) {
                rule->Conditions.AddValue("Name", def.nameIs);
            }
        }
    }

    // Rules are tested against the table's current record, so the record is located first. If that
    // fails, the assertion leaves only this helper: nothing is sent, and the caller carries on
    // with its own checks.
    void sendFor(int recordId, const QString& userId)
    {
        ASSERT_TRUE(table_.Locate("ID", recordId, TLocateOptions()));
        list_.UserID = userId;
        list_.SendNotifications();
    }

    int skippedCount() const { return int(trace_.count("Notify\tSkipped - no recipients")); }

    // list_ holds pointers to the table and the rules, and being declared after them it is
    // destroyed first.
    TFilterTable table_;
    TQuorNotifications rules_;
    TQuorNotifyList list_;
    QList<Sent> sent_;
    QStringList trace_;
};
KEST_ON_EVERY_DRIVER(QuorNotifyTest);

TEST_P(QuorNotifyTest, RecipientsOfASave)
{
    struct Row {
        const char* name;
        QList<RuleDef> rules;
        int record;
        QString user;
        QList<Sent> sent;
        int skipped;
    };
    const Row rows[] = {
        {"the editing user's own entry gets nothing",
         {{"A", "cat", "ann; bob"}}, 1, "ann", {{"A", {"bob@example.org"}}}, 0},
        {"a rule left with only the editing user is skipped (user ID in any case)",
         {{"A", "", "ann"}}, 1, "ANN", {}, 1},
        {"an address in two rules is mailed by the first only",
         {{"A", "", "bob"}, {"B", "", "BOB@example.org; eve"}}, 1, "ann",
         {{"A", {"bob@example.org"}}, {"B", {"eve@example.org"}}}, 0},
        {"the second rule left without recipients is skipped",
         {{"A", "", "bob; eve"}, {"B", "", "Bob@Example.org"}}, 1, "ann",
         {{"A", {"bob@example.org", "eve@example.org"}}}, 1},
        {"a rule that does not match claims no address",
         {{"A", "dan", "bob"}, {"B", "cat", "bob"}}, 1, "ann", {{"B", {"bob@example.org"}}}, 0},
        {"a field reference and blanks around an entry",
         {{"A", "dan", "[Name] ;  ann \n bob"}}, 2, "", {{"A", {"dan@example.org", "ann@example.org", "bob@example.org"}}}, 0},
        {"a field reference naming the editing user",
         {{"A", "", "[Name]; bob"}}, 2, "dan", {{"A", {"bob@example.org"}}}, 0},
        {"no rule matches: nothing is sent or skipped",
         {{"A", "dan", "bob"}}, 1, "ann", {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one rule set and one record of messages, so what the row before left has
        // to go first.
        rules_.Clear();
        sent_.clear();
        trace_.clear();
        addRules(r.rules);
        sendFor(r.record, r.user);
        EXPECT_EQ(sent_, r.sent);
        EXPECT_EQ(skippedCount(), r.skipped);
    }
}

TEST_P(QuorNotifyTest, EveryRuleIsTracedAndMatchesInRuleOrder)
{
    addRules({{"first", "cat", "bob"}, {"second", "dan", "bob"}, {"third", "", "eve"}});
    sendFor(1, "ann");
    // The second rule has a check line but no match line, since its condition asks for "dan" and
    // record 1 is "cat".
    EXPECT_EQ(trace_, QStringList({"Check Notify\tfirst", "Notify Match\tfirst", "Check Notify\tsecond",
                                   "Check Notify\tthird", "Notify Match\tthird"}));
    ASSERT_EQ(list_.Matches.size(), 2);
    EXPECT_EQ(list_.Matches[0]->Subject, "first");
    EXPECT_EQ(list_.Matches[1]->Subject, "third");
}

TEST_P(QuorNotifyTest, ConditionsAddedAfterTheTableWasSetAreStillTested)
{
    // A condition that is not bound to a field passes every record: a rule
    // changed after the table was set must not mail on every save.
    rules_.SetTable(&table_);
    TQuorNotify* rule = rules_.Add();
    rule->Subject = "late";
    // Record 1 has a quantity of 5 and fails the range, record 2 has 50 and passes. An unbound
    // condition would let both through.
    rule->Conditions.AddRange("Qty", "10", "100");
    QList<TQuorNotify*> matches;
    ASSERT_TRUE(table_.Locate("ID", 1, TLocateOptions()));
    rules_.FindMatches(matches);
    EXPECT_TRUE(matches.isEmpty());
    ASSERT_TRUE(table_.Locate("ID", 2, TLocateOptions()));
    rules_.FindMatches(matches);
    EXPECT_EQ(matches.size(), 1);

    // Without a table there is nothing to test against, and the search throws instead of reporting
    // every rule or none.
    TQuorNotifications unbound;
    EXPECT_THROW(unbound.FindMatches(matches), ELogicError);
}

// Follows the opt-outs from end to end: each user's choices are written to his memo, read back,
// turned into exclusions on the rules and finally seen in who gets mail.
TEST_P(QuorNotifyTest, UsersSwitchOffOneRuleOrAll)
{
    addRules({{"A", "", "ann; bob; cat"}, {"B", "", "ann; bob"}});

    // Each user's settings memo in a People table, as the options dialog
    // writes it.
    struct User {
        QString id;
        // The user's switch for all notifications, which outweighs his choices for single rules.
        bool active;
        bool receivesA;
    };
    // Ann declines rule A alone, bob switches everything off although both rules stay enabled for
    // him, and cat takes all she is offered.
    const User users[] = {{"Ann", true, false}, {"bob", false, true}, {"cat", true, true}};
    TTable people;
    people.SetDatabaseName("Work");
    people.SetTableName("People");
    people.FieldDefs().Add("User_ID", ftString, 10);
    people.FieldDefs().Add("Settings", ftMemo);
    people.CreateTable();
    people.Open();
    for (const User& u : users) {
        people.Append();
        people.FieldByName("User_ID")->SetAsString(u.id);
        TIniMemo doc;
        doc.MemoField = people.FieldByName("Settings");
        doc.SetText(QString());
        // The shared rule set serves as a form here: it is set to this user's choices, and
        // SaveUserSettings() writes them into the memo text.
        rules_.Active = u.active;
        rules_.GetItem(0)->Enabled = u.receivesA;
        rules_.GetItem(1)->Enabled = true;
        rules_.SaveUserSettings(doc);
        // Must come before Post(): the settings reach the record only through the memo field,
        // while the new row is still being edited.
        doc.SaveToField();
        people.Post();
    }
    rules_.Active = true;

    // Reading them back gives each user's own choices.
    list_.UserSettings.MemoField = people.FieldByName("Settings");
    ASSERT_TRUE(people.Locate("User_ID", "Ann", TLocateOptions()));
    list_.UserSettings.LoadFromField();
    rules_.LoadUserSettings(list_.UserSettings);
    EXPECT_TRUE(rules_.Active);
    EXPECT_FALSE(rules_.GetItem(0)->Enabled);
    // Ann has A off and B on, which leaves one enabled rule.
    EXPECT_EQ(rules_.GetEnabledCount(), 1);
    ASSERT_TRUE(people.Locate("User_ID", "bob", TLocateOptions()));
    list_.UserSettings.LoadFromField();
    rules_.LoadUserSettings(list_.UserSettings);
    EXPECT_FALSE(rules_.Active);
    // The count goes by the rules' own flags: both are enabled for bob, although his overall
    // switch is off.
    EXPECT_EQ(rules_.GetEnabledCount(), 2);

    // The client fills the exclusions from every user's memo before a send.
    rules_.RemoveExcludedAddress(QString());
    for (people.First(); !people.Eof(); people.Next()) {
        const QString id = people.FieldByName("User_ID")->AsString();
        // Takes out the user's earlier exclusions, so that filling again neither doubles an entry
        // nor keeps a choice he has since changed.
        rules_.RemoveExcludedAddress(id);
        list_.UserSettings.LoadFromField();
        const bool active = rules_.ReadUserActive(list_.UserSettings);
        for (int i = 0; i < rules_.GetCount(); ++i) {
            TQuorNotify* rule = rules_.GetItem(i);
            // With the overall switch off the user is excluded from every rule, otherwise just
            // from those he disabled. The result is ann and bob on rule A, and bob on rule B.
            if (!active || rule->IsUserDisabled(list_.UserSettings)) {
                rule->Excluded.append(id.toLower());
            }
        }
    }
    sendFor(1, "dan");
    // Rule A names ann, bob and cat and loses the first two; rule B names ann and bob and loses
    // bob. The editing user dan is in neither rule, so nobody is left out for that reason.
    EXPECT_EQ(sent_, QList<Sent>({{"A", {"cat@example.org"}}, {"B", {"ann@example.org"}}}));

    // Emptying one user's exclusions takes him back into both rules.
    rules_.RemoveExcludedAddress("BOB");
    sent_.clear();
    sendFor(1, "dan");
    // "BOB" removes the entry stored as "bob", so letter case does not matter. Ann stays excluded
    // from rule A.
    EXPECT_EQ(sent_, QList<Sent>({{"A", {"bob@example.org", "cat@example.org"}}, {"B", {"ann@example.org"}}}));
}

// ---- storage -------------------------------------------------------------------

class QuorNotifyStorage : public ::testing::Test {
protected:
    // Reads the file itself and not through a TIniMemo, so a test sees what was really written to
    // disk.
    QString fileText() const
    {
        QFile f(path_);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    void writeFile(const QByteArray& text) const
    {
        // The local QFile closes the file when the function ends, so the text is on disk before a
        // test opens it through a TIniMemo.
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Gives the section lines with their brackets and in file order, so a comparison also notices
    // a section that has moved.
    QStringList sectionNames() const
    {
        QStringList names;
        for (const QString& line : kest::IniFile::readLines(path_)) {
            if (line.startsWith(u'[')) {
                names << line;
            }
        }
        return names;
    }

    // Must be declared before path_, whose initializer uses it.
    TempFolder folder_;
    QString path_ = folder_.file("KestSys.ini");
};

TEST_F(QuorNotifyStorage, RulesRoundTripThroughTheSettingsFile)
{
    writeFile("[Settings]\nDatabaseLevel=7\n");
    struct Def {
        QString subject;
        QString mailTo;
        // What is read back: line breaks between entries become "; ", so "bob\ncat" is stored as
        // "bob; cat".
        QString storedMailTo;
        bool addTitle;
    };
    const Def defs[] = {
        {"Ends in a blank ", "ann; [owner_]", "ann; [owner_]", true},
        {"'Quoted' ", "bob\ncat", "bob; cat", false},
        {"Two\r\nlines", "x@example.org", "x@example.org", true},
    };
    {
        // This memo and rule set end with the block, so the checks below can draw only on the
        // file.
        TIniMemo doc(path_);
        TQuorNotifications rules;
        rules.SendEnabled = true;
        for (const Def& s : defs) {
            TQuorNotify* rule = rules.Add();
            rule->Subject = s.subject;
            rule->Body = "See below";
            rule->SetMailTo(s.mailTo);
            rule->AddTitle = s.addTitle;
        }
        rules.GetItem(0)->Conditions.AddValue("Name", "cat");
        rules.GetItem(0)->Conditions.AddRange("Qty", "1", "9")->Level = 1;
        // A filter item is itself a list of strings, so a second value is simply appended.
        TFilteritem* list = rules.GetItem(2)->Conditions.AddValue("Name", "a");
        list->append("b");
        list->Kind = 1;
        rules.SaveToIni(doc);
    }

    TIniMemo doc(path_);
    TQuorNotifications rules;
    rules.LoadFromIni(doc);
    EXPECT_TRUE(rules.SendEnabled);
    EXPECT_TRUE(rules.Active);
    ASSERT_EQ(rules.GetCount(), 3);
    // Blanks at the end and quotation marks come back unchanged, while the line break "\r\n"
    // becomes a single blank, because a value has to fit on one line.
    const QString subjects[] = {"Ends in a blank ", "'Quoted' ", "Two lines"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TQuorNotify& rule = *rules.GetItem(i);
        EXPECT_EQ(rule.Subject, subjects[i]);
        EXPECT_EQ(rule.Body, "See below");
        EXPECT_EQ(rule.MailTo(), defs[i].storedMailTo);
        EXPECT_EQ(rule.AddTitle, defs[i].addTitle);
    }
    EXPECT_EQ(rules.GetItem(1)->MailToList(), QStringList({"bob", "cat"}));
    // Reading a rule again replaces its conditions.
    rules.GetItem(0)->LoadFromIni(doc, "Notify1");
    const TFilterList& first = rules.GetItem(0)->Conditions;
    // Two conditions and not four: the second reading did not add to those of the first.
    ASSERT_EQ(first.Count(), 2);
    EXPECT_EQ(first.Items(1)->FieldName, "Qty");
    EXPECT_EQ(first.Items(1)->Kind, 2);
    EXPECT_EQ(QStringList(*first.Items(1)), QStringList({"1", "9"}));
    EXPECT_EQ(first.Items(1)->Level, 1);
    EXPECT_EQ(rules.GetItem(1)->Conditions.Count(), 0);
    EXPECT_EQ(rules.GetItem(2)->Conditions.Items(0)->Kind, 1);
    EXPECT_EQ(QStringList(*rules.GetItem(2)->Conditions.Items(0)), QStringList({"a", "b"}));

    // Saving fewer rules leaves no trace of the others; erasing leaves none
    // of any, and the rest of the file stays.
    rules.Clear();
    // Three rules were stored before, so saving this one has to remove the sections Notify2 and
    // Notify3.
    rules.Add()->Subject = "only";
    rules.SaveToIni(doc);
    EXPECT_EQ(sectionNames(), QStringList({"[Settings]", "[Notify]", "[Notify1]"}));
    EXPECT_EQ(doc.ReadInteger("Notify", "Count", 0), 1);
    rules.EraseFromIni(doc);
    EXPECT_EQ(sectionNames(), QStringList({"[Settings]", "[Notify]"}));
    // An empty result instead of "none" shows that the key is still there without a value: erasing
    // removes the rules' own sections but keeps [Notify].
    EXPECT_EQ(doc.ReadString("Notify", "Count", "none"), "");
    EXPECT_EQ(doc.ReadString("Settings", "DatabaseLevel"), "7");

    // A user who switched notifications off does not overwrite the rules,
    // but the system-wide switch is still stored.
    rules.Clear();
    rules.Active = false;
    rules.SendEnabled = false;
    rules.SaveToIni(doc);
    EXPECT_EQ(sectionNames(), QStringList({"[Settings]", "[Notify]"}));
    // The default is true, so false can come only from the stored value.
    EXPECT_FALSE(doc.ReadBool("Notify", "Enabled", true));
}

TEST_F(QuorNotifyStorage, ABodyOnSeveralLinesIsRefusedBeforeAnythingIsErased)
{
    writeFile("");
    TIniMemo doc(path_);
    TQuorNotifications rules;
    rules.Add()->Subject = "kept";
    rules.SaveToIni(doc);
    // The file holds one good rule at this point. Comparing its whole text later shows that the
    // refused save left that rule in place.
    const QString before = fileText();

    rules.Add()->Body = "line one\nline two";
    EXPECT_THROW(rules.SaveToIni(doc), kest::EIniError);
    EXPECT_EQ(fileText(), before);
}

// The first rule has no ID key and the second an empty one; both get an ID from the clock.
// AddTitle is true unless the section says otherwise, as the third rule does.
TEST_F(QuorNotifyStorage, MissingKeysOfARuleSection)
{
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    writeFile("[Notify]\nCount=3\n\n"
              "[Notify1]\nSubject=no ID'\n\n"
              "[Notify2]\nID=\nSubject=empty ID'\n\n"
              "[Notify3]\nID=46005.5\nAddTitle=0\nSubject=both'\n");
    TIniMemo doc(path_);
    TQuorNotifications rules;
    rules.LoadFromIni(doc);
    ASSERT_EQ(rules.GetCount(), 3);
    const double now = kest::serialFromDateTime(clock.now());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        bool ok = false;
        const double id = rules.GetItem(i)->ID.toDouble(&ok);
        EXPECT_TRUE(ok) << qPrintable(rules.GetItem(i)->ID);
        // The serial number counts days, so 1.0 / 86400 allows a difference of one second. That
        // leaves room for the small step that keeps two IDs made at the same moment apart.
        EXPECT_NEAR(id, now, 1.0 / 86400);
        EXPECT_TRUE(rules.GetItem(i)->AddTitle);
    }
    // Read in the same millisecond, they still differ.
    EXPECT_NE(rules.GetItem(0)->ID, rules.GetItem(1)->ID);
    // An ID that is present is kept exactly as its text stands.
    EXPECT_EQ(rules.GetItem(2)->ID, "46005.5");
    EXPECT_FALSE(rules.GetItem(2)->AddTitle);

    // An invalid date and time stands for a clock without a value; a new rule then gets "0".
    clock.set(QDateTime());
    EXPECT_EQ(TQuorNotify().ID, "0");
}

TEST_F(QuorNotifyStorage, TheChangeStampAsAnotherClientReadsIt)
{
    // The stamp is written with a decimal comma here, which must be read as 46005.25.
    writeFile("[Notify]\nUpdated=46005,25\n");
    // Two memos on the same file play two clients. Each has to notice what the other wrote,
    // although both were opened before the writing.
    TIniMemo mine(path_);
    TIniMemo theirs(path_);
    TQuorNotifications rules;
    TQuorNotifications other;
    EXPECT_EQ(other.ReadUpdated(theirs), 46005.25);

    rules.Updated = 46006.125;
    {
        // Stored with "." whatever the locale.
        const QLocale saved;
        // German writes a decimal comma, so a number formatted by the default locale would be
        // stored as "46006,125". The old default is restored before the checks, so that a failure
        // cannot carry it into other tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        rules.WriteUpdated(mine);
        QLocale::setDefault(saved);
    }
    EXPECT_TRUE(fileText().contains("Updated=46006.125"));
    const double read = other.ReadUpdated(theirs);
    // Exact comparison is possible because 46006.125 has an exact binary form.
    EXPECT_EQ(read, rules.Updated);

    other.BumpUpdated(theirs);
    const double bumped = rules.ReadUpdated(mine);
    EXPECT_NE(bumped, rules.Updated);
    // The step is 0.000001 of a day, about 86 milliseconds: enough to make the stamp differ, and
    // small enough to leave the time practically unchanged.
    EXPECT_NEAR(bumped, rules.Updated + 0.000001, 1e-9);

    TempFolder empty;
    TIniMemo none(empty.file("KestSys.ini"));
    QFile(empty.file("KestSys.ini")).open(QIODevice::WriteOnly);
    // A file that exists but is empty has no stamp, which reads as 0.
    EXPECT_EQ(rules.ReadUpdated(none), 0);
}

TEST(QuorNotifyRule, AssignCopiesTheRuleButNotTheSend)
{
    TQuorNotify source;
    source.ID = "46000.5";
    source.Subject = "s";
    source.Body = "b";
    source.SetMailTo("ann; bob");
    source.AddTitle = true;
    source.Enabled = false;
    source.Conditions.AddValue("Name", "cat");
    source.Recipients << "x@example.org";
    source.Excluded << "ann";

    TQuorNotify copy;
    // A condition of its own, so that the single "Name" condition found later proves that Assign()
    // replaces the list and does not add to it.
    copy.Conditions.AddValue("Qty", "1");
    copy.Assign(source);
    EXPECT_EQ(copy.ID, "46000.5");
    EXPECT_EQ(copy.Subject, "s");
    EXPECT_EQ(copy.Body, "b");
    EXPECT_EQ(copy.MailToList(), QStringList({"ann", "bob"}));
    EXPECT_TRUE(copy.AddTitle);
    EXPECT_FALSE(copy.Enabled);
    ASSERT_EQ(copy.Conditions.Count(), 1);
    EXPECT_EQ(copy.Conditions.Items(0)->FieldName, "Name");
    // Recipients and exclusions belong to one send and not to the rule, so the copy's lists stay
    // empty although the source has entries in both.
    EXPECT_TRUE(copy.Recipients.isEmpty());
    EXPECT_TRUE(copy.Excluded.isEmpty());
}

} // namespace
} // namespace kest::test
