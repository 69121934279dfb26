#pragma once
// The "Attention" dialog: writes or edits the flag note of a work request
// (addressed to named users) or its discuss note. ExecuteFlag and
// ExecuteDiscuss make one for each use; the note row and the request stay
// in edit state for the detail window to save.

#include <QDialog>
#include <QStringList>
#include <functional>

class QFrame;
class QPushButton;
class TDataSet;
class TDataSource;
class TDBMemo;
class TDlgButtonPanel;
class TQuorAddrBox;
class TSpeedBtn;

// What the dialog works on; the detail window fills it.
struct TAttentionContext {
    TDataSet* Request = nullptr;         // the work request
    TDataSource* Notes = nullptr;        // the source of the request's notes table
    std::function<void()> AppendNote;    // appends a new note row, numbered
    std::function<void()> RefreshNotes;  // shows the note the dialog opens
    std::function<void()> DeleteNote;    // deletes the current note row (with its history)
};

class TAttentionForm : public QDialog {
    Q_OBJECT
public:
    TAttentionForm(const TAttentionContext& Context, bool FlagMode, QWidget* Parent = nullptr);
    ~TAttentionForm() override;

    // Opens the existing marker note, or starts a new one; the request
    // goes into edit state. Called before the dialog is shown.
    void FormShow();
    void SetButtons();
    void ToEditChange();
    void SendToBtnClick();
    // Stores recipients, type and marker; false (dialog stays) when the
    // user refuses the warning about unknown names.
    bool OkbuttonClick();
    // Cancels the note row's edit or insert.
    void CancelNote();

    bool FlagMode() const { return flagMode_; }
    bool Editing() const { return editing_; }
    int NoteID() const { return noteID_; }
    bool FlaggedMe() const { return flaggedMe_; }
    int HelpContext() const { return helpContext_; }

    QFrame* FlagPanel;
    TSpeedBtn* SendToBtn;
    TQuorAddrBox* ToEdit;
    QFrame* NoteFrame;
    TDBMemo* DBMemo;
    TDlgButtonPanel* ButtonPanel;
    QPushButton* Okbutton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartNewNote();
    void UpdateMemo();
    TDataSet& notes() const;
    int requestInt(const QString& Field) const;

    TAttentionContext context_;
    bool flagMode_;
    bool editing_ = false;
    bool changing_ = false;
    bool flaggedMe_ = false;
    int noteID_ = 0;
    int helpContext_ = 0;
    QStringList recipientNames_;
    QStringList peopleNames_;
    QStringList invalidNames_;
};

// Modal results of the two runs.
constexpr int mrAttentionOk = 1;
constexpr int mrAttentionCancel = 2;

// The dialog in flag mode; FlaggedMe tells whether the logged-in user is
// among the recipients (false when cancelled).
int ExecuteFlag(const TAttentionContext& Context, bool& FlaggedMe);
// The dialog in discuss mode.
int ExecuteDiscuss(const TAttentionContext& Context);
