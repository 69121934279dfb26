#pragma once
// The decisions of the "Mail Message" window without its widgets: what is
// enabled while a send runs, the status line, the attachment list, dropped
// files, whether the window may close, and what a finished send tells the user.

#include "platform/mail/SmtpClient.h"

#include <QString>
#include <QStringList>
#include <optional>

class TSMTPFormLogic {
public:
    // What the window enables (false while a send runs, but Cancel).
    struct Enabling {
        bool Send = true;      // Send menu item and button
        bool Attach = true;    // Attach menu item and button
        bool Close = true;
        bool EditMenu = true;
        bool ViewMenu = true;
        bool Body = true;
        bool AttachList = true;
        bool ClipboardButtons = true;   // Cut, Copy, Paste
        bool Cancel = false;   // Cancel menu item and button
    };
    struct Box {
        QString Caption;
        QString Text;
    };
    enum class DropOutcome { Ignored, Beep, Added };
    enum class CloseAnswer { Close, Refuse, AskDiscard };

    // Texts of the window.
    static QString RefuseCloseText() { return QStringLiteral("Transfer in Progress.  Click Cancel button first."); }
    static QString DiscardCaption() { return QStringLiteral("Discard Mail"); }
    static QString DiscardText() { return QStringLiteral("Do you want to discard this mail?\r\r"); }

    bool Sending() const { return sending_; }
    bool Sent() const { return sent_; }
    // EnableControls(false) starts a send, (true) ends it.
    void EnableControls(bool Enable);
    Enabling Commands() const;

    // Visibility of the CC and BCC rows (the View menu's check marks).
    bool CCVisible = false;
    bool BCCVisible = false;
    // The text of an address row as sent: nothing when the row is hidden.
    static QString RowText(bool Visible, const QString& Text) { return Visible ? Text : QString(); }

    // Full paths, in the order of the list's items.
    const QStringList& AttachmentFiles() const { return files_; }
    // Appends the path; gives the item's text (the name without its folder).
    QString AddAttachment(const QString& Path);
    // Removes the attachment at Index (nothing when out of range).
    void DeleteAttachment(int Index);
    // Files dropped on the window: while sending a beep; else the first file
    // is attached, its name whole.
    DropOutcome DropFiles(const QStringList& Files);

    // The status line and the progress bar.
    QString Status() const { return status_; }
    int Progress() const { return progress_; }
    bool ProgressVisible() const { return progressVisible_; }
    void Opening();
    void SetProgress(int Percent);
    void ClearStatus();
    // A send ended: sets the status and the sent flag; gives the box to show
    // when it failed (the window stays open for another try).
    std::optional<Box> Finish(const kest::mail::SmtpResult& Result);

    // What closing the window means now.
    CloseAnswer CloseQuery() const;

private:
    bool sending_ = false;
    bool sent_ = false;
    QStringList files_;
    QString status_;
    int progress_ = 0;
    bool progressVisible_ = false;
};
