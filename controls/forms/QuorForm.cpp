/*
 * Keeps each window in the program's form list for its lifetime and turns menu and status-tip
 * events into text in its status bar. On show the window installs itself as event filter on its
 * menus; the filter counts the open ones and calls MenuSelect for the first opening and the last
 * closing. Status tips go through ShowAppHint, which writes only in simple-panel mode, so
 * MenuSelect has to switch the bar first.
 */
#include "QuorForm.h"

#include "FormChrome.h"
#include "FormList.h"
#include "controls/bars/QuorStatus.h"

#include <QMenu>
#include <QStatusTipEvent>

namespace {
constexpr char WatchedMenuProperty[] = "kestMenuWatched";
}

TQuorForm::TQuorForm(QWidget* parent) : QMainWindow(parent)
{
    // A window of its own even when it has an owner: its own taskbar entry.
    setWindowFlag(Qt::Window, true);
    // Closing only hides the window; its owner has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    kest::forms::registerForm(this);
}

TQuorForm::~TQuorForm()
{
    // The record is emptied while the window's children still exist; Qt deletes them later, in the
    // base destructor.
    FormInfo.DataSet = nullptr;
    FormInfo.SecondDataSet = nullptr;
    FormInfo.Table = nullptr;
    FormInfo.ActiveEditControl = nullptr;
    FormInfo.OwnedList.reset();
    kest::forms::unregisterForm(this);
}

TQuorStatus* TQuorForm::StatusBar() const
{
    return FormInfo.StatusBar.data();
}

void TQuorForm::SetStatusBar(TQuorStatus* Value)
{
    FormInfo.StatusBar = Value;
}

void TQuorForm::SetDocumentCaption(const QString& Kind, const QString& FileName, const QString& Title)
{
    DocumentTitle = Title;
    DocumentKind = Kind;
    setWindowTitle(DocumentCaption(Kind, FileName, Title));
}

void TQuorForm::ApplyTrackLimits()
{
    setMinimumSize(MinimumTrackSize(FormInfo));
    setMaximumSize(MaximumTrackSize(FormInfo));
}

bool TQuorForm::ShowHint() const
{
    const QVariant v = property(kest::forms::ShowHintProperty);
    // An unset property counts as true.
    return !v.isValid() || v.toBool();
}

void TQuorForm::SetShowHint(bool Value)
{
    setProperty(kest::forms::ShowHintProperty, Value);
}

void TQuorForm::MenuSelect(bool MenuOpen)
{
    if (FormInfo.StatusBar) {
        FormInfo.StatusBar->SetMenuHintMode(MenuOpen);
    } else if (FormInfo.PlainStatusBar) {
        FormInfo.PlainStatusBar->SetSimplePanel(MenuOpen);
    }
}

void TQuorForm::ShowAppHint(const QString& Hint)
{
    if (FormInfo.StatusBar) {
        if (FormInfo.StatusBar->SimplePanel()) {
            FormInfo.StatusBar->ShowText(Hint);
        }
    } else if (FormInfo.PlainStatusBar && FormInfo.PlainStatusBar->SimplePanel()) {
        FormInfo.PlainStatusBar->SetSimpleText(Hint);
    }
}

void TQuorForm::watchMenus()
{
    for (QMenu* menu : findChildren<QMenu*>()) {
        // Marked menus are skipped, so a later show takes in only the menus made since the last
        // one.
        if (!menu->property(WatchedMenuProperty).toBool()) {
            menu->setProperty(WatchedMenuProperty, true);
            menu->installEventFilter(this);
        }
    }
}

bool TQuorForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Menus are made by the derived window after this constructor.
        watchMenus();
        break;
    case QEvent::StatusTip:
        ShowAppHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Ends the event here, so QMainWindow does not handle the tip as well.
        return true;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool TQuorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<QMenu*>(watched) != nullptr) {
        if (event->type() == QEvent::Show) {
            // Opening a menu and then its submenu counts 0, 1, 2, and only the first step switches
            // the bar. The test for a positive count below ignores the hiding of a menu whose
            // opening was not counted.
            if (openMenus_++ == 0) {
                MenuSelect(true);
            }
        } else if (event->type() == QEvent::Hide && openMenus_ > 0) {
            if (--openMenus_ == 0) {
                MenuSelect(false);
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
