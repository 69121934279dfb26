#include "DBIncCombo.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Loading the field must neither start editing nor replace a text that is
// no entry; both settings come back however the load ends.
class LoadScope {
public:
    explicit LoadScope(TDBIncCombo& c) : c_(c), edit_(c.EditOnChange), style_(c.Style())
    {
        c_.EditOnChange = false;
        c_.SetStyle(csIncSearchEdit);
    }
    ~LoadScope()
    {
        c_.EditOnChange = edit_;
        c_.SetStyle(style_);
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    TDBIncCombo& c_;
    bool edit_;
    TComboStyle style_;
};

} // namespace

TDBIncCombo::TDBIncCombo(QWidget* parent)
    : TCustomIncListBoxCombo(parent), gridParent_(std::make_unique<TIncGridParent>(this))
{
    dataLink_.OnDataChange = [this] { dataChanged(); };
    dataLink_.OnActiveChange = [this] { activeChanged(); };
    dataLink_.OnUpdateData = [this] { updateData(); };
}

TDBIncCombo::~TDBIncCombo()
{
    gridParent_->DetachFromGrid();
    dataLink_.OnDataChange = nullptr;
    dataLink_.OnActiveChange = nullptr;
    dataLink_.OnUpdateData = nullptr;
}

void TDBIncCombo::SetDataSource(TDataSource* source)
{
    TDBControl::SetDataSource(source);
    activeChanged();
}

void TDBIncCombo::SetDataField(const QString& name)
{
    TDBControl::SetDataField(name);
    activeChanged();
}

void TDBIncCombo::SetReadOnly(bool readOnly)
{
    TDBControl::SetReadOnly(readOnly);
    TCustomIncCombo::SetReadOnly(readOnly);
}

bool TDBIncCombo::EditCanModify() const
{
    if (!TCustomIncListBoxCombo::EditCanModify()) {
        return false;
    }
    if (!Field()) {
        return true;
    }
    // Without AutoEdit a browsing record cannot be changed from here, so a
    // list click must not even try.
    return dataLink_.CanModify() && (dataLink_.Editing() || (DataSource() && DataSource()->AutoEdit()));
}

void TDBIncCombo::LoadFromField()
{
    TField* field = Field();
    const TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!field || !dataSet) {
        TCustomIncListBoxCombo::SyncText(true);
        return;
    }
    if (dataSet->State() == dsSetKey || !RematchEnabled) {
        return;
    }
    LoadScope scope(*this);
    SetMaxLength(field->DataType() == ftString ? field->Size() : 0);
    SearchText.clear();
    if (UseValues()) {
        SetValue(field->IsNull() ? QString() : field->AsString());
    } else if (text() != dataLink_.FieldText()) {
        // Setting the same text again would drop the selection under the
        // user's key when the record goes into edit mode.
        setText(dataLink_.FieldText());
    }
}

void TDBIncCombo::SyncText(bool FromValue)
{
    if (FromValue) {
        LoadFromField();
    } else {
        TCustomIncListBoxCombo::SyncText(false);
    }
}

void TDBIncCombo::dataChanged()
{
    const TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!dataSet) {
        return;
    }
    // A disabled or closed source shows no record: new items must not bring
    // back the value of the record the data set still stands on.
    if (!dataLink_.Active()) {
        activeChanged();
        return;
    }
    if (dataSet->State() != dsSetKey && RematchEnabled) {
        UserModified = false;
        CloseUp();
        LoadFromField();
    }
    if (AutoSelect() && dataSet->State() == dsBrowse && hasFocus()) {
        selectAll();
    }
}

void TDBIncCombo::activeChanged()
{
    if (Field() && dataLink_.Active()) {
        dataChanged();
    } else {
        SelectIndex(-1);
        setTextQuietly(QString());
    }
}

void TDBIncCombo::ItemsChanged()
{
    dataChanged();
}

void TDBIncCombo::reload()
{
    UserModified = false;
    const bool was = RematchEnabled;
    RematchEnabled = true;
    try {
        dataLink_.Reset();
    } catch (...) {
        RematchEnabled = was;
        throw;
    }
    RematchEnabled = was;
}

void TDBIncCombo::DoChange()
{
    TCustomIncListBoxCombo::DoChange();
    if (!Field() || !EditOnChange) {
        return;
    }
    try {
        if (!dataLink_.Edit()) {
            Abort();
        }
        dataLink_.Modified();
        UserModified = true;
    } catch (...) {
        reload();
        throw;
    }
}

void TDBIncCombo::updateData()
{
    UserModified = false;
    TField* field = Field();
    if (!field || !dataLink_.Editing()) {
        return;
    }
    try {
        if (CanBeBlank() && text().isEmpty()) {
            if (field->OnSetText) {
                field->OnSetText(*field, QString());
                LoadFromField();
            } else {
                field->Clear();
            }
            return;
        }
        if (!Matched) {
            NewItem();
        }
        const QString stored = UseValues() ? Value() : text();
        if (field->OnSetText) {
            field->OnSetText(*field, stored);
            LoadFromField();
        } else {
            field->SetAsString(stored);
        }
    } catch (...) {
        // The field refused the value (or it is no entry): its stored value
        // is shown again rather than reported.
        reload();
    }
}

void TDBIncCombo::ShowDropDown(TDropDownState State)
{
    // Opening reloads the field; what the user typed stays, with the list
    // on its best entry.
    const QString typed = text();
    TCustomIncListBoxCombo::ShowDropDown(State);
    setTextQuietly(typed);
    SearchText = typed;
    FindBestMatch(true);
    ListBox()->viewport()->update();
}

bool TDBIncCombo::ShowsOtherThanField() const
{
    TField* field = Field();
    if (field == nullptr || !dataLink_.Active()) {
        return false;
    }
    if (UseValues()) {
        return Value() != (field->IsNull() ? QString() : field->AsString());
    }
    return text() != dataLink_.FieldText();
}

bool TDBIncCombo::event(QEvent* e)
{
    // Esc on a value the user changed is the field's: it puts the stored
    // value back. Only an Esc on a field that shows its stored value is left
    // to the window, whose Cancel drops the whole record's changes.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !DroppedDown()
            && ShowsOtherThanField()) {
            e->accept();
            return true;
        }
    }
    return TCustomIncListBoxCombo::event(e);
}

void TDBIncCombo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Escape) {
        const bool choosing = DroppedDown() && kest::dbui::movesChoice(*e);
        if (Field() && EditCanModify() && (kest::dbui::changesText(*e) || choosing) && !dataLink_.Edit()) {
            // The record cannot be edited (AutoEdit off): the key would only
            // be thrown back by the change handling.
            e->accept();
            return;
        }
        TCustomIncListBoxCombo::keyPressEvent(e);
        return;
    }
    e->accept();
    if (DroppedDown()) {
        CancelDropDown();
        return;
    }
    if (!UserModified) {
        if (QAbstractItemView* grid = ParentGrid()) {
            // Nothing of ours to undo: the grid cancels its own edit.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(grid, &esc);
            grid->setFocus(Qt::OtherFocusReason);
        }
    }
    reload();
    selectAll();
}

void TDBIncCombo::focusOutEvent(QFocusEvent* e)
{
    if (e->reason() != Qt::PopupFocusReason) {
        writeOnExit(e->reason(), [this] {
            selectAll();
            QTimer::singleShot(0, this, [this] { setFocus(); });
        });
    }
    TCustomIncListBoxCombo::focusOutEvent(e);
}
