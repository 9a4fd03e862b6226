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
#include <optional>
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

// The pairs of the window the last correction smoothed over (after its cuts), and how many of them
// gave no motion: a tracking failure, a cut-free pair listed as failed in the stored state, or a pair
// with a frame the source could not give.
struct StabiliserWindowOutcome {
    int32_t pairs = 0;
    int32_t untracked = 0;
    // Frames to smooth over, and not one pair between them tracked: the clip could not be stabilised.
    bool NothingTracked() const { return pairs > 0 && untracked == pairs; }
};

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
    // The configured clip's timeline: its frame range and the source's time base, with no look of any
    // frame (nothing is read). A stored state of another timeline is not used, nor one whose look of a
    // frame differs from that frame as the engine sees it now (the current frame the source hands with
    // every render, and each frame it reads): that state was made from another clip.
    StabiliserClipIdentity ClipIdentity();
    // What the last computeCorrection smoothed over (nothing before the first, or without smoothing).
    const StabiliserWindowOutcome& LastWindow() const { return window_; }

    int32_t HalfWindow() const;
    float Sigma() const;
    bool ReportFlag() const { return reportFlag_; }
    StabiliserReport* Report() { return report_.get(); }
    const zkl_working_geometry& Geometry() const { return geometry_; }

private:
    // The features of an id: from the report's caches, else detected; nulls when the frame is missing.
    std::pair<zkl_feature_points*, zkl_feature_patches*> Features(StabiliserFrameId id);
    void LoadReport();
    // Whether the loaded report can serve the configured clip: the same pixel aspect, timeline and
    // picture shape, and no kept look that the current frame contradicts.
    bool ReportServesClip() const;
    // Sizes the loaded report's caches and lists from the clip: the pair cache holds the frame count,
    // pairs and listed ids outside the clip's range go, a listed id is kept once, and feature sets
    // taken at another frame size go (the pairs, in normalised units, stay).
    void FitReportToClip();
    // Notes the look of a frame the engine holds the pixels of; a look that differs from the one kept
    // for that frame marks the clip as changed while looks are compared.
    void NoteLook(int32_t frame, const zkl_image_handle& image);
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
    StabiliserClipIdentity clip_; // the timeline of the clip the current operation works on
    std::optional<StabiliserThumbnail> currentLook_; // of the current frame the source handed
    bool compareLooks_ = false;                      // looks kept by a stored state are being checked
    bool clipChanged_ = false; // a frame read contradicted the stored state's look of it
    StabiliserWindowOutcome window_;
};

} // namespace stabiliser
