#pragma once
// What kind of window a window is, as the window messages' routing reads
// it: each document window declares its kind once, in its constructor. A
// window with any kind is one of the program's base windows; a window
// without one (a dialog, a floating tool window) gets no broadcast.

class QWidget;

namespace kest::forms {

enum class TFormKind {
    None,           // not a base window
    Other,          // a base window that no broadcast singles out
    Main,           // the main window of tabbed views
    List,           // a list window (a crosstab window that lists rows)
    Crosstab,       // a crosstab window
    Chart,          // a chart window
    Report,         // a report window
    Detail,         // the detail window of one work request
    LookupEditor,   // the lookup-table editor
    RulesEditor,    // the field-rules editor
    ChangeHistory,  // the change-history window
};

// Marks Window as a base window of the kind.
void setFormKind(QWidget* Window, TFormKind Kind);
// The kind Window declared; None for none or an unmarked window.
TFormKind formKind(const QWidget* Window);
// Whether Window is one of the program's base windows (has a kind).
bool isBaseWindow(const QWidget* Window);
// Whether Window is a crosstab window or a list window (the list window
// is the crosstab window's descendant).
bool isCrosstabOrList(const QWidget* Window);

} // namespace kest::forms
