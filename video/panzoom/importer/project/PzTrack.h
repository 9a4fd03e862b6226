// Key-frame tracks of the pan-and-zoom camera: keys sorted by time with hold, linear or cubic
// segments, the catalogue of the seven track descriptors, and the key-frame set that evaluates them.
#pragma once

#include "video/panzoom/importer/core/FxArray.h"

#include <cstdint>
#include <functional>
#include <string>

namespace panzoom {

class IFxTag;

// Result codes of the project model.
inline constexpr int32_t kPzOk = 0;
inline constexpr int32_t kPzFailed = 0x10000;
inline constexpr int32_t kPzTextTooLong = 0x10003;
inline constexpr int32_t kPzMissing = 0x10004;
inline constexpr int32_t kPzBelowRange = 0x10005;
inline constexpr int32_t kPzAboveRange = 0x10006;

// Interpolation modes of the segment that starts at a key; any other value is linear.
inline constexpr int32_t kPzHold = 1;
inline constexpr int32_t kPzLinear = 2;
inline constexpr int32_t kPzCubic = 3;

// Field flags of a key input record; 0 stands for all of them.
inline constexpr uint32_t kPzKeyValue = 0x1000;
inline constexpr uint32_t kPzKeyTime = 0x2000;
inline constexpr uint32_t kPzKeyTangent = 0x4000;
inline constexpr uint32_t kPzKeyMode = 0x10000;
inline constexpr uint32_t kPzKeyAll = 0x1f000;

// A stored key; A to D are the cubic coefficients of the segment that starts at it.
struct PzKey {
    float value = 0;
    float time = 0;
    float slope = 0;
    float inLength = 1;
    float outLength = 1;
    int32_t user = 0;
    int32_t mode = kPzCubic;
    int32_t reserved[2] = {0, 0};
    float a = 0, b = 0, c = 0, d = 0;
};

// What InsertKey takes: the key's fields and which of them are given.
struct PzKeyInput {
    float value = 0;
    float time = 0;
    float slope = 0;
    float inLength = 1;
    float outLength = 1;
    int32_t user = 0;
    int32_t mode = kPzCubic;
    int32_t reserved = 0;
    uint32_t flags = 0;
};

// A track's range and behaviour; copied into each track.
struct PzTrackDescriptor {
    char name[300] = {};
    int32_t kind = 2;
    float minimum = 0;
    float maximum = 0;
    float defaultValue = 0;
    int32_t strength = 0; // tangent strength in percent
    int32_t logarithmic = 0;
};

// One row of the catalogue: the file tag, the display name's text id and the descriptor's numbers.
struct PzTrackRow {
    const char* tag;
    uint32_t nameText;
    float minimum;
    float maximum;
    float defaultValue;
    int32_t strength;
    bool logarithmic;
};
inline constexpr int kPzTrackCount = 7;
extern const PzTrackRow kPzTrackRows[kPzTrackCount];

// What loading the catalogue needs of the application: the importer's texts and its error list.
struct PzCatalogueServices {
    std::function<std::string(uint32_t textId)> text;
    std::function<void(uint32_t error)> recordError;
    std::function<void()> clearErrors;
};
// The error recorded while the catalogue loads: "Could not initialize application", fatal.
inline constexpr uint32_t kPzCatalogueError = 0x10000000 | 425;

// Fills the seven descriptors; 0, or kPzTextTooLong for a display name over 299 characters (the
// error then stays recorded). count receives the descriptors loaded.
int32_t LoadTrackCatalogue(const PzCatalogueServices& services, PzTrackDescriptor (&out)[kPzTrackCount],
                           int32_t* count);

// What a track asks of its owner: the default interpolation mode and the project's number of frames.
class PzTrackOwner {
public:
    virtual ~PzTrackOwner() = default;
    virtual int32_t DefaultMode() const = 0;
    virtual float FrameCount() const = 0;
};

class CPzTrack {
public:
    CPzTrack() : keys_(10) {}

    // 0 or the code of the first check that refuses the key; a refused key changes nothing.
    int32_t InsertKey(const PzKeyInput* input);
    // 0, or kPzAboveRange for an index not below the key count.
    int32_t DeleteKey(uint32_t index);
    // Copies the first nine words of a key (a logarithmic track's value as 2^stored - 0.1).
    int32_t GetKey(uint32_t index, PzKey* out) const;
    // The first key later than time; none: the key count, plus 1 with pastEnd.
    uint32_t FindKey(float time, bool pastEnd) const;
    float Evaluate(float time) const;
    void SetDescriptor(const PzTrackDescriptor& descriptor) { descriptor_ = descriptor; }
    void SetOwner(const PzTrackOwner* owner) { owner_ = owner; }
    // Reads the keys of a track tag of a project file ("NbOfKF" and the key tags "0000", "0001", ...);
    // 0, the last refusal of InsertKey, or kPzMissing without a tag.
    int32_t Read(IFxTag* tag);

    uint32_t KeyCount() const { return keys_.Length(); }
    // The key as stored (logarithmic values as they are kept).
    const PzKey& StoredKey(uint32_t index) const { return keys_[index]; }
    const PzTrackDescriptor& Descriptor() const { return descriptor_; }

private:
    void UpdateAround(uint32_t k);
    void AutoTangent(uint32_t k);
    void AutoFirst();
    void AutoLast();
    void AutoInterior(uint32_t k);
    void Coefficients(uint32_t k);
    void ResetTangent(PzKey& key, float slope);
    float Delivered(float stored) const;

    CFxArray<PzKey> keys_;
    PzTrackDescriptor descriptor_;
    const PzTrackOwner* owner_ = nullptr;
};

// Message to the listeners when the current time changes; its data points at the new time (float).
inline constexpr uint32_t kPzTimeChanged = 0x20000;

class CPzKeyframeSet : public PzTrackOwner {
public:
    using Notify = std::function<void(uint32_t message, const void* data)>;

    // Takes the catalogue's descriptors, becomes every track's owner and resets the default mode to
    // cubic. notify reaches the listeners (may be empty).
    void Init(const PzTrackDescriptor* descriptors, int32_t count, Notify notify);

    float Evaluate(int32_t track, float time) const;
    int32_t KeyCount(int32_t track) const;
    int32_t DeleteKey(int32_t track, uint32_t key);
    int32_t ClearKeys();
    // Reads the seven tracks under "PzKeyframes" of a project's root tag; 0 (error 511 recorded when a
    // track held keys that were refused), kPzFailed without that tag, kPzMissing without a root.
    int32_t Read(IFxTag* root);
    // kPzBelowRange below 0, kPzAboveRange above 1, kPzFailed for a time that is not a number.
    int32_t SetTime(float time);
    // Stores F = frames - 1 and 1 / F and requantises the current time to whole frames.
    void SetFrameCount(int32_t frames);

    CPzTrack* Track(int32_t track) { return ValidTrack(track) ? &tracks_[track] : nullptr; }
    float Time() const { return time_; }
    float LastFrame() const { return lastFrame_; }
    int32_t TrackCount() const { return trackCount_; }

    int32_t DefaultMode() const override { return defaultMode_; }
    float FrameCount() const override { return lastFrame_ + 1; }

private:
    bool ValidTrack(int32_t track) const { return track >= 0 && track < trackCount_; }

    CPzTrack tracks_[15];
    int32_t trackCount_ = 0;
    float time_ = 0;
    float lastFrame_ = 0;        // F = N - 1
    float inverseLastFrame_ = 0; // 1 / F
    int32_t defaultMode_ = kPzCubic;
    Notify notify_;
};

} // namespace panzoom
