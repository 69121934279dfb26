/*
 * Shows the help text of one field's rule in a single window that is kept for reuse.
 * ShowFieldNotes makes the window on first use and passes it a data set and a field; ShowNotes
 * then looks the pair up in the rules table and connects the memo to the record, or disconnects it
 * when there is none. While the window is visible, the application's focus changes run the same
 * lookup again for the newly focused field.
 */
#include "NotesForm.h"

#include "client/app/FormFonts.h"
#include "client/app/QuorFormSetup.h"
#include "controls/edits/KestDBMemo.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/tables/KestDB.h"
#include "data/routines/CheckedOpen.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QMenu>
#include <QPointer>

namespace {
// Hands out a reference, so that ShowFieldNotes can store the new window in it. The QPointer turns
// null when the window is destroyed, and the next request then makes a new one.
QPointer<TNotesForm>& singleWindow()
{
    static QPointer<TNotesForm> window;
    return window;
}
} // namespace

// The memo gets its field name here but no data source. ShowNotes attaches source_ once a key has
// been found.
TNotesForm::TNotesForm(QWidget* parent) : TQuorForm(parent)
{
    setObjectName(QStringLiteral("NotesForm"));
    setWindowTitle(QStringLiteral("Notes"));
    rules_ = std::make_unique<TTable>();
    rules_->SetDatabaseName(LogDatabaseName);
    rules_->SetTableName(QStringLiteral("RULES"));
    // FindKey in ShowNotes gives its values in this order, table name first and field name second.
    rules_->SetIndexFieldNames(fldTableName + u';' + fldFieldName);
    rules_->SetReadOnly(true);
    source_ = std::make_unique<TDataSource>(rules_.get());
    source_->SetAutoEdit(false);

    NoteText = new TKestDBMemo(this);
    NoteText->setObjectName(QStringLiteral("NoteText"));
    NoteText->SetDataField(fldHelp);
    NoteText->SetReadOnly(true);
    NoteText->setTabChangesFocus(false);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(15);
    NoteText->setFont(font);
    setCentralWidget(NoteText);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Font1 = PopupMenu1->addAction(QStringLiteral("Font..."));
    Font1->setObjectName(QStringLiteral("Font1"));
    BoldFont1 = PopupMenu1->addAction(QStringLiteral("Bold Font"));
    BoldFont1->setObjectName(QStringLiteral("BoldFont1"));
    BoldFont1->setCheckable(true);
    StayOnTop1 = PopupMenu1->addAction(QStringLiteral("Stay on Top"));
    StayOnTop1->setObjectName(QStringLiteral("StayOnTop1"));
    StayOnTop1->setCheckable(true);
    PopupMenu1->addSeparator();
    Close1 = PopupMenu1->addAction(QStringLiteral("Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(Font1, &QAction::triggered, this, [this] {
        QFontDialog dialog(NoteText->font(), this);
        if (kest::execDialog(dialog) == QDialog::Accepted) {
            NoteText->setFont(dialog.selectedFont());
            CheckBoldMenuItems(NoteText, {BoldFont1});
        }
    });
    connect(BoldFont1, &QAction::triggered, this, [this] { ToggleFormBold(*this, {BoldFont1}); });
    connect(StayOnTop1, &QAction::triggered, this, [this](bool on) { SetTopMost(*this, on); });
    connect(Close1, &QAction::triggered, this, &QWidget::close);
    NoteText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(NoteText, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(NoteText->mapToGlobal(at)); });
    resize(320, 200);
    InitQuorForm(*this, NoteText);
}

TNotesForm::~TNotesForm()
{
    // The memo is a child widget and is deleted by the base class, after the members source_ and
    // rules_ are gone. It must let go of the source here, and the source of its table.
    NoteText->SetDataSource(nullptr);
    source_->SetDataSet(nullptr);
}

// A field without a rule still gives true, with an empty memo and HasNotes false. On false the
// memo and the title keep what they showed before.
bool TNotesForm::ShowNotes(TDataSet& DataSet, const TField& Field)
{
    // Both parts of the key are looked up in upper case, so a field named "City" is searched as
    // "CITY".
    tableName_ = RulesTableName(DataSet).toUpper();
    fieldName_ = Field.FieldName().toUpper();
    try {
        if (!rules_->Active() && !OpenTableChecked(*rules_)) {
            return false;
        }
    } catch (const Exception&) {
        // OpenTableChecked has reported it.
        return false;
    }
    // The table stays open between calls, so it is refreshed to find rules changed since the last
    // lookup.
    rules_->Refresh();
    const bool found = rules_->FindKey({tableName_, fieldName_});
    // Without a match the memo is cut off from the table, which may stand on another field's
    // record. Clearing it then removes the text of the field shown before.
    NoteText->SetDataSource(found ? source_.get() : nullptr);
    if (!found) {
        NoteText->clear();
    }
    setWindowTitle(Field.DisplayLabel() + QStringLiteral(" Usage Notes"));
    return true;
}

// Reads the result of the last lookup from the memo's source. A rule with an empty help text
// counts as found.
bool TNotesForm::HasNotes() const
{
    return NoteText->DataSource() != nullptr;
}

void TNotesForm::closeEvent(QCloseEvent* event)
{
    // Closing hides the window; it is reused.
    event->ignore();
    hide();
}

void ShowFieldNotes(TDataSet& DataSet, const TField& Field)
{
    QPointer<TNotesForm>& window = singleWindow();
    if (window == nullptr) {
        // Made without a parent, so it is not deleted together with the data-entry window that
        // asked for it first.
        window = new TNotesForm();
        // While it shows, the window follows the focused field of the
        // data-entry windows.
        QObject::connect(qApp, &QApplication::focusChanged, window, [](QWidget*, QWidget* now) {
            // The focus may go to no widget at all, when now is null, or into the notes window
            // itself. In both cases the notes shown stay as they are.
            TNotesForm* notes = singleWindow();
            auto* form = now != nullptr ? qobject_cast<TQuorForm*>(now->window()) : nullptr;
            if (notes == nullptr || !notes->isVisible() || form == nullptr || form == notes
                || form->FormInfo.DataSet == nullptr) {
                return;
            }
            const TField* field = GetControlField(now);
            // A form can also hold controls of other data sets; just the fields of the form's own
            // data set are followed.
            if (field != nullptr && field->DataSet() == form->FormInfo.DataSet) {
                notes->ShowNotes(*form->FormInfo.DataSet, *field);
            }
        });
    }
    if (window->ShowNotes(DataSet, Field) && !window->isVisible()) {
        window->show();
    }
}

TNotesForm* NotesWindow()
{
    return singleWindow();
}
