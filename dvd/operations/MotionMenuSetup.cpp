// What the motion-menu renderer reads of a project's encoding.
#include "dvd/operations/MotionMenuSetup.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/TranscodeParamsEditor.h"

void GetEncodeFrameSize(DREditor& project, uint32_t& width, uint32_t& height) {
    TranscodeParamsEditor params = project.GetTranscodeParams();
    width = params.GetSrcHDim();
    height = params.GetSrcVDim();
}
