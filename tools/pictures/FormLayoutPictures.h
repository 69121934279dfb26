#pragma once
// The work-request layout dialogs and the field-layout panel for the
// picture script.

class PictureBook;

// The layout dialog with an available field's example, the column choice,
// and a field-layout panel over a work request.
void TakeFormLayoutPictures(PictureBook& book);
