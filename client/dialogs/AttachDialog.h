#pragma once
// The "New Attachment" dialog: the user picks a file and chooses whether
// the attachment links to the file where it lies or is a copy of it. A
// link must point to a file other users reach (a UNC path or a network
// file system).

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class TQuorEdit;

// Whether a path lies on a file system shared with other machines.
using TRemoteProbe = std::function<bool(const QString& Path)>;

// The verdict on a path: Accept, or the box that explains why not
// (Caption empty when no box is due: an empty path).
struct TAttachVerdict {
    bool Accept = false;
    QString Caption;
    QString Text;
};
// False for an empty path; true for a copy; a link only to a UNC path
// ("\\server\..." or "//server/...") or one that IsRemote says is shared.
TAttachVerdict CanAcceptAttachment(const QString& Path, bool Link, const TRemoteProbe& IsRemote);

class TAttachDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAttachDialog(QWidget* Parent = nullptr);
    ~TAttachDialog() override;

    // OK when the path is not empty; the icon of an existing file.
    void EnableButtons();
    // The open dialog; a chosen file goes normalised into the path.
    void BrowseButtonClick();
    // The verdict for the path and choice now, its box shown when refused.
    bool CanAccept();
    // Closes with OK only when CanAccept.
    void OKButtonClick();

    // How CanAccept tells shared paths (IsRemoteDrive unless replaced).
    TRemoteProbe RemoteProbe;

    QLabel* AttachImage;
    QRadioButton* LinkButton;
    QRadioButton* CopyButton;
    TQuorEdit* PathEdit;
    QPushButton* BrowseButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

protected:
    void showEvent(QShowEvent* event) override;
};

// Runs the dialog with Link's choice and Path in the edit. OK: Link and
// Path take the dialog's, true. Cancel or a failure: false, both unchanged.
bool ExecuteAttach(bool& Link, QString& Path);
