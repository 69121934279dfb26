// The "Bad Value" dialog: its texts and buttons for a missing and a retired
// value, for users who may and may not edit the table, and what each button
// answers.

#include "client/lookups/BadValueChoice.h"
#include "client/lookups/BadValueForm.h"
#include "controls/bars/DlgButtonPanel.h"
#include "tests/support/Patience.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(BadValueDialog, TextsButtonsAndAnswers)
{
    struct Case {
        const char* name;
        TLookupResult kind;
        bool canEdit;
        QString caption;
        QString message;
        QString fixCaption;
        TLookupResult fix;     // what the repair button answers
        TLookupResult setup;   // what Setup answers
    };
    const Case cases[] = {
        {"missing, may edit", lvNotInList, true, "Status Not Found", "'Fixd' is not in the 'Status' list.",
         "Quick Add", lvQuickAdd, lvSetup},
        {"retired, may edit", lvInactive, true, "Status Is Inactive",
         "'Fixd' is inactive and can no longer be used in the 'Status' list.", "Make Active", lvMakeActive, lvSetup},
        // Below the table's level the repairs are neither shown nor answered.
        {"missing, may not edit", lvNotInList, false, "Status Not Found", "'Fixd' is not in the 'Status' list.",
         "Quick Add", lvNotInList, lvNotInList},
        {"retired, may not edit", lvInactive, false, "Status Is Inactive",
         "'Fixd' is inactive and can no longer be used in the 'Status' list.", "Make Active", lvInactive, lvInactive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBadValueChoice choice(QStringLiteral("Fixd"), QStringLiteral("Status"), c.kind, c.canEdit);
        TBadValueForm form(choice, 359);
        EXPECT_EQ(form.windowTitle(), c.caption);
        EXPECT_EQ(form.MessageText(), c.message);
        EXPECT_EQ(form.FixChoiceBtn->text(), c.fixCaption);
        EXPECT_EQ(form.FixChoiceBtn->isHidden(), !c.canEdit);
        EXPECT_EQ(form.ChoicesButton->isHidden(), !c.canEdit);
        EXPECT_FALSE(form.CancelButton->isHidden());
        EXPECT_FALSE(form.HelpButton->isHidden());
        EXPECT_EQ(form.Choice().Choice(), c.kind);   // Cancel leaves the kind

        TBadValueChoice fix = choice;
        fix.ChooseFix();
        EXPECT_EQ(fix.Choice(), c.fix);
        TBadValueChoice setup = choice;
        setup.ChooseSetup();
        EXPECT_EQ(setup.Choice(), c.setup);
    }
}

// A word that reads like a known one but holds a character that draws
// nothing is refused showing that character, in either question.
TEST(BadValueDialog, AnInvisibleCharacterOfTheWordIsShown)
{
    const QString word = QStringLiteral("BKOWAL\u200B");
    EXPECT_EQ(TBadValueChoice(word, QStringLiteral("Owner"), lvNotInList, true).Message(),
              "'BKOWAL<U+200B>' is not in the 'Owner' list.");
    EXPECT_EQ(TBadValueChoice(word, QStringLiteral("Owner"), lvInactive, true).Message(),
              "'BKOWAL<U+200B>' is inactive and can no longer be used in the 'Owner' list.");
}

// Enter, the key a typist presses without reading, refuses the value and
// keeps the table as it is: Cancel has the focus and is the default.
TEST(BadValueDialog, EnterRefusesTheValue)
{
    for (const TLookupResult kind : {lvNotInList, lvInactive}) {
        for (const bool canEdit : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << ", may edit " << canEdit);
            TBadValueForm form(TBadValueChoice(QStringLiteral("elar"), QStringLiteral("Owner"), kind, canEdit), 359);
            form.show();
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
            EXPECT_EQ(form.focusWidget(), form.CancelButton);
            EXPECT_TRUE(form.CancelButton->isDefault());
            QTest::keyClick(form.focusWidget(), Qt::Key_Return);
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(form.result(), int(QDialog::Rejected));
            EXPECT_EQ(form.Choice().Choice(), kind) << "nothing added or revived";
        }
    }
}

TEST(BadValueDialog, GrowsWithItsMessageAndKeepsItsButtonsBelowIt)
{
    const TBadValueChoice shortOne(QStringLiteral("X"), QStringLiteral("Status"), lvNotInList, true);
    const TBadValueChoice longOne(
        QString(200, QLatin1Char('w')).replace(QStringLiteral("wwwww"), QStringLiteral("word ")),
        QStringLiteral("Status"), lvNotInList, true);
    TBadValueForm small(shortOne, 0);
    TBadValueForm large(longOne, 0);
    EXPECT_EQ(small.width(), 412);
    EXPECT_GT(large.height(), small.height());
    for (TBadValueForm* form : {&small, &large}) {
        EXPECT_GE(form->DlgButtonPanel1->y(), form->TextRect().bottom());
        EXPECT_EQ(form->DlgButtonPanel1->y() + form->DlgButtonPanel1->height(), form->height());
        // Four buttons of 90 centred with 8 between them.
        EXPECT_EQ(form->FixChoiceBtn->x(), (412 - 4 * 90 - 3 * 8) / 2);
    }
}

} // namespace
