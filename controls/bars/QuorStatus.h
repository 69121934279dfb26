#pragma once
// The status bar of every program window: a message panel, up to four
// auxiliary panels with an image each, an information panel, the record-mode
// panel and a grip panel. A message that does not fit, and every menu hint,
// is shown across the whole bar instead. A progress bar appears only for
// operations that outlast the first tick of its timer.

#include "SmartStatusBar.h"
#include "controls/bars/ControlChoices.h"

#include <QPixmap>
#include <QStringList>
#include <array>

class QProgressBar;
class QTimer;

enum TStatusFrameOption { ShowAuxPanel1 = 1, ShowAuxPanel2 = 2, ShowAuxPanel3 = 4, ShowAuxPanel4 = 8 };
using TStatusFrameOptions = int;

// Record modes 0 to 4 and their names and colours ($00BBGGRR); the main
// window's colour scheme may replace the colours.
extern const std::array<QString, 5> ModeNames;

class TQuorStatus : public TSmartStatusBar {
public:
    explicit TQuorStatus(QWidget* parent = nullptr);
    ~TQuorStatus() override;

    TStatusFrameOptions Options() const { return options_; }
    void SetOptions(TStatusFrameOptions Value);
    const QStringList& PanelHints() const { return panelHints_; }
    void SetPanelHint(int Index, const QString& Text);

    TSmartStatusPanel* GetMessagePanel();
    TSmartStatusPanel* GetInfoPanel();
    TSmartStatusPanel* GetModePanel();
    TSmartStatusPanel* GetGripPanel();
    // The auxiliary panel Index (0..3), or null while it is not shown.
    TSmartStatusPanel* GetAuxPanel(int Index) const { return auxPanels_.at(size_t(Index)); }
    // An image list makes that auxiliary panel owner-drawn; image 0 is drawn.
    void SetAuxImages(int Index, const QList<QPixmap>& Images);
    bool GetAuxImageShown(int Position) const;
    void SetAuxImageShown(int Position, bool Shown);

    int Mode() const { return mode_; }
    void SetMode(int Value);
    // Puts the first line of Text into the message panel when it fits, else
    // shows the whole text across the bar. Ignored while the mouse is over the bar.
    void ShowText(const QString& Text);
    QString LastText() const { return lastText_; }
    bool MenuHintMode() const { return menuHintMode_; }
    void SetMenuHintMode(bool On);
    int GetPanelsWidth() const;
    void UpdatePanels() { ResizePanels(); }
    // The panel under x (0 for x = 0, the last one past the panels).
    int PanelAt(int X) const;
    int HoverPanel() const { return hoverPanel_; }

    void BeginProgress(const QString& Text, int Max);
    void SetProgress(int Position);
    void EndProgress();
    bool InProgress() const { return inProgress_; }
    int Percent() const { return percent_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    // Fired at each progress step that moves the bar.
    std::function<void(TQuorStatus&)> OnProgressStep;

protected:
    void ResizePanels();
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ensureStandardPanels();
    void showPanels(bool Show);
    void drawPanel(TSmartStatusPanel& Panel, const QRect& Rect);
    void progressTick();

    TStatusFrameOptions options_ = 0;
    QStringList panelHints_;
    TSmartStatusPanel* messagePanel_ = nullptr;
    TSmartStatusPanel* infoPanel_ = nullptr;
    TSmartStatusPanel* modePanel_ = nullptr;
    TSmartStatusPanel* gripPanel_ = nullptr;
    std::array<TSmartStatusPanel*, 4> auxPanels_{};
    std::array<QList<QPixmap>, 4> auxImages_;
    std::array<bool, 5> auxImageShown_{};
    int mode_ = 0;
    bool menuHintMode_ = false;
    int hoverPanel_ = -1;
    QProgressBar* progressBar_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    int percent_ = 0;
    int lastPercent_ = 0;
    bool inProgress_ = false;
    QString progressCaption_;
    QString lastText_;
    bool cursorSaved_ = false;
    bool resizing_ = false;
};
