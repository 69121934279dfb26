/*
 * Holds the settings behind the tab drawing and tells the owning control of changes through
 * optional callbacks. Glyph changes that alter the pictures recut the strip and fire
 * OnImagesChanged, while position and spacing fire only OnLayoutChanged. Apart from SetGlyph, the
 * setters that notify ignore a value equal to the present one.
 */
#include "controls/tabs/ExtGlyphs.h"

#include "platform/ui/WinColors.h"

#include <QBitmap>

TExtGlyphs::TExtGlyphs() : transparent_(255, 0, 255) {}

void TExtGlyphs::SetGlyph(const QPixmap& Value)
{
    glyph_ = Value;
    RebuildImages();
}

void TExtGlyphs::SetNumGlyphs(int Value)
{
    if (Value != numGlyphs_) {
        numGlyphs_ = Value;
        RebuildImages();
    }
}

void TExtGlyphs::SetPosition(TExtGlyphPosition Value)
{
    if (Value != position_) {
        position_ = Value;
        Changed();
    }
}

void TExtGlyphs::SetSpacing(int Value)
{
    if (Value != spacing_) {
        spacing_ = Value;
        Changed();
    }
}

void TExtGlyphs::SetTransparentColor(const QColor& Value)
{
    if (Value != transparent_) {
        transparent_ = Value;
        RebuildImages();
    }
}

QPixmap TExtGlyphs::Image(int Index) const
{
    if (Index < 0 || Index >= images_.size()) {
        return {};
    }
    return images_.at(Index);
}

QSize TExtGlyphs::ImageSize() const
{
    return images_.isEmpty() ? QSize() : images_.first().size();
}

void TExtGlyphs::RebuildImages()
{
    images_.clear();
    if (numGlyphs_ > 0 && !glyph_.isNull()) {
        // The division truncates: a strip 50 pixels wide with 3 pictures gives 16 each, and the
        // last 2 columns go unused.
        const int width = glyph_.width() / numGlyphs_;
        const int height = glyph_.height();
        // More pictures than pixels would give a width of 0; the list then stays empty.
        if (width > 0) {
            QPixmap strip = glyph_;
            if (transparent_.isValid()) {
                // The strip is masked once before cutting, and each copy takes its part of the
                // mask along.
                strip.setMask(glyph_.createMaskFromColor(transparent_, Qt::MaskInColor));
            }
            for (int i = 0; i < numGlyphs_; ++i) {
                images_.append(strip.copy(i * width, 0, width, height));
            }
        }
    }
    // Fires even when no pictures result, so the owner learns that the old ones are gone.
    if (OnImagesChanged) {
        OnImagesChanged();
    }
}

void TExtGlyphs::Changed()
{
    if (OnLayoutChanged) {
        OnLayoutChanged();
    }
}

TExtHottrack::TExtHottrack()
    : activeColor_(kest::winColor(kest::clHighlight)), inactiveColor_(kest::winColor(kest::clHighlight))
{
}

void TExtHottrack::SetEnabled(bool Value)
{
    if (Value != enabled_) {
        enabled_ = Value;
        Changed();
    }
}

void TExtHottrack::SetTabActiveColor(const QColor& Value)
{
    if (Value != activeColor_) {
        activeColor_ = Value;
        Changed();
    }
}

void TExtHottrack::SetTabInactiveColor(const QColor& Value)
{
    if (Value != inactiveColor_) {
        inactiveColor_ = Value;
        Changed();
    }
}

void TExtHottrack::Changed()
{
    if (OnChanged) {
        OnChanged();
    }
}
