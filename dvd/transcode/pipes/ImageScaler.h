// The image scaler filter: passes frames of the target size on as they are and draws every other
// frame into a new picture of the target size (cropping rows or scaling).
#pragma once

#include <cstdint>

#include "dvd/transcode/pipes/FrameReader.h"

namespace TesmarPipes {

// Sizes are set by the builder before Start. The filter owns each frame it takes from its input
// queue until it puts the result into its output queue.
class ImageScalerFilter : public FilterSync {
public:
    ImageScalerFilter() : input(this), output(this) {}

    // Computes same size, crop rows and the crop by the frame readers' rule.
    void Start() override;
    void Stop() override;
    // Frames moved (at most count); 0 when a pin is unconnected or count <= 0. A picture or frame
    // record that cannot be allocated is engine error 1.
    int64_t Process(OpenTickler progress, int64_t count) override;

    void ComputeCrop();
    void DrawFrame(WinPIPixmap* source, WinPIPixmap* destination);

    IMetaDataPin<FrameQueue> input;
    OMetaDataPin<FrameQueue> output;
    int32_t sourceHeight = 0;
    int32_t sourceWidth = 0;
    int32_t targetHeight = 0;
    int32_t targetWidth = 0;
    // A wide (16:9) source into a 4:3 picture: scaled into the middle three quarters of the rows,
    // black above and below, instead of onto the whole picture.
    bool letterbox = false;
    bool sameSize = false;
    bool cropRows = false;
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
};

} // namespace TesmarPipes
