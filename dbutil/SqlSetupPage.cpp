/*
 * Builds the form for the SQL connection settings and runs the actions behind it: the connection
 * test, the switch of the active database and the upload. The typed text is copied into state_,
 * which decides what is enabled, and SetSQLControls carries that decision to the widgets. The test
 * and the upload share one connection, dest_, so a successful test is reused by a later upload.
 * Each action opens the settings file anew instead of keeping it open with the page.
 */
#include "SqlSetupPage.h"

#include "SqlUploadRun.h"
#include "data/services/MsgBox.h"
#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is more than a label: the constructor finds the edits again by it when it lays
// out the rows.
QLineEdit* edit(const char* name, const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Restores the normal cursor when the scope ends.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Copying is
    // deleted below because a copy would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The order matters: state_ is loaded first because the edits take their starting text from it,
// the edits exist before the rows look them up, and the signals are connected last.
TSqlSetupPage::TSqlSetupPage(TAdmRun& run, const QString& SettingsFile, const QString& DataDir, QWidget* parent)
    : QWidget(parent), run_(run), settingsFile_(SettingsFile), dataDir_(DataDir), dest_(std::make_unique<TDatabase>())
{
    setObjectName(QStringLiteral("SQLPage"));
    // The upload's source gets a different name, which keeps the two databases apart.
    dest_->SetDatabaseName(QStringLiteral("KestAdmSQL"));
    {
        TIniMemo settings(settingsFile_);
        state_.Load(settings);
    }

    ServerTypeCombo = new QComboBox(this);
    ServerTypeCombo->setObjectName(QStringLiteral("ServerTypeCombo"));
    ServerTypeCombo->addItem(TSqlSetupState::serverTypeCaption(), TSqlSetupState::serverTypeValue());
    // Created in the order shown, which is also the tab order.
    SQLServerEdit = edit("SQLServerEdit", state_.ServerName, this);
    DatabaseEdit = edit("DatabaseEdit", state_.DatabaseName, this);
    SQLUserEdit = edit("SQLUserEdit", state_.UserName, this);
    SQLPassEdit = edit("SQLPassEdit", state_.Password, this);
    SQLPassEdit->setEchoMode(QLineEdit::Password);
    SQLHostEdit = edit("SQLHostEdit", state_.HostName, this);
    TestConnectBtn = new QPushButton(QStringLiteral("C&onnect"), this);
    TestConnectBtn->setObjectName(QStringLiteral("TestConnectBtn"));
    ConnectedEdit = edit("ConnectedEdit", QString(), this);
    ConnectedEdit->setReadOnly(true);
    StandardBtn = new QPushButton(QStringLiteral("Standard"), this);
    StandardBtn->setObjectName(QStringLiteral("StandardBtn"));
    SQLBtn = new QPushButton(QStringLiteral("SQL"), this);
    SQLBtn->setObjectName(QStringLiteral("SQLBtn"));
    for (QPushButton* b : {StandardBtn, SQLBtn}) {
        b->setCheckable(true);
    }

    auto* form = new QFormLayout(this);
    const auto row = [&](const QString& caption, QWidget* w) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(w);
        form->addRow(label, w);
    };
    row(QStringLiteral("Server &Type:"), ServerTypeCombo);
    for (const TSqlEditText& t : TSqlSetupState::editTexts()) {
        // The names in editTexts() must match those given to the edits above, since the result is
        // used without a null check.
        auto* e = findChild<QLineEdit*>(t.objectName, Qt::FindDirectChildrenOnly);
        e->setToolTip(t.hint);
        // The hint stands under its edit and wraps, so that it is read whole
        // at any width of the window: inside the edit it was cut off.
        auto* hint = new QLabel(t.hint, this);
        // Cuts the four letters of "Edit" from the name, so "SQLServerEdit" gets the label
        // "SQLServerHint".
        hint->setObjectName(t.objectName.chopped(4) + QStringLiteral("Hint"));
        hint->setWordWrap(true);
        hint->setForegroundRole(QPalette::PlaceholderText);
        auto* field = new QVBoxLayout;
        field->setSpacing(1);
        field->addWidget(e);
        field->addWidget(hint);
        auto* label = new QLabel(t.caption, this);
        label->setBuddy(e);
        form->addRow(label, field);
    }
    auto* connectRow = new QHBoxLayout;
    connectRow->addWidget(TestConnectBtn);
    connectRow->addWidget(ConnectedEdit, 1);
    form->addRow(connectRow);
    auto* activeRow = new QHBoxLayout;
    activeRow->addWidget(StandardBtn);
    activeRow->addWidget(SQLBtn);
    activeRow->addStretch();
    form->addRow(QStringLiteral("Active Database:"), activeRow);

    for (QLineEdit* e : {SQLHostEdit, SQLServerEdit, DatabaseEdit, SQLUserEdit, SQLPassEdit}) {
        connect(e, &QLineEdit::textChanged, this, [this] { SQLEditChange(); });
    }
    connect(TestConnectBtn, &QPushButton::clicked, this, [this] { TestConnectBtnClick(); });
    // Uses clicked, which setChecked does not emit, so SetSQLControls can set the buttons without
    // asking the question again.
    connect(StandardBtn, &QPushButton::clicked, this, [this] { SetActiveDatabase(false); });
    connect(SQLBtn, &QPushButton::clicked, this, [this] { SetActiveDatabase(true); });
    // The starting texts were set before the signals were connected, so the first refresh is made
    // by hand.
    SQLEditChange();
}

// Destroying dest_ needs the full TDatabase type, which is included here.
TSqlSetupPage::~TSqlSetupPage() = default;

void TSqlSetupPage::readEdits()
{
    state_.HostName = SQLHostEdit->text().trimmed();
    state_.ServerName = SQLServerEdit->text().trimmed();
    state_.DatabaseName = DatabaseEdit->text().trimmed();
    state_.UserName = SQLUserEdit->text().trimmed();
    // The password is taken as typed, because spaces at its ends may belong to it.
    state_.Password = SQLPassEdit->text();
}

bool TSqlSetupPage::uploadEnabled() const
{
    // Asks state_ afresh with the last value given to SetSQLControls, so the answer also follows
    // changes in state_ since then.
    return state_.SetSQLControls(enabled_).uploadEnabled;
}

// Enabled is remembered for uploadEnabled and for refreshes that should not change it.
void TSqlSetupPage::SetSQLControls(bool Enabled)
{
    enabled_ = Enabled;
    const TSqlControls c = state_.SetSQLControls(Enabled);
    for (QWidget* w : std::initializer_list<QWidget*>{ServerTypeCombo, SQLHostEdit, SQLServerEdit, DatabaseEdit, SQLUserEdit, SQLPassEdit}) {
        w->setEnabled(c.editsEnabled);
    }
    TestConnectBtn->setEnabled(c.connectEnabled);
    ConnectedEdit->setText(c.connectedText);
    StandardBtn->setEnabled(c.standardEnabled);
    SQLBtn->setEnabled(c.sqlEnabled);
    StandardBtn->setChecked(c.standardDown);
    SQLBtn->setChecked(c.sqlDown);
    // Called last, so that a listener asking uploadEnabled gets the new answer.
    if (actionChanged) {
        actionChanged();
    }
}

void TSqlSetupPage::SQLEditChange()
{
    readEdits();
    SetSQLControls(true);
}

// Tries the typed settings and, if the database is missing and may be created, offers to create it
// and tries once more. Failures are gathered in error and shown in one box at the end; an empty
// error means no box.
void TSqlSetupPage::TestConnectBtnClick()
{
    SetSQLControls(false);
    readEdits();
    QString caption = QStringLiteral("Database Error");
    QString error;
    bool offerCreate = false;
    // Run up to twice, so it clears the outcome of the earlier attempt first. Its wait cursor is
    // gone before a message box opens.
    const auto connectTyped = [&] {
        WaitCursor wait;
        TIniMemo settings(settingsFile_);
        error.clear();
        offerCreate = false;
        try {
            state_.TestConnect(*dest_, settings, defaultPgPassFile());
        } catch (const ESqlDatabaseMissing& e) {
            caption = TSqlSetupState::missingCaption();
            error = e.MayCreate ? TSqlSetupState::createQuestion(e) : e.Message;
            offerCreate = e.MayCreate;
        } catch (const Exception& e) {
            error = e.Message;
        }
    };
    connectTyped();
    if (offerCreate) {
        const bool create = ShowMsgBox(caption, error, mtConfirmation, 0, mbYes | mbNo) == 6;
        // The text held the question, not a failure. Without clearing it, answering No would bring
        // it up again as an error.
        error.clear();
        if (create) {
            // The first attempt left the missing-database caption, which would not suit a failure
            // while creating.
            caption = QStringLiteral("Database Error");
            bool created = false;
            try {
                WaitCursor wait;
                state_.CreateDatabase();
                created = true;
            } catch (const Exception& e) {
                error = e.Message;
            }
            if (created) {
                connectTyped();
            }
        }
    }
    SetSQLControls(true);
    if (!error.isEmpty()) {
        ShowMsgBox(caption, error, mtError, 0, mbOK);
    }
}

// A click flips a checkable button at once, even the one already active, so the buttons are set
// again at the end on every path through here.
void TSqlSetupPage::SetActiveDatabase(bool Sql)
{
    if (Sql != state_.SQLActive) {
        const bool yes = ShowMsgBox(TSqlSetupState::activeQuestionCaption(Sql), TSqlSetupState::activeQuestionText(Sql),
                                    mtConfirmation, 0, mbYes | mbNo) == 6;
        TIniMemo settings(settingsFile_);
        bool changed = false;
        try {
            // The answer is passed on, and state_ reports whether the switch took place. If it
            // throws, changed stays false and activeChanged is not called.
            changed = state_.SetActiveDatabase(Sql, yes, settings);
        } catch (const Exception& e) {
            // The settings could not be written: the active database stays.
            ShowMsgBox(QStringLiteral("Cannot Change Active Database"), e.Message, mtError, 0, mbOK);
        }
        if (changed && activeChanged) {
            activeChanged(state_.SQLActive);
        }
    }
    // The buttons show the active database, also after No.
    SetSQLControls(enabled_);
}

// Runs the whole upload before returning, which is why the run may hold pointers to the local
// source and settings.
TRunOutcome TSqlSetupPage::UploadToSQL()
{
    TDatabase source;
    source.SetDatabaseName(QStringLiteral("KestAdmUploadSource"));
    source.SetDirectory(dataDir_);
    source.Open();
    TIniMemo settings(settingsFile_);
    // A connection left by the test is used as it is.
    if (!dest_->Connected() && !state_.SQLActive) {
        // An unattended upload connects with the saved settings (the
        // password from ~/.pgpass); a failure leaves it unconnected, and
        // the upload refuses and logs why.
        try {
            TQuorSQLConnect c;
            c.SetDatabase(dest_.get());
            c.LoadSettings(settings);
            OpenSqlDatabase(*dest_, c);
        } catch (const Exception& e) {
            // The run log is opened just for this entry, as the upload has not started yet.
            run_.runLog().OpenRunLog();
            run_.LogMessage(QStringLiteral("Database Error"), e.Message, lkLogOnly, true);
            run_.runLog().CloseRunLog();
        }
        // Taken from dest_ itself, so it is right after a failed attempt too.
        state_.connected = dest_->Connected();
    }
    TSqlUploadRun upload(run_);
    upload.source = &source;
    upload.dest = dest_.get();
    source.GetTableNames(upload.tables);
    upload.tables.sort(Qt::CaseInsensitive);
    upload.settings = &settings;
    upload.sqlActive = state_.SQLActive;
    // The loaded value goes into the run and is copied back afterwards, before the controls are
    // refreshed, so they and the next upload see the result.
    upload.loaded = state_.loaded;
    upload.highlight = highlight;
    upload.progress = progress;
    // Holds the page's controls in their disabled state for the length of the upload.
    SetSQLControls(false);
    const TRunOutcome outcome = upload.UploadToSQL();
    state_.loaded = upload.loaded;
    SetSQLControls(true);
    return outcome;
}
