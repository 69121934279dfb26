#include "Exec.h"

#include "platform/sys/Seams.h"

#include <cerrno>

namespace {
// A started program has no instance value here; any value of 32 or more
// tells the caller the start succeeded.
constexpr int kStartedInstance = 32;
// The failure code when the seam gives none: "File Not Found".
constexpr int kFileNotFound = 2;
}

QString TExec::ReasonText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Out Of Memory");
    case 3: return QStringLiteral("Path Not Found");
    case 5: return QStringLiteral("Sharing Violation");
    case 6: return QStringLiteral("Library/Segment Error");
    case 8: return QStringLiteral("Out of Memory");
    case 10: return QStringLiteral("Incorrect Windows Version");
    case 11: return QStringLiteral("Invalid File");
    case 12: return QStringLiteral("Incorrect DOS Version");
    case 13: return QStringLiteral("Incorrect DOS Version");
    case 14: return QStringLiteral("No Association for File Type");
    case 15: return QStringLiteral("Incorrect Windows Version");
    case 16: return QStringLiteral("Program Already Running");
    case 19: return QStringLiteral("File is Compressed");
    case 20: return QStringLiteral("Invalid DLL");
    case 21: return QStringLiteral("Program Requires 32-bit Extensions");
    default: return QStringLiteral("File Not Found");
    }
}

void TExec::Execute()
{
    message_.clear();
    returncode_ = 0;
    reasoncode_ = 0;
    instance_ = 0;
    // The window state is the started program's own business on this
    // desktop; the launcher passes no shell line that could carry it.
    const kest::StartResult result = kest::startProgram(progName_, progParams_);
    if (result.started) {
        instance_ = kStartedInstance;
        return;
    }
    returncode_ = 1;
    int code = result.errorCode;
    // System error numbers map onto the start codes where one fits.
    if (code == ENOENT || code < 0 || code >= kStartedInstance) {
        code = kFileNotFound;
    } else if (code == EACCES) {
        code = 5;
    } else if (code == ENOMEM) {
        code = 8;
    }
    reasoncode_ = code;
    message_ = ReasonText(code);
}
