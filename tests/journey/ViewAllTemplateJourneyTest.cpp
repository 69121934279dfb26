// View All in the detail view, as a user meets it: every request rendered
// through the template picked from the view's list. A template whose
// request section holds no lines renders at once, like any other; the
// default template shows the table of a long list as HTML.

#include "JourneyClient.h"

#include "client/app/StartupConfig.h"
#include "controls/bars/QuorStatus.h"
#include "controls/edits/QuorRichEdit.h"
#include "tests/support/TestSeams.h"
#include "views/templates/HtmlViewLimits.h"
#include "views/templates/PrintViewForm.h"
#include "views/templates/PrintViewLogic.h"
#include "tests/support/Patience.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace kest::test {
namespace {

void writeTemplate(const QString& path, const QStringList& lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write((lines.join(u'\n') + u'\n').toUtf8());
}

// View All Detail of the main window's tab of Requests requests, the long
// list's question answered Yes in Boxes, as Default.htm renders it.
void openViewAllDetail(TPevForm& main, int requests, ScriptedBoxes& boxes, QPointer<TPrintViewForm>& view)
{
    if (TPrintViewLogic::NeedsLargeConfirm(true, requests)) {
        boxes.answer(IdYes);
    }
    view = openByAction<TPrintViewForm>(main, QStringLiteral("ViewAllDetail1"));
    ASSERT_NE(view, nullptr) << "View All opens a detail view";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view == nullptr || !view->PrintDetail1.Output.isEmpty(); }, 120000));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->TemplateList->currentText(), QStringLiteral("Default.htm"));
    EXPECT_EQ(view->PrintDetail1.Output.join(u'\n').count(QStringLiteral("<a name=\"log.Det.")), requests);
}

TEST(ViewAllTemplates, AnEmptyRequestSectionRendersAtOnce)
{
    JourneyClient client(10);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const QString section = tblLog.section(u'.', 0, 0).toLower();
    const QString start = u'[' + section + QStringLiteral("!start]");
    const QString end = u'[' + section + QStringLiteral("!end]");
    ASSERT_TRUE(QDir().mkpath(clientState().PrintTemplateDir));
    // The last two lines of a text template are never written.
    writeTemplate(
        QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("a-each.txt")),
        {start, QStringLiteral("Request [id]"), end, QStringLiteral("done"), QStringLiteral("~"), QStringLiteral("~")});
    writeTemplate(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("b-empty.txt")),
                  {start, end, QStringLiteral("after"), QStringLiteral("~")});

    ScriptedBoxes boxes;
    QPointer<TPrintViewForm> view = openByAction<TPrintViewForm>(*main, QStringLiteral("ViewAllDetail1"));
    ASSERT_NE(view, nullptr) << "View All opens a detail view";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view == nullptr || !view->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
    ASSERT_NE(view, nullptr);

    // The user picks a template of the list by typing its name.
    const auto pick = [&](const QString& name) {
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        view->TemplateList->setFocus();
        QTest::keyClicks(view->TemplateList, name);
        EXPECT_EQ(view->TemplateList->currentText(), name);
    };
    pick(QStringLiteral("a-each.txt"));
    const QStringList each = view->PrintDetail1.Output;
    ASSERT_GE(each.size(), 4) << "the view shows more than one request: " << each.join(u'|').toStdString();
    EXPECT_EQ(each.mid(each.size() - 2), (QStringList{QString(), QStringLiteral("done")}));
    for (const QString& line : each.mid(0, each.size() - 2)) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("Request "))) << line.toStdString();
    }
    pick(QStringLiteral("b-empty.txt"));
    EXPECT_EQ(view->PrintDetail1.Output, QStringList{QString()});
    for (const MessageBoxRequest& box : boxes.shown()) {
        ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
    }
    delete view.data();
}

// An RTF template written by a word processor shows each font's text in
// that font's character set: Cyrillic and Japanese (a character split by a
// control word included) beside Western text.
TEST(ViewAllTemplates, AnRtfTemplateShowsEachFontsCharacterSet)
{
    JourneyClient client(10);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const QString section = tblLog.section(u'.', 0, 0).toLower();
    ASSERT_TRUE(QDir().mkpath(clientState().PrintTemplateDir));
    writeTemplate(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("fonts.rtf")),
                  {QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}"
                                  "{\\f1\\fswiss\\fcharset204 Arial;}{\\f2\\fmodern\\fcharset128 MS Mincho;}}"),
                   u'[' + section + QStringLiteral("!start]"),
                   QStringLiteral("\\pard\\f0 [id] caf\\'e9 \\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 "
                                  "\\f2 \\'93\\cf0\\'fa\\'96\\'7b\\f0\\par"),
                   u'[' + section + QStringLiteral("!end]"), QStringLiteral("}")});

    ScriptedBoxes boxes;
    QPointer<TPrintViewForm> view = openByAction<TPrintViewForm>(*main, QStringLiteral("ViewAllDetail1"));
    ASSERT_NE(view, nullptr) << "View All opens a detail view";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view == nullptr || !view->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
    ASSERT_NE(view, nullptr);
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    view->TemplateList->setFocus();
    QTest::keyClicks(view->TemplateList, QStringLiteral("fonts.rtf"));
    ASSERT_EQ(view->TemplateList->currentText(), QStringLiteral("fonts.rtf"));

    ASSERT_FALSE(view->ShowsHtml());
    const QStringList shown = view->RichEdit1->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(shown.size(), 2) << "every request is shown: " << shown.join(u'|').toStdString();
    for (const QString& line : shown) {
        EXPECT_TRUE(line.endsWith(QStringLiteral(" caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442 \u65e5\u672c")))
            << line.toStdString();
    }
    for (const MessageBoxRequest& box : boxes.shown()) {
        ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
    }
    delete view.data();
}

struct LongList {
    ServerKind server;
    int requests;
};

class ViewAllLongList : public ::testing::TestWithParam<LongList> {};
class ViewAllFramed : public ::testing::TestWithParam<ServerKind> {};

// The names of the detail anchors the view's document holds.
QSet<QString> anchorNames(const QTextDocument& Document)
{
    QSet<QString> names;
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames()) {
                names.insert(name);
            }
        }
    }
    return names;
}

// View All of the All Requests tab (the text document once took the
// default template's list for markup nested thousands deep from about 37,
// and read each record's anchor as holding every record after it): the
// requests' table is shown as HTML, each request once with the anchor its
// link in the list goes to, and the status bar says nothing of a fall-back
// to text.
TEST_P(ViewAllLongList, TheDefaultTemplateShowsTheListAsHtml)
{
    const int requests = GetParam().requests;
    JourneyClient client(requests, GetParam().server);
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    // All Requests: every request of the demo data.
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));

    ScriptedBoxes boxes;
    QPointer<TPrintViewForm> view;
    ASSERT_NO_FATAL_FAILURE(openViewAllDetail(*main, requests, boxes, view));
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(view->ShowsHtml());
    EXPECT_NE(view->StatusPanel->LastText(), kest::views::HtmlAsTextNotice());
    const QString shown = view->HTMLViewer->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("<table"), Qt::CaseInsensitive)) << "the markup is shown as text";
    const QTextDocument* document = view->HTMLViewer->document();
    int tables = 0;
    for (const QTextFrame* frame : document->rootFrame()->childFrames()) {
        tables += qobject_cast<const QTextTable*>(frame) != nullptr ? 1 : 0;
    }
    // The list of the requests, then a table of each request's fields.
    EXPECT_EQ(tables, requests + 1);
    const QSet<QString> anchors = anchorNames(*document);
    for (const int id : {1, requests / 2, requests}) {
        EXPECT_TRUE(anchors.contains(QStringLiteral("log.Det.%1").arg(id))) << id;
    }
    const bool large = TPrintViewLogic::NeedsLargeConfirm(true, requests);
    for (const MessageBoxRequest& box : boxes.shown().mid(large ? 1 : 0)) {
        ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
    }
    if (large) {
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Large Report"));
    }
    delete view.data();
}

INSTANTIATE_TEST_SUITE_P(
    OnEachServer, ViewAllLongList,
    ::testing::Values(LongList{ServerKind::Shared, 100}, LongList{ServerKind::Sql, 100},
                      LongList{ServerKind::Shared, 1000}, LongList{ServerKind::Sql, 1000}),
    [](const ::testing::TestParamInfo<LongList>& info) {
        return serverKindName({info.param.server, info.index}) + "_" + std::to_string(info.param.requests) + "Requests";
    });

// View All of a long list through a site's Default.htm that frames its
// body in page tables (the layout lays out what each table holds once more
// for each table around it: 38 s with five of them, the window frozen): the
// view shows the document as the text it is and says why, and the window
// draws at once.
TEST_P(ViewAllFramed, ADefaultTemplateInsidePageFrameTablesIsShownAsText)
{
    const int requests = 1343;
    JourneyClient client(requests, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const QString path = QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("Default.htm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QString html = QString::fromUtf8(file.readAll());
    file.close();
    const QString frame = QStringLiteral("<table width=\"100%\"><tr><td>\n");
    const QString frameEnd = QStringLiteral("</td></tr></table>\n");
    ASSERT_TRUE(html.contains(QStringLiteral("<body>\n")) && html.contains(QStringLiteral("</body>")));
    html.replace(QStringLiteral("<body>\n"), QStringLiteral("<body>\n") + frame.repeated(5));
    html.replace(QStringLiteral("</body>"), frameEnd.repeated(5) + QStringLiteral("</body>"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(html.toUtf8());
    file.close();
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));

    ScriptedBoxes boxes;
    QPointer<TPrintViewForm> view;
    ASSERT_NO_FATAL_FAILURE(openViewAllDetail(*main, requests, boxes, view));
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(view->ShowsHtml());
    EXPECT_EQ(view->StatusPanel->LastText(), kest::views::HtmlAsTextNotice());
    const QString shown = view->HTMLViewer->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("<table width=\"100%\">"))) << "the markup is shown as text";
    EXPECT_TRUE(shown.contains(QStringLiteral("log.Det.%1").arg(requests)));
    // The window lays its text out and draws it.
    EXPECT_FALSE(view->grab().isNull());
    const bool large = TPrintViewLogic::NeedsLargeConfirm(true, requests);
    for (const MessageBoxRequest& box : boxes.shown().mid(large ? 1 : 0)) {
        ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
    }
    delete view.data();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ViewAllFramed, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                             return serverKindName(info);
                         });

} // namespace
} // namespace kest::test
