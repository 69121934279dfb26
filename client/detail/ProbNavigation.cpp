/*
 * Decides what should follow a typed ID, a request reference or a noticed change, and leaves
 * carrying it out to the caller.
 */
#include "ProbNavigation.h"

namespace kest::detail {

TGotoEntry ParseGotoID(const QString& Text)
{
    const QString text = Text.trimmed();
    TGotoEntry e;
    if (text.isEmpty()) {
        return e;
    }
    bool ok = false;
    // toInt refuses what does not fit an int, so an overflowing entry is
    // not a valid ID instead of some wrapped-around request.
    const int id = text.toInt(&ok, 10);
    // " 42 " gives Number with 42; "12x" gives NotANumber with 0, so read What before ID.
    e.What = ok ? TGotoEntry::Number : TGotoEntry::NotANumber;
    e.ID = ok ? id : 0;
    return e;
}

TRequestMove RequestMoveFor(TRequestRef Ref, bool WindowExists, int ShownID)
{
    // Comes first because the later answers assume a window: without one, even Current gives
    // Create.
    if (!WindowExists) {
        return TRequestMove::Create;
    }
    switch (Ref.kind()) {
    case TRequestRef::Kind::New:
        return TRequestMove::StartNew;
    case TRequestRef::Kind::Current:
        return TRequestMove::Stay;
    case TRequestRef::Kind::ID:
        break;
    }
    return Ref.requestID() == ShownID ? TRequestMove::Stay : TRequestMove::Goto;
}

QString GotoNotValidText(const QString& Text)
{
    return Text + QStringLiteral(" is not a valid ID");
}

QString GotoNotFoundText(const QString& Text)
{
    return Text + QStringLiteral(" not found.");
}

TChangeAction ChangeActionFor(bool Browsing, qint64 LastSeen, qint64 LastChangeID, bool ShownChanged,
                              bool LookupListOpen)
{
    // With LastSeen 7, a LastChangeID of 7 is ignored; 9 goes on, and gives Refresh if the shown
    // request changed and no lookup list is open.
    if (!Browsing || LastSeen >= LastChangeID) {
        return TChangeAction::Ignore;
    }
    if (!ShownChanged) {
        return TChangeAction::Stamp;
    }
    return LookupListOpen ? TChangeAction::Hold : TChangeAction::Refresh;
}

} // namespace kest::detail
