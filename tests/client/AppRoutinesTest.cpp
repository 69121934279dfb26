// The routines the windows share: work-request titles, whether a view
// depends on the due date, lookup-table and admin rights, grid options and
// the status bar's set-up.

#include "client/app/AppRoutines.h"
#include "controls/bars/QuorStatus.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/settings/ProgramState.h"
#include "tests/data/AppUtilsFixture.h"

#include <QAction>
#include <QWidget>

namespace {

using kest::test::AppUtilsFixture;

class AppRoutines : public AppUtilsFixture {};

TEST_F(AppRoutines, WorkRequestTitlesAndCaptions)
{
    addRequest(42, {{fld_Title, "Printer jams"}});
    TFilterTable view;
    openView(view, {});
    EXPECT_EQ(GetWorkRequestTitle(view), "42  Printer jams");
    // Append puts the view on a record that is not saved and has no number yet, so the title falls
    // back to the fixed text.
    view.Append();
    EXPECT_EQ(GetWorkRequestTitle(view), "New Work Request");
    view.Cancel();
    EXPECT_EQ(WorkRequestCaption(7), "Work Request 7");
    EXPECT_EQ(WorkRequestCaption(0), "New Work Request");
}

TEST_F(AppRoutines, AViewDependsOnTheDueDateThroughItsConditionsOrSorts)
{
    struct Case {
        const char* name;
        QString filterField;
        QString sortField;
        bool uses;
    };
    // The last case fills both lists with other fields: having conditions or sorts is not enough,
    // one of them must name a field that hangs on the due date.
    const Case cases[] = {
        {"nothing", {}, {}, false},
        {"a condition on the due date", fld_Due_Date, {}, true},
        {"a condition on days overdue", fld_Days_Overdue, {}, true},
        {"sorted by days left", {}, fld_Days_LEFT, true},
        {"sorted by overdue", {}, fld_OVERDUE, true},
        {"a condition and a sort on other fields", fld_Title, fld_PRIORITY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each case keeps the conditions and sorts of one from leaking into the
        // next.
        TFilterTable view;
        if (!c.filterField.isEmpty()) {
            view.Filters.AddValue(c.filterField, "1");
        }
        if (!c.sortField.isEmpty()) {
            view.Sorts.append(c.sortField);
        }
        EXPECT_EQ(ViewUsesDueDate(view), c.uses);
    }
}

TEST_F(AppRoutines, RightsFollowTheUsersLevel)
{
    TQuorTableCache* status = sharedLookupCache()->GetTableCache("Status");
    ASSERT_NE(status, nullptr);
    status->SetAccessLevel(1);
    QWidget form;
    auto* utility = new QAction(&form);
    // EnableAdminMenus receives only the form, so the object names are what it can tell these
    // actions by.
    utility->setObjectName("DBUtility1");
    auto* reminder = new QAction(&form);
    reminder->setObjectName("BackupRem1");
    struct Case {
        const char* group;
        bool editsStatus;
        bool adminMenus;
    };
    const Case cases[] = {{"Guest", false, false}, {"User", false, false}, {"Admin", true, true}, {"System", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        programState().Permissions.SetGroup(c.group);
        EXPECT_EQ(CanEditLookupTable("Status"), c.editsStatus);
        // True does not enable by itself: the group still decides, so a Guest's actions stay off.
        EnableAdminMenus(&form, true);
        EXPECT_EQ(utility->isEnabled(), c.adminMenus);
        EXPECT_EQ(reminder->isEnabled(), c.adminMenus);
        // False switches off whatever the group: for Admin the action goes from enabled to
        // disabled here.
        EnableAdminMenus(&form, false);
        EXPECT_FALSE(utility->isEnabled());
    }
    // The group is still System from the last case, so the refusal comes from the unknown table
    // and not from missing rights.
    EXPECT_FALSE(CanEditLookupTable("NoSuchTable"));
    // The permissions belong to the program-wide state and would otherwise stay at System after
    // this test.
    programState().Permissions.SetGroup("Guest");
}

TEST_F(AppRoutines, AGridOptionTogglesWithItsCheckMark)
{
    TFilterDBGrid grid;
    QAction item;
    // The starting state is read, not assumed. The check mark must copy the option's new state
    // rather than flip on its own: if the lines start on, the first toggle leaves the item
    // unchecked.
    const bool before = grid.Options() & gridRowLines;
    ToggleGridOption(&item, grid, gridRowLines);
    EXPECT_EQ(bool(grid.Options() & gridRowLines), !before);
    EXPECT_EQ(item.isChecked(), !before);
    ToggleGridOption(&item, grid, gridRowLines);
    EXPECT_EQ(bool(grid.Options() & gridRowLines), before);
    EXPECT_EQ(item.isChecked(), before);
}

TEST_F(AppRoutines, TheStatusBarsStandardSetUp)
{
    TQuorStatus bar;
    InitStatusBar(bar);
    EXPECT_EQ(bar.font().pointSize(), 8);
    // Only a lower bound, because 8 points take a different number of pixels from one display to
    // another.
    EXPECT_GE(bar.height(), 18);
    EXPECT_EQ(bar.GetInfoPanel()->Width(), 155);
    EXPECT_EQ(bar.GetModePanel()->Width(), 76);
}

} // namespace
