#pragma once
// What every test binary's main does once its application object exists.

#include <functional>

namespace kest::test {

// Names the organisation and the application, and before and after every
// case gives it a fresh settings folder, empties every layer's seams and
// installs the strict ones (then strictExtras, a binary's own, when given).
void prepareTestRun(std::function<void()> strictExtras = {});

} // namespace kest::test
