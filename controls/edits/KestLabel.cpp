/*
 * Ties a caption to its editor: a click on the text acts on the editor, and a long text can be
 * shortened when painted. A left button release inside the label runs Click, which works through
 * the control set by SetControl. AlignKestLabel is separate and accepts a plain QLabel.
 */
#include "KestLabel.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBCheckBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

TKestLabel::TKestLabel(QWidget* parent) : QLabel(parent) {}

void TKestLabel::SetControl(QWidget* Value)
{
    control_ = Value;
    setBuddy(Value);
}

void TKestLabel::SetShowElipsis(bool Value)
{
    showElipsis_ = Value;
    update();
}

void TKestLabel::Click()
{
    if (auto* box = qobject_cast<TDBCheckBox*>(control_.data())) {
        TField* field = box->Field();
        TDataSet* data = field != nullptr ? field->DataSet() : nullptr;
        if (data != nullptr) {
            if (data->State() != dsEdit && data->State() != dsInsert) {
                data->Edit();
            }
            // The new value comes from the box's check state, not from the field: checked writes
            // 0, and unchecked or partly checked writes 1. The record must already be in edit or
            // insert state here.
            field->SetAsInteger(box->checkState() == Qt::Checked ? 0 : 1);
        }
    }
    if (control_ != nullptr) {
        control_->setFocus(Qt::MouseFocusReason);
    }
    if (OnClick) {
        OnClick(this);
    }
}

void TKestLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Click();
    }
}

void TKestLabel::paintEvent(QPaintEvent* event)
{
    // Rich text, pictures and wrapped captions are left to the label itself.
    if (!showElipsis_ || wordWrap() || textFormat() == Qt::RichText || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // TextShowMnemonic is given both here and when drawing, so the ampersand of a shortcut is
    // neither measured nor drawn as a character.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width(), Qt::TextShowMnemonic);
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextShowMnemonic,
                          palette(), isEnabled(), shown, foregroundRole());
}

void AlignKestLabel(QLabel* Label, const QWidget& Editor, TKestLabelAlignOptions Align)
{
    if (Label == nullptr || Align == LabelAlignNone) {
        return;
    }
    QPoint pos = Label->pos();
    if (Align == LabelAlignTop) {
        pos.setY(Editor.y());
    } else {
        pos.setX(Editor.x());
        // Works in parent coordinates, so label and editor need the same parent. With the editor
        // at (100, 50) and a font height of 13, the label goes to (100, 36).
        pos.setY(Editor.y() - QFontMetrics(Label->font()).height() - 1);
    }
    if (pos != Label->pos()) {
        Label->move(pos);
    }
}
