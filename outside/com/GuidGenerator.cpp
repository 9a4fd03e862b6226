// Fresh GUIDs over libuuid's random generator, with a replaceable generator for tests.
#include "outside/com/Com.h"

#include <uuid/uuid.h>

#include <atomic>

namespace com {
namespace {

// The 16 bytes of libuuid in their text order: data1 to data3 are big-endian there.
HRESULT LibuuidGenerator(GUID* guid) {
    uuid_t bytes;
    uuid_generate_random(bytes);
    guid->data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    guid->data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    guid->data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) guid->data4[i] = bytes[8 + i];
    return kSOk;
}

std::atomic<GuidGenerator> gGenerator{&LibuuidGenerator};

} // namespace

HRESULT CoCreateGuid(GUID* guid) {
    if (guid == nullptr) return kEPointer;
    *guid = GUID{};
    const HRESULT result = gGenerator.load(std::memory_order_acquire)(guid);
    if (Failed(result)) *guid = GUID{};
    return result;
}

GuidGenerator SetGuidGenerator(GuidGenerator generator) {
    return gGenerator.exchange(generator != nullptr ? generator : &LibuuidGenerator,
                               std::memory_order_acq_rel);
}

} // namespace com
