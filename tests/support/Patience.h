#pragma once
// How long a test waits for what will happen: a peer's answer, a server's
// reply, a program's start or end, an event a window has queued. A machine
// whose cores are busy is slow, never stuck, so such a wait is bounded
// only against a fault that would hang the run; a case about a timeout
// keeps its own short one.

namespace kest::test {

inline constexpr int kPatientSeconds = 120;
inline constexpr int kPatientMs = kPatientSeconds * 1000;

} // namespace kest::test
