// A one-line value far longer than its field, as an upload or another
// program leaves it, on either server: every list shows it cut, but Ctrl+C
// and the Copy command on its cell take it whole (main window, list window,
// lookup editor); a list that sizes its columns to their texts
// keeps its column within the list; View All Detail shows it cut as the
// single request's view does, under a window title that names the view.
// A megabyte of title, the server's column widened to hold it, leaves the
// other columns of a fitted list on the screen, and every window title that
// names the request shows it cut; its copy and its CSV hold it whole.

#include "DetailJourney.h"

#include "client/detail/ChangeInfoForm.h"
#include "client/detail/ProbSearch.h"
#include "client/detail/SearchDialog.h"
#include "controls/bars/QuorStatus.h"
#include "controls/combos/KestLookupList.h"
#include "controls/bars/SmartStatusBar.h"
#include "controls/edits/QuorRichEdit.h"
#include "controls/edits/KestDBEdit.h"
#include "client/lookups/LookupForm.h"
#include "data/services/ShownText.h"
#include "tests/support/Directions.h"
#include "tests/support/Patience.h"
#include "views/templates/PrintViewForm.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTemporaryDir>

namespace kest::test {
namespace {

class LongValue : public ::testing::TestWithParam<ServerKind> {};

// Words up to Length characters, then a mark that no cut text holds.
QString longValue(int length)
{
    QString value;
    for (int i = 0; value.size() < length; ++i) {
        value += QStringLiteral("word%1 ").arg(i);
    }
    return value + QStringLiteral("END-OF-VALUE");
}

constexpr int ValueLength = 3 * kest::ShownValueLength;
constexpr int MegabyteLength = 1 << 20;
constexpr int RequestID = 3;
// What a request's title holds when the program writes it.
constexpr int TitleFieldLength = 60;

// The site's request 3 titled Title; on the shared directory a project
// named Title too. The SQL server's columns hold what their fields hold:
// another program widened the title's first, to twice the title's length.
void writeLongValues(JourneyClient& client, const QString& title)
{
    if (client.fixture().kind() == ServerKind::Sql) {
        const struct {
            const QString* table;
            const QString* field;
        } columns[] = {{&tblLog, &fld_Title}};
        for (const auto& [table, field] : columns) {
            client.exec([table = table, field = field, &title] {
                return QStringLiteral("alter table %1 alter column %2 type varchar(%3)")
                    .arg(*table, *field)
                    .arg(2 * title.size());
            });
        }
    }
    client.exec(
        [] { return QStringLiteral("update %1 set %2 = :title where %3 = :id").arg(tblLog, fld_Title, fld_ID); },
        {{QStringLiteral("title"), title}, {QStringLiteral("id"), RequestID}});
    if (client.fixture().kind() == ServerKind::Shared) {
        client.exec(
            [] {
                return QStringLiteral("insert into %1 (%2, %3, %4, %5) values (:name, 'Long', 99, 0)")
                    .arg(tblProject, fld_Project, fldDescription_, fldSort_, fld_Inactive);
            },
            {{QStringLiteral("name"), title}});
    }
}

// The row of Grid whose column Field shows Text, or -1.
int rowShowing(TFilterDBGrid& grid, const QString& field, const QString& text)
{
    return int(shownColumn(grid, field).indexOf(text));
}

// Makes the cell of Field in Row of Grid current with a click, as the user
// does, and gives the clipboard's text after Ctrl+C.
QString copyCell(TFilterDBGrid& grid, const QString& field, int row)
{
    TMyStringGrid& rows = *grid.InnerGrid();
    const int column = columnOf(grid, field);
    EXPECT_GE(column, 0) << field.toStdString();
    rows.scrollTo(rows.model()->index(row, column));
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                      QPoint(rows.columnViewportPosition(column) + 5, rows.rowViewportPosition(row) + 3));
    QApplication::processEvents();
    EXPECT_EQ(rows.currentIndex().column(), column);
    QApplication::clipboard()->clear();
    QTest::keyClick(&rows, Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    return QApplication::clipboard()->text();
}

// Copied equals Value, told by their sizes and ends where they differ.
void expectWhole(const QString& copied, const QString& value)
{
    EXPECT_TRUE(copied == value) << copied.size() << " characters, ending \"" << copied.right(40).toStdString()
                                 << "\", for " << value.size();
}

TEST_P(LongValue, IsShownCutAndCopiedWholeFromEveryList)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QString title = longValue(ValueLength);
    writeLongValues(client, title);
    const QString cut = kest::CutText(title, kest::ShownValueLength);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));

    {
        SCOPED_TRACE("main window");
        const int row = rowShowing(*main->Grid, fld_Title, cut);
        ASSERT_GE(row, 0) << "the list shows the title cut";
        expectWhole(copyCell(*main->Grid, fld_Title, row), title);
    }
    {
        SCOPED_TRACE("list window");
        TCrossTabForm* list = openByButton(*main, QStringLiteral("ListButton"));
        ASSERT_NE(list, nullptr);
        const int row = rowShowing(*list->Grid, fld_Title, cut);
        ASSERT_GE(row, 0);
        expectWhole(copyCell(*list->Grid, fld_Title, row), title);
        list->View().SetViewChanged(false);
        delete list;
    }
    if (GetParam() == ServerKind::Shared) {
        // The editor lists a lookup table's keys: a project named by the
        // long value (the server's key column holds no more than its field).
        SCOPED_TRACE("lookup editor");
        ShowLookupEditor(tblProject, nullptr, title);
        QPointer<TLookupForm> editor = TLookupForm::Instance();
        ASSERT_NE(editor, nullptr);
        editor->activateWindow();
        (void)QTest::qWaitForWindowActive(editor, 5000);
        const int row = rowShowing(*editor->GDlookup, fld_Project, cut);
        ASSERT_GE(row, 0) << "the editor's list shows the name cut";
        // Ctrl+C is the Edit menu's Copy here.
        expectWhole(copyCell(*editor->GDlookup, fld_Project, row), title);
        editor->close();
    }
}

TEST_P(LongValue, AColumnSizedToItsTextsStaysWithinTheList)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    writeLongValues(client, longValue(ValueLength));
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    main->resize(900, 600);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    TFilterDBGrid& grid = *main->Grid;
    ASSERT_TRUE(grid.SqueezeColumns()) << "the main window sizes its columns to their texts";
    const int column = columnOf(grid, fld_Title);
    ASSERT_GE(column, 0);
    EXPECT_LE(grid.InnerGrid()->columnWidth(column), grid.InnerGrid()->viewport()->width());
    EXPECT_GT(grid.InnerGrid()->columnWidth(column), grid.InnerGrid()->columnWidth(columnOf(grid, fld_ID)));
}

// Every column of Grid whose left edge the screen shows, by field name.
QStringList columnsOnScreen(TFilterDBGrid& grid)
{
    TMyStringGrid& rows = *grid.InnerGrid();
    const QRect screen = grid.screen()->availableGeometry();
    QStringList shown;
    for (int c = 0; c < rows.model()->columnCount(); ++c) {
        const int left = rows.viewport()->mapToGlobal(QPoint(rows.columnViewportPosition(c), 0)).x();
        const TField* field = grid.HeaderFieldAt(grid.Header()->sectionViewportPosition(c) + 3);
        if (field != nullptr && left < std::min(screen.right(), grid.mapToGlobal(grid.rect().topRight()).x())) {
            shown << field->FieldName();
        }
    }
    return shown;
}

// Whether Grid, sized to its texts, shows its title column at a width a
// title the program writes could take, with the column after it on screen.
void expectColumnsOnScreen(TFilterDBGrid& grid)
{
    ASSERT_TRUE(grid.SqueezeColumns()) << "the list sizes its columns to their texts";
    const int title = columnOf(grid, fld_Title);
    ASSERT_GE(title, 0);
    ASSERT_LT(title + 1, grid.InnerGrid()->model()->columnCount()) << "a column follows the title";
    const QStringList shown = columnsOnScreen(grid);
    const TField* next = grid.HeaderFieldAt(grid.Header()->sectionViewportPosition(title + 1) + 3);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(shown.contains(next->FieldName())) << "the column after the title is on the screen; shown: "
                                                   << shown.join(u',').toStdString();
    // No wider than a title the program writes, in its widest letters.
    const QString widestTitle(TitleFieldLength, u'W');
    EXPECT_LE(grid.InnerGrid()->columnWidth(title), grid.InnerGrid()->fontMetrics().horizontalAdvance(widestTitle));
}

TEST_P(LongValue, AMegabyteTitleLeavesTheOtherColumnsOnTheScreen)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QString title = longValue(MegabyteLength);
    writeLongValues(client, title);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->FitWidth1->isChecked());
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    settleMainWindow(*main);
    const QString cut = kest::CutText(title, kest::ShownValueLength);
    {
        SCOPED_TRACE("main window");
        expectColumnsOnScreen(*main->Grid);
        const int row = rowShowing(*main->Grid, fld_Title, cut);
        ASSERT_GE(row, 0);
        expectWhole(copyCell(*main->Grid, fld_Title, row), title);
    }
    {
        SCOPED_TRACE("main window's CSV");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("all.csv"));
        ASSERT_NO_FATAL_FAILURE(saveAs(*main, 2, path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(u'"' + title + u'"')) << "the title whole";
    }
    {
        SCOPED_TRACE("list window");
        QPointer<TCrossTabForm> list = openByButton(*main, QStringLiteral("ListButton"));
        ASSERT_NE(list, nullptr);
        // As wide as the screen, as a user widens it to see more, its
        // columns then sized to their texts with the Size button.
        list->resize(list->screen()->availableGeometry().width(), list->height());
        QApplication::processEvents();
        if (list->Grid->SqueezeColumns()) {
            QTest::mouseClick(list->SizeButton, Qt::LeftButton);
            QApplication::processEvents();
        }
        QTest::mouseClick(list->SizeButton, Qt::LeftButton);
        QApplication::processEvents();
        expectColumnsOnScreen(*list->Grid);
        list->View().SetViewChanged(false);
        delete list.data();
    }
}

// Caption equals Expected, told by their sizes and ends where they differ.
void expectCaption(const QString& caption, const QString& expected)
{
    EXPECT_TRUE(caption == expected) << caption.size() << " characters, ending \"" << caption.right(40).toStdString()
                                     << "\", for " << expected.size() << " ending \"" << expected.right(40).toStdString()
                                     << '"';
}

TEST_P(LongValue, AMegabyteTitleIsCutInTheTitlesOfTheWindowsThatNameItsRequest)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QString title = longValue(MegabyteLength);
    writeLongValues(client, title);
    // The user who logs in carries it as his last name.
    if (GetParam() == ServerKind::Sql) {
        client.exec([&title] {
            return QStringLiteral("alter table %1 alter column %2 type varchar(%3)")
                .arg(tblPeople, fld_Last_Name)
                .arg(2 * title.size());
        });
    }
    client.exec(
        [] { return QStringLiteral("update %1 set %2 = :name where %3 = 'TESTER'").arg(tblPeople, fld_Last_Name, fld_Name); },
        {{QStringLiteral("name"), title}});
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    {
        SCOPED_TRACE("the status line's user");
        const QString shown = main->StatusBar()->GetInfoPanel()->Text();
        EXPECT_TRUE(shown.size() <= TitleFieldLength + 3 && shown.endsWith(QStringLiteral("..."))
                    && title.startsWith(shown.section(u' ', 1, -1).chopped(3)))
            << shown.size() << " characters, ending \"" << shown.right(40).toStdString() << '"';
    }
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const int row = rowShowing(*main->Grid, fld_Title, kest::CutText(title, kest::ShownValueLength));
    ASSERT_GE(row, 0);
    const QString id = QString::number(RequestID);
    const QString cut = kest::CutText(title, TitleFieldLength);

    {
        SCOPED_TRACE("View Detail of the request");
        QTest::mouseClick(main->Grid->InnerGrid()->viewport(), Qt::LeftButton, {},
                          QPoint(main->Grid->InnerGrid()->columnViewportPosition(1) + 5,
                                 main->Grid->InnerGrid()->rowViewportPosition(row) + 3));
        QApplication::processEvents();
        TPrintViewForm* form =
            detailView([main] { main->findChild<QAction*>(QStringLiteral("ViewDetail1"))->trigger(); });
        ASSERT_NE(form, nullptr);
        expectCaption(form->windowTitle(), id + QStringLiteral("  ") + cut + QStringLiteral(" - Detail"));
        delete form;
    }
    {
        SCOPED_TRACE("the request's change history");
        TProbForm* detail = openRow(*main, row);
        ASSERT_NE(detail, nullptr);
        ASSERT_EQ(detail->TabLog.FieldByName(fld_ID)->AsString(), id);
        QTest::mouseClick(detail->ChangeButton, Qt::LeftButton);
        TChangeInfoForm* history = ::ChangeInfoForm();
        ASSERT_NE(history, nullptr);
        expectCaption(history->windowTitle(), QStringLiteral("Change History - ") + id + u' ' + cut);
        // The document's heading shows it as a document does.
        ASSERT_TRUE(waitUntil([history] { return !history->RichEdit->toPlainText().isEmpty(); }));
        expectCaption(history->RichEdit->document()->firstBlock().text(),
                      QStringLiteral("Change History: ") + id + u' ' + kest::CutText(title, kest::ShownValueLength));
        history->close();
    }
    if (GetParam() == ServerKind::Shared) {
        SCOPED_TRACE("the lookup editor on a project named by it");
        ShowLookupEditor(tblProject, nullptr, title);
        QPointer<TLookupForm> editor = TLookupForm::Instance();
        ASSERT_NE(editor, nullptr);
        expectCaption(editor->windowTitle(), cut + QStringLiteral(" - Project Table"));
        expectCaption(editor->TitlePanel->text(), u' ' + cut);
        editor->close();
    }
}

// Find in the request window names the request it found in the dialog's
// message: a megabyte of title there, one word of it, kept the client
// laying the message out for minutes.
TEST_P(LongValue, FindNamesAMegabyteTitleCutInItsMessage)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QString title = QStringLiteral("LONG ") + QString(MegabyteLength, u'W');
    writeLongValues(client, title);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openActiveRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    QWidget* titleEditor = detail->Log_TITLE;
    QTest::mouseClick(titleEditor, Qt::LeftButton);
    QTest::keyClick(titleEditor, Qt::Key_F, Qt::ControlModifier);
    TSearchDialog* dialog = detail->Search->Dialog();
    ASSERT_TRUE(dialog != nullptr && dialog->isVisible()) << "the Find dialog opens";
    dialog->SearchTextCombo->setFocus();
    dialog->SearchTextCombo->selectAll();
    QTest::keyClicks(dialog->SearchTextCombo, QStringLiteral("LONG W"));
    QTest::mouseClick(dialog->SearchNextButton, Qt::LeftButton);
    EXPECT_EQ(detail->TabLog.FieldByName(fld_ID)->AsInteger(), RequestID);
    const QString message = dialog->RepMessage->toPlainText();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Found Record:")) && message.size() < 100
                && message.endsWith(QString::number(RequestID) + u' ' + kest::CutText(title, TitleFieldLength)))
        << message.size() << " characters, ending \"" << message.right(40).toStdString() << '"';
    dialog->close();
}

// A title pasted with an unclosed right-to-left override turned the detail
// view's own " - Detail" around in its window title.
TEST_P(LongValue, ATitleThatTurnsItsTextAroundEndsBeforeTheWindowsOwnWords)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QString title = QStringLiteral("Ünïcødé z") + QChar(0x200B) + QStringLiteral("ws ") + QChar(0x202E)
        + QStringLiteral("rtl 日本");
    client.exec(
        [] { return QStringLiteral("update %1 set %2 = :title where %3 = :id").arg(tblLog, fld_Title, fld_ID); },
        {{QStringLiteral("title"), title}, {QStringLiteral("id"), RequestID}});
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const int row = rowShowing(*main->Grid, fld_Title, title);
    ASSERT_GE(row, 0);
    QTest::mouseClick(main->Grid->InnerGrid()->viewport(), Qt::LeftButton, {},
                      QPoint(main->Grid->InnerGrid()->columnViewportPosition(1) + 5,
                             main->Grid->InnerGrid()->rowViewportPosition(row) + 3));
    QApplication::processEvents();
    TPrintViewForm* form = detailView([main] { main->findChild<QAction*>(QStringLiteral("ViewDetail1"))->trigger(); });
    ASSERT_NE(form, nullptr);
    const QString caption = form->windowTitle();
    const QString words = QStringLiteral(" - Detail");
    ASSERT_TRUE(caption.endsWith(words)) << caption.toStdString();
    EXPECT_EQ(kest::test::openDirections(caption.chopped(words.size())), 0) << caption.toStdString();
    EXPECT_TRUE(caption.contains(title)) << caption.toStdString();
    delete form;
}

TEST_P(LongValue, ViewAllDetailShowsItCutUnderTheViewsTitle)
{
    JourneyClient client(6, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QString title = longValue(ValueLength);
    writeLongValues(client, title);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const QString idLabel = main->CurrentView()->FieldByName(fld_ID)->DisplayLabel();

    const struct {
        const char* name;
        QString viewTitle;
        QString windowTitle;
    } cases[] = {
        {"a view without a title", QString(), QStringLiteral("All ") + idLabel + QStringLiteral(" Detail")},
        {"a view with a title", QStringLiteral("Everything open"), QStringLiteral("Everything open - Detail")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->CurrentView()->SetTitle(c.viewTitle);
        TPrintViewForm* form =
            detailView([main] { main->findChild<QAction*>(QStringLiteral("ViewAllDetail1"))->trigger(); });
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), c.windowTitle);
        EXPECT_TRUE(form->ShowsHtml()) << "shown as the document it is, not as its text";
        const QString shown = shownText(*form);
        EXPECT_TRUE(shown.contains(kest::CutText(title, kest::ShownValueLength))) << "the title cut";
        EXPECT_FALSE(shown.contains(QStringLiteral("END-OF-VALUE")));
        form->SelectAll1->trigger();
        form->Copy1->trigger();
        EXPECT_TRUE(QApplication::clipboard()->text().contains(title)) << "Copy takes the title whole";
        QApplication::clipboard()->clear();
        delete form;
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, LongValue, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
