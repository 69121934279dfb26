#pragma once
// The tool-bar button of every button bar: a flat button that can drop a
// menu, repeat its click while held, offer "What's This?" help on a right
// click, show a second caption in large-button mode and carry thin line
// bevels beside it.

#include "controls/bars/Win97Button.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>

class QTimer;

enum SpeedBevelOption { bvoLeftBevel = 1, bvoRightBevel = 2 };
using SpeedBevelOptions = unsigned;   // a set of SpeedBevelOption bits

// Opens the help at HelpContext. No help file is shipped, so it says that
// help is not installed.
void ShowWhatsThisHelp(int HelpContext);

class TSpeedBtn : public TWin97Button {
    Q_OBJECT
public:
    explicit TSpeedBtn(QWidget* parent = nullptr);
    ~TSpeedBtn() override;

    // The caption shown when the button bar uses large buttons.
    QString ButtonCaption() const { return buttonCaption_; }
    void SetButtonCaption(const QString& Value) { buttonCaption_ = Value; }
    // Milliseconds between repeated clicks while held; 0 = no repeat.
    int RepeatInterval() const { return repeatInterval_; }
    void SetRepeatInterval(int Value) { repeatInterval_ = Value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int Value) { helpContext_ = Value; }
    // The menu a press drops down (not owned); also known as PopupMenu.
    QMenu* ButtonPopupMenu() const { return popupMenu_; }
    void SetButtonPopupMenu(QMenu* Value) { popupMenu_ = Value; }
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* Value) { popupMenu_ = Value; }
    // The button bar leaves the width or the height alone.
    bool WidthFixed() const { return widthFixed_; }
    void SetWidthFixed(bool Value) { widthFixed_ = Value; }
    bool HeightFixed() const { return heightFixed_; }
    void SetHeightFixed(bool Value) { heightFixed_ = Value; }
    SpeedBevelOptions BevelOptions() const { return bevelOptions_; }
    // Makes or frees the line bevels; new ones sit on the button's parent,
    // where the button bar places them.
    void SetBevelOptions(SpeedBevelOptions Value);
    QFrame* LeftBevel() const { return leftBevel_; }
    QFrame* RightBevel() const { return rightBevel_; }

    // Sets the button down, drops ButtonPopupMenu below it and sets the
    // button up again when the menu closes.
    void DropDownMenu();
    // The repeat timer, made on the first repeating press (none before).
    QTimer* RepeatTimerObject() const { return repeatTimer_; }

    // The "What's This?" menu shared by all speed buttons.
    static QMenu* HelpMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RepeatTimer();

    QString buttonCaption_;
    int repeatInterval_ = 0;
    int helpContext_ = 0;
    QPointer<QMenu> popupMenu_;
    bool widthFixed_ = false;
    bool heightFixed_ = false;
    SpeedBevelOptions bevelOptions_ = 0;
    QPointer<QFrame> leftBevel_;
    QPointer<QFrame> rightBevel_;
    QTimer* repeatTimer_ = nullptr;
};

// Holds a tool button down while the command it started runs, and lets it
// up at the end, also when the command throws or the button is gone.
class TButtonHeldDown {
public:
    explicit TButtonHeldDown(TSpeedBtn* Button) : button_(Button)
    {
        if (button_) {
            button_->SetDown(true);
        }
    }
    ~TButtonHeldDown()
    {
        if (button_) {
            button_->SetDown(false);
        }
    }
    TButtonHeldDown(const TButtonHeldDown&) = delete;
    TButtonHeldDown& operator=(const TButtonHeldDown&) = delete;

private:
    QPointer<TSpeedBtn> button_;
};
