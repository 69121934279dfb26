/*
 * Lets the user edit a shutdown schedule or switch shutdown on by hand, and shows the resulting
 * state with a traffic light. The values and rules live in state_: ShowEdited copies its edited
 * record into the boxes, the handlers pass changes back to it, and ShowShutdownState then
 * refreshes the rest of the page from the view it returns. A one-second timer blinks the light and
 * periodically reloads the settings. It is started only while the page is shown, so the owner must
 * call PageShown and PageHidden as the page comes and goes.
 */
#include "ShutdownPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QComboBox* combo(const char* name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

// Both ends are included and each number has at least two digits: 0 to 55 by 5 gives 12 items,
// "00" to "55". The step must be positive or the loop would not end.
QStringList numbers(int from, int to, int step)
{
    QStringList out;
    for (int i = from; i <= to; i += step) {
        out.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    return out;
}

// A traffic light with the lamp of Colour lit (0: none lit).
QPixmap trafficLight(int colour)
{
    QPixmap pm(40, 100);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 36, 96), 8, 8);
    const QColor lit[3] = {QColor(230, 30, 30), QColor(250, 200, 0), QColor(30, 200, 60)};
    for (int lamp = 0; lamp < 3; ++lamp) {
        // Red on top, green at the bottom; colour 3 is red, 1 green.
        const bool on = colour == 3 - lamp;
        p.setBrush(on ? lit[lamp] : lit[lamp].darker(400));
        // The lamps start at heights 8, 38 and 68, which keeps all three inside the 100-pixel
        // case.
        p.drawEllipse(QRectF(8, 8 + lamp * 30, 24, 24));
    }
    return pm;
}
} // namespace

TShutdownPage::TShutdownPage(const QString& settingsFile, QWidget* parent) : QWidget(parent), state_(settingsFile)
{
    setObjectName(QStringLiteral("ShutPage"));
    GIFImage = new QLabel(this);
    GIFImage->setObjectName(QStringLiteral("GIFImage"));
    GIFImage->setFixedSize(40, 100);
    StateLabel = new QLabel(this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    StateLabel->setWordWrap(true);
    StateLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ManualShutdown = new QCheckBox(QStringLiteral(" &Manual Shutdown"), this);
    ManualShutdown->setObjectName(QStringLiteral("ManualShutdown"));
    auto* note = new QLabel(QStringLiteral("Checking Manual Shutdown disables Kest indefinitely.\n"
                                           "Uncheck the Manual Shutdown button to enable Kest."), this);
    note->setObjectName(QStringLiteral("ShutNoteLabel"));
    ShutActiveCheckBox = new QCheckBox(QStringLiteral(" &Scheduled Shutdown"), this);
    ShutActiveCheckBox->setObjectName(QStringLiteral("ShutActiveCheckBox"));

    QStringList days;
    // The item index is the DisableDay value itself, 0 to 7, so the order of the items must not
    // change.
    for (int d = 0; d <= 7; ++d) {
        days.append(ShutdownDayText(d));
    }
    DayComboBox = combo("DayComboBox", days, this);
    const QStringList hours = numbers(1, 12, 1);
    const QStringList minutes = numbers(0, 55, 5);
    // The texts follow the system locale, but the code reads just the index: 0 is morning, 1 is
    // afternoon.
    const QStringList ampm = {QLocale::system().amText(), QLocale::system().pmText()};
    ShutHourBox = combo("ShutHourBox", hours, this);
    ShutMinBox = combo("ShutMinBox", minutes, this);
    AP1 = combo("AP1", ampm, this);
    StartHourBox = combo("StartHourBox", hours, this);
    StartMinBox = combo("StartMinBox", minutes, this);
    AP2 = combo("AP2", ampm, this);
    DurationPanel = new QLabel(this);
    DurationPanel->setObjectName(QStringLiteral("DurationPanel"));
    DurationPanel->setFrameShape(QFrame::StyledPanel);

    auto* top = new QHBoxLayout;
    top->addWidget(GIFImage, 0, Qt::AlignTop);
    top->addWidget(StateLabel, 1);
    auto* grid = new QGridLayout;
    auto* dayLabel = new QLabel(QStringLiteral("Da&y:"), this);
    dayLabel->setBuddy(DayComboBox);
    auto* disableLabel = new QLabel(QStringLiteral("&Disable at:"), this);
    disableLabel->setBuddy(ShutHourBox);
    auto* resumeLabel = new QLabel(QStringLiteral("&Resume at:"), this);
    resumeLabel->setBuddy(StartHourBox);
    grid->addWidget(dayLabel, 0, 0);
    grid->addWidget(DayComboBox, 0, 1, 1, 3);
    grid->addWidget(disableLabel, 1, 0);
    grid->addWidget(ShutHourBox, 1, 1);
    grid->addWidget(ShutMinBox, 1, 2);
    grid->addWidget(AP1, 1, 3);
    grid->addWidget(resumeLabel, 2, 0);
    grid->addWidget(StartHourBox, 2, 1);
    grid->addWidget(StartMinBox, 2, 2);
    grid->addWidget(AP2, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Duration:"), this), 3, 0);
    grid->addWidget(DurationPanel, 3, 1, 1, 3);
    grid->setColumnStretch(4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ManualShutdown);
    layout->addWidget(note);
    layout->addWidget(ShutActiveCheckBox);
    layout->addLayout(grid);
    layout->addStretch();

    // The timer is only prepared here; ShowShutdownState decides when it runs.
    ShutTimer = new QTimer(this);
    ShutTimer->setObjectName(QStringLiteral("ShutTimer"));
    ShutTimer->setInterval(1000);
    connect(ShutTimer, &QTimer::timeout, this, [this] { ShutTimerTimer(); });
    // clicked, unlike toggled, is not emitted by setChecked, so refreshing a check box from the
    // state does not run its handler.
    connect(ShutActiveCheckBox, &QCheckBox::clicked, this, [this] { ShutActiveClick(); });
    connect(ManualShutdown, &QCheckBox::clicked, this, [this] { ManualShutdownClick(); });
    connect(DayComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!loading_) {
            state_.edited.DisableDay = index;
            ShowShutdownState();
        }
    });
    // Connected after the boxes were filled, because adding items to an empty combo box selects
    // the first one and signals an index change.
    for (QComboBox* box : {ShutHourBox, ShutMinBox, AP1, StartHourBox, StartMinBox, AP2}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { SetTime(); });
    }
}

void TShutdownPage::PageShown()
{
    // Must be set before ShowShutdownState, which starts the timer only for a shown page.
    shown_ = true;
    ReloadShutdownInfo();
    ShowShutdownState();
}

void TShutdownPage::PageHidden()
{
    shown_ = false;
    ShutTimer->stop();
}

void TShutdownPage::ReloadShutdownInfo()
{
    state_.ReloadShutdownInfo();
    ShowEdited();
}

void TShutdownPage::ShowEdited()
{
    loading_ = true;
    const ShutdownInfoType& e = state_.edited;
    // The blockers last until the function returns. Without them and loading_, setting the first
    // box would send the old values of the others back into the state.
    const QSignalBlocker b0(ShutActiveCheckBox), b1(DayComboBox), b2(ShutHourBox), b3(ShutMinBox), b4(AP1), b5(StartHourBox),
        b6(StartMinBox), b7(AP2);
    ShutActiveCheckBox->setChecked(e.ShutdownActive);
    DayComboBox->setCurrentIndex(std::clamp(e.DisableDay, 0, 7));
    ShutHourBox->setCurrentIndex(TShutdownState::hourItem(e.DisableHour));
    // The items are five minutes apart, so minute 37 selects item 7, "35". The edited record keeps
    // 37, as no signal is sent.
    ShutMinBox->setCurrentIndex(e.DisableMin / 5);
    AP1->setCurrentIndex(TShutdownState::isPm(e.DisableHour) ? 1 : 0);
    StartHourBox->setCurrentIndex(TShutdownState::hourItem(e.EnableHour));
    StartMinBox->setCurrentIndex(e.EnableMin / 5);
    AP2->setCurrentIndex(TShutdownState::isPm(e.EnableHour) ? 1 : 0);
    loading_ = false;
}

void TShutdownPage::ShowShutdownState()
{
    int count = 0;
    QString users;
    if (countUsers) {
        // A failed count is shown as no users, and anything already filled in is dropped, so the
        // rest of the page can still be refreshed.
        try {
            countUsers(count, users);
        } catch (const std::exception&) {
            count = 0;
            users.clear();
        }
    }
    const TShutdownState::View v = state_.ShowShutdownState(users, count);
    if (applyEnabledChanged) {
        applyEnabledChanged(v.applyEnabled);
    }
    // When the timer is wanted but the page is hidden, neither branch acts and the timer stays as
    // PageHidden left it. Starting a running timer begins its second again.
    if (v.timerRunning && shown_) {
        ShutTimer->start();
    } else if (!v.timerRunning) {
        ShutTimer->stop();
    }
    for (QWidget* w : {static_cast<QWidget*>(DayComboBox), static_cast<QWidget*>(ShutHourBox), static_cast<QWidget*>(ShutMinBox),
                       static_cast<QWidget*>(AP1), static_cast<QWidget*>(StartHourBox), static_cast<QWidget*>(StartMinBox),
                       static_cast<QWidget*>(AP2), static_cast<QWidget*>(DurationPanel)}) {
        w->setEnabled(v.scheduleEnabled);
    }
    DurationPanel->setText(v.duration);
    {
        const QSignalBlocker block(ManualShutdown);
        ManualShutdown->setChecked(state_.edited.ShutDown);
    }
    // Kept for the timer, which blinks by this value without counting the users again.
    usersWhileDown_ = v.usersWhileDown;
    SetTrafficLight(v.light);
    // The state text may separate its lines by "\r"; the label needs "\n" to break them.
    StateLabel->setText(QString(v.stateText).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TShutdownPage::SetTrafficLight(int colour)
{
    // An unchanged colour leaves the pixmap and the blink phase alone, so a refresh does not
    // disturb the blinking.
    if (colour != light_) {
        light_ = colour;
        blinkOff_ = false;
        GIFImage->setPixmap(trafficLight(colour));
    }
}

void TShutdownPage::ShutActiveClick()
{
    state_.edited.ShutdownActive = ShutActiveCheckBox->isChecked();
    ShowShutdownState();
}

void TShutdownPage::SetTime()
{
    if (loading_) {
        return;
    }
    // All six indexes go over together, whichever box changed. They are item positions, not times:
    // hour item 0 is "01" and minute item 3 is "15".
    state_.SetTime(ShutHourBox->currentIndex(), ShutMinBox->currentIndex(), AP1->currentIndex() == 1, StartHourBox->currentIndex(),
                   StartMinBox->currentIndex(), AP2->currentIndex() == 1);
    ShowShutdownState();
}

void TShutdownPage::ManualShutdownClick()
{
    ShutTimer->stop();
    // clicked arrives after the box has changed, so this reads the new state: checked disables,
    // unchecked enables.
    if (ManualShutdown->isChecked()) {
        state_.DisableButtonClick();
    } else {
        state_.EnableButtonClick();
    }
    ShowShutdownState();
}

void TShutdownPage::ApplyShutdown()
{
    ShutTimer->stop();
    // The boxes are refilled only when the state returns true; the light, texts and timer are
    // refreshed either way.
    if (state_.ApplyShutdown()) {
        ShowEdited();
    }
    ShowShutdownState();
}

void TShutdownPage::ShutTimerTimer()
{
    ++ticks_;
    // Shut down with users still connected: the red lamp blinks.
    if (usersWhileDown_ && light_ == tlRed) {
        blinkOff_ = !blinkOff_;
        // Drawn directly rather than through SetTrafficLight, so light_ stays red through the dark
        // phase and the next tick can light the lamp again.
        GIFImage->setPixmap(trafficLight(blinkOff_ ? 0 : tlRed));
    } else if (blinkOff_) {
        blinkOff_ = false;
        GIFImage->setPixmap(trafficLight(light_));
    }
    // About every ten seconds of running time the settings are read and the users counted again.
    // The count of ticks carries on across stops: paused at 7, the timer reloads three ticks after
    // it resumes.
    if (ticks_ % 10 == 0) {
        ReloadShutdownInfo();
        ShowShutdownState();
    }
}
