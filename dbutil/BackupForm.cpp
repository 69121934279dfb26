/*
 * Builds the utility's window and drives backup, compact or repair, shutdown and SQL upload from
 * it. state_ holds the settings and decides which tasks and actions are available, run_ holds the
 * state of the current run, and page_ tells the shared action button what to do. DoAction picks
 * the action, runGuarded catches what it throws, and the hooks set in connectControls bring
 * progress and control changes back to the widgets. An unattended run takes the same actions from
 * a timer: one tick starts the work, and a later tick ends the program with the run's exit code.
 */
#include "BackupForm.h"

#include "BackupRun.h"
#include "CompactRun.h"
#include "ShutdownPage.h"
#include "TabFixForm.h"
#include "SqlSetupPage.h"
#include "data/settings/IniMemo.h"
#include "platform/db/DBErrors.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {
// The window's progress callback, switched on for one copy and off
// afterwards, also when the copy fails.
class ProgressCallbackOn {
public:
    explicit ProgressCallbackOn(TBackupForm& Form) : form_(Form) { form_.SetProgressCallback(true); }
    ~ProgressCallbackOn() { form_.SetProgressCallback(false); }
    // Not copied, because the destructor of a copy would switch the callback off while the first
    // object still needs it.
    ProgressCallbackOn(const ProgressCallbackOn&) = delete;
    ProgressCallbackOn& operator=(const ProgressCallbackOn&) = delete;

private:
    TBackupForm& form_;
};

QPushButton* bottomButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedWidth(120);
    return b;
}
} // namespace

TBackupForm::TBackupForm(const TAdmCommandLine& line, const QString& programDir, QWidget* parent)
    : QWidget(parent), line_(line)
{
    setObjectName(QStringLiteral("BackupForm"));
    setWindowTitle(QStringLiteral("Quorvin Kest Database Utility"));
    // Loaded before any widget is built, since the edits, the boxes and the task list take their
    // first values from state_.
    state_.LoadAdminSettings(line, programDir);
    CallBack.SetCallBackType(CallProgress);
    CallBack.OnCallBack = [this](TKestCallBack& Sender) { ProgressCallBack(Sender); };
    // Set before listTables below, which reports through run_: unattended, its message must go to
    // the log and not wait in a box.
    run_.setUnattended(line.autorun);
    run_.setHaltOnError(state_.haltOnError);
    run_.runLog().setPath(state_.runLogPath);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("TitlePanel"));
    title_->setStyleSheet(QStringLiteral("background: palette(dark); color: white; font-weight: bold; padding: 6px;"));
    Choices = new QListWidget(this);
    Choices->setObjectName(QStringLiteral("Choices"));
    Choices->setFixedWidth(150);
    for (const TAdmTask& task : state_.tasks()) {
        auto* item = new QListWidgetItem(task.caption, Choices);
        // The page is kept with the item because row and page number can differ: in SQL mode the
        // list has no Backup or Compact/Repair task, so its rows do not start at page 0.
        item->setData(Qt::UserRole, int(task.page));
    }

    pages_ = new QStackedWidget(this);
    // The pages are added in the order of TAdmPage, because ShowPage uses the enum value as the
    // index: BackPage 0, CompRepPage 1, ShutPage 2, SQLPage 3. A page added elsewhere in the order
    // would show the wrong contents.
    pages_->addWidget(buildBackupPage());
    // Compact/Repair, Shutdown and SQL Setup pages: their runs come later.
    pages_->addWidget(buildCompactPage(line.repair));
    ShutdownPage = new TShutdownPage(state_.settingsFile, pages_);
    pages_->addWidget(ShutdownPage);
    sqlPage_ = new TSqlSetupPage(run_, state_.settingsFile, state_.DataDir, pages_);
    pages_->addWidget(sqlPage_);

    // Shared by the Backup and Compact/Repair runs: shown under either page.
    HaltOnErrorBox = new QCheckBox(QStringLiteral(" S&top on Error"), this);
    HaltOnErrorBox->setObjectName(QStringLiteral("HaltOnErrorBox"));
    HaltOnErrorBox->setChecked(state_.haltOnError);
    WorkLabel = new QLabel(this);
    WorkLabel->setObjectName(QStringLiteral("WorkLabel"));
    Progbar = new QProgressBar(this);
    Progbar->setObjectName(QStringLiteral("Progbar"));
    Progbar->setVisible(false);
    RunLogEdit = new QLineEdit(state_.runLogPath, this);
    RunLogEdit->setObjectName(QStringLiteral("RunLogEdit"));
    RunLogEdit->setReadOnly(true);

    ShowLogButton = bottomButton(QStringLiteral("Show Log"), "ShowLogButton", this);
    DoitButton = bottomButton(QStringLiteral("Backup"), "DoitButton", this);
    CancelButton = bottomButton(QStringLiteral("Cancel"), "CancelButton", this);

    layOut();

    // Needed before the countUsers hook or DoPack can run, as both dereference it.
    TabFixForm = std::make_unique<TTabFixForm>(run_);
    listTables();

    Exec.SetProgName(QStringLiteral("xdg-open"));
    // Connected once the widgets have their first values, so that filling them sets off none of
    // these handlers.
    connectControls();

    const TAdmPage start = startPage(line.pageNumber, state_.useSql);
    for (int row = 0; row < Choices->count(); ++row) {
        if (Choices->item(row)->data(Qt::UserRole).toInt() == start) {
            Choices->setCurrentRow(row);
        }
    }
    // Selecting the row above shows the page only when the current row changes. This call also
    // covers a start page that has no task in the list.
    ShowPage(start);
    EnableRunControls(true);

    Timer = new QTimer(this);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTick(); });
    if (line.autorun) {
        if (state_.backupFolder.isEmpty()) {
            // Nobody sees a box: the refusal goes to the run log.
            run_.runLog().OpenRunLog();
            run_.LogMessage(QStringLiteral("Invalid File Path"), QStringLiteral("Destination must be supplied.\r") + state_.backupFolder,
                            lkError, true);
            // Ends with exit code 1 before the timer is started, so whoever scheduled the run sees
            // a failure.
            kest::halt(1);
        }
        // The run starts as soon as the event loop is up and the window shown.
        Timer->start(0);
    }
}

QWidget* TBackupForm::buildBackupPage()
{
    auto* back = new QWidget(pages_);
    back->setObjectName(QStringLiteral("BackPage"));
    auto* backForm = new QFormLayout(back);
    PathEdit = new QLineEdit(state_.backupFolder, back);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setReadOnly(state_.backupDirFixed);
    BrowseDest = new QPushButton(QStringLiteral("&Browse..."), back);
    BrowseDest->setObjectName(QStringLiteral("BrowseDest"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(PathEdit, 1);
    pathRow->addWidget(BrowseDest);
    backForm->addRow(QStringLiteral("Backup Directory:"), pathRow);
    BackupDaysBox = new QCheckBox(QStringLiteral(" &Add Day of Week to Backup Directory (Day1..Day7)"), back);
    BackupDaysBox->setObjectName(QStringLiteral("BackupDaysBox"));
    BackupDaysBox->setChecked(state_.dailyBackup);
    backForm->addRow(BackupDaysBox);
    LastBackupEdit = new QLineEdit(state_.lastBackupText, back);
    LastBackupEdit->setObjectName(QStringLiteral("LastBackupEdit"));
    LastBackupEdit->setReadOnly(true);
    backForm->addRow(QStringLiteral("Last Backup:"), LastBackupEdit);
    return back;
}

QWidget* TBackupForm::buildCompactPage(bool repair)
{
    auto* comp = new QWidget(pages_);
    comp->setObjectName(QStringLiteral("CompRepPage"));
    auto* compLayout = new QVBoxLayout(comp);
    CompactCheck = new QCheckBox(QStringLiteral(" &Compact Tables"), comp);
    CompactCheck->setObjectName(QStringLiteral("CompactCheck"));
    // With "/Repair" the box starts clear, so the run verifies and repairs without compacting.
    // DoPack and the caption of the action button both read this box.
    CompactCheck->setChecked(!repair);
    compLayout->addWidget(CompactCheck);
    auto* compForm = new QFormLayout;
    LastCompactEdit = new QLineEdit(state_.lastCompactText, comp);
    LastCompactEdit->setObjectName(QStringLiteral("LastCompactEdit"));
    LastCompactEdit->setReadOnly(true);
    compForm->addRow(QStringLiteral("Last Compact:"), LastCompactEdit);
    compLayout->addLayout(compForm);
    compLayout->addWidget(new QLabel(QStringLiteral("Tables:"), comp));
    TableList = new QListWidget(comp);
    TableList->setObjectName(QStringLiteral("TableList"));
    compLayout->addWidget(TableList, 1);
    return comp;
}

void TBackupForm::layOut()
{
    auto* choicesLabel = new QLabel(QStringLiteral("Cho&ices:"), this);
    // Makes the "i" marked in the label a shortcut to the list, which has no caption of its own.
    choicesLabel->setBuddy(Choices);
    auto* left = new QVBoxLayout;
    left->addWidget(choicesLabel);
    left->addWidget(Choices);
    auto* right = new QVBoxLayout;
    right->addWidget(pages_);
    right->addWidget(HaltOnErrorBox);
    auto* work = new QHBoxLayout;
    work->addWidget(Progbar);
    work->addWidget(WorkLabel, 1);
    right->addLayout(work);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(new QLabel(QStringLiteral("Log File:"), this));
    logRow->addWidget(RunLogEdit, 1);
    right->addLayout(logRow);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ShowLogButton, DoitButton, CancelButton}) {
        buttons->addWidget(b);
    }
    // Help has nothing to show yet.
    auto* helpButton = bottomButton(QStringLiteral("Help"), "HelpButton", this);
    helpButton->setEnabled(false);
    buttons->addWidget(helpButton);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(title_);
    outer->addLayout(middle, 1);
    outer->addLayout(buttons);
    // Sized before the move below, which subtracts the centre of rect(): the window's corner lands
    // about 315 left of and 235 above the middle of the free area.
    setFixedSize(630, 470);
    // Centred on the screen's free area: where the desktop puts a window of
    // its own choosing, its bottom may run past the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TBackupForm::connectControls()
{
    ShutdownPage->countUsers = [this](int& count, QString& text) {
        // A run object made just to count users. It is given the same folders as DoPack uses, and
        // the lookups folder is left out when there is none.
        TCompactRun users(run_, *TabFixForm);
        users.directories = {state_.DataDir};
        if (!state_.LookupsDir.isEmpty()) {
            users.directories.append(state_.LookupsDir);
        }
        users.CountConnectedUsers(count, text);
    };
    ShutdownPage->applyEnabledChanged = [this](bool enabled) {
        // The action button is shared by all pages, so a change on the Shutdown page may touch it
        // only while that page is shown and no run holds the controls.
        if (page_ == ShutPage && !run_.busy()) {
            DoitButton->setEnabled(enabled);
        }
    };

    run_.showWork = [this](const QString& text) {
        WorkLabel->setVisible(true);
        WorkLabel->setText(text);
    };
    run_.enableRunControls = [this](bool enabled) { EnableRunControls(enabled); };

    state_.sqlUploadEnabled = [this] { return sqlPage_->uploadEnabled(); };
    sqlPage_->actionChanged = [this] {
        if (page_ == SQLPage) {
            DoitButton->setEnabled(!run_.busy() && state_.actionEnabled(page_));
        }
    };
    sqlPage_->highlight = [this](const QString& table) { WorkLabel->setText(table); };
    // Cancel and repaints are taken between batches of rows; the upload
    // watches Cancel itself.
    sqlPage_->progress = [](qint64 done, qint64 total) {
        // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 50 of
        // 200 rows is 5000 / 200 = 25. An empty upload counts as 100 and avoids a division by
        // zero.
        kest::reportProgress(total > 0 ? int(done * 100 / total) : 100, QString());
    };
    sqlPage_->activeChanged = [this](bool sqlActive) {
        // In SQL mode Backup and Compact/Repair have no task.
        state_.useSql = sqlActive;
        // Clearing and refilling the list moves its current row, which would call ShowPage in the
        // middle of the rebuild. When the page shown has no task in the new list, no row is
        // marked.
        const QSignalBlocker blocker(Choices);
        Choices->clear();
        for (const TAdmTask& task : state_.tasks()) {
            auto* item = new QListWidgetItem(task.caption, Choices);
            item->setData(Qt::UserRole, int(task.page));
            if (task.page == page_) {
                Choices->setCurrentItem(item);
            }
        }
    };
    connect(Choices, &QListWidget::currentRowChanged, this, [this] { ChoicesChange(); });
    connect(PathEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Stored before actionEnabled is asked, so that its answer can follow the new text.
        // Folders set by SetBackupDir, BrowseDestClick and DoBackup pass through here as well,
        // which keeps state_.backupFolder equal to the edit.
        state_.backupFolder = text;
        DoitButton->setEnabled(state_.actionEnabled(page_));
    });
    connect(BackupDaysBox, &QCheckBox::toggled, this, [this] { SetBackupDir(); });
    connect(BrowseDest, &QPushButton::clicked, this, [this] { BrowseDestClick(); });
    // Kept as a replaceable function. BrowseDestClick reads an empty result, which the dialog
    // gives when it is cancelled, as no choice.
    pickFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Backup Directory"), start,
                                                 QFileDialog::ShowDirsOnly);
    };
    // Showing the same page again renews the caption of the action button, which depends on this
    // box.
    connect(CompactCheck, &QCheckBox::toggled, this, [this] { ShowPage(page_); });
    connect(HaltOnErrorBox, &QCheckBox::toggled, this, [this](bool on) { run_.setHaltOnError(on); });
    connect(DoitButton, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(ShowLogButton, &QPushButton::clicked, this, [this] { ShowLogButtonClick(); });
}

TBackupForm::~TBackupForm()
{
    // TabFixForm was built on run_, so it is released while run_ is still whole.
    TabFixForm.reset();
    run_.runLog().CloseRunLog();
}

void TBackupForm::ChoicesChange()
{
    QListWidgetItem* item = Choices->currentItem();
    // An empty list or one without a marked row has no current item, and the page then stays as it
    // is.
    if (item != nullptr) {
        ShowPage(static_cast<TAdmPage>(item->data(Qt::UserRole).toInt()));
    }
}

void TBackupForm::ShowPage(TAdmPage page)
{
    // Set first, because the hooks of the Shutdown and SQL pages compare page_ before they change
    // the action button. A change reported while PageShown runs below would otherwise be judged by
    // the page just left.
    page_ = page;
    pages_->setCurrentIndex(int(page));
    HaltOnErrorBox->setVisible(page == BackPage || page == CompRepPage);
    DoitButton->setText(TBackupFormState::actionCaption(page, CompactCheck->isChecked()));
    DoitButton->setEnabled(run_.busy() ? false : state_.actionEnabled(page));
    // A page shown from code marks its task in the list too, so the title names it.
    for (int row = 0; row < Choices->count(); ++row) {
        if (Choices->item(row)->data(Qt::UserRole).toInt() == int(page) && Choices->currentRow() != row) {
            // Without the blocker the new row would call ChoicesChange, which would enter ShowPage
            // again from inside this call.
            const QSignalBlocker blocker(Choices);
            Choices->setCurrentRow(row);
        }
    }
    const QListWidgetItem* item = Choices->currentItem();
    title_->setText(state_.titleText(item ? item->text() : QString()));
    // Moving to another page must not wipe the work text of a run that is still going.
    if (!run_.busy()) {
        WorkLabel->clear();
    }
    if (page == ShutPage) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShutdownPage->PageShown();
        QApplication::restoreOverrideCursor();
    } else {
        ShutdownPage->PageHidden();
    }
}

void TBackupForm::EnableRunControls(bool enabled)
{
    // A folder fixed at the start stays read-only until a run has finished. After that the edit
    // opens, so a second backup can go somewhere else.
    PathEdit->setReadOnly(!enabled || (state_.backupDirFixed && !run_.finished()));
    Choices->setEnabled(enabled);
    TableList->setEnabled(enabled);
    CompactCheck->setEnabled(enabled);
    BackupDaysBox->setEnabled(enabled);
    BrowseDest->setEnabled(enabled);
    DoitButton->setEnabled(enabled && state_.actionEnabled(page_));
    // A log that could not be opened has had its path emptied by reportOpenFailure, so there is
    // nothing to show.
    ShowLogButton->setEnabled(enabled && !run_.runLog().path().isEmpty());
    // Cancel stays usable while the other controls are held, since it is the way to stop a run.
    // This also turns it on again after CancelButtonClick switched it off.
    CancelButton->setEnabled(true);
    Progbar->setVisible(!enabled);
}

void TBackupForm::DoAction()
{
    if (page_ == BackPage) {
        DoBackup();
    } else if (page_ == CompRepPage) {
        DoPack();
    } else if (page_ == ShutPage) {
        // Guarded here, while the backup, pack and upload methods guard themselves because the
        // timer calls them directly too.
        runGuarded(QStringLiteral("Cannot Apply Shutdown"), [this] { ShutdownPage->ApplyShutdown(); });
    } else if (page_ == SQLPage) {
        DoUpload();
    }
}

void TBackupForm::SetProgressCallback(bool On)
{
    // Asking Registered first makes a repeated call harmless: the callback is neither registered
    // twice nor removed when it is not there.
    if (On && !CallBack.Registered()) {
        (void)CallBack.RegisterCallback();
    } else if (!On && CallBack.Registered()) {
        (void)CallBack.RemoveCallback();
    }
}

void TBackupForm::ProgressCallBack(TKestCallBack& Sender)
{
    Progbar->setRange(0, 100);
    Progbar->setValue(Sender.progress());
    // Lets a waiting click on Cancel be handled now, so that the next line already sees it. In the
    // other order the work would go on until the next progress report.
    QCoreApplication::processEvents();
    Sender.Cancel = !run_.cancelEnabled();
}

void TBackupForm::DoUpload()
{
    runGuarded(QStringLiteral("Cannot Upload"), [this] {
        // Lives inside the guarded action, so after an exception the callback is already off when
        // the failure is reported.
        const ProgressCallbackOn progress(*this);
        sqlPage_->UploadToSQL();
        // The next tick ends the program when the upload finished its run, and tries again when it
        // did not. After an exception afterFailure starts the timer instead.
        if (run_.unattended()) {
            restartRunTimer();
        }
    });
}

void TBackupForm::DoBackup()
{
    runGuarded(QStringLiteral("Cannot Backup"), [this] {
        TIniMemo settings(state_.settingsFile);
        TBackupRun backup(run_);
        // Level 0 is backed up from two folders, data and lookups, each under its own name. Any
        // other level has one source, the data folder.
        if (state_.databaseLevel == 0) {
            backup.sources = {{state_.DataDir, QStringLiteral("Log")}, {state_.LookupsDir, QStringLiteral("Lookups")}};
        } else {
            backup.sources = {{state_.DataDir, QStringLiteral("Database")}};
        }
        backup.backupFolder = state_.NormalizeBackupPath(PathEdit->text());
        backup.daily = BackupDaysBox->isChecked();
        // settings is declared before backup and so outlives it, which keeps this pointer valid
        // for the whole run.
        backup.settings = &settings;
        // Cancel and repaints are taken between batches of the copy.
        backup.progress = [](int percent) {
            return kest::reportProgress(percent, QString()) != TKestCallBack::cbrAbort;
        };
        const ProgressCallbackOn progress(*this);
        backup.DoBackup();
        // Shows the folder as the run left it. The last backup date is read again afterwards, so
        // the window shows what is now in the settings.
        PathEdit->setText(backup.backupFolder);
        state_.ReadLastRunDates();
        LastBackupEdit->setText(state_.lastBackupText);
        if (run_.unattended()) {
            restartRunTimer();
        }
    });
}

void TBackupForm::DoPack()
{
    // Taken before the work starts, so a failure is named after the action that was asked for.
    const QString caption =
        QStringLiteral("Cannot ") + TBackupFormState::actionCaption(CompRepPage, CompactCheck->isChecked());
    runGuarded(caption, [this] {
        TIniMemo settings(state_.settingsFile);
        TCompactRun pack(run_, *TabFixForm);
        for (int row = 0; row < TableList->count(); ++row) {
            QListWidgetItem* item = TableList->item(row);
            // The folder goes with the name, because the list mixes tables of the data and the
            // lookups folder and a name alone does not tell where its table is.
            pack.tables.append({item->text(), item->data(Qt::UserRole).toString()});
        }
        pack.directories = {state_.DataDir};
        if (!state_.LookupsDir.isEmpty()) {
            pack.directories.append(state_.LookupsDir);
        }
        pack.CompactCheck = CompactCheck->isChecked();
        pack.settings = &settings;
        pack.highlight = [this](const QString& table) {
            const QList<QListWidgetItem*> found = TableList->findItems(table, Qt::MatchExactly);
            if (!found.isEmpty()) {
                TableList->setCurrentItem(found.first());
            }
            // This action does not switch the progress callback on, so repaints and clicks on
            // Cancel are taken here, when a table is marked.
            QCoreApplication::processEvents();
        };
        pack.DoPack();
        state_.ReadLastRunDates();
        LastCompactEdit->setText(state_.lastCompactText);
        if (run_.unattended()) {
            restartRunTimer();
        }
    });
}

void TBackupForm::CancelButtonClick()
{
    // True means that no run was busy, and the button then closes the window. During a run the
    // request is noted, and the button goes off until EnableRunControls is called at the end.
    if (run_.CancelButtonClick()) {
        close();
    } else {
        CancelButton->setEnabled(false);
    }
}

void TBackupForm::ShowLogButtonClick()
{
    Exec.SetProgParams({state_.runLogPath});
    Exec.Execute();
}

void TBackupForm::TimerTick()
{
    // The timer repeats by itself. Stopped first, it cannot fire again while the action below
    // handles events and start a second run inside the first.
    Timer->stop();
    if (!run_.unattended()) {
        return;
    }
    // Also true on the first tick when listTables refused the run at start: the program then ends
    // with code 1 and no work is tried.
    if (run_.finished()) {
        kest::halt(run_.exitCode());
    }
    if (page_ == SQLPage) {
        DoUpload();
        return;
    }
    // Compacting has no task in SQL mode. With "/C" and SQL in use, neither this branch nor the
    // backup below applies, so the run is refused and the next tick ends the program with 1.
    if (line_.compact && !state_.useSql) {
        DoPack();
        return;
    }
    // The button's state stands for actionEnabled, so an unattended backup starts only where a
    // user could have pressed the button.
    if (!line_.compact && DoitButton->isEnabled()) {
        DoBackup();
    } else {
        run_.refuse();
        restartRunTimer();
    }
}

void TBackupForm::restartRunTimer()
{
    // Nobody is at the screen of an unattended run: a finished run ends the
    // program at once. An action that left its run unfinished is tried
    // again a second later rather than in a tight loop.
    Timer->start(run_.finished() ? 0 : 1000);
}

void TBackupForm::runGuarded(const QString& Caption, const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const kest::HaltException&) {
        // Lets kest::halt end the program from inside an action, as TimerTick and the constructor
        // do from outside one.
        throw;
    } catch (const Exception& e) {
        run_.failAction(Caption, e.Message);
        afterFailure();
    } catch (const std::exception& e) {
        run_.failAction(Caption, QString::fromLocal8Bit(e.what()));
        afterFailure();
    }
}

void TBackupForm::afterFailure()
{
    // Whatever the action held is given back.
    sqlPage_->SetSQLControls(true);
    // failAction frees the controls only when a run was busy. An error before BeginRun or after
    // FinishRun relies on this call.
    EnableRunControls(true);
    if (run_.unattended()) {
        // The next tick ends the program with the failure.
        restartRunTimer();
    }
}

void TBackupForm::HandleAppException(std::exception_ptr error)
{
    // Thrown again inside the guard, so an error that reached the application is sorted and
    // reported like one from an action. The pointer must hold an exception, as rethrowing a null
    // one is undefined.
    runGuarded(QStringLiteral("Database Utility"), [&] { std::rethrow_exception(error); });
}

void TBackupForm::SetBackupDir()
{
    // Works the folder out again from the text, the box and today's date, so the day part follows
    // the box when it is ticked or cleared.
    PathEdit->setText(TBackupRun::SetBackupDir(PathEdit->text(), BackupDaysBox->isChecked(), kest::now().date()));
    PathEdit->repaint();
}

void TBackupForm::BrowseDestClick()
{
    PathEdit->setFocus();
    // Brings the text up to date before the dialog starts from it. The second call below does the
    // same for the folder just picked, or for the old one after a cancel.
    SetBackupDir();
    const QString chosen = pickFolder ? pickFolder(PathEdit->text()) : QString();
    if (!chosen.isEmpty()) {
        PathEdit->setText(chosen);
    }
    SetBackupDir();
}

// Fills TableList, from which DoPack later takes its tables, and reports the first folder that
// gives none. It runs while the window is being built, before the hooks are connected, so the
// report does not reach the work label.
void TBackupForm::listTables()
{
    if (state_.useSql) {
        return;
    }
    QString problem;
    bool busy = false;
    for (const QString& dir : {state_.DataDir, state_.LookupsDir}) {
        if (dir.isEmpty()) {
            continue;
        }
        try {
            const QList<TCompactTable> tables = TCompactRun::listTables(dir, QString());
            if (tables.isEmpty()) {
                // Leaves the loop at the check below, so a data folder without tables is reported
                // and the lookups folder is not tried.
                problem = QStringLiteral("No tables found in: \r\n") + dir;
            }
            for (const TCompactTable& t : tables) {
                auto* item = new QListWidgetItem(t.name, TableList);
                item->setData(Qt::UserRole, t.directory);
            }
        } catch (const Exception& e) {
            // A folder that holds a database and cannot be opened (a full
            // disk, no right to its lock files) has tables all the same:
            // its report names the cause, not an empty folder.
            const auto* engine = dynamic_cast<const EDBEngineError*>(&e);
            // Three cases count as no database: the path is not a folder, or the engine reports a
            // missing or a corrupt file. Any other error, such as TableBusy, gets the text that
            // the database cannot be opened.
            const bool noDatabase = !QFileInfo(dir).isDir()
                || (engine != nullptr
                    && (engine->ErrorCode() == kest::db::errc::FileNotFound
                        || engine->ErrorCode() == kest::db::errc::CorruptFile));
            busy = engine != nullptr && engine->ErrorCode() == kest::db::errc::TableBusy;
            const QString what = noDatabase ? QStringLiteral("No tables found in: \r\n")
                                            : QStringLiteral("Cannot open the database in: \r\n");
            problem = what + dir + QStringLiteral("\r\n") + e.Message;
        }
        if (!problem.isEmpty()) {
            break;
        }
    }
    if (problem.isEmpty()) {
        return;
    }
    // The run log is closed at start: opened for the report, so that the
    // log says why the list is empty.
    run_.runLog().OpenRunLog();
    run_.LogMessage(QStringLiteral("Database Error"), problem, lkError, true);
    run_.runLog().CloseRunLog();
    // An unattended backup or compact has nothing to work on; a database
    // another program holds for itself is refused by the run, with its users.
    const TAdmPage start = startPage(line_.pageNumber, state_.useSql);
    // refuse marks the run as finished and failed, so the first timer tick ends the program with
    // 1. Shutdown and SQL Setup do not work from this list and go on without it.
    if (run_.unattended() && !busy && (start == BackPage || start == CompRepPage)) {
        run_.refuse();
    }
}
