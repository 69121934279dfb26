/*
 * Joins a combo's edit to a list window that never takes the focus. items_ and values_ run
 * parallel by index, list_ shows a copy of items_, and value_ holds the value that goes with the
 * text. Typed text reaches the list through FindBestMatch; the mouse and the arrow keys go the
 * other way, through TakeListEntry and SelectIndex, which write the text with rematching blocked.
 * Code that changes items_ must see that the list is refilled, or its rows and the indexes no
 * longer agree.
 */
#include "IncCombo.h"

#include "platform/sys/Exceptions.h"

#include <QKeyEvent>
#include <QMouseEvent>

// ---- TDropDownList ---------------------------------------------------------

TDropDownList::TDropDownList(TCustomIncListBoxCombo* Combo)
    : QListWidget(Combo), combo_(Combo)
{
    // A tool-tip window: above everything, no task-bar entry, and never
    // activated, so the combo's window keeps the focus (a tool window is
    // activated on some platforms when shown).
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The combo keeps the focus, yet the selection looks focused.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    resize(0, 0);
    hide();
}

// False when the combo's text may not be changed or there are no entries; the mouse handlers then
// do nothing.
bool TDropDownList::accepts() const
{
    return combo_->EditCanModify() && count() > 0;
}

void TDropDownList::selectAt(const QPoint& pos)
{
    const QModelIndex at = indexAt(pos);
    if (at.isValid()) {
        setCurrentRow(at.row());
    } else if (pos.y() > 0) {
        // Below the last entry of a short list: the last entry.
        combo_->SelectIndex(count() - 1);
    }
}

void TDropDownList::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !accepts()) {
        return;
    }
    selectAt(e->position().toPoint());
    combo_->TakeListEntry();
}

void TDropDownList::mouseMoveEvent(QMouseEvent* e)
{
    // Dragging moves only the highlight; the text keeps the entry taken at the press until the
    // release takes the final one.
    if ((e->buttons() & Qt::LeftButton) && accepts()) {
        const QModelIndex at = indexAt(e->position().toPoint());
        if (at.isValid()) {
            setCurrentRow(at.row());
        }
    }
}

void TDropDownList::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !accepts() || currentRow() < 0) {
        return;
    }
    combo_->TakeListEntry();
    combo_->CloseUp();
}

void TDropDownList::mouseDoubleClickEvent(QMouseEvent* e)
{
    mousePressEvent(e);
}

// ---- TCustomIncListBoxCombo ------------------------------------------------

TCustomIncListBoxCombo::TCustomIncListBoxCombo(QWidget* parent)
    : TCustomIncCombo(parent), list_(new TDropDownList(this)), options_(std::make_unique<TListBoxOptions>(this))
{
}

TCustomIncListBoxCombo::~TCustomIncListBoxCombo() = default;

QWidget* TCustomIncListBoxCombo::GetDropDownControl() const
{
    return list_;
}

void TCustomIncListBoxCombo::fillList()
{
    // The refill drops the selection without a signal. SetItems calls ItemsChanged after it, where
    // a descendant can select its value again.
    const QSignalBlocker block(list_);
    list_->clear();
    list_->addItems(items_);
}

void TCustomIncListBoxCombo::SetItems(const QStringList& items)
{
    items_ = items;
    if (options_->Sorted()) {
        SortAll();
    }
    fillList();
    ItemsChanged();
}

void TCustomIncListBoxCombo::SetValues(const QStringList& values)
{
    values_ = values;
    // A sort that SortItems skipped because the counts differed is made up for here, once there
    // are as many values as entries.
    if (options_->Sorted() && useValues_) {
        SortAll();
        fillList();
    }
    ItemsChanged();
}

void TCustomIncListBoxCombo::SetUseValues(bool v)
{
    useValues_ = v;
    if (options_->Sorted()) {
        SortAll();
        fillList();
    }
    ItemsChanged();
}

QString TCustomIncListBoxCombo::valueAt(int i) const
{
    if (!useValues_) {
        return i >= 0 && i < items_.size() ? items_[i] : QString();
    }
    return i >= 0 && i < values_.size() ? values_[i] : QString();
}

QString TCustomIncListBoxCombo::PaintCopyText(const QVariant& Value) const
{
    if (!useValues_) {
        return Value.toString();
    }
    const QString v = Value.toString();
    // Only reads the lists, so painting another row leaves the selection and value_ alone. The
    // first value equal apart from case wins; an unknown one gives an empty text.
    for (int i = 0; i < values_.size() && i < items_.size(); ++i) {
        if (values_[i].compare(v, Qt::CaseInsensitive) == 0) {
            return items_[i];
        }
    }
    return {};
}

int TCustomIncListBoxCombo::ItemIndex() const
{
    // A row can be current without being selected, so currentRow() alone could report an entry
    // that is not chosen.
    return list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
}

void TCustomIncListBoxCombo::SortItems(int L, int R)
{
    // With values in use and counts that differ, exchanges would part entries from their values,
    // so nothing is moved. An R of -1, the last index of an empty list, also ends here.
    if (L < 0 || R < 0 || (useValues_ && values_.size() != items_.size())) {
        return;
    }
    const bool withValues = values_.size() == items_.size();
    auto less = [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    };
    // Quicksort that exchanges each value along with its entry.
    while (L < R) {
        int i = L;
        int j = R;
        // A copy, since the exchanges may move the pivot's entry. For c, a, b the pivot is a: c
        // and a change places, then the next round of the outer loop sorts the right part c, b.
        // Only the left part needs a nested call.
        const QString pivot = items_[(L + R) / 2];
        while (i <= j) {
            while (less(items_[i], pivot) < 0) {
                ++i;
            }
            while (less(items_[j], pivot) > 0) {
                --j;
            }
            if (i <= j) {
                if (i != j) {
                    items_.swapItemsAt(i, j);
                    if (withValues) {
                        values_.swapItemsAt(i, j);
                    }
                }
                ++i;
                --j;
            }
        }
        if (L < j) {
            SortItems(L, j);
        }
        L = i;
    }
    // Refills only a list that already has as many rows as there are entries; with another count
    // the caller must fill it.
    if (list_->count() == items_.size()) {
        fillList();
    }
}

void TCustomIncListBoxCombo::FindBestMatch(bool Exact)
{
    if (items_.isEmpty()) {
        return;
    }
    // Takes the entry sharing the longest start with SearchText, the first one on a tie. For "ber"
    // among Bath, Bergen, Berlin the lengths are 1, 3, 3, so Bergen wins, and as all three
    // characters match it is selected. For "bex" they are 1, 2, 2: Bergen is still BestIndex and
    // MatchText, but the match is not whole.
    BestIndex = 0;
    int bestLength = 0;
    for (int i = 0; i < items_.size(); ++i) {
        int l = 0;
        MatchPrefix(SearchText, items_[i], l, false, false);
        if (l > bestLength) {
            bestLength = l;
            BestIndex = i;
        }
    }
    MatchText = items_[BestIndex];
    const bool whole = bestLength == SearchText.size();
    // A partial match leaves the selection and value_ as they were, unless Exact is set, which
    // clears both.
    if (Exact || whole) {
        list_->setCurrentRow(BestIndex);
        value_ = valueAt(BestIndex);
        if (!whole) {
            list_->setCurrentRow(-1);
            value_.clear();
        }
    }
    // An empty search counts as a whole match of length 0 and has just selected the first entry; a
    // combo that may be blank takes that back.
    if (SearchText.isEmpty() && CanBeBlank()) {
        list_->setCurrentRow(-1);
        MatchText.clear();
        value_.clear();
    }
}

// A negative index empties the text and clears value_ and Matched; an index past the end, or the
// entry already selected, changes nothing.
void TCustomIncListBoxCombo::SelectIndex(int I)
{
    if (I != -1 && I == ItemIndex()) {
        return;
    }
    if (I >= items_.size()) {
        return;
    }
    TRematchBlocker block(*this);
    if (I < 0) {
        const bool hadSelection = ItemIndex() >= 0;
        Matched = false;
        setText(QString());
        value_.clear();
        if (hadSelection) {
            list_->setCurrentRow(-1);
            // Only the event: the descendants' change handling would put
            // an entry back into the empty text.
            if (OnChange) {
                OnChange(this);
            }
        }
    } else {
        list_->setCurrentRow(I);
        Matched = true;
        setText(items_[I]);
        value_ = valueAt(I);
        DoChange();
    }
    selectAll();
}

void TCustomIncListBoxCombo::SetValue(const QString& S)
{
    int found = -1;
    // The search stops at the first match, ignoring case; without one, found stays -1 and
    // SelectIndex empties the text.
    for (int i = 0; i < items_.size() && found < 0; ++i) {
        const QString candidate = useValues_ ? valueAt(i) : items_[i];
        if (candidate.compare(S, Qt::CaseInsensitive) == 0) {
            found = i;
        }
    }
    SelectIndex(found);
    value_ = S;
}

void TCustomIncListBoxCombo::TakeListEntry()
{
    TRematchBlocker block(*this);
    Matched = true;
    if (ItemIndex() < 0) {
        SelectIndex(items_.size() - 1);
    }
    const int i = list_->currentRow();
    setText(items_.value(i));
    value_ = valueAt(i);
    DoChange();
    selectAll();
}

void TCustomIncListBoxCombo::DoChange()
{
    TCustomIncCombo::DoChange();
    // Where the style demands an entry and blank is not allowed, an emptied text turns into the
    // first entry, with its value and row.
    if (text().isEmpty() && Style() == csIncSearch && !items_.isEmpty() && !CanBeBlank()) {
        Matched = true;
        setTextQuietly(items_.first());
        value_ = useValues_ ? values_.value(0) : text();
        list_->setCurrentRow(0);
        selectAll();
    }
}

void TCustomIncListBoxCombo::NewItem()
{
    // A handler decides about unlisted text. Without one, csIncSearch refuses it by an exception,
    // which callers must catch, and csIncSearchEdit lets it stand.
    if (OnNewItem) {
        OnNewItem(this);
    } else if (Style() == csIncSearch) {
        Abort();
    }
}

void TCustomIncListBoxCombo::SyncText(bool FromValue)
{
    if (FromValue && useValues_) {
        SetValue(value_);
    } else {
        TCustomIncCombo::SyncText(FromValue);
    }
}

void TCustomIncListBoxCombo::SaveText()
{
    SavedValue = value_;
    TCustomIncCombo::SaveText();
}

void TCustomIncListBoxCombo::RestoreText()
{
    TCustomIncCombo::RestoreText();
    // Comes last, so it overrides whatever restoring the text did to value_.
    value_ = SavedValue;
}

void TCustomIncListBoxCombo::ShowDropDown(TDropDownState State)
{
    if (list_->isVisible()) {
        return;
    }
    const int maxRows = options_->MaxRows();
    // With MaxRows 7 and 3 entries Rows is 3; at 18 pixels a row and a frame of 1 the height is
    // 56. An empty list has 0 Rows but is still drawn one row high.
    Rows = maxRows == 0 ? 1 : std::min<int>(maxRows, items_.size());
    const int itemHeight = items_.isEmpty() ? list_->fontMetrics().height() : list_->sizeHintForRow(0);
    const int frame = 2 * list_->frameWidth();
    list_->resize(list_->width(), itemHeight * std::max(Rows, 1) + frame);
    SyncText(true);
    TCustomIncCombo::ShowDropDown(State);
    if (list_->currentRow() >= 0) {
        list_->scrollToItem(list_->currentItem());
    }
}

bool TCustomIncListBoxCombo::KeyDown(QKeyEvent* e)
{
    if (TCustomIncCombo::KeyDown(e)) {
        return true;
    }
    const int key = e->key();
    if ((key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        || items_.isEmpty()) {
        return false;
    }
    // The first key press only opens the list; the text moves from the second on.
    if (!DroppedDown()) {
        DropDown(ddRequested);
        return true;
    }
    const int current = ItemIndex();
    if (current < 0) {
        SelectIndex(BestIndex);
    } else {
        const int last = items_.size() - 1;
        // One row less than is visible, so a page keeps a row in view: with 7 Rows, Page Down goes
        // from 3 to 9, or to the last entry if that comes sooner.
        const int page = std::max(Rows - 1, 1);
        int next = current;
        switch (key) {
        case Qt::Key_Up:
            next = std::max(current - 1, 0);
            break;
        case Qt::Key_Down:
            next = std::min(current + 1, last);
            break;
        case Qt::Key_PageUp:
            next = std::max(current - page, 0);
            break;
        default:
            next = std::min(current + page, last);
            break;
        }
        SelectIndex(next);
        list_->scrollToItem(list_->item(next));
    }
    // Needed at either end of the list, where SelectIndex gets the selected row again and returns
    // before setting Matched.
    Matched = true;
    selectAll();
    return true;
}

void TCustomIncListBoxCombo::resizeEvent(QResizeEvent* e)
{
    TCustomIncCombo::resizeEvent(e);
    // Setting the same width again after the reset makes a default width be measured anew from the
    // resized combo; a fixed width is just reapplied.
    options_->ResetWidth();
    options_->SetWidth(options_->Width());
}

// ---- TIncCombo -------------------------------------------------------------

TIncCombo::TIncCombo(QWidget* parent) : TCustomIncListBoxCombo(parent)
{
}

void TIncCombo::focusOutEvent(QFocusEvent* e)
{
    // A blank text of a combo that may be blank is a value, not a new item.
    // A context menu takes the focus only for a moment: not a leave.
    const bool leaving = e->reason() != Qt::PopupFocusReason;
    if (leaving && !Matched && !(CanBeBlank() && text().isEmpty())) {
        try {
            NewItem();
        } catch (...) {
            // Swallows the refusal, as an exception must not leave a Qt event handler, and goes
            // back to the text saved on entry.
            RestoreText();
        }
    }
    TCustomIncListBoxCombo::focusOutEvent(e);
}
