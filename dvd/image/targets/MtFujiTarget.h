// The output target that records a disc image on a DVD or CD recorder driven with MMC commands:
// medium identification into the image script's device information, and the recording sequence.
#pragma once

#include "dvd/image/targets/BreakStreams.h"
#include "dvd/image/targets/DeviceTarget.h"
#include "dvd/image/targets/RealTimeTarget.h"

#include <cstdint>
#include <memory>

class mt_fuji_recorder;
class offset_rt_stream;
class TesmarMessage;
class TesmarStatus;
class rt_stream;

namespace block_device {
class device;
class feature_set;
} // namespace block_device

namespace Image {
class ImageSink;
} // namespace Image

// Asks the record's question (TesmarSimpleAlert::ConfirmTextOrRaise: the thread's question answerer,
// else an OK/Cancel box); Cancel throws "User cancel" ('DVer' -19012), a question nobody can answer
// raises the record's code, never a cancel that would read as success.
void ConfirmOrCancel(const TesmarMessage& message);
// The same with the error code (domain 'DVer') in the question's text.
void ConfirmErrorOrCancel(int32_t code, const TesmarMessage& message);

// One recorder, one disc at a time. Byte path: writer -> (header stripper for 2054-byte sectors)
// -> ring -> data mover (0x10000 per transfer) -> break stream (ADP_ID switching) -> disc offset
// (a later disc's block 0 is where it began in the image) -> recorder stream (truncates at a
// too-small disc's end) -> WRITE(10). The build's thread drives every
// operation; the mover thread calls break_dance and EndOfTransfer through the streams. Recorder
// errors carry the 24-bit sense value (key << 16 | ASC << 8 | ASCQ) as their code.
class MtFujiTarget : public RealTimeTarget,
                     public DeviceTarget,
                     public endOfTransferCallBack,
                     public dvd_break_callback {
public:
    // The ring is ringBytes (the imager passes 0x800000). Sends nothing but the write-speed probe
    // of the recorder; a missing stream or recorder is KV_X 'KVer' 1.
    MtFujiTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status,
                 int32_t ringBytes);
    ~MtFujiTarget() override;

    // One step of the identification: device_state 0/1/2/6 test the unit, 8 spins up (20 polls),
    // 3 identifies the medium, 4 explains an unusable disc, 5 watches the identified disc, 7 busy.
    void UpdateTargetInfo() override;
    // Checks and prepares the disc (up to five attempts with prompts); returns when it is writable, and
    // raises "Could not make the disc ready for writing" naming the disc when the attempts run out. A disc
    // too small for the image is refused at once (-27804 naming both sizes).
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Write mode, time stamp, speed and zone reservation. testMode 1 is a test write.
    void Preroll(int32_t testMode, uint32_t speed) override;
    // Flushes and closes the disc, unlocks and ejects; nothing once finalized.
    void Finalize() override;
    bool EraseDisc() override;
    bool FormatDisc() override;
    rt_stream* GetStream() override;
    // Pads the last sector with zeros, drains the ring, finalizes; a padded image then throws
    // 'DVer' -27207.
    void EndImage() override;
    void Abort() override;
    // The disc in the recorder's drive (RecorderDiscName).
    std::string DescribeDestination() const override;
    // Polls TEST UNIT READY while the drive is becoming ready (02/04/xx), sleeping pollMilliseconds;
    // another non-zero answer is thrown as a plain int32_t sense value.
    void WaitWhileBusy(int32_t pollMilliseconds, bool showProgress, int32_t expectedSeconds) override;
    // Slot 11: SetDCDFilter.
    void SetExclusiveAccess(bool exclusive) override;

    virtual void MediaIdentified();
    // Sectors the loaded disc holds, by current profile.
    virtual uint32_t GetMediaCapacity();
    virtual bool SupportsTestWrite(block_device::feature_set& features);
    virtual bool CanTestWrite();
    virtual bool IsFormattable(block_device::feature_set& features);
    virtual bool CanFormat();
    virtual void ReservedHook();
    // Loops until a disc is ready, asking for one, spinning it up or asking for another.
    virtual void WaitForDisc();
    // Mode page 5: BUFE 0x40, test write 0x10, write type 1 (track at once) or 2 (session at once).
    virtual void SetWriteParameters(bool trackAtOnce, bool testWrite, bool underrunProtection);
    virtual void SetADPIDStart(uint64_t sector);
    virtual void SetADPIDSectorCount(uint64_t sectors);
    virtual bool UsesADPID();
    // Nothing here; mastering targets write their information.
    virtual void WriteMasterInfo();

    // Unlocks the tray, marks the disc finalized and ejects (errors ignored); true.
    bool EjectDisc();
    // The recording driver's filter of the drive, switched through a short-lived recording target of
    // the module over the sink and this recorder (its failures pass on).
    void SetDCDFilter(bool on);

    void break_dance(dvd_break_rt_stream* stream) override;
    void EndOfTransfer() override;

    mt_fuji_recorder& GetRecorder() noexcept { return *recorder_; }

protected:
    // The break stream on the mover's side, in front of the recorder (positions of the disc).
    dvd_break_rt_stream& GetBreakStream() noexcept { return *breakStream_; }

private:
    // The wait before the next poll of the drive (SleepMs), left out for a drive that answers at once.
    void PauseBetweenPolls(uint32_t milliseconds);
    uint16_t ReadCurrentFeatures();
    bool ProfileListHolds(std::initializer_list<uint16_t> profiles);
    bool UnderrunProtection(block_device::feature_set& features);
    bool HasFeature(uint16_t code);
    int32_t SendAdpId(bool on, const char* logLine);
    void LockTray(bool lock);
    void EjectIgnoringErrors();
    void EjectAfterRecording();
    void Identify(int32_t& state, int32_t& mediaState);
    void FillSpeeds();
    void PrepareDisc();
    void EraseForRecording();

    std::unique_ptr<mt_fuji_recorder> recorder_;
    std::unique_ptr<block_device::feature_set> features_;
    uint32_t imageBlocks_ = 0;
    uint64_t adpIdStart_ = 0;
    uint64_t adpIdCount_ = 0;
    bool adpIdOn_ = false;
    std::unique_ptr<rt_stream> headerStripper_;
    std::unique_ptr<dvdr_filter_rt_stream> recorderStream_;
    // Image positions to the disc's: the image position where the current disc started is block 0.
    std::unique_ptr<offset_rt_stream> discStream_;
    std::unique_ptr<dvd_break_rt_stream> breakStream_;
    uint64_t totalBytes_ = 0;
    uint32_t sectorSize_ = 0;
    bool finalized_ = false;
    bool trayLocked_ = false;
    bool reserveNeeded_ = true;
    bool testWrite_ = false;
    bool usesAdpId_ = true;
    int32_t pollCount_ = 0;
    rt_stream* output_ = nullptr;
};
