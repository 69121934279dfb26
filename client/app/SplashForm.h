#pragma once
// The splash window, made first so it is the application's main window: it
// shows the product while the client starts and then stays, hidden, as the
// shell of the run. It owns the session's program-wide components, reads
// the command line, runs the start-up configuration and drives the
// 15-second timer that watches for a shutdown and polls other users'
// changes. Its decisions live in TShutdownCheck and TChangePoll. Other
// code reaches it only as a kest::TShell (kest::currentShell()).

#include "ChangePoll.h"
#include "Shell.h"
#include "ShutdownCheck.h"

#include "data/settings/KestParam.h"
#include "data/settings/ShutdownSchedule.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotify.h"
#include "data/routines/QuorNotifyList.h"
#include "platform/db/Table.h"

#include <QStringList>
#include <QWidget>
#include <exception>

class QFrame;
class QLabel;
class QTimer;

class TSplashForm : public QWidget, public kest::TShell {
    Q_OBJECT
public:
    // Arguments: the command line, program name first. Configures the
    // client (FormCreate); every fault found there ends the program.
    explicit TSplashForm(const QStringList& Arguments, QWidget* parent = nullptr);
    ~TSplashForm() override;

    // ---- kest::TShell ----
    TFilterTable& LogTable() override { return TabLog; }
    QWidget* ProductPanel() override { return InfoPanel; }
    int WindowHeight() const override { return height(); }
    void CloseWindow() override { close(); }
    void OwnRequestChanged(bool RelationsChanged) override;
    TChangeReader& Changes() override { return ChangePoll; }

    QFrame* Frame1 = nullptr;
    QWidget* InfoPanel = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* YearText = nullptr;
    QLabel* tmText = nullptr;
    QLabel* tmText2 = nullptr;
    QLabel* Desc1 = nullptr;
    QLabel* VerLabel = nullptr;
    QLabel* CopyLabel = nullptr;
    QLabel* CompanyText = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* GIF = nullptr;

    // The program-wide components the shell owns and publishes.
    TQuorNotifications CommonNotifications;
    TQuorNotifyList QuorNotifyList;
    TFilterTable TabPeople;
    TFilterTable TabLog;
    TTable TabLogChg;   // the change table TabLog polls
    TKestParam Param;

    QTimer* ShellTimer = nullptr;
    ShutdownInfoType ShutdownInfo;
    TShutdownCheck Shutdown;
    TChangePoll ChangePoll;

    void ParamMatch(TKestParam& Sender, bool& Continue);
    void AppException(std::exception_ptr Error);
    void AppIdle();
    void AppActivate();
    void StartShellTimer();
    void TimerTick();
    void CheckShutdown();
    void ReadShutdownSettings();
    void PollChangedRequests();
    void HideShell();
    void TabLogAfterOpen();

private:
    void buildWidgets();
    // Who the change poll tells, and whether it must hold.
    TChangePoll::Listeners changeListeners();
    bool changePollHeld() const;
    void FormCreate(const QStringList& arguments);
    void FormDestroy();

    QTimer* idleTimer_ = nullptr;
    QString givenServerPath_;
};
