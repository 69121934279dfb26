/*
 * Lays out a row of child controls, hides what does not fit and steps through the row with two
 * shift buttons. ArrangeButtons does the work on the list from CollectButtons; changes of button
 * size, panel width and shift offset all lead to it. It first sizes and measures the row, and with
 * shift buttons it places the controls in a second pass, once the row's width is known. The
 * arranging_ flag stops the resize it causes itself from starting it again. SetOptions does not
 * rearrange, so ArrangeButtons has to follow it.
 */
#include "ButtonPanel.h"

#include "controls/bars/SpeedBtn.h"

#include <QAction>
#include <QFrame>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

const QString BigButtonMenuHint = QStringLiteral("Sets the toolbar to large or standard buttons");

namespace {
constexpr int ShiftButtonWidth = 20;
constexpr int ShiftRepeat = 100;
constexpr int BevelGap = 6;
constexpr int RowMargin = 4;
// Marks a button the panel turned to glyph-over-caption for big buttons.
constexpr const char* TurnedTopProperty = "kestPanelGlyphTop";

QFrame* makeLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

TButtonPanel::TButtonPanel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Points grow with the screen's dpi: 8 points at 96 dpi are about 10.7 pixels, 7 points at 120
    // dpi about 11.7.
    bigFontSize_ = logicalDpiY() >= 100 ? 7 : 8;
    SetOptions(TopBevel | BottomBevel);
}

TButtonPanel::~TButtonPanel()
{
    // Children die after this body; nothing may arrange meanwhile.
    arranging_ = true;
}

// Makes just the parts that are missing and deletes those no longer wanted, so repeated calls with
// the same value change no part.
void TButtonPanel::SetOptions(ButtonPanelOptions Value)
{
    options_ = Value;
    // The pointer comes by reference so that a deleted bevel reads as null in the later tests.
    auto line = [this](QFrame*& bevel, bool wanted) {
        if (wanted && !bevel) {
            bevel = makeLine(this);
        } else if (!wanted && bevel) {
            delete bevel;
            bevel = nullptr;
        }
    };
    line(topBevel_, Value & TopBevel);
    line(bottomBevel_, Value & BottomBevel);
    if (topBevel_) {
        topBevel_->setGeometry(0, 0, width(), 2);
    }
    if (bottomBevel_) {
        bottomBevel_->setGeometry(0, height() - 2, width(), 2);
    }

    const bool wantShift = Value & ShiftButtons;
    // Both shift buttons are made and deleted together, so a test of leftShift_ alone answers for
    // the pair.
    if (wantShift && !leftShift_) {
        auto make = [this](SpeedBevelOptions bevel, void (TButtonPanel::*shift)()) {
            auto* b = new TSpeedBtn(this);
            b->SetStyle(x97);
            b->resize(ShiftButtonWidth, b->height());
            b->SetRepeatInterval(ShiftRepeat);
            b->SetBevelOptions(bevel);
            // Stays hidden until ArrangeButtons finds that the row needs shifting.
            b->hide();
            b->OnClick = [this, shift](TWin97Button&) { (this->*shift)(); };
            return b;
        };
        rightShift_ = make(bvoLeftBevel, &TButtonPanel::ShiftRight);
        rightShift_->setObjectName(QStringLiteral("RightShiftButton"));
        leftShift_ = make(bvoRightBevel, &TButtonPanel::ShiftLeft);
        leftShift_->setObjectName(QStringLiteral("LeftShiftButton"));
        // Arrows of the style until the window gives its own images.
        leftShift_->SetGlyph(style()->standardIcon(QStyle::SP_ArrowLeft).pixmap(16, 16));
        rightShift_->SetGlyph(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(16, 16));
        rightShift_->move(width() - ShiftButtonWidth, 0);
        leftShift_->move(0, 0);
        for (TSpeedBtn* b : {leftShift_, rightShift_}) {
            for (QFrame* bevel : {b->LeftBevel(), b->RightBevel()}) {
                if (bevel) {
                    bevel->hide();
                }
            }
        }
    } else if (!wantShift && leftShift_) {
        delete leftShift_;
        delete rightShift_;
        leftShift_ = rightShift_ = nullptr;
    }
}

void TButtonPanel::SetBigButtonMenuItem(QAction* Value)
{
    if (bigButtonMenuItem_) {
        disconnect(bigButtonMenuItem_, nullptr, this, nullptr);
    }
    bigButtonMenuItem_ = Value;
    if (Value) {
        // The click itself toggles the check mark of a checkable item.
        Value->setCheckable(true);
        Value->setStatusTip(BigButtonMenuHint);
        Value->setToolTip(BigButtonMenuHint);
        // The signal triggered comes from a click or trigger(), not from setChecked(), so setting
        // the check mark in code does not switch the panel.
        connect(Value, &QAction::triggered, this, [this](bool checked) { SetBigButtons(checked); });
    }
}

// Goes through the action, so the check mark and the panel change together by way of the
// connection; without an item nothing happens.
void TButtonPanel::BigButtonMenuClick()
{
    if (bigButtonMenuItem_) {
        bigButtonMenuItem_->trigger();
    }
}

void TButtonPanel::SetShiftButtonImages(const QList<QPixmap>& Images)
{
    // Images given before the ShiftButtons option is set are dropped, not kept for later.
    if (!leftShift_ || Images.size() < 2) {
        return;
    }
    leftShift_->SetGlyph(Images.at(0));
    rightShift_->SetGlyph(Images.at(1));
}

void TButtonPanel::SetBigButtons(bool Big)
{
    if (Big == bigButtons_) {
        return;
    }
    bigButtons_ = Big;
    if (!Big) {
        shiftOffset_ = 0;
    }
    ArrangeButtons();
}

QList<QWidget*> TButtonPanel::Buttons() const
{
    QList<QWidget*> result;
    for (const Entry& e : list_) {
        if (e.control) {
            result.append(e.control);
        }
    }
    return result;
}

// The bevels of speed buttons lie beside their buttons in the panel's coordinates, so they must be
// told apart from the controls to arrange.
bool TButtonPanel::IsOwnPart(QWidget* w) const
{
    if (w == topBevel_ || w == bottomBevel_ || w == leftShift_ || w == rightShift_) {
        return true;
    }
    const auto buttons = findChildren<TSpeedBtn*>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(buttons.begin(), buttons.end(),
                       [w](TSpeedBtn* b) { return w == b->LeftBevel() || w == b->RightBevel(); });
}

// Rebuilds the list from the direct children. ArrangeButtons calls this just while the list is
// empty, so a control added later needs a new call.
void TButtonPanel::CollectButtons()
{
    list_.clear();
    topArea_ = buttonTop_ + buttonBottomSpace_;
    QFont big(QStringLiteral("Liberation Sans"));   // the tool bars' "Arial"
    big.setPointSize(bigFontSize_);
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (IsOwnPart(w)) {
            continue;
        }
        Entry e;
        e.control = w;
        if (auto* b = qobject_cast<TSpeedBtn*>(w)) {
            b->setFont(big);
            b->SetSpacing(-2);
            // Measured with the big font set above, because big buttons take their width from it:
            // a caption of 50 pixels gives 54, which beats the minimum of 44.
            e.captionWidth = QFontMetrics(big).horizontalAdvance(b->ButtonCaption()) + 4;
        }
        list_.append(e);
    }
    // Left to right by where the controls were placed; controls placed at
    // the same position keep their creation order.
    std::stable_sort(list_.begin(), list_.end(),
                     [](const Entry& a, const Entry& b) { return a.control->x() < b.control->x(); });
    bigMinWidth_ = BigMinWidth + 4;
}

// The bevels are separate widgets and would stay on screen if the button alone were hidden.
void TButtonPanel::HideWithBevels(QWidget* w)
{
    w->hide();
    if (auto* b = qobject_cast<TSpeedBtn*>(w)) {
        for (QFrame* bevel : {b->LeftBevel(), b->RightBevel()}) {
            if (bevel) {
                bevel->hide();
            }
        }
    }
}

// Centres each bevel in its gap of 6. For a button at x 50 and 25 wide, the left bevel covers 46
// and 47, the right one 77 and 78, and the next button starts at 81.
void TButtonPanel::PlaceBevels(TSpeedBtn* button, bool showLeft)
{
    const QRect r = button->geometry();
    // isHidden() tells of an explicit hide, so this also holds before the window itself is shown.
    const bool shown = !button->isHidden();
    if (QFrame* left = button->LeftBevel()) {
        left->setGeometry(r.left() - BevelGap + 2, r.top(), 2, r.height());
        left->setVisible(shown && showLeft);
    }
    if (QFrame* right = button->RightBevel()) {
        right->setGeometry(r.right() + 1 + 2, r.top(), 2, r.height());
        right->setVisible(shown);
    }
}

void TButtonPanel::ArrangeButtons()
{
    if (arranging_) {
        return;
    }
    if (list_.isEmpty()) {
        CollectButtons();
    }
    // setFixedHeight below can send a resize event, whose handler must not reset the offset or
    // arrange again midway.
    arranging_ = true;
    topArea_ = buttonTop_ + buttonBottomSpace_;
    buttonHeight_ = bigButtons_ ? BigHeight : smallHeight_;
    // With the default spaces of 3 the panel is 3 + 25 + 3 = 31 high for small buttons and 41 for
    // big ones.
    panelHeight_ = buttonTop_ + buttonHeight_ + buttonBottomSpace_;
    if (height() != panelHeight_) {
        setFixedHeight(panelHeight_);
    }
    if (topBevel_) {
        topBevel_->setGeometry(0, 0, width(), 2);
    }
    if (bottomBevel_) {
        bottomBevel_->setGeometry(0, panelHeight_ - 2, width(), 2);
    }

    const bool shifting = leftShift_ != nullptr;
    for (int i = 0; i < list_.size() && i < shiftOffset_; ++i) {
        if (list_[i].control) {
            HideWithBevels(list_[i].control);
        }
    }

    // First pass: sizes and positions along the row.
    int x = RowMargin;
    for (int i = shiftOffset_; i < list_.size(); ++i) {
        Entry& e = list_[i];
        QWidget* w = e.control;
        if (!w) {
            continue;
        }
        auto* b = qobject_cast<TSpeedBtn*>(w);
        // The leading button gets no gap on its left, since its left bevel is hidden too.
        if (b && b->LeftBevel() && i != shiftOffset_) {
            x += BevelGap;
        }
        if (b) {
            // A big button is narrow for its caption beside the glyph: the
            // caption goes under it. A layout the window chose stays.
            if (bigButtons_) {
                if (b->Layout() == blGlyphLeft) {
                    b->SetLayout(blGlyphTop);
                    b->setProperty(TurnedTopProperty, true);
                }
                b->SetCaption(b->ButtonCaption());
            } else {
                if (b->property(TurnedTopProperty).toBool()) {
                    b->SetLayout(blGlyphLeft);
                    b->setProperty(TurnedTopProperty, QVariant());
                }
                b->SetCaption(QString());
            }
            if (!(options_ & NoButtonSizing)) {
                QSize size = b->size();
                if (bigButtons_) {
                    if (!b->HeightFixed()) {
                        // This equals buttonHeight_: for big buttons 41 - 6 = 35.
                        size.setHeight(panelHeight_ - topArea_);
                    }
                    if (!b->WidthFixed()) {
                        size.setWidth(std::max(bigMinWidth_, e.captionWidth));
                    }
                } else {
                    if (!b->HeightFixed()) {
                        size.setHeight(smallHeight_);
                    }
                    if (!b->WidthFixed()) {
                        size.setWidth(smallWidth_);
                    }
                }
                b->resize(size);
            }
        }
        // With shift buttons the place is just recorded, as the row may still have to move right
        // to make room for the left one.
        if (shifting) {
            e.x = x;
        } else {
            w->move(x, buttonTop_);
            w->show();
            if (b) {
                PlaceBevels(b, i != shiftOffset_);
            }
        }
        x += w->width();
        if (b && b->RightBevel()) {
            x += BevelGap;
        }
    }
    // Covers the entries from shiftOffset_ on, not those scrolled off to the left.
    rowWidth_ = x + RowMargin;

    if (shifting) {
        int limit = width() - RowMargin;
        int rowStart = 0;
        const int shiftHeight = panelHeight_ - topArea_;
        // The offset is tested too, because the rest of a scrolled row may fit and the way back to
        // the left must remain.
        if (rowWidth_ > width() || shiftOffset_ > 0) {
            rightShift_->setGeometry(width() - ShiftButtonWidth, buttonTop_, ShiftButtonWidth, shiftHeight);
            leftShift_->setGeometry(0, buttonTop_, ShiftButtonWidth, shiftHeight);
            rightShift_->show();
            leftShift_->show();
            // Must follow show(), since PlaceBevels hides the bevels of a hidden button.
            PlaceBevels(rightShift_, true);
            PlaceBevels(leftShift_, true);
            // In a panel 300 wide the right shift button starts at 280 and its left bevel at 276,
            // so controls must end by 274; without shift buttons the limit is 296.
            limit = rightShift_->LeftBevel()->x() - 2;
            rowStart = ShiftButtonWidth;
        } else {
            HideWithBevels(rightShift_);
            HideWithBevels(leftShift_);
        }

        // Second pass: place what fits before the limit.
        bool first = true;
        for (int i = shiftOffset_; i < list_.size(); ++i) {
            QWidget* w = list_[i].control;
            if (!w) {
                continue;
            }
            const int left = rowStart + list_[i].x;
            auto* b = qobject_cast<TSpeedBtn*>(w);
            if (b && !(options_ & NoButtonSizing) && !b->HeightFixed()) {
                b->setGeometry(left, buttonTop_, b->width(), buttonHeight_);
            } else if (b && (options_ & NoButtonSizing)) {
                b->move(left, buttonTop_);
            } else {
                // Other controls, and speed buttons of fixed height, are centred: one 21 high in a
                // panel of 31 gets y 5.
                w->move(left, (panelHeight_ - w->height()) / 2);
            }
            // Right edges do not decrease along the row, so after the first control that does not
            // fit the later ones stay hidden as well.
            const bool fits = w->x() + w->width() <= limit;
            w->setVisible(fits);
            if (b) {
                PlaceBevels(b, !first);
            }
            if (fits) {
                first = false;
            }
        }
        leftShift_->setEnabled(!FirstShown());
        rightShift_->setEnabled(!LastShown());
    }
    arranging_ = false;
}

// An empty list counts as shown, here and in LastShown, which leaves both shift buttons disabled.
bool TButtonPanel::FirstShown() const
{
    return list_.isEmpty() || (list_.first().control && !list_.first().control->isHidden());
}

bool TButtonPanel::LastShown() const
{
    return list_.isEmpty() || (list_.last().control && !list_.last().control->isHidden());
}

void TButtonPanel::ResetButtons()
{
    // Tested before the offset is touched, because a running arrangement is still reading it.
    if (arranging_) {
        return;
    }
    shiftOffset_ = 0;
    ArrangeButtons();
}

void TButtonPanel::ShiftLeft()
{
    if (!FirstShown() && shiftOffset_ > 0) {
        --shiftOffset_;
        ArrangeButtons();
    }
}

void TButtonPanel::ShiftRight()
{
    // The offset stops at the last entry: with 10 entries it reaches 9 at most.
    if (!LastShown() && shiftOffset_ < list_.size() - 1) {
        ++shiftOffset_;
        ArrangeButtons();
    }
}

void TButtonPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width changes what fits, so the row goes back to its start; a new height just moves
    // the bottom bevel.
    if (event->size().width() != event->oldSize().width()) {
        ResetButtons();
    } else if (!arranging_) {
        if (bottomBevel_) {
            bottomBevel_->setGeometry(0, height() - 2, width(), 2);
        }
    }
}
