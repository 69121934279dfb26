// One rule says whether the client offers mail.

#include "client/app/MailRule.h"
#include "data/settings/Globals.h"

#include <gtest/gtest.h>

// Runs MailUsable over a table of transports: type 0 is refused, type 1 follows the program flag
// and ignores the server, type 2 needs a server name that is more than blanks, and type 7 is
// refused although server and program are both there.
TEST(MailRule, TransportMustBeUsable)
{
    struct Case {
        const char* name;
        int mailType;
        const char* server;
        bool program;
        bool usable;
    };
    const Case cases[] = {
        {"off", 0, "mail.example", true, false},
        {"mail program there", 1, "", true, true},
        {"mail program missing", 1, "mail.example", false, false},
        {"SMTP with a server", 2, "mail.example", false, true},
        {"SMTP without a server", 2, "  ", true, false},
        {"unknown type", 7, "mail.example", true, false},
    };
    for (const Case& c : cases) {
        MailInfoType info;
        info.MailType = c.mailType;
        info.SMTPServer = QString::fromLatin1(c.server);
        EXPECT_EQ(MailUsable(info, c.program), c.usable) << c.name;
    }
}
