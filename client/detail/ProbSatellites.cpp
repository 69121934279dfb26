/*
 * Fills the related requests and the attachments of the shown request and carries out the commands
 * on them. RecordShown loads both lists when the window turns to a record. Commands that change
 * something check the edit right, put the request into edit, make the change through WorkData, the
 * attachment store or a dialog, report it to SaveRules and load the list again. A dropped file
 * comes in through eventFilter and, from the attach dialog on, takes the same way as one added by
 * button. RequestID gives 0 for a request not yet saved, which has neither list.
 */
#include "ProbSatellites.h"
#include "ChangeInfoForm.h"

#include "AttachmentStore.h"
#include "DetailTreeForm.h"
#include "ProbForm.h"
#include "RelatedList.h"

#include "client/app/WorkData.h"
#include "client/dialogs/AttachDialog.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/tabs/ExtPageControl.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/Beep.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidget>
#include <QUrl>

namespace {

bool mayEdit()
{
    return (programState().Permissions.Rights() & TQuorPermission::EditRecords) != 0;
}

// Holds a tool button down with the hourglass for as long as it lives.
class Pressed {
public:
    explicit Pressed(TSpeedBtn* b) : b_(b)
    {
        if (b_) {
            b_->SetDown(true);
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Pressed()
    {
        if (b_) {
            b_->SetDown(false);
        }
        QGuiApplication::restoreOverrideCursor();
    }
    // Qt keeps override cursors on a stack, so each one set must be restored exactly once. A copy
    // would restore a second time.
    Pressed(const Pressed&) = delete;
    Pressed& operator=(const Pressed&) = delete;

private:
    TSpeedBtn* b_;
};

constexpr int AttachIDRole = Qt::UserRole + 1;

} // namespace

TProbSatellites::TProbSatellites(TProbForm& Form) : QObject(&Form), form_(Form)
{
    form_.setAcceptDrops(true);
    form_.installEventFilter(this);
    form_.ListView->installEventFilter(this);
    // The form's filter sees dragged files, the list's the Delete key. Mouse events of an item
    // view go to its viewport, so double clicks on empty space need a third one.
    form_.ListView->viewport()->installEventFilter(this);
    form_.ListView->setIconSize(QSize(32, 32));
    form_.RelGrid->verticalHeader()->setDefaultSectionSize(form_.Log_TITLE->sizeHint().height() + 2);
    auto bind = [](TSpeedBtn* b, std::function<void()> f) { b->OnClick = [f](TWin97Button&) { f(); }; };
    bind(form_.GotoRelButton, [this] { GotoRelated(); });
    bind(form_.AddRelButton, [this] { AddRelButtonClick(); });
    bind(form_.DelRelButton, [this] { DeleteRelationClick(); });
    bind(form_.OleAdd, [this] { AddAttachmentClick(); });
    bind(form_.OleOpen, [this] { OleOpenClick(); });
    bind(form_.OleDelete, [this] { OleDeleteClick(); });
    connect(form_.RelGrid, &QTableWidget::cellDoubleClicked, this, [this] { GotoRelated(); });
    connect(form_.ListView, &QListWidget::itemDoubleClicked, this, [this] { OleOpenClick(); });
    // Keeps the attachments table on the record of the current item, found by the ID stored in the
    // item. The item is null when the list is cleared; then only the tooltip is emptied.
    connect(form_.ListView, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        form_.ListView->setToolTip(item ? item->text() : QString());
        if (item && form_.TabAttach.Active()) {
            (void)form_.TabAttach.Locate(fld_Attach_ID, item->data(AttachIDRole), {});
        }
    });
}

TProbSatellites::~TProbSatellites() = default;

// The ID of the saved request on show, or 0 when the table is closed or the request is still being
// entered. Callers take 0 as a reason to do nothing.
int TProbSatellites::RequestID() const
{
    if (!form_.TabLog.Active() || form_.TabLog.State() == dsInsert) {
        return 0;
    }
    return form_.TabLog.FieldByName(fld_ID)->AsInteger();
}

void TProbSatellites::RecordShown()
{
    LoadRelated();
    RefreshAttachments();
    // Both lists are read again each time, but the project tree and the change history only when
    // another request is shown than last time.
    const int id = RequestID();
    if (id != shownID_) {
        shownID_ = id;
        ShowProjectTree(id, false);
        ShowChangeHistoryWindow(QString::number(id), false);
    }
}

// Only a request in browse state is put into edit; one already being edited or entered stays as it
// is.
void TProbSatellites::ensureEditing()
{
    if (form_.TabLog.State() == dsBrowse) {
        form_.EditButtonClick();
    }
}

void TProbSatellites::relationsChanged()
{
    if (form_.SaveRules) {
        form_.SaveRules->NoteSatelliteChange();
    }
    LoadRelated();
    ShowProjectTree(RequestID(), false);
}

// ---------------------------------------------------------------- related

void TProbSatellites::LoadRelated()
{
    const int id = RequestID();
    const QList<TRelatedRow> rows = id == 0 ? QList<TRelatedRow>() : LoadRelatedRows(id);
    relatedCount_ = int(rows.size());
    QTableWidget* grid = form_.RelGrid;
    // The grid keeps one blank row when there are no relations, and rows.value gives an empty row
    // for it. Hence relatedCount_, not the row count, tells whether there are any, and GotoRelated
    // stops at an empty ID.
    grid->setRowCount(std::max(1, relatedCount_));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const TRelatedRow row = rows.value(r);
        const QString cells[] = {row.ID, row.Title, row.Relation};
        for (int c = 0; c < 3; ++c) {
            grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    form_.GotoRelButton->setEnabled(relatedCount_ > 0);
    form_.DelRelButton->setEnabled(relatedCount_ > 0 && mayEdit());
    form_.Notebook->SetTabCaption(form_.Notebook->indexOf(form_.RelPage),
                                  QStringLiteral(" Related - %1 ").arg(relatedCount_));
}

void TProbSatellites::GotoRelated()
{
    const int row = form_.RelGrid->currentRow();
    const QTableWidgetItem* cell = row >= 0 ? form_.RelGrid->item(row, 0) : nullptr;
    const QString id = cell ? cell->text() : QString();
    if (id.isEmpty()) {
        return;
    }
    if (!form_.GotoRequest(id.toInt())) {
        ShowMsgBox(QStringLiteral("Not Found"), id + QStringLiteral(" not found"), mtError, 0, mbOK);
    }
}

void TProbSatellites::AddRelButtonClick()
{
    if (!mayEdit()) {
        return;
    }
    const int id = RequestID();
    if (id == 0) {
        return;
    }
    ensureEditing();
    if (AddRelationTo(id)) {
        relationsChanged();
    }
}

void TProbSatellites::DeleteRelationClick()
{
    if (!mayEdit() || relatedCount_ == 0) {
        return;
    }
    const int row = form_.RelGrid->currentRow();
    if (row < 0) {
        kest::beep();
        return;
    }
    // The other request and the relation are copied from the cells first, because LoadRelated
    // replaces the items they are read from.
    const QString other = form_.RelGrid->item(row, 0) ? form_.RelGrid->item(row, 0)->text() : QString();
    const int code = RelationCode(form_.RelGrid->item(row, 2) ? form_.RelGrid->item(row, 2)->text() : QString());
    ensureEditing();
    bool deleted = false;
    // Reloads the grid on every way out, also when the delete throws. Only a successful delete is
    // reported to SaveRules, through relationsChanged.
    struct Reload {
        TProbSatellites& s;
        bool& deleted;
        ~Reload()
        {
            if (deleted) {
                s.relationsChanged();
            } else {
                s.LoadRelated();
            }
        }
    } reload{*this, deleted};
    deleted = clientState().WorkData->DeleteRelationship(QString::number(RequestID()), other, code);
}

// ---------------------------------------------------------------- attachments

void TProbSatellites::RefreshAttachments()
{
    const int id = RequestID();
    TFilterTable& attachments = form_.TabAttach;
    if (attachments.Active() && attachments.State() == dsBrowse) {
        // Just read again, and kept to the request's rows by its link: it
        // knows whether there are any without counting them once more.
        attachments.Refresh();
        LoadAttachmentList(id != 0 && !attachments.IsEmpty());
        return;
    }
    // With the table closed or not in browse state the rows are counted in the store instead; for
    // ID 0 the count is not even asked for.
    LoadAttachmentList(id != 0 && TAttachmentStore::Count(id) > 0);
}

void TProbSatellites::LoadAttachmentList(bool Enabled)
{
    const bool edit = mayEdit();
    form_.OleAdd->setEnabled(edit && RequestID() != 0);
    form_.OleOpen->setEnabled(Enabled && edit);
    form_.OleDelete->setEnabled(Enabled && edit);
    QPalette palette = form_.ListView->palette();
    palette.setColor(QPalette::Base,
                     form_.palette().color(form_.OleAdd->isEnabled() ? QPalette::Base : QPalette::Button));
    form_.ListView->setPalette(palette);
    form_.ListView->clear();
    if (!Enabled) {
        return;
    }
    QFileIconProvider icons;
    QListWidgetItem* last = nullptr;
    for (const TAttachmentStore::TItem& a : TAttachmentStore::Load(RequestID())) {
        last = new QListWidgetItem(form_.ListView);
        last->setText(a.Caption);
        last->setData(AttachIDRole, a.AttachID);
        const QFileInfo info(a.Name);
        last->setIcon(info.exists() ? icons.icon(info) : icons.icon(QFileIconProvider::File));
    }
    // NoUpdate makes the last attachment current without selecting it. Open and Delete then work
    // before the user has clicked anything, because ChosenAttachment takes the current item when
    // none is selected. With no attachments the pointer is null and nothing is current.
    form_.ListView->setCurrentItem(last, QItemSelectionModel::NoUpdate);
}

int TProbSatellites::ChosenAttachment() const
{
    const QList<QListWidgetItem*> selected = form_.ListView->selectedItems();
    QListWidgetItem* item = selected.isEmpty() ? form_.ListView->currentItem() : selected.first();
    if (!item) {
        kest::beep();
        return 0;
    }
    return item->data(AttachIDRole).toInt();
}

void TProbSatellites::OleOpenClick()
{
    Pressed pressed(form_.OleOpen);
    const int attach = ChosenAttachment();
    if (attach != 0) {
        TAttachmentStore::Open(RequestID(), attach);
    }
}

void TProbSatellites::OleDeleteClick()
{
    if (!mayEdit() || RequestID() == 0) {
        return;
    }
    // Read before the edit begins, so the command acts on the attachment chosen at the click even
    // if the list is loaded again meanwhile.
    const int attach = ChosenAttachment();
    if (attach == 0) {
        return;
    }
    ensureEditing();
    if (TAttachmentStore::Delete(RequestID(), attach)) {
        if (form_.SaveRules) {
            form_.SaveRules->NoteSatelliteChange();
        }
        RefreshAttachments();
        form_.RefreshTabCaptions();
    }
}

void TProbSatellites::addAttachment(const QString& Path, bool Link)
{
    ensureEditing();
    struct Refresh {
        TProbSatellites& s;
        ~Refresh()
        {
            s.RefreshAttachments();
            s.form_.RefreshTabCaptions();
        }
    } refresh{*this};
    // Add stands first in the condition so that it runs even without SaveRules; only the report
    // depends on them. The list and captions are refreshed whether it succeeds or not.
    if (TAttachmentStore::Add(RequestID(), NormalizePath(Path), Link) && form_.SaveRules) {
        form_.SaveRules->NoteSatelliteChange();
    }
}

void TProbSatellites::AddAttachmentClick()
{
    if (!mayEdit() || RequestID() == 0) {
        return;
    }
    Pressed pressed(form_.OleAdd);
    // The dialog starts with a link proposed here, while DropFile starts it with a copy and the
    // path filled in; the user's choice comes back in both variables.
    bool link = true;
    QString path;
    if (!ExecuteAttach(link, path) || path.isEmpty()) {
        return;
    }
    addAttachment(path, link);
}

void TProbSatellites::DropFile(const QString& Path)
{
    // Tested before RequestID, which is 0 for a new request too and would end the drop without
    // telling the user why.
    if (form_.TabLog.State() == dsInsert) {
        ShowMsgBox(QStringLiteral("Cannot Attach"),
                   QStringLiteral("You cannot attach files until the Work Request is saved."), mtError, 0, mbOK);
        return;
    }
    if (!mayEdit() || RequestID() == 0) {
        return;
    }
    bool link = false;
    QString path = Path;
    if (!ExecuteAttach(link, path) || path.isEmpty()) {
        return;
    }
    form_.Notebook->SetActivePage(form_.AttPage);
    addAttachment(path, link);
}

bool TProbSatellites::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == &form_ && Event->type() == QEvent::DragEnter) {
        auto* e = static_cast<QDragEnterEvent*>(Event);
        if (e->mimeData()->hasUrls()) {
            e->acceptProposedAction();
            return true;
        }
    }
    if (Watched == &form_ && Event->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(Event);
        const QList<QUrl> urls = e->mimeData()->urls();
        e->acceptProposedAction();
        // Only the first file is attached, its whole name.
        for (const QUrl& url : urls) {
            if (url.isLocalFile()) {
                DropFile(url.toLocalFile());
                break;
            }
        }
        return true;
    }
    if (Event->type() == QEvent::KeyPress && Watched == form_.ListView
        && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
        // The key is consumed even when Delete is disabled, so it goes no further than the list.
        if (form_.OleDelete->isEnabled()) {
            OleDeleteClick();
        }
        return true;
    }
    // A double click on the list's empty box opens too, while Open is enabled.
    if (Event->type() == QEvent::MouseButtonDblClick && Watched == form_.ListView->viewport()
        && !form_.ListView->itemAt(static_cast<QMouseEvent*>(Event)->position().toPoint())
        && form_.OleOpen->isEnabled()) {
        // Reached only where no item lies under the mouse. A double click on an item already opens
        // it through itemDoubleClicked and would otherwise open it twice.
        OleOpenClick();
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}
