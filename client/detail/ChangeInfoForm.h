#pragma once
// The "Changes" window: the change history of one work request as a
// read-only document (TChangeDocument builds it), printable, with Select
// All and Copy. There is at most one; the detail, main and list windows
// open it or let it follow the request they show (ShowChangeHistoryWindow).

#include "ChangeDocument.h"
#include "controls/forms/QuorForm.h"

#include <QString>

class QAction;
class QMenu;
class QTimer;
class TButtonPanel;
class TQuorRichEdit;
class TSpeedBtn;

class TChangeInfoForm : public TQuorForm {
    Q_OBJECT
public:
    explicit TChangeInfoForm(QWidget* parent = nullptr);
    // Forgets the single window and saves its placement under "ChangesView".
    ~TChangeInfoForm() override;

    // Takes the request ItemID: its title, the caption; the document is
    // built by the next RenderHistory.
    void SetItem(const QString& ItemID);
    // Reads the request's change rows and loads the document into the view,
    // only when it differs from what the view shows (the scroll position
    // stays otherwise). Database errors pass on.
    void RenderHistory();
    // Prints the document under the window's caption on the program's
    // printer; the Print button stays down meanwhile.
    void Print();

    TChangeDocument& Document() { return document_; }
    // How often the view was loaded (a reload resets the scroll position).
    int LoadCount() const { return loadCount_; }

    TQuorRichEdit* RichEdit = nullptr;
    TButtonPanel* ToolPanel = nullptr;
    TSpeedBtn* PrintBtn = nullptr;
    TSpeedBtn* CloseBtn = nullptr;
    TSpeedBtn* HelpBtn1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* LargeButtons1 = nullptr;
    QTimer* showTimer = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();

    TChangeDocument document_;
    QString lastOutput_;
    int loadCount_ = 0;
};

// Shows the change history of ItemID. Without a window one is made only
// when Show; a hidden window is left alone unless Show. With Show the
// window is shown and renders shortly after; without Show it renders at
// once. A failure is shown titled "Cannot Show Change History".
void ShowChangeHistoryWindow(const QString& ItemID, bool Show);
// The change history window, or null when there is none.
TChangeInfoForm* ChangeInfoForm();
