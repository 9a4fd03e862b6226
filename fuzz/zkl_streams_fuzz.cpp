// libFuzzer target of the stabiliser's stored feature sets: any bytes, read as a binary stream, give
// a points set and a patches set in pointer form, a bare points set, a bare patches set and a video
// description. Every set read must be whole (an empty set when its read failed), must write and read
// back the same, and the sets read must go through the matcher without reading outside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "video/stabiliser/zkl/FeatureMatch.h"
#include "video/stabiliser/zkl/FeatureServices.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckWhole(const zkl_feature_points& points) {
    Check(points.n <= points.max_size && points.n == points.points.size());
    Check(points.max_size <= zkl_max_stored_points);
}

void CheckWhole(const zkl_feature_patches& patches) {
    Check(patches.n <= patches.max_size && patches.patch_bytes == patches.patch_size * patches.patch_size);
    Check(patches.n == 0 || patches.data != nullptr);
}

// The same floats bit for bit (NaNs included).
bool SameBits(const std::vector<zkl_point>& a, const std::vector<zkl_point>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float values[4] = {a[i].x(), a[i].y(), b[i].x(), b[i].y()};
        if (std::memcmp(values, values + 2, sizeof(float) * 2) != 0) return false;
    }
    return true;
}

template <class Set> Set RoundTrip(const Set& set) {
    std::vector<uint8_t> buffer(16 + 8 * std::size_t(set.max_size) + 4096 * std::size_t(set.n));
    vsl_b_ostream os(buffer.data(), buffer.size());
    vsl_b_write(os, set);
    Check(os.good());
    vsl_b_istream is(buffer.data(), os.size());
    Set again;
    vsl_b_read(is, again);
    Check(is.good() && is.bytes_left() == 0);
    Check(again.max_size == set.max_size && again.n == set.n);
    return again;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vsl_b_istream is(data, size);
    std::unique_ptr<zkl_feature_points> pointed_points;
    std::unique_ptr<zkl_feature_patches> pointed_patches;
    zkl_feature_points points;
    zkl_feature_patches patches;
    StabiliserVideoDescription description;
    vsl_b_read(is, pointed_points);
    vsl_b_read(is, pointed_patches);
    vsl_b_read(is, points);
    vsl_b_read(is, patches);
    vsl_b_read(is, description);
    Check(description.field_order >= 0 && description.field_order <= 2);

    if (pointed_points) CheckWhole(*pointed_points);
    if (pointed_patches) CheckWhole(*pointed_patches);
    CheckWhole(points);
    CheckWhole(patches);
    Check(SameBits(RoundTrip(points).points, points.points));
    const zkl_feature_patches copy = RoundTrip(patches);
    if (patches.n > 0)
        Check(std::memcmp(copy.data.get(), patches.data.get(),
                          std::size_t(patches.n) * patches.patch_bytes) == 0);

    // A stored state's sets need not agree with each other: the matcher passes over what is missing.
    const zkl_feature_points& other_points = pointed_points ? *pointed_points : points;
    const zkl_feature_patches& other_patches = pointed_patches ? *pointed_patches : patches;
    zkl_feature_match_disparity<zkl_similarity_wncc> matcher(points, patches, other_points, other_patches,
                                                             0.5f);
    std::vector<zkl_match_pair> pairs;
    std::vector<float> scores;
    matcher.match(pairs, scores);
    for (const zkl_match_pair& pair : pairs)
        Check(uint32_t(pair.first) < patches.n && uint32_t(pair.second) < other_patches.n);
    return 0;
}
