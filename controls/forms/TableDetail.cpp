/*
 * Creates a caption and an editor for each display field of a data set and stacks them in a
 * content widget that scrolls. Build makes the rows from nothing, while Relayout keeps the
 * existing widgets and only measures and places them again. Both call measureLayout first, because
 * the placing methods read the row height, column position and widths it leaves in members, and
 * both move the running position top_ down as rows are placed. rows_ holds labels and added
 * buttons but no editors; an editor is reached through its label, either by the label's Control or
 * by the editor's DisplayLabel. ClearControls must empty rows_ before another Build, since Build
 * only appends.
 */
#include "TableDetail.h"

#include "CalendarForm.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/KestImage.h"
#include "controls/edits/KestLabel.h"
#include "data/gui/ControlUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBCheckBox.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace {

// Picks the edits that addFieldRow puts under the panel's event filter, for the calendar key and
// the double click.
bool isDateField(const TField& field)
{
    return field.DataType() == ftDate || field.DataType() == ftDateTime;
}

// Hides the panel for the time of a build or relayout and shows it again,
// also when an exception passes:
//     HiddenWhile hidden(*this);
//     ... place rows ...
class HiddenWhile {
public:
    // The state is taken once, here. A guard nested in another finds the widget already hidden and
    // leaves the showing to the outer one.
    explicit HiddenWhile(QWidget& w) : w_(w), wasVisible_(w.isVisible())
    {
        if (wasVisible_) {
            w_.hide();
        }
    }
    ~HiddenWhile()
    {
        if (wasVisible_) {
            w_.show();
        }
    }

private:
    QWidget& w_;
    bool wasVisible_;
};

// Sets a re-entry flag for a scope and clears it, also when an exception passes:
//     FlagWhile flag(resizing_);
//     Relayout();
class FlagWhile {
public:
    // The destructor writes false and not the former value, so two guards on the same flag must
    // not overlap: the inner one would clear it while the outer scope still runs.
    explicit FlagWhile(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagWhile() { flag_ = false; }
    FlagWhile(const FlagWhile&) = delete;
    FlagWhile& operator=(const FlagWhile&) = delete;

private:
    bool& flag_;
};

// Without a menu the editor keeps its own context menu. The menu is the connection's context
// object and the editor its sender, so the connection ends when either is destroyed and the lambda
// cannot meet a dead pointer.
void givePopup(QWidget* editor, QMenu* menu)
{
    if (menu == nullptr) {
        return;
    }
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(editor, &QWidget::customContextMenuRequested, menu,
                     [editor, menu](const QPoint& at) { menu->popup(editor->mapToGlobal(at)); });
}

} // namespace

TTableDetail::TTableDetail(QWidget* parent) : QScrollArea(parent)
{
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("TableDetailContent"));
    setWidget(content_);
    // Build and Relayout size the content widget themselves, from top_; the scroll area must not
    // stretch it.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labelFont_ = QApplication::font();
    fieldColor_ = palette().color(QPalette::Base);
    fieldTextColor_ = palette().color(QPalette::Text);
    // This width is set aside in measureLayout whether or not the vertical bar shows, so editors
    // do not change width when it appears.
    scrollBarWidth_ = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

TTableDetail::~TTableDetail()
{
    // Children go with the content widget; the cursor image belongs to the owner.
    if (cursorImage_ != nullptr && cursorImage_->parent() == content_) {
        cursorImage_->setParent(nullptr);
    }
}

void TTableDetail::SetDatasource(TDataSource* Value)
{
    datasource_ = Value;
    // The old rows are bound to the previous source, and Build would append the new ones behind
    // them.
    ClearControls();
    if (active_) {
        Build();
    }
}

void TTableDetail::SetActive(bool Value)
{
    active_ = Value;
    if (datasource_ != nullptr) {
        // Relayout returns at once when inactive, so switching off leaves existing rows where they
        // are. Switching on builds the rows if there are none and otherwise places them again.
        Relayout();
    }
}

// Each setter stores its value and places the rows again. Before a source is set Relayout does
// nothing, so an owner can set these properties in any order beforehand.
#define KEST_RELAYOUT_SETTER(Name, member, Type)                                                                  \
    void TTableDetail::Set##Name(Type Value)                                                                      \
    {                                                                                                             \
        member = Value;                                                                                           \
        Relayout();                                                                                               \
    }
KEST_RELAYOUT_SETTER(LabelFont, labelFont_, const QFont&)
KEST_RELAYOUT_SETTER(LeftMargin, leftMargin_, int)
KEST_RELAYOUT_SETTER(RightMargin, rightMargin_, int)
KEST_RELAYOUT_SETTER(TopMargin, topMargin_, int)
KEST_RELAYOUT_SETTER(BottomMargin, bottomMargin_, int)
KEST_RELAYOUT_SETTER(LabelOffset, labelOffset_, int)
KEST_RELAYOUT_SETTER(LineSpacing, lineSpacing_, int)
KEST_RELAYOUT_SETTER(FieldColor, fieldColor_, const QColor&)
KEST_RELAYOUT_SETTER(FieldTextColor, fieldTextColor_, const QColor&)
#undef KEST_RELAYOUT_SETTER

void TTableDetail::SetDisplayFields(const QStringList& Names)
{
    // Collected in a local list so that an unknown name, which throws, leaves the former list as
    // it was. Without a data set the names are kept with null fields, and getDisplayField resolves
    // them later.
    DisplayFieldList list;
    for (const QString& name : Names) {
        // FieldByName throws the data set's field-not-found error.
        list.append({name, dataSet_ != nullptr ? dataSet_->FieldByName(name) : nullptr});
    }
    // With no names and no data set the list stays empty, which Build takes as the sign to ask
    // again once it has the data set.
    if (list.isEmpty() && dataSet_ != nullptr) {
        for (int i = 0; i < dataSet_->FieldCount(); ++i) {
            TField* f = dataSet_->Fields(i);
            list.append({f->FieldName(), f});
        }
    }
    displayFields_ = list;
}

// Resolves a name at its first use and keeps the pointer in the list, so an owner may fill
// DisplayFields() with names alone. The index must be in range; an unknown name throws from
// FieldByName.
TField* TTableDetail::getDisplayField(int index)
{
    auto& entry = displayFields_[index];
    if (entry.second == nullptr && dataSet_ != nullptr) {
        entry.second = dataSet_->FieldByName(entry.first);
    }
    return entry.second;
}

void TTableDetail::measureLayout()
{
    const QFontMetrics panel(content_->font());
    rowHeight_ = panel.height() + 2;
    charWidth_ = panel.horizontalAdvance(u'W');
    memoHeight_ = 5 * rowHeight_;
    const QFontMetrics labels(labelFont_);
    labelCharWidth_ = labels.horizontalAdvance(u'W');
    // Without SizeLabels the width is measured only while it is 0, so a width given by
    // SetMaxLabelWidth is kept. SizeFields works the same way for the editors below.
    if ((options_ & SizeLabels) != 0 || maxLabelWidth_ == 0) {
        int widest = 0;
        for (int i = 0; i < displayFields_.size(); ++i) {
            const TField* f = getDisplayField(i);
            // Fields shown as check boxes carry their caption in the box, so they do not widen the
            // label column.
            if (f != nullptr && !isCheckBoxField(*f)) {
                widest = std::max(widest, labels.horizontalAdvance(f->DisplayLabel() + u'*'));
            }
        }
        maxLabelWidth_ = widest;
    }
    // The order matters: the label width gives the left edge of the editors, and that edge gives
    // the room left for them. With a label width of 100 and the default margins the edge is 4 +
    // 100 + 8 = 112; a panel 400 wide with a 16 pixel scroll bar then leaves 400 - 16 - 112 - 10 =
    // 262.
    fieldLeft_ = leftMargin_ + maxLabelWidth_ + labelOffset_;
    if ((options_ & SizeFields) != 0 || maxFieldWidth_ == 0) {
        maxFieldWidth_ = width() - scrollBarWidth_ - fieldLeft_ - rightMargin_;
    }
}

int TTableDetail::fitFieldWidth(const TField& field) const
{
    // A one-character field gets room for two. With a 'W' 9 pixels wide and a maximum of 262, a
    // display width of 1 gives 18, 10 gives 90, and 40 would give 360 and is cut to 262.
    const int chars = field.DisplayWidth() == 1 ? 2 : field.DisplayWidth();
    return std::min(chars * charWidth_, maxFieldWidth_);
}

void TTableDetail::Build()
{
    if (datasource_ == nullptr) {
        ClearControls();
        dataSet_ = nullptr;
        return;
    }
    // Read anew at each build, as the source may have been given another data set since.
    dataSet_ = datasource_->DataSet();
    if (dataSet_ == nullptr) {
        return;
    }
    HiddenWhile hidden(*this);
    top_ = topMargin_;
    if (BeforeCreate) {
        // Raised before the display list is completed and measured, so the owner can still fill
        // DisplayFields() here.
        BeforeCreate(*dataSet_);
    }
    if (displayFields_.isEmpty()) {
        SetDisplayFields({});
    }
    measureLayout();
    for (int i = 0; i < displayFields_.size(); ++i) {
        addFieldRow(*getDisplayField(i));
        // Spacing goes between rows only. Three rows of 20 with the default margins start at 4, 30
        // and 56 and end at 76; the bottom margin makes the content 80 high.
        if (i < displayFields_.size() - 1) {
            top_ += lineSpacing_;
        }
    }
    if (AfterCreate) {
        AfterCreate(*dataSet_);
    }
    top_ += bottomMargin_;
    content_->resize(viewport()->width(), top_);
}

void TTableDetail::addFieldRow(TField& field)
{
    // Only a proposal by data type: BeforeFieldCreate receives it by reference and may replace it,
    // and the widget is made from what is left in it afterwards.
    int kind = dftEdit;
    switch (field.DataType()) {
    case ftString:
        if ((options_ & UseMemoforEdit) != 0 && maxFieldWidth_ > 0) {
            const int natural = field.DisplayWidth() * charWidth_;
            // The whole-number quotient keeps a plain edit until the text needs at least twice the
            // width. With a maximum of 262 and 9 pixels a character, a display width of 40 (360)
            // gives 1 and stays an edit, while 60 (540) gives 2 and becomes a memo. The check for
            // a positive maximum above guards the division.
            if (natural > maxFieldWidth_ && natural / maxFieldWidth_ != 1) {
                kind = dftMemo;
            }
        }
        break;
    case ftSmallint:
    case ftBoolean:
        kind = dftCheckBox;
        break;
    case ftMemo:
        kind = dftMemo;
        break;
    default:
        break;
    }
    if (BeforeFieldCreate) {
        BeforeFieldCreate(field, kind, top_);
    }
    auto* label = new TKestLabel(content_);
    placeLabel(label, &field, top_);
    // The label enters rows_ before AfterFieldCreate runs, so a button added there follows its own
    // row, also in later relayouts.
    rows_.append(label);
    label->show();

    QWidget* editor = nullptr;
    switch (kind) {
    case dftMemo: {
        auto* memo = new TKestDBMemo(content_);
        memo->SetDisplayLabel(label);
        editor = memo;
        break;
    }
    case dftCheckBox: {
        auto* box = new TDBCheckBox(content_);
        // This link is how Relayout and GetRowControl get from the hidden label to the box. The
        // box takes its caption from the label, so placeLabel must have set the text by now.
        label->SetControl(box);
        label->hide();
        box->setText(u' ' + label->text());
        box->SetValueChecked(QStringLiteral("1;Yes"));
        // An empty value reads as unchecked.
        box->SetValueUnchecked(QStringLiteral("0;No;"));
        editor = box;
        break;
    }
    // The type switch above does not choose this kind; it comes only from BeforeFieldCreate.
    case dftComboEdit: {
        auto* combo = new TKestComboEdit(content_);
        label->SetControl(combo);
        combo->SetAutoDropDown(adFocused);
        combo->SetStyle(csIncSearch);
        combo->SetShowComboButton(scAlways);
        editor = combo;
        break;
    }
    default: {
        auto* edit = new TKestDBEdit(content_);
        edit->SetDisplayLabel(label);
        if (isDateField(field)) {
            edit->installEventFilter(this);
        }
        editor = edit;
        break;
    }
    }
    // Besides showing the data, the binding lets Relayout and FindFieldControl ask an editor for
    // its field later. It is made before placeEditor, which asks the control whether it is
    // read-only to choose its colour.
    if (auto* data = dynamic_cast<TDBControl*>(editor)) {
        data->SetDataSource(datasource_);
        data->SetDataField(field.FieldName());
    }
    if (kind != dftCheckBox) {
        givePopup(editor, EditorPopupMenu);
        if (auto* edit = qobject_cast<TKestDBEdit*>(editor)) {
            edit->SetCursorImage(cursorImage_);
            edit->setFrame(false);
        } else if (auto* memo = qobject_cast<TKestDBMemo*>(editor)) {
            memo->SetCursorImage(cursorImage_);
            memo->setFrameShape(QFrame::NoFrame);
        } else if (auto* combo = qobject_cast<TKestComboEdit*>(editor)) {
            combo->SetCursorImage(cursorImage_);
        }
    }
    placeEditor(editor, &field);
    editor->show();
    if (AfterFieldCreate) {
        // placeEditor has already moved top_ past the editor, so a button added at this position
        // lands below the row, and the position it advances carries on to the next one.
        AfterFieldCreate(field, editor, top_);
    }
}

QString TTableDetail::FitCaption(const QString& Caption, int Width, const QFontMetrics& Metrics)
{
    if (Metrics.horizontalAdvance(Caption) <= Width) {
        return Caption;
    }
    // At least one character goes before the dots are tried. With letters 10 wide and dots 3 wide,
    // "Customer" (80) in a width of 60 is cut until "Custo..." (59) fits. In a very narrow width
    // only the dots remain, even if they do not fit either.
    QString text = Caption.left(Caption.size() - 1);
    while (!text.isEmpty() && Metrics.horizontalAdvance(text + QStringLiteral("...")) > Width) {
        text.chop(1);
    }
    return text + QStringLiteral("...");
}

// Leaves a widget alone when its bounds already match, so a relayout that changes nothing moves
// nothing.
void TTableDetail::setBoundsIfChanged(QWidget* w, const QRect& r)
{
    if (w->geometry() != r) {
        w->setGeometry(r);
    }
}

void TTableDetail::placeLabel(TKestLabel* label, TField* field, int top)
{
    label->setParent(content_);
    label->setFont(labelFont_);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without a field the label keeps its present width and text and only moves; Relayout uses
    // this for check box and combo rows.
    QRect r(leftMargin_, top, label->width(), rowHeight_);
    if (field != nullptr) {
        r.setWidth(maxLabelWidth_);
        QString caption = field->DisplayLabel();
        if (!isCheckBoxField(*field)) {
            caption = FitCaption(caption, maxLabelWidth_, QFontMetrics(labelFont_));
        }
        label->setText(caption);
    }
    setBoundsIfChanged(label, r);
}

QColor TTableDetail::editorColor(QWidget* editor) const
{
    const auto* data = dynamic_cast<const TDBControl*>(editor);
    // Without a data set the editor counts as read-only; that test also has to stand before the
    // call on the pointer.
    const bool readOnly = (data != nullptr && data->ReadOnly()) || dataSet_ == nullptr || !dataSet_->CanModify();
    return readOnly ? palette().color(QPalette::Button) : fieldColor_;
}

// Gives each kind of editor its size at the running position and moves top_ by the height used.
// Spacing is left to the callers, Build and Relayout.
void TTableDetail::placeEditor(QWidget* editor, TField* field)
{
    editor->setParent(content_);
    QRect r(fieldLeft_, top_, editor->width(), rowHeight_);
    if (qobject_cast<TDBCheckBox*>(editor) != nullptr) {
        // Counts each character of the caption, its leading blank included, as a 'W' of the label
        // font: 7 characters at 9 pixels give 63.
        r.setWidth(int(static_cast<QCheckBox*>(editor)->text().size()) * labelCharWidth_);
    } else if (qobject_cast<TKestComboEdit*>(editor) != nullptr) {
        r.setHeight(rowHeight_ + 3);
    } else if (qobject_cast<TKestDBMemo*>(editor) != nullptr) {
        r.setWidth(maxFieldWidth_);
        // A memo field has the fixed height of five rows. A string shown as a memo gets as many
        // rows as its width fills: 540 pixels in 262 make 2.
        if (field != nullptr && field->DataType() == ftMemo) {
            r.setHeight(memoHeight_);
        } else if (field != nullptr && maxFieldWidth_ >= 1) {
            // A string the owner made a memo although it fits one line would
            // get no height at all; it keeps one row.
            r.setHeight(std::max(1, field->DisplayWidth() * charWidth_ / maxFieldWidth_) * rowHeight_);
        }
    } else if (field != nullptr) {
        r.setWidth((options_ & FixedSizedFields) != 0 ? maxFieldWidth_ : fitFieldWidth(*field));
    }
    if (qobject_cast<TDBCheckBox*>(editor) == nullptr) {
        QPalette p = editor->palette();
        p.setColor(QPalette::Base, editorColor(editor));
        editor->setPalette(p);
    }
    setBoundsIfChanged(editor, r);
    top_ += r.height();
}

void TTableDetail::placeButton(QPushButton* button, int& top)
{
    // During a build the button is added from AfterFieldCreate, before the loop has put spacing
    // after the field row, so it is added here. In a relayout the button is a row of its own and
    // the loop has already done so. Both ways give the same place: after a row ending at 24 the
    // button starts at 30.
    if (!relayouting_) {
        top += lineSpacing_;
    }
    setBoundsIfChanged(button, QRect(fieldLeft_, top, button->width(), button->height()));
    top += button->height();
}

// Top must be the running position handed to AfterFieldCreate: it is moved past the button by
// reference, and that is what pushes the following rows down.
QPushButton* TTableDetail::AddButton(const QString& Caption, int& Top)
{
    auto* button = new QPushButton(Caption, content_);
    rows_.append(button);
    button->resize(QFontMetrics(content_->font()).horizontalAdvance(Caption) + 40, rowHeight_ + 8);
    placeButton(button, Top);
    button->show();
    return button;
}

void TTableDetail::Relayout()
{
    // Without a source there is nothing to lay out (a resize must not clear).
    if (!active_ || datasource_ == nullptr) {
        return;
    }
    if (rows_.isEmpty()) {
        Build();
        return;
    }
    // Must be tested before the guard below, which hides the panel itself.
    if (!isVisible()) {
        return;
    }
    // Tells placeButton that this loop supplies the spacing.
    FlagWhile flag(relayouting_);
    HiddenWhile hidden(*this);
    measureLayout();
    top_ = topMargin_;
    for (int i = 0; i < rows_.size(); ++i) {
        // The entry is a guarded pointer: for a widget deleted elsewhere it is null, neither cast
        // matches, and only the spacing is added.
        QWidget* row = rows_.at(i);
        if (auto* label = qobject_cast<TKestLabel*>(row)) {
            QWidget* editor = label->Control();
            if (editor == nullptr) {
                // Edits and memos name their label; the label learns it only from them.
                for (QObject* child : content_->children()) {
                    auto* e = qobject_cast<TKestDBEdit*>(child);
                    auto* m = qobject_cast<TKestDBMemo*>(child);
                    if ((e && e->DisplayLabel() == label) || (m && m->DisplayLabel() == label)) {
                        editor = static_cast<QWidget*>(child);
                    }
                }
            }
            // Only edits and memos have their caption fitted to the label column again. For the
            // others placeLabel gets no field and leaves the text alone.
            const bool named = qobject_cast<TKestDBEdit*>(editor) || qobject_cast<TKestDBMemo*>(editor);
            placeLabel(label, named ? DataControlField(editor) : nullptr, top_);
            if (editor != nullptr) {
                placeEditor(editor, DataControlField(editor));
            }
        } else if (auto* button = qobject_cast<QPushButton*>(row)) {
            placeButton(button, top_);
        }
        if (i < rows_.size() - 1) {
            top_ += lineSpacing_;
        }
    }
    top_ += bottomMargin_;
    content_->resize(viewport()->width(), top_);
}

void TTableDetail::ClearControls()
{
    // Shown again as it was, with or without a source: a panel that hid
    // itself for want of a source would stay invisible once it got one.
    HiddenWhile hidden(*this);
    {
        if (cursorImage_ != nullptr && cursorImage_->parent() == content_) {
            // The loop below deletes every direct child of the content widget, and the image
            // belongs to the owner.
            cursorImage_->setParent(nullptr);
        }
        if (BeforeDelete) {
            // Raised while all controls still exist, and also when the panel has none.
            BeforeDelete(this);
        }
        const QList<QWidget*> children = content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Goes backwards so that an editor, created after its label, is deleted before the label
        // it refers to. Widgets the owner placed in Content() are deleted as well.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            delete *it;
        }
        rows_.clear();
    }
}

int TTableDetail::CountRows() const
{
    return content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty() ? 0 : GetRowCount();
}

QWidget* TTableDetail::GetRowControl(int Index) const
{
    // An index out of range yields a null pointer here and so a null result, as a button row does.
    auto* label = qobject_cast<TKestLabel*>(rows_.value(Index).data());
    if (label == nullptr) {
        return nullptr;
    }
    if (label->Control() != nullptr) {
        return label->Control();
    }
    for (QObject* child : content_->children()) {
        auto* e = qobject_cast<TKestDBEdit*>(child);
        auto* m = qobject_cast<TKestDBMemo*>(child);
        if ((e && e->DisplayLabel() == label) || (m && m->DisplayLabel() == label)) {
            return static_cast<QWidget*>(child);
        }
    }
    return nullptr;
}

QWidget* TTableDetail::FindFieldControl(const QString& FieldName) const
{
    // Searches the children and not rows_, so a data control the owner put into Content() is found
    // too.
    for (QObject* child : content_->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        const TField* f = w != nullptr ? DataControlField(w) : nullptr;
        if (f != nullptr && f->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) {
            return w;
        }
    }
    return nullptr;
}

void TTableDetail::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Placing rows hides, shows and resizes widgets, which can bring a resize event back here; the
    // flag stops that recursion, and the size test skips events that change nothing.
    if (!active_ || resizing_ || size() == lastSize_) {
        return;
    }
    // The re-entry flag must fall also when a build from here throws, or the
    // panel would never follow its size again.
    FlagWhile flag(resizing_);
    Relayout();
    // Stored only after Relayout has returned, so if it throws, the next resize event tries again
    // even at the same size.
    lastSize_ = size();
}

bool TTableDetail::eventFilter(QObject* watched, QEvent* event)
{
    // The double click is reported and then passed on, so the editor still handles it. The
    // calendar key below is consumed instead.
    if (event->type() == QEvent::MouseButtonDblClick && OnDateDblClick) {
        OnDateDblClick(qobject_cast<QWidget*>(watched));
    }
    // Only date editors are watched: Alt+Down drops their picker down.
    if (event->type() == QEvent::KeyPress && IsCalendarKey(*static_cast<QKeyEvent*>(event))) {
        ShowCalendar(qobject_cast<QWidget*>(watched));
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

TField* DataControlField(QWidget* Control)
{
    return GetControlField(Control);
}
