#pragma once
// The tool bar of the program's windows: orders its flat speed buttons by
// where they were placed, shows them small (glyph only) or big (glyph and
// caption), separates groups with the buttons' bevels and, when the row is
// wider than the window, scrolls it button by button with two shift buttons.

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QAction;
class QFrame;
class TSpeedBtn;

enum ButtonPanelOption { TopBevel = 1, BottomBevel = 2, NoButtonSizing = 4, ShiftButtons = 8 };
using ButtonPanelOptions = unsigned;   // a set of ButtonPanelOption bits

// The hint of every tool bar's big-button menu item.
extern const QString BigButtonMenuHint;

class TButtonPanel : public QWidget {
    Q_OBJECT
public:
    explicit TButtonPanel(QWidget* parent = nullptr);
    ~TButtonPanel() override;

    ButtonPanelOptions Options() const { return options_; }
    // Makes or frees the two bevels and the two shift buttons.
    void SetOptions(ButtonPanelOptions Value);
    int ButtonTop() const { return buttonTop_; }
    void SetButtonTop(int Value) { buttonTop_ = Value; }
    int ButtonBottomSpace() const { return buttonBottomSpace_; }
    void SetButtonBottomSpace(int Value) { buttonBottomSpace_ = Value; }
    int SmallHeight() const { return smallHeight_; }
    void SetSmallHeight(int Value) { smallHeight_ = Value; }
    int SmallWidth() const { return smallWidth_; }
    void SetSmallWidth(int Value) { smallWidth_ = Value; }
    // The menu item that switches between big and small buttons (not owned):
    // it becomes checkable, carries BigButtonMenuHint, and its click runs
    // BigButtonMenuClick.
    QAction* BigButtonMenuItem() const { return bigButtonMenuItem_; }
    void SetBigButtonMenuItem(QAction* Value);
    // Image 0 is the left shift button's glyph, image 1 the right one's
    // (the style's arrows until set).
    void SetShiftButtonImages(const QList<QPixmap>& Images);

    bool BigButtons() const { return bigButtons_; }
    void SetBigButtons(bool Big);
    // Toggles the menu item's check mark and switches to it.
    void BigButtonMenuClick();
    int ShiftOffset() const { return shiftOffset_; }
    int BigFontSize() const { return bigFontSize_; }
    int RowWidth() const { return rowWidth_; }
    int PanelHeight() const { return panelHeight_; }

    // The controls the bar arranges, left to right (collected on first need).
    QList<QWidget*> Buttons() const;
    TSpeedBtn* LeftShiftButton() const { return leftShift_; }
    TSpeedBtn* RightShiftButton() const { return rightShift_; }

    void CollectButtons();
    void ArrangeButtons();
    void ResetButtons();
    void ShiftLeft();
    void ShiftRight();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        int captionWidth = 0;   // speed buttons: caption width + 4
        int x = 0;              // recorded position in the row
    };
    bool IsOwnPart(QWidget* w) const;
    void PlaceBevels(TSpeedBtn* button, bool showLeft);
    void HideWithBevels(QWidget* w);
    bool FirstShown() const;
    bool LastShown() const;

    ButtonPanelOptions options_ = 0;
    int buttonTop_ = 3;
    int buttonBottomSpace_ = 3;
    int smallHeight_ = 25;
    int smallWidth_ = 25;
    QPointer<QAction> bigButtonMenuItem_;
    bool bigButtons_ = false;
    int shiftOffset_ = 0;
    int bigFontSize_ = 8;
    static constexpr int BigHeight = 35;
    static constexpr int BigMinWidth = 40;
    int bigMinWidth_ = BigMinWidth;
    QList<Entry> list_;
    int topArea_ = 0;
    int buttonHeight_ = 0;
    int panelHeight_ = 0;
    int rowWidth_ = 0;
    QFrame* topBevel_ = nullptr;
    QFrame* bottomBevel_ = nullptr;
    TSpeedBtn* leftShift_ = nullptr;
    TSpeedBtn* rightShift_ = nullptr;
    bool arranging_ = false;
};
