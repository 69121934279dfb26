#pragma once
// The window record every base window carries: what the common window
// set-up and the record-editing routines fill and read.

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QMenu;
class TDataSet;
class TFilterTable;
class TIniMemo;
class TQuorStatus;
class TRules;
class TSmartStatusBar;

struct FormInfoType {
    // The data set the window edits; the edit routines put it into edit,
    // insert and browse state. Not owned.
    TDataSet* DataSet = nullptr;
    // A second data set put into edit together with DataSet, or none.
    TDataSet* SecondDataSet = nullptr;
    // The window's table. Not owned.
    TFilterTable* Table = nullptr;
    // The per-user settings object the window uses (the program's one).
    TIniMemo* Registry = nullptr;
    // The data control that was given the focus colour last, and its own
    // colour before that (invalid: the window colour).
    QPointer<QWidget> ActiveEditControl;
    QColor ActiveEditColor;
    // The first data control; it takes the focus when ActiveEditControl cannot.
    QPointer<QWidget> FirstControl;
    // The focused data control's colour: the view colour while browsing,
    // the edit colour while editing or inserting.
    QColor FocusColor;
    // The field rules of the window's table. Not owned.
    TRules* Rules = nullptr;
    // A list the window owns.
    std::unique_ptr<QStringList> OwnedList;
    // The component "ToolPanel"; the tool-bar hint option applies to it.
    QPointer<QWidget> ToolPanel;
    // The window's status bar (component "StatusPanel").
    QPointer<TQuorStatus> StatusBar;
    // Used for menu hints and the application hint when StatusBar is not set.
    QPointer<TSmartStatusBar> PlainStatusBar;
    // The window's date button.
    QPointer<QWidget> CalendarButton;
    // Resize limits in pixels; 0 or less = no limit.
    int MaxTrackHeight = 0;
    int MinTrackHeight = 0;
    int MinTrackWidth = 0;
    int MaxTrackWidth = 0;
    // The window's present zoom in percent, and its "Zoom" menu.
    int ZoomPercent = 100;
    QPointer<QMenu> ZoomMenu;
    // How many busy and refreshing states are open (they nest), and whether
    // the window was enabled when the first busy state began.
    int BusyDepth = 0;
    int RefreshDepth = 0;
    bool EnabledBeforeBusy = true;
    // Field name -> data control, in registration order; made on first use.
    std::unique_ptr<QList<QPair<QString, QPointer<QWidget>>>> FieldControls;
};
