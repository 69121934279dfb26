#pragma once
// The user's private temporary folder, readable by nobody else, so that
// documents rendered for mail or viewing never lie open to other users of
// the machine, and that no other user can take it first.

#include <QString>

namespace kest::shell {

// The folder "kest-<user id>" in Base, made with mode 0700 when missing.
// When Base is empty: $TMPDIR, else the user's runtime folder
// ($XDG_RUNTIME_DIR, when it is the user's own and closed to others), else
// /tmp. An existing folder of this user with a looser mode is tightened to
// 0700. When the name is taken by a link, a file or another user's folder
// (in a shared folder anyone may make it first), the user's own
// "kest-<user id>-XXXXXX" there is used instead, made when there is none,
// so that every start finds the same one. Exception only when no folder
// can be made there at all.
QString privateTempDir(const QString& Base = QString());

} // namespace kest::shell
