/*
 * Draws and runs a push button that can stay down as one of a group. Mouse events move state_
 * between up, down and stays-down, while down_ holds the lasting position; painting turns state_,
 * hot_ and the palette into a frame, a glyph and a caption. Glyph images are built per state on
 * first use and cached until the glyph, its count or the palette changes. Buttons with the same
 * non-zero group index under one parent keep each other in step through UpdateExclusive and
 * ButtonPressed.
 */
#include "Win97Button.h"

#include <QApplication>
#include <QBitmap>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <qdrawutil.h>

namespace {

constexpr QRgb HotCaptionColor = 0xFF0000FF;   // pure blue

// The checker that fills a button that stays down: button face and button
// highlight pixels alternating.
QPixmap patternBitmap(const QPalette& palette)
{
    // An even size lets the checker run on without a seam when the brush repeats the tile.
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool face = (x + y) % 2 == 0;
            image.setPixel(x, y, (face ? palette.color(QPalette::Button) : palette.color(QPalette::Light)).rgb());
        }
    }
    return QPixmap::fromImage(image);
}

// The pixels of Image that count as transparent: either its own alpha, or
// the strip's transparent colour.
bool isTransparent(const QImage& image, int x, int y, QRgb transparent, bool useAlpha)
{
    const QRgb p = image.pixel(x, y);
    // Both colours get full alpha before the comparison, so only red, green and blue decide.
    return useAlpha ? qAlpha(p) < 128 : (p | 0xFF000000) == (transparent | 0xFF000000);
}

} // namespace

// ---- layout ------------------------------------------------------------------

TButtonLayoutResult CalcButtonLayout(const QRect& Client, QSize GlyphSize, QSize TextSize,
                                     TWin97ButtonLayout Layout, int Margin, int Spacing, QPoint Offset)
{
    // Works along one axis, across for left and right layouts and down for top and bottom ones,
    // and centres both parts on the other axis. Positions count from Client's corner until the
    // shift at the end.
    const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    QPoint glyph, text;
    if (horizontal) {
        glyph.setY((Client.height() - GlyphSize.height() + 1) / 2);
        text.setY((Client.height() - TextSize.height() + 1) / 2);
    } else {
        glyph.setX((Client.width() - GlyphSize.width() + 1) / 2);
        text.setX((Client.width() - TextSize.width() + 1) / 2);
    }
    // A glyph or a text alone has no gap. This also turns a Spacing of -1 into 0, so with Margin
    // -1 the single part is centred.
    if (TextSize.width() == 0 || GlyphSize.width() == 0) {
        Spacing = 0;
    }
    const int extent = horizontal ? Client.width() : Client.height();
    const int g = horizontal ? GlyphSize.width() : GlyphSize.height();
    const int t = horizontal ? TextSize.width() : TextSize.height();
    // A Margin of -1 centres the content, and with Spacing -1 as well the free room is split into
    // three equal gaps. With extent 60, glyph 16 and text 20 both become 8, so the glyph starts at
    // 8 and the text at 32. With Spacing 4 the margin is (60 - 40 + 1) / 2 = 10.
    if (Margin == -1) {
        if (Spacing == -1) {
            Margin = (extent - (g + t)) / 3;
            Spacing = Margin;
        } else {
            Margin = (extent - (g + Spacing + t) + 1) / 2;
        }
    } else if (Spacing == -1) {
        // Centres the text in the room beyond the glyph: with the same sizes and Margin 6 the gap
        // is (60 - 22 - 20) / 2 = 9 on both sides of the text.
        Spacing = (extent - (Margin + g) - t) / 2;
    }
    switch (Layout) {
    case blGlyphLeft:
        glyph.setX(Margin);
        text.setX(glyph.x() + g + Spacing);
        break;
    // The right and bottom layouts measure Margin from the far edge and put the text before the
    // glyph.
    case blGlyphRight:
        glyph.setX(extent - Margin - g);
        text.setX(glyph.x() - Spacing - t);
        break;
    case blGlyphTop:
        glyph.setY(Margin);
        text.setY(glyph.y() + g + Spacing);
        break;
    case blGlyphBottom:
        glyph.setY(extent - Margin - g);
        text.setY(glyph.y() - Spacing - t);
        break;
    }
    const QPoint shift = Client.topLeft() + Offset;
    return {glyph + shift, QRect(text + shift, TextSize)};
}

// ---- glyph ---------------------------------------------------------------------

void TButtonGlyph::SetGlyph(const QPixmap& Glyph)
{
    Invalidate();
    original_ = Glyph;
    if (Glyph.isNull()) {
        return;
    }
    const QImage image = Glyph.toImage();
    // The bottom left pixel names the transparent colour. It is used only for a pixmap without an
    // alpha channel.
    transparentColor_ = image.pixelColor(0, image.height() - 1);
    // A strip of square images tells its own count: 64 by 16 gives 4, while 80 by 16 would give 5
    // and is taken as one image. If the width is no multiple of the height, the earlier count
    // stays. A count set by hand must therefore come after the glyph, or it may be replaced.
    if (Glyph.height() > 0 && Glyph.width() % Glyph.height() == 0) {
        const int count = Glyph.width() / Glyph.height();
        numGlyphs_ = count < 5 ? count : 1;
    }
}

void TButtonGlyph::SetNumGlyphs(int Value)
{
    Value = std::clamp(Value, 1, 4);
    if (Value != numGlyphs_) {
        Invalidate();
        numGlyphs_ = Value;
    }
}

// Empties the cache; Image rebuilds each entry when it is next asked for. Palette colours are
// baked into some images, so a palette change has to come through here too.
void TButtonGlyph::Invalidate()
{
    for (QPixmap& image : images_) {
        image = QPixmap();
    }
}

QSize TButtonGlyph::ImageSize() const
{
    // The zero size makes CalcButtonLayout drop the gap between glyph and text.
    if (original_.isNull()) {
        return {0, 0};
    }
    return {original_.width() / numGlyphs_, original_.height()};
}

QPixmap TButtonGlyph::Image(TButtonState State, const QPalette& Palette)
{
    if (original_.isNull()) {
        return {};
    }
    // A strip without a down image shows the up image while pressed.
    if (State == bsDown && numGlyphs_ < 3) {
        State = bsUp;
    }
    // A reference into the cache, so the assignment below stores the new image. Palette counts
    // only when the entry is empty.
    QPixmap& image = images_[State];
    if (image.isNull()) {
        image = MakeImage(State, Palette);
    }
    return image;
}

QPixmap TButtonGlyph::MakeImage(TButtonState State, const QPalette& Palette) const
{
    const QSize size = ImageSize();
    // A state beyond the end of the strip uses the first image.
    const int index = State < numGlyphs_ ? int(State) : 0;
    const QImage strip = original_.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage source = strip.copy(index * size.width(), 0, size.width(), size.height());
    const bool useAlpha = original_.hasAlphaChannel();
    const QRgb transparent = transparentColor_.rgb();
    QImage result(size, QImage::Format_ARGB32);
    result.fill(Qt::transparent);

    // Handles images taken straight from the strip. A disabled image also gets palette colours:
    // transparent pixels become the button face, white the highlight and mid gray the shadow. In
    // other states transparent pixels stay clear.
    if (State != bsDisabled || numGlyphs_ >= 2) {
        const bool recolour = State == bsDisabled;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                if (isTransparent(source, x, y, transparent, useAlpha)) {
                    if (recolour) {
                        result.setPixel(x, y, Palette.color(QPalette::Button).rgb());
                    }
                    continue;
                }
                QRgb p = source.pixel(x, y) | 0xFF000000;
                if (recolour && p == 0xFFFFFFFF) {
                    p = Palette.color(QPalette::Light).rgb();
                } else if (recolour && p == 0xFF808080) {
                    p = Palette.color(QPalette::Dark).rgb();
                }
                result.setPixel(x, y, p);
            }
        }
        return QPixmap::fromImage(result);
    }

    // No disabled image of its own: emboss the first image's shape. Dark,
    // opaque pixels make the shape, as a monochrome copy of the image would.
    auto inShape = [&](int x, int y) {
        // The highlight test asks for the pixel up and to the left, which lies outside the image
        // in the first row and column.
        if (x < 0 || y < 0 || x >= size.width() || y >= size.height()) {
            return false;
        }
        if (isTransparent(source, x, y, transparent, useAlpha)) {
            return false;
        }
        // Gray 128 belongs to the shape, while 192 and lighter do not.
        return qGray(source.pixel(x, y)) < 192;
    };
    const QRgb highlight = Palette.color(QPalette::Light).rgb();
    const QRgb shadow = Palette.color(QPalette::Dark).rgb();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (inShape(x, y)) {
                // The shadow wins where both apply. A lone shape pixel at (3, 3) gives a shadow
                // there and a highlight at (4, 4).
                result.setPixel(x, y, shadow);
            } else if (inShape(x - 1, y - 1)) {
                result.setPixel(x, y, highlight);
            }
        }
    }
    return QPixmap::fromImage(result);
}

// ---- button --------------------------------------------------------------------

TWin97Button::TWin97Button(QWidget* parent) : QWidget(parent)
{
    resize(25, 25);
    // Qt does not clear the background for this widget, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click leaves the keyboard focus where it was, for instance in an edit field.
    setFocusPolicy(Qt::NoFocus);
}

TWin97Button::~TWin97Button() = default;

void TWin97Button::SetStyle(TWin97ButtonStyle Value)
{
    if (Value != style_) {
        style_ = Value;
        update();
    }
}

void TWin97Button::SetAllowAllUp(bool Value)
{
    if (Value != allowAllUp_) {
        allowAllUp_ = Value;
        // The setting belongs to the group: the siblings copy it from this button.
        UpdateExclusive();
    }
}

void TWin97Button::SetGroupIndex(int Value)
{
    if (Value != groupIndex_) {
        groupIndex_ = Value;
        UpdateExclusive();
    }
}

// Sets the lasting position. A button outside a group cannot be put down, and one in a group that
// does not allow all up can be lifted only by a sibling going down or by ForceUp.
void TWin97Button::SetDown(bool Value)
{
    if (groupIndex_ == 0) {
        Value = false;
    }
    if (Value == down_ || (down_ && !allowAllUp_)) {
        return;
    }
    down_ = Value;
    if (Value) {
        // Coming from a mouse press, the button already looks pressed, and mouseReleaseEvent asks
        // for the repaint itself.
        if (state_ == bsUp) {
            update();
        }
        state_ = bsStaysDown;
        UpdateExclusive();
    } else {
        state_ = bsUp;
        update();
    }
}

// Skips the group rule in SetDown and does not tell the siblings, so the group may end up with no
// button down.
void TWin97Button::ForceUp()
{
    if (down_) {
        down_ = false;
        state_ = bsUp;
        update();
    }
}

void TWin97Button::SetCaption(const QString& Value)
{
    if (Value != caption_) {
        caption_ = Value;
        // The "&" in the caption decides the shortcut key, so the old key has to be given up with
        // the old text.
        UpdateShortcut();
        update();
    }
}

void TWin97Button::SetGlyph(const QPixmap& Value)
{
    glyph_.SetGlyph(Value);
    update();
}

void TWin97Button::SetLayout(TWin97ButtonLayout Value)
{
    if (Value != layout_) {
        layout_ = Value;
        update();
    }
}

void TWin97Button::SetMargin(int Value)
{
    // -1 asks for centring; lower values are ignored.
    if (Value != margin_ && Value >= -1) {
        margin_ = Value;
        update();
    }
}

void TWin97Button::SetNumGlyphs(int Value)
{
    glyph_.SetNumGlyphs(Value);
    update();
}

void TWin97Button::SetSpacing(int Value)
{
    if (Value != spacing_) {
        spacing_ = Value;
        update();
    }
}

void TWin97Button::Click()
{
    if (OnClick) {
        OnClick(*this);
    }
}

// The receiving end of UpdateExclusive. The button goes up only if the sender is down, since the
// call also comes when just the group settings changed.
void TWin97Button::ButtonPressed(int GroupIndex, TWin97Button& Sender)
{
    if (GroupIndex != groupIndex_ || &Sender == this) {
        return;
    }
    if (Sender.Down() && down_) {
        down_ = false;
        state_ = bsUp;
        update();
    }
    // Written directly, because SetAllowAllUp would send the news round the group again.
    allowAllUp_ = Sender.AllowAllUp();
}

void TWin97Button::UpdateExclusive()
{
    if (groupIndex_ == 0 || !parentWidget()) {
        return;
    }
    // Only direct children of the same parent are found, so equal group indexes on two panels do
    // not affect each other. The list includes this button, which ButtonPressed skips.
    const auto siblings = parentWidget()->findChildren<TWin97Button*>(QString(), Qt::FindDirectChildrenOnly);
    for (TWin97Button* other : siblings) {
        other->ButtonPressed(groupIndex_, *this);
    }
}

void TWin97Button::SetHot(bool Value)
{
    if (Value != hot_) {
        hot_ = Value;
        update();
    }
}

void TWin97Button::UpdateTracking()
{
    // Only flat buttons are set from the pointer here; for the others the enter and leave events
    // alone raise and drop hot_.
    if (Flat() && isEnabled()) {
        SetHot(mouseInside_);
    }
}

bool TWin97Button::Inside(const QPoint& pos) const
{
    // The bottom row counts as inside, as it always has for this button.
    return pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() <= height();
}

void TWin97Button::SyncEnabledState()
{
    if (!isEnabled()) {
        state_ = bsDisabled;
        // Ends a press in progress, so a release after the button was disabled does not click.
        dragging_ = false;
    } else if (state_ == bsDisabled) {
        // down_ outlives the disabled time, so a group button that was down comes back down.
        state_ = down_ && groupIndex_ != 0 ? bsStaysDown : bsUp;
    }
}

void TWin97Button::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // A button already down keeps its stays-down look during the press.
        if (!down_) {
            state_ = bsDown;
            update();
        }
        dragging_ = true;
    }
    if (OnMouseDown) {
        OnMouseDown(*this, *event);
    }
}

void TWin97Button::mouseMoveEvent(QMouseEvent* event)
{
    // Qt holds back enter and leave events while a mouse button is pressed, so the flag is kept
    // current here.
    mouseInside_ = rect().contains(event->position().toPoint());
    if (dragging_) {
        TButtonState next = bsUp;
        if (down_) {
            next = bsStaysDown;
        } else if (Inside(event->position().toPoint())) {
            next = bsDown;
        }
        if (next != state_) {
            state_ = next;
            update();
        }
    }
    if (OnMouseMove) {
        OnMouseMove(*this, *event);
    }
}

void TWin97Button::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_) {
        // Cleared before Click, so the handler already sees the press as over.
        dragging_ = false;
        const bool inside = Inside(event->position().toPoint());
        // Outside a group the button springs back. If the pointer has left, mouseMoveEvent has
        // already redrawn it as up.
        if (groupIndex_ == 0) {
            state_ = bsUp;
            hot_ = false;
            if (inside) {
                update();
            }
        } else if (inside) {
            // Flips the position. In a group that needs one button down, SetDown refuses to lift
            // the pressed one, yet the click below still runs.
            SetDown(!down_);
            if (down_) {
                update();
            }
        } else {
            if (down_) {
                state_ = bsStaysDown;
            }
            update();
        }
        if (inside) {
            // Runs after the position has changed, so OnClick reads the new Down value.
            Click();
        }
        // Brings back the hot look cleared above if the pointer is still over a flat button that
        // the handler left enabled.
        UpdateTracking();
    }
    if (OnMouseUp) {
        OnMouseUp(*this, *event);
    }
}

void TWin97Button::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press. Passing it on keeps fast clicking from
    // losing clicks, and the virtual call reaches a derived class's press handling too.
    mousePressEvent(event);
    if (down_ && OnDblClick) {
        OnDblClick(*this);
    }
}

void TWin97Button::enterEvent(QEnterEvent* event)
{
    mouseInside_ = true;
    if (isEnabled()) {
        hot_ = true;
        // Painted at once instead of queued, so the hot look shows even if the event loop is then
        // kept busy.
        repaint();
    }
    QWidget::enterEvent(event);
}

void TWin97Button::leaveEvent(QEvent* event)
{
    mouseInside_ = false;
    // While the mouse is held the hot look stays; mouseReleaseEvent settles it from mouseInside_.
    if (isEnabled() && !dragging_) {
        hot_ = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void TWin97Button::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        SyncEnabledState();
        UpdateTracking();
        update();
        break;
    case QEvent::PaletteChange:
        // The cached images hold colours of the old palette.
        glyph_.Invalidate();
        update();
        break;
    case QEvent::ActivationChange:
        // A flat button loses its raised frame when its window stops being the active one, even
        // with the pointer still over it.
        if (Flat() && !isActiveWindow()) {
            SetHot(false);
        }
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

bool TWin97Button::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        // The key only runs the click handler; unlike a mouse click it does not change the down
        // position.
        if (shortcut->shortcutId() == shortcutId_ && isEnabled() && isVisible()) {
            Click();
        }
        return true;
    }
    return QWidget::event(event);
}

void TWin97Button::UpdateShortcut()
{
    if (shortcutId_ != 0) {
        releaseShortcut(shortcutId_);
        shortcutId_ = 0;
    }
    // "&Save" gives Alt+S on most platforms. A caption without a marker gives an empty sequence,
    // and shortcutId_ stays 0, meaning no key is held.
    const QKeySequence key = QKeySequence::mnemonic(caption_);
    if (!key.isEmpty()) {
        shortcutId_ = grabShortcut(key, Qt::WindowShortcut);
    }
}

void TWin97Button::paintEvent(QPaintEvent*)
{
    // Settles the state before drawing, since state_ also picks the glyph image below.
    SyncEnabledState();
    QPainter painter(this);
    const QPalette& pal = palette();
    QRect client = rect();
    const bool pressed = state_ == bsDown || state_ == bsStaysDown;

    if (!Flat()) {
        // xOutlined has no look of its own: it draws as a framed push button.
        qDrawWinButton(&painter, client, pal, pressed, &pal.brush(QPalette::Button));
        client.adjust(2, 2, -2, -2);
    } else {
        painter.fillRect(client, pal.color(QPalette::Button));
        if (pressed || (hot_ && state_ != bsDisabled)) {
            const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
            // Light from the upper left makes a raised edge, and swapping the two colours makes a
            // sunken one.
            const QColor topLeft = pressed ? dark : light;
            const QColor bottomRight = pressed ? light : dark;
            const QRect r = client.adjusted(0, 0, -1, -1);
            painter.setPen(topLeft);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(bottomRight);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
            if (!pressed) {
                // A raised inner edge on the top and left sides.
                painter.setPen(light);
                painter.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
                painter.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
            }
        }
        client.adjust(1, 1, -1, -1);
    }

    QPoint offset(0, 0);
    if (pressed) {
        // Glyph and caption move one pixel right and down with the press.
        offset = QPoint(1, 1);
        // A flat button that stays down loses the checker while hot, leaving the plain face.
        if (state_ == bsStaysDown && (!Flat() || !hot_)) {
            painter.fillRect(client, QBrush(patternBitmap(pal)));
        }
    }

    const QPixmap image = glyph_.Image(state_, pal);
    const QFontMetrics metrics(font());
    // The caption's "&" marks its accelerator: it is underlined, not shown.
    const QSize textSize = caption_.isEmpty()
                               ? QSize(0, 0)
                               : QSize(metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, caption_).width(),
                                       metrics.height());
    const TButtonLayoutResult placed = CalcButtonLayout(client, glyph_.ImageSize(), textSize, layout_, margin_, spacing_, offset);
    if (!image.isNull()) {
        // Flat and stays-down buttons show their background through the
        // glyph; the others draw it on the button face.
        if (!Flat() && state_ != bsStaysDown) {
            painter.fillRect(QRect(placed.GlyphPos, image.size()), pal.color(QPalette::Button));
        }
        painter.drawPixmap(placed.GlyphPos, image);
    }
    PaintCaption(painter, placed.TextBounds);
}

void TWin97Button::PaintCaption(QPainter& painter, const QRect& bounds)
{
    if (caption_.isEmpty()) {
        return;
    }
    painter.setFont(font());
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (state_ == bsDisabled) {
        painter.setPen(palette().color(QPalette::Light));
        // The light copy goes first, one pixel lower and to the right, so the dark text lies on
        // top and looks engraved.
        painter.drawText(bounds.translated(1, 1), flags, caption_);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(bounds, flags, caption_);
    } else if (hot_) {
        painter.setPen(QColor::fromRgba(HotCaptionColor));
        painter.drawText(bounds, flags, caption_);
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(bounds, flags, caption_);
    }
}
