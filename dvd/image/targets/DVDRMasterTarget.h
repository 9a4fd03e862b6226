// The cutting master on recordable DVD: one DVD-R disc per layer, each preceded by the mastering
// information that tells the replication plant how the disc is to be made.
#pragma once

#include "dvd/image/targets/MasterTarget.h"
#include "dvd/image/targets/MtFujiTarget.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class DVD_DDPPackage;
class layer_brk_rt_stream;
class mt_fuji_recorder;

// The mastering information of one disc: 917,504 bytes (448 sectors), zero but for byte 0 (80),
// the current layer's identifier record at 2048, its map entries from 2176 (text; VOB table when
// the layer is protected; control data on layer '0' or off the parallel path; image), the text
// block at 4096, the VOB table at 8192 when included and not empty, and the lead-in control data
// at 356,352 when included.
class CuttingMasterInfo {
public:
    static constexpr size_t kBytes = 917504;

    // The package is not owned and must outlive this. Out of memory throws KV_X 'KVer' 1.
    explicit CuttingMasterInfo(DVD_DDPPackage& package);
    CuttingMasterInfo(const CuttingMasterInfo&) = delete;
    CuttingMasterInfo& operator=(const CuttingMasterInfo&) = delete;
    virtual ~CuttingMasterInfo();

    // Fills the buffer from the package's current layer. Every build starts from zeros, so that
    // the second disc carries nothing of the first disc's parts it leaves out.
    void Build();
    const uint8_t* GetData() const noexcept { return buffer_.get(); }

private:
    std::unique_ptr<uint8_t[]> buffer_;
    DVD_DDPPackage* package_;
};

// An MMC recorder target that writes a two-disc cutting master. When the image reaches
// firstLayerBytes the first disc is closed and the image goes on on a second one, once per build,
// whichever break handler meets the position first: the break stream that GetStream hands out (over
// the recorder target's image stream; positioned writes only, on the build's thread, after the ring
// is flushed), or the recorder target's own break stream in front of the recorder (every write, on
// the data mover's thread, which holds the rest of the image back meanwhile). Every disc is
// prerolled with its mastering information, sent with the recorder's vendor command and flushed
// with SYNCHRONIZE CACHE. Where an ADP_ID region starts inside the first layer the recorder side
// keeps its ADP_ID break and only the break stream of GetStream changes discs.
class DVDRMasterTarget : public MtFujiTarget, public MasterTarget {
public:
    // The recorder target over (sink, device, status, ringBytes); the package is not owned and
    // must outlive the target.
    DVDRMasterTarget(const Image::ImageSink& sink, DVD_DDPPackage& package, block_device::device& device,
                     TesmarStatus* status, int32_t ringBytes);
    ~DVDRMasterTarget() override;

    // The first disc is prepared for firstLayerBytes (the whole image when it is 0); then the break
    // stream's break := firstLayerBytes and its total := transferBytes.
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    rt_stream* GetStream() override;
    // Shows 'HLer' -1045, builds the mastering information, sends it with the vendor command (448
    // blocks) and flushes with SYNCHRONIZE CACHE (0, 0). Recorder failures raise as the device
    // layer's exceptions.
    void WriteMasterInfo() override;
    // Shows 'HLer' -1046 "Loading second disc".
    void AnnounceSecondDisc() override;
    // The disc change from the break stream of GetStream, unless the recorder side has made it.
    void LayerBreakReached(layer_brk_rt_stream& stream) override;
    // The recorder side: at the first layer's end the disc change (unless made already), else the
    // recorder target's ADP_ID switching.
    void break_dance(dvd_break_rt_stream* stream) override;

    const CuttingMasterInfo& GetMasterInfo() const noexcept { return *masterInfo_; }

private:
    // True for the handler that is to change discs; false once either has claimed it.
    bool ClaimLayerBreak() noexcept { return !layerBreakClaimed_.exchange(true, std::memory_order_acq_rel); }

    std::unique_ptr<layer_brk_rt_stream> layerBreak_;
    std::unique_ptr<CuttingMasterInfo> masterInfo_;
    std::unique_ptr<mt_fuji_recorder> recorder_;
    std::atomic<bool> layerBreakClaimed_{true};
    // Of the build's first disc: the image's bytes, its first layer's, and the first layer's end in
    // the recorder's bytes (0 once passed). Set before the mover starts; then used by one thread.
    uint64_t imageBytes_ = 0;
    uint64_t firstLayerBytes_ = 0;
    uint64_t recorderBreak_ = 0;
};
