// GOP builder: re-parses the header bytes of one group of pictures, puts its pictures into presentation
// order, repairs temporal references that disagree with that order and times every picture in 27 MHz ticks.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "dvd/streams/mpeg/ElementaryParsers.h"
#include "dvd/tree/diagnostics/KV_X.h"

// One picture of a GOP as its headers describe it.
struct GOPPicture {
    // Presentation time in 27 MHz ticks (set by ComputePTSs).
    uint64_t pts = 0;
    // Ticks.
    uint64_t duration = 0;
    // From the picture header; rewritten by ComputePTSs to the presentation position.
    int32_t temporalReference = 0;
    // picture_coding_type: 1 I, 2 P, 3 B.
    int32_t codingType = 0;
    // 0 top-field picture, 1 bottom-field picture, 2 frame picture.
    int32_t structure = 2;
    uint8_t repeatFirstField = 0;
    uint8_t topFieldFirst = 1;
    // A sequence end code follows this picture.
    uint8_t sequenceEndFollows = 0;
    // A GOP header came before this picture.
    uint8_t gopHeaderBefore = 0;
    // A sequence header came before this picture.
    uint8_t sequenceHeaderBefore = 0;
};

// Collects the pictures of the header bytes it is fed (Consume, then EndOnce) in decode order. Header
// units too short for their syntax are dropped silently.
class GOPBuilder : public MPEGSystemStreamParser::VideoElementaryParser {
public:
    // 'DVer' -20409: a GOP without pictures, an I or P field without its second field, or a gap in the
    // presentation order.
    class IncompleteGOPErr : public KV_X {
    public:
        IncompleteGOPErr();
    };

    // fieldDuration: ticks of one field (540000 in 25 Hz video, 450450 otherwise).
    GOPBuilder(uint64_t fieldDuration, bool progressiveSequence);

    std::unique_ptr<MPEGSystemStreamParser::Base> Clone() override;

    // Places the pictures in presentation order and times them so that the reference picture starts at
    // `start` (ticks). ref: decode-order index into the pictures, or -1 for the first picture in
    // presentation order; any other index outside the list throws IncompleteGOPErr. Answers the time just
    // after the last picture. Each repaired temporal reference is reported by one line on standard output.
    uint64_t ComputePTSs(uint64_t start, int32_t ref);

    // The picture at a presentation index (after ComputePTSs); std::out_of_range
    // "GOPBuilder::GetInPresentionOrder -- no such picture." when there is none.
    const GOPPicture& GetInPresentionOrder(int32_t index) const;

    // Pictures in decode order.
    const std::vector<GOPPicture>& GetPictures() const noexcept { return pictures; }

protected:
    void OnPictureHeader(const MPEGSystemStreamParser::PictureHeader& header) override;
    void OnSequenceHeader(const MPEGSystemStreamParser::SequenceHeader& header) override;
    void OnPictureCodingExtension(const MPEGSystemStreamParser::PictureCodingExtension& extension) override;
    void OnSequenceEnd() override;
    void OnGOPHeader(const MPEGSystemStreamParser::GOPHeader& header) override;

private:
    // Gives the picture the presentation position n, repairing its temporal reference to i.
    void Place(size_t picture, int32_t i, const char* what, uint64_t start);

    std::vector<GOPPicture> pictures;
    // Presentation index -> index into `pictures`.
    std::map<int32_t, size_t> presentation;
    uint64_t fieldDuration;
    bool gopHeaderSeen = false;
    bool sequenceHeaderSeen = false;
    bool progressiveSequence;
};
