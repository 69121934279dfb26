#pragma once
// The detail window's two table-properties items (Admin menu and text
// menu): whether they show, whether they may be used, and their captions,
// for the lookup table of the active control.

#include <QString>

struct TTableMenuItems {
    bool Visible = false;   // the active control is a lookup combo with a lookup table
    bool Enabled = false;   // the user holds the Edit Rules right
    QString AdminCaption;   // "<label> &Table Properties..."
    QString TextCaption;    // "<label> Table Properties..."
};

// HasTable: the active control is a lookup combo with a lookup table, whose
// label is Label; Rights: the user's rights bits.
TTableMenuItems TableMenuItems(bool HasTable, const QString& Label, unsigned Rights);
