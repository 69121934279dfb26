#pragma once
// The pictures and the hot-tracking settings of the owner-drawn tab
// controls. Both belong to their control and tell it when they change.

#include "controls/tabs/ExtTabLayout.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <functional>

// A strip of tab pictures side by side: picture I belongs to page I.
class TExtGlyphs {
public:
    TExtGlyphs();

    const QPixmap& Glyph() const { return glyph_; }
    // Copies the strip and rebuilds the pictures.
    void SetGlyph(const QPixmap& Value);
    // Number of pictures in the strip; 0: no pictures.
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int Value);
    TExtGlyphPosition Position() const { return position_; }
    void SetPosition(TExtGlyphPosition Value);
    // Pixels between picture and caption.
    int Spacing() const { return spacing_; }
    void SetSpacing(int Value);
    // The colour made transparent in the pictures (default fuchsia).
    QColor TransparentColor() const { return transparent_; }
    void SetTransparentColor(const QColor& Value);

    // Whether there are pictures to show.
    bool HasImages() const { return !images_.isEmpty(); }
    // Picture Index, or a null pixmap when there is none.
    QPixmap Image(int Index) const;
    // The size of one picture; empty without pictures.
    QSize ImageSize() const;

    // Cuts the strip into NumGlyphs pictures (strip width div NumGlyphs
    // wide, as high as the strip), masked by TransparentColor, then fires
    // OnImagesChanged.
    void RebuildImages();

    // Set by the owning control.
    std::function<void()> OnImagesChanged;   // pictures rebuilt
    std::function<void()> OnLayoutChanged;   // position or spacing changed

private:
    void Changed();

    QPixmap glyph_;
    int numGlyphs_ = 0;
    TExtGlyphPosition position_ = glPosLeft;
    int spacing_ = 5;
    QColor transparent_;
    QList<QPixmap> images_;
};

// Hot tracking: the caption colour of the tab under the mouse.
class TExtHottrack {
public:
    TExtHottrack();

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // Caption colour of the hot tab when it is the active or an inactive
    // tab; an invalid colour (clNone) leaves the caption colour alone.
    QColor TabActiveColor() const { return activeColor_; }
    void SetTabActiveColor(const QColor& Value);
    QColor TabInactiveColor() const { return inactiveColor_; }
    void SetTabInactiveColor(const QColor& Value);
    // The tab under the mouse (-1: none).
    int HotIndex() const { return hotIndex_; }
    void SetHotIndex(int Value) { hotIndex_ = Value; }

    // Set by the owning control: a setting changed.
    std::function<void()> OnChanged;

private:
    void Changed();

    bool enabled_ = false;
    QColor activeColor_;
    QColor inactiveColor_;
    int hotIndex_ = -1;
};
