// The select-names dialog on a real server directory: its entries, when a
// name can be added, the refusal, Cancel, and the column widths.

#include "client/app/Login.h"
#include "client/app/WorkData.h"
#include "client/dialogs/SelNamesForm.h"
#include "client/dialogs/SelNamesRules.h"
#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/QuorListView.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QPushButton>
#include <gtest/gtest.h>

using kest::test::ClientFixture;
using kest::test::ScriptedBoxes;
using kest::test::ScriptedDialogs;

namespace {

// A logged-in client whose People table holds ANNE (with a mail address)
// and BERT (without one).
class SelectNamesClient {
public:
    // The people are added before the client starts, and the login follows. Only then is the
    // People table reached through LoginInfo to fill in the mail addresses and names.
    SelectNamesClient()
    {
        client_.addPeople({{QStringLiteral("ANNE"), QStringLiteral("System")},
                           {QStringLiteral("BERT"), QStringLiteral("User")}},
                          QStringLiteral("ANNE"));
        kest::restoreDeclaredNames();
        client_.start();
        // No dialog is scripted for the login, so the user name and the automatic login are stored
        // before RunLogin is called.
        programState().AppInfo.Registry->WriteString(QStringLiteral("Login"), QStringLiteral("LoginID"),
                                                     QStringLiteral("ANNE"));
        programState().AppInfo.Registry->WriteBool(QStringLiteral("Login"), QStringLiteral("AutomaticLogin"), true);
        // The work data is a global that this class creates before the login and has to release
        // itself.
        clientState().WorkData = std::make_unique<TWorkData>();
        loggedIn_ = RunLogin(false);
        TFilterTable& people = *programState().LoginInfo.PeopleTable;
        // Each person is edited and posted in turn. The name is made from the ID, so ANNE becomes
        // "Anne Tester", and everyone but ANNE gets an empty mail address.
        for (people.First(); !people.Eof(); people.Next()) {
            const QString id = people.Fields(0)->AsString();
            people.Edit();
            people.FieldByName(fld_Email)->SetAsString(id == QStringLiteral("ANNE") ? QStringLiteral("anne@example.org")
                                                                                    : QString());
            people.FieldByName(fld_First_Name)->SetAsString(id.left(1) + id.mid(1).toLower());
            people.FieldByName(fld_Last_Name)->SetAsString(QStringLiteral("Tester"));
            people.Post();
        }
    }
    // The destructor body runs before the members are destroyed, so the work data is gone before
    // client_ is taken down.
    ~SelectNamesClient() { clientState().WorkData.reset(); }
    // An ASSERT cannot be used in a constructor, so the login result is kept here and each test
    // asserts it first.
    bool loggedIn() const { return loggedIn_; }

private:
    ClientFixture client_;
    bool loggedIn_ = false;
};

// Matches the whole text of the first column and returns null if there is no such entry. The
// form's tree keeps ownership of the item.
QTreeWidgetItem* entry(TSelNamesForm& form, const QString& text)
{
    const auto items = form.NamesView->findItems(text, Qt::MatchExactly, 0);
    return items.isEmpty() ? nullptr : items.first();
}

// The image number is read from the user data of the first column, so entries can be compared with
// the constants of TSelNamesRules without looking at icons.
int image(QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toInt();
}

// The item is made current and also selected explicitly, so the result does not rest on the
// selection mode alone. It must not be null.
void select(TSelNamesForm& form, QTreeWidgetItem* item)
{
    form.NamesView->setCurrentItem(item);
    item->setSelected(true);
}

} // namespace

TEST(SelectNames, EntriesImagesAndAddingFollowTheMailColumn)
{
    SelectNamesClient client;
    ASSERT_TRUE(client.loggedIn());
    struct Case {
        const char* name;
        unsigned flags;
        QStringList captions;
        int bertImage;
        bool bertAddable;
    };
    // BERT has no mail address. That matters only when the mail column is on: he then gets the
    // no-mail image and cannot be added.
    const Case cases[] = {
        {"without mail column", 0, {"Name", "Person"}, TSelNamesRules::imgPerson, true},
        {"with mail column", TSelNamesRules::MailColumn, {"Name", "Mail Address", "Person"},
         TSelNamesRules::imgNoMail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSelNamesForm form;
        // The flags are set before FormShow, after which the columns and entries are checked.
        // FormShow is called by hand because the form is never put on the screen.
        form.SetFlags(c.flags);
        form.FormShow();
        QStringList captions;
        for (int i = 0; i < form.NamesView->columnCount(); ++i) {
            captions << form.NamesView->headerItem()->text(i);
        }
        EXPECT_EQ(captions, c.captions);
        QTreeWidgetItem* anne = entry(form, QStringLiteral("ANNE"));
        QTreeWidgetItem* bert = entry(form, QStringLiteral("BERT"));
        ASSERT_NE(anne, nullptr);
        ASSERT_NE(bert, nullptr);
        // The person's name is in the last column, which is index 1 without the mail column and 2
        // with it.
        EXPECT_EQ(anne->text(c.captions.size() - 1), QStringLiteral("Anne Tester"));
        EXPECT_EQ(image(anne), TSelNamesRules::imgPerson);
        EXPECT_EQ(image(bert), c.bertImage);
        EXPECT_FALSE(form.Addbutton->isEnabled()) << "nothing selected";

        select(form, bert);
        EXPECT_EQ(form.Addbutton->isEnabled(), c.bertAddable);
        // The message boxes are scripted before the click, so that the refusal is recorded instead
        // of waiting for a user.
        ScriptedBoxes boxes;
        // The handler is called directly, because a disabled button would ignore a click and the
        // refusal text could not be reached.
        form.AddbuttonClick();
        if (c.bertAddable) {
            EXPECT_TRUE(boxes.shown().isEmpty());
            EXPECT_EQ(form.QuorAddrBox->GetAddressText(), QStringLiteral("BERT"));
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Cannot Add User"));
            EXPECT_EQ(boxes.shown().first().text,
                      QStringLiteral("The user does not have an email address and cannot be added."));
            EXPECT_TRUE(form.QuorAddrBox->GetAddressText().isEmpty());
        }
        select(form, anne);
        EXPECT_TRUE(form.Addbutton->isEnabled());
        form.AddbuttonClick();
        // The box gathers names: after BERT was added, ANNE follows behind a semicolon; after BERT
        // was refused, she stands alone.
        EXPECT_EQ(form.QuorAddrBox->GetAddressText(),
                  c.bertAddable ? QStringLiteral("BERT; ANNE") : QStringLiteral("ANNE"));
    }
}

TEST(SelectNames, PlaceholdersStandAboveThePeopleInRoleOrder)
{
    SelectNamesClient client;
    ASSERT_TRUE(client.loggedIn());
    TSelNamesForm form;
    form.SetFlags(TSelNamesRules::RolePlaceholders | TSelNamesRules::MailColumn);
    form.FormShow();
    // Four placeholders and the two people make six. Stopping here keeps the loops below from
    // using null items.
    ASSERT_GE(form.NamesView->topLevelItemCount(), 6);
    const QStringList fields{fld_AUTHOR, fld_CO_OWNER, fld_OWNER, fld_CLOSED_BY};
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* item = form.NamesView->topLevelItem(i);
        SCOPED_TRACE(fields[i].toStdString());
        EXPECT_TRUE(item->text(0).startsWith(QStringLiteral("[$")));
        EXPECT_TRUE(item->text(0).endsWith(QStringLiteral("]")));
        // Column 1 is the mail address. A placeholder has none, yet it keeps its own image instead
        // of the no-mail one.
        EXPECT_TRUE(item->text(1).isEmpty());
        EXPECT_EQ(image(item), TSelNamesRules::imgPlaceholder);
    }
    // Distinct labels in the role order, people after them.
    QStringList labels;
    for (int i = 0; i < 4; ++i) {
        labels << form.NamesView->topLevelItem(i)->text(0);
    }
    // removeDuplicates returns how many strings it took out, so 0 proves the labels distinct and
    // also leaves the list intact for the index checks below.
    EXPECT_EQ(labels.removeDuplicates(), 0);
    for (int i = 4; i < form.NamesView->topLevelItemCount(); ++i) {
        EXPECT_NE(image(form.NamesView->topLevelItem(i)), TSelNamesRules::imgPlaceholder);
    }
    EXPECT_TRUE(labels[0].contains(QStringLiteral("Author"), Qt::CaseInsensitive)) << labels[0].toStdString();
    EXPECT_TRUE(labels[1].contains(QStringLiteral("Co"), Qt::CaseInsensitive)) << labels[1].toStdString();
    EXPECT_TRUE(labels[3].contains(QStringLiteral("Close"), Qt::CaseInsensitive)) << labels[3].toStdString();

    // Without the option there are no placeholders.
    TSelNamesForm plain;
    // SetFlags is not called on this form, so its default options are what is tested.
    plain.FormShow();
    for (int i = 0; i < plain.NamesView->topLevelItemCount(); ++i) {
        EXPECT_NE(image(plain.NamesView->topLevelItem(i)), TSelNamesRules::imgPlaceholder);
    }
}

TEST(SelectNames, OkCopiesTheBoxBackAndCancelLeavesItAlone)
{
    SelectNamesClient client;
    ASSERT_TRUE(client.loggedIn());
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TQuorAddrBox box;
        box.SetAddressText(QStringLiteral("zed@example.org"));
        ScriptedDialogs dialogs;
        // The script stands in for the user: it receives the dialog and its return value becomes
        // the dialog's result. The cast to a reference throws if some other dialog appears.
        dialogs.then([ok](QDialog& d) {
            auto& form = dynamic_cast<TSelNamesForm&>(d);
            form.FormShow();
            // The dialog works on its own address box, filled from the caller's before the script
            // runs.
            EXPECT_EQ(form.QuorAddrBox->GetAddressText(), QStringLiteral("zed@example.org"));
            select(form, entry(form, QStringLiteral("ANNE")));
            form.AddbuttonClick();
            EXPECT_EQ(form.QuorAddrBox->GetAddressText(), QStringLiteral("zed@example.org; ANNE"));
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        const int result = SelectNames(box, TSelNamesRules::MailColumn, 820);
        EXPECT_EQ(result, ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        EXPECT_EQ(dialogs.shownCount(), 1);
        // The same edit was made in both rounds, so the result alone decides: the added name
        // reaches the caller's box after OK and is lost after Cancel.
        EXPECT_EQ(box.GetAddressText(),
                  ok ? QStringLiteral("zed@example.org; ANNE") : QStringLiteral("zed@example.org"));
    }
}

TEST(SelectNamesRules, ColumnWidths)
{
    struct Case {
        const char* name;
        int width, columns, entries, visibleRows, scrollBar;
        QList<int> expected;
    };
    // The first column takes 45 percent, rounded: 531 gives 238.95, so 239. Each further column
    // gets the rest less 2: 500 - 225 - 2 = 273. Once the entries reach the visible rows, the
    // scroll bar's 16 goes off too, leaving 257. With three columns this starts two rows earlier,
    // at 8 entries of 10 rows. The second and third columns are each given that full rest, not a
    // share of it.
    const Case cases[] = {
        {"two columns that fit", 500, 2, 5, 10, 16, {225, 273}},
        {"two columns, entries fill the rows", 500, 2, 10, 10, 16, {225, 257}},
        {"three columns fit below rows less two", 500, 3, 7, 10, 16, {225, 273, 273}},
        {"three columns, entries reach rows less two", 500, 3, 8, 10, 16, {225, 257, 257}},
        {"45 % rounded", 531, 2, 0, 10, 16, {239, 290}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TSelNamesRules::ColumnWidths(c.width, c.columns, c.entries, c.visibleRows, c.scrollBar),
                  c.expected);
    }
}
