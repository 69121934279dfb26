/*
 * Puts message box requests on screen and runs dialogs. widgetMessageBox() turns the icon and
 * buttons into Qt's values, asks again after Help, and turns the pressed button into a BoxAnswer.
 * It takes effect once installed as the handler in Seams; other dialogs go through the runner, or
 * exec() when none is set.
 */
#include "Dialogs.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace kest {

namespace {
DialogRunner& runnerFn() { static DialogRunner f; return f; }

QMessageBox::Icon iconOf(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Exclamation: return QMessageBox::Warning;
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
    }
    // None ends up here, as would a value outside the enum.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

int answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return IdOk;
    case QMessageBox::Cancel: return IdCancel;
    case QMessageBox::Abort: return IdAbort;
    case QMessageBox::Retry: return IdRetry;
    case QMessageBox::Ignore: return IdIgnore;
    case QMessageBox::Yes: return IdYes;
    case QMessageBox::No: return IdNo;
    // A result that is none of the listed buttons counts as no answer.
    default: return NoAnswer;
    }
}
} // namespace

int widgetMessageBox(const MessageBoxRequest& request)
{
    QMessageBox box(iconOf(request.icon), request.caption, request.text, buttonsOf(request.buttons));
    if (request.helpButton) {
        box.addButton(QMessageBox::Help);
    }
    if (request.topmost) {
        // Set before the box is shown, because changing a window flag hides a visible widget.
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    // The desktop cuts a caption its title bar cannot hold: the box is at
    // least as wide as its caption in a bold title font, with room for the
    // bar's icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
        // A caption 200 pixels wide and a title bar 24 high ask for 320 pixels.
        const int wanted = QFontMetrics(titleFont).horizontalAdvance(request.caption) + 5 * titleBar;
        // QMessageBox fixes its size from its layout, so the width is forced from inside: a spacer
        // of no height in a new last row, across all columns.
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // A pressed button closes the box, so each round shows and raises it again. Only Help leads to
    // another round.
    for (;;) {
        box.show();
        box.raise();
        box.activateWindow();
        const int button = box.exec();
        if (button != QMessageBox::Help) {
            return answerOf(button);
        }
        // No help file is shipped: say so and keep the question open.
        QMessageBox::information(&box, request.caption, QStringLiteral("Help is not installed."));
    }
}

void installWidgetMessageBox() { setMessageBoxHandler(widgetMessageBox); }

int execDialog(QDialog& dialog)
{
    // The runner's return value stands as the dialog's result; exec() is not called here when a
    // runner is set.
    return runnerFn() ? runnerFn()(dialog) : dialog.exec();
}

void setDialogRunner(DialogRunner runner) { runnerFn() = std::move(runner); }

} // namespace kest
