// The program's version note: read by other programs from the file (the
// updater decides with it whether the server holds a newer client) without
// running it. The numbers come from the build as compile definitions.

#include "platform/sys/VersionNoteLayout.h"

#include <cstdint>

namespace {

struct VersionNote {
    std::uint32_t nameSize;
    std::uint32_t descriptorSize;
    std::uint32_t type;
    char name[8];   // "Kest" and its zero, padded to four-byte alignment
    std::uint32_t descriptor[3];
};

static_assert(kest::versionnote::OwnerNameSize <= 8);
static_assert(sizeof(VersionNote::descriptor) == kest::versionnote::DescriptorSize);

[[gnu::section(".note.kest.version"), gnu::used, gnu::aligned(4)]]
const VersionNote kestVersionNote = {
    kest::versionnote::OwnerNameSize,
    kest::versionnote::DescriptorSize,
    kest::versionnote::NoteType,
    {'K', 'e', 's', 't', 0, 0, 0, 0},
    {(std::uint32_t(KEST_VERSION_MAJOR) << 16) | std::uint32_t(KEST_VERSION_MINOR),
     (std::uint32_t(KEST_VERSION_RELEASE) << 16) | std::uint32_t(KEST_VERSION_BUILD),
     std::uint32_t(KEST_VERSION_FLAGS)},
};

} // namespace
