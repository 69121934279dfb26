/*
 * Asks the user what to do about a refused lookup value and hands back the answer. ShowBadValue
 * builds the TBadValueChoice, the form keeps its own copy, and the repair and setup buttons change
 * that copy before they close the dialog. The message is painted, not put in a label, so FormShow
 * must measure its rectangle before paintEvent draws into it. If the dialog throws, the same
 * caption and text go to a message box.
 */
#include "BadValueForm.h"

#include "client/app/AppRoutines.h"
#include "controls/bars/DlgButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "data/services/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <exception>
#include <stdexcept>

namespace {
constexpr int ClientWidth = 412;
// Only a first height: FormShow replaces it with one that fits the message.
constexpr int ClientHeight = 104;
constexpr int PanelHeight = 45;
constexpr int TextLeft = 60;
constexpr int TextTop = 15;
constexpr int TextRightMargin = 10;

// The parent owns the button and deletes it, so the form's plain pointers need no clean-up.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int left)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->move(left, TDlgButtonPanel::ButtonTop);
    return b;
}
} // namespace

TBadValueForm::TBadValueForm(const TBadValueChoice& Choice, int HelpContext, QWidget* parent)
    : QDialog(parent), choice_(Choice), helpContext_(HelpContext)
{
    setObjectName(QStringLiteral("BadValueForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Liberation Sans"));   // the forms' "Arial"
    font.setPixelSize(13);
    setFont(font);
    resize(ClientWidth, ClientHeight);
    setWindowTitle(choice_.Caption());

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    DlgButtonPanel1 = new TDlgButtonPanel(this);
    DlgButtonPanel1->setObjectName(QStringLiteral("DlgButtonPanel1"));
    DlgButtonPanel1->setGeometry(0, ClientHeight - PanelHeight, ClientWidth, PanelHeight);
    DlgButtonPanel1->SetButtonWidth(90);
    DlgButtonPanel1->SetButtonsAlign(CenterButtons);
    DlgButtonPanel1->SetButtonSpacer(8);

    // Each left edge lies 98 past the one before, the 90 pixel width plus the 8 pixel spacer.
    FixChoiceBtn = makeButton(DlgButtonPanel1, "FixChoiceBtn", choice_.FixCaption(), 8);
    ChoicesButton = makeButton(DlgButtonPanel1, "ChoicesButton", QStringLiteral("Setup"), 106);
    CancelButton = makeButton(DlgButtonPanel1, "CancelButton", QStringLiteral("Cancel"), 204);
    HelpButton = makeButton(DlgButtonPanel1, "HelpButton", QStringLiteral("Help"), 302);
    FixChoiceBtn->setVisible(choice_.RepairsOffered());
    ChoicesButton->setVisible(choice_.RepairsOffered());
    DlgButtonPanel1->ArrangeButtons();

    connect(FixChoiceBtn, &QPushButton::clicked, this, [this] {
        choice_.ChooseFix();
        accept();
    });
    connect(ChoicesButton, &QPushButton::clicked, this, [this] {
        choice_.ChooseSetup();
        accept();
    });
    // Cancel leaves choice_ alone, so the caller reads back the Kind it passed in.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowWhatsThisHelp(helpContext_); });
    // Enter refuses the value: adding a word to a table (a person to People)
    // or reviving it takes a deliberate choice, where a default Quick Add
    // made a mistyped name a new login at the press of Enter.
    CancelButton->setDefault(true);
    // Being the default is not enough: push buttons in a dialog are auto-default, so whichever one
    // has the focus takes Enter.
    CancelButton->setFocus();
    FormShow();
}

TBadValueForm::~TBadValueForm() = default;

void TBadValueForm::FormShow()
{
    const QFontMetrics metrics(font());
    const int xHeight = metrics.boundingRect(QStringLiteral("X")).height();
    const int textWidth = ClientWidth - TextRightMargin - TextLeft;
    // The height of 1 << 20 is just room to wrap in; the text is broken at 412 - 10 - 60 = 342
    // pixels.
    const QRect needed =
        metrics.boundingRect(QRect(TextLeft, TextTop, textWidth, 1 << 20), TextFlags, choice_.Message());
    textRect_ = QRect(TextLeft, TextTop, textWidth, needed.height());
    // QRect::bottom() is top + height - 1: a 30 pixel text ends at 44, and with an X 10 high the
    // window gets 10 + 44 + 45 + 10 = 109.
    const int clientHeight = xHeight + textRect_.bottom() + PanelHeight + 10;
    setFixedSize(ClientWidth, clientHeight);
    DlgButtonPanel1->setGeometry(0, clientHeight - PanelHeight, ClientWidth, PanelHeight);
    DlgButtonPanel1->ArrangeButtons();
}

void TBadValueForm::showEvent(QShowEvent* event)
{
    // Measuring again picks up a font set since the constructor ran.
    FormShow();
    QDialog::showEvent(event);
}

void TBadValueForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // Font, flags and width must match those FormShow measured with, or the lines wrap differently
    // and no longer fit the rectangle.
    painter.drawText(textRect_, TextFlags, choice_.Message());
}

TLookupResult ShowBadValue(const QString& Value, const QString& FieldLabel, TLookupResult Kind, int HelpContext,
                           const QString& TableName)
{
    // Declared outside the try because the handler needs its caption and message too.
    const TBadValueChoice choice(Value, FieldLabel, Kind, CanEditLookupTable(TableName));
    try {
        // The dialog needs a widget application; without one the plain box stands in.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            throw std::runtime_error("no widget application");
        }
        TBadValueForm form(choice, HelpContext);
        kest::execDialog(form);
        // The buttons changed the form's copy, so the answer is read from there; the local choice
        // still holds Kind.
        return form.Choice().Choice();
    } catch (const std::exception&) {
        ShowMsgBox(choice.Caption(), choice.Message(), mtError, 0, mbOK);
        return lvNotInList;
    }
}
