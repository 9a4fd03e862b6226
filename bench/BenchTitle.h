// The material of a 2-hour title the access-unit benchmarks share: its times (27 MHz ticks), counts
// and the pictures of its video.
#pragma once

#include <cstdint>

#include "bench/BenchSmoke.h"
#include "dvd/planning/AUList.h"

namespace benchtitle {

constexpr int64_t kField = 450450;
constexpr int64_t kFrame = 2 * kField;
// 2 hours at 29.97 frames per second; 2 minutes in the smoke run (bench/BenchSmoke.h).
inline const uint32_t kPictures = BenchSmokeOr<uint32_t>(215784, 3600);
// 2 hours of 32 ms frames; 2 minutes in the smoke run.
inline const uint32_t kAC3Frames = BenchSmokeOr<uint32_t>(225000, 3750);
constexpr int64_t kAC3Period = 42336000; // 1/1,323,000,000 s
constexpr uint32_t kGOPLength = 15;

// Open GOPs of 15 pictures in decoding order, I B B P B B ..., of 20,000 to 26,000 bytes, with display
// times from the GOP start.
inline VideoAURecord TitlePicture(uint32_t i) {
    const uint32_t gop = i / kGOPLength;
    const uint32_t k = i % kGOPLength;
    // Decode position k shows at: I and P pictures 3 frames on from the previous anchor, B before them.
    uint32_t display = 0;
    if (k == 0)
        display = 2;
    else if (k % 3 == 0)
        display = k + 2;
    else
        display = k - 1;
    VideoAURecord r;
    r.size = 20000 + (i % 7) * 1000;
    r.pts = (int64_t(gop) * kGOPLength + display) * kFrame;
    r.duration = kFrame;
    r.gopStart = k == 0;
    r.pictureType = k == 0 ? 1 : (k % 3 == 0 ? 2 : 3);
    r.pictureStructure = 3;
    r.topFieldFirst = 1;
    return r;
}

} // namespace benchtitle
