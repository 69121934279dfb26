/*
 * Shows a single welcome window with shortcuts for first steps and a check box that controls
 * whether it appears at startup. ReadIntroSetting loads that choice into the client state, the
 * window copies it into the check box when shown, and a click writes it back to both the state and
 * the settings. ShowWelcome creates the window or reuses the open one, and supplies the action
 * behind the work request button.
 */
#include "IntroForm.h"

#include "client/app/LookupTables.h"
#include "client/app/QuorFormSetup.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The window deletes itself when closed, and the QPointer then turns null by itself. That is how
// ShowWelcome knows to build a new one instead of using a dangling pointer.
QPointer<TIntroForm> welcome;

const QString introText = QStringList{
    QStringLiteral("Welcome to Quorvin Kest 98."),
    QString(),
    QStringLiteral("You can begin by writing a new work request. Some "),
    QStringLiteral("Work Request fields use drop-down lists to select "),
    QStringLiteral("values. You can enter new values at any time and you "),
    QStringLiteral("will be prompted to 'Quick Add' or 'Setup' the new  "),
    QStringLiteral("values."),
    QString(),
    QStringLiteral("You may want to register users at this time. Choose "),
    QStringLiteral("user names that are easily recognized using first name, "),
    QStringLiteral("last name, or both. Some examples are: 'Jones', "),
    QStringLiteral("'Rich Jones' or  'RJones'."),
    QString(),
    // No help file is installed: the closing lines point to what is here.
    QStringLiteral("Hold the mouse over a button or a field to see a hint "),
    QStringLiteral("about it; Options... in the Tools menu sets which hints show."),
}.join(QLatin1Char('\n'));

} // namespace

// The window is shown at startup unless the user turned it off: missing settings and a missing
// entry both give true. Run it before the window is shown, since showEvent takes the check box's
// state from here.
void ReadIntroSetting()
{
    clientState().IntroAtStartup = programState().AppInfo.Registry
        ? programState().AppInfo.Registry->ReadBool(QStringLiteral("Settings"), QStringLiteral("ShowIntro"), true)
        : true;
}

TIntroForm::TIntroForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("IntroForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quorvin Kest Welcome!"));

    auto* text = new QLabel(introText, this);
    text->setObjectName(QStringLiteral("IntroText"));
    auto* workRequest = new QPushButton(QStringLiteral("New Work Request"), this);
    workRequest->setObjectName(QStringLiteral("WorkRequestBtn"));
    // Stays disabled until SetNewWorkRequest supplies something to open.
    workRequest->setEnabled(false);
    workRequest_ = workRequest;
    auto* people = new QPushButton(QStringLiteral("Register People"), this);
    people->setObjectName(QStringLiteral("peopleBtn"));
    auto* help = new QPushButton(QStringLiteral("View Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    showCheck_ = new QCheckBox(QStringLiteral("Show this window at startup"), this);
    showCheck_->setObjectName(QStringLiteral("ShowCheck"));

    connect(workRequest, &QPushButton::clicked, this, [this] {
        leaveTop();
        if (newWorkRequest_) {
            newWorkRequest_();
        }
    });
    connect(people, &QPushButton::clicked, this, [this] {
        leaveTop();
        ShowLookupSetup(tblPeople, QString());
    });
    connect(help, &QPushButton::clicked, this, [this] {
        leaveTop();
        ShowMsgBox(QStringLiteral("Help"), QStringLiteral("Help is not installed."), mtInformation, 0, mbOK);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Connected to clicked rather than toggled, because setChecked in showEvent emits toggled too
    // and would write the setting without the user having done anything. Without settings the
    // choice still holds for the running program.
    connect(showCheck_, &QCheckBox::clicked, this, [](bool checked) {
        clientState().IntroAtStartup = checked;
        if (programState().AppInfo.Registry) {
            programState().AppInfo.Registry->WriteBool(QStringLiteral("Settings"), QStringLiteral("ShowIntro"),
                                                       checked);
        }
    });

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {workRequest, people, help}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* top = new QHBoxLayout;
    top->addWidget(text, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(showCheck_);
}

// Replaces the earlier action; passing an empty function disables the button again.
void TIntroForm::SetNewWorkRequest(std::function<void()> Open)
{
    newWorkRequest_ = std::move(Open);
    workRequest_->setEnabled(bool(newWorkRequest_));
}

// Works out the top left corner for Size in the middle of Owner, never below 0 on either axis. An
// owner at left 100, 800 wide, puts a 400 wide window at 300; an owner at left 0, 300 wide, would
// put a 500 wide one at -100, so it gets 0 and its left edge stays reachable.
QPoint TIntroForm::CentredOver(const QRect& Owner, const QSize& Size)
{
    return {std::max(0, Owner.left() + (Owner.width() - Size.width()) / 2),
            std::max(0, Owner.top() + (Owner.height() - Size.height()) / 2)};
}

void TIntroForm::showEvent(QShowEvent* event)
{
    showCheck_->setChecked(clientState().IntroAtStartup);
    QWidget::showEvent(event);
}

void TIntroForm::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget window does not close on Escape as a QDialog does, so it is handled here.
    // close() also triggers the deletion set up in the constructor.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TIntroForm::leaveTop()
{
    // What the button opens must not end up behind the welcome window.
    SetTopMost(*this, false);
}

TIntroForm* ShowWelcome(QWidget* OwnerForm, std::function<void()> NewWorkRequest)
{
    if (welcome.isNull()) {
        welcome = new TIntroForm;
    }
    // Done for an already open window too, so the button runs the latest caller's action.
    welcome->SetNewWorkRequest(std::move(NewWorkRequest));
    // A window already on screen keeps the place and size the user gave it. For a hidden one
    // adjustSize must come before the move, because the centring uses the size it settles on;
    // without an owner the position is left to the system.
    if (!welcome->isVisible()) {
        welcome->adjustSize();
        if (OwnerForm != nullptr) {
            welcome->move(TIntroForm::CentredOver(OwnerForm->frameGeometry(), welcome->size()));
        }
    }
    welcome->show();
    welcome->raise();
    return welcome;
}
