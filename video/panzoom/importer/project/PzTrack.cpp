// Keys, automatic tangents, cubic coefficients and evaluation of the camera tracks.
#include "video/panzoom/importer/project/PzTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace panzoom {

// The camera tracks in file order. pi/3 and 1000 pi are kept as the single-precision values
// 1.0471976 and 3141.5928.
const PzTrackRow kPzTrackRows[kPzTrackCount] = {
    {"PosX", 1010, -2.0f, 3.0f, 0.5f, 60, false},
    {"PosY", 1011, -2.0f, 3.0f, 0.5f, 60, false},
    {"Scale", 1012, 0.0f, 45.0f, 1.5f, 15, true},
    {"CamAngleA", 1013, -1.0471976f, 1.0471976f, 0.0f, 15, false},
    {"CamAngleB", 1014, -1.0471976f, 1.0471976f, 0.0f, 15, false},
    {"Angle", 1015, -3141.5928f, 3141.5928f, 0.0f, 15, false},
    {"CamDist", 1016, 0.0f, 100.0f, 80.0f, 15, false},
};

// The error is recorded before any work and cleared only after every row has loaded, so an early
// return leaves it in place without further handling. Descriptors before the failing row stay
// filled, and count tells how many there are.
int32_t LoadTrackCatalogue(const PzCatalogueServices& services, PzTrackDescriptor (&out)[kPzTrackCount],
                           int32_t* count) {
    if (services.recordError) {
        services.recordError(kPzCatalogueError);
    }
    int32_t loaded = 0;
    for (const PzTrackRow& row : kPzTrackRows) {
        const std::string name = services.text ? services.text(row.nameText) : std::string();
        PzTrackDescriptor& descriptor = out[loaded];
        // The name array holds 300 bytes and the copy below includes the terminating zero, so 299
        // characters is the longest name that fits. The check comes before the slot is reset, so a
        // refused row leaves its descriptor as it was.
        if (name.size() > sizeof descriptor.name - 1) {
            if (count != nullptr) {
                *count = loaded;
            }
            return kPzTextTooLong;
        }
        descriptor = PzTrackDescriptor{};
        std::memcpy(descriptor.name, name.c_str(), name.size() + 1);
        descriptor.kind = 2;
        descriptor.minimum = row.minimum;
        descriptor.maximum = row.maximum;
        descriptor.defaultValue = row.defaultValue;
        descriptor.strength = row.strength;
        descriptor.logarithmic = row.logarithmic ? 1 : 0;
        ++loaded;
    }
    if (count != nullptr) {
        *count = loaded;
    }
    if (services.clearErrors) {
        services.clearErrors();
    }
    return kPzOk;
}

// Inverse of the log2(value + 0.1) that InsertKey applies on logarithmic tracks. The 0.1 keeps a
// value of 0 finite: it is stored as about -3.32 and comes back as 0.
float CPzTrack::Delivered(float stored) const {
    return descriptor_.logarithmic != 0 ? std::exp2(stored) - 0.1f : stored;
}

// Relies on the keys being sorted by time. The comparison is strict, so a key exactly at time
// counts as already reached: with keys at 0, 0.5 and 1, time 0.5 gives 2. That makes the result
// both the insertion index and one more than the key in force.
uint32_t CPzTrack::FindKey(float time, bool pastEnd) const {
    const uint32_t n = keys_.Length();
    for (uint32_t i = 0; i < n; ++i) {
        if (keys_[i].time > time) {
            return i;
        }
    }
    return pastEnd ? n + 1 : n;
}

int32_t CPzTrack::InsertKey(const PzKeyInput* input) {
    if (input == nullptr) {
        return kPzMissing;
    }
    const uint32_t flags = input->flags == 0 ? kPzKeyAll : input->flags;
    // NaN passes every comparison below, so it is refused before them.
    if ((flags & kPzKeyTime) == 0 || std::isnan(input->time) ||
        ((flags & kPzKeyValue) != 0 && std::isnan(input->value))) {
        return kPzFailed;
    }
    if (input->time < 0) {
        return kPzBelowRange;
    }
    if (input->time > 1) {
        return kPzAboveRange;
    }
    if ((flags & kPzKeyValue) != 0) {
        if (input->value < descriptor_.minimum) {
            return kPzAboveRange;
        }
        if (input->value > descriptor_.maximum) {
            return kPzBelowRange;
        }
    }
    const uint32_t n = keys_.Length();
    const uint32_t index = FindKey(input->time, false);
    // The key at index - 1 is not later than the new time, so this test can only fail when the
    // times are equal. AutoInterior, Coefficients and Evaluate divide by or scale with time
    // differences and need them above zero.
    if (index > 0 && !(input->time > keys_[index - 1].time)) {
        return kPzBelowRange; // two keys never share a time
    }
    PzKey key;
    // The range checks apply to a given value only; an omitted one takes the descriptor's default,
    // which is in plain units too and so goes through the same logarithm.
    key.value = (flags & kPzKeyValue) != 0 ? input->value : descriptor_.defaultValue;
    if (descriptor_.logarithmic != 0) {
        key.value = std::log2(key.value + 0.1f);
    }
    key.time = input->time;
    if ((flags & kPzKeyTangent) != 0) {
        key.slope = input->slope;
        key.inLength = input->inLength;
        key.outLength = input->outLength;
        key.user = input->user;
    }
    const int32_t defaultMode = owner_ != nullptr ? owner_->DefaultMode() : kPzCubic;
    bool retagLast = false;
    // A mode belongs to the segment that starts at its key. Without a given mode, a key placed
    // between two others splits a segment and inherits that segment's mode, while an appended key
    // also opens a new segment behind it, so the former last key is retagged with the default.
    if ((flags & kPzKeyMode) != 0) {
        key.mode = input->mode;
    } else if (index == 0) {
        key.mode = defaultMode;
    } else if (index == n) {
        key.mode = defaultMode;
        retagLast = true;
    } else {
        key.mode = keys_[index - 1].mode;
    }
    key.reserved[0] = 0;
    if (!keys_.InsertOne(index, key)) {
        return kPzFailed;
    }
    // Done only after the insertion succeeded, so a failure leaves the neighbour's mode untouched.
    // It must precede nothing else, as tangents and coefficients do not depend on the mode.
    if (retagLast) {
        keys_[index - 1].mode = defaultMode;
    }
    UpdateAround(index);
    return kPzOk;
}

int32_t CPzTrack::DeleteKey(uint32_t index) {
    if (index >= keys_.Length()) {
        return kPzAboveRange;
    }
    keys_.RemoveAt(index, 1);
    // The keys on both sides of the gap are now neighbours. Updating around the left one also
    // covers the right one; if the first key went, the new first key is updated instead.
    if (index > 0) {
        UpdateAround(index - 1);
    } else if (keys_.Length() > 0) {
        UpdateAround(0);
    }
    return kPzOk;
}

int32_t CPzTrack::GetKey(uint32_t index, PzKey* out) const {
    if (out == nullptr) {
        return kPzMissing;
    }
    if (index >= keys_.Length()) {
        return kPzAboveRange;
    }
    const PzKey& key = keys_[index];
    out->value = Delivered(key.value);
    out->time = key.time;
    out->slope = key.slope;
    out->inLength = key.inLength;
    out->outLength = key.outLength;
    out->user = key.user;
    out->mode = key.mode;
    out->reserved[0] = key.reserved[0];
    out->reserved[1] = key.reserved[1];
    return kPzOk;
}

// A nonzero user field marks a tangent that automatic updates must leave alone.
void CPzTrack::ResetTangent(PzKey& key, float slope) {
    if (key.user == 0) {
        key.slope = slope;
        key.inLength = 1;
        key.outLength = 1;
    }
}

// Refreshes what a change at key k can affect: the automatic tangents of k and its two neighbours,
// then the segments touching those keys. Tangents come first because each segment's coefficients
// read the tangents at both of its ends. With six keys and k = 3, tangents 2 to 4 and segments 1
// to 4 are redone.
void CPzTrack::UpdateAround(uint32_t k) {
    const uint32_t n = keys_.Length();
    if (k >= 1 && k < n) {
        // With two keys AutoTangent does nothing for key 1, so the last key is flattened here
        // directly.
        if (n == 2) {
            AutoLast();
        } else {
            AutoTangent(k - 1);
        }
        AutoTangent(k);
    } else {
        AutoFirst();
        k = 0;
    }
    if (k + 1 < n) {
        AutoTangent(k + 1);
    }
    if (k > 1) {
        Coefficients(k - 2);
    }
    if (k > 0) {
        Coefficients(k - 1);
    }
    Coefficients(k);
    if (k + 1 < n) {
        Coefficients(k + 1);
    }
}

void CPzTrack::AutoTangent(uint32_t k) {
    const uint32_t n = keys_.Length();
    if (n == 0) {
        return;
    }
    if (k >= n) {
        k = 0;
    }
    if (n == 1) {
        ResetTangent(keys_[0], 0);
    } else if (n == 2) {
        if (k == 0) {
            ResetTangent(keys_[0], keys_[1].value - keys_[0].value);
        }
    } else if (k == 0) {
        AutoFirst();
    } else if (k == n - 1) {
        AutoLast();
    } else {
        AutoInterior(k);
    }
}

// A zero slope makes a cubic curve leave the first key flat; AutoLast does the same for the
// arrival at the last key.
void CPzTrack::AutoFirst() {
    if (keys_.Length() >= 2) {
        ResetTangent(keys_[0], 0);
    }
}

void CPzTrack::AutoLast() {
    if (keys_.Length() > 0) {
        ResetTangent(keys_[keys_.Length() - 1], 0);
    }
}

void CPzTrack::AutoInterior(uint32_t k) {
    PzKey& key = keys_[k];
    if (key.user != 0) {
        return;
    }
    const PzKey& before = keys_[k - 1];
    const PzKey& after = keys_[k + 1];
    const float h = static_cast<float>(descriptor_.strength) * 0.01f;
    const float dt0 = key.time - before.time;
    const float dt1 = after.time - key.time;
    const float s0 = (key.value - before.value) / dt0;
    const float s1 = (after.value - key.value) / dt1;
    key.inLength = 2 * h;
    key.outLength = 2 * h;
    key.slope = h * (s0 + s1) * (dt0 + dt1);
}

// Builds a Hermite cubic over u from 0 to 1: it starts at key.value with derivative c and ends at
// next.value with derivative d. Multiplying by dt converts the tangents from time to u. The local
// d is the end derivative, whereas the field key.d holds the constant term. The last key starts no
// segment and is skipped.
void CPzTrack::Coefficients(uint32_t k) {
    const uint32_t n = keys_.Length();
    if (n <= 1 || k + 1 >= n) {
        return;
    }
    PzKey& key = keys_[k];
    const PzKey& next = keys_[k + 1];
    const float dt = next.time - key.time;
    const float c = key.outLength * key.slope * dt;
    const float d = next.inLength * next.slope * dt;
    key.a = 2 * key.value - 2 * next.value + c + d;
    key.b = 3 * next.value - 3 * key.value - 2 * c - d;
    key.c = c;
    key.d = key.value;
}

// Outside the keys the nearest key's value is held, but a negative time gives 0 whatever the
// track's default. The default is returned without Delivered because it is not kept in logarithmic
// form.
float CPzTrack::Evaluate(float time) const {
    if (time < 0) {
        return 0.0f;
    }
    const uint32_t n = keys_.Length();
    if (n == 0) {
        return descriptor_.defaultValue;
    }
    const uint32_t i = FindKey(time, false);
    if (i == 0) {
        return Delivered(keys_[0].value);
    }
    if (i == n) {
        return Delivered(keys_[n - 1].value);
    }
    const PzKey& from = keys_[i - 1];
    const PzKey& to = keys_[i];
    if (from.mode == kPzHold) {
        uint32_t j = 1;
        if (time > 0.000001f) {
            // A key is reached from the frame that lies less than 0.99 frame before it.
            const float lastFrame = owner_ != nullptr ? owner_->FrameCount() - 1 : 0;
            // With 101 frames lastFrame is 100, so a key at 0.5 is already delivered at time 0.495
            // (0.495 + 0.0099 > 0.5) but not at 0.49. The minimum with n brings the past-the-end
            // result n + 1 back to the last key.
            j = lastFrame > 0 ? std::min(FindKey(time + 0.99f / lastFrame, true), n) : n;
        }
        return Delivered(keys_[j - 1].value);
    }
    const float u = (time - from.time) / (to.time - from.time);
    if (from.mode == kPzCubic) {
        const float value = ((from.a * u + from.b) * u + from.c) * u + from.d;
        if (descriptor_.logarithmic != 0) {
            // A cubic can overshoot its keys, and the exponential magnifies that, so logarithmic
            // tracks are clamped to their range. Other tracks return the overshoot as it is.
            return std::clamp(std::exp2(value) - 0.1f, descriptor_.minimum, descriptor_.maximum);
        }
        return value;
    }
    // Logarithmic tracks interpolate the stored values: halfway between 0.3 and 1.5 the result is
    // 0.7, not 0.9.
    return Delivered(from.value + u * (to.value - from.value));
}

// The limit of 15 is the size of tracks_, and descriptors must hold at least the clamped count.
// Each track keeps a plain pointer to this set, so the set must stay at its address while the
// tracks are used. Existing keys are not removed.
void CPzKeyframeSet::Init(const PzTrackDescriptor* descriptors, int32_t count, Notify notify) {
    trackCount_ = std::clamp(count, 0, 15);
    for (int32_t i = 0; i < trackCount_; ++i) {
        tracks_[i].SetOwner(this);
        tracks_[i].SetDescriptor(descriptors[i]);
    }
    defaultMode_ = kPzCubic;
    notify_ = std::move(notify);
}

float CPzKeyframeSet::Evaluate(int32_t track, float time) const {
    return ValidTrack(track) ? tracks_[track].Evaluate(time) : 0.0f;
}

int32_t CPzKeyframeSet::KeyCount(int32_t track) const {
    return ValidTrack(track) ? static_cast<int32_t>(tracks_[track].KeyCount()) : kPzAboveRange;
}

int32_t CPzKeyframeSet::DeleteKey(int32_t track, uint32_t key) {
    return ValidTrack(track) ? tracks_[track].DeleteKey(key) : kPzAboveRange;
}

int32_t CPzKeyframeSet::ClearKeys() {
    for (int32_t i = 0; i < trackCount_; ++i) {
        while (tracks_[i].KeyCount() > 0) {
            const int32_t result = tracks_[i].DeleteKey(0);
            if (result != kPzOk) {
                return result;
            }
        }
    }
    return kPzOk;
}

// NaN is tested first because it would pass both range comparisons. Listeners are called only on a
// real change and after time_ is stored, so they already read the new time; the pointer they
// receive refers to the member itself.
int32_t CPzKeyframeSet::SetTime(float time) {
    if (std::isnan(time)) {
        return kPzFailed;
    }
    if (time < 0) {
        return kPzBelowRange;
    }
    if (time > 1) {
        return kPzAboveRange;
    }
    if (time != time_) {
        time_ = time;
        if (notify_) {
            notify_(kPzTimeChanged, &time_);
        }
    }
    return kPzOk;
}

void CPzKeyframeSet::SetFrameCount(int32_t frames) {
    lastFrame_ = static_cast<float>(frames) - 1;
    inverseLastFrame_ = lastFrame_ != 0 ? 1 / lastFrame_ : 0;
    if (lastFrame_ > 0) {
        // Multiplying by N but dividing by F keeps a time already on a frame where it is: with 11
        // frames, 0.5 gives trunc(5.5) / 10 = 0.5, while 0.47 moves to 0.5. At time 1 the quotient
        // is 1.1, which SetTime refuses, so the time stays 1.
        SetTime(std::trunc(static_cast<float>(frames) * time_) / lastFrame_);
    }
}

} // namespace panzoom
