// A DVD master's DDP description, filled from the image script.
#include "dvd/image/ddp/DDPPackage.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <memory>

#include "dvd/platform/devices/Device.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Turns an image script into the records of a DVD master, one bundle per layer. FillFromScript
// reads the script's options, information, additions and sink, settles the record version and
// sector sizes, then fills the layers in order, because the second layer of an opposite-path disc
// takes its addresses from the end of the first. The lead-in control data come last, in a loop of
// their own, since they may need the end sectors of both layers. Creation times come from a
// replaceable clock held in one atomic pointer.
std::atomic<DDPLocalTimeSource> gDdpTimeSource{nullptr};

// Whether the sink's device answers as a sequential-access drive. A file sink, and a device that
// cannot be opened, count as a tape (the master then stays in its tape form).
bool SinkIsTape(Image::ImageSink& sink) {
    if (!sink.GetPathName().empty()) return true;
    block_device::device_address address;
    sink.GetDeviceAddress(address);
    // A KV_X raised while opening or querying, and a null device, both fall through to the tape
    // answer.
    try {
        const std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(address);
        // Byte 0 of the INQUIRY data carries the device type, where 1 means sequential access.
        if (device != nullptr && (device->GetInquiry()[0] & 0x7F) != 1) return false;
    } catch (const KV_X&) {
    }
    return true;
}

} // namespace

void SetDDPLocalTimeSource(DDPLocalTimeSource source) {
    gDdpTimeSource.store(source);
}

std::tm DDPLocalTime() {
    // The pointer is loaded once, so a switch to null between the test and the call cannot lead to
    // a call through null.
    if (const DDPLocalTimeSource source = gDdpTimeSource.load()) return source();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Each bundle receives this package's address while the package is still under construction, so a
// bundle's constructor may store the pointer but must not read through it. The status pointer is
// borrowed: the destructor does not delete it.
DVD_DDPPackage::DVD_DDPPackage(TesmarStatus* status)
    : descriptors_{DDP_DVD_TapeDescriptor(this), DDP_DVD_TapeDescriptor(this)}, status_(status) {}

DVD_DDPPackage::~DVD_DDPPackage() = default;

void DVD_DDPPackage::SetMessage(const TesmarMessage& message) {
    if (status_ != nullptr) status_->SetMessage(message);
}

void DVD_DDPPackage::SetMessageText(const std::string& text) {
    if (status_ != nullptr) status_->SetMessageText(text);
}

DDP_DVD_TapeDescriptor& DVD_DDPPackage::GetDescriptor(int32_t layer) {
    return descriptors_[(layer & 0xFF) == 0 ? 0 : 1];
}

const DDP_DVD_TapeDescriptor& DVD_DDPPackage::GetDescriptor(int32_t layer) const {
    return descriptors_[(layer & 0xFF) == 0 ? 0 : 1];
}

void DVD_DDPPackage::FillFromScript(Image::ImageScript& script) {
    Image::ImageOptions options;
    script.GetOptions(options);
    Image::MasterOptions master;
    options.GetMaster(master);
    Image::ImageInfo info;
    script.GetInfo(info);
    Image::ImageAdditions additions;
    script.GetAdditions(additions);
    Image::ImageSink sink;
    script.GetSink(sink);

    const uint8_t layers = uint8_t(master.GetLayerCount());
    if (layers == 0 || layers > 2) ThrowDiscMasterError(-27003);
    layerCount_ = layers;

    const bool isTape = SinkIsTape(sink);
    const bool anyHeaders = additions.HasSectorHeaders();
    // A drive that is not a tape gets 2048-byte sectors even when the source carries headers.
    const bool hasSectorHeaders = isTape && anyHeaders;

    // Table and text are filled before the loop, which asks IsPresent whether their map entries
    // need a length.
    if (info.HasChild("vob_table")) vobTable_.Fill(info.GetVobTable());
    if (master.HasChild("t5Text")) {
        Image::T5Text text;
        master.GetT5Text(text);
        t5Text_.Fill(text);
    }
    const int32_t imageSectorSize = hasSectorHeaders ? 2054 : 2048;
    const bool cssAny = additions.HasCssProtection();
    const bool css1 = additions.HasCssType1();
    const bool css2 = additions.HasCssType2();

    for (int32_t i = 0; i < layerCount_; ++i) {
        DDP_DVD_TapeDescriptor& layer = descriptors_[i];
        DDPID_DescriptorAcc& id = layer.GetDDPID();
        layer.SetCreationTime(DDPLocalTime());
        // The version only ever rises, and it must be written before the protection setters run,
        // because they read it back from the record to choose where their values go.
        if (version_ < 3 && (css2 || !isTape)) version_ = 3;

        id.SetVersion(version_);
        id.SetLayerCount(layerCount_);
        const uint32_t sides = master.GetSideCount();
        // A count above 2 becomes -1, which the setter refuses just as it refuses 0.
        id.SetSideCount(sides > 2 ? -1 : int32_t(sides));
        id.SetDiscSide(uint32_t(master.GetDiscSide()) == 1 ? 0 : 1);
        id.SetLayerNumber(i);
        const uint32_t size = uint32_t(master.GetDiscSize());
        id.SetDiscSize(size > 2 ? -1 : int32_t(size));

        bool opposite = false;
        if (layerCount_ != 1) {
            Image::LayerOptions layerOptions;
            master.GetLayers(layerOptions);
            opposite = layerOptions.GetIsOppositeTrackPath();
        }
        oppositeTrackPath_ = opposite;
        if (opposite)
            id.SetOppositeTrackPath();
        else
            id.SetParallelTrackPath();

        if (cssAny) {
            id.SetProtectionSystemType(1);
            // Type 2 alone gives 1, both types give 2, and anything without type 2 gives 0.
            cssMode_ = !css2 ? 0 : (css1 ? 2 : 1);
        } else {
            id.SetProtectionSystemType(0);
            cssMode_ = 0;
        }
        id.SetProtectionCode(cssAny, hasSectorHeaders);
        id.SetProtectionVariant(cssMode_);

        const uint8_t regionByte = uint8_t(master.GetPlayableRegions());
        id.SetRegionMask(regionByte);

        const uint64_t total = info.GetTransferByteCount();
        layer.GetImageStream().SetSectorSize(imageSectorSize, false);
        // A non-zero region byte forces 2054-byte lead-in sectors, because Build stores the region
        // in sector headers and writes those only at that size.
        layer.GetLeadinStream().SetSectorSize(regionByte != 0 ? 2054 : imageSectorSize, false);
        if (vobTable_.IsPresent()) {
            layer.GetVobTableStream().SetSectorSize(0, false);
            // The extra 16 bytes are the table's heading: 3 entries give 64 bytes.
            const int64_t used = (int64_t(vobTable_.GetEntryCount()) + 1) * 16;
            layer.GetVobTableStream().SetByteLength(used > INT32_MAX ? INT32_MAX : int32_t(used));
        }
        if (t5Text_.IsPresent()) {
            layer.GetT5TextStream().SetSectorSize(0, false);
            layer.GetT5TextStream().SetByteLength(1024);
        }

        // Sizes in signed 64 bits: a first layer larger than the image leaves a negative second one,
        // which the sector count refuses.
        const int64_t firstLayer = int64_t(info.GetSectorSize()) * int64_t(info.GetFirstLayerSectorCount());
        int64_t layerBytes =
            layerCount_ == 1 ? int64_t(total) : (i == 0 ? firstLayer : int64_t(total) - firstLayer);
        // The source is measured with its headers whenever it has them, even if the target's
        // sectors are 2048 bytes.
        const int64_t unit = anyHeaders ? 2054 : 2048;
        if (layerBytes % unit != 0) {
            DebugPrintf(
                "The source image for layer %d is not an integral number of %d byte DVD sectors, it has %lld "
                "bytes remaining.",
                int(i), int(unit), static_cast<long long>(layerBytes % unit));
            ThrowDiscMasterError(-27011);
        }
        const int64_t sectors = layerBytes / unit;
        // Clamping keeps a huge or negative count from wrapping into a plausible 32-bit value, so
        // SetSectorCount still sees it as out of range.
        layer.GetImageStream().SetSectorCount(sectors > INT32_MAX   ? INT32_MAX
                                              : sectors < INT32_MIN ? INT32_MIN
                                                                    : int32_t(sectors));

        const uint32_t count = uint32_t(sectors);
        // Layer 1 of an opposite-path disc uses the 24-bit complement of layer 0's addresses. If
        // both layers have 0x1000 sectors, layer 0 ends at 0x30FFF, and layer 1 runs from 0xFCF000
        // to 0xFCFFFF.
        if (i == 1 && opposite) {
            const uint32_t v = descriptors_[0].GetEndSector();
            layer.SetStartSector(~v & 0xFFFFFF);
            layer.SetEndSector(~(v - count + 1) & 0xFFFFFF);
        } else {
            layer.SetStartSector(0x30000);
            layer.SetEndSector(count + 0x2FFFF);
        }
        id.SetMasterId(master.GetMasterId());
    }
    // On an opposite path, Build reads the end sectors of both layers, so it cannot run until the
    // loop above has finished.
    for (int32_t i = 0; i < layerCount_; ++i) descriptors_[i].GetLeadinControl().Build(descriptors_[i]);
}
