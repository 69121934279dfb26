#pragma once
// The window-less tool-bar button: a glyph and a caption, grouped like radio
// buttons or toggled, drawn framed or flat (raised only while the mouse is
// over it, sunken while pressed), with a hot state whose caption is blue.

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

class QMouseEvent;

enum TWin97ButtonStyle { xSpeedButton, xOutlined, x97 };
enum TWin97ButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// The drawn state; the numbers pick the image of a glyph strip.
enum TButtonState { bsUp = 0, bsDisabled = 1, bsDown = 2, bsStaysDown = 3 };

// Where glyph and caption go inside a client rectangle (origin and press
// offset already added).
struct TButtonLayoutResult {
    QPoint GlyphPos;
    QRect TextBounds;
};

// Places a glyph of GlyphSize and a caption of TextSize inside Client by
// Layout, Margin (-1 centres glyph and caption together) and Spacing (-1
// spreads evenly); Offset is the press shift.
TButtonLayoutResult CalcButtonLayout(const QRect& Client, QSize GlyphSize, QSize TextSize,
                                     TWin97ButtonLayout Layout, int Margin, int Spacing, QPoint Offset);

// The glyph of one button: the assigned strip and one image per state, made
// on first need. Qt shares pixmap data between copies, so no image-list cache
// is kept across buttons.
class TButtonGlyph {
public:
    // Copies the strip, takes its transparent colour (its bottom-left pixel)
    // and, when its width is an exact multiple of its height below five
    // images, the number of images.
    void SetGlyph(const QPixmap& Glyph);
    const QPixmap& Glyph() const { return original_; }
    int NumGlyphs() const { return numGlyphs_; }
    // 1 to 4; larger values become 4, smaller 1.
    void SetNumGlyphs(int Value);
    QColor TransparentColor() const { return transparentColor_; }
    // The image drawn in State (empty without a glyph), coloured from Palette.
    QPixmap Image(TButtonState State, const QPalette& Palette);
    // Forgets the made images (the desktop's colours changed).
    void Invalidate();
    QSize ImageSize() const;

private:
    QPixmap MakeImage(TButtonState State, const QPalette& Palette) const;
    QPixmap original_;
    QColor transparentColor_ = QColor(0x80, 0x80, 0x00);   // olive until a glyph comes
    int numGlyphs_ = 1;
    std::array<QPixmap, 4> images_;
};

class TWin97Button : public QWidget {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(TWin97Button& Sender)>;
    using MouseEvent = std::function<void(TWin97Button& Sender, QMouseEvent& Event)>;

    explicit TWin97Button(QWidget* parent = nullptr);
    ~TWin97Button() override;

    TWin97ButtonStyle Style() const { return style_; }
    void SetStyle(TWin97ButtonStyle Value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    bool Down() const { return down_; }
    // Ignored without a GroupIndex, and when releasing is not allowed.
    void SetDown(bool Value);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& Value);
    const QPixmap& Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(const QPixmap& Value);
    TWin97ButtonLayout Layout() const { return layout_; }
    void SetLayout(TWin97ButtonLayout Value);
    int Margin() const { return margin_; }
    // Values below -1 are refused (left unchanged).
    void SetMargin(int Value);
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int Value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int Value);

    TButtonState State() const { return state_; }
    bool Hot() const { return hot_; }
    bool Flat() const { return style_ == x97; }

    // Fires OnClick.
    virtual void Click();

    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    MouseEvent OnMouseDown;
    MouseEvent OnMouseMove;
    MouseEvent OnMouseUp;

    // A button of the same group on the same parent went down (Sender).
    void ButtonPressed(int GroupIndex, TWin97Button& Sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    bool Dragging() const { return dragging_; }
    void SetHot(bool Value);
    // Puts the button up whatever AllowAllUp says.
    void ForceUp();
    void UpdateExclusive();
    void UpdateTracking();

private:
    bool Inside(const QPoint& pos) const;
    void SyncEnabledState();
    void UpdateShortcut();
    void PaintCaption(QPainter& painter, const QRect& bounds);

    TWin97ButtonStyle style_ = x97;
    bool allowAllUp_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    QString caption_;
    TWin97ButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    TButtonState state_ = bsUp;
    bool dragging_ = false;
    bool hot_ = false;
    bool mouseInside_ = false;
    int shortcutId_ = 0;
    TButtonGlyph glyph_;
};
