// The DDP master on tape: ANSI-labelled identification, lead-in control and image files per layer,
// one tape per layer, the second asked for at the layer break.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/image/ddp/DDPRecords.h"
#include "dvd/image/ddp/DDPTapeStream.h"
#include "dvd/image/targets/DeviceTarget.h"
#include "dvd/image/targets/RealTimeTarget.h"

class DVD_DDPPackage;
class ansi_device;
class tape_device;

namespace block_device {
class device;
} // namespace block_device

// The image's bytes go through the ring to the mover thread, which writes them into the tape stream
// in blocks of 16 sectors; the stream calls OnLayerBreak on that thread when layer 0 is complete.
// Files on each tape, each framed by HDR1/HDR2 and a filemark before and a filemark, EOF1/EOF2 and a
// filemark after: the identification file ("DDPID", or "DDVID.DAT" for a "DDV 1.00" package) of
// 128-byte blocks, "CONTROL.DAT" (one ECC block; not on the second tape of a dual-layer disc) and
// the image file ("MAIN.DAT" or "IMAGE.DAT"). The package is not owned and must outlive the target.
class DDPTarget : public RealTimeTarget, public DeviceTarget, public layerBreakCallBack {
public:
    // A ring of ringBytes moved in halves; the target's own device copy and a tape drive over the
    // same address and inquiry data. The working records are the package's current layer's.
    DDPTarget(const Image::ImageSink& sink, DVD_DDPPackage& package, block_device::device& device,
              TesmarStatus* status, int32_t ringBytes);
    // Ends the mover before the tape stream it writes into goes.
    ~DDPTarget() override;

    // Slot 1: the sense of TEST UNIT READY (also printed as "Key: k Code: c Qual: q" in hex) gives
    // the device state (0/00/00 ready: 5; 2/3A/xx no tape: 2; 2/30/xx: 4; 2/04/xx: 6; else 0); a
    // ready drive's cartridge gives "media" 12, the sink's capacity and the write protection.
    void UpdateTargetInfo() override;
    // Slot 2: refuses ("Internal Software Error") a ring that is not a whole number of 16-sector
    // blocks; arms the break at firstLayerBytes and waits for a ready tape.
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Slot 3: starts the mover, labels the tape (a tape that refuses the label is ejected and another
    // asked for), writes the identification and control files and opens the image file.
    void Preroll(int32_t testMode, uint32_t speed) override;
    // Slot 4: closes the image file, writes the closing filemark, rewinds and ejects.
    void Finalize() override;
    // Slot 9: empties the ring onto the tape, finalizes, turns compression back on.
    void EndImage() override;
    // Ends the first tape and prepares the second; runs on the mover's thread.
    void OnLayerBreak() override;

    // The ANSI file number the next file gets (1 after each volume label).
    int32_t GetFileNumber() const noexcept { return fileNumber_; }

private:
    void StartFile(const char* name, int32_t blockLength, int32_t recordLength);
    void EndFile(const char* name, int32_t blockLength, int32_t recordLength, int32_t blockCount);
    // One 128-byte block of the identification file, dumped to the standard output first.
    void WriteDescriptorBlock(const uint8_t* block, const char* title);
    void LabelTape();
    void WriteIdentificationFile(bool dualTail);
    void WriteControlFile(bool dualTail);
    const char* IdentificationFileName() const;
    const char* ImageFileName() const;
    void ShowProgress(int32_t code);

    DVD_DDPPackage* package_;
    DDP_DVD_TapeDescriptor working_;
    std::unique_ptr<tape_device> tape_;
    std::unique_ptr<ansi_device> labels_;
    std::unique_ptr<ddp_tape_rt_stream> stream_;
    int32_t fileNumber_ = 1;
    int64_t totalBytes_ = 0;
    int64_t layer0Bytes_ = 0;
    int32_t ringBytes_;
    int32_t sectorSize_ = 0;
};

// Prints a block as the tape target's dumps do: the title line, then per 16 bytes the offset (decimal,
// right-aligned in 8), the bytes in hex, and the printable ones between double quotes.
void DumpDDPBlock(const char* title, const uint8_t* data, int32_t length);
