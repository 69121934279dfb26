#include "DlgButtonPanel.h"

#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace {
bool keepsOwnPlace(const QPushButton* button)
{
    return button->property(kest::DlgButtonTagProperty).toInt() == -1;
}

// Stops the window's painting until the end of the scope.
class PaintLock {
public:
    explicit PaintLock(QWidget* window) : window_(window), wasEnabled_(window->updatesEnabled())
    {
        window_->setUpdatesEnabled(false);
    }
    ~PaintLock() { window_->setUpdatesEnabled(wasEnabled_); }
    PaintLock(const PaintLock&) = delete;
    PaintLock& operator=(const PaintLock&) = delete;

private:
    QWidget* window_;
    bool wasEnabled_;
};
} // namespace

TDlgButtonPanel::TDlgButtonPanel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(45);
}

TDlgButtonPanel::~TDlgButtonPanel()
{
    arranging_ = true;
}

void TDlgButtonPanel::SetButtonWidth(int Value)
{
    buttonWidth_ = Value;
    ArrangeButtons();
}

void TDlgButtonPanel::SetButtonsAlign(ButtonAlignment Value)
{
    buttonsAlign_ = Value;
    ArrangeButtons();
}

void TDlgButtonPanel::SetButtonSpacer(int Value)
{
    buttonSpacer_ = Value;
    ArrangeButtons();
}

void TDlgButtonPanel::ArrangeButtons()
{
    if (arranging_) {
        return;
    }
    arranging_ = true;
    PaintLock lock(window());
    if (!collected_) {
        // Taken once, at the first arrangement that finds buttons (a panel
        // may be sized before its buttons are made). Visible means "not
        // hidden": dialogs arrange before they show.
        for (QPushButton* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            list_.append(b);
        }
        collected_ = !list_.isEmpty();
        std::stable_sort(list_.begin(), list_.end(),
                         [](const QPointer<QPushButton>& a, const QPointer<QPushButton>& b) { return a->x() < b->x(); });
        placed_ = int(std::count_if(list_.begin(), list_.end(),
                                    [](const QPointer<QPushButton>& b) { return !b->isHidden() && !keepsOwnPlace(b); }));
    }
    const int n = placed_;
    const int total = n * buttonWidth_ + (n - 1) * buttonSpacer_;
    int margin = (width() - total) / 2;
    if (buttonsAlign_ == RightButtons && margin > 9) {
        margin = 8;
    }
    int k = 0;
    for (int index = 0; index < list_.size(); ++index) {
        QPushButton* b = list_[index];
        if (!b || b->isHidden()) {
            continue;
        }
        b->setFocusPolicy(Qt::StrongFocus);
        if (keepsOwnPlace(b)) {
            b->setGeometry(b->x(), ButtonTop, b->width(), ButtonHeight);
            continue;
        }
        const int left = buttonsAlign_ == RightButtons
                             ? width() - margin - buttonWidth_ - (n - 1 - k) * (buttonSpacer_ + buttonWidth_)
                             : margin + k * (buttonSpacer_ + buttonWidth_);
        b->setGeometry(left, ButtonTop, buttonWidth_, ButtonHeight);
        ++k;
    }
    // Tab order follows the list. Qt 6.4 does not move a widget behind one
    // that is followed by an unfocusable widget or the window itself, so a
    // focusable placeholder holds the end of the chain meanwhile.
    QWidget chainEnd(this);
    chainEnd.setFocusPolicy(Qt::StrongFocus);
    QPushButton* previous = nullptr;
    for (const QPointer<QPushButton>& b : list_) {
        if (!b || b->isHidden()) {
            continue;
        }
        if (previous) {
            setTabOrder(previous, b);
        }
        previous = b;
    }
    arranging_ = false;
}

void TDlgButtonPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeButtons();
}
