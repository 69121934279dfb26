#pragma once
// The user's private temporary folder: one per user under the system's
// temporary folder, readable by nobody else, so that documents rendered
// for mail or viewing never lie open to other users of the machine.

#include <QString>

namespace kest::shell {

// The folder "kest-<user id>" in Base ($TMPDIR, else /tmp, when empty),
// made with mode 0700 when missing. An existing folder of this user with a
// looser mode is tightened to 0700. Exception when the name is taken by a
// link, a file or another user's folder (someone may be waiting to read
// what the client writes there), or the folder cannot be made.
QString privateTempDir(const QString& Base = QString());

} // namespace kest::shell
