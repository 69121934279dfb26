#pragma once
// The desktop side of kest::openDocument.

namespace kest {

// Opens documents through the desktop's file associations (QDesktopServices);
// the programs call this once at start.
void installDesktopOpener();

} // namespace kest
