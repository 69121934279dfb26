/*
 * Shows a field's key as a text from another data set and writes the key of a chosen entry.
 * LookupList calls fillList() to rebuild the entries, and showField() then finds the row for the
 * field's value. Rows, texts() and keys() must share one order, since KeyValue() uses the current
 * index to pick the key. Popup, keys and wheel ask for Edit() first, and chosen() completes the
 * write.
 */
#include "DBLookupComboBox.h"

#include "LookupList.h"

#include "platform/db/Field.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWheelEvent>

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : QComboBox(parent), list_(std::make_unique<kest::dbui::LookupList>([this] { fillList(); }))
{
    dataLink_.OnDataChange = [this] { showField(); };
    dataLink_.OnUpdateData = [this] { dataLink_.Field()->SetValue(KeyValue()); };
    connect(this, &QComboBox::activated, this, &TDBLookupComboBox::chosen);
}

// Defined here because the header only declares LookupList, and unique_ptr needs the full type to
// delete it.
TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource* TDBLookupComboBox::ListSource() const
{
    return list_->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource* source)
{
    list_->SetDataSource(source);
}

QString TDBLookupComboBox::KeyField() const
{
    return list_->KeyField();
}

void TDBLookupComboBox::SetKeyField(const QString& name)
{
    list_->SetKeyField(name);
}

QString TDBLookupComboBox::ListField() const
{
    return list_->ListField();
}

void TDBLookupComboBox::SetListField(const QString& name)
{
    list_->SetListField(name);
}

QVariant TDBLookupComboBox::KeyValue() const
{
    // With no entry shown the index is -1, and value() then gives a null QVariant instead of
    // failing.
    return list_->keys().value(currentIndex());
}

void TDBLookupComboBox::fillList()
{
    QScopedValueRollback guard(showing_, true);
    clear();
    addItems(list_->texts());
    showField();
}

void TDBLookupComboBox::showField()
{
    QScopedValueRollback guard(showing_, true);
    const TField* field = dataLink_.Field();
    setCurrentIndex(field != nullptr ? list_->rowOf(field->Value()) : -1);
}

void TDBLookupComboBox::showPopup()
{
    // A refused edit keeps the list closed, so no entry can be picked from it.
    if (!dataLink_.Edit()) {
        return;
    }
    QComboBox::showPopup();
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    if (kest::dbui::movesChoice(*event) && !dataLink_.Edit()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBLookupComboBox::wheelEvent(QWheelEvent* event)
{
    if (!dataLink_.Edit()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TDBLookupComboBox::chosen(int index)
{
    if (showing_) {
        return;
    }
    // Every way of choosing asked for the edit first; without it the choice
    // cannot stand.
    if (!dataLink_.Editing()) {
        dataLink_.Reset();
        return;
    }
    {
        QScopedValueRollback guard(showing_, true);
        // OnUpdateData reads the key through the current index, so the chosen row must be current
        // before UpdateRecord().
        setCurrentIndex(index);
    }
    dataLink_.Modified();
    dataLink_.UpdateRecord();
    dataLink_.Reset();
}
