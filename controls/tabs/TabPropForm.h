#pragma once
// "Tab Display Settings": the tab strip's position and style, multiple
// lines and wide tabs. Every change applies to the strip at once; there is
// no cancel.

#include <QDialog>

class QCheckBox;
class TQuorTabControl;
class TSpeedBtn;

// What the dialog shows for a strip: the button that is down (a style
// number of TQuorTabControl) and which check boxes can be used.
struct TTabPropState {
    int DownStyle = 0;
    bool MultiLineEnabled = false;   // not for top or bottom tabs
    bool WideEnabled = false;        // left, right and button tabs
    // The state for the strip's current position and style.
    static TTabPropState For(const TQuorTabControl& Strip);
};

class TTabPropForm : public QDialog {
    Q_OBJECT
public:
    // Strip: the strip the dialog changes (must outlive the dialog).
    TTabPropForm(TQuorTabControl& Strip, QWidget* Parent = nullptr);
    ~TTabPropForm() override;

    // A style button was pressed: the strip takes that style (number of
    // TQuorTabControl) and the check boxes follow, without firing.
    void TabTypeClick(int Style);
    // Shows the state of the strip in the buttons and the check boxes.
    void UpdateChecks();

private:
    TQuorTabControl& strip_;
    TSpeedBtn* buttons_[5] = {};
    QCheckBox* multiLine_ = nullptr;
    QCheckBox* wide_ = nullptr;
    bool ready_ = false;
};
