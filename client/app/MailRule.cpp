/*
 * Decides whether mail is offered, from the mail type and what that type needs.
 */
#include "MailRule.h"

#include "client/app/StartupConfig.h"
#include "data/settings/Globals.h"
#include "platform/mail/MailProgram.h"

bool MailUsable(const MailInfoType& Info, bool MailProgramAvailable)
{
    switch (Info.MailType) {
    case 1:
        return MailProgramAvailable;
    case 2:
        return !Info.SMTPServer.trimmed().isEmpty();
    default:
        return false;
    }
}

bool IsMailEnabled()
{
    // With the client's setting off, the mail program is not looked for.
    return clientState().MailEnabled && MailUsable(programState().MailInfo, kest::mail::MAPIAvailable());
}
