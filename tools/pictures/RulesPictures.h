#pragma once
// The administrators' rules windows for the picture script.

class PictureBook;

// The rules editor on the work-request table, its usage-notes window and
// the table-properties dialog of a lookup table.
void TakeRulesPictures(PictureBook& book);
