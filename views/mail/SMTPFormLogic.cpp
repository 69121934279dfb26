/*
 * Keeps the window's state as plain values that the form reads back after each change. A send goes
 * through EnableControls(false), Opening, any number of SetProgress calls, Finish and
 * EnableControls(true). Its outcome then decides what CloseQuery answers.
 */
#include "SMTPFormLogic.h"

#include "MailUtil.h"

#include <QFileInfo>

using kest::mail::SmtpResult;

void TSMTPFormLogic::EnableControls(bool Enable)
{
    sending_ = !Enable;
    // Hides the bar however the send ended; starting one leaves it hidden until progress arrives.
    if (Enable) {
        progressVisible_ = false;
    }
}

TSMTPFormLogic::Enabling TSMTPFormLogic::Commands() const
{
    Enabling e;
    const bool idle = !sending_;
    e.Send = e.Attach = e.Close = e.EditMenu = e.ViewMenu = e.Body = e.AttachList = e.ClipboardButtons = idle;
    e.Cancel = sending_;
    return e;
}

QString TSMTPFormLogic::AddAttachment(const QString& Path)
{
    files_.append(Path);
    return QFileInfo(Path).fileName();
}

void TSMTPFormLogic::DeleteAttachment(int Index)
{
    if (Index >= 0 && Index < files_.size()) {
        files_.removeAt(Index);
    }
}

TSMTPFormLogic::DropOutcome TSMTPFormLogic::DropFiles(const QStringList& Files)
{
    // Tested first, so even an empty drop beeps during a send.
    if (sending_) {
        return DropOutcome::Beep;
    }
    if (Files.isEmpty() || Files.constFirst().isEmpty()) {
        return DropOutcome::Ignored;
    }
    AddAttachment(Files.constFirst());
    return DropOutcome::Added;
}

void TSMTPFormLogic::Opening()
{
    status_ = QStringLiteral("Opening connection...");
}

void TSMTPFormLogic::SetProgress(int Percent)
{
    progress_ = Percent;
    // Zero keeps "Opening connection..." and the bar hidden; 1 switches both.
    if (Percent > 0) {
        status_ = QStringLiteral("Sending message...");
        progressVisible_ = true;
    }
}

void TSMTPFormLogic::ClearStatus()
{
    status_.clear();
}

std::optional<TSMTPFormLogic::Box> TSMTPFormLogic::Finish(const SmtpResult& Result)
{
    switch (Result.Status) {
    case SmtpResult::Sent:
        status_ = QStringLiteral("Message sent");
        progress_ = 0;
        // Never reset, so closing needs no question from here on.
        sent_ = true;
        return std::nullopt;
    case SmtpResult::Cancelled:
        status_ = QStringLiteral("Operation has been canceled");
        return std::nullopt;
    default:
        status_.clear();
        return Box{QStringLiteral("Mail Error"), SmtpFailureText(Result)};
    }
}

TSMTPFormLogic::CloseAnswer TSMTPFormLogic::CloseQuery() const
{
    // Sending outranks the sent flag.
    if (sending_) {
        return CloseAnswer::Refuse;
    }
    return sent_ ? CloseAnswer::Close : CloseAnswer::AskDiscard;
}
