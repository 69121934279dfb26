// A tab reading its rows, as a user watches it: while a sort reads the
// requests the status bar shows "Reading..." and keeps repainting, the
// window and its Data Properties dialog take no commands, and afterwards
// both work again and the status bar shows the records.

#include "JourneyClient.h"

#include "controls/bars/KestStatusPanel.h"
#include "views/lists/DataPropForm.h"

#include <QPointer>

namespace kest::test {
namespace {

// What the status bar showed each time it was painted.
class StatusPaints : public QObject {
public:
    struct Paint {
        QString text;
        bool windowEnabled = false;
        bool dialogEnabled = false;
    };
    StatusPaints(TPevForm& main, TDataPropForm& dialog) : main_(main), dialog_(&dialog)
    {
        main.StatusPanel->installEventFilter(this);
    }
    ~StatusPaints() override
    {
        if (main_.StatusPanel != nullptr) {
            main_.StatusPanel->removeEventFilter(this);
        }
    }
    QList<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            paints.append({main_.StatusPanel->GetMessagePanel()->Text(), main_.isEnabled(), dialog_ && dialog_->isEnabled()});
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TPevForm& main_;
    QPointer<TDataPropForm> dialog_;
};

TEST(TabReading, ASortShowsReadingWhileTheWindowAndItsDataPropertiesWait)
{
    JourneyClient client(400);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickMenuItem(*main->PopupOpen, QStringLiteral("Data Properties..."));
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());

    StatusPaints watch(*main, *dialog);
    clickHeader(*main->Grid, fld_Title);

    QList<StatusPaints::Paint> reading;
    for (const StatusPaints::Paint& p : watch.paints) {
        if (p.text == QStringLiteral("Reading...")) {
            reading.append(p);
        }
    }
    EXPECT_GE(reading.size(), 2) << "the status bar repaints while the rows are read";
    for (const StatusPaints::Paint& p : reading) {
        EXPECT_FALSE(p.windowEnabled) << "the window is busy while it reads";
        EXPECT_FALSE(p.dialogEnabled) << "its Data Properties wait for the rows";
    }
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_NE(main->StatusPanel->GetMessagePanel()->Text(), QStringLiteral("Reading..."));
    EXPECT_EQ(main->CurrentView()->Sorts, QStringList{fld_Title});
    delete dialog;
}

} // namespace
} // namespace kest::test
