// The value types of the image cache: ranges and regions, image names, the transform steps that
// make up a ticket, the record handed out for a picture, and flushing every picture made with a step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/imagecache/Cache.h"

namespace Lumaret {
class StubLayer;
}
namespace nethrin {
class NethrinString;
}

namespace imagecache {

class ImageFactory;

// A half-open coordinate range [lo, hi).
struct Range {
    bool infinite = false; // stands for everything: an intersection takes the other range whole
    bool whole = false;    // the last intersection found this range equal to the other
    int32_t lo = 0;
    int32_t hi = 0;

    bool IsEmpty() const { return hi <= lo; }
    // Moves the range by -d and answers a copy of it moved.
    Range Offset(int32_t d);
    void Intersect(const Range& other);
};

// [lo, hi) with every flag clear.
inline Range RangeOf(int32_t lo, int32_t hi) {
    Range r;
    r.lo = lo;
    r.hi = hi;
    return r;
}

struct Region {
    bool infinite = false;
    bool whole = false;
    Range x;
    Range y;

    Region() = default;
    // Every infinite flag f, every bound 0: the all-zero region, or the infinite one.
    explicit Region(bool f);
    Region(const Range& xRange, const Range& yRange, bool isInfinite);

    bool IsEmpty() const { return x.IsEmpty() || y.IsEmpty(); }
    // `whole` becomes true when the intersection left both ranges as the other's.
    void Intersect(const Region& other);
};

// Lexicographic on (x lo, x hi, y lo, y hi); the flags take no part.
bool operator<(const Region& a, const Region& b);

// One counted reference to a Nethrin string object of either kind. Assignments keep the holder's
// kind: from a holder of the other kind a new object of this kind is made from the other's text.
class NameString {
public:
    // A string of the shared kind (empty for null text).
    NameString();
    explicit NameString(const char* text);
    NameString(const NameString& other);
    NameString& operator=(const NameString& other);
    NameString& operator=(const char* text);
    ~NameString();

    const char* Text() const;
    bool Equals(const NameString& other) const;
    bool Less(const NameString& other) const;
    nethrin::NethrinString* Object() const { return string_; }

    // Holds a string object just made (taking its first reference).
    struct Made {};
    NameString(nethrin::NethrinString* made, Made);

private:
    void Hold(nethrin::NethrinString* string);
    nethrin::NethrinString* string_ = nullptr;
};

struct StepParameter {
    Region region;
    int32_t value1 = 0;
    int32_t value2 = 0;
    NameString name;
    int32_t key = 0;

    // Empty region, both values 0 and the empty name.
    bool IsEmpty() const;
};

// Region, value1, value2, name (asked both ways), key.
bool operator<(const StepParameter& a, const StepParameter& b);

struct ImageData;
struct TicketStep;

// The four entries of a step kind, in their order in the step header; also the cache's meta
// factory.
struct StepKind {
    // Fills the destination's section from the source; true when it was filled.
    bool (*Apply)(ImageData* source, ImageData* destination, StepParameter parameter) = nullptr;
    // The extent of the step's output from its input's extent.
    void (*GetExtent)(Region* out, Region inputExtent, StepParameter parameter) = nullptr;
    // The section of the source needed to fill `wanted`.
    void (*GetSourceRegion)(Region* out, Region wanted, StepParameter parameter,
                            Region inputExtent) = nullptr;
    // A new factory for a ticket whose first step is `step` (a copy).
    ImageFactory* (*CreateFactory)(TicketStep step) = nullptr;

    bool Complete() const { return Apply && GetExtent && GetSourceRegion && CreateFactory; }
    ImageFactory* Create(const TicketStep& step) const;
};

// The four entries compared as unsigned addresses, in order.
bool operator<(const StepKind& a, const StepKind& b);

struct TicketStep {
    StepKind header;
    StepParameter parameter;
};

bool operator<(const TicketStep& a, const TicketStep& b);
// Neither orders before the other.
bool Equivalent(const TicketStep& a, const TicketStep& b);

// A picture named as a chain of steps, outermost first (the last one loads), and the section wanted
// of it.
struct ImageTicket {
    Region section;
    std::vector<TicketStep> steps;

    size_t StepCount() const { return steps.size(); }
    TicketStep FirstStep() const { return steps.front(); }
};

// Fewer steps first, then the steps pairwise; the section takes no part, so tickets that differ only
// in it share their cache boxes.
bool operator<(const ImageTicket& a, const ImageTicket& b);

// What the cache hands out for a picture; identified by `layer` alone.
struct ImageData {
    Lumaret::StubLayer* layer = nullptr;
    bool flag = false; // extent and section describe the layer
    Region extent;     // the coordinates the layer covers
    Region section;    // the part of it asked for or filled

    ImageData() = default;
    explicit ImageData(Lumaret::StubLayer* picture) : layer(picture) {}
};

using ImageCacheT = CacheT<ImageTicket, ImageData>;

// Chooses the tickets that hold a step equivalent to its own.
class ImageTicketTransformPred final : public ImageCacheT::FlushPredicate {
public:
    explicit ImageTicketTransformPred(const TicketStep& step) : step_(step) {}
    bool operator()(ImageTicket ticket) const override;

private:
    TicketStep step_;
};

// Marks flushed every cached picture whose chain holds the step; nothing for a null cache.
void FlushImagesWithStep(ImageCacheT* cache, TicketStep step);

} // namespace imagecache
