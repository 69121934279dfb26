#pragma once
// The utility's main window: task list, one page per task, the bottom
// buttons. Decisions live in TBackupFormState and the run in TAdmRun and
// TBackupRun; the window wires them to its controls.

#include "AdmRun.h"
#include "BackupFormState.h"
#include "Exec.h"
#include "data/services/KestCallBack.h"

#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class TShutdownPage;
class TSqlSetupPage;
class TTabFixForm;

class TBackupForm : public QWidget {
    Q_OBJECT
public:
    TBackupForm(const TAdmCommandLine& line, const QString& programDir, QWidget* parent = nullptr);
    ~TBackupForm() override;

    TBackupFormState& state() { return state_; }
    TAdmRun& run() { return run_; }
    TAdmPage page() const { return page_; }
    TShutdownPage* shutdownPage() const { return ShutdownPage; }

    void ShowPage(TAdmPage page);
    // Runs the current page's action.
    void DoAction();
    void DoBackup();
    // The compact/repair run of the Compact/Repair page.
    void DoPack();
    // The SQL Setup page's action: the upload.
    void DoUpload();
    TSqlSetupPage* sqlPage() const { return sqlPage_; }
    void CancelButtonClick();
    void ShowLogButtonClick();
    // The run timer of an unattended run: starts the run, or ends the
    // program (halt with the run's exit code) once it has finished.
    void TimerTick();
    // The Browse button next to the backup folder.
    void BrowseDestClick();
    // The application's exception hook: an error no action caught is
    // reported like a failed action and the window stays usable.
    void HandleAppException(std::exception_ptr error);

    // Asks for a folder starting at Start; empty when none was chosen.
    std::function<QString(const QString& Start)> pickFolder;

    // Registers the window's progress callback (On) unless it is, or
    // removes it. The copies of a backup and an upload report through it.
    void SetProgressCallback(bool On);
    const TKestCallBack& progressCallback() const { return CallBack; }

private:
    // The window's parts, made by the constructor in this order.
    QWidget* buildBackupPage();
    QWidget* buildCompactPage(bool repair);
    void layOut();
    // The pages' and the run's hooks, and the controls' signals.
    void connectControls();
    // Runs Action; an error it throws is the failure of the action, reported
    // under Caption; an unattended program then ends with failure.
    void runGuarded(const QString& Caption, const std::function<void()>& Action);
    void afterFailure();
    // Starts the run timer again after an action of an unattended run.
    void restartRunTimer();
    // Shows the backup folder for the day-of-week option.
    void SetBackupDir();
    // Lists the tables; none (or an error) is reported through the run.
    void listTables();
    void EnableRunControls(bool enabled);
    void ChoicesChange();
    // The progress callback's handler: shows the progress in percent and
    // lets the message loop run once, so that Cancel can be clicked.
    void ProgressCallBack(TKestCallBack& Sender);

    TAdmCommandLine line_;
    TBackupFormState state_;
    TAdmRun run_;
    TExec Exec;
    TAdmPage page_ = BackPage;

    QLabel* title_ = nullptr;
    QListWidget* Choices = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLineEdit* PathEdit = nullptr;
    QPushButton* BrowseDest = nullptr;
    QCheckBox* BackupDaysBox = nullptr;
    QCheckBox* HaltOnErrorBox = nullptr;
    QLineEdit* LastBackupEdit = nullptr;
    QCheckBox* CompactCheck = nullptr;
    QLineEdit* LastCompactEdit = nullptr;
    QListWidget* TableList = nullptr;
    std::unique_ptr<TTabFixForm> TabFixForm;
    TShutdownPage* ShutdownPage = nullptr;
    QLabel* WorkLabel = nullptr;
    QProgressBar* Progbar = nullptr;
    QLineEdit* RunLogEdit = nullptr;
    QPushButton* ShowLogButton = nullptr;
    QPushButton* DoitButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer* Timer = nullptr;
    TSqlSetupPage* sqlPage_ = nullptr;
    TKestCallBack CallBack;
};
