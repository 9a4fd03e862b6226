// The report's stream form and its text.
#include "video/stabiliser/StabiliserReport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace stabiliser {
namespace {

// The first three numbers lead their blocks in the stream and are compared on reading, so a change
// to a block's layout needs a new number and a matching change in both its writer and its reader.
// The capacity is stored too, and ReadReport refuses a stream with another one.
constexpr int16_t kClipIdentityVersion = 2;
constexpr int16_t kFixedVectorVersion = 2;
constexpr int16_t kListVersion = 1;
constexpr uint32_t kFeatureCacheCapacity = 2;

// The ids as unsigned integers (their bytes those of 32-bit ids wherever the id fits 32 bits).
void WriteList(vsl_b_ostream& os, const std::vector<int64_t>& ids) {
    vsl_b_write(os, kListVersion);
    vsl_b_write(os, int32_t(ids.size()));
    // The cast keeps the bit pattern and ReadList casts back, so a negative id would survive the
    // round trip.
    for (const int64_t id : ids) vsl_b_write(os, uint64_t(id));
}

// False when the stream failed or held another version; a count beyond the bytes left fails it.
bool ReadList(vsl_b_istream& is, std::vector<int64_t>& ids) {
    int16_t version = 0;
    int32_t count = 0;
    vsl_b_read(is, version);
    vsl_b_read(is, count);
    if (!is) return false;
    // The sign is tested before the cast to size_t. The stream itself is still good here, so it is
    // marked as failed for callers that look at it rather than at the answer.
    if (version != kListVersion || count < 0 || size_t(count) > is.bytes_left()) {
        is.set_failed();
        return false;
    }
    // Ids are appended to what the list holds, and those read before a failure stay. ReadReport
    // passes the lists of a fresh report, so they start empty.
    for (int32_t i = 0; i < count && is.good(); ++i) {
        uint64_t id = 0;
        vsl_b_read(is, id);
        if (is.good()) ids.push_back(int64_t(id));
    }
    return is.good();
}

// A fixed vector is a version, a length of 4, a true flag and 16 bytes, the floats least
// significant byte first. 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F on a machine
// of either byte order.
void WriteMotion(vsl_b_ostream& os, const PairMotion& motion) {
    vsl_b_write(os, kFixedVectorVersion);
    vsl_b_write(os, int32_t(4));
    vsl_b_write(os, true);
    uint8_t bytes[16];
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, &motion[size_t(i)], 4);
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = uint8_t(bits >> (8 * b));
    }
    vsl_b_write_block(os, bytes, sizeof bytes);
}

// Mirrors WriteMotion. The motion is left alone until the 16 bytes have arrived, and its values
// are not judged here: ReadReport hands PlausibleMotion to ReadCache for that, so an odd value
// does not stop the reading.
bool ReadMotion(vsl_b_istream& is, PairMotion& motion) {
    int16_t version = 0;
    int32_t length = 0;
    bool present = false;
    vsl_b_read(is, version);
    vsl_b_read(is, length);
    vsl_b_read(is, present);
    if (!is) return false;
    if (version != kFixedVectorVersion || length != 4 || !present) {
        is.set_failed();
        return false;
    }
    uint8_t bytes[16];
    vsl_b_read_block(is, bytes, sizeof bytes);
    if (!is) return false;
    for (int i = 0; i < 4; ++i) {
        const uint32_t bits = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 |
                              uint32_t(bytes[i * 4 + 2]) << 16 | uint32_t(bytes[i * 4 + 3]) << 24;
        std::memcpy(&motion[size_t(i)], &bits, 4);
    }
    return true;
}

void WriteClip(vsl_b_ostream& os, const StabiliserClipIdentity& clip) {
    vsl_b_write(os, kClipIdentityVersion);
    // ReadClip takes these three in the same order; nothing in the stream names them, so a swap
    // here would go unnoticed there.
    for (const int32_t value : {clip.firstFrame, clip.lastFrame, clip.timeStep}) vsl_b_write(os, value);
    vsl_b_write(os, clip.timeScale);
    // ReadClip refuses a count above kMostSeenFrames, so a longer list must be cut here. The list
    // has the most recent first: of 20 looks, the 16 most recent would be written.
    const size_t count = std::min(clip.seen.size(), kMostSeenFrames);
    vsl_b_write(os, int32_t(count));
    for (size_t i = 0; i < count; ++i) {
        vsl_b_write(os, clip.seen[i].frame);
        vsl_b_write_block(os, clip.seen[i].cells.data(), clip.seen[i].cells.size());
    }
}

// False when the stream failed, or opened with another version or more seen frames than a state keeps
// (which fails it). A second look of a frame is read and dropped.
bool ReadClip(vsl_b_istream& is, StabiliserClipIdentity& clip) {
    int16_t version = 0;
    vsl_b_read(is, version);
    if (!is) return false;
    // The version is judged before the remaining fields are read, since another version may lay
    // them out differently.
    if (version != kClipIdentityVersion) {
        is.set_failed();
        return false;
    }
    for (int32_t* value : {&clip.firstFrame, &clip.lastFrame, &clip.timeStep}) vsl_b_read(is, *value);
    vsl_b_read(is, clip.timeScale);
    int32_t count = 0;
    vsl_b_read(is, count);
    if (!is) return false;
    if (count < 0 || size_t(count) > kMostSeenFrames) {
        is.set_failed();
        return false;
    }
    clip.seen.clear();
    for (int32_t i = 0; i < count; ++i) {
        StabiliserSeenFrame seen;
        vsl_b_read(is, seen.frame);
        vsl_b_read_block(is, seen.cells.data(), seen.cells.size());
        if (!is) return false;
        // The frames come most recent first, so the look kept for a repeated frame is the more
        // recent one. Appending keeps the stored order, which Remember would reverse because it
        // inserts at the front.
        if (clip.LookOf(seen.frame) == nullptr) clip.seen.push_back(seen);
    }
    return true;
}

// kCut means the stream failed on the way, and ReadReport then keeps what it has. kRefused means
// that the capacity or count is unacceptable, and ReadReport then goes back to a fresh report.
enum class Read { kDone, kCut, kRefused };

// One cache: its capacity, its count, then per entry the id and the value. A capacity that fails
// accept refuses the stream; an entry whose value fails keep is read and not inserted.
template <class Cache, class ReadValue, class Accept, class Keep>
Read ReadCache(vsl_b_istream& is, Cache& cache, ReadValue readValue, Accept accept, Keep keep) {
    int32_t capacity = 0, count = 0;
    vsl_b_read(is, capacity);
    vsl_b_read(is, count);
    if (!is) return Read::kCut;
    // The accepted capacity bounds the count, and so the loop below. With a capacity of 2, a count
    // of 3 is refused before an entry is read.
    if (!accept(capacity) || count < 0 || count > capacity) return Read::kRefused;
    cache.Clear();
    cache.SetCapacity(size_t(capacity));
    for (int32_t i = 0; i < count; ++i) {
        int64_t id = 0;
        vsl_b_read(is, id);
        // A new value per entry, empty or zero at first, so nothing carries over from the entry
        // before.
        typename Cache::Entry::second_type value{};
        if (!is || !readValue(value)) return Read::kCut;
        // Judged after the value is read in full, so dropping it leaves the stream at the next
        // entry. Entries come oldest first and Insert puts each at the front, which restores the
        // order of use.
        if (keep(value)) cache.Insert(id, std::move(value));
    }
    return Read::kDone;
}

// An absent set (a null pointer) is no feature set: the frame is tracked again.
bool KeepPoints(const std::unique_ptr<zkl_feature_points>& points) {
    if (points == nullptr) return false;
    if (points->n > kMostStoredFeatures) return false;
    // One coordinate that is infinite or not a number drops the whole set, not just its point.
    for (const zkl_point& point : points->points)
        if (!std::isfinite(point.x()) || !std::isfinite(point.y())) return false;
    return true;
}

bool KeepPatches(const std::unique_ptr<zkl_feature_patches>& patches) {
    return patches != nullptr && patches->n <= kMostStoredFeatures;
}

} // namespace

// Compares sums instead of averages, which needs no division: 64 cells at a tolerance of 8 allow a
// total difference of 512. Each cell off by 8 is still the same look, and one grey level more is
// not.
bool SameLook(const StabiliserThumbnail& a, const StabiliserThumbnail& b) {
    int32_t difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference += std::abs(int32_t(a[i]) - int32_t(b[i]));
    return difference <= kThumbnailTolerance * int32_t(a.size());
}

// The pointer leads into seen, so it must not be used after Remember or another change to that
// list.
const StabiliserThumbnail* StabiliserClipIdentity::LookOf(int32_t frame) const {
    for (const StabiliserSeenFrame& entry : seen)
        if (entry.frame == frame) return &entry.cells;
    return nullptr;
}

// The frame's old entry goes first, so frames stay distinct: seeing a kept frame again moves it to
// the front and leaves the count as it was, while a 17th distinct frame pushes out the last.
void StabiliserClipIdentity::Remember(int32_t frame, const StabiliserThumbnail& cells) {
    const auto found = std::find_if(seen.begin(), seen.end(),
                                    [&](const StabiliserSeenFrame& entry) { return entry.frame == frame; });
    if (found != seen.end()) seen.erase(found);
    seen.insert(seen.begin(), StabiliserSeenFrame{frame, cells});
    if (seen.size() > kMostSeenFrames) seen.resize(kMostSeenFrames);
}

// The first two values hold scale and rotation together. For 0.6 and 0.8 the scale is 1 and
// passes; for 0.3 and 0.3 it is about 0.42, below the least, and the motion is implausible.
bool PlausibleMotion(const PairMotion& motion) {
    for (const float value : motion)
        if (!std::isfinite(value)) return false;
    const double scale = std::hypot(double(motion[0]), double(motion[1]));
    return scale >= kLeastPairScale && scale <= kMostPairScale &&
           std::fabs(motion[2]) <= kMostPairTranslation && std::fabs(motion[3]) <= kMostPairTranslation;
}

// A cache starts with capacity 0 and then keeps nothing it is given, so the feature caches get
// their size here. The pairs cache stays at 0 until its capacity is set from elsewhere.
StabiliserReport::StabiliserReport() {
    points.SetCapacity(kFeatureCacheCapacity);
    patches.SetCapacity(kFeatureCacheCapacity);
}

// The order of the writes is the format, and ReadReport must follow it step by step. Nothing is
// answered about a stream that ran full, so the caller has to ask the stream itself.
void WriteReport(vsl_b_ostream& os, const StabiliserReport& report) {
    WriteClip(os, report.clip);
    vsl_b_write(os, report.fresh);
    vsl_b_write(os, int32_t(report.points.Capacity()));
    vsl_b_write(os, int32_t(report.points.Count()));
    report.points.ForEachOldestFirst([&](int64_t id, const std::unique_ptr<zkl_feature_points>& points) {
        vsl_b_write(os, id);
        // The cache keeps ownership; the stream gets a plain pointer to write from.
        vsl_b_write(os, points.get());
    });
    vsl_b_write(os, int32_t(report.patches.Capacity()));
    vsl_b_write(os, int32_t(report.patches.Count()));
    report.patches.ForEachOldestFirst([&](int64_t id, const std::unique_ptr<zkl_feature_patches>& patches) {
        vsl_b_write(os, id);
        vsl_b_write(os, patches.get());
    });
    vsl_b_write(os, int32_t(report.pairs.Capacity()));
    vsl_b_write(os, int32_t(report.pairs.Count()));
    report.pairs.ForEachOldestFirst([&](int64_t id, const PairMotion& motion) {
        vsl_b_write(os, id);
        WriteMotion(os, motion);
    });
    vsl_b_write(os, report.video);
    // Just these three settings are stored. After reading, the other members of settings have
    // their defaults, because ReadReport starts from a fresh report.
    vsl_b_write(os, report.settings.smoothness);
    vsl_b_write(os, report.settings.zoomToFill);
    vsl_b_write(os, report.settings.maxCrop);
    for (const int32_t value : {report.framesProcessed, report.cropConstraintCount, report.processingTime,
                                report.getFrameTime, report.minifyTime})
        vsl_b_write(os, value);
    vsl_b_write(os, report.reportFlag);
    WriteList(os, report.failures);
    WriteList(os, report.cuts);
}

bool ReadReport(vsl_b_istream& is, StabiliserReport& report) {
    // Emptied before the first read, so an early return cannot leave values of an earlier state
    // behind.
    report = StabiliserReport();
    // ReadCache answers kRefused without marking the stream, so this marks it as well as resetting
    // the report.
    const auto refuse = [&] {
        report = StabiliserReport();
        is.set_failed();
        return false;
    };
    StabiliserClipIdentity clip;
    // An identity that was cut short is refused like one of another version: without it, nothing
    // tells which clip the state belongs to.
    if (!ReadClip(is, clip)) return refuse();
    report.clip = clip;
    vsl_b_read(is, report.fresh);
    if (!is) return false;
    const auto featureCapacity = [](int32_t capacity) { return capacity == int32_t(kFeatureCacheCapacity); };
    Read read = ReadCache(
        is, report.points,
        [&](std::unique_ptr<zkl_feature_points>& points) { return vsl_b_read(is, points), is.good(); },
        featureCapacity, KeepPoints);
    if (read == Read::kRefused) return refuse();
    if (read == Read::kCut) return false;
    read = ReadCache(
        is, report.patches,
        [&](std::unique_ptr<zkl_feature_patches>& patches) { return vsl_b_read(is, patches), is.good(); },
        featureCapacity, KeepPatches);
    if (read == Read::kRefused) return refuse();
    if (read == Read::kCut) return false;
    read = ReadCache(
        is, report.pairs, [&](PairMotion& motion) { return ReadMotion(is, motion); },
        [](int32_t capacity) { return capacity >= 0 && capacity <= int32_t(kMostStoredPairs); },
        PlausibleMotion);
    if (read == Read::kRefused) return refuse();
    if (read == Read::kCut) return false;
    // Read into a local first, so a description that is cut short does not reach the report half
    // filled.
    StabiliserVideoDescription video;
    vsl_b_read(is, video);
    if (!is) return false;
    report.video = video;
    vsl_b_read(is, report.settings.smoothness);
    vsl_b_read(is, report.settings.zoomToFill);
    vsl_b_read(is, report.settings.maxCrop);
    for (int32_t* value : {&report.framesProcessed, &report.cropConstraintCount, &report.processingTime,
                           &report.getFrameTime, &report.minifyTime}) {
        vsl_b_read(is, *value);
        *value = std::max(*value, int32_t{0});
    }
    vsl_b_read(is, report.reportFlag);
    // Checks the settings, counters and flag read above in one go, before the lists. If the
    // failures are cut short, the ids read so far stay and cuts remains empty.
    if (!is || !ReadList(is, report.failures)) return false;
    return ReadList(is, report.cuts);
}

void WriteReportText(std::ostream& out, const StabiliserReport& report) {
    const StabiliserVideoDescription& video = report.video;
    const bool fields = video.interlaced;
    const char* unit = fields ? "fields" : "frames";
    out << "Quellin Scalmor report :\n";
    out << "  supplied video was " << video.width << "x" << video.height << " ";
    if (video.interlaced)
        out << "interlaced "
            << (video.field_order == video.field_selection ? "with top field temporally first (NTSC)"
                                                           : "with bottom field temporally first (PAL)");
    else
        out << "non-interlaced";
    out << "\n";
    const float crop = report.settings.maxCrop;
    // Both the window and the crop are rounded up. A smoothness of 0.8 gives 80.8 and prints 81; a
    // crop of 0.07 on 720 x 480 gives 50.4 and 33.6 and prints 51x34.
    out << "  smoothing window = " << std::ceil(101 * report.settings.smoothness)
        << (fields ? " fields, " : " frames, ")
        << "zoom-to-fill = " << (report.settings.zoomToFill ? "on" : "off") << ", "
        << "max crop = " << crop << " (" << std::ceil(video.width * crop) << "x"
        << std::ceil(video.height * crop) << " pixels)\n";
    out << "  " << report.framesProcessed << " " << unit << " were processed, " << report.cropConstraintCount
        << " of which exercised the cropping constraint\n";
    // Without processing time or frames the shares and the time per frame are 0, not a division by 0.
    const auto share = [&](int32_t part) {
        // Starting with 100.0 keeps the sum in floating point: 250 of 1000 msec gives 25, where
        // integer division of the two would give 0.
        return report.processingTime != 0 ? 100.0 * part / report.processingTime : 0.0;
    };
    out << "  total time spent processing = " << report.processingTime << " msec"
        << " (" << report.getFrameTime << " in get_frame = " << share(report.getFrameTime) << "%)"
        << " (" << report.minifyTime << " in minify    = " << share(report.minifyTime) << "%)"
        << " ("
        << (report.framesProcessed != 0 ? double(report.processingTime) / report.framesProcessed : 0.0)
        << " msec per " << (fields ? "field" : "frame") << ")\n";
    // Prints ids as a reader counts frames. For fields, id 9 is frame 4, second field, printed as
    // 4:1; for whole frames the id carries an offset of 100000, so 100004 is printed as 4.
    const auto frames = [&](const std::vector<int64_t>& ids) {
        for (const int64_t id : ids) {
            if (fields)
                out << id / 2 << ":" << id % 2 << " ";
            else
                out << id - 100000 << " ";
        }
    };
    if (!report.failures.empty()) {
        out << "  tracking failed at frames ";
        frames(report.failures);
        out << "\n";
    } else {
        out << "  there were no tracking failures\n";
    }
    if (!report.cuts.empty()) {
        out << "  cuts detected at frames ";
        frames(report.cuts);
        out << "\n";
    } else {
        out << "  no cuts were detected\n";
    }
}

} // namespace stabiliser
