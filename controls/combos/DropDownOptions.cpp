/*
 * Works out where a combo's drop-down goes on the screen and keeps its look. The appearance
 * setters store an option and apply it at once if the drop-down exists, so they also work before
 * there is one; ApplyOptions puts the stored look on it later. Colour, frame and font can follow
 * the combo: setting one directly ends that, and the Combo...Changed methods copy the combo's
 * setting only while it lasts.
 */
#include "DropDownOptions.h"

#include "CustomIncCombo.h"
#include "IncCombo.h"
#include "platform/ui/WinColors.h"

#include <QFrame>

QPoint PlaceDropDown(const QRect& Combo, const QSize& DropDown, const QRect& Screen,
                     TDropDownAlignHorizontally AlignH, TDropDownAlignVertically AlignV)
{
    // Top plus height is the first row under the combo; QRect::bottom() is one less and would
    // overlap its edge.
    const int below = Combo.top() + Combo.height();
    const int above = Combo.top() - DropDown.height();
    const bool roomAbove = above >= Screen.top();
    // On a screen from 0 to 800, a combo at 700 and 20 high with a list of 150 gives below 720 and
    // above 550; 870 passes 800, so y becomes 550. With no room above, the list stays below.
    int y = below;
    if (AlignV == daTop && roomAbove) {
        y = above;
    } else if (below + DropDown.height() > Screen.top() + Screen.height() && roomAbove) {
        y = above;
    }
    const int leftAligned = Combo.left();
    const int rightAligned = Combo.left() + Combo.width() - DropDown.width();
    int x;
    if (AlignH == daLeft) {
        x = leftAligned + DropDown.width() > Screen.left() + Screen.width() ? rightAligned : leftAligned;
    } else {
        x = rightAligned > Screen.left() ? rightAligned : leftAligned;
    }
    return {x, y};
}

TDropDownOptions::TDropDownOptions(TCustomIncCombo* Combo)
    : combo_(Combo), color_(kest::winColor(kest::clWindow)), font_(Combo->font())
{
}

QWidget* TDropDownOptions::dropDown() const
{
    return combo_->GetDropDownControl();
}

void TDropDownOptions::SetColor(const QColor& c)
{
    color_ = c;
    parentColor_ = false;
    applyColor();
}

void TDropDownOptions::SetCtl3D(bool v)
{
    ctl3D_ = v;
    parentCtl3D_ = false;
    applyCtl3D();
}

void TDropDownOptions::SetCursor(Qt::CursorShape c)
{
    cursor_ = c;
    if (QWidget* d = dropDown()) {
        d->setCursor(c);
    }
}

void TDropDownOptions::SetFont(const QFont& f)
{
    font_ = f;
    parentFont_ = false;
    applyFont();
}

void TDropDownOptions::SetParentColor(bool v)
{
    parentColor_ = v;
    ComboColorChanged();
}

void TDropDownOptions::SetParentCtl3D(bool v)
{
    parentCtl3D_ = v;
    ComboCtl3DChanged();
}

void TDropDownOptions::SetParentFont(bool v)
{
    parentFont_ = v;
    ComboFontChanged();
}

void TDropDownOptions::ComboColorChanged()
{
    if (parentColor_) {
        color_ = combo_->Color();
        applyColor();
    }
}

void TDropDownOptions::ComboCtl3DChanged()
{
    if (parentCtl3D_) {
        ctl3D_ = combo_->Ctl3D();
        applyCtl3D();
    }
}

void TDropDownOptions::ComboFontChanged()
{
    if (parentFont_) {
        font_ = combo_->font();
        applyFont();
    }
}

void TDropDownOptions::SetWidth(int v)
{
    width_ = v;
    applyWidth();
}

void TDropDownOptions::applyColor()
{
    if (QWidget* d = dropDown()) {
        QPalette p = d->palette();
        p.setColor(QPalette::Base, color_);
        d->setPalette(p);
    }
}

void TDropDownOptions::applyCtl3D()
{
    if (auto* frame = qobject_cast<QFrame*>(dropDown())) {
        frame->setFrameStyle(ctl3D_ ? QFrame::StyledPanel | QFrame::Sunken : QFrame::Box | QFrame::Plain);
    }
}

void TDropDownOptions::applyFont()
{
    if (QWidget* d = dropDown()) {
        d->setFont(font_);
    }
}

void TDropDownOptions::applyWidth()
{
    QWidget* d = dropDown();
    if (!d) {
        return;
    }
    int w = width_;
    // A width of 0 asks the combo once and then keeps the answer: after a first 200 it stays 200
    // until ResetWidth. With -1 the combo is asked at each call.
    if (width_ == -1 || (width_ == 0 && appliedWidth_ == 0)) {
        w = combo_->GetDropDownWidth();
    } else if (width_ == 0) {
        w = appliedWidth_;
    }
    appliedWidth_ = w;
    d->resize(w, d->height());
}

void TDropDownOptions::ApplyOptions()
{
    if (!dropDown()) {
        return;
    }
    applyColor();
    applyCtl3D();
    SetCursor(cursor_);
    applyFont();
    // Followed settings come after the stored ones, so the combo's present colour, frame and font
    // win.
    ComboColorChanged();
    ComboCtl3DChanged();
    ComboFontChanged();
    applyWidth();
}

void TListBoxOptions::SetSorted(bool v)
{
    sorted_ = v;
    // Switching it off leaves the entries in their present order.
    if (v) {
        if (auto* list = dynamic_cast<TCustomIncListBoxCombo*>(combo_)) {
            list->SortAll();
        }
    }
}
