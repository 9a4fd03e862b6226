// The base of the output targets that hand the image to a recording service which opens and closes
// the recorder as a whole (the disc-recording module, the system's CD recording interface).
#pragma once

#include <cstdint>
#include <string>

#include "dvd/image/targets/DeviceTarget.h"
#include "dvd/image/targets/ImageTarget.h"

struct ICdxCDWriter;

// An ImageTarget that is also a DeviceTarget, with nine operations of its own behind the
// ImageTarget slots (21 to 29). Its own bodies do nothing, so that a derived target overrides only
// what its service needs: BeginImage, Preroll and EndImage do nothing, GetStream answers null, and
// the other ImageTarget slots keep the ImageTarget defaults (EraseDisc, FormatDisc and ReleaseDevice
// answer false; UpdateTargetInfo, Finalize, Abort and SetExclusiveAccess do nothing).
class FileSetTarget : public ImageTarget, public DeviceTarget {
public:
    // The ImageTarget part over the sink and the status object, then the DeviceTarget part over a
    // copy of the device (KV_X 'KVer' 1 when it cannot be copied; the ImageTarget part is then
    // destroyed again).
    FileSetTarget(const Image::ImageSink& sink, TesmarStatus* status, block_device::device& device);
    ~FileSetTarget() override;

    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    void Preroll(int32_t testMode, uint32_t speed) override;
    rt_stream* GetStream() override;
    void EndImage() override;

    // Slots 21 and 22: switch the recording driver's filter of the drive on or off. A target that
    // does not override them throws the plain C text "Wrong Obj" (const char*), which only the
    // engine's catch-all handlers see.
    virtual void EnableDCDFilter();
    virtual void DisableDCDFilter();
    // Slot 23: the recorder's drive-letter text; empty here.
    virtual std::string GetDriveLetter();
    // Slot 24: opens the recorder as a whole and answers it (owned by the target); null here.
    virtual ICdxCDWriter* OpenRecorder();
    // Slots 25 to 28: give the recorder back, pad the track before the image, flush the writer,
    // close what the recording opened (quietly: no status); nothing here.
    virtual void ReleaseRecorder();
    virtual void PadTrack();
    virtual void FlushWriter();
    virtual void CloseRecording(bool quiet);
    // Slot 29: the recorder's index in the service's device list; 0 here.
    virtual int32_t GetDeviceIndex();
};
