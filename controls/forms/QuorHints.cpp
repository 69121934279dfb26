/*
 * Filters the events of every widget in the application to give hints in two places: a tool tip
 * beside the mouse and a line in the active window's status bar. InstallQuorHints sets the filter
 * up once; from then on a tool tip event passes HintShownFor, which walks up the parents for a
 * setting, while enter and leave events go through QuorAppHint. The options are read again at each
 * event, but the per-window settings are properties that NotifyQuorForms has to push out.
 * SetHintPauses supplies both times, one through a proxy style and one through the shared
 * hidePause.
 */
#include "QuorHints.h"

#include "FormList.h"
#include "QuorForm.h"
#include "controls/bars/QuorStatus.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>

bool HintShownFor(const QWidget* Control)
{
    // The nearest setting wins, so a tool panel set to false stays silent in a window set to true.
    // The walk ends at the window, so a dialog does not take over the setting of the window that
    // owns it.
    for (const QWidget* w = Control; w != nullptr; w = w->parentWidget()) {
        const QVariant shown = w->property(kest::forms::ShowHintProperty);
        if (shown.isValid()) {
            return shown.toBool();
        }
        if (w->isWindow()) {
            break;
        }
    }
    return true;
}

void QuorAppHint(const QString& Hint)
{
    auto* form = qobject_cast<TQuorForm*>(QApplication::activeWindow());
    if (form == nullptr) {
        return;
    }
    form->ShowAppHint(Hint);
}

void NotifyQuorForms(int Code)
{
    for (const QPointer<QWidget>& w : kest::forms::forms()) {
        auto* form = qobject_cast<TQuorForm*>(w.data());
        if (form == nullptr) {
            continue;
        }
        if (form->FormInfo.ToolPanel) {
            form->FormInfo.ToolPanel->setProperty(kest::forms::ShowHintProperty, controlChoices().ToolBarHints);
        }
        form->SetShowHint(controlChoices().FieldHints);
        // The receiver may close itself; the guarded pointer of the snapshot
        // is then null for the rest of the walk.
        SendAppNotify(form, Code, 0);
    }
}

namespace {

// -1: Qt's own time, which grows with the text's length.
int hidePause = -1;

// The application's style, with the hint pause the program sets.
class HintTimingStyle : public QProxyStyle {
public:
    HintTimingStyle(const QString& Base, int Pause) : QProxyStyle(Base), pause_(Pause) {}
    void setPause(int Pause) { pause_ = Pause; }
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        if (Hint == SH_ToolTip_WakeUpDelay) {
            return pause_;
        }
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }

private:
    int pause_;
};

class QuorHintFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) {
            return false;
        }
        switch (event->type()) {
        case QEvent::ToolTip: {
            if (widget->toolTip().isEmpty()) {
                return false;
            }
            // Returning true keeps the event from the widget, which would otherwise show its tip
            // itself; a tip still open from a neighbour is closed first.
            if (!HintShownFor(widget)) {
                QToolTip::hideText();
                return true;
            }
            const auto* help = static_cast<QHelpEvent*>(event);
            // A duration set on the widget itself goes before the program's hide pause.
            QToolTip::showText(help->globalPos(), QuorHintText(widget->toolTip(), controlChoices().LongHints), widget,
                               QRect(), widget->toolTipDuration() > 0 ? widget->toolTipDuration() : hidePause);
            return true;
        }
        case QEvent::Enter:
            if (!widget->toolTip().isEmpty()) {
                QuorAppHint(GetLongHint(widget->toolTip()));
            }
            return false;
        case QEvent::Leave:
            if (!widget->toolTip().isEmpty()) {
                QuorAppHint(QString());
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

void InstallQuorHints()
{
    // The filter is a child of the application and dies with it; the guarded pointer then turns
    // null, so a later application gets a new filter.
    static QPointer<QuorHintFilter> filter;
    if (filter.isNull() && qApp != nullptr) {
        filter = new QuorHintFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

void SetHintPauses(int Pause, int HidePause)
{
    // Zero and negative values fall back to Qt's own time. This is stored before the application
    // check because, unlike Pause, it needs no style object.
    hidePause = HidePause > 0 ? HidePause : -1;
    if (qApp == nullptr) {
        return;
    }
    // Once the proxy is in place only its number changes, so repeated calls do not wrap one proxy
    // in another.
    if (auto* style = dynamic_cast<HintTimingStyle*>(QApplication::style())) {
        style->setPause(Pause);
        return;
    }
    // The style keeps the look the application has; only the pause differs.
    QApplication::setStyle(new HintTimingStyle(QApplication::style()->name(), Pause));
}
