#pragma once
// The "System Information" dialog: facts about the program, the database,
// the users working now and the maintenance state, one page at a time in
// one caption/value grid (TAboutInfoPages gathers them). Modal; from the
// Help menu and the About box through ShowSystemInformation.

#include "AboutInfoPages.h"

#include <QDialog>

class QPushButton;
class QTabWidget;
class QWidget;
class TInfoGrid;

class TAboutInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutInfoForm(QWidget* parent = nullptr);

    // Moves the grid (and on the Active Users and Maintenance pages the
    // button panel) onto the page shown and fills it afresh.
    void NotebookChange();
    // Rereads the settings and fills the page shown again.
    void Refresh();
    // The rows the page shown holds now.
    const InfoRows& Rows() const { return rows_; }

    QTabWidget* Notebook = nullptr;
    QWidget* DataPane = nullptr;
    TInfoGrid* InfoGrid = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* RefreshButton = nullptr;
    QPushButton* PeopleButton = nullptr;
    QPushButton* DatabaseUtilBtn = nullptr;
    QPushButton* ReadmeButton = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillPage(int Page);

    InfoRows rows_;
};

// Shows the dialog modally; it is freed when closed.
void ShowSystemInformation();
