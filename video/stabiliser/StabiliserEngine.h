// The stabiliser engine: reads frames at the working resolution through a frame source, finds and
// caches their features, estimates the similarity motion between neighbouring frames (with tracking
// failures and cuts recorded), chains the motions of a window into a camera path, smooths it with
// Gaussian weights and turns the difference into the correction of the current frame, held inside the
// allowed crop. Its caches travel between renders in the frame source's state storage.
#pragma once

#include "video/stabiliser/StabiliserReport.h"
#include "video/stabiliser/StabiliserSettings.h"
#include "video/stabiliser/zkl/ImageHandle.h"
#include "video/stabiliser/zkl/ImageWarp.h"
#include "video/stabiliser/zkl/WorkingGeometry.h"

#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace stabiliser {

struct StabiliserTrackingParameters {
    int32_t maxFeatures = int32_t(kMostStoredFeatures); // 500
    int32_t patchSize = 7;
    float searchRadius = 0.08f;
    float inlierThreshold = 0.01f;
    float minInlierRatio = 0.1f;
};

// What the engine throws when it cannot give a correction (the render then warps through the identity
// and answers a failure).
class StabiliserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the engine throws when the frame source's progress call answers that the user asked to stop
// (the pairs tracked so far are saved first; the render then leaves the output and answers a failure).
class StabiliserAborted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Frame ids: frame + 100000 for whole frames; for fields 2 x frame for the field the description's
// field order names, 2 x frame + 1 for the other. 64 bits: the frames of a host's 32-bit time go past
// what 32 bits hold once 100000 is added or they are doubled.
using StabiliserFrameId = int64_t;
inline constexpr StabiliserFrameId kFrameIdBase = 100000;

class StabiliserEngine {
public:
    explicit StabiliserEngine(StabiliserFrameSource& source);

    // 3 (nothing changed) for a smoothness outside 0..1 or a max crop outside 0..0.5 (NaN included);
    // else 0, the settings kept and the frame count min(last - first + 1, 1000).
    int configure(const StabiliserSettings& settings);
    int setTrackingParameters(const StabiliserTrackingParameters& parameters);
    int32_t FrameCount() const { return frameCount_; }

    StabiliserFrameId FrameId(int32_t frame, int32_t field) const;
    // (frame, field code); ids outside what a frame number holds give frames beyond the clip.
    std::pair<int32_t, int32_t> DecodeId(StabiliserFrameId id) const;

    // The frame of an id at the working resolution: grey for tracking, else in colour. The caller
    // frees it with zkl_image_free. A frame the source gives no pixels for (a failed checkout) is
    // missing: an image without pixels, and no working geometry taken from it.
    zkl_image_handle ReadFrame(StabiliserFrameId id, bool forTracking);
    // The motion M from frame id to id + 1 (a point of id maps to M x point in id + 1); the identity,
    // not kept, when either frame is missing.
    zkl_transform PairMotion(StabiliserFrameId id);
    bool IsCut(StabiliserFrameId a, StabiliserFrameId b);

    // The correcting transform of the current frame in pixel coordinates; the identity for
    // smoothness 0. Answers 0; throws StabiliserError, correction untouched, when the correction is not
    // finite (the state is saved first). Before each pair of the window it must track it reports
    // progress (pairs of the window done, pairs in it) to the frame source, and once more at the end
    // when it tracked any; it throws StabiliserAborted when the source answers that the user asked to
    // stop, after saving the pairs tracked so far.
    int computeCorrection(zkl_transform& correction);
    // The similarity the window's path smooths to, times the current frame's inverse path position
    // (reporting progress as computeCorrection does).
    zkl_transform WindowCorrection(StabiliserFrameId first, StabiliserFrameId last,
                                   StabiliserFrameId current);
    // The text report of the stored state.
    void writeReport(std::ostream& out);
    // What identifies the configured clip: its size, frame range and time base, and a fingerprint of
    // the pixels of the frames at a quarter, half and three quarters of the range on a grid of 16 x 16
    // (three frames read). A stored state of another identity is not used.
    StabiliserClipIdentity ClipIdentity();

    int32_t HalfWindow() const;
    float Sigma() const;
    bool ReportFlag() const { return reportFlag_; }
    StabiliserReport* Report() { return report_.get(); }
    const zkl_working_geometry& Geometry() const { return geometry_; }

private:
    // The features of an id: from the report's caches, else detected; nulls when the frame is missing.
    std::pair<zkl_feature_points*, zkl_feature_patches*> Features(StabiliserFrameId id);
    void LoadReport();
    void SaveReport();
    zkl_transform CropConstraint(const zkl_transform& q);
    bool CropInside(const zkl_transform& q) const;

    StabiliserFrameSource& source_;
    StabiliserSettings settings_;
    StabiliserTrackingParameters tracking_;
    int32_t baseWindow_ = 101;
    int32_t frameCount_ = 0;
    zkl_working_geometry geometry_;
    bool geometrySet_ = false;
    bool reportFlag_ = false;
    std::unique_ptr<StabiliserReport> report_;
    StabiliserClipIdentity clip_; // of the clip the current operation works on
};

} // namespace stabiliser
