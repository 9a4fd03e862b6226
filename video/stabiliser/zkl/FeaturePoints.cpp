// Feature points and patches: detection through the corner detector, bilinear patches, the point
// transform, and the checked stream forms.
#include "video/stabiliser/zkl/FeaturePoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include "outside/vxl/vil/vil_image.h"

namespace {

// The grey handle's stored rows as an 8-bit image of one component, row r at data + r x stride: the
// rows in the order they are stored, whatever the handle's origin.
class StoredRows : public vil_image {
public:
    explicit StoredRows(const zkl_image_handle& handle) : handle_(handle) {}
    int width() const override { return handle_.width; }
    int height() const override { return handle_.height; }
    int components() const override { return 1; }
    int bits_per_component() const override { return 8; }
    vil_component_format component_format() const override { return VIL_COMPONENT_FORMAT_UNSIGNED_INT; }
    // Packs the section tightly, w bytes per row, so buf needs w x h bytes whatever the stride.
    // With a stride of 8, x0 = 2 and y0 = 1, row r = 1 is read from data + 18. A section outside
    // the image copies nothing and returns false.
    bool get_section(void* buf, int x0, int y0, int w, int h) const override {
        if (!section_inside(*this, x0, y0, w, h)) return false;
        for (int r = 0; r < h; ++r)
            if (w > 0)
                std::memcpy(static_cast<uint8_t*>(buf) + std::size_t(r) * w,
                            handle_.data + std::size_t(y0 + r) * std::size_t(handle_.stride) + x0,
                            std::size_t(w));
        return true;
    }

private:
    // Held by reference: the handle and its pixels must outlive this object, as they do in
    // zkl_detect_corners, where both last for the call.
    const zkl_image_handle& handle_;
};

// The gate before pixels are read. A stride below the width is refused, since the rows would then
// overlap.
bool ReadableGrey(const zkl_image_handle& handle) {
    return handle.data != nullptr && handle.bpp == 8 && handle.width > 0 && handle.height > 0 &&
           handle.stride >= handle.width;
}

// A set emptied after a failed read.
void Clear(zkl_feature_points& points) {
    // The capacity goes to 0 as well, so a later zkl_detect_corners into this set keeps no corner
    // until max_size is set again.
    points.max_size = 0;
    points.n = 0;
    points.points.clear();
}

} // namespace

// Only reserves storage; the list stays empty until points are detected or read.
zkl_feature_points::zkl_feature_points(uint32_t max_size_) : max_size(max_size_) {
    points.reserve(max_size);
}

// The size of data is computed from patch_bytes, and members are initialised in the order of their
// declaration, so patch_bytes must stay declared before data. The bytes are left uninitialised:
// patches from n on hold nothing meaningful.
zkl_feature_patches::zkl_feature_patches(uint32_t max_size_, uint32_t patch_size_)
    : max_size(max_size_), patch_size(patch_size_), patch_bytes(patch_size_ * patch_size_),
      data(new uint8_t[std::size_t(max_size_) * patch_bytes]), room_(max_size_) {}

zkl_feature_patches::zkl_feature_patches(const zkl_feature_patches& other)
    : max_size(other.max_size), n(other.n), patch_size(other.patch_size), patch_bytes(other.patch_bytes) {
    if (other.data) {
        data.reset(new uint8_t[std::size_t(other.room_) * patch_bytes]);
        room_ = other.room_;
        // Copies the filled patches alone, though the new buffer has the full room. n is a plain
        // field that other code sets, so it is held to the capacity and to the storage that
        // exists.
        std::memcpy(data.get(), other.data.get(), std::size_t(std::min({n, max_size, room_})) * patch_bytes);
    }
}

void zkl_feature_patches::make_room(uint32_t count) {
    // Storage never shrinks, and a set without data gets a buffer even when count is 0.
    if (data && count <= room_) return;
    std::unique_ptr<uint8_t[]> wider(new uint8_t[std::size_t(count) * patch_bytes]);
    // zkl_extract_patches raises n before it calls this, so the old room has to bound the copy: a
    // set with room for 1 patch and n already 50 copies 1.
    if (data) std::memcpy(wider.get(), data.get(), std::size_t(std::min({n, room_, count})) * patch_bytes);
    data = std::move(wider);
    room_ = count;
}

zkl_feature_patches& zkl_feature_patches::operator=(const zkl_feature_patches& other) {
    // The copy is built in full before the move, so if its allocation throws, this set keeps its
    // old content.
    if (this != &other) *this = zkl_feature_patches(other);
    return *this;
}

zkl_feature_patches::zkl_feature_patches(zkl_feature_patches&& other) noexcept
    : max_size(other.max_size), n(other.n), patch_size(other.patch_size), patch_bytes(other.patch_bytes),
      data(std::move(other.data)), room_(other.room_) {
    // The storage has moved away; counts left behind would describe patches that are no longer
    // there.
    other.max_size = other.n = other.patch_size = other.patch_bytes = other.room_ = 0;
}

zkl_feature_patches& zkl_feature_patches::operator=(zkl_feature_patches&& other) noexcept {
    // Without this test a move onto itself would set its own counts to 0.
    if (this != &other) {
        max_size = other.max_size;
        n = other.n;
        patch_size = other.patch_size;
        patch_bytes = other.patch_bytes;
        data = std::move(other.data);
        room_ = other.room_;
        other.max_size = other.n = other.patch_size = other.patch_bytes = other.room_ = 0;
    }
    return *this;
}

zqp_harris_params zkl_corner_params(uint32_t max_size) {
    zqp_harris_params params;
    params.verbose = false;
    params.adaptive = true;
    // The cast to a signed count would turn a max_size above INT32_MAX negative, hence the limit.
    params.num_corners = int32_t(std::min<uint32_t>(max_size, INT32_MAX));
    params.sigma_gradient = 1.0f;
    params.sigma_integration = 1.0f;
    params.tile_size = 64;
    params.spread = true;
    params.corners_per_tile = 40;
    params.fit_by_differences = true;
    params.use_relative_threshold = false;
    params.use_absolute_threshold = true;
    params.absolute_threshold = 1.0e-5f;
    params.use_harris_measure = false;
    params.dump_buffers = false;
    return params;
}

// The set is emptied first and its max_size kept, so an unreadable image leaves no points from an
// earlier frame. max_size must be set by the caller: it sizes the detector's request and caps the
// result.
void zkl_detect_corners(const zkl_image_handle& grey_view, zkl_feature_points& points) {
    points.points.clear();
    points.n = 0;
    if (!ReadableGrey(grey_view)) return;
    const StoredRows image(grey_view);
    zqp_harris_detector detector(zkl_corner_params(points.max_size));
    detector.detect(image);
    std::vector<zkl_point> corners;
    detector.get_corners(corners);
    // The detector sees the rows in stored order, so for other origins y is measured from the
    // opposite edge: in a picture 120 high, a corner at y = 30 becomes 90.
    const bool bottom_up = grey_view.origin != zkl_origin_top_left;
    for (const zkl_point& corner : corners) {
        // Holds the set to its capacity however many corners come back; those kept are the first
        // in the detector's order.
        if (points.points.size() >= points.max_size) break;
        points.points.push_back(bottom_up ? zkl_point(corner.x(), float(grey_view.height) - corner.y())
                                          : corner);
    }
    points.n = uint32_t(points.points.size());
}

void zkl_extract_patches(const zkl_image_handle& grey_view, const zkl_feature_points& points,
                         zkl_feature_patches& patches) {
    // Never more patches than the set's capacity or than there are points; a set read with room for
    // fewer (its valid patches alone) is given the room first.
    const uint32_t count = std::min(
        {points.n, uint32_t(std::min<std::size_t>(points.points.size(), UINT32_MAX)), patches.max_size});
    // Set even when the set has no storage, so users of the patches must test data as well as n,
    // as the matcher and the stream writer do.
    patches.n = count;
    if (count == 0 || !patches.data) return;
    patches.make_room(count);
    const bool readable = ReadableGrey(grey_view);
    const zkl_image_view<zkl_grey_pixel> view(grey_view);
    const int32_t s = int32_t(patches.patch_size);
    // Integer division: a size of 15 puts 7 samples on either side of the point, while a size of 4
    // puts 1 before it and 2 after. zkl_gaussian_weights finds its centre in the same way.
    const float h = float((s - 1) / 2);
    for (uint32_t i = 0; i < count; ++i) {
        const float left = points.points[i].x() - h, top = points.points[i].y() - h;
        uint8_t* out = patches.patch(i);
        // A corner (left or top beyond -s - 1 or past the far edge, or not a number: a point read from
        // a stream) reaches no readable pixel: its patch is all 0, and no position outside the
        // integers is truncated.
        if (!(left > -float(s) - 1 && left < float(grey_view.width) && top > -float(s) - 1 &&
              top < float(grey_view.height))) {
            // The test above is written as a negation because comparisons with a NaN are false: it
            // lands here instead of reaching the integer cast below, which is undefined for it.
            std::fill(out, out + std::size_t(s) * std::size_t(s), uint8_t(0));
            continue;
        }
        // For a point at (20.25, 30.5) and size 15, left is 13.25 and top 23.5: ix = 13, iy = 23,
        // fx = 0.25, fy = 0.5. The four neighbours a, b, d, e then weigh 0.375, 0.125, 0.375 and
        // 0.125.
        const int32_t ix = int32_t(left), iy = int32_t(top);
        const float fx = left - float(ix), fy = top - float(iy);
        for (int32_t r = 0; r < s; ++r)
            for (int32_t c = 0; c < s; ++c) {
                const int32_t px = ix + c, py = iy + r;
                uint8_t value = 0;
                // A sample also reads the pixel to its right and the one below, so the last column
                // and row cannot start one: at a width of 160, px ends at 158. Samples outside
                // stay 0, and with an unreadable handle the whole patch does.
                if (readable && px >= 0 && py >= 0 && px < grey_view.width - 1 && py < grey_view.height - 1) {
                    const float a = *view.at(px, py), b = *view.at(px + 1, py), d = *view.at(px, py + 1),
                                e = *view.at(px + 1, py + 1);
                    // Truncated like every sample; a point less than a pixel left of or above
                    // the readable area truncates towards it, so its fractions lie in -1 .. 0 and
                    // the sum extrapolates past 0 .. 255: it is held to the byte's range.
                    const float sum =
                        (1 - fy) * (fx * b) + (1 - fy) * ((1 - fx) * a) + fx * (fy * e) + (1 - fx) * (fy * d);
                    // With fx = -0.5, fy = 0, a = 200 and b = 50 the sum is 1.5 x 200 - 0.5 x 50 =
                    // 275, stored as 255. Without the clamp the cast of such a value to a byte
                    // would be undefined.
                    value = uint8_t(std::clamp(std::trunc(sum), 0.0f, 255.0f));
                }
                *out++ = value;
            }
    }
}

void zkl_transform_points(zkl_feature_points& points, const zkl_transform& m) {
    const std::size_t count = std::min<std::size_t>(points.n, points.points.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double x = points.points[i].x(), y = points.points[i].y();
        // The divisor is rounded to single precision before use, which affects the last digits of
        // the result. If it is 0 the point becomes infinite or NaN, and zkl_extract_patches gives
        // such a point an all-0 patch.
        const double w = float(m(2, 0) * x + m(2, 1) * y + m(2, 2));
        // Both coordinates were read into x and y beforehand, so setting the point cannot disturb
        // its own second sum. With an identity matrix changed to m(0, 2) = 3 and m(2, 2) = 2, the
        // point (5, 6) moves to (4, 3).
        points.points[i].set(float((m(0, 0) * x + m(0, 1) * y + m(0, 2)) / w),
                             float((m(1, 0) * x + m(1, 1) * y + m(1, 2)) / w));
    }
}

void vsl_b_write(vsl_b_ostream& os, const zkl_feature_points& points) {
    // The count written is the number of points that follow, not the raw n; the reader would
    // otherwise take later data for coordinates.
    const uint32_t count = uint32_t(std::min<std::size_t>(points.n, points.points.size()));
    vsl_b_write(os, points.max_size);
    vsl_b_write(os, count);
    for (uint32_t i = 0; i < count; ++i) {
        vsl_b_write(os, points.points[i].x());
        vsl_b_write(os, points.points[i].y());
    }
}

void vsl_b_read(vsl_b_istream& is, zkl_feature_points& points) {
    // A stream that has already failed leaves the set as it was, whereas a failure from here on
    // leaves it empty.
    if (!is) return;
    Clear(points);
    uint32_t max_size = 0, n = 0;
    vsl_b_read(is, max_size);
    vsl_b_read(is, n);
    // Each point takes eight bytes: a count the stream cannot hold is refused before any storage.
    if (!is || max_size > zkl_max_stored_points || n > max_size || n > is.bytes_left() / 8) {
        is.set_failed();
        return;
    }
    // max_size comes from the stream, but the bound on stored points above limits what this can
    // reserve.
    points.points.reserve(max_size);
    for (uint32_t i = 0; i < n; ++i) {
        float x = 0, y = 0;
        vsl_b_read(is, x);
        vsl_b_read(is, y);
        points.points.emplace_back(x, y);
    }
    if (!is) return Clear(points);
    // Capacity and count are set last, once the coordinates have all been read, so n never
    // promises points that did not arrive.
    points.max_size = max_size;
    points.n = n;
}

void vsl_b_write(vsl_b_ostream& os, const zkl_feature_patches& patches) {
    // A set without storage is written with a count of 0 and no block, yet keeps its capacity and
    // patch size.
    const uint32_t count = patches.data ? std::min(patches.n, patches.max_size) : 0;
    vsl_b_write(os, patches.max_size);
    vsl_b_write(os, count);
    vsl_b_write(os, patches.patch_size);
    vsl_b_write(os, patches.patch_bytes);
    if (count > 0) vsl_b_write_block(os, patches.data.get(), std::size_t(count) * patches.patch_bytes);
}

void vsl_b_read(vsl_b_istream& is, zkl_feature_patches& patches) {
    // Emptied before anything is read, so each early return below leaves an empty set, even on a
    // stream that had already failed.
    patches = zkl_feature_patches();
    uint32_t max_size = 0, n = 0, patch_size = 0, patch_bytes = 0;
    vsl_b_read(is, max_size);
    vsl_b_read(is, n);
    vsl_b_read(is, patch_size);
    vsl_b_read(is, patch_bytes);
    if (!is) return;
    // The bounds keep max_size x patch_bytes below 2^29, and the valid patches must all be there.
    if (max_size > zkl_max_stored_points || patch_size > zkl_max_patch_size ||
        patch_bytes != patch_size * patch_size || n > max_size ||
        (patch_bytes > 0 && n > is.bytes_left() / patch_bytes)) {
        // The order of the tests matters: the patch size is bounded before it is squared, and
        // patch_bytes is known not to be 0 before it divides. With 15 x 15 patches and 1000 bytes
        // left, an n of 4 passes and 5 is refused.
        is.set_failed();
        return;
    }
    zkl_feature_patches read;
    read.max_size = max_size;
    read.n = n;
    read.patch_size = patch_size;
    read.patch_bytes = patch_bytes;
    // Room for the valid patches alone, which the stream holds: the capacity it states is not
    // allocated (a set stored with n 1 and max_size 100000 of 63 x 63 would take 397 MB).
    if (n > 0) {
        read.data.reset(new uint8_t[std::size_t(n) * patch_bytes]);
        // The room may now be smaller than max_size; make_room widens it when zkl_extract_patches
        // needs more. A set stored with n = 0 gets no storage, and extraction writes no patches
        // into it.
        read.room_ = n;
        vsl_b_read_block(is, read.data.get(), std::size_t(n) * patch_bytes);
        if (!is) return;
    }
    // Handed over only when complete; until then the caller's set stays empty.
    patches = std::move(read);
}

namespace {

// A null pointer is stored as the flag alone, so an absent set and an empty one remain distinct in
// the stream.
template <class T> void WritePointer(vsl_b_ostream& os, const T* object) {
    vsl_b_write(os, object != nullptr);
    if (object) vsl_b_write(os, *object);
}

// An absent object gives null without failing the stream. If the object's own data fails, the
// result is an empty object that is not null, so callers have to check the stream and not just the
// pointer.
template <class T> void ReadPointer(vsl_b_istream& is, std::unique_ptr<T>& object) {
    object.reset();
    bool present = false;
    vsl_b_read(is, present);
    if (!is || !present) return;
    object = std::make_unique<T>();
    vsl_b_read(is, *object);
}

} // namespace

// The pointer forms put a flag before the set. Data written through one must be read into a
// unique_ptr, since the plain form would take the flag for part of max_size.
void vsl_b_write(vsl_b_ostream& os, const zkl_feature_points* points) {
    WritePointer(os, points);
}
void vsl_b_read(vsl_b_istream& is, std::unique_ptr<zkl_feature_points>& points) {
    ReadPointer(is, points);
}
void vsl_b_write(vsl_b_ostream& os, const zkl_feature_patches* patches) {
    WritePointer(os, patches);
}
void vsl_b_read(vsl_b_istream& is, std::unique_ptr<zkl_feature_patches>& patches) {
    ReadPointer(is, patches);
}

std::ostream& operator<<(std::ostream& out, const zkl_feature_points& points) {
    // Prints the fields as they stand; n is not limited to the points held, unlike the count
    // written to a stream.
    return out << "zkl_feature_points [ max_size = " << points.max_size << " , n = " << points.n << " ]\n";
}

std::ostream& operator<<(std::ostream& out, const zkl_feature_patches& patches) {
    return out << "zkl_feature_patches [ patch_size = " << patches.patch_size << ", n = " << patches.n
               << ", max_size = " << patches.max_size << " ]\n";
}

std::ostream& operator<<(std::ostream& out, const zkl_feature_points* points) {
    if (points == nullptr) return out << "NULL PTR\n";
    return out << "ptr: " << *points;
}

std::ostream& operator<<(std::ostream& out, const zkl_feature_patches* patches) {
    // No newline follows the null text here, unlike in the form for points, so the caller has to
    // end the line.
    if (patches == nullptr) return out << "NULL PTR";
    return out << "ptr"
               << ": " << *patches;
}
