/*
 * Builds columns of bound editors from the field lists and can place the same widgets again at
 * another zoom. LoadForm clears the old widgets and runs loadColumns in create mode; SetZoom runs
 * the same walk over the existing ones, so both follow the same placing rules. For each field the
 * owner's event supplies the editor, SetupControl binds it and enters it in the name map, and the
 * layout object is told what was placed. The zoom pass finds editors through that map. Separators
 * get their final height after the walk, when the tallest column is known.
 */
#include "QuorFormPanel.h"

#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBCheckBox.h"

#include <QSet>

#include <algorithm>

namespace {

template <class T>
void freeAll(QList<QPointer<T>>& list)
{
    // A widget that was already deleted elsewhere reads as null, and deleting null does nothing.
    for (const QPointer<T>& item : std::as_const(list)) {
        delete item.data();
    }
    list.clear();
}

} // namespace

TQuorFormPanel::TQuorFormPanel(QWidget* parent) : QFrame(parent) {}

// ClearForm does not run here, so BeforeClearForm does not fire; Qt deletes the panel's child
// widgets in the base destructor.
TQuorFormPanel::~TQuorFormPanel() = default;

void TQuorFormPanel::LoadForm()
{
    // Runs before the layout is reset, so BeforeClearForm still sees the old widgets, column count
    // and form size.
    ClearForm();
    columnCount_ = int(currentFields_.size());
    layout_.Reset();
    // The separators and AfterLoadForm follow whatever was placed, also
    // when an owner's event failed half-way.
    auto finish = [this] {
        sizeSeparators();
        if (AfterLoadForm) {
            AfterLoadForm(this);
        }
    };
    try {
        loadColumns(true);
    } catch (...) {
        // Widgets set up before the failure stay in the lists until the next ClearForm.
        finish();
        throw;
    }
    finish();
}

void TQuorFormPanel::sizeSeparators()
{
    for (const QPointer<QFrame>& separator : std::as_const(separators_)) {
        if (separator != nullptr) {
            // With nothing placed at 100 % the separator height is 0 - 4, which a widget cannot
            // take, so it is held at 0.
            separator->resize(separator->width(), std::max(0, layout_.SeparatorHeight()));
        }
    }
}

void TQuorFormPanel::loadColumns(bool Create)
{
    const QList<QStringList> columns = TQuorFormLayout::SplitColumns(currentFields_);
    const int captionHeight = labelHeight();
    const int editorHeight = layout_.EditorH(QFontMetrics(font()).height());
    QSet<QString> placed;
    int separatorIndex = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const QRect separatorBounds = layout_.BeginColumn(i, contentsRect().height());
        if (i > 0) {
            if (Create) {
                auto* separator = new QFrame(this);
                separator->setObjectName(QStringLiteral("Bevel%1").arg(i));
                separator->setFrameShape(QFrame::VLine);
                separator->setFrameShadow(QFrame::Sunken);
                separator->setGeometry(separatorBounds);
                separator->show();
                separators_.append(separator);
            } else if (separatorIndex < separators_.size() && separators_[separatorIndex] != nullptr) {
                separators_[separatorIndex]->setGeometry(separatorBounds);
            }
            // Counted even when the separator is gone, so the next column still meets its own.
            ++separatorIndex;
        }
        for (const QString& name : columns[i]) {
            // Calling an empty event would throw; without one the create pass makes only the
            // separators. The zoom pass does not need the event.
            if (Create && !OnCreateField) {
                break;
            }
            TField* field = findField(name);
            // A field shows once: a second mention, or a partner already
            // shown beside another field, leaves no gap.
            if (field == nullptr || placed.contains(name.toLower())) {
                continue;
            }
            // A check box carries its caption itself, so its editor starts at the row's top. For a
            // row at 2 and a caption 15 high, other editors start at 2 + 15 + 1 = 18.
            const bool labelled = !isCheckBoxField(*field);
            const QRect labelBounds = layout_.LabelRect(layout_.ColumnW(), captionHeight);
            TKestLabel* label = nullptr;
            QWidget* editor = nullptr;
            if (Create) {
                label = labelled ? CreateLabel(field, labelBounds) : nullptr;
                editor = createEditor(field, label);
            } else {
                editor = FindFieldControl(name);
                label = labelOf(editor);
                if (label != nullptr) {
                    label->setGeometry(labelBounds);
                }
            }
            if (editor == nullptr) {
                // The row is not ended, so the next field takes this place.
                continue;
            }
            placed.insert(field->FieldName().toLower());
            const int top = layout_.EditorTop(labelled ? captionHeight : 0);

            const QString partnerName = TQuorFormLayout::PartnerOf(pairedFields_, field->FieldName());
            TField* partner = partnerName.isEmpty() ? nullptr : findField(partnerName);
            // With both A=B and B=A given, A takes B beside it and B's own turn is then skipped.
            if (partner == field || placed.contains(partnerName.toLower())) {
                partner = nullptr;   // paired with itself, or shown already
            }
            // Chosen before the partner's editor is asked for, so the field keeps the half width
            // (55 instead of 120 at 100 %) even when no partner editor comes.
            const int width = partner != nullptr ? layout_.PairedW() : layout_.ColumnW();
            const QRect editorBounds(layout_.Left(), top, width, editorHeight);
            if (Create) {
                SetupControl(editor, label, editorBounds, field);
            } else {
                editor->setGeometry(editorBounds);
            }
            if (label != nullptr) {
                layout_.AddLabel(label->geometry());
            }
            // Read back from the widget, since its size limits or AfterCreateControl may have
            // changed the bounds asked for, and the next row must start below the real bottom.
            QList<QRect> rowEditors{editor->geometry()};

            if (partner != nullptr) {
                if (label != nullptr) {
                    // Up to the partner's caption when the zoomed font needs it.
                    const int room = layout_.PartnerLeft() - layout_.Left() - 2;
                    const int text = label->fontMetrics().horizontalAdvance(label->text());
                    // At 100 % the room is 55 + 10 - 2 = 63, so a text of 40 gets 55, one of 60
                    // gets 60 and one of 90 gets 63. The inner maximum matters at small zooms: at
                    // 10 % the room is 5 but the paired width 6, and std::clamp needs its upper
                    // bound no lower than its lower one.
                    label->resize(std::clamp(text, layout_.PairedW(), std::max(room, layout_.PairedW())),
                                  label->height());
                }
                const QRect partnerLabelBounds = layout_.PartnerLabelRect(captionHeight);
                const QRect partnerBounds(layout_.PartnerLeft(), top, layout_.PairedW(), editorHeight);
                QWidget* partnerEditor = nullptr;
                TKestLabel* partnerLabel = nullptr;
                if (Create) {
                    partnerLabel = CreateLabel(partner, partnerLabelBounds);
                    partnerEditor = createEditor(partner, partnerLabel);
                    if (partnerEditor != nullptr) {
                        SetupControl(partnerEditor, partnerLabel, partnerBounds, partner);
                    }
                } else {
                    partnerEditor = FindFieldControl(partner->FieldName());
                    partnerLabel = labelOf(partnerEditor);
                    if (partnerEditor != nullptr) {
                        partnerEditor->setGeometry(partnerBounds);
                    }
                    if (partnerLabel != nullptr) {
                        partnerLabel->setGeometry(partnerLabelBounds);
                    }
                }
                if (partnerEditor != nullptr) {
                    // Marked only when an editor came, so a partner left without one can still get
                    // a row of its own if a column lists it.
                    placed.insert(partner->FieldName().toLower());
                    if (partnerLabel != nullptr) {
                        layout_.AddLabel(partnerLabel->geometry());
                    }
                    rowEditors.append(partnerEditor->geometry());
                }
            }
            layout_.EndRow(rowEditors);
        }
    }
}

TKestLabel* TQuorFormPanel::labelOf(const QWidget* Editor) const
{
    if (Editor == nullptr) {
        return nullptr;
    }
    // Relies on the link that SetupControl makes, so an editor without a label, such as a check
    // box, gives null.
    for (const QPointer<TKestLabel>& label : labels_) {
        if (label != nullptr && label->Control() == Editor) {
            return label.data();
        }
    }
    return nullptr;
}

void TQuorFormPanel::SetZoom(int Percent)
{
    // The layout itself would take 0 or less as 100 %, so such values are stopped here. An
    // unchanged zoom costs no pass and fires no event.
    if (Percent <= 0 || Percent == layout_.Zoom()) {
        return;
    }
    // Has to come before Reset, which already takes the margins by the new zoom.
    layout_.SetZoom(Percent);
    layout_.Reset();
    columnCount_ = int(currentFields_.size());
    // Moves existing widgets only: a field added to the lists since the last LoadForm gets no
    // editor until the next one.
    loadColumns(false);
    sizeSeparators();
    if (AfterZoom) {
        AfterZoom(this);
    }
}

QWidget* TQuorFormPanel::createEditor(TField* Field, TKestLabel*& Label)
{
    QWidget* editor = nullptr;
    try {
        OnCreateField(Field, editor, Label);
    } catch (...) {
        // The owner may have assigned an editor before failing; it is not in editors_ yet, so
        // ClearForm would not find it.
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
        // Label is the caller's own variable, so loadColumns sees null afterwards and leaves the
        // freed label alone.
        Label = nullptr;
    }
}

TKestLabel* TQuorFormPanel::CreateLabel(TField* Field, const QRect& Bounds)
{
    auto* label = new TKestLabel(this);
    label->setObjectName(Field->FieldName() + QStringLiteral("Label"));
    label->SetShowElipsis(false);
    // Keeps Qt from reading a caption that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(Field->DisplayLabel());
    label->setFont(font());
    label->setForegroundRole(QPalette::WindowText);
    label->setGeometry(Bounds);
    // A child added to a window already on screen stays hidden until it is shown.
    label->show();
    labels_.append(label);
    return label;
}

void TQuorFormPanel::SetupControl(QWidget* Editor, TKestLabel* Label, const QRect& Bounds, TField* Field)
{
    // Entered before AfterCreateControl fires, so that event can already find the editor by its
    // field name.
    nameMap_.insert(Field->FieldName().toLower(), Editor);
    const QString fieldName = Field->FieldName();
    // An editor of none of the three classes below gets no parent, bounds or binding here; the
    // owner has to give it these.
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
        // The zoom pass finds the label again by this link. The doubling below turns "R&D" into
        // "R&&D", which is drawn as "R&D".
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
    // Editors go before labels because combos and edits were handed their label in SetupControl;
    // this way the panel frees no label that a living editor was given.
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
    // An unknown name and an editor deleted since both give null.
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
    // Without a data source or data set no field is found, so loadColumns places no editors.
    return data != nullptr ? data->FindField(Name) : nullptr;
}

int TQuorFormPanel::labelHeight() const
{
    // Taken from the font alone and not zoomed again, so the panel's font must already have its
    // new size when SetZoom is called.
    return QFontMetrics(font()).height();
}
