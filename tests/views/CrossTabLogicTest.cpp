// The list and crosstab windows' decisions without widgets, and how a view
// file's kind is recognised.

#include "client/app/WindowMessages.h"
#include "data/settings/IniMemo.h"
#include "views/lists/CrossTabLogic.h"
#include "views/lists/ViewFileKind.h"

#include <gtest/gtest.h>

namespace {

using kest::views::TViewFileKind;

// Each row runs a path and a text through ViewFileKindOf. Only a path whose own extension is qkr,
// in any case, gives Report, and that holds even over plain list content. A folder called qkr or a
// name ending in myqkr does not count. For other paths the sections decide.
TEST(ViewFileKind, DecidedByTheFilesOwnExtensionThenByItsContent)
{
    const QString list = QStringLiteral("[Table]\r\nTableName=Log\r\n");
    const QString crosstab = QStringLiteral("[Crosstab]\r\nRowField=_OWNER\r\nColField=_PRIORITY\r\n");
    const QString chart = QStringLiteral("[Chart]\r\nChartType=1\r\nByRows=0\r\n");
    struct Case {
        const char* name;
        QString file;
        QString text;
        TViewFileKind expected;
    };
    // Chart is tried before Crosstab, and each needs its keys. With [Chart] and [Crosstab] both
    // present x.qkx is a Chart, but x.qkc without ByRows falls through to Crosstab. An empty
    // ColField fails the crosstab test too, and with nothing else to match the answer is List.
    const Case cases[] = {
        {"plain list", "/v/open.qkl", list, TViewFileKind::List},
        {"report by extension, any case", "/v/Week.QKR", list, TViewFileKind::Report},
        {"folder named qkr is no report", "/home/qkr/open.qkl", list, TViewFileKind::List},
        {"qkr inside a name is no report", "/v/myqkr.qkl", list, TViewFileKind::List},
        {"crosstab content in a list file", "/v/open.qkl", list + crosstab, TViewFileKind::Crosstab},
        {"chart wins over crosstab", "/v/x.qkx", crosstab + chart, TViewFileKind::Chart},
        {"crosstab without a column field", "/v/x.qkx",
         QStringLiteral("[Crosstab]\r\nRowField=_OWNER\r\nColField=\r\n"), TViewFileKind::List},
        {"chart without ByRows", "/v/x.qkc", QStringLiteral("[Chart]\r\nChartType=1\r\n") + crosstab,
         TViewFileKind::Crosstab},
    };
    for (const Case& c : cases) {
        // A new memo for each row keeps the sections of one case out of the next.
        TIniMemo memo;
        memo.SetText(c.text);
        EXPECT_EQ(kest::views::ViewFileKindOf(c.file, memo), c.expected) << c.name;
    }
}

TEST(ViewFileKind, OverLongNamesAreRefusedNotCut)
{
    // One slash plus MaxViewFileName - 1 letters is exactly MaxViewFileName characters, the
    // longest name accepted. One more letter is refused, and so is an empty name.
    const QString fits = u'/' + QString(kest::views::MaxViewFileName - 1, u'a');
    EXPECT_TRUE(kest::views::ViewFileNameFits(fits));
    EXPECT_FALSE(kest::views::ViewFileNameFits(fits + u'a'));
    EXPECT_FALSE(kest::views::ViewFileNameFits(QString()));
}

TEST(CrossTabLogic, CaptionTitleDropsATrailingKindWordOnly)
{
    struct Case {
        bool list;
        const char* title;
        const char* expected;
    };
    // The word removed depends on the window: a list window drops "List", a crosstab window
    // "Crosstab". So a list keeps "Open Requests Crosstab" whole, "Listing" is not cut because it
    // only begins with the word, and a title that is nothing but the kind word becomes empty.
    const Case cases[] = {
        {false, "Owner by Priority Crosstab", "Owner by Priority"},
        {false, "Crosstab of Owner Crosstab", "Crosstab of Owner Crosstab"},  // first occurrence is not at the end
        {false, "Crosstab", ""},
        {false, "Owners", "Owners"},
        {true, "Open Requests List", "Open Requests"},
        {true, "Open Requests Crosstab", "Open Requests Crosstab"},
        {true, "Listing", "Listing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCrossTabLogic(c.list).DocumentTitle(QLatin1String(c.title)), QLatin1String(c.expected))
            << c.title;
    }
}

TEST(CrossTabLogic, FileTypesAndWhereASaveGoes)
{
    const TCrossTabLogic list(true);
    const TCrossTabLogic crosstab(false);
    // The filters and the extensions must stay the same length; adding a file type to only one of
    // the two lists fails here.
    EXPECT_EQ(list.SaveFilters().size(), list.FileExtensions().size());
    EXPECT_EQ(crosstab.SaveFilters().size(), crosstab.FileExtensions().size());
    struct Case {
        // A reference, so the two logic objects above must outlive the table.
        const TCrossTabLogic& logic;
        int index;
        TCrossTabLogic::TSaveTarget expected;
    };
    // Filter indexes count from 1, and their meaning depends on the window's kind. Index 1 is the
    // view file and 2 is CSV for both, but the view file comes up again at 6 for a list and at 4
    // for a crosstab.
    const Case cases[] = {
        {list, 1, TCrossTabLogic::stViewFile},  {list, 2, TCrossTabLogic::stCsv},
        {list, 3, TCrossTabLogic::stDocument},  {list, 5, TCrossTabLogic::stDocument},
        {list, 6, TCrossTabLogic::stViewFile},  {crosstab, 1, TCrossTabLogic::stViewFile},
        {crosstab, 2, TCrossTabLogic::stCsv},   {crosstab, 3, TCrossTabLogic::stDocument},
        {crosstab, 4, TCrossTabLogic::stViewFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.logic.SaveTargetFor(c.index), c.expected) << c.logic.ViewKind().toStdString() << " " << c.index;
    }
}

TEST(CrossTabLogic, OnlyAWrittenViewFileBecomesTheCurrentFile)
{
    TCrossTabLogic logic(true);
    // With no current file even a plain save has to ask for a name.
    EXPECT_TRUE(logic.SaveNeedsDialog(false));
    // None of these three may set CurrentFile: two wrote an export rather than a view file, and
    // the third was a view file whose write failed.
    logic.Saved(TCrossTabLogic::stCsv, QStringLiteral("/v/out.csv"), true);
    logic.Saved(TCrossTabLogic::stDocument, QStringLiteral("/v/out.htm"), true);
    logic.Saved(TCrossTabLogic::stViewFile, QStringLiteral("/v/failed.qkl"), false);
    EXPECT_TRUE(logic.CurrentFile.isEmpty());
    logic.Saved(TCrossTabLogic::stViewFile, QStringLiteral("/v/open.qkl"), true);
    // A later export leaves the current view file alone, so the next plain save still goes to
    // open.qkl.
    logic.Saved(TCrossTabLogic::stCsv, QStringLiteral("/v/again.csv"), true);
    EXPECT_EQ(logic.CurrentFile, QStringLiteral("/v/open.qkl"));
    EXPECT_FALSE(logic.SaveNeedsDialog(false));
    // Passing true asks for the dialog even though a current file is known.
    EXPECT_TRUE(logic.SaveNeedsDialog(true));
}

TEST(CrossTabLogic, CloseQuestionOutcome)
{
    struct Case {
        const char* name;
        int answer;
        bool saved;
        bool closes;
    };
    // The saved flag matters only for answer 6. Answers 0 and 7 close although nothing was saved,
    // 2 keeps the window open, and 6 closes only when the save went through, so a failed save does
    // not lose the changes.
    const Case cases[] = {
        {"no changes", 0, false, true},      {"No", 7, false, true},
        {"Cancel", 2, false, false},         {"Yes, saved", 6, true, true},
        {"Yes, save failed or cancelled", 6, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCrossTabLogic::MayClose(c.answer, c.saved), c.closes) << c.name;
    }
}

TEST(CrossTabLogic, WindowWidth)
{
    const TCrossTabLogic list(true);
    const TCrossTabLogic crosstab(false);
    // The width is the second and third arguments plus 6: 10 + 300 + 6 = 316. With the first
    // argument false, the fourth is returned as it is, here 700.
    EXPECT_EQ(list.WindowWidth(true, 10, 300, 700, false), 316);
    EXPECT_EQ(list.WindowWidth(false, 10, 300, 700, true), 700);
    EXPECT_EQ(list.WindowWidth(true, 10, 100, 700, true), 116);
    // The last argument matters to a crosstab only. The sum would be 116, yet the crosstab gets
    // 400, while the list above stays at 116 with the same arguments.
    EXPECT_EQ(crosstab.WindowWidth(true, 10, 100, 700, true), 400);
    EXPECT_EQ(crosstab.WindowWidth(true, 10, 100, 700, false), 116);
}

TEST(CrossTabLogic, WindowMessages)
{
    const TCrossTabLogic list(true);
    const TCrossTabLogic crosstab(false);
    struct Case {
        int code;
        int listActions;
        int crosstabActions;
    };
    using L = TCrossTabLogic;
    // Actions are bit flags, and the whole set is compared, so an extra action fails as surely as
    // a lost one. Sort and filter changes both forget the targets and reapply, but a crosstab
    // rereads its grid after a sort and refreshes after a filter, when it also forgets its visible
    // columns. A records change concerns the list alone.
    const Case cases[] = {
        {anColumns, L::naRemeasure | L::naSaveDefaultWidths | L::naRedisplay,
         L::naRemeasure | L::naSaveVisibleColumns | L::naRefresh},
        {anSort, L::naRemeasure | L::naForgetTargets | L::naReapply | L::naSaveDefaultWidths | L::naRedisplay,
         L::naRemeasure | L::naForgetTargets | L::naReapply | L::naGridReread},
        {anFilter, L::naRemeasure | L::naForgetTargets | L::naReapply | L::naSaveDefaultWidths | L::naRedisplay,
         L::naRemeasure | L::naForgetTargets | L::naReapply | L::naForgetVisibleColumns | L::naRefresh},
        {anRules, L::naRemeasure | L::naApplyRules | L::naRefresh,
         L::naRemeasure | L::naApplyRules | L::naDefaultTitle | L::naRefresh},
        {anRecordsChanged, L::naRefreshChanged, L::naNone},
        {anTargets, L::naForgetTargets | L::naRefreshOrRedisplay, L::naForgetTargets | L::naRefreshOrRedisplay},
        {anTableChanged, L::naTakeTableChange, L::naTakeTableChange},
        {anReopenChangeTable, L::naChangeTableStale, L::naChangeTableStale},
        {anLogin, L::naNone, L::naNone},
        {anHints, L::naNone, L::naNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.NotifyActions(c.code), c.listActions) << "list, code " << c.code;
        EXPECT_EQ(crosstab.NotifyActions(c.code), c.crosstabActions) << "crosstab, code " << c.code;
    }
}

} // namespace
