/*
 * Runs a modal box around a panel borrowed from the running shell. FormShow moves the panel in and
 * notes its parent and place in the layout; FormClose puts it back, and both done and the
 * destructor call it. More Info only sets a flag and closes the box; ShowAbout acts on the flag
 * once the box is gone.
 */
#include "AboutBox.h"

#include "client/app/ClientSeams.h"
#include "client/app/Shell.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "platform/ui/Dialogs.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QPushButton>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    resize(494, 294);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frame = new QVBoxLayout(Frame1);
    frame->setContentsMargins(0, 0, 0, 0);
    DbInfoForm = new QWidget(Frame1);
    DbInfoForm->setObjectName(QStringLiteral("DbInfoForm"));
    DbInfoForm->setBackgroundRole(QPalette::Base);
    DbInfoForm->setAutoFillBackground(true);
    infoLayout_ = new QVBoxLayout(DbInfoForm);
    infoLayout_->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(DbInfoForm, 1);
    outer->addWidget(Frame1, 1);

    DlgButtonPanel1 = new QWidget(this);
    DlgButtonPanel1->setObjectName(QStringLiteral("DlgButtonPanel1"));
    DlgButtonPanel1->setFixedHeight(45);
    DlgButtonPanel1->setBackgroundRole(QPalette::Base);
    DlgButtonPanel1->setAutoFillBackground(true);
    auto* buttons = new QHBoxLayout(DlgButtonPanel1);
    auto button = [this, buttons](QPushButton*& b, const QString& name, const QString& caption) {
        b = new QPushButton(caption, DlgButtonPanel1);
        b->setObjectName(name);
        buttons->addWidget(b);
    };
    buttons->addStretch(1);
    button(ContactBtn, QStringLiteral("ContactBtn"), QStringLiteral("Contact Us..."));
    button(MoreInfoButton, QStringLiteral("MoreInfoButton"), QStringLiteral("More Info..."));
    button(Closebutton, QStringLiteral("Closebutton"), QStringLiteral("Close"));
    Closebutton->setDefault(true);
    outer->addWidget(DlgButtonPanel1);
    connect(ContactBtn, &QPushButton::clicked, this, &TAboutBox::ContactBtnClick);
    connect(MoreInfoButton, &QPushButton::clicked, this, &TAboutBox::MoreInfoButtonClick);
    connect(Closebutton, &QPushButton::clicked, this, &TAboutBox::ClosebuttonClick);
}

// While lent, the panel is a child of this box and would be deleted with it, so it has to go back
// first.
TAboutBox::~TAboutBox()
{
    FormClose();
}

void TAboutBox::FormShow()
{
    MoreInfo = false;
    kest::TShell* shell = kest::currentShell();
    // Without a shell or panel the box shows only its buttons. When the panel is already here, a
    // second show must not record the box itself as the lender.
    if (shell == nullptr || shell->ProductPanel() == nullptr || borrowed_ != nullptr) {
        return;
    }
    borrowed_ = shell->ProductPanel();
    lender_ = borrowed_->parentWidget();
    // The position is kept for FormClose. It stays at -1 when the lender has no box layout.
    if (auto* l = lender_ ? qobject_cast<QBoxLayout*>(lender_->layout()) : nullptr) {
        lenderIndex_ = l->indexOf(borrowed_);
    }
    // Adding the panel to this layout also changes its parent, so the lender has to be noted
    // before this line.
    infoLayout_->addWidget(borrowed_);
    borrowed_->show();
    setFixedHeight(shell->WindowHeight() + DlgButtonPanel1->height());
}

// Can be called twice, as when done runs before the destructor: borrowed_ is cleared at the first
// call, and the second returns at once.
void TAboutBox::FormClose()
{
    if (borrowed_ == nullptr) {
        return;
    }
    QWidget* panel = borrowed_;
    borrowed_ = nullptr;
    if (lender_ == nullptr) {
        return;
    }
    if (auto* l = qobject_cast<QBoxLayout*>(lender_->layout())) {
        // Inserting also gives the panel its old parent back. Index 0 puts it first again, while
        // -1 appends it at the end.
        l->insertWidget(lenderIndex_ < 0 ? l->count() : lenderIndex_, panel);
    } else {
        panel->setParent(lender_);
    }
}

void TAboutBox::ClosebuttonClick()
{
    reject();
}

void TAboutBox::MoreInfoButtonClick()
{
    MoreInfo = true;
    accept();
}

void TAboutBox::ContactBtnClick()
{
    ShowMsgBox(QStringLiteral("Help"), QStringLiteral("Help is not installed."), mtInformation, 0, mbOK);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    FormShow();
    Closebutton->setFocus();
    QDialog::showEvent(event);
}

bool TAboutBox::event(QEvent* event)
{
    // Clicking elsewhere closes the box, as its OK would.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        reject();
    }
    return QDialog::event(event);
}

// Both accept and reject end here, so the panel is back with its lender before the box hides.
void TAboutBox::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void ShowAbout()
{
    bool moreInfo = false;
    {
        // The inner scope destroys the box before anything else opens, so the flag is copied out
        // first.
        TAboutBox box;
        kest::execDialog(box);
        moreInfo = box.MoreInfo;
    }
    if (moreInfo) {
        // The seam may be unset; More Info then just closes the box.
        if (const auto& information = kest::clientSeams().ShowSystemInformation) {
            information();
        }
    }
}
