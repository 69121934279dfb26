#pragma once
// The client put together: every window opener, hook and handler that the
// windows of client/ and views/ need of each other, installed in the
// program's order. The program calls it once after preparing itself; a
// test calls it instead of installing pieces itself, and replaces a single
// piece afterwards when it needs a fake.

namespace kest::program {

void assembleClient();

} // namespace kest::program
