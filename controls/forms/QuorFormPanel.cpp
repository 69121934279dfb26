#include "QuorFormPanel.h"

#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBCheckBox.h"

#include <QSet>

namespace {

template <class T>
void freeAll(QList<QPointer<T>>& list)
{
    for (const QPointer<T>& item : std::as_const(list)) {
        delete item.data();
    }
    list.clear();
}

} // namespace

TQuorFormPanel::TQuorFormPanel(QWidget* parent) : QFrame(parent) {}

TQuorFormPanel::~TQuorFormPanel() = default;

void TQuorFormPanel::LoadForm()
{
    ClearForm();
    columnCount_ = int(currentFields_.size());
    layout_.Reset();
    // The separators and AfterLoadForm follow whatever was placed, also
    // when an owner's event failed half-way.
    auto finish = [this] {
        for (const QPointer<QFrame>& separator : std::as_const(separators_)) {
            if (separator != nullptr) {
                separator->resize(separator->width(), std::max(0, layout_.SeparatorHeight()));
            }
        }
        if (AfterLoadForm) {
            AfterLoadForm(this);
        }
    };
    try {
        loadColumns();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TQuorFormPanel::loadColumns()
{
    const QList<QStringList> columns = TQuorFormLayout::SplitColumns(currentFields_);
    const int captionHeight = labelHeight();
    for (int i = 0; i < columns.size(); ++i) {
        const QRect separatorBounds = layout_.BeginColumn(i, contentsRect().height());
        if (i > 0) {
            auto* separator = new QFrame(this);
            separator->setObjectName(QStringLiteral("Bevel%1").arg(i));
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Sunken);
            separator->setGeometry(separatorBounds);
            separator->show();
            separators_.append(separator);
        }
        for (const QString& name : columns[i]) {
            if (!OnCreateField) {
                break;
            }
            TField* field = findField(name);
            // A field shows once: a second mention, or a partner already
            // shown beside another field, leaves no gap.
            if (field == nullptr || FindFieldControl(name) != nullptr) {
                continue;
            }
            const bool labelled = !isCheckBoxField(*field);
            TKestLabel* label =
                labelled ? CreateLabel(field, layout_.LabelRect(TQuorFormLayout::ColumnWidth, captionHeight)) : nullptr;
            QWidget* editor = createEditor(field, label);
            if (editor == nullptr) {
                continue;
            }
            const int top = layout_.EditorTop(labelled ? captionHeight : 0);

            const QString partnerName = TQuorFormLayout::PartnerOf(pairedFields_, field->FieldName());
            TField* partner = partnerName.isEmpty() ? nullptr : findField(partnerName);
            if (partner == field || FindFieldControl(partnerName) != nullptr) {
                partner = nullptr;   // paired with itself, or shown already
            }
            const int width = partner != nullptr ? TQuorFormLayout::PairedWidth : TQuorFormLayout::ColumnWidth;
            SetupControl(editor, label, QRect(layout_.Left(), top, width, TQuorFormLayout::EditorHeight), field);
            if (label != nullptr) {
                layout_.AddLabel(label->geometry());
            }
            QList<QRect> rowEditors{editor->geometry()};

            if (partner != nullptr) {
                TKestLabel* partnerLabel = CreateLabel(partner, layout_.PartnerLabelRect(captionHeight));
                if (label != nullptr) {
                    label->resize(TQuorFormLayout::PairedWidth, label->height());
                }
                if (QWidget* partnerEditor = createEditor(partner, partnerLabel)) {
                    SetupControl(partnerEditor, partnerLabel,
                                 QRect(layout_.PartnerLeft(), top, TQuorFormLayout::PairedWidth,
                                       TQuorFormLayout::EditorHeight),
                                 partner);
                    layout_.AddLabel(partnerLabel->geometry());
                    rowEditors.append(partnerEditor->geometry());
                }
            }
            layout_.EndRow(rowEditors);
        }
    }
}

QWidget* TQuorFormPanel::createEditor(TField* Field, TKestLabel*& Label)
{
    QWidget* editor = nullptr;
    try {
        OnCreateField(Field, editor, Label);
    } catch (...) {
        delete editor;
        dropLabel(Label);
        throw;
    }
    if (editor == nullptr) {
        dropLabel(Label);
    } else {
        editors_.append(editor);
    }
    return editor;
}

void TQuorFormPanel::dropLabel(TKestLabel*& Label)
{
    if (Label != nullptr) {
        // A caption without an editor would name nothing.
        labels_.removeAll(Label);
        delete Label;
        Label = nullptr;
    }
}

TKestLabel* TQuorFormPanel::CreateLabel(TField* Field, const QRect& Bounds)
{
    auto* label = new TKestLabel(this);
    label->setObjectName(Field->FieldName() + QStringLiteral("Label"));
    label->SetShowElipsis(false);
    label->setTextFormat(Qt::PlainText);
    label->setText(Field->DisplayLabel());
    label->setFont(font());
    label->setForegroundRole(QPalette::WindowText);
    label->setGeometry(Bounds);
    label->show();
    labels_.append(label);
    return label;
}

void TQuorFormPanel::SetupControl(QWidget* Editor, TKestLabel* Label, const QRect& Bounds, TField* Field)
{
    nameMap_.insert(Field->FieldName().toLower(), Editor);
    const QString fieldName = Field->FieldName();
    if (auto* box = qobject_cast<TDBCheckBox*>(Editor)) {
        box->setText(Field->DisplayLabel());
        box->setLayoutDirection(Qt::RightToLeft);   // caption left of the box
        box->setParent(this);
        box->setGeometry(Bounds);
        box->SetDataField(fieldName);
        if (!designMode_) {
            box->SetDataSource(datasource_);
        }
        box->SetValueChecked(QStringLiteral("1;Yes"));
        box->SetValueUnchecked(QStringLiteral("0;No;"));
    } else if (auto* combo = qobject_cast<TKestComboEdit*>(Editor)) {
        combo->setParent(this);
        combo->setGeometry(Bounds);
        combo->SetBorderStyle(TQuorBorder::bsNone);
        combo->SetDisplayLabel(Label);
        combo->DropDownOptions()->SetCtl3D(false);
        combo->DropDownOptions()->SetMaxRows(20);
        combo->SetStyle(csIncSearchEdit);
        combo->SetShowComboButton(scFocused);
        combo->SetDataField(fieldName);
        if (!designMode_) {
            combo->SetDataSource(datasource_);
        }
    } else if (auto* edit = qobject_cast<TKestDBEdit*>(Editor)) {
        edit->setParent(this);
        edit->setGeometry(Bounds);
        edit->SetBorderStyle(TQuorBorder::bsNone);
        edit->SetDisplayLabel(Label);
        edit->SetDataField(fieldName);
        edit->SetDataSource(datasource_);
    }
    Editor->show();
    if (Label != nullptr) {
        Label->SetControl(Editor);
        // With a buddy the label would read "&" as a mnemonic; captions
        // show their text as it is.
        Label->setText(Label->text().replace(u'&', QStringLiteral("&&")));
        Label->raise();
    }
    if (AfterCreateControl) {
        AfterCreateControl(Field, Editor, Label);
    }
}

void TQuorFormPanel::ClearForm()
{
    if (BeforeClearForm) {
        BeforeClearForm(this);
    }
    freeAll(editors_);
    nameMap_.clear();
    update();
    freeAll(separators_);
    update();
    freeAll(labels_);
    update();
}

QWidget* TQuorFormPanel::FindFieldControl(const QString& FieldName) const
{
    return nameMap_.value(FieldName.toLower()).data();
}

QList<QFrame*> TQuorFormPanel::Separators() const
{
    QList<QFrame*> result;
    for (const QPointer<QFrame>& separator : separators_) {
        if (separator != nullptr) {
            result.append(separator.data());
        }
    }
    return result;
}

QList<TKestLabel*> TQuorFormPanel::Labels() const
{
    QList<TKestLabel*> result;
    for (const QPointer<TKestLabel>& label : labels_) {
        if (label != nullptr) {
            result.append(label.data());
        }
    }
    return result;
}

TField* TQuorFormPanel::findField(const QString& Name) const
{
    TDataSet* data = datasource_ != nullptr ? datasource_->DataSet() : nullptr;
    return data != nullptr ? data->FindField(Name) : nullptr;
}

int TQuorFormPanel::labelHeight() const
{
    return QFontMetrics(font()).height();
}
