/*
 * Joins Qt's tab widget to the shared tab drawing base: the overrides answer the base's questions
 * about pages, captions and geometry from the widget's own state. Page changes made by SelectPage,
 * and so by the keyboard, go through SetActivePage, which asks CanChange before the switch and
 * calls Change after it. Hidden tabs make page and tab indexes differ, and two methods convert
 * between them.
 */
#include "controls/tabs/ExtPageControl.h"

#include "controls/tabs/ExtTabBar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>

TExtPageControl::TExtPageControl(QWidget* Parent) : QTabWidget(Parent)
{
    auto* bar = new TExtTabBar(*this, this);
    // Qt wants a custom tab bar installed before the first page is added, hence in the
    // constructor.
    setTabBar(bar);
    AttachTabs(this, bar);
}

TExtPageControl::~TExtPageControl() = default;

void TExtPageControl::SetActivePage(QWidget* Value)
{
    const int page = Value ? indexOf(Value) : -1;
    if (page < 0 || Value == currentWidget() || !isTabEnabled(page)) {
        return;
    }
    // Asked last, so no question is put for a change that would be refused anyway.
    if (!CanChange()) {
        return;
    }
    setCurrentIndex(page);
    Change();
}

int TExtPageControl::PageTabIndex(int Page) const
{
    if (Page < 0 || Page >= count() || !isTabVisible(Page)) {
        return -1;
    }
    // Counts the shown tabs before the page: with page 1 of four hidden, pages 0, 2 and 3 have
    // tabs 0, 1 and 2.
    int tab = 0;
    for (int i = 0; i < Page; ++i) {
        if (isTabVisible(i)) {
            ++tab;
        }
    }
    return tab;
}

void TExtPageControl::SetTabCaption(int Index, const QString& Caption)
{
    if (tabText(Index) != Caption) {
        setTabText(Index, Caption);
    }
}

int TExtPageControl::GetPageIndexByTabIndex(int TabIndex) const
{
    // Hidden tabs only lower a page's tab index, never raise it, so no page before TabIndex can
    // match and the search starts there.
    for (int page = std::max(TabIndex, 0); page < count(); ++page) {
        if (PageTabIndex(page) == TabIndex) {
            return page;
        }
    }
    throw EExtPageInvalidCall(
        QStringLiteral("Function GetPageIndexByTabIndex of component %1 of class %2 was called with an invalid "
                       "parameter (CurrentTabIndex = %3).")
            .arg(objectName(), QString::fromLatin1(metaObject()->className()))
            .arg(TabIndex));
}

int TExtPageControl::TabIndexOfItem(int Item) const
{
    return PageTabIndex(Item);
}

QString TExtPageControl::PageCaption(int Page) const
{
    return tabText(Page);
}

bool TExtPageControl::IsPageEnabled(int Page) const
{
    return isTabEnabled(Page);
}

bool TExtPageControl::SelectPage(int Page)
{
    QWidget* before = currentWidget();
    SetActivePage(widget(Page));
    // SetActivePage returns nothing, so a refusal shows only in the current page staying the same.
    return currentWidget() != before;
}

QRect TExtPageControl::DisplayArea() const
{
    // Direct children only, so a stacked widget inside one of the pages is not taken for the page
    // area.
    const auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return stack ? stack->geometry() : rect();
}

int TExtPageControl::CurrentPage() const
{
    return currentIndex();
}

void TExtPageControl::ApplyTabPosition()
{
    // Indexed by the value of the base's position, so the order here must match that enumeration.
    static constexpr QTabWidget::TabPosition sides[] = {QTabWidget::West, QTabWidget::East, QTabWidget::North,
                                                       QTabWidget::South};
    setTabPosition(sides[TExtTabBase::TabPosition()]);
}

void TExtPageControl::paintEvent(QPaintEvent*)
{
    if (IsUpdating()) {
        return;
    }
    QPainter painter(this);
    PaintBackground(painter);
}

void TExtPageControl::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab and Ctrl+Page Up/Down move through the enabled pages, asking
    // OnChanging first.
    const int key = event->key();
    const bool pageKey = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp
                         || key == Qt::Key_PageDown;
    if (pageKey && count() > 1 && (event->modifiers() & Qt::ControlModifier)) {
        const bool back = key == Qt::Key_Backtab || key == Qt::Key_PageUp
                          || (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
        const int step = back ? -1 : 1;
        for (int n = 1; n < count(); ++n) {
            // Adding count() keeps the sum from going negative: back from page 0 of 4 gives (0 - 1
            // + 4) % 4 = 3. The loop covers every page but the current one.
            const int page = (currentIndex() + step * n + count()) % count();
            if (isTabEnabled(page) && isTabVisible(page)) {
                SelectPage(page);
                // Stops at the first page that can be shown, even if the change to it is refused.
                break;
            }
        }
        // The key is used up even when no other page qualifies.
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

void TExtPageControl::changeEvent(QEvent* event)
{
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        update();
    }
}
