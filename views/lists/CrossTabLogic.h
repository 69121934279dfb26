#pragma once
// The decisions of a list or crosstab window, without widgets: its mode's
// names and file types, the document caption's title, where a save goes
// (the view file or an export), the close question's outcome, how wide the
// window is made, and what each window message asks the window to do.

#include <QString>
#include <QStringList>

class TCrossTabLogic {
public:
    // Where the save dialog's chosen file type sends the document.
    enum TSaveTarget { stViewFile, stCsv, stDocument };

    // What a window message asks of the window (a set of these bits).
    enum TNotifyAction {
        naNone = 0,
        naRemeasure = 1,            // grid widths measured again
        naSaveDefaultWidths = 2,    // list column widths written to "List:DefaultColumns"
        naForgetTargets = 4,        // cached target dates dropped
        naReapply = 8,              // the view's sorts and conditions applied again
        naForgetVisibleColumns = 16,
        naSaveVisibleColumns = 32,
        naRedisplay = 64,
        naRefresh = 128,            // as the Refresh command: a crosstab is rebuilt
        naGridReread = 256,
        naRefreshChanged = 512,     // other users' changed records read again
        naApplyRules = 1024,        // field visibility and labels of the work-request table
        naDefaultTitle = 2048,
        naTakeTableChange = 4096,   // the view takes the work-request table's change time
        naChangeTableStale = 8192,
        naRefreshOrRedisplay = 16384,  // Refresh when the view uses a due date, else Redisplay
    };

    explicit TCrossTabLogic(bool IsList) : isList_(IsList) {}

    bool IsList() const { return isList_; }
    // "List" or "Crosstab": the registry section and the caption's kind word.
    QString ViewKind() const;
    // The window icon's name.
    QString IconName() const;
    QString SaveTitle() const;
    // The save dialog's file types, each "caption|patterns".
    QStringList SaveFilters() const;
    // One extension per file type, in the same order.
    QStringList FileExtensions() const;
    // The target of the save dialog's file type FilterIndex (from 1); a
    // type beyond the list saves the view file.
    TSaveTarget SaveTargetFor(int FilterIndex) const;

    // The file the view was opened from or last saved to as a view file;
    // empty for a new view. An export never becomes it.
    QString CurrentFile;
    // Records a finished save: a view file that was written becomes the
    // current file; an export or a failed save leaves it.
    void Saved(TSaveTarget Target, const QString& FileName, bool Succeeded);
    // Whether Save must ask for a file name: Save As, or no current file.
    bool SaveNeedsDialog(bool SaveAs) const { return SaveAs || CurrentFile.isEmpty(); }

    // The view's title without a trailing kind word: when the first
    // occurrence of the kind word is at the very end, the text before it
    // stays (trailing blanks removed).
    QString DocumentTitle(const QString& ViewTitle) const;

    // The close question's outcome: Cancel keeps the window; Yes closes only
    // when the save succeeded (a cancelled or failed save keeps it); No and
    // no question (0) close.
    static bool MayClose(int Answer, bool Saved);

    // The width a redisplay gives the window: with FitWidth the border and
    // the grid's content plus 6, else the current width; an empty crosstab
    // is at least 400 wide.
    int WindowWidth(bool FitWidth, int Border, int Content, int Current, bool Empty) const;

    // The actions of window message Code (a set of TNotifyAction).
    int NotifyActions(int Code) const;

private:
    bool isList_;
};
