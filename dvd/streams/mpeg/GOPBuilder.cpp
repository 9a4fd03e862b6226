// GOP builder: decode-order picture records, presentation order, temporal-reference repairs and times.
#include "dvd/streams/mpeg/GOPBuilder.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

#include <iostream>
#include <optional>
#include <stdexcept>

using namespace MPEGSystemStreamParser;

namespace {
constexpr int32_t kGOPIncomplete = -20409;
constexpr int32_t kCodingTypeB = 3;
constexpr int32_t kFramePicture = 2;
constexpr double kGOPTicksPerSecond = 27000000.0;
} // namespace

GOPBuilder::IncompleteGOPErr::IncompleteGOPErr() : KV_X(kDomainDVD, kGOPIncomplete) {}

GOPBuilder::GOPBuilder(uint64_t fieldDuration_, bool progressiveSequence_)
    : fieldDuration(fieldDuration_), progressiveSequence(progressiveSequence_) {}

std::unique_ptr<Base> GOPBuilder::Clone() {
    return std::make_unique<GOPBuilder>(*this);
}

void GOPBuilder::OnSequenceHeader(const SequenceHeader& /*header*/) {
    sequenceHeaderSeen = true;
}

void GOPBuilder::OnGOPHeader(const GOPHeader& /*header*/) {
    gopHeaderSeen = true;
}

void GOPBuilder::OnPictureHeader(const PictureHeader& header) {
    GOPPicture p;
    p.duration = 2 * fieldDuration;
    p.temporalReference = int32_t(header.temporalReference);
    p.codingType = int32_t(header.pictureCodingType);
    p.gopHeaderBefore = gopHeaderSeen ? 1 : 0;
    p.sequenceHeaderBefore = sequenceHeaderSeen ? 1 : 0;
    gopHeaderSeen = false;
    sequenceHeaderSeen = false;
    pictures.push_back(p);
}

void GOPBuilder::OnPictureCodingExtension(const PictureCodingExtension& e) {
    if (pictures.empty()) return;
    GOPPicture& p = pictures.back();
    p.topFieldFirst = e.topFieldFirst;
    p.repeatFirstField = e.repeatFirstField;
    if (e.pictureStructure == 1 || e.pictureStructure == 2) {
        p.structure = e.pictureStructure - 1;
        p.duration = fieldDuration;
    } else if (e.pictureStructure == 3) {
        p.structure = kFramePicture;
        if (e.repeatFirstField == 1)
            p.duration = fieldDuration * (progressiveSequence ? (e.topFieldFirst ? 6 : 4) : 3);
    }
}

void GOPBuilder::OnSequenceEnd() {
    if (!pictures.empty()) pictures.back().sequenceEndFollows = 1;
}

void GOPBuilder::Place(size_t picture, int32_t i, const char* what, uint64_t start) {
    GOPPicture& p = pictures[picture];
    if (p.temporalReference != i) {
        DebugStream() << "ComputePTSs " << what << " Fixing temp ref - was " << p.temporalReference
                      << ", changed to " << i << " Time27M pts = " << start << " seconds "
                      << double(start) / kGOPTicksPerSecond << std::endl;
        p.temporalReference = i;
    }
    const int32_t n = int32_t(presentation.size());
    presentation[n] = picture;
}

uint64_t GOPBuilder::ComputePTSs(uint64_t start, int32_t ref) {
    if (pictures.empty() || ref < -1 || (ref >= 0 && size_t(ref) >= pictures.size()))
        throw IncompleteGOPErr();
    presentation.clear();
    int32_t i = 0;
    std::optional<size_t> anchor;
    std::optional<size_t> secondField;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const GOPPicture& r = pictures[k];
        if (r.codingType != kCodingTypeB) {
            if (anchor) {
                Place(*anchor, i, "I or P Fld1Frame -", start);
                if (pictures[*anchor].structure == kFramePicture) ++i;
            }
            if (secondField) {
                Place(*secondField, i, "I or P Fld2-", start);
                ++i;
                secondField.reset();
            }
            anchor = k;
            // The second field of an anchor field pair is the next record; a lone field at the end of
            // the list is placed once on its own.
            if (r.structure != kFramePicture && k + 1 < pictures.size()) {
                if (pictures[k + 1].structure == kFramePicture) throw IncompleteGOPErr();
                secondField = k + 1;
                ++k;
            }
        } else {
            const bool odd = presentation.size() % 2 == 1;
            Place(k, i, "B -", start);
            if (r.structure == kFramePicture || odd) ++i;
        }
    }
    if (anchor) {
        Place(*anchor, i, "Final Ref Frame or field 1 -", start);
        if (pictures[*anchor].structure == kFramePicture) ++i;
    }
    if (secondField) Place(*secondField, i, "Final Ref field 2-", start);

    uint64_t total = 0;
    int32_t expected = 0;
    for (const auto& [index, picture] : presentation) {
        if (index != expected++) throw IncompleteGOPErr();
        pictures[picture].pts = total;
        total += pictures[picture].duration;
    }
    const size_t reference = ref == -1 ? presentation.begin()->second : size_t(ref);
    const uint64_t shift = start - pictures[reference].pts; // modulo 2^64: the sum below comes out right
    for (GOPPicture& p : pictures) p.pts += shift;
    return total + shift;
}

const GOPPicture& GOPBuilder::GetInPresentionOrder(int32_t index) const {
    const auto it = presentation.find(index);
    if (it == presentation.end())
        throw std::out_of_range("GOPBuilder::GetInPresentionOrder -- no such picture.");
    return pictures[it->second];
}
