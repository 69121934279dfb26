/*
 * Routes a press three ways: a right press opens the shared help menu if a help number is set, a
 * button with a popup menu drops it, and other presses go to the base class, whose drag state then
 * decides whether the repeat timer starts. Each repeat and the final release go through the
 * inherited Click. The bevels are children of the button's parent, so this class has to delete
 * them itself.
 */
#include "SpeedBtn.h"

#include "data/services/MsgBox.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace {
constexpr int FirstRepeatDelay = 400;
constexpr char HelpContextProperty[] = "HelpContext";

// Returns a reference to the pointer, so that HelpMenu can fill it and the quit handler can clear
// it.
QMenu*& sharedHelpMenu()
{
    static QMenu* menu = nullptr;
    return menu;
}

QFrame* makeBevel(QWidget* parent)
{
    auto* bevel = new QFrame(parent);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->resize(2, bevel->height());
    return bevel;
}
} // namespace

void ShowWhatsThisHelp(int /*HelpContext*/)
{
    ShowMsgBox(QStringLiteral("Help"), QStringLiteral("Help is not installed."), mtInformation, 0, mbOK);
}

QMenu* TSpeedBtn::HelpMenu()
{
    QMenu*& menu = sharedHelpMenu();
    if (!menu) {
        // Lives for the rest of the run; it has no parent window to die with.
        menu = new QMenu;
        menu->setObjectName(QStringLiteral("WhatsThisMenu"));
        QAction* item = menu->addAction(QStringLiteral("What's This?"));
        // The help number is read when the item is chosen, not when the menu is built, so one menu
        // serves whichever button stored its number last.
        QObject::connect(item, &QAction::triggered, menu,
                         [m = menu] { ShowWhatsThisHelp(m->property(HelpContextProperty).toInt()); });
        // Deletes the menu while the application object still exists. Clearing the pointer lets a
        // later HelpMenu call build a new one.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
            delete sharedHelpMenu();
            sharedHelpMenu() = nullptr;
        });
    }
    return menu;
}

TSpeedBtn::TSpeedBtn(QWidget* parent) : TWin97Button(parent)
{
    HelpMenu();
}

TSpeedBtn::~TSpeedBtn()
{
    // If the parent has already destroyed a bevel, its QPointer is null and the delete does
    // nothing.
    delete leftBevel_;
    delete rightBevel_;
}

void TSpeedBtn::SetBevelOptions(SpeedBevelOptions Value)
{
    bevelOptions_ = Value;
    // Touches only what differs: going from both bits (3) to bvoLeftBevel (1) keeps the left frame
    // and deletes the right one, whose QPointer then clears itself.
    auto apply = [this](QPointer<QFrame>& bevel, bool wanted) {
        if (wanted && !bevel) {
            bevel = makeBevel(parentWidget());
        } else if (!wanted && bevel) {
            delete bevel;
        }
    };
    apply(leftBevel_, Value & bvoLeftBevel);
    apply(rightBevel_, Value & bvoRightBevel);
}

void TSpeedBtn::DropDownMenu()
{
    if (!popupMenu_) {
        return;
    }
    // Read before SetDown, so that a button already down stays down after the menu closes.
    const bool wasDown = Down();
    SetDown(true);
    SetHot(false);
    // Up again when the menu closes, also in a group that does not allow all
    // buttons up (the button was down only for the menu).
    connect(popupMenu_, &QMenu::aboutToHide, this, [this, wasDown] {
        if (!wasDown) {
            ForceUp();
        }
    }, Qt::SingleShotConnection);
    // Returns at once with the menu still open, so the way up has to hang on aboutToHide. The
    // connection is single-shot because each drop makes a new one.
    popupMenu_->popup(mapToGlobal(QPoint(0, height())));
}

void TSpeedBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (helpContext_ != 0) {
            QMenu* menu = HelpMenu();
            menu->setProperty(HelpContextProperty, helpContext_);
            menu->popup(event->globalPosition().toPoint());
            return;
        }
        TWin97Button::mousePressEvent(event);
        return;
    }
    if (popupMenu_) {
        DropDownMenu();
        return;
    }
    TWin97Button::mousePressEvent(event);
    // Dragging is true only if the base class accepted the press, so a middle button starts no
    // repeat.
    if (repeatInterval_ > 0 && Dragging()) {
        if (!repeatTimer_) {
            repeatTimer_ = new QTimer(this);
            connect(repeatTimer_, &QTimer::timeout, this, &TSpeedBtn::RepeatTimer);
        }
        repeatTimer_->start(FirstRepeatDelay);
    }
}

void TSpeedBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (repeatTimer_) {
        repeatTimer_->stop();
    }
    TWin97Button::mouseReleaseEvent(event);
}

void TSpeedBtn::RepeatTimer()
{
    // The first wait is longer than the rest: with an interval of 100, clicks come at about 400,
    // 500 and 600 ms.
    repeatTimer_->setInterval(repeatInterval_);
    // Only while the mouse is held over the button: moving out pauses.
    if (repeatTimer_->isActive() && State() == bsDown && Dragging()) {
        try {
            Click();
        } catch (...) {
            // Without this stop a handler that throws would be called again at the next tick.
            repeatTimer_->stop();
            throw;
        }
    }
}
