/*
 * Fills a lookup combo with a table's keys when it gains the focus or opens its list, and empties
 * it again when the focus leaves. Gaining the focus sets HasFocus, loads the entries and then
 * places the borrowed buttons; the order matters because InfoVisible reads the state left by the
 * first two steps. Losing the focus hands the buttons back, unless a popup took it. The database
 * variant also enters itself in a shared list for as long as it lives.
 */
#include "KestComboEdit.h"

#include "controls/bars/SpeedBtn.h"
#include "data/tables/QuorTableCache.h"
#include "platform/ui/WinColors.h"

#include <QFocusEvent>
#include <QStyle>

#include <algorithm>

TKestComboEdit::TKestComboEdit(QWidget* parent) : TFlatCombo<TDBIncCombo>(parent)
{
    ButtonWidth = 16;
    DropDownOptions()->SetMaxRows(20);
    SetShowComboButton(scNever);
    SetStyle(csIncSearchEdit);
    DropDownOptions()->SetCtl3D(false);
    DropDownOptions()->SetParentFont(true);
    SetAutoSelect(false);
    SetCanBeBlank(true);
    // Acts only while the info button is placed; before that the button still sits in its own home
    // and must not be shown or hidden from here.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (infoPlaced_ && infoButton_ != nullptr) {
            infoButton_->setVisible(InfoVisible());
        }
    });
}

TKestComboEdit::~TKestComboEdit() = default;

void TKestComboEdit::SetDisplayLabel(QLabel* Value)
{
    displayLabel_ = Value;
    if (auto* label = qobject_cast<TKestLabel*>(Value)) {
        label->SetControl(this);
    }
    AlignKestLabel(displayLabel_, *this, alignLabel_);
}

void TKestComboEdit::SetAlignLabel(TKestLabelAlignOptions Value)
{
    alignLabel_ = Value;
    AlignKestLabel(displayLabel_, *this, alignLabel_);
}

void TKestComboEdit::SetTableCache(TQuorTableCache* Value)
{
    tableCache_ = Value;
    SetShowComboButton(Value != nullptr ? scFocused : scNever);
}

TSpeedBtn* TKestComboEdit::InfoButton() const
{
    // The button is held as a QWidget, so it is cast back here; the result is null once the button
    // has been destroyed.
    return qobject_cast<TSpeedBtn*>(infoButton_.data());
}

void TKestComboEdit::SetInfoButton(TSpeedBtn* Value)
{
    infoButton_ = Value;
}

void TKestComboEdit::LoadItems()
{
    if (tableCache_ == nullptr) {
        return;
    }
    ItemsLoaded = true;
    // Declared before finish, which keeps a reference to it and is destroyed first. If FillList
    // throws, it is still 0.
    int widest = 0;
    // Runs also when the cache fails, so the lower-case keys and the list
    // width always describe the entries the combo holds.
    struct Finish {
        TKestComboEdit& combo;
        const int& widest;
        ~Finish()
        {
            QStringList lower;
            for (const QString& item : combo.Items()) {
                lower.append(item.toLower());
            }
            lower.sort();
            lower.removeDuplicates();
            combo.LoadedKeys = lower;
            // With a widest key of 180 pixels and a scroll bar of 16, 204 are needed: a combo 150
            // wide gets a list of 204, one 250 wide leaves the option untouched.
            const int needed = widest + combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
            if (combo.width() < needed) {
                combo.DropDownOptions()->SetWidth(needed);
            }
        }
    } finish{*this, widest};

    // Filled apart from the combo's entries: when FillList throws, SetItems is not reached and the
    // old entries stay.
    QStringList keys;
    tableCache_->FillList(keys, 0);
    {
        // The text stays what the user typed: new entries must not reload the field.
        TRematchBlocker blocker(*this);
        SetItems(keys);
    }
    const QFontMetrics metrics(font());
    for (const QString& key : keys) {
        widest = std::max(widest, metrics.horizontalAdvance(key));
    }
}

bool TKestComboEdit::InfoVisible() const
{
    if (!HasFocus || !ItemsLoaded || text().isEmpty()) {
        return false;
    }
    // The loaded keys answer first; the table is asked only for a text that is not among them,
    // such as an inactive key.
    if (LoadedKeys.contains(text().toLower())) {
        return true;
    }
    if (tableCache_ == nullptr) {
        return false;
    }
    QString stored;
    tableCache_->GetKeyText(text(), 1, stored);
    return !stored.isEmpty();
}

void TKestComboEdit::SetEditRect()
{
    // The extra button takes room only while it is placed. With a static edge, a visible combo
    // button of 16 and an extra button of 20, the margins are 1 on the left and 36 on the right.
    const int extra = extraPlaced_ && extraButton_ != nullptr ? extraButton_->width() : 0;
    const int button = ButtonVisible() ? ButtonWidth : 0;
    const int left = HasStaticEdge() ? 1 : 0;
    setTextMargins(left, 0, button + extra, 0);
}

void TKestComboEdit::ShowDropDown(TDropDownState State)
{
    DropDownOptions()->SetColor(kest::winColor(kest::clWindow));
    LoadItems();
    if (OnDropDown) {
        OnDropDown(this, State);
    }
    // Called last, so the handler still runs before the base class acts on the new state.
    TFlatCombo<TDBIncCombo>::ShowDropDown(State);
}

void TKestComboEdit::focusInEvent(QFocusEvent* event)
{
    TFlatCombo<TDBIncCombo>::focusInEvent(event);
    HasFocus = true;
    kest::controls::ShowCursorImage(cursorImage_, *this);
    LoadItems();
    placeInfoButton();
    placeExtraButton();
}

void TKestComboEdit::placeInfoButton()
{
    QWidget* parent = parentWidget();
    if (infoButton_ == nullptr || parent == nullptr) {
        return;
    }
    // The home is noted only when the parent really changes. A second focus-in with the button
    // still placed, as after a popup, therefore keeps the first home.
    if (infoButton_->parentWidget() != parent) {
        infoHome_ = infoButton_->parentWidget();
        infoButton_->setParent(parent);
    }
    // Two thirds of the button lie over the combo's right end. For a combo at x 100, 200 wide, and
    // a button of 24, left is 300 - 16 = 284; a caption ending at 290 moves it to 300.
    const int right = x() + width();
    int left = right - infoButton_->width() / 3 * 2;
    // Never over the label's caption: then it goes right of the combo.
    if (displayLabel_ != nullptr) {
        const int captionEnd =
            displayLabel_->x() + QFontMetrics(displayLabel_->font()).horizontalAdvance(displayLabel_->text());
        if (left < captionEnd) {
            left = right;
        }
    }
    infoButton_->move(left, y() - infoButton_->height() - 1);
    infoButton_->raise();
    infoPlaced_ = true;
    infoButton_->setVisible(InfoVisible());
    infoButton_->repaint();
}

void TKestComboEdit::placeExtraButton()
{
    if (extraButton_ == nullptr) {
        return;
    }
    if (extraButton_->parentWidget() != this) {
        extraHome_ = extraButton_->parentWidget();
        extraButton_->setParent(this);
    }
    // Room for the combo button stays free at the right: an inner width of 200 and an extra button
    // of 20 give x = 200 - 20 - 16 = 164.
    const QRect inner = contentsRect();
    extraButton_->setGeometry(inner.width() - extraButton_->width() - ButtonWidth, 0, extraButton_->width(),
                              inner.height());
    // Must be set before SetEditRect, which otherwise leaves the button's width out of the margin.
    extraPlaced_ = true;
    extraButton_->show();
    SetEditRect();
}

void TKestComboEdit::releaseButtons()
{
    if (extraPlaced_ && extraButton_ != nullptr) {
        extraButton_->hide();
        extraButton_->setParent(extraHome_);
    }
    extraPlaced_ = false;
    if (infoPlaced_ && infoButton_ != nullptr) {
        infoButton_->hide();
        // Null when the button already was a child of the combo's parent; hiding it is then
        // enough.
        if (infoHome_ != nullptr) {
            infoButton_->setParent(infoHome_);
        }
    }
    infoPlaced_ = false;
    // Runs after extraPlaced_ is cleared, so the text gets the extra button's room back.
    SetEditRect();
}

void TKestComboEdit::focusOutEvent(QFocusEvent* event)
{
    // Writing the value can fail; the focus then stays here and the buttons
    // stay placed, so nothing below runs.
    TFlatCombo<TDBIncCombo>::focusOutEvent(event);
    // A popup such as a context menu takes the focus only for a while, so the buttons, the marker
    // and the entries stay.
    if (event->reason() == Qt::PopupFocusReason) {
        return;
    }
    HasFocus = false;
    releaseButtons();
    kest::controls::HideCursorImage(cursorImage_);
    if (tableCache_ != nullptr) {
        // Blocked as in LoadItems, so that emptying the entries leaves the text alone.
        TRematchBlocker blocker(*this);
        SetItems({});
    }
}

namespace {
// Built on first use, so the list exists before the first combo adds itself.
QList<TKestDBComboEdit*>& liveComboEdits()
{
    static QList<TKestDBComboEdit*> list;
    return list;
}
} // namespace

TKestDBComboEdit::TKestDBComboEdit(QWidget* parent) : TKestComboEdit(parent)
{
    liveComboEdits().append(this);
}

TKestDBComboEdit::~TKestDBComboEdit()
{
    liveComboEdits().removeOne(this);
}

// Returns the live list, not a copy: creating or destroying a combo while walking through it
// changes it under the caller.
const QList<TKestDBComboEdit*>& KestDBComboEditList()
{
    return liveComboEdits();
}

int KestDBComboEditCount()
{
    return liveComboEdits().size();
}
