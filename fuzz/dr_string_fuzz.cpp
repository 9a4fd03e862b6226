// libFuzzer target of the C interface's text records, through Parvane's exports as an outside caller
// passes them: records that are null, have no buffer, carry a negative length or a kind that holds no
// text, or a kind-0 buffer without a zero. Every buffer is exactly the size its record declares
// (length + 1 units) and no larger, so any read or write past it is the sanitizer's finding; the
// exports must answer, never crash.
//
// Input: a flag byte (bit 0 null record, bit 1 null buffer, bit 2 keep the length as given even when
// it is negative), the kind and the length as little-endian 32-bit words, then the buffer's bytes
// (cycled to fill the buffer; a length is cut to at most 4096 units).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dvd/api/DravelAPI.h"

namespace {

constexpr uint32_t kMostUnits = 4096;

uint32_t Word(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

size_t UnitBytes(int32_t kind) {
    return kind == 2 ? 2 : kind == 3 ? 4 : 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)DR_Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const uint8_t flags = data[0];
    const int32_t kind = int32_t(Word(data + 1));
    uint32_t length = Word(data + 5);
    const uint8_t* text = data + 9;
    const size_t textSize = size - 9;
    const bool negative = length > uint32_t(INT32_MAX);
    if (!(negative && (flags & 4) != 0)) length %= kMostUnits + 1;
    // A negative length gets a buffer of one unit: nothing may be read through it.
    const size_t units = negative && (flags & 4) != 0 ? 1 : size_t(length) + 1;
    std::vector<uint8_t> buffer(units * UnitBytes(kind));
    for (size_t i = 0; i < buffer.size() && textSize != 0; ++i) buffer[i] = text[i % textSize];
    DR_String record{(flags & 2) != 0 ? nullptr : buffer.data(), length, kind};
    DR_String* given = (flags & 1) != 0 ? nullptr : &record;

    // Read as a name, a folder and a path.
    DR_SetApplicationName(given);
    (void)DR_DRExist(nullptr, given, given);
    DR_MediaFileInfo info{};
    (void)DR_HasTheMediaFileAdded(nullptr, given, &info);
    // Written by the copy rule, which must stay inside the declared length + 1 units.
    // (Each write leaves the text's full length in the record: the record is made whole again before
    // the next, as a caller makes a new record of that length.)
    (void)DR_GetLastErrorMessage(given);
    record.length = length;
    (void)DR_GetStatusMessage(given);
    return 0;
}
