// The planners' access-unit reader over a track's elementary-stream accessor, and the factory that
// opens one per track of a VOB's plan in a volume.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "dvd/operations/compilation/TrackESAccessor.h"
#include "dvd/planning/AUPasses.h"
#include "dvd/planning/AUPlanners.h"

class CVolumeNode;

// Reads a track through its own CTrackESAccessor (copies copy the accessor, which reopens the current
// segment's stream). Parameters come from the current stream's parameter object: video from a
// CStreamParamVideo, audio from a CStreamParamAudio (bits per sample from a CStreamParamPCM, else 0).
class AccessorAUReader : public TrackAUReader {
public:
    explicit AccessorAUReader(const CTrackESAccessor& accessor) : accessor_(accessor) {}
    std::unique_ptr<TrackAUReader> Clone() const override;
    uint32_t SourceID() const override { return accessor_.GetUniqueID(); }
    uint16_t GetStreamNumber() const override { return uint16_t(accessor_.GetStreamNumber()); }
    const TrackAccessUnit* GetCurrentAccessUnit() override;
    int32_t NextAccessUnit() override { return accessor_.NextAccessUnit(); }
    bool GetVideoParams(VideoStreamParams& out) override;
    bool GetAudioParams(AudioStreamParams& out) override;

    CTrackESAccessor& Accessor() noexcept { return accessor_; }

private:
    CTrackESAccessor accessor_;
    std::optional<TrackAccessUnit> current_;
};

// Opens an AccessorAUReader over each track, in the volume being built, and records in the volume which
// track each reader's source id stands for.
class AccessorReaderFactory : public TrackAUReaderFactory {
public:
    explicit AccessorReaderFactory(CVolumeNode& volume) : volume_(volume) {}
    std::unique_ptr<TrackAUReader> Open(const ESTrack& track, CVNode& vob) const override;

private:
    CVolumeNode& volume_;
};
