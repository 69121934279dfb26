#pragma once
// Tool buttons that every data window wires the same way: the date button
// that opens the date picker, and the New, Edit and Save buttons that show
// the record's edit state.

#include "FormInfo.h"

class TDataSource;
class TWin97Button;

// With a Button: its click opens the date picker for it, its hint is
// "Show calender" and it shows hints. The window's CalendarButton becomes
// Button (also when none).
void AssignCalendarButton(FormInfoType& FormInfo, TWin97Button* Button);

// Presses the button of DataSource's state: inserting NewButton (EditButton
// without one), editing EditButton; SaveButton joins group 1 then. In any
// other state SaveButton is pressed, which releases the other buttons of
// group 1, and then leaves the group released. Missing buttons are skipped.
void UpdateEditButtons(TDataSource* DataSource, TWin97Button* NewButton, TWin97Button* EditButton,
                       TWin97Button* SaveButton);
