// The detail window's field panel and editors, the lookup double click and
// the check on leaving a combo, the date-details button, and the window's
// side of the save rules (TRequestSaveHost).

#include "ProbEditors.h"
#include "ProbForm.h"
#include "ProbNotes.h"
#include "ProbSatellites.h"

#include "client/app/AppRoutines.h"
#include "client/app/ClientSeams.h"
#include "client/app/EditUtil.h"
#include "client/app/PersonHints.h"
#include "client/app/PopUpTextMenu.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/ShellState.h"
#include "client/detail/DateInfoForm.h"
#include "client/lookups/LookupUtil.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBCheckBox.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/KestLabel.h"
#include "controls/edits/QuorDBText.h"
#include "controls/forms/CalendarForm.h"
#include "controls/forms/FormButtons.h"
#include "controls/forms/QuorFormPanel.h"
#include "controls/tabs/ExtPageControl.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Beep.h"

#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kest::detail;

namespace {

// A combo's or edit's text read as a date (invalid when it is none).
QDate dateOfText(const QString& Text)
{
    // Text must start with a digit after trimming, so blank text and ordinary words give an
    // invalid date without reaching the parser. A time of day in the text is dropped.
    const QString text = Text.trimmed();
    if (text.isEmpty() || !text.at(0).isDigit()) {
        return {};
    }
    return kest::db::parseDateTimeText(text).date();
}

} // namespace

// ---- the field panel ----

void TProbForm::buildFormPanel()
{
    // Only wires the panel up; the handlers run later, as the panel creates controls, finishes
    // loading, clears or zooms. They capture this window, so it has to outlive the panel's use of
    // them.
    FormPanel->SetDatasource(&DataLog);
    FormPanel->OnCreateField = [this](TField* Field, QWidget*& Control, TKestLabel* Label) {
        FormPanelCreateField(Field, Control, Label);
    };
    FormPanel->AfterCreateControl = [this](TField* Field, QWidget* Control, TKestLabel* Label) {
        FormPanelAfterCreateControl(Field, Control, Label);
    };
    FormPanel->AfterLoadForm = [this](QObject*) { FormPanelAfterLoadForm(); };
    FormPanel->BeforeClearForm = [this](QObject*) { FormPanelBeforeClearForm(); };
    // The zoomed panel is higher or lower: the pages move with its bottom.
    FormPanel->AfterZoom = [this](QObject*) {
        // The pointer is null when the loaded form has no Nxt_Action edit, and again after the
        // form is cleared.
        if (NxtActionUpDown != nullptr) {
            placeUpDown();
        }
        FormPanel->setFixedHeight(FormPanel->FormHeight() + 4);
        FormResize();
    };
}

// Picks the editor class from the field's data type and from whether the rules name a lookup table
// for it, then hands the new control back through the reference. A new TEditorKind needs its own
// case here, because the lines after the switch use Control whatever the kind.
void TProbForm::FormPanelCreateField(TField* Field, QWidget*& Control, TKestLabel*)
{
    const bool hasLookup = FormInfo.Rules && !FormInfo.Rules->GetLookupTable(Field->FieldName()).isEmpty();
    switch (EditorKindFor(Field->DataType(), hasLookup)) {
    case TEditorKind::LookupCombo: {
        auto* combo = new TKestDBComboEdit(FormPanel);
        combo->SetCursorImage(CursorImage);
        Control = combo;
        break;
    }
    case TEditorKind::CheckBox:
        Control = new TKestDBCheckBox(FormPanel);
        break;
    case TEditorKind::Edit: {
        auto* edit = new TKestDBEdit(FormPanel);
        edit->SetCursorImage(CursorImage);
        Control = edit;
        break;
    }
    }
    // The object name is the prefix plus the field name, so a field called Owner would get
    // Log_Owner.
    Control->setObjectName(QStringLiteral("Log_") + Field->FieldName());
    AttachTextMenu(Control, TextMenu);
}

// Adds what depends on the field to a control that already exists. Lookup combos get their cached
// table, the info button and the check on leaving; the date button is decided separately, so a
// combo can have it without a lookup table. Check boxes match neither cast and stay as they are.
void TProbForm::FormPanelAfterCreateControl(TField* Field, QWidget* Control, TKestLabel*)
{
    const QString table = FormInfo.Rules ? FormInfo.Rules->GetLookupTable(Field->FieldName()) : QString();
    if (auto* combo = dynamic_cast<TKestDBComboEdit*>(Control)) {
        if (!table.isEmpty() && sharedLookupCache()) {
            combo->SetTableCache(sharedLookupCache()->GetTableCache(table));
            combo->SetInfoButton(InfoBtn);
            combo->installEventFilter(this);
            // checkfield returns false only for an entry it has rejected; focus then goes back to
            // the combo, so the user can't leave the bad value behind.
            combo->OnExit = [this, combo](QObject*) {
                if (!checkfield(combo)) {
                    combo->setFocus();
                }
            };
        }
        if (GetsDateButton(TEditorKind::LookupCombo, Field->FieldName(), Field->DataType())) {
            combo->SetExtraButton(DateButton);
        }
    } else if (auto* edit = dynamic_cast<TKestDBEdit*>(Control)) {
        if (GetsDateButton(TEditorKind::Edit, Field->FieldName(), Field->DataType())) {
            edit->SetExtraButton(DateButton);
            edit->installEventFilter(this);
        }
    }
}

// Puts two small arrow buttons inside the date editor, stepping the date through IncDate and
// DecDate. They are children of the editor, so their lifetime is tied to it; see
// FormPanelBeforeClearForm.
void TProbForm::buildUpDown(QWidget* Editor)
{
    NxtActionUpDown = new QWidget(Editor);
    NxtActionUpDown->setObjectName(QStringLiteral("NxtActionUpDown"));
    auto* column = new QVBoxLayout(NxtActionUpDown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto arrow = [this, Editor, column](Qt::ArrowType type, const QString& name, void (TProbForm::*step)()) {
        auto* b = new QToolButton(NxtActionUpDown);
        b->setObjectName(name);
        b->setArrowType(type);
        b->setAutoRaise(true);
        // Without this a click would take the focus out of the editor being stepped.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, Editor, step] {
            // Read-only is tested at each click, not when the button is built, so a later change
            // of the editor's state is respected.
            auto* edit = dynamic_cast<TKestDBEdit*>(Editor);
            if (edit && !edit->ReadOnly()) {
                (this->*step)();
            }
        });
        column->addWidget(b);
    };
    arrow(Qt::UpArrow, QStringLiteral("NxtActionUp"), &TProbForm::IncDate);
    arrow(Qt::DownArrow, QStringLiteral("NxtActionDown"), &TProbForm::DecDate);
    placeUpDown();
    // Qt keeps a child hidden when it is added to a parent already on screen, hence the explicit
    // show.
    NxtActionUpDown->show();
}

// Pins the arrows to the editor's right edge at full height, in the editor's own coordinates: an
// editor 120 wide with a scaled width of 14 puts them at x = 106. NxtActionUpDown must not be null
// here.
void TProbForm::placeUpDown()
{
    const QWidget* editor = NxtActionUpDown->parentWidget();
    const int width = Zoomed(14, FormPanel->Zoom());
    NxtActionUpDown->setGeometry(editor->width() - width, 0, width, editor->height());
}

// Runs after each load of the panel, and redoes everything that hangs on the newly created
// controls: arrows, height, rules, person hints, bold font and colours.
void TProbForm::FormPanelAfterLoadForm()
{
    if (auto* edit = dynamic_cast<TKestDBEdit*>(FormPanel->FindFieldControl(fld_Nxt_Action))) {
        buildUpDown(edit);
    }
    FormPanel->setFixedHeight(FormPanel->FormHeight() + 4);
    FormResize();
    if (FormInfo.Rules) {
        FormInfo.Rules->LoadRules(TabLog, this);
        // The header's priority combo follows the rules as the panel's combos do.
        const QString table = FormInfo.Rules->GetLookupTable(fld_PRIORITY);
        // With no lookup table or no shared cache the combo is given null, so it doesn't keep the
        // table of an earlier load.
        Log_PRIORITY->SetTableCache(
            table.isEmpty() || !sharedLookupCache() ? nullptr : sharedLookupCache()->GetTableCache(table));
    }
    // The person hints: registered editors show the full name of their user ID.
    FormInfo.FieldControls.reset();
    // Registration starts from an empty list, as controls from an earlier load must not stay in
    // it. Fields the form doesn't contain are skipped.
    for (const QString* name : {&fld_CO_OWNER, &fld_OWNER, &fld_CLOSED_BY, &fld_AUTHOR, &fld_Approve_By}) {
        if (QWidget* c = FormPanel->FindFieldControl(*name)) {
            RegisterFieldControl(*this, c);
        }
    }
    // These editors are searched for by object name in the whole window, not through the field
    // panel.
    for (const QString& name : {QStringLiteral("Com_UPDATED_BY"), QStringLiteral("Att_Updated_by"),
                                QStringLiteral("Log_Desc_Author")}) {
        if (QWidget* c = findChild<QWidget*>(name)) {
            RegisterFieldControl(*this, c);
        }
    }
    UpdateFieldHints(*this);
    // A checked bold option is applied again, since the controls are new.
    if (BoldFont1 && BoldFont1->isChecked()) {
        BoldFont1Click();
    }
    if (Ready) {
        ApplyColours();
    }
}

void TProbForm::FormPanelBeforeClearForm()
{
    // The arrows are a child of the Nxt_Action editor and would be deleted along with it, leaving
    // this pointer dangling. Deleting them first and setting null lets AfterZoom see that they are
    // gone.
    delete NxtActionUpDown;
    NxtActionUpDown = nullptr;
}

// ---- lookups ----

void TProbForm::ShowLookup(QWidget* Control)
{
    // A plain edit has no list to drop, so it opens the calendar when its text reads as a date and
    // otherwise does nothing.
    if (auto* edit = dynamic_cast<TKestDBEdit*>(Control)) {
        const QDate date = dateOfText(edit->text());
        if (date.isValid()) {
            try {
                ShowCalendar(edit);
            } catch (...) {
            }
        }
        return;
    }
    auto* combo = dynamic_cast<TKestComboEdit*>(Control);
    if (!combo) {
        return;
    }
    TField* field = GetControlField(combo);
    // The calendar needs a bound field, a calendar in the rules and text that reads as a date. An
    // empty date combo therefore drops its list instead.
    if (field && FormInfo.Rules && FormInfo.Rules->HasCalendar(field->FieldName()) &&
        dateOfText(combo->text()).isValid()) {
        ShowCalendar(combo);
    } else if (QApplication::activeWindow() == this || !isActiveWindow()) {
        // Offscreen windows are never active; the list still drops down there.
        combo->DropDown(ddRequested);
    }
}

// True means the focus may leave, either because the value passed or because there was nothing to
// check. On a rejected value it opens the lookup and returns false, which makes the combo's OnExit
// take the focus back.
bool TProbForm::checkfield(QWidget* Control)
{
    // Saving and rebuilding move the focus by themselves, and an unmodified record has no entry to
    // judge.
    if (!IsEditing(&TabLog) || !TabLog.Modified() || Saving || Rebuilding) {
        return true;
    }
    // Only a move within this window leaves the field: a question or
    // another window taking over (the "Not Found" question itself does)
    // is not the user leaving it, and must not ask a second time.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != this) {
        return true;
    }
    auto* combo = dynamic_cast<TKestComboEdit*>(Control);
    if (!combo || !combo->isModified()) {
        return true;
    }
    if (ValidateLookupControl(*this, combo)) {
        return true;
    }
    ShowLookup(combo);
    return false;
}

void TProbForm::DateDetailsClick()
{
    ShowDateInfo(Log_Days_Open, &DataLog);
    // Rebuilt afterwards so the hint shows the dates as they stand once ShowDateInfo returns.
    UpdateDaysOpenHint();
}

void TProbForm::placeDateDetailsButton()
{
    const int w = 16;
    // Leaves 2 pixels free at the right and 1 above and below: in a 100 by 20 control the button
    // sits at x = 82 and is 18 high.
    DateDetailsBtn->setGeometry(Log_Days_Open->width() - w - 2, 1, w, Log_Days_Open->height() - 2);
}

// ---- the save rules' host ----

bool TProbForm::IsShowing() const
{
    return isVisible();
}

void TProbForm::FocusFieldEditor(const QString& FieldName)
{
    // The rules' control is preferred; the panel is the fallback. With neither, nothing happens.
    QWidget* c = FormInfo.Rules ? FormInfo.Rules->FindControl(FieldName) : nullptr;
    if (!c && FormPanel) {
        c = FormPanel->FindFieldControl(FieldName);
    }
    if (!c) {
        return;
    }
    // Climbs from the editor to the window and brings forward each notebook page on the way,
    // because an editor on a hidden page could not be seen or take focus. The page changes even
    // while the window itself is hidden.
    for (QWidget* w = c->parentWidget(); w && w != this; w = w->parentWidget()) {
        if (w->parentWidget() && Notebook->indexOf(w) >= 0) {
            Notebook->setCurrentWidget(w);
        }
    }
    if (isVisible()) {
        c->setFocus();
    }
    c->update();
}

// Only the field panel counts here, unlike FocusFieldEditor, which also accepts a control known to
// the rules.
bool TProbForm::IsFieldOnForm(const QString& FieldName) const
{
    return FormPanel && FormPanel->FindFieldControl(FieldName) != nullptr;
}

bool TProbForm::IsFieldProtected(const QString& FieldName) const
{
    return FormInfo.Rules && FormInfo.Rules->IsProtected(FieldName);
}

// FieldName and Message are written only when the result is true. Without rules, or when the
// control found has no bound field, it returns false and leaves both untouched.
bool TProbForm::FindMissingRequired(QString& FieldName, QString& Message)
{
    if (!FormInfo.Rules) {
        return false;
    }
    QWidget* c = FormInfo.Rules->FindMissingRequired(TabLog);
    TField* field = c ? GetControlField(c) : nullptr;
    if (!field) {
        return false;
    }
    FieldName = field->FieldName();
    Message = FormInfo.Rules->GetRequiredMessage();
    return true;
}

bool TProbForm::ValidateLookupFields()
{
    // The leading :: selects the free function; the bare name would find this member, which takes
    // no arguments. The callback lets that function open the lookup of a combo through ShowLookup.
    return ::ValidateLookupFields(*this, [this](TKestDBComboEdit& Combo) { ShowLookup(&Combo); });
}

void TProbForm::MarkConditionalFields()
{
    if (FormInfo.Rules) {
        FormInfo.Rules->MarkConditionalFields(TabLog);
    }
}

void TProbForm::ShowProgress(const QString& Text)
{
    StatusPanel->ShowText(Text);
}

void TProbForm::EndProgress()
{
    StatusPanel->ShowText(QString());
}

// Forwards to the window's own method, whose name differs only in the case of its first letter;
// ViewModeSet does the same.
void TProbForm::UpdateModeButtons()
{
    updateModeButtons();
}

void TProbForm::ViewModeSet()
{
    viewModeSet();
}

void TProbForm::ShowDescriptionPage()
{
    Notebook->SetActivePage(DescPage);
}

// Covers just the flag and the days-open hint; the clock and discuss markers wait for
// RefreshDisplay.
void TProbForm::RefreshMarkers()
{
    ShowFlags();
    UpdateDaysOpenHint();
}

// The Related page shows the request's relationship rows.
void TProbForm::ReloadRelatedPage()
{
    if (Satellites) {
        Satellites->LoadRelated();
    }
}

void TProbForm::SyncNoteMarkers()
{
    if (Notes) {
        Notes->SyncNoteMarkers();
    }
}

bool TProbForm::SyncingNoteMarkers() const
{
    return Notes && Notes->Syncing();
}

void TProbForm::CheckNotifications()
{
    // The handler is optional: with none installed, no notification check takes place.
    if (const auto& notify = kest::clientSeams().CheckNotifications) {
        notify(TabLog, Caption());
    }
}

void TProbForm::Beep()
{
    kest::beep();
}

// Returns the title as last set, without working it out again; GetCaptionText does that.
QString TProbForm::Caption() const
{
    return windowTitle();
}
