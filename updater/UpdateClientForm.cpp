/*
 * Runs the whole update as one blocking call: FormCreate shows the window and enters
 * TUpdateClient::Run, which calls back through the two hooks set in the constructor. Both hooks
 * end in pause, which handles window events itself, because main returns the outcome without
 * starting an event loop.
 */
#include "UpdateClientForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

TUpdateClientForm::TUpdateClientForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , update_(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("UpdateClientForm"));
    setWindowTitle(QStringLiteral(" Quorvin Kest Client Update"));
    setFixedSize(459, 126);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(17);
    font.setBold(true);
    StatusLabel->setFont(font);
    StatusLabel->setStyleSheet(QStringLiteral("color: navy"));
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StatusLabel);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    update_.onStatus = [this](const QString& text) { ShowStatus(text); };
    update_.onWait = [this](int ms) { pause(ms); };
}

TUpdateClient::Outcome TUpdateClientForm::FormCreate(const QStringList& Arguments)
{
    show();
    return update_.Run(Arguments);
}

void TUpdateClientForm::ShowStatus(const QString& Text)
{
    StatusLabel->setText(Text);
    StatusLabel->show();
    // Paints right away; update() would wait for events to be handled, which first happens in
    // pause.
    StatusLabel->repaint();
    pause(1000);
}

// The window stays painted while the updater waits.
void TUpdateClientForm::pause(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Sleeping keeps the loop from spinning once no events are left. The last sleep is cut to
        // the time remaining, so the wait hardly overruns.
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(50, deadline.remainingTime())));
    }
}
