/*
 * Decides the wording, the OK state and the recipient list of the flag and discuss dialog without
 * touching a widget. The class holds no state; what a call needs comes in as arguments. Typed and
 * stored recipients go through the same name match, so both end up in the spelling of the People
 * list.
 */
#include "client/dialogs/AttentionRules.h"

#include "client/app/NoteRules.h"

QString TAttentionRules::Caption(bool FlagMode, bool Editing)
{
    if (FlagMode) {
        return Editing ? QStringLiteral(" Edit Flag") : QStringLiteral(" New Flag");
    }
    return Editing ? QStringLiteral(" Edit Discuss Note") : QStringLiteral(" New Discuss Note");
}

int TAttentionRules::HelpContext(bool FlagMode, bool Editing)
{
    if (FlagMode) {
        return Editing ? 377 : 386;
    }
    return Editing ? 109 : 329;
}

bool TAttentionRules::OkEnabled(bool FlagMode, bool Editing, const QString& MemoText, const QString& RecipientText)
{
    if (FlagMode && !Editing) {
        return !RecipientText.trimmed().isEmpty();
    }
    // In flag mode only an existing note gets this far, so an edited flag can be accepted with an
    // empty memo and no recipients.
    return FlagMode || !MemoText.isEmpty();
}

TAttentionRules::Checked TAttentionRules::CheckNames(const QStringList& Recipients, const QStringList& PeopleNames)
{
    Checked c;
    for (const QString& name : Recipients) {
        bool found = false;
        for (const QString& person : PeopleNames) {
            if (person.compare(name, Qt::CaseInsensitive) == 0) {
                // Stops at the first match, so a recipient yields one entry: "jones" against
                // "Jones" gives Known "Jones". A name given twice stays twice.
                c.Known.append(person);
                found = true;
                break;
            }
        }
        if (!found) {
            c.Invalid.append(name);
        }
    }
    return c;
}

QStringList TAttentionRules::LoadRecipients(const QString& Stored, const QStringList& PeopleNames)
{
    QStringList lines;
    // Lines are trimmed here because CheckNames compares names exactly as they come, apart from
    // letter case.
    for (const QString& line : kest::notes::TextLines(Stored)) {
        if (!line.trimmed().isEmpty()) {
            lines.append(line.trimmed());
        }
    }
    return CheckNames(lines, PeopleNames).Known;
}

bool TAttentionRules::Contains(const QStringList& Recipients, const QString& UserID)
{
    return Recipients.contains(UserID, Qt::CaseInsensitive);
}

QString TAttentionRules::UnknownText(const QStringList& Invalid)
{
    return QStringLiteral("The following names are not valid users:\r\r") + Invalid.join(QStringLiteral(", ")) +
           QStringLiteral("\r\r") + QStringLiteral("These users will not be included.\r\r");
}
