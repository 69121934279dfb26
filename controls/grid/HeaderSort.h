#pragma once
// How header presses and clicks change a view's sort list. A plain click
// sorts by that column alone, or removes all sorting when the column was
// a sort column; a shift-press on a view already in sort/filter mode adds
// or removes the column, and the click that follows it changes nothing.

#include <QString>

class TFilterTable;

class THeaderSort {
public:
    // A press on the header of FieldName. True when it changed the sorts.
    bool MouseDown(TFilterTable& Table, const QString& FieldName, bool LeftButton, bool Shift, bool SortModeSeen);
    // The click that ends a press; true when it changed the sorts.
    bool Click(TFilterTable& Table, const QString& FieldName);
    bool ShiftToggled() const { return shiftToggled_; }

private:
    bool shiftToggled_ = false;
};
