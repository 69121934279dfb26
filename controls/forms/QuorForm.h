#pragma once
// The base class of the program's main and document windows (dialogs are
// plain QDialogs): its own taskbar entry, resize limits, menu hints in its
// status bar, a document caption, and the window record that the common
// window set-up and the record-editing routines fill. Every base window
// enters the program's window list when it is made.

#include "FormInfo.h"

#include <QMainWindow>
#include <functional>

namespace kest::forms {
// The dynamic property by which a window part (the window, its tool panel)
// says whether its controls' tool tips are shown (see HintShownFor).
inline constexpr char ShowHintProperty[] = "ShowHint";
} // namespace kest::forms

class TQuorForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TQuorForm(QWidget* parent = nullptr);
    // Lets go of the data set, the table and the highlighted control first.
    ~TQuorForm() override;

    FormInfoType FormInfo;
    // The document caption's parts.
    QString DocumentTitle;
    QString DocumentKind;
    // Run by the standard Admin menu when it opens; none by default.
    std::function<void(QObject* Sender)> OnAdminMenu;
    // Whether the standard Tools menu's Options item is on (and runs);
    // none: for every group but Guest.
    std::function<bool()> OptionsAllowed;

    // The status bar of the window record.
    TQuorStatus* StatusBar() const;
    void SetStatusBar(TQuorStatus* Value);

    // Stores Kind and Title and sets the caption (DocumentCaption).
    void SetDocumentCaption(const QString& Kind, const QString& FileName, const QString& Title);
    // Applies the window record's resize limits (after they were changed).
    void ApplyTrackLimits();

    // Whether the window's controls show their tool tips.
    bool ShowHint() const;
    void SetShowHint(bool Value);

    // A menu of the window opened (true) or the last one closed: the status
    // bar switches to one full-width text for the menu hints, and back.
    void MenuSelect(bool MenuOpen);
    // Shows the application hint in the status bar when that is in
    // simple-panel mode; a bar with its panels showing is left alone.
    void ShowAppHint(const QString& Hint);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchMenus();
    int openMenus_ = 0;
};
