// The navigation-file stream over the planned information records, and stream class names.
#include "dvd/planning/NavFileStream.h"

#include <cstring>
#include <ostream>
#include <sstream>

#include "dvd/build/VolumeTree.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/SectorStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kSectorPayload = 2048;
constexpr int32_t kSectorHeaderBytes = 6;

// The four protection settings of a domain node, in their fixed order.
std::array<uint32_t, 4> ProtectionOf(const CDomainNode& node) {
    return {node.Copyrighted ? 1u : 0u, node.IsCSSEnabled ? 1u : 0u, node.CGMS, node.APS};
}

} // namespace

// The base starts with a null inner stream, and each early return leaves it so. Otherwise the
// chosen record is serialised once into a string, copied into a memory stream and made the inner
// stream, directly or behind the sector framing. The bytes are a snapshot: later changes to the
// plan do not reach a stream already built.
dvd_nav_writer_rt_stream::dvd_nav_writer_rt_stream(CVolumeNode& plan, const std::string& name, bool raw)
    : filter_rt_stream(nullptr) {
    VIDEOTSFileName parts;
    if (!ParseVIDEOTSFileName(name, parts) || (parts.extension != "IFO" && parts.extension != "BUP")) return;
    const int32_t number = parts.titleSet;
    CDomainNode* node = nullptr;
    std::ostringstream serialised;
    if (number == 0) {
        CVMGNode& manager = plan.Manager();
        // This changes the plan's own record, and has to come before Write so that the serialised
        // bytes carry the switch.
        manager.Info().mat.adpId.value.Set(plan.ADPFlag() != 0 ? 1 : 0);
        manager.Info().Write(serialised, false);
        node = &manager;
    } else {
        // The test for numbers below 1 comes first, because a negative number cast to size_t would
        // turn into a huge value.
        if (number < 1 || std::size_t(number) > plan.TitleSetCount()) return; // no such node: no content
        CVTSNode& titleSet = plan.FindTitleSetByNumber(number);
        titleSet.Info().Write(serialised, false);
        node = &titleSet;
    }

    uint8_t header[kSectorHeaderBytes] = {};
    // The mark and the settings are taken whether or not raw is asked for, so the accessors report
    // them for a plain stream too.
    marked_ = plan.EncryptionStatus() == 1;
    if (marked_) {
        protection_ = ProtectionOf(*node);
        if (protection_[0] != 0) header[0] = static_cast<uint8_t>(0x80 | ((protection_[2] & 7) << 4));
    }

    const std::string bytes = serialised.str();
    const auto size = static_cast<int32_t>(bytes.size());
    auto* ring = new ring_rt_stream(size);
    bytes_ = CountedPtr<rt_stream>(ring);
    // The whole file is stored before anything is read, so the ring must hold all of it at once.
    if (!bytes_.Get() || ring->GetCapacity() < size) ThrowKVErr(kErrOutOfMemory);
    uint32_t written = 0;
    // A short write counts as a failure too, since it would leave a truncated file.
    if (ring->Write(bytes.data(), static_cast<uint32_t>(size), &written) != kStreamOK ||
        written != static_cast<uint32_t>(size))
        ThrowKVErr(kErrOutOfMemory);

    // Both conditions are needed: a raw request on an unmarked plan, or a plain request on a
    // marked one, gets the bare bytes.
    if (raw && marked_) {
        sectors_ = CountedPtr<rt_stream>(
            new sector_stripper_rt_stream(bytes_, header, kSectorHeaderBytes, kSectorPayload, nullptr, 0));
        SetInner(sectors_.Get());
    } else {
        SetInner(bytes_.Get());
    }
}

dvd_nav_writer_rt_stream::~dvd_nav_writer_rt_stream() {
    // The inner pointer is cleared before the streams are released, so the base never keeps a
    // pointer to a released one. The framing stream goes before the byte stream it was built on.
    SetInner(nullptr);
    sectors_.Release();
    bytes_.Release();
}

namespace StreamClass {

void Print(std::ostream& stream, uint32_t value) {
    struct ClassName {
        uint32_t value;
        const char* name;
    };
    static const ClassName kNames[] = {
        {0x00000, "eStreamClassUnknown"},
        {0x10000, "eStreamClassVideo"},
        {0x10001, "eStreamClassMPEGVideo"},
        {0x10002, "eStreamClassMPVEncoder"},
        {0x10003, "eStreamClassMPEGMap"},
        {0x10004, "eStreamClassDirectShowVideo"},
        {0x10005, "eStreamClassQuickTimeVideo"},
        {0x10006, "eStreamClassDVVideo"},
        {0x20000, "eStreamClassStill"},
        {0x20001, "eStreamClassStillBMP"},
        {0x20002, "eStreamClassStillPSD"},
        {0x20003, "eStreamClassStillJPEG"},
        {0x20004, "eStreamClassStillTGA"},
        {0x20005, "eStreamClassStillPNG"},
        {0x20006, "eStreamClassStillTIFF"},
        {0x20007, "eStreamClassStillGIF"},
        {0x20008, "eStreamClassStillPICT"},
        {0x20009, "eStreamClassStillMPEG"},
        {0x30000, "eStreamClassAudio"},
        {0x30001, "eStreamClassAudioWAV"},
        {0x30002, "eStreamClassAudioPCM"},
        {0x30003, "eStreamClassAudioMPEG"},
        {0x30004, "eStreamClassAudioAC3"},
        {0x30005, "eStreamClassAudioDTS"},
        {0x30006, "eStreamClassAudioAIFF"},
        {0x30007, "eStreamClassAudioPCMMap"},
        {0x30008, "eStreamClassAudioMPEGMap"},
        {0x30009, "eStreamClassAudioAC3Map"},
        {0x40000, "eStreamClassSPU"},
        {0x40001, "eStreamClassMultiSPU"},
        {0x50000, "eStreamClassHLI"},
    };
    // Only an exact match prints. Value 0 has an entry and prints its name, while an unlisted
    // value such as 0x1000A writes nothing, not even the name of its group.
    for (const ClassName& entry : kNames)
        if (entry.value == value) {
            stream << entry.name;
            return;
        }
}

} // namespace StreamClass
