#pragma once
// Pictures of the Notes page of the detail window and its dialogs.

#include <QString>

class PictureBook;

// The detail window on request 5 with a note being written on the Notes page.
void notesWindow(PictureBook& Book, const QString& Name);
// The Attention dialog for a new flag note, opened from that window.
void attentionDialog(PictureBook& Book, const QString& Name);
// The Select Names dialog as the Attention dialog opens it.
void selectNamesDialog(PictureBook& Book, const QString& Name);
