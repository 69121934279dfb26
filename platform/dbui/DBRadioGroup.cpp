/*
 * Presents a field's possible values as radio buttons and writes the chosen one at once. Each
 * button asks dataLink_.Edit() before it becomes checked and then reports to chosen(), which
 * writes through OnUpdateData and Value(). A button's id in the group is its index in items_ and
 * values_, and this ties the captions, values and callbacks together.
 */
#include "DBRadioGroup.h"

#include "platform/db/Field.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A button that asks before it becomes checked: clicks, Space and the arrow
// keys all go through nextCheckState. The group also calls it on the button
// it unchecks when another one is checked; that passes unasked.
class RadioItem : public QRadioButton {
public:
    RadioItem(const QString& caption, QWidget* parent, std::function<bool()> mayChange, std::function<void()> changed)
        : QRadioButton(caption, parent), mayChange_(std::move(mayChange)), changed_(std::move(changed))
    {
    }

protected:
    void nextCheckState() override
    {
        // Asking here would start an edit for the button that is merely losing its check.
        if (isChecked()) {
            QRadioButton::nextCheckState();
            return;
        }
        if (!mayChange_()) {
            return;
        }
        QRadioButton::nextCheckState();
        changed_();
    }

private:
    std::function<bool()> mayChange_;
    std::function<void()> changed_;
};

} // namespace

TDBRadioGroup::TDBRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this))
{
    // The layout installs itself on the group box, which owns it; SetItems() adds the buttons to
    // it.
    new QVBoxLayout(this);
    dataLink_.OnDataChange = [this] { showField(); };
    dataLink_.OnUpdateData = [this] { dataLink_.Field()->SetText(Value()); };
}

void TDBRadioGroup::SetItems(const QStringList& items)
{
    // Work from a copy of the list, as removing buttons changes the group's own.
    const QList<QAbstractButton*> old = group_->buttons();
    for (QAbstractButton* b : old) {
        group_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new RadioItem(
            items_[i], this, [this] { return dataLink_.Edit(); }, [this, i] { chosen(i); });
        group_->addButton(button, i);
        layout()->addWidget(button);
    }
    // This comes last because check() needs a button for every index in items_.
    showField();
}

void TDBRadioGroup::SetValues(const QStringList& values)
{
    values_ = values;
    showField();
}

int TDBRadioGroup::ItemIndex() const
{
    // The group gives -1 when no button is checked.
    return group_->checkedId();
}

QString TDBRadioGroup::Value() const
{
    const int index = ItemIndex();
    return index >= 0 ? itemValue(index) : QString();
}

QAbstractButton* TDBRadioGroup::Button(int index) const
{
    return group_->button(index);
}

QString TDBRadioGroup::itemValue(int index) const
{
    // Values may be fewer than items, and the caption then stands in: items "Low", "High" with the
    // one value "L" give "L" and "High".
    return index < values_.size() ? values_[index] : items_.value(index);
}

void TDBRadioGroup::showField()
{
    const TField* field = dataLink_.Field();
    int index = -1;
    if (field != nullptr) {
        const QString text = field->Text();
        for (int i = 0; i < items_.size() && index < 0; ++i) {
            // Case counts here, and the first match ends the loop. A text that matches no value
            // leaves -1, which unchecks all buttons.
            if (itemValue(i) == text) {
                index = i;
            }
        }
    }
    check(index);
}

void TDBRadioGroup::check(int index)
{
    if (index >= 0) {
        // setChecked() does not pass through this button's nextCheckState(), so showing a value
        // neither asks for an edit nor writes.
        group_->button(index)->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; let go of it for a moment.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons()) {
        b->setChecked(false);
    }
    group_->setExclusive(true);
}

void TDBRadioGroup::chosen(int index)
{
    // Starting the edit showed the field's old value again.
    check(index);
    dataLink_.Modified();
    // The write reads Value() from the checked button, so check() has to come before it.
    dataLink_.UpdateRecord();
}

void TDBRadioGroup::keyPressEvent(QKeyEvent* event)
{
    // Buttons ignore Escape, so the key reaches the group box as their parent.
    if (event->key() == Qt::Key_Escape && dataLink_.IsModified()) {
        dataLink_.Reset();
        event->accept();
        return;
    }
    QGroupBox::keyPressEvent(event);
}
