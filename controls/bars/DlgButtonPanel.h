#pragma once
// The bottom row of a dialog: sizes its push buttons alike, places them
// centred or at the right with fixed spacing, and gives them their tab order.

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;

enum ButtonAlignment { CenterButtons, RightButtons };

namespace kest {
// A push button whose "Tag" property is -1 keeps its own width and left.
inline constexpr char DlgButtonTagProperty[] = "Tag";
} // namespace kest

class TDlgButtonPanel : public QWidget {
    Q_OBJECT
public:
    explicit TDlgButtonPanel(QWidget* parent = nullptr);
    ~TDlgButtonPanel() override;

    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int Value);
    ButtonAlignment ButtonsAlign() const { return buttonsAlign_; }
    void SetButtonsAlign(ButtonAlignment Value);
    int ButtonSpacer() const { return buttonSpacer_; }
    void SetButtonSpacer(int Value);

    // Places the buttons. The buttons and how many of them are visible are
    // taken at the first call; dialogs call it after showing or hiding
    // buttons and before showing themselves.
    void ArrangeButtons();

    static constexpr int ButtonHeight = 29;
    static constexpr int ButtonTop = 8;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int buttonWidth_ = 100;
    ButtonAlignment buttonsAlign_ = RightButtons;
    int buttonSpacer_ = 12;
    QList<QPointer<QPushButton>> list_;
    int placed_ = 0;
    bool collected_ = false;
    bool arranging_ = false;
};
