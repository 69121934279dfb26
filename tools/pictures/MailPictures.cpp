/*
 * Prepares a mail window with addresses, text and an attachment, and hands it to the caller, who
 * owns it and pictures it.
 */
#include "MailPictures.h"

#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/QuorEdit.h"
#include "controls/edits/QuorMemo.h"
#include "views/mail/SMTPForm.h"

#include <QAction>
#include <QDir>
#include <QFile>

std::unique_ptr<QWidget> MailMessageWindow()
{
    auto form = std::make_unique<TSMTPForm>();
    form->CC1->setChecked(true);
    // setChecked does not send the clicked signal, so the handler is called by hand.
    form->CCClick(form->CC1);
    form->ToEdit->SetAddressText(QStringLiteral("AHARRIS; support@example.org"));
    form->CCEdit->SetAddressText(QStringLiteral("helpdesk@example.org"));
    form->SubjectEdit->setText(QStringLiteral("Request 12345: Printer on floor 3 jams"));
    form->BodyMemo->setPlainText(QStringLiteral("The request is attached.\n\nRegards,\nAnn"));
    const QString file = QDir::temp().filePath(QStringLiteral("Req12345.htm"));
    QFile f(file);
    // Opening for writing empties an existing file, so repeated runs reuse the same one.
    if (f.open(QIODevice::WriteOnly)) {
        f.write("<html><body>Request 12345</body></html>");
    }
    form->AddAttachment(file);
    return form;
}
