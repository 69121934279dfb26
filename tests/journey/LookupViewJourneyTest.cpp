// The lookup editor's Detail and View All commands on People, as a user
// meets them in the assembled client: the real detail view opens and shows
// the rows it was handed (the columns that may be shown), never a password
// hash or the settings.

#include "JourneyClient.h"

#include "client/lookups/LookupForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorRichEdit.h"
#include "tests/support/TestSeams.h"
#include "views/templates/PrintViewForm.h"
#include "tests/support/Patience.h"

#include <QPointer>
#include <QTextBrowser>

namespace kest::test {
namespace {

// Goes through the application's top-level widgets and keeps those that cast to the detail view's
// class, hidden ones included, since visibility is not checked. The QPointer entries turn null if
// a view is destroyed while a caller still holds the list.
QList<QPointer<TPrintViewForm>> openDetailViews()
{
    QList<QPointer<TPrintViewForm>> views;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<TPrintViewForm*>(window)) {
            views.append(view);
        }
    }
    return views;
}

TEST(LookupEditorView, PeopleDetailAndViewAllShowTheRowsWithoutSecrets)
{
    JourneyClient client(1);
    ASSERT_TRUE(client.available());
    client.exec([] { return QStringLiteral("update %1 set %2 = lower(%3) || '@example.org', %4 = 'secret-hash', "
                                           "%5 = 'secret-settings'")
                         .arg(tblPeople, fld_Email, fld_Name, fld_Password_Hash, fld_Settings); });
    ASSERT_NE(client.start(QStringLiteral("PEER")), nullptr);
    ScriptedBoxes boxes;
    ShowLookupEditor(tblPeople, nullptr, QStringLiteral("PEER"));
    QPointer<TLookupForm> editor = TLookupForm::Instance();
    ASSERT_NE(editor, nullptr);

    struct Case {
        const char* name;
        std::function<void()> command;
        QStringList shown;     // addresses the document shows
        QStringList notShown;  // addresses it leaves out
    };
    // The commands capture the editor by reference and run only in the loop below, so it has to
    // stay open until the last case is done. Detail must leave out TESTER's address, while View
    // All must show both.
    const Case cases[] = {
        {"Detail on PEER", [&] { QTest::mouseClick(editor->DetailButton, Qt::LeftButton); },
         {QStringLiteral("peer@example.org")}, {QStringLiteral("tester@example.org")}},
        {"View All", [&] { editor->findChild<QAction*>(QStringLiteral("ViewAll1"))->trigger(); },
         {QStringLiteral("peer@example.org"), QStringLiteral("tester@example.org")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the command runs, so that the view it opens can be told apart as the one
        // not in this list.
        const QList<QPointer<TPrintViewForm>> before = openDetailViews();
        c.command();
        QPointer<TPrintViewForm> view;
        for (const QPointer<TPrintViewForm>& candidate : openDetailViews()) {
            if (!before.contains(candidate)) {
                view = candidate;
            }
        }
        ASSERT_NE(view, nullptr) << "the command opens a detail view";
        // The wait also ends if the view is destroyed meanwhile; the null test comes first so that
        // a dead view is not read, and the assertion after it then stops the test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view == nullptr || !view->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
        ASSERT_NE(view, nullptr);
        for (const MessageBoxRequest& box : boxes.shown()) {
            ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
        }
        const QString document = view->ShowsHtml() ? view->HTMLViewer->toPlainText() : view->RichEdit1->toPlainText();
        for (const QString& mail : c.shown) {
            EXPECT_TRUE(document.contains(mail)) << mail.toStdString() << "\n" << document.toStdString();
        }
        for (const QString& mail : c.notShown) {
            EXPECT_FALSE(document.contains(mail)) << mail.toStdString() << "\n" << document.toStdString();
        }
        EXPECT_FALSE(document.contains(QStringLiteral("secret"), Qt::CaseInsensitive)) << document.toStdString();
        delete view.data();
    }
    delete editor.data();
}

} // namespace
} // namespace kest::test
