// What the motion-menu renderer reads of a project's encoding, and the motion-menu segment of a
// menu's program chain.
#include "dvd/operations/MotionMenuSetup.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"

namespace {

// Stream class of the motion-menu segment: the menu's own composited motion video.
constexpr uint32_t kMotionMenuClass = 0x10003;

} // namespace

void GetEncodeFrameSize(DREditor& project, uint32_t& width, uint32_t& height) {
    TranscodeParamsEditor params = project.GetTranscodeParams();
    width = params.GetSrcHDim();
    height = params.GetSrcVDim();
}

void MotionMenu::SetupFromTrack(PGCEditor& pgc, MenuCore::MenuEditor& menu, bool) {
    if (!menu.IsMotionMenu()) return;
    TrackEditor track = pgc.GetVideoTrack();
    if (!track.IsValid() || track.GetSegmentCount() == 0) return;
    SegmentEditor segment = track.GetSegmentAt(0);
    segment.SetStreamName("MotionMenu");
    segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(kMotionMenuClass));
    segment.SetPgcRelativeStartTime(0.0);
    segment.SetPgcRelativePlayTime(menu.GetMotionDuration());
}
