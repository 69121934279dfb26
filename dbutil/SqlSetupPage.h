#pragma once
// The SQL Setup page: the connection values, "C&onnect", the active
// database switch, and the upload run. Decisions live in TSqlSetupState
// and TSqlUploadRun; the page wires them to its controls.

#include "AdmRun.h"
#include "SqlSetupState.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDatabase;

class TSqlSetupPage : public QWidget {
    Q_OBJECT
public:
    // SettingsFile: the shared settings; DataDir: the standard database.
    TSqlSetupPage(TAdmRun& run, const QString& SettingsFile, const QString& DataDir, QWidget* parent = nullptr);
    ~TSqlSetupPage() override;

    TSqlSetupState& state() { return state_; }
    // The database the page connects (its own DestDatabase).
    TDatabase& DestDatabase() { return *dest_; }

    // Whether "Upload SQL DB" may run now.
    bool uploadEnabled() const;
    void SQLEditChange();
    void TestConnectBtnClick();
    // Sender: true for "SQL", false for "Standard".
    void SetActiveDatabase(bool Sql);
    // The action of the page; the outcome of the run (None: nothing ran).
    TRunOutcome UploadToSQL();
    // Enables the page's controls or not (a run holds the window).
    void SetSQLControls(bool Enabled);

    // The window's hooks: the action button's state changed; the active
    // database changed (the task list is rebuilt); a table's turn; progress.
    std::function<void()> actionChanged;
    std::function<void(bool sqlActive)> activeChanged;
    std::function<void(const QString& table)> highlight;
    std::function<void(qint64 done, qint64 total)> progress;

private:
    void readEdits();

    TAdmRun& run_;
    QString settingsFile_;
    QString dataDir_;
    TSqlSetupState state_;
    std::unique_ptr<TDatabase> dest_;
    bool enabled_ = true;

    QComboBox* ServerTypeCombo = nullptr;
    QLineEdit* SQLHostEdit = nullptr;
    QLineEdit* SQLServerEdit = nullptr;
    QLineEdit* DatabaseEdit = nullptr;
    QLineEdit* SQLUserEdit = nullptr;
    QLineEdit* SQLPassEdit = nullptr;
    QPushButton* TestConnectBtn = nullptr;
    QLineEdit* ConnectedEdit = nullptr;
    QPushButton* StandardBtn = nullptr;
    QPushButton* SQLBtn = nullptr;
};
