#pragma once
// The layout of the version note every program carries in its ELF file
// (section ".note.kest.version"): a standard ELF note whose owner name is
// "Kest" and whose descriptor is three 32-bit words in the file's byte
// order: major << 16 | minor, release << 16 | build, and the file flags.
// Plain C++ so the program build can include it without Qt.

#include <cstdint>

namespace kest::versionnote {

inline constexpr char OwnerName[] = "Kest";
inline constexpr std::uint32_t OwnerNameSize = sizeof(OwnerName);   // with its terminating zero
inline constexpr std::uint32_t NoteType = 0x4B56;                    // "KV"
inline constexpr std::uint32_t DescriptorSize = 12;

// File flags, by bit.
inline constexpr std::uint32_t DebugBuild = 0x01;
inline constexpr std::uint32_t PreReleaseBuild = 0x02;
inline constexpr std::uint32_t PatchedBuild = 0x04;
inline constexpr std::uint32_t PrivateBuild = 0x08;
inline constexpr std::uint32_t InfoInferred = 0x10;
inline constexpr std::uint32_t SpecialBuild = 0x20;

} // namespace kest::versionnote
