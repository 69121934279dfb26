/*
 * Builds a tab control without pages from a tab strip and an empty display widget in a box layout.
 * The strip holds captions and selection, while disabled_ holds the disabled indexes and must be
 * shifted whenever tabs are inserted or removed. User input comes back from the base class through
 * SelectPage to SetTabIndex, so it meets the same checks as a call from code.
 */
#include "controls/tabs/ExtTabControl.h"

#include "controls/tabs/ExtTabBar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

TExtTabControl::TExtTabControl(QWidget* Parent) : QWidget(Parent)
{
    auto* bar = new TExtTabBar(*this, this);
    display_ = new QWidget(this);
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The alignment keeps the strip at its own size in the corner; the stretch of 1 below gives
    // the remaining room to the display area.
    layout_->addWidget(bar, 0, Qt::AlignLeft | Qt::AlignTop);
    // The page area's frame of 4 pixels lies around the content.
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addWidget(display_);
    layout_->addLayout(inner, 1);
    // Comes last because it can call back into PageCaption and the size code, which need the strip
    // in place.
    AttachTabs(this, bar);
}

TExtTabControl::~TExtTabControl() = default;

QStringList TExtTabControl::Tabs() const
{
    QStringList list;
    for (int i = 0; i < bar_->count(); ++i) {
        list.append(bar_->tabText(i));
    }
    return list;
}

int TExtTabControl::TabCount() const
{
    return bar_->count();
}

void TExtTabControl::AddTab(const QString& Caption)
{
    InsertTab(bar_->count(), Caption);
}

void TExtTabControl::InsertTab(int Index, const QString& Caption)
{
    bar_->insertTab(Index, Caption);
    // Disabled tabs at or after the new one move up by one: with 1 and 3 disabled, inserting at 2
    // leaves 1 and 4. A second set is filled so that moved indexes do not mix with those still to
    // be read.
    QSet<int> moved;
    for (int i : std::as_const(disabled_)) {
        moved.insert(i >= Index ? i + 1 : i);
    }
    disabled_ = moved;
}

void TExtTabControl::DeleteTab(int Index)
{
    if (Index < 0 || Index >= bar_->count()) {
        return;
    }
    bar_->removeTab(Index);
    // The deleted tab drops out of the set and later ones move down: with 1, 3 and 4 disabled,
    // deleting 3 leaves 1 and 3.
    QSet<int> moved;
    for (int i : std::as_const(disabled_)) {
        if (i != Index) {
            moved.insert(i > Index ? i - 1 : i);
        }
    }
    disabled_ = moved;
}

void TExtTabControl::SetTabCaption(int Index, const QString& Caption)
{
    bar_->setTabText(Index, Caption);
}

int TExtTabControl::TabIndex() const
{
    return bar_->currentIndex();
}

void TExtTabControl::SetTabIndex(int Value)
{
    // Tested before CanChange, so OnChanging is not asked about a change that could not happen.
    if (Value == TabIndex() || Value >= TabCount() || Value < 0 || !IsTabEnabled(Value)) {
        return;
    }
    if (!CanChange()) {
        return;
    }
    bar_->setCurrentIndex(Value);
    Change();
}

// Disabling the selected tab leaves it selected; the mark affects later selections and the
// drawing.
void TExtTabControl::SetTabEnabled(int Index, bool Enabled)
{
    if (Enabled) {
        disabled_.remove(Index);
    } else {
        disabled_.insert(Index);
    }
    update();
    bar_->update();
}

int TExtTabControl::GetPageIndexByTabIndex(int TabIndex) const
{
    // Tab and page index are the same here, so the range check is the whole conversion. GetTabRect
    // relies on the exception to recognise a tab that does not exist.
    if (TabIndex < 0 || TabIndex >= TabCount()) {
        throw EExtPageInvalidCall(
            QStringLiteral("Function GetPageIndexByTabIndex of component %1 of class %2 was called with an "
                           "invalid parameter (CurrentTabIndex = %3).")
                .arg(objectName(), QString::fromLatin1(metaObject()->className()))
                .arg(TabIndex));
    }
    return TabIndex;
}

QString TExtTabControl::PageCaption(int Page) const
{
    return bar_->tabText(Page);
}

bool TExtTabControl::SelectPage(int Page)
{
    const int before = TabIndex();
    SetTabIndex(Page);
    // SetTabIndex reports nothing, so success is read from the index. Choosing the tab that is
    // already selected gives false.
    return TabIndex() != before;
}

QRect TExtTabControl::DisplayArea() const
{
    // display_ is a direct child, so its geometry is already in control coordinates.
    return display_->geometry();
}

void TExtTabControl::ApplyTabPosition()
{
    // Both tables are indexed by TabPosition and list left, right, top, bottom; they must keep the
    // order of that type's values. The strip was added to the layout first, so LeftToRight puts it
    // on the left and BottomToTop at the bottom.
    static constexpr QBoxLayout::Direction directions[] = {QBoxLayout::LeftToRight, QBoxLayout::RightToLeft,
                                                           QBoxLayout::TopToBottom, QBoxLayout::BottomToTop};
    static constexpr QTabBar::Shape shapes[] = {QTabBar::RoundedWest, QTabBar::RoundedEast, QTabBar::RoundedNorth,
                                                QTabBar::RoundedSouth};
    bar_->setShape(shapes[TabPosition()]);
    layout_->setDirection(directions[TabPosition()]);
}

void TExtTabControl::paintEvent(QPaintEvent*)
{
    // EndUpdate asks for a new paint once the last hold is released.
    if (IsUpdating()) {
        return;
    }
    QPainter painter(this);
    PaintBackground(painter);
}

void TExtTabControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The page area follows the parent's colour and the strip's font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        update();
    }
}
