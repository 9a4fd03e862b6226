// Player frames over host pixel buffers and owned DV frames.
#include "media/player/PlayerFrame.h"

#include "host/gorvel/Gorvel.h"
#include "media/player/DVFrame.h"
#include "media/player/HostSupport.h"

namespace delvar {

namespace {

using ReadFrame = void (*)(void* buffer, uint32_t bytes);

// The ready-made frame's reader for a kind and standard; null for None.
ReadFrame ReaderOf(ReadyFrame kind, bool ntsc) {
    // None, and a value outside the enumeration, falls through to the null return, and the DV
    // constructor then leaves its buffer zero-filled and the key at (0, 0, 0).
    switch (kind) {
    case ReadyFrame::Black:
        return ntsc ? &ExportedGorvel_ReadBlackDVFrameNTSC : &ExportedGorvel_ReadBlackDVFramePAL;
    case ReadyFrame::NotYetRendered:
        return ntsc ? &ExportedGorvel_ReadNotYetRenderedDVFrameNTSC
                    : &ExportedGorvel_ReadNotYetRenderedDVFramePAL;
    case ReadyFrame::PlayingOnHardware:
        return ntsc ? &ExportedGorvel_ReadPlayingOnHardwareDVFrameNTSC
                    : &ExportedGorvel_ReadPlayingOnHardwareDVFramePAL;
    case ReadyFrame::None:
        break;
    }
    return nullptr;
}

int32_t DVBytes(bool ntsc) {
    return int32_t(ntsc ? kDVFrameBytes525 : kDVFrameBytes625);
}

} // namespace

PlayerFrame::PlayerFrame(host::Vrpix* hostBuffer) : hostBuffer_(hostBuffer) {
    try {
        format_ = vrpix::GetPixelFormat(hostBuffer_);
        bounds_ = vrpix::GetBounds(hostBuffer_);
        key_ = vrpix::GetUniqueKey(hostBuffer_);
    } catch (const ZSL::SuiteCallFailed&) {
        // The destructor does not run for an object whose constructor throws, so the buffer
        // already taken over has to be disposed of here.
        vrpix::Dispose(&hostBuffer_);
        throw;
    }
}

PlayerFrame::PlayerFrame(ReadyFrame kind, bool ntsc)
    : dv_(new uint8_t[size_t(DVBytes(ntsc))]()), dvLength_(DVBytes(ntsc)),
      format_(ntsc ? kFormatDVNtsc : kFormatDVPal), bounds_{0, 0, 720, ntsc ? 480 : 576} {
    if (const ReadFrame read = ReaderOf(kind, ntsc)) {
        read(dv_.get(), uint32_t(dvLength_));
        key_ = {int32_t(kind), 0, 0};
    }
}

PlayerFrame::~PlayerFrame() {
    try {
        Release();
    } catch (const ZSL::Exception&) {
        // The host refused the disposal; nothing is left to do with the buffer.
    }
}

bool PlayerFrame::AllocateDV(bool ntsc) {
    // The new array is made before reset drops the old one and before the length changes, so a
    // failed allocation leaves the buffer and its length matching.
    dv_.reset(new uint8_t[size_t(DVBytes(ntsc))]());
    dvLength_ = DVBytes(ntsc);
    return true;
}

// Only the storage goes: format, bounds, key, frame number and use stamp keep their values, so a
// released frame can still name its standard.
void PlayerFrame::Release() {
    dv_.reset();
    dvLength_ = 0;
    vrpix::Dispose(&hostBuffer_);
}

uint8_t* PlayerFrame::GetDVData() const {
    // With both buffers present the encoding wins here, while GetPixels prefers the host's
    // picture; the device path reads this one.
    if (dv_) return dv_.get();
    return hostBuffer_ != nullptr ? vrpix::GetPixels(hostBuffer_) : nullptr;
}

uint8_t* PlayerFrame::GetPixels() const {
    return hostBuffer_ != nullptr ? vrpix::GetPixels(hostBuffer_) : dv_.get();
}

int32_t PlayerFrame::GetDVSize() const {
    if (dv_) return dvLength_;
    if (hostBuffer_ == nullptr) return 0;
    if (format_ == kFormatDVNtsc) return int32_t(kDVFrameBytes525);
    if (format_ == kFormatDVPal) return int32_t(kDVFrameBytes625);
    return 0;
}

bool PlayerFrame::IsDVOfStandard(bool ntsc) const {
    // An owned buffer is judged by length, because format_ keeps describing the host's pixels: a
    // host picture in another format with a 120,000-byte encoding counts as 525/60 DV.
    if (dv_) return dvLength_ == DVBytes(ntsc);
    return format_ == (ntsc ? kFormatDVNtsc : kFormatDVPal);
}

int32_t PlayerFrame::GetRowBytes() const {
    return hostBuffer_ != nullptr ? vrpix::GetRowBytes(hostBuffer_) : 0;
}

int32_t PlayerFrame::GetRenderTime() const {
    return hostBuffer_ != nullptr ? vrpix::GetRenderTime(hostBuffer_) : 0;
}

} // namespace delvar
