// The codec's marker list and preview frame-format objects (codec slots 23 and 24) as the
// framework reaches them, and the timeline object record the framework hands to the marker list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/encoder-framework/CodecInfo.h"

namespace Tondrel {

// A timeline object (a marker with its texts) as the exporters hand it over, in the 32-bit
// record's field order with pointer-sized pointers. size must be sizeof(TonvelTimelineObject).
// Kind bits: 0 and 1 mark objects with a text datum (firstText, firstTextLength bytes with the
// terminator), 2 objects a codec may refuse, the value 8 an object whose duration time code
// overlays the 24 bytes from firstTextLength on (kDurationOffset), 16 a chapter point. The push
// encoder's kinds: 2 with a first text and a second text, 0x10001 with the first only, 4 with the
// second only, 0x10000 with neither. Texts are wide, NUL-terminated, or null.
struct TonvelTimelineObject {
    uint32_t size = sizeof(TonvelTimelineObject);
    uint32_t kind = 0x10000;
    TonvelTimeCode secondTime;
    const char16_t* note = nullptr; // the marker's name
    uint32_t firstTextLength = 0;   // characters with the terminator
    const char16_t* firstText = nullptr;
    uint32_t secondTextBytes = 0; // 2 x (characters with the terminator) + 2
    const char16_t* secondText = nullptr;
};
// Where a kind-8 object's duration lies, and the bytes of the record it spans.
inline constexpr size_t kDurationOffset = 40;
static_assert(offsetof(TonvelTimelineObject, firstTextLength) == kDurationOffset);
static_assert(sizeof(TonvelTimelineObject) >= kDurationOffset + sizeof(TonvelTimeCode));

// {8EF13C3D-7386-4B80-ABCB-BB48F7F1C9AF}
inline constexpr _VGUID kIID_IVMarkerList = {
    0x8EF13C3D, 0x7386, 0x4B80, {0xAB, 0xCB, 0xBB, 0x48, 0xF7, 0xF1, 0xC9, 0xAF}};
// {D159D94D-8FFC-4A04-9147-3198A37D31E5}
inline constexpr _VGUID kIID_IVFrameFormat = {
    0xD159D94D, 0x8FFC, 0x4A04, {0x91, 0x47, 0x31, 0x98, 0xA3, 0x7D, 0x31, 0xE5}};

// The codec's copies of the timeline's markers with their positions, in the order added.
class IVMarkerList : public IVUnknown {
public:
    virtual VResult AddTimelineObject(const TonvelTimelineObject* marker, TonvelTimeCode position) = 0;
    virtual VResult GetMarkerCount(uint32_t* count) = 0;
    virtual VResult RemoveMarker(uint32_t index) = 0;
    // (index, buffer or null, size, position or null): the size a buffer needs is always stored;
    // a buffer receives the record followed by the name and the datum it points at.
    virtual VResult GetMarker(uint32_t index, void* buffer, uint32_t* size, TonvelTimeCode* position) = 0;
    virtual VResult IsKindSupported(uint32_t kind, uint32_t spare, uint8_t* supported, uint32_t spare2) = 0;
    virtual void Destroy(uint32_t flags) = 0;

protected:
    ~IVMarkerList() = default;
};

// Called on a thread of the codec's own with (1, picture bytes, byte count, the value given with
// the callback); the bytes are valid only during the call.
using PreviewCallback = void (*)(uint32_t one, const uint8_t* bytes, uint32_t count, uintptr_t value);

// The size, pixel format and callback of the preview pictures the codec delivers while its last
// pass runs. Colour spaces are the codes of CodecInfo.h.
class IVFrameFormat : public IVUnknown {
public:
    virtual VResult GetFrameSize(uint32_t* width, uint32_t* height) = 0;
    virtual VResult SetFrameSize(uint32_t width, uint32_t height) = 0;
    virtual VResult GetColourSpace(uint32_t* code) = 0;
    virtual VResult SetColourSpace(uint32_t code) = 0;
    virtual VResult IsOptionSupported(uint32_t option, uint32_t spare, uint8_t* supported,
                                      uint32_t spare2) = 0;
    // A null callback switches previews off.
    virtual VResult SetPreviewCallback(PreviewCallback callback, uintptr_t value) = 0;
    virtual void Destroy(uint32_t flags) = 0;

protected:
    ~IVFrameFormat() = default;
};

} // namespace Tondrel
