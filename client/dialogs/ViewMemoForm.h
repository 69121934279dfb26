#pragma once
// The "View Memo" window: one long-text field of another window in a
// window of its own, resizable, with its own font, Save and Print, bound
// to the same record as the memo it was opened from. Each calling window
// keeps one (ShowMemoWindow); closing only hides it.

#include "controls/edits/KestDBMemo.h"
#include "controls/forms/QuorForm.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class TButtonPanel;
class TDataSource;
class TField;
class TSpeedBtn;
class MyPopUpTextMenu;

// The caption: the provider's text when there is one, else the memo
// field's display label ("Notes" without a field); then " " + the caption
// field's value when that is set and not empty.
QString MemoWindowCaption(const QString& ProviderText, const TField* MemoField, const TField* CaptionField);

class TViewMemoForm : public TQuorForm {
    Q_OBJECT
public:
    using TCaptionSource = std::function<void(TViewMemoForm* Window, QString& Caption)>;

    explicit TViewMemoForm(QWidget* parent = nullptr);
    // Once bound, saves the memo's font and the placement under the
    // settings section.
    ~TViewMemoForm() override;

    // Binds the window's memo to Memo's field and record and shows the
    // window on the screen. The first binding names the settings section
    // ("MemoView." + field name) and restores placement and font from it.
    void BindMemo(TKestDBMemo* Memo);
    // The field whose value follows the caption (not owned; may be none).
    TField* CaptionField = nullptr;
    void SetCaptionSource(TCaptionSource Provider);
    QString SettingsSection() const { return settingsSection_; }

    // Read-only memo: the button-face colour, Cut, Paste and Save off.
    void UpdateEditState();
    void RefreshCaption();
    // Posts the record when it is being edited (bringing up the window
    // that owns the data set first); nothing otherwise.
    void Save();
    // Prints the memo field under the window's caption, portrait.
    void Print();
    // The font dialog, then the chosen font and the Bold Font mark.
    void ChooseFont();

    TButtonPanel* ToolPanel = nullptr;
    TSpeedBtn* CutButton = nullptr;
    TSpeedBtn* CopyButton = nullptr;
    TSpeedBtn* PasteButton = nullptr;
    TSpeedBtn* SaveButton = nullptr;
    TSpeedBtn* PrintButton = nullptr;
    TKestDBMemo* memoText = nullptr;
    QAction* Save1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* ToolBar1 = nullptr;
    QAction* Font1 = nullptr;
    QAction* BoldFont1 = nullptr;
    // The memo's right-click menu.
    MyPopUpTextMenu* TextMenu = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();

    std::unique_ptr<TDataSource> DataMemo;
    QPointer<TKestDBMemo> sourceMemo_;
    QString settingsSection_;
    TCaptionSource captionSource_;
};

// Opens Memo's field in Window, making the window (a window of Memo's own
// window, freed with it) when there is none yet; the busy cursor meanwhile.
void ShowMemoWindow(QPointer<TViewMemoForm>& Window, TKestDBMemo* Memo, TField* CaptionField);

// Writes Memo's pending text into its field while the record is being
// edited, so the other memo on the field shows it.
void FlushMemo(TKestDBMemo* Memo);
