#pragma once
// Whether the client offers mail: one rule for every window and command.

struct MailInfoType;

// Mail is usable with these settings: SMTP with a server named (mail type
// 2), or the desktop's mail program when one can be handed the message
// (mail type 1). Mail type 0 turns mail off.
bool MailUsable(const MailInfoType& Info, bool MailProgramAvailable);
// The client's mail commands are available: [Settings] MailEnabled and the
// program's mail settings usable on this system.
bool IsMailEnabled();
