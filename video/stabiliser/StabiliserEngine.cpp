// The stabiliser engine: frames and features, pair motions with their failure and cut tests, and the
// smoothed camera path with its crop constraint.
#include "video/stabiliser/StabiliserEngine.h"

#include "outside/vxl/vul/vul_timer.h"
#include "video/stabiliser/zkl/FeatureMatch.h"
#include "video/stabiliser/zkl/FeaturePoints.h"
#include "video/stabiliser/zkl/HueHistogram.h"
#include "video/stabiliser/zkl/Similarity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace stabiliser {
namespace {

zkl_transform Identity() {
    zkl_transform m;
    m.set_identity();
    return m;
}

zkl_transform Multiply(const zkl_transform& a, const zkl_transform& b) {
    zkl_transform m;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c) {
            double sum = 0;
            for (unsigned k = 0; k < 3; ++k) sum += a(r, k) * b(k, c);
            m(r, c) = sum;
        }
    return m;
}

zkl_transform Similarity(double s, double theta, double tx, double ty) {
    zkl_transform m = Identity();
    m(0, 0) = s * std::cos(theta);
    m(0, 1) = s * std::sin(theta);
    m(0, 2) = tx;
    m(1, 0) = -s * std::sin(theta);
    m(1, 1) = s * std::cos(theta);
    m(1, 2) = ty;
    return m;
}

// Scale, angle and translation of a similarity.
struct Parts {
    double s, theta, tx, ty;
};
Parts PartsOf(const zkl_transform& k) {
    const double s = std::sqrt(k(1, 1) * k(0, 0) - k(1, 0) * k(0, 1));
    return {s, std::atan2(k(0, 1) / s, k(0, 0) / s), k(0, 2), k(1, 2)};
}

zkl_transform MotionMatrix(const PairMotion& motion) {
    zkl_transform m = Identity();
    m(0, 0) = motion[0];
    m(0, 1) = motion[1];
    m(0, 2) = motion[2];
    m(1, 0) = -motion[1];
    m(1, 1) = motion[0];
    m(1, 2) = motion[3];
    return m;
}

// Adds to a counter of the report, which stops at its type's largest value (a counter loaded from a
// stored state may already be near it).
void Accumulate(int32_t& total, int64_t amount) {
    total = int32_t(std::clamp<int64_t>(int64_t(total) + amount, 0, std::numeric_limits<int32_t>::max()));
}

// A frame the source gave pixels for: a positive size and rows of at least the width's bytes.
bool FrameUsable(const zkl_image_handle& image) {
    return image.data != nullptr && image.width > 0 && image.height > 0 && image.bpp >= 8 &&
           int64_t(image.stride) >= int64_t(image.width) * (image.bpp / 8);
}

// The byte offsets of red, green and blue in a pixel of the frame's packing; false for a packing the
// look is not taken of.
bool ColourOffsets(const zkl_image_handle& image, int (&offsets)[3]) {
    const int32_t packing = image.packing;
    if (image.bpp == 32 && (packing == zkl_packing_argb || packing == zkl_packing_argb_other)) {
        offsets[0] = 1, offsets[1] = 2, offsets[2] = 3;
    } else if (image.bpp == 32 && (packing == zkl_packing_bgra || packing == zkl_packing_bgra_other)) {
        offsets[0] = 2, offsets[1] = 1, offsets[2] = 0;
    } else if (image.bpp == 24 && packing == zkl_packing_rgb) {
        offsets[0] = 0, offsets[1] = 1, offsets[2] = 2;
    } else if (image.bpp == 8 && packing == zkl_packing_grey) {
        offsets[0] = offsets[1] = offsets[2] = 0;
    } else {
        return false;
    }
    return true;
}

// The most samples of a look along each axis, spread evenly over the frame (a large frame is not read
// whole for it).
constexpr int32_t kMostLookSamples = 256;

// The frame's look (StabiliserThumbnail); nothing for a frame without usable pixels.
std::optional<StabiliserThumbnail> LookOfFrame(const zkl_image_handle& image) {
    int offsets[3];
    if (!FrameUsable(image) || !ColourOffsets(image, offsets)) return std::nullopt;
    const int32_t columns = std::min(image.width, kMostLookSamples);
    const int32_t rows = std::min(image.height, kMostLookSamples);
    const zkl_image_view<zkl_grey_pixel> view(image);
    const size_t pixelBytes = size_t(image.bpp / 8);
    std::vector<int32_t> xs(static_cast<size_t>(columns)), cellOfColumn(static_cast<size_t>(columns));
    for (int32_t s = 0; s < columns; ++s) {
        xs[size_t(s)] = int32_t((int64_t(2 * s + 1) * image.width) / (2 * int64_t(columns)));
        cellOfColumn[size_t(s)] = int32_t(int64_t(s) * kThumbnailSide / columns);
    }
    std::array<double, size_t(kThumbnailSide) * kThumbnailSide> sums{};
    std::array<int32_t, size_t(kThumbnailSide) * kThumbnailSide> counts{};
    for (int32_t t = 0; t < rows; ++t) {
        const int32_t y = int32_t((int64_t(2 * t + 1) * image.height) / (2 * int64_t(rows)));
        const size_t cellRow = size_t(int64_t(t) * kThumbnailSide / rows) * kThumbnailSide;
        const uint8_t* row = view.row(y);
        for (int32_t s = 0; s < columns; ++s) {
            const uint8_t* pixel = row + size_t(xs[size_t(s)]) * pixelBytes;
            const size_t cell = cellRow + size_t(cellOfColumn[size_t(s)]);
            sums[cell] += 0.299 * pixel[offsets[0]] + 0.587 * pixel[offsets[1]] + 0.114 * pixel[offsets[2]];
            ++counts[cell];
        }
    }
    StabiliserThumbnail cells{};
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = counts[i] > 0 ? uint8_t(std::lround(sums[i] / counts[i])) : 0;
    return cells;
}

// The fewest inliers a motion is fitted on (a similarity has four unknowns, two per pair).
constexpr int kLeastInliers = 3;

// Thrown inside a correction when a frame read shows that the stored state was made from another clip:
// the correction starts again from a fresh report.
struct ClipChanged {};

// (x, y) of M x (x, y, 1), divided by the third coordinate.
void MapPoint(const zkl_transform& m, double x, double y, float& ox, float& oy) {
    const double w = m(2, 0) * x + m(2, 1) * y + m(2, 2);
    ox = float((m(0, 0) * x + m(0, 1) * y + m(0, 2)) / w);
    oy = float((m(1, 0) * x + m(1, 1) * y + m(1, 2)) / w);
}

} // namespace

StabiliserEngine::StabiliserEngine(StabiliserFrameSource& source) : source_(source) {}

int StabiliserEngine::configure(const StabiliserSettings& settings) {
    if (!(settings.smoothness >= 0 && settings.smoothness <= 1) ||
        !(settings.maxCrop >= 0 && settings.maxCrop <= 0.5f))
        return 3;
    settings_ = settings;
    const int64_t frames = int64_t(settings.range.last) - settings.range.first + 1;
    frameCount_ = int32_t(std::clamp<int64_t>(frames, 0, kMostStoredPairs));
    return 0;
}

int StabiliserEngine::setTrackingParameters(const StabiliserTrackingParameters& parameters) {
    tracking_ = parameters;
    return 0;
}

StabiliserFrameId StabiliserEngine::FrameId(int32_t frame, int32_t field) const {
    if (!settings_.video.interlaced) return frame + kFrameIdBase;
    return field == settings_.video.field_order ? 2 * StabiliserFrameId{frame}
                                                : 2 * StabiliserFrameId{frame} + 1;
}

std::pair<int32_t, int32_t> StabiliserEngine::DecodeId(StabiliserFrameId id) const {
    const auto frame = [](StabiliserFrameId number) {
        return int32_t(std::clamp<StabiliserFrameId>(number, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
    };
    if (!settings_.video.interlaced) return {frame(id - kFrameIdBase), 2};
    const bool odd = id % 2 != 0;
    if (settings_.video.field_order == 0)
        return odd ? std::pair{frame((id - 1) / 2), 1} : std::pair{frame(id / 2), 0};
    return odd ? std::pair{frame((id - 1) / 2), 0} : std::pair{frame(id / 2), 1};
}

zkl_image_handle StabiliserEngine::ReadFrame(StabiliserFrameId id, bool forTracking) {
    const auto [frame, field] = DecodeId(id);
    vul_timer timer;
    const zkl_image_handle image = source_.GetFrame(frame, field);
    if (report_) Accumulate(report_->getFrameTime, timer.real());
    // A frame the source could not give is missing: it sets no geometry and gives no image.
    if (!FrameUsable(image)) return zkl_image_handle{};
    NoteLook(frame, image);
    if (!geometrySet_) {
        const int32_t height = settings_.video.interlaced ? image.height * 2 : image.height;
        const float aspect =
            image.width > 0 ? float(settings_.video.width) * settings_.video.pixel_aspect / float(image.width)
                            : 1.0f;
        geometry_ = zkl_working_geometry(image.width, height, aspect, settings_.video.interlaced);
        geometrySet_ = true;
    }
    timer.mark();
    // The working image is reduced by the geometry's levels, whatever they are, and every pixel of it
    // is written; a frame it cannot be made from gives an image without pixels (no corners).
    zkl_image_handle working;
    if (forTracking) {
        zkl_image_handle greyShape;
        zkl_image_init(greyShape, image.width, image.height, zkl_packing_grey, 8);
        zkl_image_handle grey;
        zkl_image_alloc_like(grey, greyShape);
        zkl_image_handle shape;
        zkl_image_downsampled_handle(shape, grey, geometry_.level_x, geometry_.level_y);
        zkl_image_alloc_like(working, shape);
        zkl_image_convert(image, grey);
        const bool reduced = zkl_image_reduce(grey, working, geometry_.level_x, geometry_.level_y);
        zkl_image_free(grey);
        if (!reduced) zkl_image_free(working);
    } else {
        zkl_image_handle shape;
        zkl_image_downsampled_handle(shape, image, geometry_.level_x, geometry_.level_y);
        zkl_image_alloc_like(working, shape);
        if (!zkl_image_reduce(image, working, geometry_.level_x, geometry_.level_y)) zkl_image_free(working);
    }
    if (report_) Accumulate(report_->minifyTime, timer.real());
    return working;
}

std::pair<zkl_feature_points*, zkl_feature_patches*> StabiliserEngine::Features(StabiliserFrameId id) {
    StabiliserReport& report = *report_;
    // Both sets kept, neither absent: a missing one (or one a state left null) is detected again.
    if (report.points.Contains(id) && report.patches.Contains(id)) {
        std::unique_ptr<zkl_feature_points>* points = report.points.Get(id);
        std::unique_ptr<zkl_feature_patches>* patches = report.patches.Get(id);
        if (points != nullptr && *points != nullptr && patches != nullptr && *patches != nullptr)
            return {points->get(), patches->get()};
    }
    zkl_image_handle grey = ReadFrame(id, true);
    if (grey.data == nullptr) return {nullptr, nullptr}; // missing: nothing to detect, nothing kept
    auto points = std::make_unique<zkl_feature_points>(uint32_t(tracking_.maxFeatures));
    auto patches =
        std::make_unique<zkl_feature_patches>(uint32_t(tracking_.maxFeatures), uint32_t(tracking_.patchSize));
    zkl_detect_corners(grey, *points);
    zkl_extract_patches(grey, *points, *patches);
    zkl_image_free(grey);
    zkl_transform_points(*points, geometry_.working_to_normalised);
    zkl_feature_points* pointsOut = points.get();
    zkl_feature_patches* patchesOut = patches.get();
    report.points.Insert(id, std::move(points));
    report.patches.Insert(id, std::move(patches));
    return {pointsOut, patchesOut};
}

zkl_transform StabiliserEngine::PairMotion(StabiliserFrameId id) {
    StabiliserReport& report = *report_;
    if (const stabiliser::PairMotion* cached = report.pairs.Get(id)) return MotionMatrix(*cached);
    // Copies: fetching the second frame's features may evict the first's from the cache. A pair with a
    // missing frame is the identity for this correction, neither kept nor listed: a later one tracks
    // it when the frame is there.
    const auto [pointsA, patchesA] = Features(id);
    if (pointsA == nullptr || patchesA == nullptr) return Identity();
    const zkl_feature_points a = *pointsA;
    const zkl_feature_patches aPatches = *patchesA;
    const auto [pointsB, patchesB] = Features(id + 1);
    if (pointsB == nullptr || patchesB == nullptr) return Identity();
    const double radius = double(tracking_.searchRadius) * geometry_.aspect;
    const double threshold = double(tracking_.inlierThreshold) * geometry_.aspect;

    zkl_point_list listA, listB;
    std::vector<uint8_t> flags;
    zkl_transform motion = Identity();
    bool accepted = false;
    for (int pass = 0; pass < 2 && !accepted; ++pass) {
        zkl_feature_match_disparity<zkl_similarity_wnad> matcher(a, aPatches, *pointsB, *patchesB,
                                                                 float(pass == 0 ? radius : 3 * radius));
        std::vector<zkl_match_pair> pairs;
        std::vector<float> scores;
        matcher.match(pairs, scores);
        listA.clear();
        listB.clear();
        for (const zkl_match_pair& pair : pairs) {
            listA.push_back({a.points[size_t(pair.first)].x(), a.points[size_t(pair.first)].y()});
            listB.push_back(
                {pointsB->points[size_t(pair.second)].x(), pointsB->points[size_t(pair.second)].y()});
        }
        zkl_ransac_similarity ransac;
        ransac.threshold = float(pass == 0 ? threshold : 2 * threshold);
        const bool estimated = ransac.estimate(listA, listB, motion, flags);
        // The estimate answers the identity, with the pairs near it as inliers, when no sample had the
        // three inliers a fit needs: that is no motion found, however many pairs it counts.
        accepted = estimated && ransac.inliers >= kLeastInliers &&
                   double(ransac.inliers) / double(pairs.size()) >= tracking_.minInlierRatio;
    }
    if (accepted) {
        zkl_point_list inA, inB;
        for (size_t i = 0; i < flags.size(); ++i)
            if (flags[i] != 0) {
                inA.push_back(listA[i]);
                inB.push_back(listB[i]);
            }
        accepted = zkl_fit_similarity(inA, inB, motion);
    }
    // A fit that no camera between neighbouring frames could give (or that a stored state could not
    // keep) is a tracking failure.
    const stabiliser::PairMotion stored{float(motion(0, 0)), float(motion(0, 1)), float(motion(0, 2)),
                                        float(motion(1, 2))};
    if (accepted && !PlausibleMotion(stored)) accepted = false;
    if (!accepted) {
        motion = Identity();
        if (settings_.cutDetection && IsCut(id, id + 1))
            report.cuts.push_back(id);
        else
            report.failures.push_back(id);
    }
    report.pairs.Insert(id, accepted ? stored : stabiliser::PairMotion{1, 0, 0, 0});
    return motion;
}

bool StabiliserEngine::IsCut(StabiliserFrameId a, StabiliserFrameId b) {
    // A missing frame shows no cut.
    zkl_image_handle first = ReadFrame(a, false);
    if (first.data == nullptr) return false;
    const std::vector<int32_t> histogramA = zkl_hue_histogram(first, 18);
    zkl_image_free(first);
    zkl_image_handle second = ReadFrame(b, false);
    if (second.data == nullptr) return false;
    const std::vector<int32_t> histogramB = zkl_hue_histogram(second, 18);
    zkl_image_free(second);
    const float d = std::min(zkl_histogram_kl_divergence(histogramB, histogramA),
                             zkl_histogram_kl_divergence(histogramA, histogramB));
    return d > 0.1f;
}

float StabiliserEngine::Sigma() const {
    const int32_t base = settings_.video.interlaced ? 2 * baseWindow_ : baseWindow_;
    return float(base * 0.2 * settings_.smoothness);
}

int32_t StabiliserEngine::HalfWindow() const {
    if (!(settings_.smoothness > 0)) return 0;
    const int32_t base = settings_.video.interlaced ? 2 * baseWindow_ : baseWindow_;
    const double spread = 2.5 * (base * 0.2 * double(settings_.smoothness)); // before rounding to float
    return std::min((base - 1) / 2, int32_t(std::ceil(spread)));
}

zkl_transform StabiliserEngine::WindowCorrection(StabiliserFrameId first, StabiliserFrameId last,
                                                 StabiliserFrameId current) {
    std::vector<zkl_transform> motions;
    std::vector<bool> moved; // per pair: a motion was found for it
    const int32_t pairs = int32_t(std::max<StabiliserFrameId>(last - first, 0));
    // The pairs listed as failed or cut before this correction: their kept motion is the identity.
    std::vector<StabiliserFrameId> listed = report_->failures;
    listed.insert(listed.end(), report_->cuts.begin(), report_->cuts.end());
    std::sort(listed.begin(), listed.end());
    bool tracked = false;
    for (StabiliserFrameId id = first; id < last; ++id) {
        // Only a pair the cache lacks costs any time: the host hears of those and may stop the work.
        const bool cached = report_->pairs.Contains(id);
        if (!cached) {
            if (source_.Progress(int32_t(id - first), pairs)) throw StabiliserAborted("stopped by the user");
            tracked = true;
        }
        const size_t listedBefore = report_->failures.size() + report_->cuts.size();
        motions.push_back(PairMotion(id));
        if (clipChanged_) throw ClipChanged();
        const bool listedNow = report_->failures.size() + report_->cuts.size() > listedBefore;
        // A pair kept is a motion unless listed as failed or cut; one not kept had a missing frame.
        moved.push_back(report_->pairs.Contains(id) && !listedNow &&
                        !std::binary_search(listed.begin(), listed.end(), id));
    }
    if (tracked) source_.Progress(pairs, pairs); // the work is done: a late stop changes nothing
    StabiliserFrameId p = first, q = last;
    for (const StabiliserFrameId c : report_->cuts) {
        if (c < current && c > p) p = c + 1;
        if (c >= current && c < q) q = c;
    }
    window_ = {};
    for (StabiliserFrameId id = p; id < q; ++id) {
        ++window_.pairs;
        if (!moved[size_t(id - first)]) ++window_.untracked;
    }
    std::vector<zkl_transform> path{Identity()};
    for (StabiliserFrameId j = 0; j < q - p; ++j)
        path.push_back(Multiply(motions[size_t(p - first + j)], path.back()));
    const double sigma = Sigma();
    std::vector<double> weights(path.size());
    double total = 0;
    for (size_t j = 0; j < path.size(); ++j) {
        const double d = double(j) - (current - p);
        weights[j] = std::exp(-(d * d) / (2 * sigma * sigma));
        total += weights[j];
    }
    double s = 0, theta = 0, tx = 0, ty = 0;
    for (size_t j = 0; j < path.size(); ++j) {
        const Parts k = PartsOf(path[j]);
        const double w = weights[j] / total;
        s += w * k.s;
        theta += w * k.theta;
        tx += w * k.tx;
        ty += w * k.ty;
    }
    const zkl_transform smoothed = Similarity(s, theta, tx, ty);
    const size_t at =
        size_t(std::clamp<StabiliserFrameId>(current - p, 0, StabiliserFrameId(path.size()) - 1));
    return Multiply(smoothed, zkl_invert_transform(path[at]));
}

bool StabiliserEngine::CropInside(const zkl_transform& q) const {
    // The picture in normalised coordinates: x within +-a/2, y within +-e/2 (e = H / W).
    const double a = settings_.video.pixel_aspect;
    const double e = settings_.video.width > 0 ? double(settings_.video.height) / settings_.video.width : 1.0;
    const double corners[4][2] = {{-a / 2, -e / 2}, {a / 2, -e / 2}, {a / 2, e / 2}, {-a / 2, e / 2}};
    std::vector<float> xs(4), ys(4);
    for (int i = 0; i < 4; ++i) MapPoint(q, corners[i][0], corners[i][1], xs[size_t(i)], ys[size_t(i)]);
    const float keep = 1.0f - 2.0f * settings_.maxCrop;
    for (const auto& corner : corners)
        if (!zkl_point_in_convex_polygon(xs, ys, float(corner[0]) * keep, float(corner[1]) * keep))
            return false;
    return true;
}

zkl_transform StabiliserEngine::CropConstraint(const zkl_transform& q) {
    if (CropInside(q)) return q;
    Accumulate(report_->cropConstraintCount, 1);
    zkl_transform good = Identity(), bad = q;
    for (int i = 0; i < 6; ++i) {
        const Parts g = PartsOf(good), b = PartsOf(bad);
        const zkl_transform mid =
            Similarity((g.s + b.s) / 2, (g.theta + b.theta) / 2, (g.tx + b.tx) / 2, (g.ty + b.ty) / 2);
        if (CropInside(mid))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

StabiliserClipIdentity StabiliserEngine::ClipIdentity() {
    StabiliserClipIdentity clip;
    clip.firstFrame = settings_.range.first;
    clip.lastFrame = settings_.range.last;
    const StabiliserTimeBase time = source_.TimeBase();
    clip.timeStep = time.timeStep;
    clip.timeScale = time.timeScale;
    return clip;
}

void StabiliserEngine::NoteLook(int32_t frame, const zkl_image_handle& image) {
    if (!report_) return;
    const std::optional<StabiliserThumbnail> look = LookOfFrame(image);
    if (!look) return;
    const StabiliserThumbnail* kept = report_->clip.LookOf(frame);
    if (compareLooks_ && kept != nullptr && !SameLook(*kept, *look)) clipChanged_ = true;
    report_->clip.Remember(frame, *look);
}

bool StabiliserEngine::ReportServesClip() const {
    const StabiliserReport& report = *report_;
    const StabiliserVideoDescription& now = settings_.video;
    if (report.video.pixel_aspect != now.pixel_aspect || !report.clip.SameTimeline(clip_)) return false;
    // The picture's shape (height over width) within 1 %: a preview at another size keeps it, another
    // picture does not.
    const double shape = double(now.height) * double(report.video.width),
                 storedShape = double(report.video.height) * double(now.width);
    if (!(report.video.width > 0 && report.video.height > 0 && now.width > 0 && now.height > 0) ||
        std::fabs(shape - storedShape) > 0.01 * storedShape)
        return false;
    // The current frame, as the host hands it, looks as the state remembers it.
    const StabiliserThumbnail* kept = report.clip.LookOf(settings_.range.current);
    return !currentLook_ || kept == nullptr || SameLook(*kept, *currentLook_);
}

void StabiliserEngine::FitReportToClip() {
    StabiliserReport& report = *report_;
    const StabiliserFrameId first = FrameId(settings_.range.first, 0);
    const StabiliserFrameId last = FrameId(settings_.range.last, 1);
    const auto inClip = [&](StabiliserFrameId id) { return id >= first && id < last; };
    report.pairs.EraseIf([&](StabiliserFrameId id, const stabiliser::PairMotion&) { return !inClip(id); });
    report.pairs.SetCapacity(size_t(frameCount_));
    for (std::vector<StabiliserFrameId>* ids : {&report.failures, &report.cuts}) {
        std::vector<StabiliserFrameId> kept;
        for (const StabiliserFrameId id : *ids)
            if (inClip(id) && std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
        *ids = std::move(kept);
    }
    if (report.video.width != settings_.video.width || report.video.height != settings_.video.height) {
        report.points.Clear();
        report.patches.Clear();
    }
    report.fresh = false;
}

void StabiliserEngine::LoadReport() {
    currentLook_ = LookOfFrame(source_.CurrentFrame());
    const uint8_t* stored = source_.StoredState();
    const size_t length = StateSize(size_t(frameCount_));
    // A state is read only when the storage holds all of its reserved length.
    if (stored == nullptr || source_.StateCapacity() < length) return;
    vsl_b_istream is(stored, length);
    ReadReport(is, *report_);
    // A state of another pixel aspect, or made from another clip, is not used.
    if (!ReportServesClip()) report_ = std::make_unique<StabiliserReport>();
}

void StabiliserEngine::SaveReport() {
    // The current frame's look is kept as the most recent: the host renders that time again when the
    // clip under the effect is replaced, and the next correction then tells the clips apart.
    if (currentLook_) report_->clip.Remember(settings_.range.current, *currentLook_);
    const size_t size = StateSize(report_->pairs.Capacity());
    uint8_t* destination = source_.BeginState(size); // null without storage, or when it cannot hold size
    if (destination == nullptr) return;
    vsl_b_ostream os(destination, size);
    WriteReport(os, *report_);
}

int StabiliserEngine::computeCorrection(zkl_transform& correction) {
    window_ = {};
    if (!(settings_.smoothness > 0)) {
        correction = Identity();
        return 0;
    }
    const vul_timer timer;
    clip_ = ClipIdentity();
    report_ = std::make_unique<StabiliserReport>();
    LoadReport();
    // The timeline is this clip's (a state of another was not loaded), the looks the state's; the
    // capacities and counts come from the clip, whatever the stored state held.
    const auto prepare = [&] {
        std::vector<StabiliserSeenFrame> seen = std::move(report_->clip.seen);
        report_->clip = clip_;
        report_->clip.seen = std::move(seen);
        FitReportToClip();
        // The looks the state kept are checked against each frame seen from here on.
        compareLooks_ = !report_->clip.seen.empty();
        clipChanged_ = false;
        if (currentLook_) report_->clip.Remember(settings_.range.current, *currentLook_);
    };
    prepare();
    const StabiliserFrameId h = HalfWindow();
    const StabiliserFrameId first = FrameId(settings_.range.first, 0);
    const StabiliserFrameId last = FrameId(settings_.range.last, 1);
    const StabiliserFrameId current = FrameId(settings_.range.current, settings_.range.fieldSelection);
    const StabiliserFrameId windowFirst = std::max(first, current - h);
    const StabiliserFrameId windowLast = std::min(last, current + h);
    zkl_transform q;
    try {
        try {
            q = WindowCorrection(windowFirst, windowLast, current);
        } catch (const ClipChanged&) {
            // The state was another clip's: the analysis starts again over this one alone.
            report_ = std::make_unique<StabiliserReport>();
            geometrySet_ = false;
            prepare();
            q = WindowCorrection(windowFirst, windowLast, current);
        }
    } catch (const StabiliserAborted&) {
        // What was tracked before the stop is kept for the next correction.
        compareLooks_ = false;
        report_->video = settings_.video;
        report_->settings = settings_;
        SaveReport();
        report_.reset();
        throw;
    }
    compareLooks_ = false;
    if (!settings_.zoomSmoothing) {
        const double scale = std::sqrt(q(0, 0) * q(0, 0) + q(0, 1) * q(0, 1));
        for (unsigned r = 0; r < 2; ++r)
            for (unsigned c = 0; c < 2; ++c) q(r, c) /= scale;
    }
    q = CropConstraint(q);
    if (settings_.zoomToFill) {
        const double z = 1.0 / (1.0 - 2.0 * settings_.maxCrop);
        for (unsigned c = 0; c < 3; ++c) {
            q(0, c) *= z;
            q(1, c) *= z;
        }
    }
    // Normalised to pixel coordinates of the W x H frame: (x, y) -> (a x / W - a / 2, y / W - H / 2W).
    const double w = settings_.video.width, hgt = settings_.video.height, a = settings_.video.pixel_aspect;
    zkl_transform n = Identity();
    n(0, 0) = a / w;
    n(0, 2) = -a / 2;
    n(1, 1) = 1 / w;
    n(1, 2) = -hgt / (2 * w);
    const zkl_transform pixels = Multiply(zkl_invert_transform(n), Multiply(q, n));

    Accumulate(report_->processingTime, timer.real());
    Accumulate(report_->framesProcessed, 1);
    report_->video = settings_.video;
    report_->settings = settings_;
    reportFlag_ = report_->reportFlag;
    SaveReport();
    report_.reset();
    // A description the normalisation cannot use (a pixel aspect or a width of 0) gives no correction.
    if (!zkl_transform_finite(pixels)) throw StabiliserError("the correction is not finite");
    correction = pixels;
    return 0;
}

void StabiliserEngine::writeReport(std::ostream& out) {
    clip_ = ClipIdentity();
    report_ = std::make_unique<StabiliserReport>();
    LoadReport();
    WriteReportText(out, *report_);
    report_.reset();
}

} // namespace stabiliser
