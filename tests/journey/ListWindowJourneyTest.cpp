// The list windows as a user meets them: Quick Find typed into and run
// from the main window's Find button, and a list window's rows, filtered
// and sorted as it shows them, saved as a CSV file.

#include "JourneyClient.h"

#include "controls/bars/TitleFrame.h"
#include "controls/combos/KestLookupList.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/QuickSearchForm.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <memory>

namespace kest::test {
namespace {

constexpr int RequestCount = 12;

// Every third request is about a pump; the titles sort against the IDs
// (request 3 is "Pump J", request 12 "Pump A").
QString titleOf(int id)
{
    const QChar letter(u'A' + (RequestCount - id));
    return (id % 3 == 0 ? QStringLiteral("Pump ") : QStringLiteral("Valve ")) + letter;
}

// TESTER's client on requests titled by titleOf, all of them open.
struct PumpRequests {
    PumpRequests() : client(RequestCount)
    {
        if (!client.available()) {
            return;
        }
        for (int id = 1; id <= RequestCount; ++id) {
            client.exec([] { return QStringLiteral("update %1 set %2 = :title, %3 = null, %4 = null where %5 = :id")
                                 .arg(tblLog, fld_Title, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID); },
                        {{QStringLiteral("title"), titleOf(id)}, {QStringLiteral("id"), id}});
        }
        // One priority for all: every request is in the open record set.
        client.exec([] { return QStringLiteral("update %1 set %2 = (select %2 from %1 where %3 = 1)")
                             .arg(tblLog, fld_PRIORITY, fld_ID); });
        main = client.start();
    }
    JourneyClient client;
    TPevForm* main = nullptr;
};

// What the user does in the Find dialog: types Text into "Find What".
struct FindTyping {
    QString shown;           // the box's text after the typing
    bool findEnabled = false;
    bool droppedDown = false;
};

// Clicks the Find button of Main (the main window or a list window), types
// Text and clicks Find; the result list window (null when none opened).
TCrossTabForm* quickFind(QWidget& main, const QString& text, FindTyping* typing = nullptr)
{
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        return runShown(d, [&](QDialog&) {
            auto& find = dynamic_cast<TQuickSearchForm&>(d);
            find.FindEdit->setFocus();
            QTest::keyClicks(find.FindEdit, text);
            if (typing != nullptr) {
                typing->shown = find.FindEdit->text();
                typing->findEnabled = find.FindButton->isEnabled();
                typing->droppedDown = find.FindEdit->DroppedDown();
            }
            if (find.FindButton->isEnabled()) {
                QTest::mouseClick(find.FindButton, Qt::LeftButton);
            }
        });
    });
    return openByButton(main, QStringLiteral("FindBtn"));
}

TEST(ListWindowJourney, QuickFindTakesTheTypedTextAndListsItsMatches)
{
    PumpRequests pumps;
    ASSERT_TRUE(pumps.client.available());
    ASSERT_NE(pumps.main, nullptr);

    FindTyping typing;
    TCrossTabForm* found = quickFind(*pumps.main, QStringLiteral("pump"), &typing);
    EXPECT_EQ(typing.shown, QStringLiteral("pump"));
    EXPECT_TRUE(typing.findEnabled);
    EXPECT_FALSE(typing.droppedDown) << "typing opens no empty list under the box";
    ASSERT_NE(found, nullptr) << "Find opens the result window";
    const QStringList titles = shownColumn(*found->Grid, fld_Title);
    EXPECT_EQ(titles.size(), RequestCount / 3) << titles.join(u',').toStdString();
    for (const QString& title : titles) {
        EXPECT_TRUE(title.startsWith(QStringLiteral("Pump"))) << title.toStdString();
    }
    delete found;
}

// A find from a list window opens its result a cascade step below and right
// of that list, which stays in sight.
TEST(ListWindowJourney, QuickFindFromAListOpensItsResultCascaded)
{
    PumpRequests pumps;
    ASSERT_TRUE(pumps.client.available());
    ASSERT_NE(pumps.main, nullptr);
    std::unique_ptr<TCrossTabForm> first(quickFind(*pumps.main, QStringLiteral("pump")));
    ASSERT_NE(first, nullptr);
    std::unique_ptr<TCrossTabForm> second(quickFind(*first, QStringLiteral("valve")));
    ASSERT_NE(second, nullptr);
    const int step = second->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, second.get()) + 4;
    EXPECT_EQ(second->geometry().topLeft(), first->geometry().topLeft() + QPoint(step, step));
}

// The file kinds of the Save As dialog, by their place in its list.
constexpr int CsvFile = 2;
constexpr int HtmlFile = 5;

TEST(ListWindowJourney, SaveAsCsvWritesTheRowsTheListShowsInItsOrder)
{
    PumpRequests pumps;
    ASSERT_TRUE(pumps.client.available());
    ASSERT_NE(pumps.main, nullptr);
    TCrossTabForm* list = quickFind(*pumps.main, QStringLiteral("pump"));
    ASSERT_NE(list, nullptr);
    clickHeader(*list->Grid, fld_Title);
    const QStringList shown = shownColumn(*list->Grid, fld_ID);
    ASSERT_EQ(shown, (QStringList{QStringLiteral("12"), QStringLiteral("9"), QStringLiteral("6"), QStringLiteral("3")}))
        << "the list shows the pump requests by title";

    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("pumps.csv"));
    ASSERT_NO_FATAL_FAILURE(saveAs(*list, CsvFile, path));

    const QString idLabel = list->View().FieldByName(fld_ID)->DisplayLabel();
    EXPECT_EQ(csvIds(path, idLabel), shown);
    EXPECT_EQ(shownColumn(*list->Grid, fld_ID), shown) << "the window still shows its rows";
    list->View().SetViewChanged(false);
    delete list;
}

// What Python's HTML parser reads in a file: the text of its first h3, then
// "cells outside rows" when a th or td is not inside a tr, and the rows.
QStringList readHtml(const QString& path)
{
    static const char* script = R"(
import sys
from html.parser import HTMLParser
class Reader(HTMLParser):
    def __init__(self):
        super().__init__()
        self.open, self.h3, self.rows, self.row, self.stray = [], None, [], None, 0
    def handle_starttag(self, tag, attrs):
        if tag in ('th', 'td'):
            if 'tr' not in self.open:
                self.stray += 1
            elif self.row is not None:
                self.row.append('')
        elif tag == 'tr':
            self.row = []
        elif tag == 'h3' and self.h3 is None:
            self.h3 = ''
        self.open.append(tag)
    def handle_endtag(self, tag):
        if tag in self.open:
            while self.open.pop() != tag:
                pass
        if tag == 'tr' and self.row is not None:
            self.rows.append('|'.join(cell.strip() for cell in self.row))
            self.row = None
    def handle_data(self, data):
        if 'h3' in self.open:
            self.h3 += data
        if self.row and ('th' in self.open or 'td' in self.open):
            self.row[-1] += data
reader = Reader()
reader.feed(open(sys.argv[1], encoding='utf-8').read())
print(' '.join(reader.h3.split()) if reader.h3 is not None else '(no h3)')
if reader.stray:
    print('cells outside rows')
for row in reader.rows:
    print(row)
)";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(kest::test::kPatientMs) || python.exitCode() != 0) {
        return {QStringLiteral("(python failed: %1)").arg(QString::fromUtf8(python.readAllStandardError()))};
    }
    QString out = QString::fromUtf8(python.readAllStandardOutput());
    out.chop(out.endsWith(u'\n') ? 1 : 0);
    return out.split(u'\n');
}

// Save As HTML from a search's list: the page is headed by the title the
// window shows, and its table starts with a row of the column labels.
TEST(ListWindowJourney, SaveAsHtmlHeadsThePageAndItsTable)
{
    PumpRequests pumps;
    ASSERT_TRUE(pumps.client.available());
    ASSERT_NE(pumps.main, nullptr);
    std::unique_ptr<TCrossTabForm> list(quickFind(*pumps.main, QStringLiteral("pump")));
    ASSERT_NE(list, nullptr);
    const QString shownTitle = list->TitlePanel->caption();
    ASSERT_FALSE(shownTitle.isEmpty());

    const TempFolder folder;
    const QString path = folder.file(QStringLiteral("pumps.htm"));
    ASSERT_NO_FATAL_FAILURE(saveAs(*list, HtmlFile, path));

    const QStringList read = readHtml(path);
    ASSERT_GE(read.size(), 2) << read.join(u'\n').toStdString();
    EXPECT_EQ(read[0], shownTitle);
    EXPECT_FALSE(read.contains(QStringLiteral("cells outside rows"))) << read.join(u'\n').toStdString();
    QStringList labels;
    for (int i = 0; i < list->View().FieldCount(); ++i) {
        if (list->View().Fields(i)->Visible()) {
            labels << list->View().Fields(i)->DisplayLabel();
        }
    }
    EXPECT_EQ(read[1].split(u'|'), labels) << "the first row holds the column labels";
    // Then one row per request the list shows, in its order.
    const int idColumn = int(labels.indexOf(list->View().FieldByName(fld_ID)->DisplayLabel()));
    const QStringList shown = shownColumn(*list->Grid, fld_ID);
    ASSERT_GE(read.size(), 2 + shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        EXPECT_EQ(read[2 + row].split(u'|').value(idColumn), shown[row]) << row;
    }
    list->View().SetViewChanged(false);
}

} // namespace
} // namespace kest::test
