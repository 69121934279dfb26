// The detail window as it opens and as its pages are turned: the status bar
// tells the user it is opening the tables, and a click on the Description,
// Notes or Resolution tab puts the cursor into that page's memo.

#include "JourneyClient.h"

#include "client/detail/ProbForm.h"
#include "controls/bars/QuorStatus.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/tabs/ExtPageControl.h"

#include <QTabBar>

namespace kest::test {
namespace {

// The texts the detail window's status bar showed each time it was painted.
class DetailStatusPaints : public QObject {
public:
    DetailStatusPaints() { qApp->installEventFilter(this); }
    ~DetailStatusPaints() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* status = dynamic_cast<TQuorStatus*>(watched);
            if (status != nullptr && qobject_cast<TProbForm*>(status->window()) != nullptr) {
                texts.append(status->GetMessagePanel()->Text());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST(DetailPages, OpeningTellsOfTheTablesAndEachMemoPageTakesTheCursor)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);

    DetailStatusPaints watch;
    doubleClickRow(*main->Grid, 0);
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->isVisible());
    EXPECT_TRUE(watch.texts.contains(QStringLiteral("Opening tables..."))) << watch.texts.size() << ": " << watch.texts.join(u'|').toStdString();
    EXPECT_EQ(detail->StatusPanel->GetMessagePanel()->Text(), QString()) << "the notice goes once the window is up";

    struct Case {
        const char* name;
        QWidget* page;
        TKestDBMemo* memo;
    };
    const Case cases[] = {
        {"Notes", detail->NotesPage, detail->Com_COMMENT},
        {"Resolution", detail->ResPage, detail->Log_RESOLUTION},
        {"Description", detail->DescPage, detail->Log_DESCRIPT},
    };
    QTabBar* tabs = detail->Notebook->tabBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail->Log_TITLE->setFocus();
        const int index = detail->Notebook->indexOf(c.page);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(detail->Notebook->currentWidget(), c.page);
        EXPECT_EQ(QApplication::focusWidget(), c.memo)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

} // namespace
} // namespace kest::test
