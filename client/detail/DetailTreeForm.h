#pragma once
// The "Project Tree" window: the parent/child tree that holds a work
// request, each line with its status, then the request's peers. There is
// at most one (DetailTreeForm); it follows the request the detail window
// shows. Its lines and command rules are TProjectTree's.

#include "client/app/ClientState.h"
#include "ProjectTree.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TDetailTreeForm : public QWidget {
    Q_OBJECT
public:
    explicit TDetailTreeForm(QWidget* Parent = nullptr);
    ~TDetailTreeForm() override;

    // Builds the tree for ID (the window disabled meanwhile), selects the
    // request's line and sets the caption. A failure (a loop in the links)
    // is reported and leaves the tree empty.
    void Rebuild(int ID);
    // The 1-based line of the selected outline item; 0 when none.
    int SelectedLine() const;
    void SelectLine(int Index);

    void OutlineClick();
    void GotoRelated();
    void AddRelButtonClick();
    void DelRelButtonClick();
    void UpdateButtons();

    const TProjectTree& Tree() const { return tree_; }
    bool Building = false;

    QTreeWidget* Outline;
    QPushButton* OpenButton;
    QPushButton* AddRelButton;
    QPushButton* DelRelButton;
    QPushButton* CloseButton;
    QPushButton* HelpButton;

private:
    TProjectTree tree_;
};

// Rebuilds the project tree for ItemID; makes the window only when Show,
// and shows it then. A hidden window is left alone unless Show.
void ShowProjectTree(int ItemID, bool Show);
