#include "CustomIncCombo.h"

#include "DropDownOptions.h"
#include "platform/ui/WinColors.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

namespace {

// The keys an open list takes to move its choice.
bool walksList(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

QChar asciiUpper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

QString asciiCase(const QString& s, TEditCharCase cc)
{
    if (cc == ecNormal) {
        return s;
    }
    QString r = s;
    for (QChar& c : r) {
        if (cc == ecUpperCase && c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - 32);
        } else if (cc == ecLowerCase && c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + 32);
        }
    }
    return r;
}

} // namespace

bool MatchPrefix(const QString& S, const QString& M, int& Length, bool Whole, bool CaseSensitive)
{
    const int n = std::min(S.size(), M.size());
    Length = 0;
    while (Length < n) {
        const QChar a = CaseSensitive ? S[Length] : asciiUpper(S[Length]);
        const QChar b = CaseSensitive ? M[Length] : asciiUpper(M[Length]);
        if (a != b) {
            break;
        }
        ++Length;
    }
    return Length > 0 && Length == S.size() && (!Whole || Length == M.size());
}

TCustomIncCombo::TCustomIncCombo(QWidget* parent)
    : QLineEdit(parent),
      color_(kest::winColor(kest::clWindow)),
      fontColor_(kest::winColor(kest::clWindowText))
{
    ButtonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setMouseTracking(true);
    connect(this, &QLineEdit::textChanged, this, [this] { nativeChanged(); });
    SetEditRect();
}

TCustomIncCombo::~TCustomIncCombo() = default;

void TCustomIncCombo::SetReadOnly(bool v)
{
    if (v) {
        CloseUp();
    }
    readOnly_ = v;
    SetEditRect();
    update();
}

void TCustomIncCombo::SetShowComboButton(TShowComboButton v)
{
    showComboButton_ = v;
    SetEditRect();
    update();
}

void TCustomIncCombo::SetshowDisabled(bool v)
{
    showDisabled_ = v;
    update();
}

void TCustomIncCombo::SetMaxLength(int v)
{
    // Only typing is limited (by the search step): a completion may be
    // longer, and QLineEdit's own limit would cut it.
    maxLength_ = v;
}

void TCustomIncCombo::SetColor(const QColor& c)
{
    color_ = c;
    if (TDropDownOptions* o = GetDropDownOptions()) {
        o->ComboColorChanged();
    }
    update();
}

void TCustomIncCombo::SetFontColor(const QColor& c)
{
    fontColor_ = c;
    update();
}

void TCustomIncCombo::SetCtl3D(bool v)
{
    ctl3D_ = v;
    if (TDropDownOptions* o = GetDropDownOptions()) {
        o->ComboCtl3DChanged();
    }
    update();
}

bool TCustomIncCombo::DroppedDown() const
{
    QWidget* d = GetDropDownControl();
    return d && d->isVisible();
}

bool TCustomIncCombo::ButtonVisible() const
{
    // A read-only combo looks like the read-only fields around it: it has
    // no list to offer, so no button either.
    return !readOnly_ && (showComboButton_ == scAlways || (showComboButton_ == scFocused && hasFocus()));
}

QRect TCustomIncCombo::ButtonRect() const
{
    const QRect r = rect();
    return {r.right() + 1 - ButtonWidth, r.top(), ButtonWidth, r.height()};
}

QAbstractItemView* TCustomIncCombo::ParentGrid() const
{
    QWidget* p = parentWidget();
    if (!p) {
        return nullptr;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(p)) {
        return view;
    }
    // Floating over the cells means sitting on the view's viewport.
    auto* view = qobject_cast<QAbstractItemView*>(p->parentWidget());
    return view && view->viewport() == p ? view : nullptr;
}

bool TCustomIncCombo::EditCanModify() const
{
    if (readOnly_) {
        return false;
    }
    if (QAbstractItemView* grid = ParentGrid()) {
        const QVariant gridReadOnly = grid->property("ReadOnly");
        if (gridReadOnly.isValid() && gridReadOnly.toBool()) {
            return false;
        }
        return grid->editTriggers() != QAbstractItemView::NoEditTriggers;
    }
    return true;
}

int TCustomIncCombo::GetDropDownWidth() const
{
    return width();
}

int TCustomIncCombo::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TCustomIncCombo::setTextQuietly(const QString& Text)
{
    TRematchBlocker block(*this);
    setText(Text);
}

// ---- matching -------------------------------------------------------------

void TCustomIncCombo::FindBestMatch(bool)
{
}

bool TCustomIncCombo::CompleteText()
{
    int l = 0;
    if (!MatchPrefix(SearchText, MatchText, l, false, false)) {
        return false;
    }
    setText(MatchText);
    // The completed part is selected and the caret stays after what was
    // typed, so the next character replaces the completion.
    setSelection(MatchText.size(), l - MatchText.size());
    return true;
}

void TCustomIncCombo::SaveText()
{
    SavedText = text();
    RematchEnabled = true;
    Matched = true;
    SearchText = text();
    MatchText.clear();
}

void TCustomIncCombo::RestoreText()
{
    setText(SavedText);
}

void TCustomIncCombo::GetDisplayText(bool, QString& Text) const
{
    Text = text();
}

void TCustomIncCombo::DoChange()
{
    if (OnChange) {
        OnChange(this);
    }
}

void TCustomIncCombo::SyncText(bool FromValue)
{
    if (RematchEnabled) {
        TRematchBlocker block(*this);
        Rematch(FromValue);
    }
}

void TCustomIncCombo::Rematch(bool FromValue)
{
    SearchText = text();
    FindBestMatch(FromValue || style_ == csIncSearch);
    int l = 0;
    Matched = MatchPrefix(SearchText, MatchText, l, true, false);
    if (!Matched && style_ == csIncSearch && !MatchText.isEmpty() && !FromValue) {
        // A pasted or assigned text that is no entry becomes the closest entry.
        Matched = true;
        setText(MatchText);
        selectAll();
    }
}

void TCustomIncCombo::nativeChanged()
{
    if (!RematchEnabled) {
        return;
    }
    TRematchBlocker block(*this);
    Rematch(false);
    DoChange();
}

// ---- keyboard ------------------------------------------------------------

bool TCustomIncCombo::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            if (QAbstractItemView* grid = ParentGrid()) {
                // On a grid Tab belongs to the grid: it moves to the next cell.
                grid->setFocus(Qt::TabFocusReason);
                QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text());
                QCoreApplication::sendEvent(grid, &copy);
                return true;
            }
        }
    } else if (e->type() == QEvent::ShortcutOverride && DroppedDown()) {
        // While the list is open its keys are the combo's: the window's own
        // Esc (Cancel of the record), Page Up and Page Down (the prior and
        // next record) would otherwise run first and leave the list open.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || walksList(key)) {
            e->accept();
            return true;
        }
    } else if (e->type() == QEvent::ToolTip && !(showHint_ || parentShowHint_)) {
        return true;
    }
    return QLineEdit::event(e);
}

bool TCustomIncCombo::KeyDown(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Insert && style_ == csIncSearch) {
        return true;
    }
    if (key == Qt::Key_Backspace && style_ == csIncSearch) {
        return true;
    }
    if (key == Qt::Key_Delete && style_ == csIncSearch) {
        const bool wholeSelected = !text().isEmpty() && selectedText().size() == text().size();
        if (!(canBeBlank_ && wholeSelected)) {
            return true;
        }
    }
    return !EditCanModify();
}

void TCustomIncCombo::keyPressEvent(QKeyEvent* e)
{
    handleKey(e);
    // What the user types while the list is open is kept by an Esc that
    // closes the list; only the list's own walking is taken back.
    if (DroppedDown() && !walksList(e->key())) {
        dropText_ = text();
    }
}

void TCustomIncCombo::handleKey(QKeyEvent* e)
{
    const bool suppressed = KeyDown(e);
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (DroppedDown()) {
            CloseUp();
            e->accept();
        } else {
            // Left to the window, so its default button acts.
            e->ignore();
        }
        return;
    }
    if (key == Qt::Key_Escape) {
        if (DroppedDown()) {
            CancelDropDown();
            e->accept();
            return;
        }
        const QString shown = text();
        RestoreText();
        if (text() == shown) {
            // Nothing typed to take back: Esc is the window's, so a dialog's
            // Cancel answers it.
            e->ignore();
            return;
        }
        selectAll();
        e->accept();
        return;
    }
    const QString t = e->text();
    const bool isChar = t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() != 127
                        && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (key == Qt::Key_Backspace || isChar) {
        if (searchStep(e, key == Qt::Key_Backspace) == StepResult::ToEdit) {
            if (isChar && charCase_ != ecNormal) {
                insert(asciiCase(t, charCase_));
            } else {
                QLineEdit::keyPressEvent(e);
            }
        }
        e->accept();
        return;
    }
    if (suppressed) {
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        SearchText.clear();
    }
    QLineEdit::keyPressEvent(e);
}

TCustomIncCombo::StepResult TCustomIncCombo::searchStep(QKeyEvent* e, bool backspace)
{
    if (!EditCanModify()) {
        return StepResult::Consumed;
    }
    if (!RematchEnabled) {
        return StepResult::ToEdit;
    }
    if (backspace && style_ == csIncSearchEdit) {
        return StepResult::ToEdit;
    }
    if (backspace) {
        const int start = selStart();
        if (start > 0) {
            setCursorPosition(start - 1);
        } else if (canBeBlank_) {
            DoChange();
            return StepResult::ToEdit;
        }
    }
    const QString current = text();
    int start = selStart();
    QString kept;
    if (style_ == csIncSearch) {
        if (start == 0) {
            // Anchored at the end, so the caret stands at the start.
            setSelection(current.size(), -current.size());
        }
        kept = current.left(start);
    } else {
        kept = current;
        kept.remove(start, hasSelectedText() ? selectedText().size() : 0);
    }

    {
        TRematchBlocker block(*this);
        SearchText = kept;
        if (!backspace) {
            SearchText.insert(start, e->text());
        }
        SearchText = asciiCase(SearchText, charCase_);
        if (maxLength_ != 0 && SearchText.size() > maxLength_) {
            return StepResult::Consumed;
        }
        FindBestMatch(true);
        if (autoDropDown_ == adChanged) {
            DropDown(ddTyped);
        }
        Matched = CompleteText();
        if (Matched) {
            DoChange();
            return StepResult::Consumed;
        }
        if (style_ == csIncSearch) {
            // No entry begins with what was typed: the character is refused
            // and the list shows the current text's entry again.
            Matched = true;
            SearchText = text();
            FindBestMatch(true);
            return StepResult::Consumed;
        }
    }
    // Free text: the edit takes the character, and its change notice
    // matches the new text again.
    return StepResult::ToEdit;
}

// ---- focus ---------------------------------------------------------------

void TCustomIncCombo::focusInEvent(QFocusEvent* e)
{
    focusedByClick_ = e->reason() == Qt::MouseFocusReason;
    SaveText();
    SyncText(true);
    // The list opens as the user moves into the combo, not when its window
    // only becomes active again (a question box answered, another window
    // left): a list opening by itself there would take the next click as a
    // choice.
    if (autoDropDown_ == adFocused && e->reason() != Qt::ActiveWindowFocusReason) {
        DropDown(ddFocused);
    }
    QLineEdit::focusInEvent(e);
    if (autoSelect_) {
        selectAll();
    } else if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason
               || e->reason() == Qt::ShortcutFocusReason) {
        // QLineEdit selects everything when tabbed into; AutoSelect says not
        // to. The caret stands at the start, as in an edit whose text was
        // just loaded, so that typed letters look the list up afresh rather
        // than being added to the end of the shown entry.
        deselect();
        setCursorPosition(0);
    }
    SetEditRect();
    update();
    if (OnEnter) {
        OnEnter(this);
    }
}

void TCustomIncCombo::focusOutEvent(QFocusEvent* e)
{
    CloseUp();
    SetEditRect();
    QLineEdit::focusOutEvent(e);
    if (OnExit) {
        OnExit(this);
    }
    if (ParentGrid()) {
        hide();
    } else {
        update();
    }
}

// ---- drop-down -----------------------------------------------------------

void TCustomIncCombo::DropDown(TDropDownState State)
{
    // The list of a read-only combo would offer choices that it refuses:
    // the field is only shown (focus, a click and the keys open nothing).
    if (readOnly_) {
        return;
    }
    if (!GetDropDownControl()) {
        CreateDropDown();
    }
    QWidget* d = GetDropDownControl();
    if (d && !d->isVisible()) {
        if (OnDropDown) {
            OnDropDown(this, State);
        }
        savedShowHint_ = showHint_;
        savedParentShowHint_ = parentShowHint_;
        showHint_ = false;
        parentShowHint_ = false;
    }
    const bool opening = !DroppedDown();
    ShowDropDown(State);
    if (opening && DroppedDown()) {
        dropText_ = text();
    }
}

void TCustomIncCombo::CancelDropDown()
{
    if (!DroppedDown()) {
        return;
    }
    CloseUp();
    if (text() != dropText_) {
        // As a user change, so a data-aware combo's field follows it back.
        setText(dropText_);
        selectAll();
    }
}

void TCustomIncCombo::CloseUp()
{
    if (DroppedDown()) {
        if (OnCloseUp) {
            OnCloseUp(this);
        }
        HideDropDown();
    }
}

void TCustomIncCombo::HideDropDown()
{
    if (QWidget* d = GetDropDownControl()) {
        d->hide();
    }
    qApp->removeEventFilter(this);
    Rows = 0;
    showHint_ = savedShowHint_;
    parentShowHint_ = savedParentShowHint_;
}

void TCustomIncCombo::ShowDropDown(TDropDownState)
{
    QWidget* d = GetDropDownControl();
    TDropDownOptions* o = GetDropDownOptions();
    if (!d || !o || d->isVisible()) {
        return;
    }
    o->ApplyOptions();
    const QRect combo(mapToGlobal(QPoint(0, 0)), size());
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    d->move(PlaceDropDown(combo, d->size(), area, o->AlignHorizontally(), o->AlignVertically()));
    d->show();
    d->raise();
    // A click anywhere else, or leaving the window, cancels the list even
    // where it does not move the focus.
    qApp->installEventFilter(this);
    setFocus(Qt::OtherFocusReason);
}

bool TCustomIncCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (!DroppedDown()) {
        return false;
    }
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* d = GetDropDownControl();
        if (w && w != this && !isAncestorOf(w) && w != d && !d->isAncestorOf(w)) {
            CloseUp();
        }
    } else if (t == QEvent::WindowDeactivate && watched == window()) {
        CloseUp();
    }
    return false;
}

// ---- painting --------------------------------------------------------------

void TCustomIncCombo::SetEditRect()
{
    // Qt draws the text; it only needs to keep clear of the button.
    setTextMargins(0, 0, ButtonVisible() ? ButtonWidth : 0, 0);
}

void TCustomIncCombo::SetColors()
{
    brushColor_ = color_;
    textColor_ = fontColor_;
    if (showDisabled_) {
        if (!isEnabled()) {
            brushColor_ = kest::winColor(kest::clBtnFace);
            textColor_ = kest::winColor(kest::clBtnShadow);
        } else if (readOnly_ && !ParentGrid()) {
            brushColor_ = kest::winColor(kest::clBtnFace);
        }
    }
}

void TCustomIncCombo::SetGridColors()
{
    if (ParentGrid() && !hasFocus()) {
        // Unfocused on a grid it looks like the grid's selected cell.
        brushColor_ = kest::winColor(kest::clHighlight);
        textColor_ = kest::winColor(kest::clHighlightText);
    } else {
        SetColors();
    }
}

void TCustomIncCombo::applyColors()
{
    SetGridColors();
    QPalette p = palette();
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    bool changed = false;
    for (QPalette::ColorGroup g : groups) {
        if (p.color(g, QPalette::Base) != brushColor_ || p.color(g, QPalette::Text) != textColor_) {
            p.setColor(g, QPalette::Base, brushColor_);
            p.setColor(g, QPalette::Text, textColor_);
            changed = true;
        }
    }
    if (changed) {
        setPalette(p);
    }
}

void TCustomIncCombo::PaintButton(QPainter& Painter)
{
    if (!ButtonVisible()) {
        return;
    }
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = ButtonRect();
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (ButtonPressed) {
        opt.state |= QStyle::State_Sunken;
        opt.features |= QStyleOptionButton::Flat;
    } else {
        opt.state |= QStyle::State_Raised;
    }
    if (!CanDropDown() || !isEnabled()) {
        opt.state &= ~QStyle::State_Enabled;
    }
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &Painter, this);
    QStyleOption arrow = opt;
    const int inset = ButtonWidth / 4;
    arrow.rect = opt.rect.adjusted(inset, inset, -inset, -inset);
    if (ButtonPressed) {
        arrow.rect.translate(1, 1);
    }
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &Painter, this);
}

void TCustomIncCombo::paintEvent(QPaintEvent* e)
{
    applyColors();
    QLineEdit::paintEvent(e);
    QPainter p(this);
    PaintButton(p);
    if (ParentGrid() && !hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(0, 0, ButtonVisible() ? -ButtonWidth : 0, 0);
        focus.backgroundColor = brushColor_;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TCustomIncCombo::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    SetEditRect();
    update();
}

void TCustomIncCombo::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        if (TDropDownOptions* o = GetDropDownOptions()) {
            o->ComboFontChanged();
        }
    }
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange) {
        update();
    }
}

// ---- mouse ---------------------------------------------------------------

bool TCustomIncCombo::TrackButton(int X, int Y)
{
    if (!ButtonVisible()) {
        return ButtonPressed;
    }
    const bool pressed = ButtonRect().contains(X, Y);
    if (pressed != ButtonPressed) {
        ButtonPressed = pressed;
        update();
    }
    return ButtonPressed;
}

void TCustomIncCombo::StopButtonTracking()
{
    if (Tracking) {
        TrackButton(-1, -1);
        Tracking = false;
    }
}

void TCustomIncCombo::mousePressEvent(QMouseEvent* e)
{
    // Qt gives the focus before the press arrives; a click that brought the
    // focus must not count as a click into a focused control.
    const bool hadFocus = hasFocus() && !focusedByClick_;
    focusedByClick_ = false;
    // A button shown only with the focus was not there when this click came.
    const bool buttonShown =
        !readOnly_ && (showComboButton_ == scAlways || (showComboButton_ == scFocused && hadFocus));
    if (e->button() == Qt::LeftButton && buttonShown
        && TrackButton(e->position().toPoint().x(), e->position().toPoint().y())) {
        setFocus(Qt::MouseFocusReason);
        focusedByClick_ = false;
        if (hasFocus()) {
            Tracking = true;
        }
        // Only a list open before this click closes: a list the click's own
        // focus dropped down (AutoDropDown adFocused) stays open.
        if (hadFocus && DroppedDown()) {
            CloseUp();
        } else if (!DroppedDown()) {
            DropDown(ddRequested);
        }
        return;
    }
    QLineEdit::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) {
        return;
    }
    if (hadFocus) {
        if (DroppedDown()) {
            CloseUp();
        } else {
            DropDown(ddRequested);
        }
    } else if (autoSelect_) {
        selectAll();
    }
}

void TCustomIncCombo::forwardToDropDown(QMouseEvent* e)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(GetDropDownControl());
    QWidget* target = area ? area->viewport() : GetDropDownControl();
    if (!target) {
        return;
    }
    const QPointF global = e->globalPosition();
    QMouseEvent copy(e->type(), target->mapFromGlobal(global), global, e->button(), e->buttons(), e->modifiers());
    QCoreApplication::sendEvent(target, &copy);
}

void TCustomIncCombo::mouseMoveEvent(QMouseEvent* e)
{
    if (forwarding_) {
        forwardToDropDown(e);
        return;
    }
    if (Tracking) {
        TrackButton(e->position().toPoint().x(), e->position().toPoint().y());
        auto* area = qobject_cast<QAbstractScrollArea*>(GetDropDownControl());
        QWidget* target = area ? area->viewport() : GetDropDownControl();
        if (DroppedDown() && target && target->rect().contains(target->mapFromGlobal(e->globalPosition()).toPoint())) {
            // Pressed on the button and dragged into the list: the list
            // takes over as if pressed there, and gets the rest of the drag.
            StopButtonTracking();
            forwarding_ = true;
            QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(e->globalPosition()),
                              e->globalPosition(), Qt::LeftButton, Qt::LeftButton, e->modifiers());
            QCoreApplication::sendEvent(target, &press);
        }
        return;
    }
    const bool overButton = ButtonVisible() && ButtonRect().contains(e->position().toPoint());
    setCursor(overButton ? QCursor(buttonCursor_) : QCursor(Qt::IBeamCursor));
    QLineEdit::mouseMoveEvent(e);
}

void TCustomIncCombo::mouseReleaseEvent(QMouseEvent* e)
{
    if (forwarding_ && e->button() == Qt::LeftButton) {
        forwarding_ = false;
        forwardToDropDown(e);
        return;
    }
    if (Tracking) {
        StopButtonTracking();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TCustomIncCombo::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (ButtonVisible() && ButtonRect().contains(e->position().toPoint())) {
        return;
    }
    QLineEdit::mouseDoubleClickEvent(e);
}
