// Every button of the main, list, crosstab, report, chart and detail
// windows' tool bars and panels shows a picture: a button whose image the
// icon theme lacks would be a blank square.

#include "DetailJourney.h"

#include "controls/bars/Win97Button.h"
#include "views/charts/ChartForm.h"
#include "views/lists/CrossTabForm.h"
#include "views/reports/PrtImage.h"

namespace kest::test {
namespace {

TEST(ToolButtonImages, EveryToolButtonOfEveryWindowShowsAPicture)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    // A System user: the main window carries the administration buttons too.
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);

    const struct {
        const char* window;
        std::function<QWidget*()> open;
    } windows[] = {
        {"main", [main]() -> QWidget* { return main; }},
        {"list", [main]() -> QWidget* { return openByButton<TCrossTabForm>(*main, "ListButton"); }},
        {"crosstab", [main]() -> QWidget* { return openByButton<TCrossTabForm>(*main, "CrosstabButton"); }},
        {"report", [main]() -> QWidget* { return openByButton<TPrtImage>(*main, "ReportDesignButton"); }},
        {"chart", [main]() -> QWidget* { return openByButton<TChartForm>(*main, "ChartButton"); }},
        {"detail", [main]() -> QWidget* { return openRow(*main, 0); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        QWidget* window = w.open();
        ASSERT_NE(window, nullptr);
        const QList<TWin97Button*> buttons = window->findChildren<TWin97Button*>();
        EXPECT_FALSE(buttons.isEmpty());
        for (const TWin97Button* button : buttons) {
            EXPECT_FALSE(button->Glyph().isNull()) << button->objectName().toStdString() << " shows no picture";
        }
    }
}

} // namespace
} // namespace kest::test
