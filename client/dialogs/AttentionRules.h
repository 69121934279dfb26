#pragma once
// The decisions of the attention dialog (flag and discuss notes), apart
// from its widgets: when OK works, how typed recipients are checked
// against the People table, and the warning about unknown names.

#include <QString>
#include <QStringList>

class TAttentionRules {
public:
    // Captions and help contexts of the two modes; Editing an existing note.
    static QString Caption(bool FlagMode, bool Editing);
    static int HelpContext(bool FlagMode, bool Editing);
    static QString Verb(bool FlagMode) { return FlagMode ? QStringLiteral("Flagged") : QStringLiteral("Discussed"); }

    // OK works when the memo holds text or in flag mode; a new flag note
    // needs a recipient first.
    static bool OkEnabled(bool FlagMode, bool Editing, const QString& MemoText, const QString& RecipientText);

    // Recipients split into Known (spelled as in People) and Invalid.
    struct Checked {
        QStringList Known;
        QStringList Invalid;
    };
    static Checked CheckNames(const QStringList& Recipients, const QStringList& PeopleNames);
    // The lines of stored recipients that name people, spelled as People does.
    static QStringList LoadRecipients(const QString& Stored, const QStringList& PeopleNames);
    // Whether UserID is among Recipients (letter case ignored).
    static bool Contains(const QStringList& Recipients, const QString& UserID);

    static QString UnknownCaption() { return QStringLiteral("Unknown Recipients"); }
    static QString UnknownText(const QStringList& Invalid);
};
