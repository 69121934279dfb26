// Text made fit for a header field: no line breaks, at most 255 characters
// cut on a character boundary.

#include "platform/mail/MailMessage.h"

#include <gtest/gtest.h>

using kest::mail::HeaderText;

TEST(HeaderText, BreaksControlsAndLength)
{
    // QString counts UTF-16 units and so does the limit, so this one character takes two of the
    // 255.
    const QString face = QString::fromUcs4(U"\U0001F600");   // two UTF-16 units
    struct Case {
        const char* name;
        QString in;
        QString out;
    };
    // In the last two cases 254 + 2 units pass the limit by one, and a plain cut would leave half
    // a pair, so the whole character goes and 254 remain. 253 + 2 just fit, and only the "y" is
    // cut.
    const Case cases[] = {
        {"plain", QStringLiteral("Disk full"), QStringLiteral("Disk full")},
        {"CR LF is one blank", QStringLiteral("a\r\nBcc: x@y"), QStringLiteral("a Bcc: x@y")},
        {"lone CR and LF", QStringLiteral("a\rb\nc"), QStringLiteral("a b c")},
        {"tab and NUL dropped", QStringLiteral("a\tb") + QChar(0) + u'c', QStringLiteral("abc")},
        {"255 kept", QString(255, u'x'), QString(255, u'x')},
        {"256 cut to 255", QString(256, u'x'), QString(255, u'x')},
        {"pair across the cut goes whole", QString(254, u'x') + face, QString(254, u'x')},
        {"pair before the cut stays", QString(253, u'x') + face + u'y', QString(253, u'x') + face},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeaderText(c.in), c.out) << c.name;
    }
}
