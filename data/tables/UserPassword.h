#pragma once
// The log-in's password check on the user's People record, which also moves
// a user from the legacy integer hash (or an outdated slow hash) to today's
// salted hash.

#include <QString>

class TDataSet;

namespace kest {

// Checks Typed against the People data set's current record (browse state).
// When the password is right and the stored form must be renewed, the new
// hash goes into Password_Hash_ and the legacy value is cleared, in one post.
// A wrong password changes nothing. A People table without the hash column
// (old structure) is checked by its legacy value only and not changed. A
// failing post is cancelled and its error passed on; the record then keeps
// its old values and the next log-in renews it.
[[nodiscard]] bool checkUserPassword(TDataSet& People, const QString& Typed);

} // namespace kest
