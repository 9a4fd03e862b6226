// The pixel aspect the QuickTime importer reports: from the picture description's 'pasp' extension, or
// for DV from the display modes of its first frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media {

struct QtPixelAspect {
    int32_t horizontal = 0;
    int32_t vertical = 0;
};

// The 'pasp' terms (horizontal then vertical spacing); the movie's '@MQM' user data (empty when it has
// none) tells whether they were written swapped. 10:11 is reported as 648:720. A zero term says
// nothing of the aspect: none.
std::optional<QtPixelAspect> AspectFromPasp(int32_t horizontal, int32_t vertical,
                                            const std::string& makerData);

// The DV display modes of the frames read (2 for 16:9, 0 for 4:3, in order until a frame could not be
// read or its mode not be told) and the compression type ('dvc ' and 'dvpn' are 525-line, 'dvcp' and
// 'dvpp' 625-line): 16:9 when every frame but at most one says so, else 4:3 by the same rule.
std::optional<QtPixelAspect> AspectFromDvModes(const std::vector<int32_t>& modes, uint32_t compression);

} // namespace media
