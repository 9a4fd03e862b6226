// The DDP master tape target: labels, identification, control and image files on one tape per layer.
#include "dvd/image/targets/DDPTarget.h"

#include <cstdio>
#include <string>

#include "dvd/image/ImageServices.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/TapeDevice.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

namespace {

// Writes a disc image to tape as labelled files: volume label, identification file, control file,
// then the image itself. BeginImage checks the block size, sets the break position and waits for a
// tape; Preroll writes everything up to the image's opening labels; the data mover then fills the
// image through stream_, and EndImage closes, rewinds and ejects. At the layer break the stream
// calls OnLayerBreak, which finishes the first tape and runs BeginImage and Preroll again for the
// second. LabelTape resets working_ and fileNumber_, so each tape is numbered from 1.
constexpr int32_t kDdpBlockSectors = 16;
constexpr int32_t kDdpRecordSize = 128;

// Progress texts ('HLer').
constexpr int32_t kValidatingMedia = -1001;
constexpr int32_t kPrerollText = -1002;
constexpr int32_t kRewindingTape = -1004;
constexpr int32_t kWritingDdpId = -1005;
constexpr int32_t kWritingLeadin = -1007;
constexpr int32_t kNoLeadin = -1008;
constexpr int32_t kStartingImage = -1011;
constexpr int32_t kFinishingImage = -1012;
constexpr int32_t kLoadingSecondTape = -1013;
constexpr int32_t kWaitingForTape = -1043;
constexpr int32_t kEjectingTape = -1044;
// Prompts ('DVer').
constexpr int32_t kSecondLayerPrompt = -27205;
constexpr int32_t kNotReadyPrompt = -27231;
constexpr int32_t kMediaErrorPrompt = -27235;

[[noreturn]] void ThrowDdpTargetInternal() {
    ThrowTesmarMessage(targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages,
                                            targetmessages::kInternalSoftwareError));
}

const TesmarMessage& DdpPrompt(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kMediaPrompts, code);
}

// Capacity in bytes of a cartridge from the capacity code in byte 8 of the page-2 answer, else by
// the medium type in byte 1.
uint64_t TapeCapacity(const uint8_t* answer) {
    // A listed capacity code settles the answer, including the three codes that report 0; the
    // medium type is looked at only for a code that is not listed.
    switch (answer[8]) {
    case 0x0A:
    case 0x16:
    case 0x7F:
        return 0;
    case 0x17:
        return 2662400000ull;
    case 0x18:
        return 6144000000ull;
    case 0x19:
    case 0x80:
        return 10240000000ull;
    case 0x1A:
    case 0x81:
    case 0x82:
        return 20480000000ull;
    case 0x83:
        return 40960000000ull;
    default:
        break;
    }
    switch (answer[1]) {
    case 0x83:
        return 10240000000ull;
    case 0x84:
        return 15360000000ull;
    case 0x85:
        return 20480000000ull;
    default:
        return 6144000000ull;
    }
}

} // namespace

void DumpDDPBlock(const char* title, const uint8_t* data, int32_t length) {
    DebugPrintf("%s\n", title);
    for (int32_t line = 0; line < length; line += 16) {
        // The last row may be short: 34 bytes print as rows of 16, 16 and 2, with blanks filling
        // the hex column so that the text column stays aligned.
        const int32_t count = length - line < 16 ? length - line : 16;
        DebugPrintf("%8d:  ", int(line));
        for (int32_t i = 0; i < 16; ++i) {
            if (i < count)
                DebugPrintf("%02x ", data[line + i]);
            else
                DebugPrintf("   ");
        }
        DebugPrintf("\"");
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t c = data[line + i];
            DebugPrintf("%c", c >= 0x20 && c <= 0x7E ? char(c) : '.');
        }
        DebugPrintf("\"\n");
    }
}

DDPTarget::DDPTarget(const Image::ImageSink& sink, DVD_DDPPackage& package, block_device::device& device,
                     TesmarStatus* status, int32_t ringBytes)
    : RealTimeTarget(sink, status, ringBytes, ringBytes / 2), DeviceTarget(device), package_(&package),
      working_(&package), ringBytes_(ringBytes) {
    // working_ is the descriptor set this target stamps and writes (creation time, image
    // identifier), while the lead-in data is read from package_.
    working_.Assign(package.GetCurrentDescriptor());
    block_device::device* copy = GetDevice();
    if (copy == nullptr) ThrowKVErr(kErrOutOfMemory);
    tape_ = std::make_unique<tape_device>(*copy->GetAddress(), copy->GetInquiry());
    labels_ = std::make_unique<ansi_device>(tape_.get());
    stream_ = std::make_unique<ddp_tape_rt_stream>(tape_.get());
    // The stream's constructor reports failure through GetError, so it is checked before a data
    // mover is built on the stream.
    if (const int32_t error = stream_->GetError()) throw KV_X(kDomainKV, error);
    CreateDataMover(stream_.get());
    stream_->SetBreakCallback(this);
}

DDPTarget::~DDPTarget() {
    // The mover writes into the tape stream and may call OnLayerBreak: it ends before either goes.
    DeleteDataMover();
}

void DDPTarget::ShowProgress(int32_t code) {
    SetMessage(targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, code));
}

void DDPTarget::UpdateTargetInfo() {
    Image::ImageSink& sink = GetSink();
    Image::DeviceInfo info;
    sink.GetDevice(info);
    const uint32_t sense = uint32_t(tape_->TestUnitReady()) & 0xFFFFFF;
    // The sense code and the device state below are stored only when they differ from what the
    // sink already holds.
    if (info.GetSenseCode() != sense) info.SetSenseCode(sense);
    info.SetSupportsTAPE(true);
    const SenseValues values = SplitSense(int32_t(sense));
    DebugPrintf("Key: %x Code: %x Qual: %x\n", values.key, values.asc, values.ascq);

    // Sense key 0 means ready. Key 2 is SCSI's NOT READY, refined by the additional code: 3A no
    // medium, 30 incompatible medium, 04 unit not ready. Any other sense leaves the state at 0.
    uint32_t state = 0;
    if (values.key == 0)
        state = 5;
    else if (values.key == 2 && values.asc == 0x3A)
        state = 2;
    else if (values.key == 2 && values.asc == 0x30)
        state = 4;
    else if (values.key == 2 && values.asc == 0x04)
        state = 6;
    if (uint32_t(info.GetDeviceState()) != state) {
        info.SetDeviceState(Image::device_state(state));
        if (state == 5 || uint32_t(info.GetMediaState()) == 12) info.SetMediaState(Image::media_state(0));
    }
    // The cartridge is queried only when the drive is ready; otherwise the capacity and the blank
    // and erasable flags are not touched.
    if (state != 5) return;
    // Zeroed first, so bytes the drive does not fill read as 0; a capacity code of 0 falls through
    // to the medium type.
    uint8_t answer[28] = {};
    tape_->ModeSense(0x02, answer, sizeof answer);
    info.SetMedia(block_device::targetMedia(12));
    sink.SetCapacity(TapeCapacity(answer));
    const bool writeProtected = (answer[2] & 0x80) != 0;
    info.SetMediaState(Image::media_state(writeProtected ? 1 : 12));
    info.SetIsBlank(false);
    info.SetIsErasable(!writeProtected);
}

void DDPTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    sectorSize_ = sectorSize;
    // The ring must hold whole tape blocks of 16 sectors. A ring of 4194304 bytes fits 2048-byte
    // sectors (128 blocks of 32768) but not 2054-byte ones (blocks of 32864). The test for a
    // positive size comes first and keeps the remainder from dividing by zero.
    if (sectorSize <= 0 || ringBytes_ % (kDdpBlockSectors * sectorSize) != 0) ThrowDdpTargetInternal();
    RealTimeTarget::BeginImage(transferBytes, firstLayerBytes, sectorSize);
    totalBytes_ = transferBytes;
    // 0 means that no break is expected on this tape; OnLayerBreak then raises the internal error.
    layer0Bytes_ = firstLayerBytes;
    stream_->SetBreakPosition(firstLayerBytes);
    ShowProgress(kWaitingForTape);
    WaitForMedia(DdpPrompt(kNotReadyPrompt));
    CheckCancel();
}

const char* DDPTarget::IdentificationFileName() const {
    return package_->GetVersion() < 3 ? "DDPID" : "DDVID.DAT";
}

// The name goes both into the labels around the image and into the image descriptor's identifier,
// so the two agree.
const char* DDPTarget::ImageFileName() const {
    return package_->GetVersion() < 3 ? "MAIN.DAT" : "IMAGE.DAT";
}

// Opens a tape file: header labels, a filemark, then the block length of the data that follows.
// EndFile must be given the same name and lengths.
void DDPTarget::StartFile(const char* name, int32_t blockLength, int32_t recordLength) {
    labels_->WriteHDR1(name, int32_t(uint16_t(fileNumber_)));
    labels_->WriteHDR2(blockLength, recordLength);
    tape_->WriteFilemarks(1);
    tape_->SetBlockLength(blockLength);
}

// Closes the file StartFile opened. The trailer label carries the same fileNumber_ as the header,
// so callers advance the number only after this call.
void DDPTarget::EndFile(const char* name, int32_t blockLength, int32_t recordLength, int32_t blockCount) {
    tape_->WriteFilemarks(1);
    labels_->WriteEOF1(name, int32_t(uint16_t(fileNumber_)), blockCount);
    labels_->WriteEOF2(blockLength, recordLength);
    tape_->WriteFilemarks(1);
}

// `block` must provide at least 128 bytes, the fixed record length of the identification file.
void DDPTarget::WriteDescriptorBlock(const uint8_t* block, const char* title) {
    DumpDDPBlock(title, block, kDdpRecordSize);
    tape_->Write(kDdpRecordSize, block, 0);
}

// Repeats until a tape accepts its volume label. Each pass starts over with a rewind, a fresh
// working_ and a new creation time, since the cartridge may have been changed. Only a KV_X from
// writing the label asks for another tape; errors of the rewind or the compression setting leave
// the method.
void DDPTarget::LabelTape() {
    for (;;) {
        ShowProgress(kRewindingTape);
        tape_->Rewind();
        tape_->SetCompression(false);
        working_.Assign(package_->GetCurrentDescriptor());
        working_.SetCreationTime(DDPLocalTime());
        fileNumber_ = 1;
        try {
            labels_->WriteVolumeLabel();
            return;
        } catch (const KV_X&) {
            ShowProgress(kEjectingTape);
            tape_->Unload();
            WaitForMedia(DdpPrompt(kMediaErrorPrompt));
        }
    }
}

void DDPTarget::WriteIdentificationFile(bool dualTail) {
    ShowProgress(kWritingDdpId);
    const char* name = IdentificationFileName();
    StartFile(name, kDdpRecordSize, kDdpRecordSize);
    WriteDescriptorBlock(working_.GetDDPID().GetPacket(), "DDVID");
    if (!dualTail) WriteDescriptorBlock(working_.GetLeadinStream().GetPacket(), "CONTROL.DAT DDVMS");
    // Set before the packet is fetched, so that the block written next carries the name.
    working_.GetImageStream().SetIdentifier(ImageFileName());
    WriteDescriptorBlock(working_.GetImageStream().GetPacket(), "MAIN.DAT DDVMS");
    // The block count must match the descriptor blocks written above: DDVID, the lead-in unless
    // `dualTail`, and the image.
    EndFile(name, kDdpRecordSize, kDdpRecordSize, dualTail ? 2 : 3);
    ++fileNumber_;
}

void DDPTarget::WriteControlFile(bool dualTail) {
    // No file is written and fileNumber_ stays as it is, so the image becomes file 2 on such a
    // tape instead of file 3.
    if (dualTail) {
        ShowProgress(kNoLeadin);
        return;
    }
    ShowProgress(kWritingLeadin);
    int32_t length = 0;
    const uint8_t* data = package_->GetCurrentDescriptor().GetLeadinControl().GetData(&length);
    const int32_t sector = working_.GetLeadinStream().GetSectorSize();
    // The control data must fill exactly one tape block, for example 32768 bytes with 2048-byte
    // sectors; the trailer label below therefore counts 1 block.
    if (kDdpBlockSectors * sector != length) ThrowDdpTargetInternal();
    StartFile("CONTROL.DAT", length, sector);
    DumpDDPBlock("control.dat", data, 34);
    tape_->Write(length, data, 0);
    EndFile("CONTROL.DAT", length, sector, 1);
    ++fileNumber_;
}

void DDPTarget::Preroll(int32_t testMode, uint32_t speed) {
    RealTimeTarget::Preroll(testMode, speed);
    // Comes before the other files because it rewinds the tape and sets the working_ and
    // fileNumber_ they use.
    LabelTape();
    // The second tape of a dual-layer disc carries no lead-in control data.
    const bool dualTail =
        package_->GetCurrentLayer() != 0 && package_->GetCurrentDescriptor().GetLeadinControl().IsDualLayer();
    WriteIdentificationFile(dualTail);
    WriteControlFile(dualTail);
    ShowProgress(kStartingImage);
    const int32_t sector = working_.GetImageStream().GetSectorSize();
    // The image file stays open here: the data mover writes its blocks, and Finalize adds the
    // trailer labels.
    StartFile(ImageFileName(), kDdpBlockSectors * sector, sector);
}

void DDPTarget::Finalize() {
    ShowProgress(kFinishingImage);
    const int32_t sector = working_.GetImageStream().GetSectorSize();
    const int64_t block = int64_t(kDdpBlockSectors) * sector;
    // The bytes on this tape: the first layer when a break was set, else the whole transfer. For
    // the second tape BeginImage has stored the remainder as the total and 0 as the first layer.
    const int64_t bytes = layer0Bytes_ != 0 ? layer0Bytes_ : totalBytes_;
    // Rounded up so that a partly filled last block counts: 100000 bytes in blocks of 32768 give
    // 4.
    EndFile(ImageFileName(), int32_t(block), sector, int32_t((bytes + block - 1) / block));
    ++fileNumber_;
    // Follows the filemark EndFile has just written, so two in a row end the recorded tape.
    tape_->WriteFilemarks(1);
    ShowProgress(kRewindingTape);
    tape_->Rewind();
    ShowProgress(kEjectingTape);
    tape_->Unload();
}

void DDPTarget::EndImage() {
    // The base ends the image first, because the trailer labels must follow the last image block.
    RealTimeTarget::EndImage();
    Finalize();
    // Undoes the setting LabelTape made for the image tapes.
    tape_->SetCompression(true);
}

void DDPTarget::OnLayerBreak() {
    if (layer0Bytes_ == 0) ThrowDdpTargetInternal();
    TesmarStatus* status = GetStatusObject();
    // Saved because the progress texts below replace it; it is put back once the second tape is
    // ready for data.
    const std::string saved = status != nullptr ? status->GetMessageText() : std::string();
    Finalize();
    // Must precede Preroll, which takes the descriptor and the `dualTail` decision from the
    // current layer.
    package_->SetCurrentLayer(1);
    ShowProgress(kLoadingSecondTape);
    WaitForMedia(DdpPrompt(kSecondLayerPrompt));
    ShowProgress(kValidatingMedia);
    // The remainder is computed before BeginImage overwrites both members: 8000000000 bytes with a
    // first layer of 4500000000 leave 3500000000. working_ still holds the first layer's
    // descriptor here, as LabelTape renews it only in Preroll.
    BeginImage(totalBytes_ - layer0Bytes_, 0, working_.GetImageStream().GetSectorSize());
    CheckCancel();
    ShowProgress(kPrerollText);
    Preroll(0, 0);
    CheckCancel();
    if (status != nullptr) SetMessageText(saved);
}
