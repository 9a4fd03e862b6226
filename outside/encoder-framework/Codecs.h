// The codec plug-in contract: the property list by which the framework knows a codec module, the
// entry function it names and the codec iterator that entry hands back.
#pragma once

#include <cstdint>

#include "outside/encoder-framework/Services.h"
#include "outside/win32/PropertyList.h"

namespace Tondrel {

// {D26ECE35-11C5-42F6-97D9-930458FF21EC}
inline constexpr _VGUID kIID_IVCodecIterator = {
    0xD26ECE35, 0x11C5, 0x42F6, {0x97, 0xD9, 0x93, 0x04, 0x58, 0xFF, 0x21, 0xEC}};

// Slots 3 to 9 after the three of IVUnknown: the media type (1 video); its name by index (0 only,
// else kVErrOutOfRange) by the two-call rule; two reserved slots that answer 0; the number of
// codecs; a new codec object of one reference by index; the destructor, which frees the object's
// memory when bit 0 of flags is set.
class IVCodecIterator : public IVUnknown {
public:
    virtual VResult GetMediaType(uint32_t* type) = 0;
    virtual VResult GetMediaTypeName(uint32_t index, char16_t* buffer, uint32_t* length) = 0;
    virtual VResult Reserved5(void* argument) = 0;
    virtual VResult Reserved6(void* first, void* second, void* third) = 0;
    virtual VResult GetCodecCount(uint32_t* count) = 0;
    virtual VResult CreateCodec(uint32_t index, IVUnknown** codec) = 0;
    virtual void Destroy(uint32_t flags) = 0;

protected:
    ~IVCodecIterator() = default;
};

// The entry function a codec module exports under the name of its 'wx86' property: stores a new
// iterator of one reference in *iterator and answers 0; kVErrNullPointer without a slot,
// kVErrNoMemory when it cannot be made (the slot is then untouched). registry may be null.
using CodecIteratorEntry = VResult (*)(IVCodecIterator** iterator, IVServicesManager* services,
                                       IVUnknown* registry);

// A codec's property list (layout in outside/win32/PropertyList.h): resource type "PIPL",
// identifier 16001.
using win32::kPropertyListType;
inline constexpr uint16_t kPropertyListId = 16001;

using win32::PropertyCode;
inline constexpr uint32_t kPropertyKind = PropertyCode('k', 'i', 'n', 'd');
inline constexpr uint32_t kPropertyName = PropertyCode('n', 'a', 'm', 'e');
inline constexpr uint32_t kPropertyEntry = PropertyCode('w', 'x', '8', '6');
inline constexpr uint32_t kKindCodec = PropertyCode('v', 'C', 'd', 'c');

} // namespace Tondrel
