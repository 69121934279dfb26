/*
 * Shows the release notes from the server directory and records whether the user wants to see them
 * again. ShowReadme reads the current and the acknowledged number, lets TReadmeNotice decide
 * whether to open, and then loads the text and runs the window. The check box reports clicks to
 * the form's own copy of the notice, and after closing that copy tells which number, if any, goes
 * back to the user's settings.
 */
#include "ReadmeForm.h"

#include "controls/dialogs/PrintJob.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The same section and key serve both stores: SystemSettings holds the current number, Registry
// the acknowledged one.
const QString settingsSection = QStringLiteral("Settings");
const QString readmeKey = QStringLiteral("ReadMe");

} // namespace

TReadmeForm::TReadmeForm(const TReadmeNotice& Notice, QWidget* parent) : QDialog(parent), notice_(Notice)
{
    setObjectName(QStringLiteral("ReadmeForm"));
    setWindowTitle(programState().AppInfo.ProductName + QStringLiteral(" Read Me"));
    resize(600, 400);

    viewer_ = new QTextBrowser(this);
    viewer_->setObjectName(QStringLiteral("HTMLViewer"));
    viewer_->setOpenExternalLinks(false);
    showAgain_ = new QCheckBox(QStringLiteral("Show this window again at startup"), this);
    showAgain_->setObjectName(QStringLiteral("ShowAgainCheck"));
    showAgain_->setChecked(notice_.ShowAgain());
    // clicked, unlike toggled, fires for the user's action and not for setChecked, so setting the
    // box in code does not count as an answer.
    connect(showAgain_, &QCheckBox::clicked, this, [this] { notice_.AnswerChanged(); });

    auto* print = new QPushButton(QStringLiteral("&Print"), this);
    print->setObjectName(QStringLiteral("PrintBtn"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setDefault(true);
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(showAgain_);
    bottom->addStretch(1);
    bottom->addWidget(print);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(viewer_, 1);
    layout->addLayout(bottom);
}

void TReadmeForm::LoadReadme()
{
    const QString path = QDir(programState().ServerDir).filePath(QStringLiteral("ReadMe.HTM"));
    // Pictures and links of the notes are found beside the file.
    viewer_->setSearchPaths({programState().ServerDir});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = path + QStringLiteral(": ") + file.errorString();
        // The window says why it has nothing to show, also after the box.
        viewer_->setPlainText(QStringLiteral("The release notes cannot be shown.\n\n") + reason);
        ShowMsgBox(QStringLiteral("Cannot load readme"), reason, mtError, 0, mbOK);
        return;
    }
    // The trailing slash matters: without it the last directory name would be taken for a file,
    // and relative links would resolve one level up.
    viewer_->document()->setBaseUrl(
        QUrl::fromLocalFile(QDir(programState().ServerDir).absolutePath() + QLatin1Char('/')));
    viewer_->setHtml(QString::fromUtf8(file.readAll()));
}

std::optional<int> TReadmeForm::NumberToStore() const
{
    return notice_.NumberToStore(showAgain_->isChecked());
}

void TReadmeForm::print()
{
    QPrinter printer;
    (void)RunPrintJob(printer, this, windowTitle(), [this](QPrinter& target) {
        // A system printer is chosen in its own dialog; without one the
        // PDF file is chosen already.
        if (target.outputFormat() == QPrinter::NativeFormat) {
            QPrintDialog dialog(&target, this);
            dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
            dialog.setMinMax(1, 9999);
            // Closing the printer dialog is reported as Cancelled, not Failed, so RunPrintJob can
            // tell the two apart.
            if (kest::execDialog(dialog) != QDialog::Accepted) {
                return TPrintOutcome::Cancelled;
            }
        }
        return PrintTextDocument(*viewer_->document(), target) ? TPrintOutcome::Printed : TPrintOutcome::Failed;
    });
}

void ShowReadme(bool AtStartup)
{
    // A missing settings object counts as 0. At start-up, 0 against 0 opens nothing, while current
    // 5 against acknowledged 3 opens the window.
    const int current =
        programState().SystemSettings ? programState().SystemSettings->ReadInteger(settingsSection, readmeKey, 0) : 0;
    const int acknowledged = programState().AppInfo.Registry
        ? programState().AppInfo.Registry->ReadInteger(settingsSection, readmeKey, 0)
        : 0;
    const TReadmeNotice notice(current, acknowledged, AtStartup);
    if (!notice.ShouldOpen()) {
        return;
    }
    TReadmeForm form(notice);
    form.LoadReadme();
    kest::execDialog(form);
    // After a start-up showing of number 5, an unticked box stores 5 and keeps the window away
    // until the number rises; a ticked one stores 0, so it opens again. Opened from the menu with
    // the box left alone, there is no number and the stored one stays.
    if (const std::optional<int> number = form.NumberToStore(); number && programState().AppInfo.Registry) {
        programState().AppInfo.Registry->WriteInteger(settingsSection, readmeKey, *number);
    }
}
