/*
 * Measures, paints and selects owner-drawn tabs on behalf of a control and its tab strip. The
 * strip asks TabItemSize for sizes and DrawItem for painting; DrawItem sets up the painter and
 * passes through DoDrawTab to the owner's handler or to DrawTab. Input arrives through the Strip
 * methods and ends in the control's SelectPage. Strip items, tab indexes and page indexes are kept
 * apart and converted with TabIndexOfItem and GetPageIndexByTabIndex. AttachTabs must run before
 * painting or input, since those paths use control_ and bar_ unchecked.
 */
#include "controls/tabs/ExtTabBase.h"

#include "controls/tabs/ExtTabBar.h"
#include "platform/ui/WinColors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeySequence>
#include <QPainter>
#include <QRegion>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <qdrawutil.h>

TExtTabBase::TExtTabBase()
    : activeColor_(kest::winColor(kest::clBtnFace)),
      inactiveColor_(160, 160, 164),
      activeFont_(QApplication::font()),
      inactiveFont_(QApplication::font()),
      activeFontColor_(kest::winColor(kest::clBtnText)),
      inactiveFontColor_(kest::winColor(kest::clBtnText))
{
    // New pictures can change the tab sizes, so they cause a relayout; the other two notices lead
    // to a repaint.
    glyphs_.OnImagesChanged = [this] { RelayoutTabs(); };
    glyphs_.OnLayoutChanged = [this] { Invalidate(); };
    hottrack_.OnChanged = [this] { Invalidate(); };
}

TExtTabBase::~TExtTabBase() = default;

// Both pointers are set before the font is chosen, because the relayout that follows can call back
// into TabItemSize, which reads bar_. Bar must not be null here.
void TExtTabBase::AttachTabs(QWidget* Control, TExtTabBar* Bar)
{
    control_ = Control;
    bar_ = Bar;
    ChooseTabFont();
}

void TExtTabBase::SetTabActiveColor(const QColor& Value)
{
    activeColor_ = Value;
    Invalidate();
}

void TExtTabBase::SetTabInactiveColor(const QColor& Value)
{
    inactiveColor_ = Value;
    Invalidate();
}

void TExtTabBase::SetTabActiveFont(const QFont& Value)
{
    activeFont_ = Value;
    UpdateTabFont();
}

void TExtTabBase::SetTabInactiveFont(const QFont& Value)
{
    inactiveFont_ = Value;
    UpdateTabFont();
}

void TExtTabBase::SetTabActiveFontColor(const QColor& Value)
{
    activeFontColor_ = Value;
    Invalidate();
}

void TExtTabBase::SetTabInactiveFontColor(const QColor& Value)
{
    inactiveFontColor_ = Value;
    Invalidate();
}

void TExtTabBase::SetTabHeight(int Value)
{
    if (layout_.SetTabHeight(Value)) {
        RelayoutTabs();
    }
}

void TExtTabBase::SetTabWidth(int Value)
{
    if (layout_.SetTabWidth(Value)) {
        RelayoutTabs();
    }
}

void TExtTabBase::SetTabPosition(TExtTabPosition Value)
{
    if (Value == layout_.TabPosition()) {
        return;
    }
    // Painting is held so that the strip is not drawn after it has turned but before its tabs are
    // laid out again.
    BeginUpdate();
    layout_.SetTabPosition(Value);
    ApplyTabPosition();
    RelayoutTabs();
    EndUpdate();
}

void TExtTabBase::SetTabStyle(TExtTabStyle Value)
{
    // A change of style can also move the tabs to another side, so the old position is kept to see
    // whether the strip must be turned as well.
    const TExtTabPosition before = layout_.TabPosition();
    if (!layout_.SetTabStyle(Value)) {
        return;
    }
    if (layout_.TabPosition() != before) {
        ApplyTabPosition();
    }
    RelayoutTabs();
}

void TExtTabBase::SetTabWordWrap(bool Value)
{
    if (Value != wordWrap_) {
        wordWrap_ = Value;
        // A repaint is enough: TabItemSize measures the caption on one line whether wrapping is on
        // or not. Wrapping shows when TabWidth or OnMeasureTab makes the tab narrower than its
        // caption.
        Invalidate();
    }
}

QString TExtTabBase::Hint() const
{
    return control_ ? control_->toolTip() : QString();
}

void TExtTabBase::SetHint(const QString& Value)
{
    // Kept apart from the control's tool tip, which StripMouseMove overwrites with tab hints;
    // StripMouseLeave puts this text back.
    designHint_ = Value;
    if (control_) {
        control_->setToolTip(Value);
    }
}

QColor TExtTabBase::Color() const
{
    // The control's own colour counts once ParentColor is off, or while no control is attached. If
    // none was set, color_ is invalid and the window colour stands in.
    if (!parentColor_ || !control_) {
        return color_.isValid() ? color_ : kest::winColor(kest::clWindow);
    }
    const QWidget* parent = control_->parentWidget();
    return parent ? parent->palette().color(parent->backgroundRole()) : kest::winColor(kest::clWindow);
}

void TExtTabBase::SetColor(const QColor& Value)
{
    color_ = Value;
    parentColor_ = false;
    Invalidate();
}

void TExtTabBase::SetParentColor(bool Value)
{
    if (Value != parentColor_) {
        parentColor_ = Value;
        Invalidate();
    }
}

// Does nothing for a zero D or an equal pair. The layout and both fonts are scaled first, then
// UpdateTabFont picks the wider font again and lays out the strip once.
void TExtTabBase::ChangeScale(int M, int D)
{
    if (D == 0 || M == D) {
        return;
    }
    layout_.ChangeScale(M, D);
    for (QFont* font : {&activeFont_, &inactiveFont_}) {
        // Qt reports a pixel size of -1 for a font set in points, so the unit in use is the one
        // scaled. Pixels are whole numbers, multiplied before dividing: 12 at 120 / 96 gives 15,
        // and 11 gives 13. The lower bound of 1 keeps the size valid for Qt. Points keep their
        // fraction: 9 becomes 11.25.
        if (font->pixelSize() > 0) {
            font->setPixelSize(std::max(1, font->pixelSize() * M / D));
        } else {
            font->setPointSizeF(font->pointSizeF() * M / D);
        }
    }
    UpdateTabFont();
}

void TExtTabBase::PaintTabBackground(QPainter& Canvas, bool Active, const QRect& Rect)
{
    Canvas.fillRect(Rect, Active ? activeColor_ : inactiveColor_);
}

void TExtTabBase::UpdateTabFont()
{
    if (!bar_) {
        return;
    }
    ChooseTabFont();
    Invalidate();
}

void TExtTabBase::ChooseTabFont()
{
    // The strip measures its tabs with one font; the wider one makes room
    // for a caption in either.
    const int activeW = QFontMetrics(activeFont_).horizontalAdvance(QLatin1Char('W'));
    const int inactiveW = QFontMetrics(inactiveFont_).horizontalAdvance(QLatin1Char('W'));
    // The font must be set before Relayout, because TabItemSize measures with the strip's font.
    // When both are equally wide the active font is taken.
    bar_->setFont(inactiveW > activeW ? inactiveFont_ : activeFont_);
    bar_->Relayout();
}

// Measures the caption first, lets PlaceTabText choose its rectangle and the picture position,
// then draws clipped to that rectangle. The painter's pen and clip are restored at the end; font
// and normal text colour come from the caller.
void TExtTabBase::DrawTabText(QPainter& Canvas, const QRect& Rect, const QPoint& Offset, QPoint& OutPos,
                              bool Disabled, int Alignment, const QString& Text)
{
    int flags = (wordWrap_ ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::TextShowMnemonic | Qt::AlignTop;
    flags |= Alignment == taRightJustify ? Qt::AlignRight : Alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    QRect room = Rect.adjusted(2, 2, -2, -2);
    room.setLeft(room.left() + Offset.x());
    room.setTop(room.top() + Offset.y());
    // The offset can use up a narrow tab, so the width is kept from going negative. The height of
    // 65536 leaves a wrapped caption room to be measured in full.
    const QSize measured =
        Canvas.boundingRect(QRect(room.left(), room.top(), std::max(0, room.width()), 1 << 16), flags, Text).size();
    const QRect t = PlaceTabText(Rect, Offset, measured, Alignment == taCenter, OutPos);
    Canvas.save();
    Canvas.setClipRect(t);
    // The light copy goes one pixel right and down, and the grey text is drawn over it. In the
    // reverse order the highlight would cover the caption.
    if (Disabled) {
        Canvas.setPen(control_->palette().color(QPalette::Light));
        Canvas.drawText(t.translated(1, 1), flags, Text);
        Canvas.setPen(kest::winColor(kest::clGrayText));
    }
    Canvas.drawText(t, flags, Text);
    Canvas.restore();
}

void TExtTabBase::BeginUpdate()
{
    // A count, not a flag, so that calls can be nested: after two BeginUpdate calls the first
    // EndUpdate still holds painting and the second releases it.
    ++paintLock_;
}

void TExtTabBase::EndUpdate()
{
    // A surplus EndUpdate leaves the count at 0; a negative count would make the next BeginUpdate
    // hold nothing.
    if (paintLock_ > 0) {
        --paintLock_;
    }
    if (paintLock_ == 0) {
        Invalidate();
    }
}

void TExtTabBase::DrawTab(QPainter& Canvas, int Index, const QRect& RectFg, TOwnerDrawState State)
{
    const bool hasGlyph = !glyphs_.Glyph().isNull();
    const QSize imageSize = glyphs_.ImageSize();
    const TExtTabContent content = TabContent(hasGlyph, glyphs_.Position(), layout_.TabPosition(),
                                              (State & odDisabled) != 0, imageSize, glyphs_.Spacing());
    QPoint outPos;
    // The caption comes before the picture because DrawTabText fills outPos, from which
    // GlyphOrigin works out where the picture goes.
    DrawTabText(Canvas, RectFg, content.Offset, outPos, content.DisabledLook, content.Alignment, PageCaption(Index));
    if (content.ShowPicture) {
        const QPixmap picture = glyphs_.Image(Index);
        if (!picture.isNull()) {
            Canvas.drawPixmap(GlyphOrigin(glyphs_.Position(), layout_.TabPosition(), RectFg, outPos, imageSize,
                                          glyphs_.Spacing()),
                              picture);
        }
    }
}

void TExtTabBase::DoDrawTab(QPainter& Canvas, int Index, bool Active, const QRect& RectFg, const QRect& RectBg,
                            TOwnerDrawState State)
{
    // Uses the brush DrawItem has set to the tab's background colour. An OnDrawTab handler
    // therefore starts on a filled tab, with font and pen already chosen.
    Canvas.fillRect(RectBg, Canvas.brush());
    if (OnDrawTab) {
        OnDrawTab(control_, Canvas, Index, Active, RectFg, RectBg, State);
    } else {
        DrawTab(Canvas, Index, RectFg, State);
    }
}

QRect TExtTabBase::CalcDisplayRect() const
{
    // The leading :: selects the free function; inside the class the plain name would find this
    // method instead.
    return ::CalcDisplayRect(DisplayArea(), layout_.TabPosition());
}

int TExtTabBase::TabAtPos(const QPoint& Pos) const
{
    if (!bar_ || !control_) {
        return -1;
    }
    const int item = bar_->tabAt(bar_->mapFrom(control_, Pos));
    return item < 0 ? -1 : TabIndexOfItem(item);
}

QRect TExtTabBase::GetTabRect(int Index) const
{
    if (!bar_ || !control_) {
        return {};
    }
    int page = -1;
    // An index that no page carries is an ordinary answer here, so the exception becomes an empty
    // rectangle.
    try {
        page = GetPageIndexByTabIndex(Index);
    } catch (const EExtPageInvalidCall&) {
        return {};
    }
    // The strip's items are numbered by page, so the page index serves as the item. Adding the
    // strip's origin turns its coordinates into the control's.
    const QRect r = bar_->tabRect(page);
    return r.isValid() ? r.translated(bar_->mapTo(control_, QPoint(0, 0))) : QRect();
}

void TExtTabBase::RepaintTabs(int, int)
{
    if (bar_) {
        // repaint() draws at once where update() would wait for the event loop. The whole strip is
        // redrawn, so neither index is needed.
        bar_->repaint();
    }
}

bool TExtTabBase::CanChange()
{
    // With no handler set the change is allowed.
    bool allow = true;
    if (OnChanging) {
        OnChanging(allow);
    }
    return allow;
}

void TExtTabBase::Change()
{
    if (OnChange) {
        OnChange();
    }
}

void TExtTabBase::PaintBackground(QPainter& Canvas)
{
    const QRect inside = CalcDisplayRect();
    Canvas.fillRect(inside, Color());
    if (OnDrawBkgndInside) {
        OnDrawBkgndInside(control_, Canvas, CurrentPage(), inside);
    }
    // The surroundings are painted after the page area, so the clip to this region is what keeps
    // the parent's colour from covering the inside and what its handler drew.
    const QRegion outside = QRegion(control_->rect()).subtracted(inside);
    const QWidget* parent = control_->parentWidget();
    const QColor parentColor = parent ? parent->palette().color(parent->backgroundRole())
                                      : control_->palette().color(QPalette::Window);
    Canvas.save();
    Canvas.setClipRegion(outside);
    Canvas.fillRect(control_->rect(), parentColor);
    Canvas.restore();
    if (OnDrawBkgndOutside) {
        Canvas.setBackground(parentColor);
        OnDrawBkgndOutside(control_, Canvas, outside);
    }
    // The raised edge the tab strip draws around its page area.
    qDrawWinPanel(&Canvas, DisplayArea().adjusted(-2, -2, 2, 2), control_->palette(), false);
}

// Gives width along the caption and height across it. With both sizes at 0, a caption of 40 x 16,
// a picture of 16 x 16 and a spacing of 4, a picture on top gives 56 x 44 and one beside the
// caption 76 x 24. Tabs on a vertical side get 8 more in width.
QSize TExtTabBase::TabItemSize(int Item) const
{
    const QFontMetrics fm(bar_->font());
    QString caption = PageCaption(Item);
    // The accelerator mark takes no room when drawn: "&File" is measured as "File".
    caption.remove(QLatin1Char('&'));
    int w = fm.horizontalAdvance(caption);
    int h = fm.height();
    if (glyphs_.HasImages()) {
        const QSize image = glyphs_.ImageSize();
        if (glyphs_.Position() == glPosTop) {
            h += image.height() + glyphs_.Spacing();
            w = std::max(w, image.width());
        } else {
            w += image.width() + glyphs_.Spacing();
            h = std::max(h, image.height());
        }
    }
    if (TExtTabLayout::IsVertical(layout_.TabPosition())) {
        w += 8;
    }
    int width = layout_.TabWidth() > 0 ? layout_.TabWidth() : w + 16;
    // Asked even when TabWidth is fixed, so the handler has the last word on the width.
    if (OnMeasureTab) {
        OnMeasureTab(control_, TabIndexOfItem(Item), width);
    }
    return {width, layout_.TabHeight() > 0 ? layout_.TabHeight() : h + 8};
}

// Works in two stages: content through DoDrawTab with the colours and font of the tab's state,
// then the edge on top. Each stage has its own save and restore, so painter settings changed by an
// OnDrawTab handler do not reach the edge or the next tab.
void TExtTabBase::DrawItem(QPainter& Canvas, int Item, const QRect& PlatformRect)
{
    const int page = GetPageIndexByTabIndex(TabIndexOfItem(Item));
    const bool selected = Item == bar_->currentIndex();
    TOwnerDrawState state = selected ? odSelected : 0;
    if (selected && bar_->hasFocus()) {
        state |= odFocus;
    }
    if (!IsPageEnabled(page)) {
        state |= odDisabled;
    }
    QRect rectFg, rectBg;
    TabDrawRects(layout_.TabPosition(), layout_.TabStyle(), selected, PlatformRect, PlatformRect, rectFg, rectBg);

    Canvas.save();
    Canvas.setBrush(selected ? activeColor_ : inactiveColor_);
    Canvas.setFont(selected ? activeFont_ : inactiveFont_);
    QColor textColor = selected ? activeFontColor_ : inactiveFontColor_;
    const QColor hot = selected ? hottrack_.TabActiveColor() : hottrack_.TabInactiveColor();
    // The hot colour replaces the caption colour when one is set for this kind of tab; an invalid
    // colour leaves the normal one. HotIndex counts shown tabs, hence the conversion of Item.
    if (hottrack_.Enabled() && hot.isValid() && hottrack_.HotIndex() == TabIndexOfItem(Item)) {
        textColor = hot;
    }
    Canvas.setPen(textColor);
    DoDrawTab(Canvas, page, selected, rectFg, rectBg, state);
    Canvas.restore();

    // The edge the tab strip would draw around an owner-drawn tab.
    const QPalette& pal = control_->palette();
    Canvas.save();
    if (layout_.TabStyle() == tabStButton) {
        qDrawShadePanel(&Canvas, PlatformRect, pal, selected, 1);
    } else {
        QRect r = PlatformRect.adjusted(0, 0, -1, -1);
        Canvas.setPen(pal.color(QPalette::Light));
        // Light lines go on the left and top, dark ones on the right and bottom. The side facing
        // the page area gets no line, so a tab at the top has its bottom open and a tab on the
        // left its right side.
        switch (layout_.TabPosition()) {
        case tabPosTop:
            Canvas.drawPolyline(QPolygon({r.bottomLeft(), r.topLeft(), r.topRight()}));
            Canvas.setPen(pal.color(QPalette::Dark));
            Canvas.drawLine(r.topRight(), r.bottomRight());
            break;
        case tabPosBottom:
            Canvas.drawLine(r.topLeft(), r.bottomLeft());
            Canvas.setPen(pal.color(QPalette::Dark));
            Canvas.drawPolyline(QPolygon({r.bottomLeft(), r.bottomRight(), r.topRight()}));
            break;
        case tabPosLeft:
            Canvas.drawPolyline(QPolygon({r.topRight(), r.topLeft(), r.bottomLeft()}));
            Canvas.setPen(pal.color(QPalette::Dark));
            Canvas.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        case tabPosRight:
            Canvas.drawLine(r.topLeft(), r.topRight());
            Canvas.setPen(pal.color(QPalette::Dark));
            Canvas.drawPolyline(QPolygon({r.topRight(), r.bottomRight(), r.bottomLeft()}));
            break;
        }
    }
    Canvas.restore();
}

void TExtTabBase::StripMouseMove(const QPoint& Pos)
{
    // TabAtPos expects control coordinates, so the strip position is converted first.
    const int tab = TabAtPos(bar_->mapTo(control_, Pos));
    if (hottrack_.Enabled() && tab != hottrack_.HotIndex()) {
        const int old = hottrack_.HotIndex();
        // The new index must be stored before the repaint, because DrawItem reads it to choose the
        // caption colour.
        hottrack_.SetHotIndex(tab);
        RepaintTabs(old, tab);
    }
    // Runs when the mouse enters another tab, not on each move, so a hint on show is not hidden
    // while the mouse stays on its tab.
    if (showHint_ && tab != hintTab_) {
        hintTab_ = tab;
        QToolTip::hideText();
        QString hint;
        if (tab >= 0) {
            const int page = GetPageIndexByTabIndex(tab);
            // The hint list may be shorter than the pages; a page without an entry gets an empty
            // hint.
            hint = page < hints_.size() ? hints_.at(page) : QString();
        }
        control_->setToolTip(hint);
    }
}

void TExtTabBase::StripMouseLeave()
{
    if (hottrack_.HotIndex() != -1) {
        const int old = hottrack_.HotIndex();
        hottrack_.SetHotIndex(-1);
        RepaintTabs(old, -1);
    }
    if (showHint_) {
        // Forgetting the tab makes its hint be set again when the mouse comes back to it.
        hintTab_ = -1;
        control_->setToolTip(designHint_);
    }
}

// Shows the control's tool tip, where StripMouseMove has put the hint of the tab under the mouse.
// Over a tab it appears 3 pixels in from the left edge and just below the tab, elsewhere at the
// mouse. The result is true even with no text, so QTabBar does not handle the request as well.
bool TExtTabBase::StripHelpEvent(QHelpEvent* Event)
{
    const QString text = control_->toolTip();
    if (text.isEmpty()) {
        QToolTip::hideText();
        Event->ignore();
        return true;
    }
    QPoint at = Event->globalPos();
    const int item = bar_->tabAt(Event->pos());
    if (item >= 0) {
        const QRect r = bar_->tabRect(item);
        at = bar_->mapToGlobal(QPoint(r.left() + 3, r.bottom() + 1));
    }
    QToolTip::showText(at, text, bar_);
    return true;
}

bool TExtTabBase::StripPress(int Item)
{
    if (Item < 0) {
        return false;
    }
    const int page = GetPageIndexByTabIndex(TabIndexOfItem(Item));
    if (!IsPageEnabled(page)) {
        return true;   // a disabled tab swallows the click
    }
    // The result is dropped on purpose of the contract: true means handled, even if the selection
    // was refused. Returning false would let QTabBar select the tab by itself.
    SelectPage(page);
    return true;
}

bool TExtTabBase::StripAccelerator(QChar Key)
{
    // Qt's key codes for letters equal their upper-case characters, so "f" must become "F" to
    // match the mnemonic of "&File". The mnemonic carries Alt, which key() removes.
    const int wanted = Key.toUpper().unicode();
    for (int item = 0; item < bar_->count(); ++item) {
        if (!bar_->isTabVisible(item)) {
            continue;
        }
        const int page = GetPageIndexByTabIndex(TabIndexOfItem(item));
        const QKeySequence mnemonic = QKeySequence::mnemonic(PageCaption(page));
        if (mnemonic.count() > 0 && mnemonic[0].key() == wanted) {
            SelectPage(page);
            // The first shown tab with this letter takes the key, even when its selection is
            // refused; later tabs are not tried.
            return true;
        }
    }
    return false;
}

void TExtTabBase::Invalidate()
{
    // Setters may run before AttachTabs, when both pointers are still null.
    if (control_) {
        control_->update();
    }
    if (bar_) {
        bar_->update();
    }
}

void TExtTabBase::RelayoutTabs()
{
    if (bar_) {
        bar_->Relayout();
    }
    Invalidate();
}

bool HasNewCommonControls()
{
    return true;
}
