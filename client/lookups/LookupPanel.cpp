// The lookup editor's field panel: which fields it shows, the People group
// combo and "Options..." button, the retired-value check box and the memo's
// "Show Memo Window" button.

#include "LookupForm.h"

#include "client/app/ClientSeams.h"
#include "client/app/MenuUtil.h"
#include "client/app/PopUpTextMenu.h"
#include "client/dialogs/ViewMemoForm.h"
#include "client/lookups/LookupStore.h"
#include "client/lookups/LookupUtil.h"
#include "data/gui/ControlUtils.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/forms/TableDetail.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/services/ShownText.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorTableCache.h"
#include "data/routines/CheckedOpen.h"
#include "data/views/FilterTable.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBCheckBox.h"
#include "platform/dbui/DBControl.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

using namespace kest::lookups;

namespace {

// The field column's width at most.
constexpr int FieldColumnLimit = 386;

} // namespace

void TLookupForm::setupDetailPanel()
{
    TableDetail->SetLeftMargin(6);
    TableDetail->SetTopMargin(4);
    TableDetail->SetRightMargin(16);
    TableDetail->SetBottomMargin(6);
    TableDetail->SetLabelOffset(12);
    TableDetail->SetLineSpacing(8);
    // The field column is measured for the panel but never wider than 386.
    TableDetail->SetOptions(SizeLabels);
    TableDetail->SetMaxFieldWidth(FieldColumnLimit);
    // Its width follows the panel's before the panel lays out its rows again.
    TableDetail->installEventFilter(this);
    TableDetail->SetActive(false);
    TableDetail->SetDatasource(DataLookup.get());
    TableDetail->BeforeFieldCreate = [this](TField& Field, int& Kind, int&) { tableDetailBeforeFieldCreate(Field, Kind); };
    TableDetail->AfterFieldCreate = [this](TField& Field, QWidget* Control, int& Top) {
        tableDetailAfterFieldCreate(Field, Control, Top);
    };
    TableDetail->AfterCreate = [this](TDataSet& Table) {
        if (rules_ != nullptr) {
            // Binds the editors: required fields, letter case and access levels.
            rules_->Refresh(Table);
        }
    };
    TableDetail->BeforeDelete = [this](QObject*) {
        if (rules_ != nullptr) {
            rules_->ClearControls();
        }
        // The button belongs to the window: it survives the panel's rows.
        ShowNotesButton->hide();
        ShowNotesButton->setParent(this);
        delete memoViewer_.data();
        editors_.clear();
    };
    ShowNotesButton->hide();
}

void TLookupForm::buildDetailPanel()
{
    clearDetailPanel();
    for (int i = 0; i < Looktab->FieldCount(); ++i) {
        TField* field = Looktab->Fields(i);
        field->SetDisplayLabel(TFilterTable::FieldNameToLabel(field->FieldName()));
    }
    Looktab->Fields(KeyFieldIndex(*cache_))->SetDisplayLabel(cache_->GetFieldLabel());
    if (rules_ != nullptr) {
        // Reads the table's rules (labels, hidden fields) before the panel is laid out.
        rules_->LoadRules(*Looktab, TableDetail);
    }
    if (isPeople()) {
        // The People columns the program keeps for itself (the user type, and
        // the private columns, which the Options dialog edits) are hidden for
        // good, as in every People list.
        HideField(*Looktab, fld_User_Type);
        for (const QString& name : PrivatePeopleColumns()) {
            HideField(*Looktab, name);
        }
    }
    QStringList names;
    for (int i = KeyFieldIndex(*cache_); i < Looktab->FieldCount(); ++i) {
        TField* field = Looktab->Fields(i);
        // Fields hidden for good are never laid out for editing.
        if (field->FieldKind() == fkData && (field->Tag() & kest::TagNeverShown) == 0
            && (rules_ == nullptr || rules_->HasFlag(field->FieldName(), 1) == 0)) {
            names.append(field->FieldName());
        }
    }
    // The password columns and the settings texts are kept by the options
    // dialog; they never show here.
    names = OutputFields(names, {}, isPeople());
    restoreFieldVisibility();
    QFont font = GDlookup->font();
    TableDetail->setFont(font);
    TableDetail->SetLabelFont(font);
    TableDetail->DisplayFields().clear();
    for (const QString& name : names) {
        TableDetail->DisplayFields().append({name, Looktab->FieldByName(name)});
    }
    TableDetail->SetActive(true);
    TableDetail->setVisible(true);
    // The labels are measured now: the column takes the room they leave.
    if (fitFieldColumn(TableDetail->width())) {
        TableDetail->Relayout();
    }
    UpdateOptionsButton();
}

bool TLookupForm::fitFieldColumn(int PanelWidth)
{
    // As the panel measures its own column: what its width leaves beside the
    // labels, the vertical scroll bar and the margins.
    const int room = PanelWidth - TableDetail->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
        - TableDetail->LeftMargin() - TableDetail->MaxLabelWidth() - TableDetail->LabelOffset()
        - TableDetail->RightMargin();
    const int width = std::clamp(room, 1, FieldColumnLimit);
    if (width == TableDetail->MaxFieldWidth()) {
        return false;
    }
    TableDetail->SetMaxFieldWidth(width);
    return true;
}

void TLookupForm::clearDetailPanel()
{
    TableDetail->SetActive(false);
    TableDetail->ClearFields();
    TableDetail->DisplayFields().clear();
    editors_.clear();
}

void TLookupForm::tableDetailBeforeFieldCreate(TField& Field, int& Kind)
{
    if (isPeople() && Field.FieldName().compare(fld_Perm, Qt::CaseInsensitive) == 0) {
        Kind = dftComboEdit;
    } else if (Field.FieldName().compare(fld_Inactive, Qt::CaseInsensitive) == 0) {
        Kind = dftCheckBox;
    }
}

void TLookupForm::tableDetailAfterFieldCreate(TField& Field, QWidget* Control, int& Top)
{
    const QString name = Field.FieldName();
    Control->setObjectName(QStringLiteral("Edit") + name);
    editors_.append({name, Control});
    if (qobject_cast<TDBCheckBox*>(Control) == nullptr) {
        AttachTextMenu(Control, TextMenu);
    }
    if (auto* combo = qobject_cast<TKestComboEdit*>(Control); combo != nullptr && isPeople()
                                                               && name.compare(fld_Perm, Qt::CaseInsensitive) == 0) {
        combo->SetItems(PermissionGroups());
        PermCombo = combo;
        QPushButton* options = TableDetail->AddButton(QStringLiteral("Options..."), Top);
        options->setObjectName(QStringLiteral("OptionsButton"));
        connect(options, &QPushButton::clicked, this, [this] { ShowPersonOptions(); });
        OptionsButton = options;
    } else if (auto* memo = qobject_cast<TKestDBMemo*>(Control)) {
        // The memo window's button stands below the memo's label.
        MemoControl = memo;
        ShowNotesButton->setParent(TableDetail->Content());
        const QRect at = memo->geometry();
        ShowNotesButton->move(at.left() - TableDetail->LabelOffset() - ShowNotesButton->width(),
                              at.top() + TableDetail->RowHeight() + 4);
        ShowNotesButton->show();
        memo->installEventFilter(this);
    } else if (auto* check = qobject_cast<TDBCheckBox*>(Control);
               check != nullptr && name.compare(fld_Inactive, Qt::CaseInsensitive) == 0) {
        InactiveControl = check;
        connect(check, &QAbstractButton::clicked, this, [this] { UpdateOptionsButton(); });
    }
}

bool TLookupForm::personOptionsAllowed() const
{
    if (!isPeople() || OptionsButton.isNull() || InactiveControl.isNull()) {
        return false;
    }
    TField* flag = Looktab->Active() ? Looktab->FindField(fld_Inactive) : nullptr;
    const bool inactive = InactiveControl->isChecked() || (flag != nullptr && flag->AsInteger() != 0);
    return OptionsEnabled(inactive, programState().Permissions.Level(), canEdit_);
}

void TLookupForm::UpdateOptionsButton()
{
    if (!isPeople() || OptionsButton.isNull() || InactiveControl.isNull()) {
        return;
    }
    OptionsButton->setEnabled(personOptionsAllowed());
    // The Tools menu's Options item follows the button here.
    UpdateOptionsItem(*this);
}

void TLookupForm::ShowPersonOptions()
{
    // The button's state may be stale, and the window's shortcuts reach
    // here too: the rights are asked again.
    if (!personOptionsAllowed() || !Looktab->Active() || Looktab->IsEmpty() || !postPending(false)) {
        return;
    }
    const auto& options = kest::clientSeams().ShowPersonOptions;
    if (!options) {
        ShowMsgBox(QStringLiteral("Options"), QStringLiteral("The user options are not available."), mtInformation, 0,
                   mbOK);
        return;
    }
    const QString person = currentKey();
    bool tabsChanged = false;
    const bool confirmed = options(*Looktab, person, tabsChanged);
    optionsChanged_ = optionsChanged_ || tabsChanged;
    // The dialog leaves the row in edit mode: its changes are saved with the
    // editor's own checks, and a refused save stays on screen to be mended.
    if (State() == TLookupState::Edit || State() == TLookupState::Insert) {
        if (confirmed) {
            saveRequested_ = true;
            (void)postPending(false);
            saveRequested_ = false;
        } else {
            Looktab->Cancel();
            reloadRows(person);
        }
    }
}

void TLookupForm::ShowNotesButtonClick()
{
    if (MemoControl.isNull() || cache_ == nullptr) {
        return;
    }
    TField* memoField = GetControlField(MemoControl.data());
    ShowMemoWindow(memoViewer_, MemoControl.data(), nullptr);
    if (memoViewer_) {
        const QString label = memoField != nullptr ? memoField->DisplayLabel() : QStringLiteral("Notes");
        memoViewer_->SetCaptionSource([this, label](TViewMemoForm*, QString& Caption) {
            Caption = State() == TLookupState::Insert ? QStringLiteral("New ") + label + QStringLiteral(" Notes")
                                                      : kest::CaptionValue(currentKey()) + QStringLiteral(" Notes");
        });
    }
}
