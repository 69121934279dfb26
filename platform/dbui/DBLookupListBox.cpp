/*
 * Adapts the base list to write keys instead of texts. The base class keeps handling mouse, keys
 * and display, and reaches the keys through the fieldRow() and writeRow() overrides. Row numbers
 * index keys(), so texts() must be in the same order.
 */
#include "DBLookupListBox.h"

#include "LookupList.h"

#include "platform/db/Field.h"

TDBLookupListBox::TDBLookupListBox(QWidget* parent)
    : TDBListBox(parent), list_(std::make_unique<kest::dbui::LookupList>([this] { fillList(); }))
{
}

TDBLookupListBox::~TDBLookupListBox() = default;

TDataSource* TDBLookupListBox::ListSource() const
{
    return list_->DataSource();
}

void TDBLookupListBox::SetListSource(TDataSource* source)
{
    list_->SetDataSource(source);
}

QString TDBLookupListBox::KeyField() const
{
    return list_->KeyField();
}

void TDBLookupListBox::SetKeyField(const QString& name)
{
    list_->SetKeyField(name);
}

QString TDBLookupListBox::ListField() const
{
    return list_->ListField();
}

void TDBLookupListBox::SetListField(const QString& name)
{
    list_->SetListField(name);
}

QVariant TDBLookupListBox::KeyValue() const
{
    return list_->keys().value(currentRow());
}

int TDBLookupListBox::fieldRow() const
{
    const TField* field = dataLink_.Field();
    return field != nullptr ? list_->rowOf(field->Value()) : -1;
}

void TDBLookupListBox::writeRow(int row)
{
    // Row -1 gives a null value.
    dataLink_.Field()->SetValue(list_->keys().value(row));
}

void TDBLookupListBox::fillList()
{
    // The base calls writeIfChosen() only from its mouse and key handlers, so refilling the rows
    // does not count as a choice.
    clear();
    addItems(list_->texts());
    showField();
}
