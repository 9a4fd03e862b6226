// The DVD-R cutting master: its mastering information and the recorder target around the break
// stream that changes discs at the layer break.
#include "dvd/image/targets/DVDRMasterTarget.h"

#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/ddp/DDPRecords.h"
#include "dvd/image/targets/BreakStreams.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Offsets of the mastering information.
constexpr size_t kInfoMark = 0;
constexpr uint8_t kInfoMarkValue = 0x80;
constexpr size_t kInfoIdentifier = 2048;
constexpr size_t kInfoMapEntries = 2176;
constexpr size_t kInfoText = 4096;
constexpr size_t kInfoVobTable = 8192;
constexpr size_t kInfoControl = 356352;
constexpr size_t kInfoRecordBytes = 128;
constexpr size_t kInfoTextBytes = 1024;
constexpr size_t kInfoVobTableMaxBytes = 19168; // 1,197 entries and the header

// Bytes of the identifier record that decide what the information holds.
constexpr size_t kLayerNumberByte = 92;
constexpr size_t kTrackPathByte = 93;
constexpr size_t kProtectionByte = 95;

constexpr int32_t kWritingMasteringInfo = -1045; // 'HLer'
constexpr int32_t kLoadingSecondDisc = -1046;    // 'HLer'

const TesmarMessage& CuttingProgress(int32_t code) {
    return targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, code);
}

void CopyIntoInfo(uint8_t* info, size_t at, const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length == 0) return;
    std::memcpy(info + at, bytes, std::min(length, CuttingMasterInfo::kBytes - at));
}

} // namespace

CuttingMasterInfo::CuttingMasterInfo(DVD_DDPPackage& package)
    : buffer_(new (std::nothrow) uint8_t[kBytes]()), package_(&package) {
    if (!buffer_) ThrowKVErr(kErrOutOfMemory);
}

CuttingMasterInfo::~CuttingMasterInfo() = default;

void CuttingMasterInfo::Build() {
    uint8_t* info = buffer_.get();
    std::memset(info, 0, kBytes);
    const DDP_DVD_TapeDescriptor& bundle = package_->GetCurrentDescriptor();
    const uint8_t* identifier = bundle.GetDDPID().GetPacket();
    const bool withVobTable = identifier[kProtectionByte] != '0';
    const bool withControl = identifier[kLayerNumberByte] == '0' || identifier[kTrackPathByte] != 'I';

    info[kInfoMark] = kInfoMarkValue;
    CopyIntoInfo(info, kInfoIdentifier, identifier, kInfoRecordBytes);
    size_t entry = kInfoMapEntries;
    const auto addEntry = [&](const DDPMS_DescriptorAcc& record) {
        CopyIntoInfo(info, entry, record.GetPacket(), kInfoRecordBytes);
        entry += kInfoRecordBytes;
    };
    addEntry(bundle.GetT5TextStream());
    if (withVobTable) addEntry(bundle.GetVobTableStream());
    if (withControl) addEntry(bundle.GetLeadinStream());
    addEntry(bundle.GetImageStream());

    int32_t length = 0;
    const uint8_t* text = package_->GetT5Text().GetData(&length);
    CopyIntoInfo(info, kInfoText, text, std::min(size_t(std::max(length, 0)), kInfoTextBytes));
    if (withVobTable) {
        int32_t used = 0;
        const uint8_t* table = package_->GetVobTable().GetData(&used, nullptr);
        if (package_->GetVobTable().GetEntryCount() > 0)
            CopyIntoInfo(info, kInfoVobTable, table,
                         std::min(size_t(std::max(used, 0)), kInfoVobTableMaxBytes));
    }
    if (withControl) {
        const uint8_t* control = bundle.GetLeadinControl().GetData(&length);
        CopyIntoInfo(info, kInfoControl, control, size_t(std::max(length, 0)));
    }
}

DVDRMasterTarget::DVDRMasterTarget(const Image::ImageSink& sink, DVD_DDPPackage& package,
                                   block_device::device& device, TesmarStatus* status, int32_t ringBytes)
    : MtFujiTarget(sink, device, status, ringBytes), MasterTarget(&package) {
    block_device::device* own = GetDevice();
    if (own == nullptr) ThrowKVErr(kErrOutOfMemory);
    try {
        masterInfo_ = std::make_unique<CuttingMasterInfo>(package);
        recorder_ = std::make_unique<mt_fuji_recorder>(*own->GetAddress(), own->GetInquiry());
        layerBreak_ = std::make_unique<layer_brk_rt_stream>(this, nullptr);
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    layerBreak_->SetInnerStream(MtFujiTarget::GetStream());
}

DVDRMasterTarget::~DVDRMasterTarget() {
    // The mover may be changing discs through this target's parts: it ends before they go.
    DeleteDataMover();
    recorder_.reset();
    masterInfo_.reset();
    layerBreak_.reset();
}

void DVDRMasterTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    // The first disc takes only the first layer: a recorder zone sized otherwise would leave the
    // disc incomplete, or be overrun.
    MtFujiTarget::BeginImage(firstLayerBytes != 0 ? firstLayerBytes : transferBytes, firstLayerBytes,
                             sectorSize);
    // A target that strips sector headers has its image stream only now.
    layerBreak_->SetInnerStream(MtFujiTarget::GetStream());
    layerBreak_->SetBreak(uint64_t(firstLayerBytes));
    layerBreak_->SetTotal(uint64_t(transferBytes));
    if (firstLayerBytes <= 0) return; // the second disc, or an image of one layer
    // The recorder receives 2048-byte sectors whatever the image's sector size.
    firstLayerBytes_ = uint64_t(firstLayerBytes);
    imageBytes_ = uint64_t(transferBytes);
    recorderBreak_ = uint64_t(firstLayerBytes / sectorSize) * 2048;
    dvd_break_rt_stream& recorderSide = GetBreakStream();
    if (recorderSide.GetBreak() == 0) recorderSide.SetBreak(recorderBreak_);
    layerBreakClaimed_.store(false, std::memory_order_release);
}

void DVDRMasterTarget::LayerBreakReached(layer_brk_rt_stream& stream) {
    if (ClaimLayerBreak()) MasterTarget::LayerBreakReached(stream);
}

void DVDRMasterTarget::break_dance(dvd_break_rt_stream* stream) {
    if (recorderBreak_ == 0 || stream->GetBreak() != recorderBreak_) {
        MtFujiTarget::break_dance(stream);
        return;
    }
    // Everything before the break is on the first disc: the filter has written it.
    recorderBreak_ = 0;
    stream->SetBreak(0);
    if (ClaimLayerBreak()) ChangeDiscs(firstLayerBytes_, imageBytes_);
}

rt_stream* DVDRMasterTarget::GetStream() {
    return layerBreak_.get();
}

void DVDRMasterTarget::WriteMasterInfo() {
    SetMessage(CuttingProgress(kWritingMasteringInfo));
    masterInfo_->Build();
    recorder_->VendorWrite(int32_t(CuttingMasterInfo::kBytes), masterInfo_->GetData());
    recorder_->SynchronizeCache(0, 0, false);
}

void DVDRMasterTarget::AnnounceSecondDisc() {
    SetMessage(CuttingProgress(kLoadingSecondDisc));
}
