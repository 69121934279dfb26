/*
 * Connects a date button to the picker and shows a data source's edit state on the tool buttons.
 */
#include "FormButtons.h"

#include "CalendarForm.h"
#include "controls/bars/Win97Button.h"
#include "controls/forms/QuorForm.h"
#include "platform/db/DataSource.h"

namespace {
void press(TWin97Button* Button)
{
    if (Button != nullptr) {
        Button->SetDown(true);
    }
}
} // namespace

void AssignCalendarButton(FormInfoType& FormInfo, TWin97Button* Button)
{
    if (Button != nullptr) {
        // The button passes itself, and the picker works out the edit from its parent; nothing is
        // captured, so the handler does not depend on FormInfo.
        Button->OnClick = [](TWin97Button& Sender) { ShowCalendar(&Sender); };
        Button->setToolTip(QStringLiteral("Show calender"));
        Button->setProperty(kest::forms::ShowHintProperty, true);
    }
    FormInfo.CalendarButton = Button;
}

void UpdateEditButtons(TDataSource* DataSource, TWin97Button* NewButton, TWin97Button* EditButton,
                       TWin97Button* SaveButton)
{
    // A missing data source counts as inactive and so takes the path that releases the buttons.
    const TDataSetState state = DataSource != nullptr ? DataSource->State() : dsInactive;
    if (state == dsInsert || state == dsEdit) {
        press(state == dsInsert && NewButton != nullptr ? NewButton : EditButton);
        if (SaveButton != nullptr) {
            SaveButton->SetGroupIndex(1);
        }
        return;
    }
    if (SaveButton == nullptr) {
        return;
    }
    SaveButton->SetGroupIndex(1);
    // Must happen while SaveButton is in group 1, as that is what releases the others.
    SaveButton->SetDown(true);
    SaveButton->SetGroupIndex(0);
    // Out of its group a button is released even when it may not be all up.
    const bool allUp = SaveButton->AllowAllUp();
    SaveButton->SetAllowAllUp(true);
    SaveButton->SetDown(false);
    // Puts back the button's own setting, which was changed just for the release.
    SaveButton->SetAllowAllUp(allUp);
}
