/*
 * Asks for a file and for link or copy, and refuses a link to a file that is not shared.
 * ExecuteAttach fills the dialog, runs it and copies the answer back after OK. Each change of the
 * path goes through EnableButtons, while CanAcceptAttachment decides without any user interface
 * and CanAccept shows its message. Browse and OK both ask CanAccept, but only OK closes the
 * dialog.
 */
#include "AttachDialog.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorEdit.h"
#include "data/services/MsgBox.h"
#include "data/routines/DBIUtils.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 172;

// Looks at the first two characters only: "//server/a.txt" passes, "C:/a.txt" does not.
bool isUncPath(const QString& Path)
{
    return Path.startsWith(QLatin1String("\\\\")) || Path.startsWith(QLatin1String("//"));
}

} // namespace

// The probe is the last test, asked only for a link whose path is not UNC; a copy of "C:/a.txt" is
// accepted without it. An empty probe counts as "not shared".
TAttachVerdict CanAcceptAttachment(const QString& Path, bool Link, const TRemoteProbe& IsRemote)
{
    TAttachVerdict v;
    if (Path.trimmed().isEmpty()) {
        // Refused with an empty caption, which CanAccept takes as a refusal without a box. A path
        // of blanks counts as empty.
        return v;
    }
    if (!Link || isUncPath(Path) || (IsRemote && IsRemote(Path))) {
        v.Accept = true;
        return v;
    }
    v.Caption = QStringLiteral("Cannot Link to Private File");
    v.Text = QStringLiteral("The file specified is not shared.\r\rYou must copy the file to a shared directory\r"
                            "before creating a linked attachment.");
    return v;
}

TAttachDialog::TAttachDialog(QWidget* Parent) : QDialog(Parent), RemoteProbe(IsRemoteDrive)
{
    setObjectName(QStringLiteral("AttachDialog"));
    setWindowTitle(QStringLiteral("Create Attachment"));
    auto* layout = new QGridLayout(this);
    AttachImage = new QLabel(this);
    AttachImage->setObjectName(QStringLiteral("AttachImage"));
    AttachImage->setFixedSize(32, 32);
    layout->addWidget(AttachImage, 0, 0, 2, 1, Qt::AlignTop);
    LinkButton = new QRadioButton(QStringLiteral("&Link to the file"), this);
    LinkButton->setObjectName(QStringLiteral("LinkButton"));
    // Radio buttons with the same parent exclude each other, so checking one clears the other;
    // ExecuteAttach relies on this.
    LinkButton->setChecked(true);
    CopyButton = new QRadioButton(QStringLiteral("Co&py the file"), this);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    layout->addWidget(LinkButton, 0, 1);
    layout->addWidget(CopyButton, 1, 1);
    auto* label = new QLabel(QStringLiteral("&Attach File:"), this);
    layout->addWidget(label, 2, 0, 1, 2);
    auto* pathLine = new QHBoxLayout;
    PathEdit = new TQuorEdit(this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setMinimumWidth(320);
    label->setBuddy(PathEdit);
    pathLine->addWidget(PathEdit, 1);
    BrowseButton = new QPushButton(QStringLiteral("&Browse"), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    // The focus stays on Browse after a file was chosen with it: Enter must
    // still mean OK, the dialog's default, not a second Browse.
    BrowseButton->setAutoDefault(false);
    pathLine->addWidget(BrowseButton);
    layout->addLayout(pathLine, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    for (QPushButton* b : {OKButton, CancelButton, HelpButton}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons, 4, 0, 1, 2);

    // textChanged also fires when code sets the text, so a path from Browse is handled like a
    // typed one.
    connect(PathEdit, &QLineEdit::textChanged, this, [this] { EnableButtons(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowWhatsThisHelp(HelpContext); });
}

TAttachDialog::~TAttachDialog() = default;

void TAttachDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowTitle(QStringLiteral("New Attachment"));
    // Needed for an empty starting path: setting an empty text on an empty edit sends no
    // textChanged, and OK would stay enabled.
    EnableButtons();
    PathEdit->setFocus();
}

// OK needs only some text; whether the file exists decides just the icon, which is cleared when
// there is none.
void TAttachDialog::EnableButtons()
{
    const QString path = PathEdit->text();
    OKButton->setEnabled(!path.isEmpty());
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        AttachImage->setPixmap(QFileIconProvider().icon(info).pixmap(32, 32));
    } else {
        AttachImage->clear();
    }
}

void TAttachDialog::BrowseButtonClick()
{
    QFileDialog dialog(this, QStringLiteral("Select Attachment"));
    dialog.setObjectName(QStringLiteral("LinkDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
    // A path already entered is preselected in the file dialog.
    if (!PathEdit->text().isEmpty()) {
        dialog.selectFile(PathEdit->text());
    }
    if (kest::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    PathEdit->setText(NormalizePath(dialog.selectedFiles().first()));
    // Also covers choosing the same file again, when the text does not change and textChanged
    // stays silent.
    EnableButtons();
    // The result is not needed here. The call tells the user at once when the chosen file cannot
    // be linked, and the path stays, so that copying can be chosen instead.
    CanAccept();
}

bool TAttachDialog::CanAccept()
{
    const TAttachVerdict v = CanAcceptAttachment(PathEdit->text(), LinkButton->isChecked(), RemoteProbe);
    // An empty caption means a refusal that is not worth a box.
    if (!v.Accept && !v.Caption.isEmpty()) {
        ShowMsgBox(v.Caption, v.Text, mtError, 0, mbOK);
    }
    return v.Accept;
}

void TAttachDialog::OKButtonClick()
{
    // A refusal leaves the dialog open with path and choice as they were.
    if (CanAccept()) {
        accept();
    }
}

bool ExecuteAttach(bool& Link, QString& Path)
{
    try {
        TAttachDialog dialog;
        (Link ? dialog.LinkButton : dialog.CopyButton)->setChecked(true);
        dialog.PathEdit->setText(Path);
        if (kest::execDialog(dialog) != QDialog::Accepted) {
            return false;
        }
        // Both references are written only from here on, after OK, so a cancel leaves the caller's
        // values alone.
        Link = dialog.LinkButton->isChecked();
        Path = dialog.PathEdit->text();
        return true;
    } catch (const kest::HaltException&) {
        // Caught ahead of std::exception so that a halt goes on to the caller instead of being
        // taken for a cancel.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}
