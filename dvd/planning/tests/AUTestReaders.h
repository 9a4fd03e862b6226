// Hand-made access-unit readers for the planner tests and benchmarks: a track's units in a vector (or
// made on the fly), its stream number and parameters, and a factory that answers them by track format.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/operations/compilation/TrackESAccessor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUPasses.h"
#include "dvd/planning/AUPlanners.h"
#include "dvd/streams/VideoAccessUnit.h"

namespace autest {

inline constexpr int64_t kNTSCField = 450450;
inline constexpr int64_t kPALField = 540000;
inline constexpr int64_t kAC3Frame = 864000; // 32 ms

// A unit with its picture (video only).
struct HandUnit {
    TrackAccessUnit unit;
    VideoAccessUnit picture;
    bool hasPicture = false;
};

// A frame picture of the given type and size, PTS and duration; GOP start for an I picture.
inline HandUnit Picture(int64_t pts, int64_t duration, uint32_t size, uint32_t type = 1, bool gop = false) {
    HandUnit u;
    u.unit.classType = 0x10001;
    u.unit.vobTime = pts;
    u.unit.duration = duration;
    u.unit.size = size;
    u.picture.codingType = type;
    u.picture.pictureStructure = 2;
    u.picture.topFieldFirst = 1;
    u.picture.hasGOPHeader = gop ? 1 : 0;
    u.hasPicture = true;
    return u;
}

inline HandUnit Unit(uint32_t classCode, int64_t pts, int64_t duration, uint32_t size) {
    HandUnit u;
    u.unit.classType = classCode;
    u.unit.vobTime = pts;
    u.unit.duration = duration;
    u.unit.size = size;
    return u;
}

// Reads the units of a vector; after the last one NextAccessUnit answers -19901, or failCode at the
// unit failAt when that is set.
class VectorReader : public TrackAUReader {
public:
    explicit VectorReader(std::vector<HandUnit> units, uint16_t streamNumber = 0)
        : units_(std::make_shared<std::vector<HandUnit>>(std::move(units))), stream_(streamNumber) {
        Refresh();
    }
    std::unique_ptr<TrackAUReader> Clone() const override { return std::make_unique<VectorReader>(*this); }
    uint32_t SourceID() const override { return 77; }
    uint16_t GetStreamNumber() const override { return stream_; }
    const TrackAccessUnit* GetCurrentAccessUnit() override {
        Refresh();
        return index_ < units_->size() ? &current_ : nullptr;
    }
    int32_t NextAccessUnit() override {
        if (index_ + 1 == failAt_) return failCode_;
        if (index_ >= units_->size()) return -19901;
        ++index_;
        Refresh();
        return index_ < units_->size() ? 0 : -19901;
    }
    bool GetVideoParams(VideoStreamParams& out) override {
        out = video;
        return hasVideo;
    }
    bool GetAudioParams(AudioStreamParams& out) override {
        out = audio;
        return hasAudio;
    }
    void FailAt(size_t index, int32_t code) {
        failAt_ = index;
        failCode_ = code;
    }

    VideoStreamParams video;
    AudioStreamParams audio;
    bool hasVideo = false;
    bool hasAudio = false;

private:
    void Refresh() {
        if (index_ >= units_->size()) return;
        const HandUnit& u = (*units_)[index_];
        current_ = u.unit;
        picture_ = u.picture;
        current_.picture = u.hasPicture ? &picture_ : nullptr;
    }

    std::shared_ptr<const std::vector<HandUnit>> units_;
    uint16_t stream_;
    size_t index_ = 0;
    size_t failAt_ = SIZE_MAX;
    int32_t failCode_ = 0;
    TrackAccessUnit current_;
    VideoAccessUnit picture_;
};

inline VideoStreamParams Video(uint32_t system, uint32_t width = 720, uint32_t height = 480,
                               uint32_t aspect = 1, uint32_t compression = 1) {
    VideoStreamParams p;
    p.tvSystem = system;
    p.width = width;
    p.height = height;
    p.aspectRatio = aspect;
    p.compression = compression;
    return p;
}

inline AudioStreamParams Audio(uint32_t coding, double rate = 48000, uint16_t channels = 2,
                               uint16_t bits = 16) {
    AudioStreamParams p;
    p.coding = coding;
    p.sampleRate = rate;
    p.channels = channels;
    p.bitsPerSample = bits;
    return p;
}

// A video reader of n frame pictures from 0 (GOPs of 15, I then P/B pictures of the given size).
inline VectorReader VideoReader(uint32_t n, int64_t field, uint32_t size, const VideoStreamParams& params) {
    std::vector<HandUnit> units;
    for (uint32_t i = 0; i < n; ++i)
        units.push_back(Picture(int64_t(i) * 2 * field, 2 * field, size, i % 15 == 0 ? 1 : 2, i % 15 == 0));
    VectorReader reader(std::move(units));
    reader.video = params;
    reader.hasVideo = true;
    return reader;
}

// An AC-3 reader of n frames of 1536 bytes from 0.
inline VectorReader AC3Reader(uint32_t n, uint16_t streamNumber, const AudioStreamParams& params) {
    std::vector<HandUnit> units;
    for (uint32_t i = 0; i < n; ++i) units.push_back(Unit(0x30004, int64_t(i) * kAC3Frame, kAC3Frame, 1536));
    VectorReader reader(std::move(units), streamNumber);
    reader.audio = params;
    reader.hasAudio = true;
    return reader;
}

// Progress values reported to it, in order.
class RecordingTickle : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override { values.push_back(value); }
    std::vector<double> values;
};

// Answers the reader registered for (VOB, track number) with a copy of it.
class MapFactory : public TrackAUReaderFactory {
public:
    void Add(const CVNode& vob, uint16_t track, const VectorReader& reader) {
        readers_.insert_or_assign(std::make_pair(&vob, track), reader);
    }
    std::unique_ptr<TrackAUReader> Open(const ESTrack& track, CVNode& vob) const override {
        ++opened;
        auto found = readers_.find(std::make_pair(static_cast<const CVNode*>(&vob), track.trackNumber));
        if (found == readers_.end()) ThrowDVDErrMsg(-1, "no reader");
        return found->second.Clone();
    }
    mutable int opened = 0;

private:
    std::map<std::pair<const CVNode*, uint16_t>, VectorReader> readers_;
};

// A domain with one block and one VOB per call of AddVOB: duration, one cell, VOBUs of the given
// length covering it, and an empty plan.
struct TestDomain {
    TestDomain() { domain.vobs.AppendBlock(); }
    CVNode& AddVOB(int64_t duration, int64_t vobuLength) {
        CVNode& vob = domain.vobs.Blocks().front().AppendVNode();
        vob.PlayTime = duration;
        CCellNode& cell = vob.AppendCell();
        cell.ID = 1;
        cell.PlayTime = duration;
        for (int64_t t = 0; t < duration; t += vobuLength) {
            CVobuNode& vobu = cell.AppendVOBU();
            vobu.StartTime = t;
            vobu.PlayTime = std::min(vobuLength, duration - t);
        }
        vob.SetStreamPlan(std::make_shared<ESPlan>(0, 0));
        return vob;
    }
    // Appends a track of the format with one segment covering the VOB.
    static ESTrack& AddTrack(CVNode& vob, uint16_t number, uint32_t format, uint16_t decodeNumber = 0) {
        ESTrack& track = vob.StreamPlan()->AppendTrack();
        track.trackNumber = number;
        track.format = format;
        track.decodeNumber = decodeNumber;
        ESSegment segment;
        segment.duration = vob.PlayTime;
        track.segments.push_back(segment);
        return track;
    }
    DomainContent domain;
};

} // namespace autest
