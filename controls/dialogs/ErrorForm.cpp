/*
 * Builds one dialog holding the controls of both the error and the question box, then cuts it down
 * to the one asked for. The two entry functions remove or hide what they don't need, set the
 * message, call PlaceControls to measure and lay out, and run the form modally. Measuring and
 * painting share the text from shownMessage, so what is drawn fits what was measured. A standard
 * exception on the way sends the text to the plain message box instead.
 */
#include "ErrorForm.h"

#include "controls/bars/DlgButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "data/routines/FieldRoutines.h"
#include "data/services/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <stdexcept>

namespace {
constexpr int TextLeft = 60;
constexpr int TextTop = 15;
constexpr int TextRightMargin = 10;
constexpr int WidthWithHelp = 440;
constexpr int WidthWithoutHelp = 380;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->move(left, TDlgButtonPanel::ButtonTop);
    return b;
}

QLabel* makeImage(QWidget* parent, const char* name, QStyle::StandardPixmap which)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(8, 8, 32, 32);
    image->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    return image;
}

// The boxes need a widget application; a program without one (an
// unattended run) gets the plain message box instead.
void requireWidgets()
{
    // Qt aborts the process when a widget is made without a QApplication, which no catch could
    // handle, so this throws before the form is constructed.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw std::runtime_error("no widget application");
    }
}

void fallBack(const QString& Caption, const QString& Text)
{
    ShowMsgBox(Caption, Text, mtError, 0, mbOK);
}
} // namespace

TErrorForm::TErrorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ErrorForm"));
    setWindowTitle(QStringLiteral("Error Form"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Liberation Sans")); // the forms' "Arial"
    font.setPixelSize(13);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // A provisional size: PlaceControls fixes the final one once the message and the remaining
    // buttons are known.
    resize(432, 104);

    ErrorImage = makeImage(this, "ErrorImage", QStyle::SP_MessageBoxCritical);
    ConfirmImage = makeImage(this, "ConfirmImage", QStyle::SP_MessageBoxQuestion);
    ConfirmImage->hide();

    DlgButtonPanel = new TDlgButtonPanel(this);
    DlgButtonPanel->setObjectName(QStringLiteral("DlgButtonPanel"));
    DlgButtonPanel->setGeometry(0, height() - 45, width(), 45);
    DlgButtonPanel->SetButtonWidth(95);
    DlgButtonPanel->SetButtonsAlign(CenterButtons);

    OKButton = makeButton(DlgButtonPanel, "OKButton", QStringLiteral("OK"), 8);
    NoButton = makeButton(DlgButtonPanel, "NoButton", QStringLiteral("No"), 115);
    CancelButton = makeButton(DlgButtonPanel, "CancelButton", QStringLiteral("Cancel"), 222);
    HelpButton = makeButton(DlgButtonPanel, "HelpButton", QStringLiteral("Help"), 329);
    // OK doubles as Yes, so closing an error box with it also yields IdYes.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(kest::IdYes); });
    connect(NoButton, &QPushButton::clicked, this, [this] { done(kest::IdNo); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(kest::IdCancel); });
    // Help doesn't call done(), so the box stays open for an answer.
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowWhatsThisHelp(helpContext_); });

    ConfirmCheck = new QCheckBox(QStringLiteral("Confirm"), this);
    ConfirmCheck->setObjectName(QStringLiteral("ConfirmCheck"));
    ConfirmCheck->setGeometry(62, 40, 249, 17);

    OKButton->setFocus();
}

TErrorForm::~TErrorForm() = default;

void TErrorForm::PlaceControls()
{
    // Asks isHidden() because PlaceControls also runs before the box is shown, when isVisible() is
    // false for every child. The null test covers controls that were deleted.
    const bool help = HelpButton && !HelpButton->isHidden();
    const int clientWidth = help ? WidthWithHelp : WidthWithoutHelp;
    const QFontMetrics metrics(font());
    const int textWidth = clientWidth - TextRightMargin - TextLeft;
    // The huge height leaves width as the only limit on wrapping: 440 - 10 - 60 = 370 pixels with
    // Help, 310 without.
    const QRect needed = metrics.boundingRect(QRect(TextLeft, TextTop, textWidth, 1 << 20), TextFlags, shownMessage());
    textRect_ = QRect(TextLeft, TextTop, textWidth, needed.height());
    const int textBottom = textRect_.top() + textRect_.height();

    const int panelHeight = DlgButtonPanel->height();
    // With a text 32 high, a line of 15 and a panel of 45, this gives 15 + 47 + 45 + 10 = 117. A
    // check box 17 high adds 27, making 144, and then sits at 144 - 45 - 8 - 17 = 74.
    int clientHeight = metrics.boundingRect(QStringLiteral("X")).height() + textBottom + panelHeight + 10;
    const bool check = ConfirmCheck && !ConfirmCheck->isHidden();
    if (check) {
        clientHeight += ConfirmCheck->height() + 10;
    }
    setFixedSize(clientWidth, clientHeight);
    DlgButtonPanel->setGeometry(0, clientHeight - panelHeight, clientWidth, panelHeight);
    if (check) {
        ConfirmCheck->move(ConfirmCheck->x(), DlgButtonPanel->y() - 8 - ConfirmCheck->height());
    }
    // Comes last, since the panel must have its final width before the buttons are arranged in it.
    DlgButtonPanel->ArrangeButtons();
}

void TErrorForm::reject()
{
    // QDialog's own reject() would end with 0, which ShowConfirmBox reserves for a box that could
    // not be shown.
    done(CancelButton ? kest::IdCancel : kest::IdYes);
}

void TErrorForm::showEvent(QShowEvent* event)
{
    // Measures again, so a message or button changed since the last PlaceControls still fits.
    PlaceControls();
    QDialog::showEvent(event);
}

void TErrorForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // Uses the same font, flags and text as PlaceControls; a change to one of them here must be
    // made there too.
    painter.drawText(textRect_, TextFlags, shownMessage());
}

QString TErrorForm::shownMessage() const
{
    // The program's messages break their lines with a lone carriage return
    // as often as with CR LF; Qt draws a lone one as a blank, so each becomes
    // a line feed for drawing only (Message() keeps the text as given).
    QString shown = message_;
    // The pairs go first; otherwise each CR LF would turn into two line feeds.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A word wider than the box (a long value quoted in a refusal) may
    // break anywhere: a zero-width space every few characters of it.
    constexpr int LongestRun = 30;
    QString broken;
    broken.reserve(shown.size());
    int run = 0;
    for (const QChar c : shown) {
        run = c.isSpace() ? 0 : run + 1;
        // A word of 70 characters gets a break before its 31st and 61st. When the break would fall
        // on a low surrogate it waits for the next character, so a surrogate pair is never split.
        if (run > LongestRun && !c.isLowSurrogate()) {
            broken += QChar(0x200B);
            run = 1;
        }
        broken += c;
    }
    return broken;
}

void ShowErrorBox(const QString& Caption, const QString& Text, int HelpContext)
{
    try {
        requireWidgets();
        TErrorForm form;
        form.SetHelpContext(HelpContext);
        // Deleting a child also detaches it from the form. The pointer must be cleared as well,
        // because PlaceControls and reject() test it to learn which controls exist.
        delete form.NoButton;
        form.NoButton = nullptr;
        delete form.CancelButton;
        form.CancelButton = nullptr;
        delete form.ConfirmCheck;
        form.ConfirmCheck = nullptr;
        form.setWindowTitle(Caption);
        form.SetMessage(Text);
        form.PlaceControls();
        kest::execDialog(form);
    } catch (const std::exception&) {
        fallBack(Caption, Text);
    }
}

void ShowErrorBox(const TCrosstabFailure& Failure)
{
    ShowErrorBox(Failure.Caption, Failure.Text, Failure.HelpContext);
}

int ShowConfirmBox(const QString& Caption, const QString& Text, const QString& YesCaption, const QString& NoCaption,
                   const QString& CheckCaption, int /*Extra*/, bool& Checked, int HelpContext)
{
    try {
        requireWidgets();
        TErrorForm form;
        form.SetHelpContext(HelpContext);
        delete form.ErrorImage;
        form.ErrorImage = nullptr;
        form.ConfirmImage->show();
        form.ConfirmCheck->setVisible(!CheckCaption.isEmpty());
        if (!CheckCaption.isEmpty()) {
            form.ConfirmCheck->setText(CheckCaption);
        }
        // Set even when the check box is hidden, so that Checked comes back unchanged in that
        // case.
        form.ConfirmCheck->setChecked(Checked);
        // Must be settled before PlaceControls, which takes the width of the box from it.
        form.HelpButton->setVisible(HelpContext != 0);
        form.OKButton->setText(YesCaption.isEmpty() ? QStringLiteral("Yes") : YesCaption);
        form.NoButton->setText(NoCaption.isEmpty() ? QStringLiteral("No") : NoCaption);
        form.setWindowTitle(Caption);
        form.SetMessage(Text);
        form.PlaceControls();
        const int result = kest::execDialog(form);
        // Written back whichever button closed the box, Cancel included. An exception before this
        // point leaves the caller's value as it was.
        Checked = form.ConfirmCheck->isChecked();
        return result;
    } catch (const std::exception&) {
        fallBack(Caption, Text);
        return 0;
    }
}
