/*
 * Edits the flag or discussion note of a request and keeps the request's pointer to that note in
 * step. FormShow has to run before the dialog does: it opens the existing note or starts a new
 * one, and puts the request into edit. In flag mode each change of the recipients rewrites the
 * note's header through UpdateMemo. OkbuttonClick stores the recipients, note type and pointer but
 * posts neither data set, which is left to the caller. runAttention runs these steps in order and
 * drops the note's changes when the dialog is not accepted.
 */
#include "client/dialogs/AttentionForm.h"

#include "client/app/NoteRules.h"
#include "client/dialogs/AttentionRules.h"
#include "client/dialogs/SelNamesForm.h"
#include "controls/bars/DlgButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/QuorAddrBox.h"
#include "data/gui/FormUtils.h"
#include "data/services/GeneralUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBMemo.h"
#include "platform/ui/Dialogs.h"

#include <QFrame>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// True for a record being changed and for a new one alike; asked before Edit, UpdateRecord or
// Cancel is called.
bool editing(const TDataSet& ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

} // namespace

// The recipients panel is built in both modes and only hidden for a discussion, so the other
// methods can read ToEdit without checking for null.
TAttentionForm::TAttentionForm(const TAttentionContext& Context, bool FlagMode, QWidget* Parent)
    : QDialog(Parent), context_(Context), flagMode_(FlagMode)
{
    setObjectName(QStringLiteral("AttentionForm"));
    setWindowTitle(QStringLiteral("Attention"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FlagPanel = new QFrame(this);
    FlagPanel->setObjectName(QStringLiteral("FlagPanel"));
    FlagPanel->setFixedHeight(75);
    SendToBtn = new TSpeedBtn(FlagPanel);
    SendToBtn->setObjectName(QStringLiteral("SendToBtn"));
    SendToBtn->SetCaption(QStringLiteral("Select Names&..."));
    SendToBtn->setGeometry(8, 8, 100, 25);
    SendToBtn->OnClick = [this](TWin97Button&) { SendToBtnClick(); };
    ToEdit = new TQuorAddrBox(FlagPanel);
    ToEdit->setObjectName(QStringLiteral("ToEdit"));
    ToEdit->setFrameShape(QFrame::NoFrame);
    ToEdit->setTabChangesFocus(true);
    connect(ToEdit, &QTextEdit::textChanged, this, [this] { ToEditChange(); });
    layout->addWidget(FlagPanel);
    FlagPanel->setVisible(flagMode_);

    NoteFrame = new QFrame(this);
    NoteFrame->setObjectName(QStringLiteral("NoteFrame"));
    NoteFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(NoteFrame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    DBMemo = new TDBMemo(NoteFrame);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    DBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo->SetDataSource(context_.Notes);
    DBMemo->SetDataField(fld_Comments);
    connect(DBMemo, &QPlainTextEdit::textChanged, this, [this] { SetButtons(); });
    frameLayout->addWidget(DBMemo);
    auto* noteMargin = new QVBoxLayout;
    noteMargin->setContentsMargins(8, 8, 8, 0);
    noteMargin->addWidget(NoteFrame);
    layout->addLayout(noteMargin, 1);

    ButtonPanel = new TDlgButtonPanel(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->SetButtonsAlign(CenterButtons);
    ButtonPanel->SetButtonSpacer(20);
    Okbutton = new QPushButton(QStringLiteral("OK"), ButtonPanel);
    Okbutton->setObjectName(QStringLiteral("Okbutton"));
    Okbutton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), ButtonPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), ButtonPanel);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    ButtonPanel->setMinimumHeight(TDlgButtonPanel::ButtonHeight + 2 * TDlgButtonPanel::ButtonTop);
    ButtonPanel->ArrangeButtons();
    layout->addWidget(ButtonPanel);
    // The dialog closes only when OkbuttonClick agrees; declining the warning about unknown names
    // keeps it open.
    connect(Okbutton, &QPushButton::clicked, this, [this] {
        if (OkbuttonClick()) {
            done(QDialog::Accepted);
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowWhatsThisHelp(helpContext_); });

    const int buttons = TDlgButtonPanel::ButtonHeight + 2 * TDlgButtonPanel::ButtonTop;
    const QSize smallest(455, flagMode_ ? 300 : 250);
    setMinimumSize(smallest);
    // The starting height never falls below the minimum. In flag mode it exceeds 300 once the
    // button strip is higher than 15 pixels (300 - 285), in discuss mode it exceeds 250 once the
    // strip is higher than 125.
    resize(smallest.width(), std::max(smallest.height(), buttons + (flagMode_ ? 285 : 125)));
    (void)LoadFormIcon(*this, flagMode_ ? QStringLiteral("FLAG") : QStringLiteral("DISCUSS"));

    // The active people the recipients are checked against.
    if (sharedLookupCache()) {
        if (TQuorTableCache* people = sharedLookupCache()->GetTableCache(tblPeople)) {
            // A failure may leave the list partly filled, so the handler empties it instead of
            // checking names against half a table.
            try {
                people->FillList(peopleNames_, 0);
            } catch (...) {
                // Without a People table every recipient counts as not valid.
                peopleNames_.clear();
            }
        }
    }
}

TAttentionForm::~TAttentionForm() = default;

// Fetched through the data source on each call; both the source and its data set must be there.
TDataSet& TAttentionForm::notes() const
{
    return *context_.Notes->DataSet();
}

// Gives 0 for a missing field, a null and a stored 0 alike, so the caller has one value that means
// "no note".
int TAttentionForm::requestInt(const QString& Field) const
{
    TField* f = context_.Request->FindField(Field);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// An existing note is used only when the pointer is not 0, the note can be located and, in flag
// mode, the notes have a recipients field. With pointer 57 and note 57 found, noteID_ becomes 57
// and the note is edited; when it is not found, StartNewNote makes a new one.
void TAttentionForm::FormShow()
{
    TDataSet& request = *context_.Request;
    TDataSet& n = notes();
    const QString pointer = flagMode_ ? fld_Flag_Cmt : fld_Discuss_Cmt;
    const int existing = requestInt(pointer);
    // An existing marker note is opened for editing.
    if (existing != 0 && (!flagMode_ || n.FindField(fld_Recipients)) &&
        n.Locate(fld_COMMENT_ID, existing, {})) {
        if (context_.RefreshNotes) {
            context_.RefreshNotes();
        }
        if (flagMode_) {
            const QStringList known =
                TAttentionRules::LoadRecipients(n.FieldByName(fld_Recipients)->AsString(), peopleNames_);
            // Each added address fires textChanged. With changing_ set, ToEditChange returns at
            // once and does not rebuild recipientNames_ from a half-filled edit.
            QScopedValueRollback guard(changing_, true);
            for (const QString& name : known) {
                ToEdit->AddAddress(name);
            }
            recipientNames_ = known;
        }
        n.Edit();
        editing_ = true;
        noteID_ = existing;
    }
    // Caption and help context depend on editing_, which is settled only at this point.
    setWindowTitle(TAttentionRules::Caption(flagMode_, editing_));
    helpContext_ = TAttentionRules::HelpContext(flagMode_, editing_);
    // The caller may already have the request in edit or insert, and that state is kept.
    if (!editing(request)) {
        request.Edit();
    }
    if (!editing_) {
        StartNewNote();
    }
    SetButtons();
}

// The context's AppendNote, when set, takes the place of a plain Append. Either way the new note
// must be the current record afterwards.
void TAttentionForm::StartNewNote()
{
    if (context_.AppendNote) {
        context_.AppendNote();
    } else {
        notes().Append();
    }
    // The ID has to be present as soon as the record is appended, because OkbuttonClick stores it
    // in the request while the note is still unposted.
    noteID_ = notes().FieldByName(fld_COMMENT_ID)->AsInteger();
    if (flagMode_) {
        ToEdit->setFocus();
    } else {
        DBMemo->setFocus();
    }
    TField* text = notes().FieldByName(fld_Comments);
    // Set on the field, from which the bound memo shows it. The closing line break lets the user's
    // text start below the header.
    text->SetAsString(kest::notes::NewNoteHeader(TAttentionRules::Verb(flagMode_), programState().LoginInfo.UserID)
                      + QStringLiteral("\r\n"));
}

// Runs after changes of the note text and of the recipients, since OkEnabled weighs both.
void TAttentionForm::SetButtons()
{
    DBMemo->SetReadOnly(false);
    Okbutton->setEnabled(
        TAttentionRules::OkEnabled(flagMode_, editing_, DBMemo->toPlainText(), ToEdit->GetAddressText()));
}

// While changing_ is set, further textChanged signals are ignored, so a change made during this
// work cannot call it again. The guard restores the flag even when something throws.
void TAttentionForm::ToEditChange()
{
    if (changing_) {
        return;
    }
    QScopedValueRollback guard(changing_, true);
    SplitAddresses(recipientNames_, ToEdit->GetAddressText());
    SetButtons();
    UpdateMemo();
}

// Works only in flag mode on a note being edited; a note with no text is left without a header.
void TAttentionForm::UpdateMemo()
{
    TDataSet& n = notes();
    if (!flagMode_ || !editing(n)) {
        return;
    }
    TField* text = n.FieldByName(fld_Comments);
    // Brings the typed text into the field first, since the rewritten note is built from the field
    // and would otherwise lose it.
    n.UpdateRecord();
    const QString current = text->AsString();
    if (current.isEmpty()) {
        return;
    }
    // A filled UPDATED_BY is used as the name in the header, so editing another user's note does
    // not put the current user there. An empty one falls back on the login.
    const QString author = n.FieldByName(fldLogCmt_UPDATED_BY)->AsString();
    // Only the known names go into the header; the unknown ones are kept for the question at OK.
    const TAttentionRules::Checked checked = TAttentionRules::CheckNames(recipientNames_, peopleNames_);
    invalidNames_ = checked.Invalid;
    const QString rewritten = kest::notes::ReplaceHeader(
        current, kest::notes::FlagHeader(checked.Known, author.isEmpty() ? programState().LoginInfo.UserID : author));
    // An unchanged header leaves the field alone.
    if (rewritten != current) {
        text->SetAsString(rewritten);
    }
}

// SelectNames works on ToEdit itself, so a change it makes to the text passes through ToEditChange
// like typing.
void TAttentionForm::SendToBtnClick()
{
    SelectNames(*ToEdit, 0, 378);
    SetButtons();
}

// Returns false to keep the dialog open. The question about unknown names comes before the
// recipients, type and pointer are stored, so declining it leaves those as they were.
bool TAttentionForm::OkbuttonClick()
{
    TDataSet& n = notes();
    if (editing(n)) {
        n.UpdateRecord();
    }
    if (flagMode_) {
        // Split and checked again here, because ToEditChange has not run for an existing note
        // whose recipients were not touched.
        SplitAddresses(recipientNames_, ToEdit->GetAddressText());
        invalidNames_ = TAttentionRules::CheckNames(recipientNames_, peopleNames_).Invalid;
    }
    // In discuss mode the list stays empty and no question is asked.
    if (!invalidNames_.isEmpty() &&
        ShowMsgBox(TAttentionRules::UnknownCaption(), TAttentionRules::UnknownText(invalidNames_), mtWarning, 0,
                   mbOK | mbCancel) != kest::IdOk) {
        return false;
    }
    TDataSet& request = *context_.Request;
    if (!editing(request)) {
        request.Edit();
    }
    if (!editing(n)) {
        n.Edit();
    }
    if (flagMode_) {
        // One name per line, including the unknown ones the user has just agreed to.
        n.FieldByName(fld_Recipients)->SetAsString(recipientNames_.join(QStringLiteral("\r\n")));
        flaggedMe_ = TAttentionRules::Contains(recipientNames_, programState().LoginInfo.UserID);
        n.FieldByName(fld_Comment_Type)->SetAsInteger(kest::notes::FlagNoteType);
        // A flag without recipients is no flag: with noteID_ 57, one recipient stores 57 and none
        // stores 0.
        request.FieldByName(fld_Flag_Cmt)->SetAsInteger(recipientNames_.isEmpty() ? 0 : noteID_);
    } else {
        n.FieldByName(fld_Comment_Type)->SetAsInteger(kest::notes::DiscussNoteType);
        request.FieldByName(fld_Discuss_Cmt)->SetAsInteger(noteID_);
    }
    // Text of blanks or line breaks alone counts as emptied.
    if (n.FieldByName(fld_Comments)->AsString().trimmed().isEmpty()) {
        // An emptied note goes, and no marker may point at it afterwards.
        if (n.State() == dsInsert) {
            // A new note exists only as this unposted insert, so cancelling removes it.
            n.Cancel();
        } else {
            // An existing note leaves the edit state first and is then deleted, by the context's
            // DeleteNote when that is set.
            n.Cancel();
            if (context_.DeleteNote) {
                context_.DeleteNote();
            } else {
                n.Delete();
            }
        }
        // Undoes the pointer stored a few lines above and also clears the other one if it holds
        // the same ID. With noteID_ 57 a pointer of 57 becomes 0, while 58 stays.
        for (const QString& pointer : {fld_Flag_Cmt, fld_Discuss_Cmt}) {
            TField* f = request.FindField(pointer);
            if (f && f->AsInteger() == noteID_) {
                f->SetAsInteger(0);
            }
        }
        // Without a note nobody is flagged, even if the current user was among the recipients.
        flaggedMe_ = false;
    }
    return true;
}

// Dropping the changes also removes a note that was never posted. The request stays in edit, so
// the caller has to post or cancel it.
void TAttentionForm::CancelNote()
{
    TDataSet& n = notes();
    if (editing(n)) {
        n.Cancel();
    }
}

// Places the recipients edit by hand, as the panel has no layout. The button ends at 108, so left
// is 116, and a panel 455 wide leaves 455 - 13 - 116 = 326 for the edit; 20 is the least it gets.
void TAttentionForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int left = SendToBtn->x() + SendToBtn->width() + 8;
    ToEdit->setGeometry(left, SendToBtn->y() - 2, std::max(20, FlagPanel->width() - 13 - left), 65);
}

namespace {

// Calls FormShow itself before the dialog runs. Closing the window counts as a cancel, just like
// the button, and FlaggedMe is set on both ways out.
int runAttention(const TAttentionContext& Context, bool FlagMode, bool& FlaggedMe)
{
    TAttentionForm form(Context, FlagMode);
    form.FormShow();
    const int result = kest::execDialog(form);
    if (result != QDialog::Accepted) {
        form.CancelNote();
        FlaggedMe = false;
        return mrAttentionCancel;
    }
    FlaggedMe = form.FlaggedMe();
    return mrAttentionOk;
}

} // namespace

int ExecuteFlag(const TAttentionContext& Context, bool& FlaggedMe)
{
    return runAttention(Context, true, FlaggedMe);
}

int ExecuteDiscuss(const TAttentionContext& Context)
{
    // Only flag mode can set the flagged state, so the value is dropped here.
    bool unused = false;
    return runAttention(Context, false, unused);
}
