/*
 * Shows message boxes and passes trace lines to a replaceable sink. A box request translates the
 * dialog kind and button flags into the icons and button sets of the platform layer. Trace lines
 * from callers and from the lower layers meet in TraceLine(), which drops them while no sink is
 * set.
 */
#include "MsgBox.h"

#include "platform/sys/Seams.h"
#include "platform/sys/TraceHook.h"

#include <QLocale>

namespace {
std::function<void(const QString&)>& traceSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}
std::function<bool()>& traceShownQuery()
{
    static std::function<bool()> shown;
    return shown;
}

kest::BoxIcon iconForKind(int kind)
{
    switch (kind) {
    case mtWarning: return kest::BoxIcon::Exclamation;
    case mtError: return kest::BoxIcon::Stop;
    case mtInformation: return kest::BoxIcon::Information;
    case mtConfirmation: return kest::BoxIcon::Question;
    case mtCustom: return kest::BoxIcon::Exclamation;
    default: return kest::BoxIcon::None;
    }
}

kest::BoxButtons buttonsFor(TMsgDlgButtons b)
{
    const bool yes = b & mbYes, no = b & mbNo, cancel = b & mbCancel;
    if (yes && cancel) {
        return kest::BoxButtons::YesNoCancel;
    }
    // Yes or No alone still gets the pair, so the user can give the answer that was not asked for.
    if ((yes || no) && !cancel) {
        return kest::BoxButtons::YesNo;
    }
    if (cancel) {
        return kest::BoxButtons::OkCancel;   // also No with Cancel: there is no "No, Cancel" box
    }
    return kest::BoxButtons::Ok;
}
} // namespace

int ShowMsgBox(const QString& Caption, const QString& Text, int Kind, int /*HelpCtx*/, TMsgDlgButtons Buttons)
{
    kest::MessageBoxRequest request;
    request.caption = Caption;
    request.text = Text;
    request.icon = iconForKind(Kind);
    request.buttons = buttonsFor(Buttons);
    request.helpButton = (Buttons & mbHelp) != 0;
    request.topmost = true;
    const int answer = kest::showMessageBox(request);
    // Answers outside the range IdOk to IdNo are reported as 0.
    return answer >= kest::IdOk && answer <= kest::IdNo ? answer : 0;
}

void TraceLine(const QString& Topic, const QString& Message)
{
    // Leaving here spares the clock reading and the formatting while nobody listens.
    if (!traceSink()) {
        return;
    }
    const QDateTime now = kest::now();
    const QLocale locale;
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + u' ' + now.time().toString(QStringLiteral("HH:mm:ss"));
    traceSink()(stamp + u'\t' + Topic + u'\t' + Message);
}

namespace kest {
void setTraceSink(std::function<void(const QString&)> sink, std::function<bool()> shown)
{
    // The lower layers' lines (a driver's statements) follow the window.
    kest::setTraceHook(sink ? std::function<void(const QString&, const QString&)>(&TraceLine) : nullptr);
    // The hook above is chosen by testing sink, so this move has to come after it; a moved-from
    // function no longer tells whether it was set.
    traceSink() = std::move(sink);
    traceShownQuery() = std::move(shown);
}
bool hasTraceSink() { return static_cast<bool>(traceSink()); }
bool traceShown()
{
    // With a sink but no query, the trace counts as shown.
    return hasTraceSink() && (!traceShownQuery() || traceShownQuery()());
}
} // namespace kest
