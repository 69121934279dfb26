// The lookup editor's display and output commands: which rows the list
// shows, fonts, refresh, printer set-up and the report designer.

#include "LookupForm.h"

#include "client/app/ClientSeams.h"
#include "client/app/CommandTable.h"
#include "client/app/FormFonts.h"
#include "client/lookups/LookupStore.h"
#include "client/lookups/LookupUtil.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/forms/TableDetail.h"
#include "controls/grid/FilterDBGrid.h"
#include "controls/tabs/IndexTabs.h"
#include "data/gui/PrinterSetup.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterList.h"
#include "data/views/FilterTable.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QFontDialog>
#include <QScreen>

#include <algorithm>

using namespace kest::lookups;

QList<QAction*> TLookupForm::boldItems() const
{
    return {kest::commands::ItemOf(*this, kest::commands::Cmd::BoldFont),
            kest::commands::ItemOf(*this, kest::commands::Cmd::BoldFont2)};
}

void TLookupForm::setTableRange()
{
    if (!Looktab->Active() || cache_ == nullptr) {
        return;
    }
    const QString shared = cache_->InShared() ? cache_->Name() : QString();
    if (ShowInactive() || Looktab->FindField(fld_Inactive) == nullptr) {
        Looktab->CancelRange();
        Looktab->SetIndexName(QString());
        if (!shared.isEmpty()) {
            // The primary index starts with the table name.
            Looktab->SetRange({shared}, {shared});
        }
    } else if (shared.isEmpty()) {
        // A blank flag counts as active, as the search takes it: the range
        // runs from the blank flags (which sort first) to 0, so rows of an
        // upgraded table, whose flags were never set, are listed too.
        Looktab->SetIndexName(idx_ALL_IDX);
        Looktab->SetRange({QVariant()}, {0});
    } else {
        // The shared table's rows of other tables lie between its blank
        // and its 0 flags in this order, so only flag 0 can be ranged.
        SetInactiveRange(*Looktab, shared, 0);
    }
    Looktab->ClearCountCache();
}

void TLookupForm::restoreFieldVisibility()
{
    const int key = KeyFieldIndex(*cache_);
    for (int i = 0; i < Looktab->FieldCount(); ++i) {
        Looktab->Fields(i)->SetVisible(i == key);
    }
    Looktab->Fields(key)->SetDisplayWidth(20);
}

void TLookupForm::formSize()
{
    auto* frame = findChild<QWidget*>(QStringLiteral("FrameList"));
    if (frame == nullptr) {
        return;
    }
    const int letters = IndexTabs->isHidden() ? 0 : IndexTabs->width();
    frame->setFixedWidth(std::max(120, GDlookup->GetContentWidth() + 6) + letters);
    if (isMinimized() || isMaximized()) {
        showNormal();
    }
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return;
    }
    // The frame's margins (title bar, borders) stay on screen with it.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QRect fitted = FitToScreen(outer, shown->availableGeometry());
    if (fitted != outer) {
        setGeometry(fitted.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                    inner.right() - outer.right(), inner.bottom() - outer.bottom()));
    }
}

void TLookupForm::Refresh1Click()
{
    if (cache_ == nullptr || State() != TLookupState::Browse) {
        return;
    }
    reloadRows(currentKey());
    formSize();
}

void TLookupForm::Font1Click()
{
    QFontDialog dialog(GDlookup->font(), this);
    if (kest::execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    GDlookup->setFont(dialog.selectedFont());
    CheckBoldMenuItems(GDlookup, boldItems());
    GDlookup->ResetContentWidths();
    TableDetail->setFont(GDlookup->font());
    TableDetail->SetLabelFont(GDlookup->font());
    Refresh1Click();
}

void TLookupForm::BoldFont1Click()
{
    // The items are checkable: Qt flipped the one clicked; ToggleFormBold
    // reads the first as it was.
    if (auto* sender = qobject_cast<QAction*>(QObject::sender())) {
        boldItems().first()->setChecked(!sender->isChecked());
    }
    ToggleFormBold(*this, boldItems());
    GDlookup->ResetContentWidths();
    TableDetail->setFont(GDlookup->font());
    TableDetail->SetLabelFont(GDlookup->font());
    Refresh1Click();
}

void TLookupForm::PrinterSetup1Click()
{
    (void)ExecutePrinterSetup(portrait_);
}

void TLookupForm::fillReportTable(TFilterTable& Report)
{
    Report.AssignTable(*Looktab);
    Report.SetIndexName(QString());
    Report.SetTitle(cache_->GetTableLabel() + QStringLiteral(" Table"));
    Report.Sorts = QStringList{Looktab->Fields(KeyFieldIndex(*cache_))->FieldName()};
    QStringList data;
    QStringList hidden;
    for (int i = 0; i < Report.FieldCount(); ++i) {
        TField* field = Report.Fields(i);
        if (field->FieldKind() == fkData) {
            data.append(field->FieldName());
            if (rules_ != nullptr && rules_->HasFlag(field->FieldName(), 1) != 0) {
                hidden.append(field->FieldName());
            }
        }
    }
    // Only what may be shown is visible: the report prints visible columns
    // only, so People's passwords and settings never reach a page.
    const QStringList shown = OutputFields(data, hidden, isPeople());
    for (int i = 0; i < Report.FieldCount(); ++i) {
        TField* field = Report.Fields(i);
        field->SetVisible(shown.contains(field->FieldName(), Qt::CaseInsensitive));
        if (TField* own = Looktab->FindField(field->FieldName())) {
            field->SetDisplayLabel(own->DisplayLabel());
        }
    }
    Report.Filters.ClearItems();
    Report.Filters.BindDataSet(&Report);
    if (cache_->InShared()) {
        Report.Filters.AddValue(Looktab->Fields(0)->FieldName(), cache_->Name())->MatchWhole = true;
    }
    if (!ShowInactive() && Report.FindField(fld_Inactive) != nullptr) {
        Report.Filters.AddRange(fld_Inactive, QStringLiteral("0"), QStringLiteral("0"));
    }
    Report.SetSortOrFilter(true);
}

void TLookupForm::ReportButtonClick()
{
    const auto& open = kest::clientSeams().OpenReport;
    if (cache_ == nullptr || !Looktab->Active() || !postPending(false)) {
        return;
    }
    if (!open) {
        ShowMsgBox(QStringLiteral("Report"), QStringLiteral("Reports are not available."), mtInformation, 0, mbOK);
        return;
    }
    TFilterTable report;
    try {
        fillReportTable(report);
        open(report, cache_->GetTableLabel() + QStringLiteral(" Table"), ReportButton, portrait_, true);
    } catch (const std::exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Open Report"), QString::fromLocal8Bit(e.what()), mtError, 0, mbOK);
    }
}
