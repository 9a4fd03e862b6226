// Merge and apply of the editors' change records.
#include "title/editing/editors/ChangeRecords.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "title/framework/ValueLimits.h"

namespace Lumaret::Implementation {

namespace {

// An absolute tolerance, not one relative to the size of the values: 1000000 and 1000000.1 count
// as different.
constexpr double kTolerance = 1e-6;

// Both parts must be near the identity. A NaN in either fails the comparisons and so does not
// count as the identity; the callers' checks of the result deal with it.
bool NearIdentity(const ChangeRecord& record) {
    const double scale = record.scale - 1.0;
    return scale > -kTolerance && scale < kTolerance && record.offset > -kTolerance &&
           record.offset < kTolerance;
}

// For the items 5, 5, 7 the first is taken and gives Absolute, the second changes nothing, and the
// third gives Relative and the answer true; the value stays 5.
template <class T, class Equal> bool Merge(ChangeRecord* record, T* value, T item, Equal equal) {
    switch (record->state) {
    case Untouched:
        *value = item;
        record->state = Absolute;
        return false;
    case Absolute:
        if (equal(item, *value)) return false;
        record->state = Relative;
        return true;
    // Once items have disagreed, later ones need no comparison; only a reset leads back to
    // Untouched.
    case Relative:
        return true;
    default:
        return false;
    }
}

template <class T> bool ApplyAbsolute(T* item, T value) {
    if (*item == value) return false;
    *item = value;
    return true;
}

// Absolute copies; Relative gives trunc(offset + trunc(scale x value)), saturated to T's range (nothing
// for a result without value), then through the integer limits when T is signed.
template <class T>
bool ApplyWhole(const ChangeRecord& record, T* item, T value, const KeyLimits* limits, NamedBounds* named) {
    // An absolute value is copied as it is, without passing through the limits.
    if (record.state == Absolute) return ApplyAbsolute(item, value);
    if (record.state != Relative || NearIdentity(record)) return false;
    // The product is truncated before the offset is added. With item 7, scale 0.5 and offset 0.6,
    // 3.5 becomes 3, then 3.6 becomes 3; a single truncation of 4.1 would give 4.
    const double result = std::trunc(record.offset + std::trunc(record.scale * static_cast<double>(*item)));
    // NaN would pass both range comparisons below and reach the cast, which is undefined for it.
    // Infinities go on and saturate.
    if (std::isnan(result)) return false;
    constexpr auto low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr auto high = static_cast<double>(std::numeric_limits<T>::max());
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    T whole = static_cast<T>(result < low ? low : (result > high ? high : result));
    // Decided at compile time, since KeyLimits has no Apply for unsigned values.
    if constexpr (std::is_same_v<T, int32_t>) {
        if (limits != nullptr) limits->Apply(&whole, named);
    }
    *item = whole;
    return true;
}

} // namespace

void ResetChangeRecord(ChangeRecord* record) {
    record->state = Untouched;
    record->offset = 0.0;
    // Scale 1 and offset 0 are the identity, so a record that became Relative by merging alone
    // changes no item until an add or multiply alters it.
    record->scale = 1.0;
}

bool RealsClose(double a, double b) {
    const double difference = a - b;
    return difference > -kTolerance && difference < kTolerance;
}

bool MergeCommonReal(ChangeRecord* record, double* value, double item) {
    return MergeCommonReal(record, value, item, RealsClose);
}

bool MergeCommonReal(ChangeRecord* record, double* value, double item, RealEquality equal) {
    return Merge(record, value, item, equal);
}

bool MergeCommonInt(ChangeRecord* record, int32_t* value, int32_t item) {
    return Merge(record, value, item, [](int32_t a, int32_t b) { return a == b; });
}

bool MergeCommonByte(ChangeRecord* record, uint8_t* value, uint8_t item) {
    return Merge(record, value, item, [](uint8_t a, uint8_t b) { return a == b; });
}

KeyLimits::KeyLimits(int32_t structureType, const char* key) : limits_(FindKeyLimits(structureType, key)) {}

// Gives back the reference obtained by the lookup; copying is deleted so that it is released once.
KeyLimits::~KeyLimits() {
    ReleaseReference(limits_);
}

void KeyLimits::Apply(double* value, NamedBounds* named) const {
    static_cast<void>(ApplyRealLimitSet(value, limits_, named));
}

void KeyLimits::Apply(int32_t* value, NamedBounds* named) const {
    static_cast<void>(ApplyIntegerLimitSet(value, limits_, named));
}

bool ApplyChangeReal(const ChangeRecord& record, double* item, double value, const KeyLimits* limits,
                     NamedBounds* named) {
    if (record.state == Absolute) {
        if (RealsClose(*item, value) || !std::isfinite(value)) return false;
        *item = value;
        return true;
    }
    if (record.state != Relative || NearIdentity(record)) return false;
    double result = record.offset + record.scale * *item;
    // Checked before the limits, so a result that is not finite is dropped rather than clamped to
    // a bound.
    if (!std::isfinite(result)) return false;
    if (limits != nullptr) limits->Apply(&result, named);
    *item = result;
    return true;
}

bool ApplyChangeInt(const ChangeRecord& record, int32_t* item, int32_t value, const KeyLimits* limits,
                    NamedBounds* named) {
    return ApplyWhole(record, item, value, limits, named);
}

bool ApplyChangeUnsigned(const ChangeRecord& record, uint32_t* item, uint32_t value) {
    return ApplyWhole(record, item, value, nullptr, nullptr);
}

bool ApplyChangeBool(const ChangeRecord& record, uint8_t* item, uint8_t value) {
    if (record.state == Absolute) return ApplyAbsolute(item, value);
    if (record.state != Relative || NearIdentity(record)) return false;
    bool result = record.scale > 1.0;
    // The offset overrides the scale: scale 3 with offset -1 gives false, although the scale alone
    // would give true.
    if (record.offset > 0.0) result = true;
    if (record.offset < 0.0) result = false;
    if ((*item != 0) == result) return false;
    *item = result ? 1 : 0;
    return true;
}

uint8_t FlagByte(int32_t value) {
    return value != 0 ? 1 : 0;
}

bool ApplyChangeFlag(const ChangeRecord& record, int32_t* item, uint8_t value) {
    // A document word of 7 with an absolute true is compared with 1, so it is rewritten as 1 and
    // reported as written.
    return ApplyChangeInt(record, item, value != 0 ? 1 : 0);
}

bool ApplyChangeElement(const ChangeRecord& record, int32_t* item, int32_t value) {
    // Unsigned arithmetic sets the range: value 0 with offset -1 saturates at 0 instead of
    // becoming -1, and a stored -1 counts as 4294967295.
    auto whole = static_cast<uint32_t>(*item);
    const bool changed = ApplyChangeUnsigned(record, &whole, static_cast<uint32_t>(value));
    *item = static_cast<int32_t>(whole);
    return changed;
}

} // namespace Lumaret::Implementation
