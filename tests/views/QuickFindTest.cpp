// Quick Find: the searched fields, the conditions that find a text on both
// drivers, and the Find dialog on a client's server directory.

#include "views/lists/QuickFind.h"
#include "views/lists/QuickSearchForm.h"

#include "controls/bars/TitleFrame.h"
#include "controls/combos/KestLookupList.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/lists/CrossTabForm.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

using kest::views::ApplyQuickFind;
using kest::views::QuickFindFields;

class QuickFindSearch : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        createTable(QStringLiteral("Req"), {{fld_ID, ftInteger},
                                            {fld_Title, ftString, 40},
                                            {fld_DESCRIPTION, ftMemo},
                                            {fld_Resolution, ftMemo},
                                            {QStringLiteral("Secret"), ftString, 20},
                                            {QStringLiteral("Qty"), ftInteger}},
                    {{QString(), fld_ID, ixPrimary | ixUnique}});
        fill(QStringLiteral("Req"), {
                                        {1, "Discount 50% off", "plain", "", "", 1},
                                        {2, "50 percent", "", "", "ab", 2},
                                        {3, "a_b case", "", "", "", 3},
                                        {4, "axb case", "", "", "q7", 4},
                                        {5, "Call O'Brien", "", "", "", 5},
                                        {6, "MiXeD Case", "", "", "", 6},
                                        {7, "nothing here", "the needle is here", "", "", 7},
                                        {8, "back\\slash", "", "", "", 8},
                                        {9, "other", "", "solved by a needle", "needle", 9},
                                    });
    }

    QList<int> find(const QStringList& fields, const QString& text)
    {
        TFilterTable view;
        view.SetDatabaseName(QStringLiteral("Work"));
        view.SetTableName(QStringLiteral("Req"));
        ApplyQuickFind(view, fields, text);
        view.SetActive(true);
        QList<int> ids = idsOf(view);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The Req view whose "Secret" field the list shows through show.
    static void showSecretThrough(TFilterTable& view, std::function<void(TField&, QString&)> show)
    {
        view.SetDatabaseName(QStringLiteral("Work"));
        view.SetTableName(QStringLiteral("Req"));
        view.BeforeOpen = [show = std::move(show)](TDataSet& ds) {
            ds.FieldByName(QStringLiteral("Secret"))->OnGetText = [show](TField& f, QString& text, bool) {
                show(f, text);
            };
        };
    }

    // The IDs of the view's rows, in its order.
    static QList<int> idsOf(TFilterTable& view)
    {
        QList<int> ids;
        for (FirstRec(view); !AtEof(view); NextRec(view)) {
            ids << view.FieldByName(fld_ID)->AsInteger();
        }
        return ids;
    }
};

TEST_P(QuickFindSearch, SearchedFieldsAreTheShownTextFieldsAndTheChosenMemos)
{
    TTable& req = open(QStringLiteral("Req"));
    req.FieldByName(QStringLiteral("Secret"))->SetTag(kest::views::NeverShownTag);
    EXPECT_EQ(QuickFindFields(req, true, true), (QStringList{fld_DESCRIPTION, fld_Resolution, fld_Title}));
    EXPECT_EQ(QuickFindFields(req, false, true), (QStringList{fld_Resolution, fld_Title}));
    EXPECT_EQ(QuickFindFields(req, false, false), (QStringList{fld_Title}));
}

// Wildcard and quote characters are plain text, case is ignored, and a
// memo is searched only while its box is ticked; both drivers agree.
TEST_P(QuickFindSearch, FindsTheTextLiterallyInAnyCase)
{
    const QStringList all{fld_DESCRIPTION, fld_Resolution, fld_Title};
    const QStringList noMemos{fld_Title};
    struct Case {
        const char* name;
        QStringList fields;
        QString text;
        QList<int> ids;
    } cases[] = {
        {"percent is not a wildcard", all, "50%", {1}},
        {"underscore is not a wildcard", all, "a_b", {3}},
        {"backslash is not an escape", all, "\\", {8}},
        {"a quote is text", all, "O'Brien", {5}},
        {"mixed case", all, "mixed CASE", {6}},
        {"memos searched", all, "NEEDLE", {7, 9}},
        {"memos not searched", noMemos, "needle", {}},
        {"no searchable field finds nothing", {}, "a", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(c.fields, c.text), c.ids) << c.name;
    }
}

// A field whose text comes from a handler has no SQL form: the search finds
// through it what the list shows, finds the rest through the database, and
// lists each match once, in the view's order, whichever fields it is in.
TEST_P(QuickFindSearch, AFieldShownThroughAHandlerIsSearchedAsShown)
{
    const QStringList fields{fld_DESCRIPTION, fld_Resolution, QStringLiteral("Secret"), fld_Title};
    struct Case {
        const char* name;
        QString text;
        QList<int> ids;
    } cases[] = {
        // An empty field reads as an empty text, as everywhere; the handler shows the others.
        {"the handler's text in every filled row", "CODE:", {2, 4, 9}},
        {"the handler's text and the value", "code:Q7", {4}},
        {"found in the database and through the handler, listed once", "needle", {7, 9}},
        {"found in the database only", "mixed case", {6}},
        {"found nowhere", "absent", {}},
    };
    for (const Case& c : cases) {
        TFilterTable view;
        showSecretThrough(view, [](TField& f, QString& text) { text = QStringLiteral("Code:") + f.AsString(); });
        ApplyQuickFind(view, fields, c.text);
        view.SetActive(true);
        EXPECT_EQ(idsOf(view), c.ids) << c.name;
        EXPECT_EQ(view.RecNum(), c.ids.size()) << c.name;
    }
}

// A handler may show another searched field of its row: the search sees
// that field's value on every row, also on rows the database does not find.
TEST_P(QuickFindSearch, AHandlerReadingASearchedFieldSeesItOnEveryRow)
{
    const QStringList fields{fld_DESCRIPTION, fld_Resolution, QStringLiteral("Secret"), fld_Title};
    struct Case {
        const char* name;
        QString text;
        QList<int> ids;
    } cases[] = {
        {"only through the handler's text", "needle/SOLVED", {9}},
        {"through the database too", "solved by", {9}},
        {"found nowhere", "needle/absent", {}},
    };
    for (const Case& c : cases) {
        TFilterTable view;
        showSecretThrough(view, [](TField& f, QString& text) {
            text = f.AsString() + QLatin1Char('/') + f.DataSet()->FieldByName(fld_Resolution)->AsString();
        });
        ApplyQuickFind(view, fields, c.text);
        view.SetActive(true);
        EXPECT_EQ(idsOf(view), c.ids) << c.name;
    }
}

// The same search on a view with a range and a sort: the matches keep to
// the range and come in the view's order, and a handler may read another
// field of the row it shows.
TEST_P(QuickFindSearch, AHandlerSearchKeepsToTheViewsRangeAndOrder)
{
    const QStringList fields{fld_DESCRIPTION, fld_Resolution, QStringLiteral("Secret"), fld_Title};
    auto openView = [](TFilterTable& view) {
        view.Range = {fld_ID + QStringLiteral("=2=8")};
        view.SetRangeActive(true);
        view.Sorts = {fld_Title};
        showSecretThrough(view, [](TField& f, QString& text) {
            text = QStringLiteral("Code:") + f.AsString() + QLatin1Char('/')
                   + f.DataSet()->FieldByName(fld_Title)->AsString();
        });
    };
    TFilterTable whole;
    openView(whole);
    whole.SetSortOrFilter(true);
    whole.SetActive(true);
    const QList<int> viewOrder = idsOf(whole);
    ASSERT_EQ(viewOrder.size(), 7);

    struct Case {
        const char* name;
        QString text;
        QList<int> ids;  // in any order: the view's is expected
    } cases[] = {
        {"through the handler only, in the range", "CODE:", {2, 4}},
        {"the handler's text made of another field", "code:ab/50 per", {2}},
        {"through the database, out of the range left out", "needle", {7}},
        {"through both, every row of the range", "e", {2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        TFilterTable view;
        openView(view);
        ApplyQuickFind(view, fields, c.text);
        view.SetActive(true);
        QList<int> expected;
        for (int id : viewOrder) {
            if (c.ids.contains(id)) {
                expected << id;
            }
        }
        EXPECT_EQ(idsOf(view), expected) << c.name;
    }
}

KEST_ON_EVERY_DRIVER(QuickFindSearch);

class QuickFindDialog : public ::testing::Test {
protected:
    QuickFindDialog() : client_(12) {}
    void SetUp() override
    {
        client_.start();
    }
    void TearDown() override
    {
        if (result_) {
            delete result_.data();
        }
    }
    ClientFixture client_;
    QPointer<QWidget> result_;
};

TEST_F(QuickFindDialog, ShowsTheMatchesInAListAndRemembersTheSearch)
{
    // A word of the first request's title.
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.Open();
    const QString word = log.FieldByName(fld_Title)->AsString().section(u' ', 0, 0).toUpper();
    log.Close();
    ASSERT_FALSE(word.isEmpty());

    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        auto& form = dynamic_cast<TQuickSearchForm&>(d);
        EXPECT_FALSE(form.FindButton->isEnabled());
        EXPECT_EQ(form.SearchDataSource->ItemIndex(), 3);
        form.FindEdit->setText(word);
        EXPECT_TRUE(form.FindButton->isEnabled());
        form.SearchDataSource->SetItemIndex(4);
        form.DescCheckBox->setChecked(false);
        form.FindButton->click();
        return form.result();
    });
    result_ = ShowQuickFind();
    auto* list = qobject_cast<TCrossTabForm*>(result_.data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->TitlePanel->caption(), QStringLiteral("Find: ") + word);
    EXPECT_TRUE(list->View().GetTitle().isEmpty());
    ASSERT_GT(list->View().RecNum(), 0);
    for (FirstRec(list->View()); !AtEof(list->View()); NextRec(list->View())) {
        bool found = false;
        for (const QString& name : QuickFindFields(list->View(), false, true)) {
            found = found || list->View().FieldByName(name)->AsString().contains(word, Qt::CaseInsensitive);
        }
        EXPECT_TRUE(found) << list->View().FieldByName(fld_ID)->AsString().toStdString();
    }
    EXPECT_FALSE(
        programState().AppInfo.Registry->ReadBool(QStringLiteral("Search"), QStringLiteral("SearchDescription"), true));

    // The next opening starts from the search; Cancel keeps nothing.
    dialogs.then([&](QDialog& d) {
        auto& form = dynamic_cast<TQuickSearchForm&>(d);
        EXPECT_EQ(form.FindEdit->text(), word);
        EXPECT_EQ(form.FindEdit->Items(), QStringList{word});
        EXPECT_EQ(form.SearchDataSource->ItemIndex(), 4);
        EXPECT_FALSE(form.DescCheckBox->isChecked());
        form.ResCheckBox->setChecked(false);
        form.FindEdit->setText(QStringLiteral("other"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(ShowQuickFind(), nullptr);
    EXPECT_TRUE(
        programState().AppInfo.Registry->ReadBool(QStringLiteral("Search"), QStringLiteral("SearchResolution"), true));
    EXPECT_EQ(kest::views::QuickFindMemory().Text, word);
}

} // namespace
} // namespace kest::test
