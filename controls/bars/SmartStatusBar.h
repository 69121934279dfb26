#pragma once
// A status bar of panels laid out from the left, each as wide as its Width
// (the last one reaches the right edge), or one full-width text in simple
// mode. Owner-drawn panels are painted by OnDrawPanel.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QSizeGrip;
class TSmartStatusBar;

enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
enum TStatusPanelStyle { psText, psOwnerDraw };

class TSmartStatusPanel {
public:
    explicit TSmartStatusPanel(TSmartStatusBar& owner) : owner_(owner) {}
    QString Text() const { return text_; }
    void SetText(const QString& v);
    int Width() const { return width_; }
    void SetWidth(int v);
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment v);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel v);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle v);
    // Position in the owner's panel list.
    int Index() const;

private:
    TSmartStatusBar& owner_;
    QString text_;
    int width_ = 50;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    TStatusPanelBevel bevel_ = pbLowered;
    TStatusPanelStyle style_ = psText;
};

class TSmartStatusBar : public QWidget {
public:
    using TDrawPanelEvent = std::function<void(TSmartStatusBar& StatusBar, TSmartStatusPanel& Panel, const QRect& Rect)>;

    explicit TSmartStatusBar(QWidget* parent = nullptr);
    ~TSmartStatusBar() override;

    // ---- panels (owned by the bar) ----
    int PanelCount() const { return int(panels_.size()); }
    TSmartStatusPanel* Panel(int index) const { return panels_.at(size_t(index)).get(); }
    TSmartStatusPanel* AddPanel();
    void MovePanel(int from, int to);
    void RemovePanel(TSmartStatusPanel* panel);
    // The rectangle of a panel: the sum of the widths before it; the last reaches the right edge.
    QRect PanelRect(int index) const;

    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v);
    QString SimpleText() const { return simpleText_; }
    void SetSimpleText(const QString& v);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v);

    TDrawPanelEvent OnDrawPanel;
    std::function<void(TSmartStatusBar&)> OnResize;

    // Called by a panel whose look changed.
    void panelChanged() { update(); }

protected:
    virtual void DrawPanel(TSmartStatusPanel& Panel, const QRect& Rect, QPainter& painter);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The painter of the current paint, for OnDrawPanel handlers; null outside painting.
    QPainter* Canvas() const { return canvas_; }

private:
    std::vector<std::unique_ptr<TSmartStatusPanel>> panels_;
    bool simplePanel_ = false;
    QString simpleText_;
    bool sizeGrip_ = true;
    QSizeGrip* grip_ = nullptr;
    QPainter* canvas_ = nullptr;

    friend class TQuorStatus;
};
