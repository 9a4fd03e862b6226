// The codec's input capabilities: fixed answers, the frame-rate range of the Frame Rate item and
// the frame size of the format, level and television standard.
#include "encoder/gildane/codec/InputCaps.h"

#include <cstring>

#include "encoder/gildane/codec/EncoderSettings.h"
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/Properties.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Answers one capability question per call: a switch on the code picks fixed values, a row of the
// rate table or a frame size worked out from the settings tree. The size is stored before the
// buffer is looked at, so a caller can pass a null buffer first to learn how many bytes it needs.
// Frame size goes to a helper that chooses a rule by video type and, for one type, by level and
// frame-rate code as well. Nothing is kept between calls, so an answer reflects the tree as it
// stands at that moment.
constexpr uint32_t kCapsRateKey = 3;
constexpr uint32_t kCapsWidthKey = 1;
constexpr uint32_t kCapsHeightKey = 2;
constexpr uint32_t kCapsStandardKey = 32;
constexpr uint32_t kCapsLevelKey = 316;
constexpr uint32_t kCapsVideoTypeKey = 406;
constexpr uint32_t kCapsDropFrameBit = 0x80000000u;

// Rows by the Frame Rate item's value; preferred 0 means none.
struct CapsRateRow {
    uint32_t item;
    float minimum;
    float maximum;
    float preferred;
};
// Items are compared whole, drop-frame bit included: 0x80000004 has a row of its own, while
// 0x80000003 matches nothing and gets kCapsOtherRate.
constexpr CapsRateRow kCapsRates[] = {
    {1, 23.0f, 30.0f, 23.976f},
    {2, 23.0f, 30.0f, 24.0f},
    {3, 23.0f, 30.0f, 25.0f},
    {4, 23.0f, 30.0f, 29.97f},
    {kCapsDropFrameBit | 4, 23.0f, 30.0f, 29.97f},
    {5, 23.0f, 30.0f, 30.0f},
    {6, 50.0f, 50.0f, 50.0f},
    {7, 59.94f, 59.94f, 59.94f},
    {8, 60.0f, 60.0f, 60.0f},
};
constexpr CapsRateRow kCapsOtherRate = {0, 23.0f, 30.5f, 0.0f};

void CapsPut32(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, 4);
}
void CapsPutFloat(uint8_t* at, float value) {
    std::memcpy(at, &value, 4);
}

// The selected value of the list property of key, or the failure of the lookup.
VResult CapsReadList(IVPropertyCollection* tree, uint32_t key, uint32_t* value) {
    if (tree == nullptr) return kVErrNotFound;
    IVProperty* property = nullptr;
    if (const VResult found = tree->FindByKey(key, &property); found != kVOk) return found;
    void* out = nullptr;
    const VResult asList = property->QueryInterface(kIID_IVListProperty, &out);
    // The property can go as soon as it has been asked for its list interface, whatever the answer
    // was: the list interface carries its own reference, released after the read.
    property->Release();
    if (asList != kVOk) return asList;
    auto* list = static_cast<IVListProperty*>(out);
    const VResult read = list->GetSelectedValue(value);
    list->Release();
    return read;
}

struct CapsSize {
    uint32_t width;
    uint32_t height;
};

// Width and height of MPEG-2 at a level and frame-rate code (without the drop-frame bit).
CapsSize CapsMpeg2Size(uint32_t level, uint32_t rateCode, bool pal) {
    // The television standard counts only at level 8; the other levels go by the rate code. At
    // level 4, code 3 gives 1920 x 1152, code 6 gives 720 x 576 and code 5 falls through to 1920 x
    // 960. An unlisted level gives 0 x 0.
    switch (level) {
    case 4:
    case 6: {
        const uint32_t wide = level == 4 ? 1920 : 1440;
        if (rateCode == 3) return {wide, 1152};
        if (rateCode == 6) return {720, 576};
        if (rateCode == 7 || rateCode == 8) return {720, 480};
        return {wide, 960};
    }
    case 8:
        return pal ? CapsSize{720, 576} : CapsSize{720, 480};
    case 10:
        return rateCode == 3 ? CapsSize{352, 288} : CapsSize{352, 240};
    default:
        return {0, 0};
    }
}

VResult CapsFrameSize(IVPropertyCollection* tree, void* buffer, uint32_t* size) {
    uint32_t type = 0;
    // Read with its status because 0 is a valid type: a failed lookup must not pass for type 0.
    if (const VResult read = CapsReadList(tree, kCapsVideoTypeKey, &type); read != kVOk) return read;
    const bool pal = ReadListValue(tree, kCapsStandardKey) == 1;
    CapsSize frame{};
    switch (type) {
    case 0:
        frame = {ReadKeyValue(tree, kCapsWidthKey), ReadKeyValue(tree, kCapsHeightKey)};
        break;
    case 1:
        frame = {352, pal ? 288u : 240u};
        break;
    case 2:
        // The size rules compare plain codes, so the drop-frame bit is masked off: 0x80000004
        // becomes 4.
        frame = CapsMpeg2Size(ReadKeyValue(tree, kCapsLevelKey),
                              ReadListValue(tree, kCapsRateKey) & ~kCapsDropFrameBit, pal);
        break;
    case 3:
        frame = {480, pal ? 576u : 480u};
        break;
    case 4:
        frame = {720, pal ? 576u : 480u};
        break;
    default:
        return kVOk;
    }
    *size = 12;
    if (buffer != nullptr) {
        auto* out = static_cast<uint8_t*>(buffer);
        // Three 32-bit words at offsets 0, 4 and 8; type 1 under PAL yields 1, 352, 288.
        CapsPut32(out, 1);
        CapsPut32(out + 4, frame.width);
        CapsPut32(out + 8, frame.height);
    }
    return kVOk;
}

} // namespace

VResult AnswerInputCaps(IVPropertyCollection* tree, uint32_t capabilities, uint32_t code, void* buffer,
                        uint32_t* size, void* preferred, uint32_t* preferredSize) {
    if (size == nullptr) return kVErrNullPointer;
    if (preferredSize != nullptr) *preferredSize = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    // Copies four bytes whatever the argument's type, so a value passed here must be four bytes
    // wide. The size changes only together with a stored value.
    const auto prefer = [&](auto value) {
        if (preferred == nullptr) return;
        std::memcpy(preferred, &value, 4);
        if (preferredSize != nullptr) *preferredSize = 4;
    };
    switch (code) {
    case kCodecCapsInputs:
        *size = 4;
        if (out != nullptr) CapsPut32(out, 1);
        return kVOk;
    case kCodecCapsColourSpaces:
        *size = 4;
        if (out != nullptr) CapsPut32(out, kAcceptedColourSpaces);
        prefer(kColourBgr24);
        return kVOk;
    case kCodecCapsFrameRate: {
        const uint32_t item = ReadListValue(tree, kCapsRateKey);
        const CapsRateRow* row = &kCapsOtherRate;
        for (const CapsRateRow& candidate : kCapsRates)
            if (candidate.item == item) row = &candidate;
        *size = 8;
        if (out != nullptr) {
            CapsPutFloat(out, row->minimum);
            CapsPutFloat(out + 4, row->maximum);
        }
        if (row->preferred != 0.0f) prefer(row->preferred);
        return kVOk;
    }
    case kCodecCapsFrameSize:
        return CapsFrameSize(tree, buffer, size);
    case 0x4000:
    case 0x8000:
    case 0x10000:
    case 0x20000:
    case 0x40000:
    case 0x80000:
    case 0x100000:
    case 0x200000:
        *size = 1;
        // The code doubles as the mask: with capabilities 0x18000, code 0x8000 answers 1 and code
        // 0x4000 answers 0.
        if (out != nullptr) *out = (capabilities & code) != 0 ? 1 : 0;
        return kVOk;
    default:
        return kVCapabilityUnknown;
    }
}

} // namespace gildane
