// The importers' audio window: conversion of a whole window per refill, copies out through the channel
// map.
#include "media/importers/shared/ImporterAudioCache.h"

#include "outside/host/ImporterRecords.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {

int32_t WidthOf(int32_t format) {
    switch (format) {
    case ImporterAudioCache::kSigned8:
    case ImporterAudioCache::kUnsigned8:
        return 1;
    case ImporterAudioCache::kSigned16:
    case ImporterAudioCache::kSigned16BigEndian:
        return 2;
    case ImporterAudioCache::kSigned24:
    case ImporterAudioCache::kSigned24BigEndian:
        return 3;
    case ImporterAudioCache::kFloat64:
        return 8;
    default:
        return 4;
    }
}

// Integers of every width scaled alike: shifted into the top of 32 bits, then by 2^-31.
constexpr float kScale = 1.0f / 2147483648.0f;

float FromTop(uint32_t top) {
    return float(int32_t(top)) * kScale;
}

} // namespace

void ImporterAudioCache::SetChannels(int32_t count) {
    channels = std::max(count, 0);
    channelMap.resize(size_t(channels));
    for (int32_t i = 0; i < channels; ++i) channelMap[size_t(i)] = i;
    remap = 0;
    outputChannels = std::min(channels, kMostOutputs);
}

int32_t ImporterAudioCache::SetBufferSize(int32_t bytes) {
    if (channels <= 0 || bytesPerSample <= 0 || bytes < 0) return host::kImportLibraryError;
    rawBuffer.resize(size_t(bytes), 0);
    windowFrames = bytes / (channels * bytesPerSample);
    sampleWindow.assign(size_t(channels) * size_t(windowFrames), 0.0f);
    Empty();
    lastPosition = -1;
    return host::kImportOk;
}

int64_t ImporterAudioCache::ResolvePosition(int64_t requested) {
    if ((flags & kSequential) != 0) {
        if (requested == 0) {
            lastPosition = 0;
            return 0;
        }
        return lastPosition;
    }
    return requested >= 0 ? requested : lastPosition;
}

void ImporterAudioCache::CopyOut(float* const* buffers, int64_t& position, int64_t& remaining,
                                 int64_t& outputIndex) const {
    if (buffers == nullptr || remaining <= 0 || !held || position < windowStart ||
        position >= windowStart + windowFrames)
        return;
    const int64_t n = std::min(remaining, windowStart + windowFrames - position);
    const float* from = sampleWindow.data() + size_t(position - windowStart) * size_t(channels);
    if (singleChannel >= 0) {
        if (singleChannel < channels && buffers[0] != nullptr)
            for (int64_t i = 0; i < n; ++i)
                buffers[0][outputIndex + i] = from[size_t(i) * size_t(channels) + size_t(singleChannel)];
    } else if (remap != 0) {
        const int32_t outputs = HostChannels();
        for (int32_t k = 0; k < channels && size_t(k) < channelMap.size(); ++k) {
            const int32_t target = channelMap[size_t(k)];
            const int32_t output = target > 0 ? target - 1 : -target - 1;
            if (target == 0 || output >= outputs || buffers[output] == nullptr) continue;
            float* to = buffers[output] + outputIndex;
            if (target > 0)
                for (int64_t i = 0; i < n; ++i) to[i] = from[size_t(i) * size_t(channels) + size_t(k)];
            else
                std::fill(to, to + n, 0.0f);
        }
    } else {
        for (int32_t k = 0; k < outputChannels; ++k) {
            if (buffers[k] == nullptr) continue;
            float* to = buffers[k] + outputIndex;
            for (int64_t i = 0; i < n; ++i) to[i] = from[size_t(i) * size_t(channels) + size_t(k)];
        }
    }
    remaining -= n;
    position += n;
    outputIndex += n;
}

int32_t ImporterAudioCache::Fill(int64_t position, void* privateData) {
    if (readCallback == nullptr || channels <= 0) return host::kImportNoAudioRead;
    windowStart = position;
    const int32_t capacity = Capacity();
    windowFrames = capacity;
    const int32_t result =
        readCallback(privateData, this, position, capacity, rawBuffer.data(), &windowFrames);
    if (result != 0) {
        Empty();
        return result;
    }
    windowFrames = std::clamp(windowFrames, 0, Capacity());
    if (windowFrames == 0) {
        Empty();
        return host::kImportNoAudioRead;
    }
    Convert(windowFrames);
    held = true;
    return host::kImportOk;
}

void ImporterAudioCache::Load(int64_t position, const uint8_t* stored, int32_t frames) {
    const size_t samples = size_t(std::max(frames, 0)) * size_t(channels);
    const size_t bytes = samples * size_t(std::max(bytesPerSample, 0));
    if (rawBuffer.size() < bytes) rawBuffer.resize(bytes);
    if (sampleWindow.size() < samples) sampleWindow.resize(samples);
    if (bytes > 0) std::memcpy(rawBuffer.data(), stored, bytes);
    Hold(position, std::max(frames, 0));
    Convert(windowFrames);
}

void ImporterAudioCache::Silence(int64_t position, int32_t frames) {
    const size_t samples = size_t(std::max(frames, 0)) * size_t(channels);
    if (sampleWindow.size() < samples) sampleWindow.resize(samples);
    std::fill(sampleWindow.begin(), sampleWindow.begin() + ptrdiff_t(samples), 0.0f);
    Hold(position, std::max(frames, 0));
}

void ImporterAudioCache::Convert(int32_t frames) {
    // Never beyond what the raw buffer holds at the format's own width.
    const size_t width = size_t(WidthOf(format));
    const size_t count =
        std::min(size_t(frames) * size_t(channels), std::min(rawBuffer.size() / width, sampleWindow.size()));
    uint8_t* raw = rawBuffer.data();
    float* out = sampleWindow.data();
    switch (format) {
    case kSigned8:
        for (size_t i = 0; i < count; ++i) out[i] = FromTop(uint32_t(raw[i]) << 24);
        break;
    case kUnsigned8:
        for (size_t i = 0; i < count; ++i) out[i] = FromTop(uint32_t(raw[i] ^ 0x80) << 24);
        break;
    case kSigned16:
        for (size_t i = 0; i < count; ++i)
            out[i] = FromTop(uint32_t(raw[2 * i]) << 16 | uint32_t(raw[2 * i + 1]) << 24);
        break;
    case kSigned24:
        for (size_t i = 0; i < count; ++i)
            out[i] = FromTop(uint32_t(raw[3 * i]) << 8 | uint32_t(raw[3 * i + 1]) << 16 |
                             uint32_t(raw[3 * i + 2]) << 24);
        break;
    case kSigned32:
        for (size_t i = 0; i < count; ++i)
            out[i] = FromTop(uint32_t(raw[4 * i]) | uint32_t(raw[4 * i + 1]) << 8 |
                             uint32_t(raw[4 * i + 2]) << 16 | uint32_t(raw[4 * i + 3]) << 24);
        break;
    case kFloat32:
        std::memcpy(out, raw, count * 4);
        break;
    case kFloat64:
        for (size_t i = 0; i < count; ++i) {
            double value = 0;
            std::memcpy(&value, raw + 8 * i, 8);
            out[i] = float(value);
        }
        break;
    case kSigned16BigEndian:
        for (size_t i = 0; i < count; ++i)
            out[i] = FromTop(uint32_t(raw[2 * i]) << 24 | uint32_t(raw[2 * i + 1]) << 16);
        break;
    case kSigned24BigEndian:
        for (size_t i = 0; i < count; ++i)
            out[i] = FromTop(uint32_t(raw[3 * i]) << 24 | uint32_t(raw[3 * i + 1]) << 16 |
                             uint32_t(raw[3 * i + 2]) << 8);
        break;
    case kSigned32BigEndian:
        for (size_t i = 0; i < count; ++i)
            out[i] = FromTop(uint32_t(raw[4 * i]) << 24 | uint32_t(raw[4 * i + 1]) << 16 |
                             uint32_t(raw[4 * i + 2]) << 8 | uint32_t(raw[4 * i + 3]));
        break;
    case kFloat32BigEndian:
        // The raw buffer is swapped in place, then copied.
        for (size_t i = 0; i < count; ++i) {
            std::swap(raw[4 * i], raw[4 * i + 3]);
            std::swap(raw[4 * i + 1], raw[4 * i + 2]);
        }
        std::memcpy(out, raw, count * 4);
        break;
    default:
        break; // another format leaves the window as it was
    }
}

int32_t ImporterAudioCache::Deliver(float* const* buffers, int64_t position, int64_t frames,
                                    void* privateData) {
    int64_t remaining = frames;
    int64_t outputIndex = 0;
    while (remaining > 0) {
        CopyOut(buffers, position, remaining, outputIndex);
        if (remaining == 0) break;
        if (const int32_t result = Fill(position, privateData); result != host::kImportOk) return result;
    }
    lastPosition = position;
    return host::kImportOk;
}

int32_t HostSampleType(int32_t format) {
    switch (format) {
    case ImporterAudioCache::kUnsigned8:
        return 2;
    case ImporterAudioCache::kSigned16:
        return 3;
    case ImporterAudioCache::kSigned24:
        return 4;
    case ImporterAudioCache::kSigned32:
        return 5;
    case ImporterAudioCache::kFloat32:
    case ImporterAudioCache::kFloat64:
        return format;
    default:
        return 14;
    }
}

std::vector<int32_t> ChannelMaskMap(uint32_t mask, int32_t channels) {
    // Host outputs (from 1) of the mask's first six bits.
    constexpr int32_t kOutputOfBit[6] = {1, 2, 5, 6, 3, 4};
    std::vector<int32_t> map(size_t(std::max(channels, 0)), 0);
    std::vector<bool> assigned(map.size(), false);
    bool filled[7] = {};
    int32_t source = 0;
    for (int32_t bit = 0; bit < 32 && source < channels; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        if (bit < 6) {
            map[size_t(source)] = kOutputOfBit[bit];
            assigned[size_t(source)] = true;
            filled[kOutputOfBit[bit]] = true;
        }
        ++source;
    }
    const int32_t outputs = channels <= 2 ? channels : ImporterAudioCache::kMostOutputs;
    for (int32_t output = 1; output <= outputs; ++output) {
        if (filled[output]) continue;
        for (int32_t k = channels - 1; k >= 0; --k) {
            if (assigned[size_t(k)]) continue;
            map[size_t(k)] = -output;
            assigned[size_t(k)] = true;
            break;
        }
    }
    bool identity = true;
    for (int32_t k = 0; k < channels; ++k) identity = identity && map[size_t(k)] == k + 1;
    if (identity) map.clear();
    return map;
}

} // namespace media
