// A frame's corner positions and the grey patches sampled around them: detection on the grey working
// image, bilinear patch extraction, the transform into normalised coordinates, the binary stream forms
// of both sets and of pointers to them, and their one-line summaries.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "outside/vxl/vgl/vgl_point_2d.h"
#include "outside/vxl/vsl/vsl_binary_io.h"
#include "video/stabiliser/zkl/ImageHandle.h"
#include "video/stabiliser/zkl/ImageWarp.h"
#include "video/stabiliser/zqp/HarrisDetector.h"

using zkl_point = vgl_point_2d<float>;

struct zkl_feature_points {
    // Capacity 0, no points.
    zkl_feature_points() = default;
    // Room reserved for max_size points, none valid.
    explicit zkl_feature_points(uint32_t max_size);

    uint32_t max_size = 0;
    uint32_t n = 0; // valid points; the array holds exactly these
    std::vector<zkl_point> points;
};

// Square grey patches, one per point: patch i is patch_bytes bytes at i x patch_bytes, rows top first.
class zkl_feature_patches {
public:
    // No buffer, every count 0.
    zkl_feature_patches() = default;
    // An uninitialised buffer of max_size patches of patch_size x patch_size bytes, none valid.
    zkl_feature_patches(uint32_t max_size, uint32_t patch_size);
    // The counts and a buffer of the same room (none when the source has none) holding the valid
    // patches.
    zkl_feature_patches(const zkl_feature_patches& other);
    zkl_feature_patches& operator=(const zkl_feature_patches& other);
    zkl_feature_patches(zkl_feature_patches&& other) noexcept;
    zkl_feature_patches& operator=(zkl_feature_patches&& other) noexcept;
    ~zkl_feature_patches() = default;

    uint8_t* patch(uint32_t i) { return data.get() + std::size_t(i) * patch_bytes; }
    const uint8_t* patch(uint32_t i) const { return data.get() + std::size_t(i) * patch_bytes; }
    // The patches the buffer has room for: max_size for a set made here; for a set read from a stream
    // only its valid patches, which the stream held (a capacity the stream states sizes nothing), until
    // patches are extracted into it. A copy has the room of its source.
    uint32_t room() const { return room_; }
    // Makes room for count patches (keeping the valid ones), when there is less.
    void make_room(uint32_t count);

    uint32_t max_size = 0;
    uint32_t n = 0; // valid patches, at most max_size
    uint32_t patch_size = 0;
    uint32_t patch_bytes = 0; // patch_size^2
    std::unique_ptr<uint8_t[]> data;

private:
    friend void vsl_b_read(vsl_b_istream& is, zkl_feature_patches& patches);
    uint32_t room_ = 0;
};

// The limits a stored set must keep to be read: larger values come only from damaged streams.
inline constexpr uint32_t zkl_max_stored_points = 100000;
inline constexpr uint32_t zkl_max_patch_size = 63;

// The corner detector's settings for a set of this capacity: tiles of 64 pixels, an absolute threshold
// of 1e-5 and no relative one, sub-pixel fit by differences, no report and no buffer dumps.
zqp_harris_params zkl_corner_params(uint32_t max_size);
// Fills points with the first max_size corners of the grey (8-bit) image, read from its stored rows;
// with rows stored bottom-up each corner (x, y) is kept as (x, height - y). Another format or a
// handle without pixels gives no points.
void zkl_detect_corners(const zkl_image_handle& grey_view, zkl_feature_points& points);
// Cuts a patch around each valid point by bilinear sampling, as many as the patches hold; pixels
// whose sample square leaves the image are 0.
void zkl_extract_patches(const zkl_image_handle& grey_view, const zkl_feature_points& points,
                         zkl_feature_patches& patches);
// Maps the valid points through the transform in place (w rounded to single precision).
void zkl_transform_points(zkl_feature_points& points, const zkl_transform& transform);

// Stream forms. A reader that meets a damaged set (a count beyond the limits or the bytes left, a
// patch_bytes that is not patch_size^2) fails the stream; whatever failed leaves an empty set. A
// points read on a stream already failed changes nothing.
void vsl_b_write(vsl_b_ostream& os, const zkl_feature_points& points);
void vsl_b_read(vsl_b_istream& is, zkl_feature_points& points);
void vsl_b_write(vsl_b_ostream& os, const zkl_feature_patches& patches);
void vsl_b_read(vsl_b_istream& is, zkl_feature_patches& patches);
// Pointers: a bool (set or not), then the object when set. Reading replaces the pointer: a new object
// read from the stream, or null.
void vsl_b_write(vsl_b_ostream& os, const zkl_feature_points* points);
void vsl_b_read(vsl_b_istream& is, std::unique_ptr<zkl_feature_points>& points);
void vsl_b_write(vsl_b_ostream& os, const zkl_feature_patches* patches);
void vsl_b_read(vsl_b_istream& is, std::unique_ptr<zkl_feature_patches>& patches);

// "zkl_feature_points [ max_size = 300 , n = 0 ]" and a line end.
std::ostream& operator<<(std::ostream& out, const zkl_feature_points& points);
// "zkl_feature_patches [ patch_size = 7, n = 0, max_size = 500 ]" and a line end.
std::ostream& operator<<(std::ostream& out, const zkl_feature_patches& patches);
// "ptr: " and the summary, or "NULL PTR" and a line end.
std::ostream& operator<<(std::ostream& out, const zkl_feature_points* points);
// "ptr: " and the summary, or "NULL PTR" without a line end.
std::ostream& operator<<(std::ostream& out, const zkl_feature_patches* patches);
