// The recording target over the disc-recording COM module: a disc image written as one track of a
// new disc through the module's writer, and the recorder's drive letter, filter switch and medium
// state that the imager and the device lock read through a short-lived target of this kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/image/targets/FileSetTarget.h"
#include "outside/com/Com.h"

class Ostrel_rt_stream;
class offset_rt_stream;
class TesmarMessage;
class TesmarStatus;
struct ICdxDeviceInfo;
struct ICdxTOC;

namespace block_device {
class device;
} // namespace block_device

// The order of one recording: BeginImage (the disc is checked and, when it is written but
// erasable, erased), Preroll (the track is laid out and opened), the image written into GetStream,
// EndImage (lead-out, disc closed and ejected). ReleaseDevice (which Finalize and Abort also run)
// opens the recorder again and closes it quietly.
//
// The track is declared image blocks + 152 long: the 150-block pregap that the recorder lays before
// the disc's block 0 itself, the image from block 0 on, and two zero blocks after it. The image's size is the
// total that BeginImage is given, in whole 2048-byte sectors; the disc must offer that many free
// blocks and hold nothing yet.
//
// Errors: checks of the disc raise a `retry` ("No Disc" -27204, "Disc is not a blank DVD-R" -27203,
// "Cannot erase disk" -27224, code 0); the message records of the module group ("Init failure"
// -27801, "Invalid Media" -27803, "Insufficient Space" -27804, "Index out of Range" -27807) and
// numbered engine errors ('KVer' 1 allocation, 'DVer' 6, 9 and 13) are KV_X; a failed module call is
// com::_com_error. Driven by the build's thread.
class OstrelTarget : public FileSetTarget {
public:
    // Finds the device's entry in the module's device list (host adapter and target; entry 0 is
    // never taken). None: the module's shared objects are released and -27807 raised.
    OstrelTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status);
    ~OstrelTarget() override;

    // Writes the sink's device information: "device_state" (3 when it was 0, else 2 without a disc
    // or 5), "media_state" (12 usable, 10, 11 or 7 from the medium's error state), "media" (9
    // blank, 8 written), "isBlank", "isErasable", the sink's "capacity", the write speeds (once),
    // "drive_name", "hasTestMode", "supports_VCD", "supports_CD_R", "supports_edit_on_disk".
    void UpdateTargetInfo() override;
    // Keeps transferBytes as the image size; checks the disc and erases a written erasable one.
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Opens the recording: queue, table of contents with the one track, medium, session and track
    // started. testMode 1 asks for a test write; speed is the low byte of the
    // write flags. An engine error on the way gives the recorder and the queue back first.
    void Preroll(int32_t testMode, uint32_t speed) override;
    void Finalize() override;
    // Erases a written disc in the drive (with a 5-minute timed progress); true, or 'DVer' 9.
    bool EraseDisc() override;
    // Opens the recorder and closes it quietly (the disc is unloaded); true.
    bool ReleaseDevice() override;
    // The image's stream, from the disc's block 0; null before Preroll.
    rt_stream* GetStream() override;
    // The lead-out: everything flushed, track, session and medium closed, the disc ejected.
    void EndImage() override;
    void Abort() override;
    // The disc in the recorder's drive (RecorderDiscName).
    std::string DescribeDestination() const override;
    // The recording driver's filter on (true) or off.
    void SetExclusiveAccess(bool exclusive) override;

    void EnableDCDFilter() override;
    void DisableDCDFilter() override;
    // "X:" from the device entry's lDriveLetter, or "UnknownDriveName".
    std::string GetDriveLetter() override;
    // The open writer (opened here when none is); -27807 when the module opens none.
    ICdxCDWriter* OpenRecorder() override;
    void ReleaseRecorder() override;
    // Sends no pregap: the recorder lays it before the disc's block 0, which holds the image's block 0.
    void PadTrack() override;
    // Sends what the block stream holds, then two zero blocks.
    void FlushWriter() override;
    // Closes, in this order, what the recording opened (track, session, medium), frees the queue,
    // unloads the disc and closes the writer; with quiet false the status shows "Ejecting disk"
    // meanwhile.
    void CloseRecording(bool quiet) override;
    int32_t GetDeviceIndex() override;

    // Beeps and asks with the prompt and "Hit OK to continue."; returns 0 on OK, raises "User cancel"
    // (-19012) otherwise. The drive is not asked.
    int32_t WaitForMedia(const TesmarMessage& prompt) override;

private:
    bool QueueIsSet() const noexcept;
    void FreeQueue();
    void OpenRecording(int32_t testMode, uint32_t speed);
    // Drops the block stream, then unmounts (and with unload, unloads) the disc and closes and
    // releases the open writer.
    void CloseWriter(bool unload);

    ICdxDeviceInfo* deviceInfo_ = nullptr;
    ICdxCDWriter* writer_ = nullptr;
    ICdxTOC* toc_ = nullptr;
    int32_t blockType_ = 0;
    com::VARIANT writeQueue_;
    int32_t writeFlags_ = 0;
    int32_t writeFormat_ = 0;
    std::unique_ptr<Ostrel_rt_stream> blockStream_;
    std::unique_ptr<offset_rt_stream> dataView_;
    uint64_t imageBytes_ = 0;
    int32_t deviceIndex_ = -1;
    int32_t blockSize_ = 0;
    bool trackOpen_ = false;
    bool sessionOpen_ = false;
    bool mediumOpen_ = false;
};

// The text of the target's drive letter: "UnknownDriveName", or the letter 'A' + lDriveLetter of the
// device's entry in the module's device list followed by ":" when the module knows it (not -1). On a
// system outside the NT family an unknown letter is read once more. A device without an entry in
// the list raises -27807 "Index out of Range" ('DVer'), as making the target does.
std::string GetOstrelDriveLetter(block_device::device& device);

// The drive letter of a text GetOstrelDriveLetter gave when it names one ("X:", X from A to Z);
// 0 for "UnknownDriveName" and any other text.
char DriveLetterOfName(const std::string& driveName);
