// The image cache's value types: range and region arithmetic, name strings over Nethrin, and the
// orderings of steps and tickets.
#include "title/imagecache/ImageTicket.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "outside/nethrin/Nethrin.h"

namespace imagecache {

// Gives the cache's values their arithmetic and their order. Intersect cuts a region to another
// and records in `whole` whether the other came through intact, while NameString keeps one counted
// Nethrin reference. The orderings build on each other: a ticket compares its steps, a step its
// kind and then its parameter, and a parameter its region, numbers, name and key. Values count as
// equal when neither orders before the other, which is also how FlushImagesWithStep picks its
// pictures.
Range Range::Offset(int32_t d) {
    lo -= d;
    hi -= d;
    return *this;
}

// An inverted range is closed up first, and a disjoint pair ends empty, not inverted: [0,10) with
// [20,30) gives lo 20 and hi 10, then hi 20. Only this range's infinite flag counts; an infinite
// `other` takes part with its plain bounds.
void Range::Intersect(const Range& other) {
    if (hi < lo) hi = lo;
    if (infinite) {
        lo = other.lo;
        hi = other.hi;
    }
    hi = std::min(hi, other.hi);
    lo = std::max(lo, other.lo);
    if (hi < lo) hi = lo;
    whole = lo == other.lo && hi == other.hi;
}

Region::Region(bool f) : infinite(f) {
    x.infinite = f;
    y.infinite = f;
}

Region::Region(const Range& xRange, const Range& yRange, bool isInfinite)
    : infinite(isInfinite), x(xRange), y(yRange) {}

void Region::Intersect(const Region& other) {
    // The region's flag has to be passed down to both axes, because Range::Intersect looks only at
    // its own.
    if (infinite) {
        x.infinite = true;
        y.infinite = true;
    }
    x.Intersect(other.x);
    y.Intersect(other.y);
    whole = x.whole && y.whole;
}

bool operator<(const Region& a, const Region& b) {
    if (a.x.lo != b.x.lo) return a.x.lo < b.x.lo;
    if (a.x.hi != b.x.hi) return a.x.hi < b.x.hi;
    if (a.y.lo != b.y.lo) return a.y.lo < b.y.lo;
    return a.y.hi < b.y.hi;
}

// ---- NameString

NameString::NameString() : NameString("") {}

NameString::NameString(const char* text) {
    Hold(NethrinSharedString(text));
}

NameString::NameString(nethrin::NethrinString* made, Made) {
    Hold(made);
}

NameString::NameString(const NameString& other) {
    Hold(other.string_);
}

NameString::~NameString() {
    if (string_ != nullptr) string_->Release();
}

// Overwrites string_ without releasing what it held, so a caller that replaces a string must keep
// the old pointer and release it itself.
void NameString::Hold(nethrin::NethrinString* string) {
    string_ = string;
    if (string_ != nullptr) string_->AddRef();
}

// A null holder counts as the shared kind, and a null source is taken over as null. Assigning a
// holder to itself adds one reference and drops one, leaving the count as it was.
NameString& NameString::operator=(const NameString& other) {
    nethrin::NethrinString* old = string_;
    const bool shared = old == nullptr || old->IsSharedKind();
    const bool sameKind = other.string_ == nullptr || other.string_->IsSharedKind() == shared;
    if (sameKind) {
        Hold(other.string_); // the new reference is taken before the old one is dropped
    } else {
        Hold(shared ? NethrinSharedStringOf(other.Text()) : NethrinPlainStringOf(other.Text()));
    }
    if (old != nullptr) old->Release();
    return *this;
}

NameString& NameString::operator=(const char* text) {
    const bool shared = string_ == nullptr || string_->IsSharedKind();
    // Made in this holder's kind, so the assignment below shares the object and makes no second
    // one.
    const NameString made(shared ? NethrinSharedString(text) : NethrinPlainString(text), Made{});
    return *this = made;
}

const char* NameString::Text() const {
    return string_ != nullptr ? string_->Text() : "";
}

// A null holder equals only another null holder, not a holder of the empty string, although Text
// reads the same for both.
bool NameString::Equals(const NameString& other) const {
    if (string_ == nullptr || other.string_ == nullptr) return string_ == other.string_;
    return string_->Equals(*other.string_);
}

bool NameString::Less(const NameString& other) const {
    if (string_ == nullptr || other.string_ == nullptr) return string_ == nullptr && other.string_ != nullptr;
    return string_->Less(*other.string_);
}

// ---- Steps and tickets

bool StepParameter::IsEmpty() const {
    // The key takes no part, so a parameter with only a key set still counts as empty.
    const NameString empty(NethrinPlainString(""), NameString::Made{});
    return region.IsEmpty() && value1 == 0 && value2 == 0 && name.Equals(empty);
}

bool operator<(const StepParameter& a, const StepParameter& b) {
    if (a.region < b.region) return true;
    if (b.region < a.region) return false;
    if (a.value1 != b.value1) return a.value1 < b.value1;
    if (a.value2 != b.value2) return a.value2 < b.value2;
    if (a.name.Less(b.name)) return true;
    if (b.name.Less(a.name)) return false;
    return a.key < b.key;
}

ImageFactory* StepKind::Create(const TicketStep& step) const {
    return CreateFactory != nullptr ? CreateFactory(step) : nullptr;
}

bool operator<(const StepKind& a, const StepKind& b) {
    // The language gives no dependable order for unrelated function pointers under <, so their
    // addresses are compared as integers.
    const uintptr_t left[] = {reinterpret_cast<uintptr_t>(a.Apply), reinterpret_cast<uintptr_t>(a.GetExtent),
                              reinterpret_cast<uintptr_t>(a.GetSourceRegion),
                              reinterpret_cast<uintptr_t>(a.CreateFactory)};
    const uintptr_t right[] = {reinterpret_cast<uintptr_t>(b.Apply), reinterpret_cast<uintptr_t>(b.GetExtent),
                               reinterpret_cast<uintptr_t>(b.GetSourceRegion),
                               reinterpret_cast<uintptr_t>(b.CreateFactory)};
    return std::lexicographical_compare(std::begin(left), std::end(left), std::begin(right), std::end(right));
}

bool operator<(const TicketStep& a, const TicketStep& b) {
    if (a.header < b.header) return true;
    if (b.header < a.header) return false;
    return a.parameter < b.parameter;
}

bool Equivalent(const TicketStep& a, const TicketStep& b) {
    return !(a < b) && !(b < a);
}

bool operator<(const ImageTicket& a, const ImageTicket& b) {
    // Once the sizes are equal, one index is valid for both vectors in the loop.
    if (a.steps.size() != b.steps.size()) return a.steps.size() < b.steps.size();
    for (size_t i = 0; i < a.steps.size(); ++i) {
        if (a.steps[i] < b.steps[i]) return true;
        if (b.steps[i] < a.steps[i]) return false;
    }
    return false;
}

// The whole chain is searched, so a load step also selects the scaled and keyed tickets that end
// in it.
bool ImageTicketTransformPred::operator()(ImageTicket ticket) const {
    return std::any_of(ticket.steps.begin(), ticket.steps.end(),
                       [&](const TicketStep& step) { return Equivalent(step, step_); });
}

void FlushImagesWithStep(ImageCacheT* cache, TicketStep step) {
    if (cache == nullptr) return;
    const ImageTicketTransformPred predicate(step);
    cache->Flush(predicate);
}

} // namespace imagecache
