// The helper's related tables, the Rules and People lists, the lookup cache
// of a work-request field, own-requests ranges, index kinds and date texts.

#include "AppUtilsFixture.h"

#include "data/services/DataSeams.h"
#include "data/services/QuorPermission.h"

#include "platform/db/DBErrors.h"

#include <QLocale>

namespace {

using kest::test::AppUtilsFixture;

// Checks how the helper equips tables with calculated columns, labels and visibility, along with
// the free functions for ranges, index kinds and date texts. Most tests add rows to the fixture's
// new "Main" database, let the helper prepare a table or view, open it and compare a column's
// display texts in reading order. Preparation has to come before opening, either by a direct call
// or through BeforeOpen. The logged-in user, the person fields, the lookup hook and the default
// locale are shared by the whole program, so what a test changes there is put back by the test or
// by the fixture.
class AppUtilsTables : public AppUtilsFixture {};

TEST_F(AppUtilsTables, RelationshipRowsShowTheKindAndTheOtherRequestsTitle)
{
    // Request 99 is left out on purpose: its row shows neither kind nor title. Kind 7 is unknown,
    // so that row has a blank kind but still finds the title of request 3.
    addRequest(2);
    addRequest(3);
    add(tblLogRel, {{fld_ID, 1}, {fld_Relation, 0}, {fld_OTHER_ID, 2}});
    add(tblLogRel, {{fld_ID, 1}, {fld_Relation, 1}, {fld_OTHER_ID, 3}});
    add(tblLogRel, {{fld_ID, 1}, {fld_Relation, 2}, {fld_OTHER_ID, 99}});
    add(tblLogRel, {{fld_ID, 1}, {fld_Relation, 3}, {fld_OTHER_ID, 2}});
    add(tblLogRel, {{fld_ID, 1}, {fld_Relation, 7}, {fld_OTHER_ID, 3}});
    // Called for its effect: the first call builds the helper over lookup_ and relate_, which has
    // to happen before relate_ is opened.
    utils();
    relate_.Open();
    EXPECT_EQ(column(relate_, fld_Type_Desc), (QStringList{"Peer", "Parent", "", "Dependant", ""}));
    EXPECT_EQ(column(relate_, fld_Rel_Title), (QStringList{"Request 2", "Request 3", "", "Request 2", "Request 3"}));

    // Only one request's rows of one kind.
    TMyAppUtils::SelectRelations(relate_, 1, 3);
    // Two of the five rows point to request 2, but only one of them is of kind 3.
    EXPECT_EQ(column(relate_, fld_OTHER_ID), (QStringList{"2"}));
}

TEST_F(AppUtilsTables, ARelationshipSetWithoutItsColumnsFailsToOpen)
{
    TTable notes;
    notes.SetDatabaseName("Main");
    notes.SetTableName(tblLogCmt);
    // Preparing the wrong table raises nothing yet; the missing column is reported when the table
    // is opened, so only Open() stands in the try block.
    utils().SetupRelateTable(notes);
    try {
        notes.Open();
        ADD_FAILURE() << "opened without " << fld_OTHER_ID.toStdString();
    } catch (const EDatabaseError& e) {
        // The message has to name the missing column, so that an unrelated database error does not
        // pass for this one.
        EXPECT_TRUE(e.Message.contains(fld_OTHER_ID)) << e.Message.toStdString();
    }
}

TEST_F(AppUtilsTables, NotesCountDownAndAttachmentsSayHowTheyAreKept)
{
    addNote(1, 1, "ann");
    addNote(1, 2, "bob");
    addNote(1, 3, "cy");
    TTable notes;
    notes.SetDatabaseName("Main");
    notes.SetTableName(tblLogCmt);
    utils().SetupNotesTable(notes);
    notes.Open();
    // The number goes by position: with three notes the first row read shows 3 and the last one 1.
    EXPECT_EQ(column(notes, fld_Note_ID), (QStringList{"3", "2", "1"}));

    // Only type 1 means a copy; another number or no value at all reads as a link.
    const struct { QVariant type; const char* text; } attachments[] = {
        {0, "Linked to: "}, {1, "Copied from: "}, {2, "Linked to: "}, {QVariant(), "Linked to: "}};
    int id = 0;
    for (const auto& a : attachments) {
        // Rising attachment numbers keep the rows in the order of the array, from which the
        // expected texts are built.
        add(tblLogAtt, {{fldLogAtt_ID, 1}, {fld_Attach_ID, ++id}, {fld_Type, a.type}});
    }
    TTable att;
    att.SetDatabaseName("Main");
    att.SetTableName(tblLogAtt);
    utils().SetupAttachTable(&att);
    att.Open();
    QStringList expected;
    for (const auto& a : attachments) {
        expected << a.text;
    }
    EXPECT_EQ(column(att, fld_Type_Desc), expected);
}

TEST_F(AppUtilsTables, RefreshedTablesFindNewNotesAndARequestsNotesKeepTheirNumbers)
{
    addNote(1, 1, "ann");
    addNote(2, 1, "bob");
    addNote(1, 2, "cy");
    // This first search opens the notes before the next one is added, so the search after the
    // refresh cannot succeed merely by opening the table for the first time.
    ASSERT_TRUE(utils().FindNote(1, 2, fldLogCmt_UPDATED_BY));
    // A note another program adds is found after the refresh a save brings.
    addNote(1, 3, "dee");
    utils().RefreshTables();
    ASSERT_TRUE(utils().FindNote(1, 3, fldLogCmt_UPDATED_BY));
    TTable& notes = *utils().NotesTable;
    // A successful FindNote leaves the table on the note it found, so the field can be read
    // directly.
    EXPECT_EQ(notes.FieldByName(fldLogCmt_UPDATED_BY)->AsString(), "dee");
    // A printout walking the request's notes numbers them as before, newest first.
    utils().RefreshTables();
    // The range keeps request 1 only. The numbers then count within the range: request 2 has one
    // note and shows 1, although the table holds four.
    notes.SetRange({1}, {1});
    EXPECT_EQ(column(notes, fld_Note_ID), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(column(notes, fldLogCmt_UPDATED_BY), (QStringList{"ann", "cy", "dee"}));
    notes.SetRange({2}, {2});
    EXPECT_EQ(column(notes, fld_Note_ID), (QStringList{"1"}));
}

TEST_F(AppUtilsTables, PeopleListsShowUserTypesAndOnlyTheEditorShowsTabProfiles)
{
    // The user type goes by name first: "Admin" is 0 even with Guest rights, while "cy" with Admin
    // rights is an ordinary 2. An inactive person is 1, and unknown rights count as a guest's 3.
    // The rows must stay in the table's reading order, because the expected lists are built from
    // this array.
    const struct {
        const char* id;
        const char* perm;
        int inactive;
        QVariant profile;
        int profileType;
        int userType;
        const char* tabs;
    } people[] = {
        {"Admin", "Guest", 0, QVariant(), 1, 0, "Default"},
        {"ann", "User", 0, "mine", 2, 2, "Private"},
        {"bob", "System", 0, "/srv/kest/Default.qkp", 3, 2, "Default"},
        {"cy", "Admin", 0, "/srv/kest/cy.qkp", 3, 2, "/srv/kest/cy.qkp"},
        {"gus", "Guest", 0, "", 2, 3, "Default"},
        {"old", "User", 1, QVariant(), 0, 1, "Default"},
        {"zed", "Nobody", 0, QVariant(), 0, 3, "Default"},
        {"zoe", "User", 0, "/srv/kest/zoe.qkp", 0, 2, "Default"},   // type 0 reads as the default
        {"zz", "User", 0, "/srv/kest/zz.qkp", 19, 2, "/srv/kest/zz.qkp"},   // high bits aside, type 3
    };
    for (const auto& p : people) {
        add(tblPeople, {{fld_Name, p.id}, {fld_Perm, p.perm}, {fld_Inactive, p.inactive}, {fld_Profile, p.profile},
                        {fld_Profile_Type, p.profileType}});
    }
    // As the People editor reads the table: with the persons' own columns.
    TFilterTable view;
    // Set before the view is opened, since it decides which columns the view gets.
    view.PrivateColumns = true;
    view.SetDatabaseName("Main");
    view.SetTableName(tblPeople);
    view.BeforeOpen = [this](TDataSet& ds) { utils().PrepareDataSet(ds); };
    view.SetActive(true);
    QStringList types, tabs;
    for (const auto& p : people) {
        // column() gives display texts, so the expected numbers are turned into texts too.
        types << QString::number(p.userType);
        tabs << p.tabs;
    }
    EXPECT_EQ(column(view, fld_User_Type), types);
    EXPECT_EQ(column(view, fld_Tab_Settings), tabs);

    TField* tabField = view.FieldByName(fld_Tab_Settings);
    EXPECT_TRUE(tabField->Visible());
    // The tab column stands directly before the inactive mark.
    EXPECT_EQ(tabField->Index() + 1, view.FieldByName(fld_Inactive)->Index());
    EXPECT_FALSE(view.FieldByName(fld_User_Type)->Visible());
    // In the editor these columns exist but are hidden; in the plain list further down they must
    // not exist at all.
    for (const QString& secret : PrivatePeopleColumns()) {
        EXPECT_FALSE(view.FieldByName(secret)->Visible()) << secret.toStdString();
    }
    // Any other view of people has none of a person's private columns, nor
    // the tab profile column that would tell a profile's name.
    TFilterTable list;
    list.SetDatabaseName("Main");
    list.SetTableName(tblPeople);
    list.BeforeOpen = [this](TDataSet& ds) { utils().PrepareDataSet(ds); };
    list.SetActive(true);
    for (const QString& secret : PrivatePeopleColumns()) {
        EXPECT_EQ(list.FindField(secret), nullptr) << secret.toStdString();
    }
    EXPECT_EQ(list.FindField(fld_Tab_Settings), nullptr);
    EXPECT_EQ(column(list, fld_User_Type), types);
    // An inactive Admin is an inactive user.
    ASSERT_TRUE(view.Locate(fld_Name, "Admin", {}));
    // Reading the columns left the view at its end, hence the search before the edit. Posting has
    // to recalculate the type from 0 to 1, which shows that the inactive mark outranks the name.
    view.Edit();
    view.FieldByName(fld_Inactive)->SetAsInteger(1);
    view.Post();
    EXPECT_EQ(view.FieldByName(fld_User_Type)->AsInteger(), 1);
}

TEST_F(AppUtilsTables, RulesListTranslatesAndLabels)
{
    // The two rows cover both cases of each column. A label of its own wins over the field name;
    // without one, "_Est_Effort" loses its leading underscore and reads "Est Effort".
    add(tblRules, {{fldTableName, "Log"}, {fldFieldName, "_Title"}, {fldLabel, "Headline"}, {fldProtected, 1}});
    add(tblRules, {{fldTableName, "Log"}, {fldFieldName, "_Est_Effort"}, {fldFlags, 2}, {fldProtected, 0}});
    TFilterTable view;
    view.SetDatabaseName("Main");
    view.SetTableName(tblRules);
    view.BeforeOpen = [this](TDataSet& ds) { utils().PrepareDataSet(ds); };
    view.SetActive(true);
    // "_Est_Effort" comes first although it was added second, so the list is not in the order of
    // entry.
    EXPECT_EQ(column(view, fldCurrentLabel), (QStringList{"Est Effort", "Headline"}));
    EXPECT_EQ(column(view, fldProtected), (QStringList{"User", "Admin"}));
    // Flag value 2 gives the text, and a row without flags stays blank.
    EXPECT_EQ(column(view, fldFlags), (QStringList{"Cannot Delete", ""}));
    TField* current = view.FieldByName(fldCurrentLabel);
    EXPECT_EQ(current->Index(), 2);
    EXPECT_EQ(current->DisplayLabel(), "Label");
    EXPECT_EQ(view.FieldByName(fldFieldName)->DisplayLabel(), "Database Column");
    EXPECT_EQ(view.FieldByName(fldProtected)->DisplayLabel(), "Access Level");
    EXPECT_FALSE(view.FieldByName(fldCalendar)->Visible());
}

TEST_F(AppUtilsTables, OtherTablesLoseTheirCalculatedFieldHandler)
{
    TTable t;
    // An empty handler is enough: there only has to be something for the helper to remove.
    t.OnCalcFields = [](TDataSet&) {};
    utils().PrepareByName(tblLogChg, t);
    EXPECT_FALSE(t.OnCalcFields);
}

TEST_F(AppUtilsTables, OwnRequestViewsFollowTheUserWhoOpensThem)
{
    // A range line reads field=low=high. Where both ends are the current user they are saved
    // empty, as "==", and filled in with whoever opens the view. The priority range is no person's
    // own and passes through unchanged. The lower-case index name shows that case does not matter.
    const struct {
        QString index;
        QStringList stored;     // range lines as saved by ann
        QStringList openedByBob;
    } cases[] = {
        {idx_OWNER_IDX, {fld_OWNER + "=="}, {fld_OWNER + "=bob=bob"}},
        {idx_COWNER_IDX.toLower(), {fld_CO_OWNER + "=="}, {fld_CO_OWNER + "=bob=bob"}},
        {idx_CLOSER_IDX, {fld_CLOSED_BY + "=="}, {fld_CLOSED_BY + "=bob=bob"}},
        {idx_PRI_IDX, {fld_PRIORITY + "=1=3"}, {fld_PRIORITY + "=1=3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index.toStdString());
        TFilterTable view;
        view.SetIndexName(c.index);
        // IndexOwnerField gives the person column behind an index, and nothing for the priority
        // index, which is how the starting line is chosen.
        QStringList lines{IndexOwnerField(c.index).isEmpty() ? fld_PRIORITY + "=1=3" : IndexOwnerField(c.index) + "=ann=ann"};
        // The lines are changed in place, so the same list goes from saving to opening.
        SaveOwnRange(view, lines);
        EXPECT_EQ(lines, c.stored);
        // The user changes between saving and opening, which is the case under test. ann is put
        // back at the end of the loop, or the next "=ann=ann" would no longer be the current
        // user's range.
        programState().LoginInfo.UserID = "bob";
        OpenOwnRange(view, lines);
        EXPECT_EQ(lines, c.openedByBob);
        programState().LoginInfo.UserID = "ann";
    }
    // A view without a range line gets the user's range when opened, and is
    // saved without one.
    TFilterTable view;
    view.SetIndexName(idx_OWNER_IDX);
    QStringList none;
    SaveOwnRange(view, none);
    EXPECT_TRUE(none.isEmpty());
    // The empty list gets its line from the index alone.
    OpenOwnRange(view, none);
    EXPECT_EQ(none, QStringList{fld_OWNER + "=ann=ann"});
}

TEST_F(AppUtilsTables, IndexViewKind)
{
    // 0 to 2 are the three own-request indexes, 3 is any other index such as priority, and 4 means
    // that no index is set.
    const std::pair<QString, int> cases[] = {{idx_OWNER_IDX, 0}, {idx_COWNER_IDX, 1}, {idx_CLOSER_IDX.toLower(), 2},
                                             {idx_PRI_IDX, 3}, {QString(), 4}};
    for (const auto& [index, kind] : cases) {
        TTable t;
        t.SetIndexName(index);
        EXPECT_EQ(GetIndexViewKind(t), kind) << index.toStdString();
    }
}

TEST_F(AppUtilsTables, DateTexts)
{
    // A default-constructed QLocale copies the current default, which is put back at the end
    // because it holds for the whole program.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A plain date passes both checks, a date with a time only the second. The US locale puts the
    // month first, so 13/31/1999 fails on month 13.
    const struct { const char* text; bool date, dateTime; } cases[] = {
        {"12/31/1999", true, true},
        {"12/31/1999 10:30 AM", false, true},
        {"R1", false, false},
        {"0", false, false},
        {"13/31/1999", false, false},
        {"12/30/1899", false, false},   // day 0
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDateText(c.text), c.date) << c.text;
        EXPECT_EQ(IsDateTimeText(c.text), c.dateTime) << c.text;
    }
    QLocale::setDefault(saved);
}

TEST_F(AppUtilsTables, FieldCacheOfWorkRequestFields)
{
    // Names the fields that hold persons; the fixture empties the list again when the test ends.
    programState().PersonFields = QStringList{fld_UPDATED_BY, fld_Flagged_By};
    // Stands in for the rules: only the priority field has a lookup table, and the empty name
    // means none.
    kest::setLogRuleLookupTableHook([](const QString& field) {
        return field.compare(fld_PRIORITY, Qt::CaseInsensitive) == 0 ? tblPriority : QString();
    });
    // Neither table is opened, so the table name is all that the lookup can go by.
    TTable log;
    log.SetTableName(tblLog);
    TTable other;
    other.SetTableName(tblLogCmt);
    // The person field is found in lower case too. The same field in the notes table gives no
    // cache, since only fields of the work-request table have one.
    const struct { TTable* table; QString field; const char* cache; } cases[] = {
        {&log, fld_PRIORITY, "priority"}, {&log, fld_UPDATED_BY.toLower(), "people"},
        {&log, fld_Title, nullptr}, {&other, fld_UPDATED_BY, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        TQuorTableCache* cache = TMyAppUtils::GetFieldCache(*c.table, c.field);
        if (c.cache == nullptr) {
            EXPECT_EQ(cache, nullptr);
        } else {
            ASSERT_NE(cache, nullptr);
            EXPECT_EQ(cache->Name(), c.cache);
        }
    }
    // The hook is global and would otherwise still answer in later tests.
    kest::setLogRuleLookupTableHook(nullptr);

    // Found despite the lower-case name. For relationships the helper returns the very table it
    // was given, but it does not offer its work-request lookup table under that name.
    EXPECT_EQ(utils().FindTable("logcmt"), utils().NotesTable.get());
    EXPECT_EQ(utils().FindTable(tblLogRel), &relate_);
    EXPECT_EQ(utils().FindTable(tblLog), nullptr);
}

} // namespace
