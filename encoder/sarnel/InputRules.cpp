// The negotiation rules over the working record's packed fields.
#include "encoder/sarnel/InputRules.h"

#include "encoder/shared/OutputHints.h"
#include "outside/host/HostRecords.h"

namespace sarnel {

namespace {

// Fits the record's frame size and channel layout to what the encoder accepts, editing the packed
// fields in place. Both adapting functions try the preferred value first and the list second; with
// neither, the field stays as it is. The record holds layouts as codes 1, 2 and 3 while the
// encoder speaks in masks, so ChannelMaskOf translates before the two are compared.
constexpr uint32_t kMaskMono = 4;
constexpr uint32_t kMaskStereo = 3;
constexpr uint32_t kMask51 = 63;
constexpr uint32_t kLayoutMono = 1;
constexpr uint32_t kLayoutStereo = 2;
constexpr uint32_t kLayout51 = 3;
constexpr int32_t kMessageUpmix = 11007;
constexpr int32_t kMessageBadLayout = 11008;

} // namespace

void AdaptFrameSize(uint8_t* record, const uint32_t* preferred, const std::vector<uint32_t>& pairs) {
    // preferred must point at two values, width then height; they are written without a look at
    // pairs.
    if (preferred != nullptr) {
        host::SetOutputU32(record, working::kWidth, preferred[0]);
        host::SetOutputU32(record, working::kHeight, preferred[1]);
        return;
    }
    if (pairs.size() < 2) return;
    const uint32_t width = host::OutputU32(record, working::kWidth);
    const uint32_t height = host::OutputU32(record, working::kHeight);
    // The bound i + 1 skips an unpaired last value. Width and height must both match: 640x480
    // against {720, 576, 352, 288} finds nothing and becomes 720x576.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == width && pairs[i + 1] == height) return;
    }
    host::SetOutputU32(record, working::kWidth, pairs[0]);
    host::SetOutputU32(record, working::kHeight, pairs[1]);
}

uint32_t ChannelMaskOf(uint32_t layout) {
    return layout == kLayoutMono     ? kMaskMono
           : layout == kLayoutStereo ? kMaskStereo
           : layout == kLayout51     ? kMask51
                                     : 0;
}

Tondrel::VResult AdaptChannelLayout(uint8_t* record, const uint32_t* preferred,
                                    const std::vector<uint32_t>& masks, int32_t* message) {
    *message = 0;
    const uint32_t layout = host::OutputU32(record, working::kLayout);
    if (preferred != nullptr) {
        // Channels may be dropped but not added, so mono suits every layout and stereo only
        // layouts 2 and 3. A preferred mask that does not fit falls through to the list.
        if (*preferred == kMaskMono) {
            host::SetOutputU32(record, working::kLayout, kLayoutMono);
            return Tondrel::kVOk;
        }
        if (*preferred == kMaskStereo && (layout == kLayoutStereo || layout == kLayout51)) {
            host::SetOutputU32(record, working::kLayout, kLayoutStereo);
            return Tondrel::kVOk;
        }
        if (*preferred == kMask51 && layout == kLayout51) return Tondrel::kVOk;
    }
    const uint32_t own = ChannelMaskOf(layout);
    // The exact match runs over the whole list first, because the next loop takes the first usable
    // mask: layout 3 with {3, 63} stays 5.1 here, but would become stereo there.
    for (const uint32_t mask : masks) {
        if (own != 0 && mask == own) return Tondrel::kVOk;
    }
    if (masks.empty()) return Tondrel::kVOk;
    // The last unusable mask decides the message: layout 1 with {3, 7} notes 11007, then ends with
    // 11008.
    int32_t note = 0;
    for (const uint32_t mask : masks) {
        if (mask == kMaskMono) {
            host::SetOutputU32(record, working::kLayout, kLayoutMono);
            return Tondrel::kVOk;
        }
        if (mask == kMaskStereo) {
            if (layout == kLayoutStereo || layout == kLayout51) {
                host::SetOutputU32(record, working::kLayout, kLayoutStereo);
                return Tondrel::kVOk;
            }
            if (layout == kLayoutMono) note = kMessageUpmix;
        } else if (mask == kMask51) {
            if (layout == kLayout51) return Tondrel::kVOk;
            note = kMessageUpmix;
        } else {
            note = kMessageBadLayout;
        }
    }
    *message = note;
    return kMessageShown;
}

} // namespace sarnel
