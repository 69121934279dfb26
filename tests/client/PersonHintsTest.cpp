// Person names in field hints, read through the program's People cache: who
// has a name, how it joins a control's hint as the field's value changes,
// and what the user's hint options make of it; the tool tips of the running
// program; and the window's bar toggles.

#include "client/app/BarToggles.h"
#include "client/app/PersonHints.h"
#include "client/app/ProgramBody.h"
#include "client/app/QuorFormSetup.h"

#include "controls/bars/QuorStatus.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/QuorForm.h"
#include "controls/forms/QuorHints.h"
#include "data/services/DataSeams.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ClientFixture.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

class PersonHints : public ::testing::Test {
protected:
    void SetUp() override
    {
        client_.start();
        people_.SetDatabaseName(LogDatabaseName);
        people_.SetTableName(tblPeople);
        people_.Open();
        add("ANN", "Ann", "Tester", 0);
        add("BOB", "Bob", "Builder", 0);
        add("OLD", "Olga", "Retired", 1);
        add("NONAME", "", "", 0);
        add("MONO", "", "Prince", 0);
        source_.SetDataSet(&people_);
    }
    void add(const char* id, const char* first, const char* last, int inactive)
    {
        people_.Append();
        people_.FieldByName(fld_Name)->SetAsString(QLatin1String(id));
        people_.FieldByName(fld_First_Name)->SetAsString(QLatin1String(first));
        people_.FieldByName(fld_Last_Name)->SetAsString(QLatin1String(last));
        people_.FieldByName(fld_Inactive)->SetAsInteger(inactive);
        people_.Post();
    }
    // The People row of ID is current; its user-ID field holds ID.
    TField* userField(const QString& id)
    {
        EXPECT_TRUE(people_.Locate(fld_Name, id, {})) << id.toStdString();
        return people_.FieldByName(fld_Name);
    }

    ClientFixture client_;
    TTable people_;
    TDataSource source_;
};

TEST_F(PersonHints, NamesOfUserIDs)
{
    struct Case {
        const char* name;
        QString id;
        QString expected;
    } cases[] = {
        {"an active person", "ANN", "Ann Tester"},
        {"the ID in another case", "bob", "Bob Builder"},
        {"an unknown ID", "ZED", ""},
        {"an inactive person", "OLD", ""},
        {"a person without a name", "NONAME", ""},
        {"only a last name", "MONO", " Prince"},
        {"an empty value", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PersonNameOf(nullptr, c.id), c.expected);
    }
    // Without a value the field's text is the ID; a given value wins, even an empty one.
    TField* ann = userField("ANN");
    EXPECT_EQ(PersonNameOf(ann), "Ann Tester");
    EXPECT_EQ(PersonNameOf(ann, QStringLiteral("BOB")), "Bob Builder");
    EXPECT_EQ(PersonNameOf(ann, QString()), "");
}

TEST_F(PersonHints, TheNameFollowsTheFieldWithoutPilingUp)
{
    // Each control is shown one value after the other; the hint after each.
    struct Case {
        const char* name;
        QString designed;   // the control's hint as designed
        QString ruleHint;   // a base hint given by the field rules
        bool labelledEdit;  // a labelled data edit (else a plain data edit)
        QStringList ids;
        QStringList hints;
    } cases[] = {
        {"short and long hint", "Owner|The person responsible", "", true, {"ANN", "BOB", "OLD", "ZED"},
         {"Owner - Ann Tester|The person responsible", "Owner - Bob Builder|The person responsible",
          "Owner|The person responsible", "Owner|The person responsible"}},
        {"a hint without a bar", "Entered by", "", true, {"ANN", "BOB"},
         {"Entered by - Ann Tester", "Entered by - Bob Builder"}},
        {"the rules' hint is the base", "Owner", "Rule owner|From the rules", true, {"BOB"},
         {"Rule owner - Bob Builder|From the rules"}},
        {"no hint at all: the name alone", "", "", true, {"ANN", "BOB", "ZED", "ANN"},
         {"Ann Tester", "Bob Builder", "", "Ann Tester"}},
        {"another control has no base hint", "Designed", "", false, {"ANN", "BOB", "ZED"},
         {"Ann Tester", "Bob Builder", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TDBEdit> control =
            c.labelledEdit ? std::make_unique<TKestDBEdit>() : std::make_unique<TDBEdit>();
        control->setToolTip(c.designed);
        if (!c.ruleHint.isEmpty()) {
            static_cast<TKestDBEdit&>(*control).SetBaseHint(c.ruleHint);
        }
        // The control shows a field of ANN's row whose value the steps change.
        control->SetDataSource(&source_);
        control->SetDataField(fld_Default_Project);
        userField("ANN");
        for (int i = 0; i < c.ids.size(); ++i) {
            people_.Edit();
            people_.FieldByName(fld_Default_Project)->SetAsString(c.ids[i]);
            people_.Post();
            SetPersonHint(control.get());
            EXPECT_EQ(control->toolTip(), c.hints[i]) << c.ids[i].toStdString();
        }
    }
}

TEST_F(PersonHints, WhatTheUserSeesFollowsTheHintOptions)
{
    struct Case {
        const char* name;
        bool fieldHints, longHints;
        bool shown;
        QString tip;
    } cases[] = {
        {"field and long hints on", true, true, true, "Owner - Ann Tester\nThe person responsible"},
        {"long hints off", true, false, true, "Owner - Ann Tester"},
        {"field hints off", false, true, false, "Owner - Ann Tester\nThe person responsible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controlChoices().FieldHints = c.fieldHints;
        controlChoices().LongHints = c.longHints;
        TQuorForm form;
        auto* owner = new TKestDBEdit(&form);
        owner->setToolTip(QStringLiteral("Owner|The person responsible"));
        owner->SetDataSource(&source_);
        owner->SetDataField(fld_Name);
        auto* plain = new TDBEdit(&form);
        plain->SetDataSource(&source_);
        plain->SetDataField(fld_Last_Name);
        InitQuorForm(form, owner);
        RegisterFieldControl(form, owner);
        RegisterFieldControl(form, plain);
        userField("ANN");
        UpdateFieldHints(form);
        EXPECT_EQ(HintShownFor(owner), c.shown);
        EXPECT_EQ(QuorHintText(owner->toolTip(), controlChoices().LongHints), c.tip);
        // The last name "Tester" is no user ID.
        EXPECT_EQ(plain->toolTip(), "");
    }
    controlChoices().FieldHints = true;
    controlChoices().LongHints = true;
}

TEST(ProgramStart, ToolTipsShowTheLongHintAsTheOptionSays)
{
    // The program's preparation names the application; later cases in this
    // process expect the test application's own name.
    const QString displayName = QGuiApplication::applicationDisplayName();
    kest::shell::prepareProgram();
    QWidget window;
    auto* field = new QWidget(&window);
    field->setToolTip(QStringLiteral("Owner - Ann Tester|The person responsible"));
    window.show();
    for (const bool longHints : {true, false}) {
        controlChoices().LongHints = longHints;
        QHelpEvent ask(QEvent::ToolTip, QPoint(1, 1), field->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(field, &ask);
        EXPECT_EQ(QToolTip::text(), longHints ? "Owner - Ann Tester\nThe person responsible" : "Owner - Ann Tester");
        QToolTip::hideText();
    }
    controlChoices().LongHints = true;
    kest::resetDataSeams();
    QGuiApplication::setApplicationDisplayName(displayName);
}

TEST(BarToggles, TheMenuItemsShowAndHideTheirBars)
{
    TQuorForm form;
    auto* status = new TQuorStatus(&form);
    status->setObjectName(QStringLiteral("StatusPanel"));
    auto* tools = new QWidget(&form);
    tools->setObjectName(QStringLiteral("ToolPanel"));
    tools->hide();
    QMenu* view = form.menuBar()->addMenu(QStringLiteral("&View"));
    QAction* toolBar = view->addAction(QStringLiteral("&Toolbar"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    QAction* statusBar = view->addAction(QStringLiteral("&Status Bar"));
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    InitQuorForm(form, nullptr);
    programState().LoginInfo.FullName = QStringLiteral("Ann Tester");
    form.show();

    // The items start as their bars are.
    EXPECT_FALSE(toolBar->isChecked());
    EXPECT_TRUE(statusBar->isChecked());
    EXPECT_EQ(statusBar->statusTip(), "Shows or hides the status bar");

    struct Step {
        QAction* clicked;
        bool toolsShown, statusShown;
    } steps[] = {{toolBar, true, true}, {statusBar, true, false}, {statusBar, true, true}, {toolBar, false, true}};
    for (const Step& s : steps) {
        s.clicked->trigger();
        EXPECT_EQ(tools->isVisible(), s.toolsShown);
        EXPECT_EQ(status->isVisible(), s.statusShown);
        EXPECT_EQ(toolBar->isChecked(), s.toolsShown);
        EXPECT_EQ(statusBar->isChecked(), s.statusShown);
    }
    // Each click brings the user panel up to date.
    EXPECT_EQ(status->GetInfoPanel()->Text(), "Ann Tester");
    programState().LoginInfo.FullName.clear();
}

} // namespace
} // namespace kest::test
