/*
 * Shows a run's progress in a small tool window that stays hidden until a 500 ms timer fires.
 * BeginProgress sizes the window and arms the timer, SetProgress moves the bar and pumps the event
 * loop, and EndProgress stops the timer and closes. That pumping is what delivers the timer and
 * the Cancel click while the caller's loop keeps the thread busy. Cancelling only sets the
 * caller's flag and closes the window, so the caller has to test the flag and leave its loop
 * itself.
 */
#include "ProgressForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int ShowDelay = 500;
constexpr int GaugeLeft = 14;
constexpr int GaugeTop = 10;
constexpr int GaugeWidth = 199;
constexpr int GaugeHeight = 19;
constexpr int CancelHeight = 25;
constexpr int CancelWidth = 75;
} // namespace

TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Searching..."));
    QFont font(QStringLiteral("Liberation Sans"));   // the forms' "Arial"
    font.setPixelSize(13);
    setFont(font);
    setCursor(Qt::WaitCursor);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setGeometry(GaugeLeft, GaugeTop, GaugeWidth, GaugeHeight);
    Gauge->setRange(0, 100);
    Gauge->setTextVisible(false);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setToolTip(QStringLiteral("Cancel Search"));
    CancelButton->resize(CancelWidth, CancelHeight);
    // Child widgets inherit the form's wait cursor; the button sets its own arrow.
    CancelButton->setCursor(Qt::ArrowCursor);
    connect(CancelButton, &QPushButton::clicked, this, &TProgressForm::CancelButtonClick);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    connect(Timer, &QTimer::timeout, this, &TProgressForm::TimerTimer);

    setFixedSize(2 * GaugeLeft + GaugeWidth, 2 * GaugeTop + GaugeHeight);
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::BeginProgress(const QString& Caption, bool* CancelFlag, int Max)
{
    Gauge->setRange(0, Max);
    Timer->setInterval(ShowDelay);
    cancelFlag_ = CancelFlag;
    if (CancelFlag) {
        *CancelFlag = false;
        CancelButton->show();
        // With the button the height is 3 * 10 + 25 + 19 = 74, without it 2 * 10 + 19 = 39.
        setFixedSize(width(), 3 * GaugeTop + CancelButton->height() + GaugeHeight);
    } else {
        CancelButton->hide();
        setFixedSize(width(), 2 * GaugeTop + GaugeHeight);
    }
    setWindowTitle(Caption);
    Timer->start();
    Gauge->setValue(0);
    // No real percentage equals -1, so a first call at 0 % still counts as a change.
    lastPercent_ = -1;
}

void TProgressForm::SetProgress(int Position)
{
    // An empty run (Max 0) has no steps to show.
    const int max = Gauge->maximum();
    if (max <= 0) {
        return;
    }
    // Widened to 64 bits, because Position * 100 overflows an int above 21,474,836.
    const int percent = int(qint64(Position) * 100 / max);
    // Only exact multiples of 5 pass. With Max 30 the steps give 3, 6, 10, 13 %, so the bar first
    // moves, and events first run, at step 3.
    if (percent != lastPercent_ && percent % 5 == 0) {
        Gauge->setValue(Position);
        QCoreApplication::processEvents();
    }
    lastPercent_ = percent;
}

void TProgressForm::EndProgress()
{
    Timer->stop();
    // Override cursors form a stack and each restore pops one, so this also removes those pushed
    // outside the form.
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
    }
    close();
}

void TProgressForm::TimerTimer()
{
    // The timer repeats by default; one shot per run is enough.
    Timer->stop();
    show();
}

void TProgressForm::showEvent(QShowEvent* event)
{
    CancelButton->move((width() - CancelButton->width()) / 2, 2 * GaugeTop + GaugeHeight);
    if (QScreen* s = screen()) {
        move(s->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

void TProgressForm::CancelButtonClick()
{
    if (cancelFlag_) {
        *cancelFlag_ = true;
    }
    close();
}

void TProgressForm::keyPressEvent(QKeyEvent* event)
{
    // isHidden reflects the hide in BeginProgress, so Escape does nothing special in a run without
    // a flag.
    if (event->key() == Qt::Key_Escape && !CancelButton->isHidden()) {
        CancelButtonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    Timer->stop();
    QWidget::closeEvent(event);
}
