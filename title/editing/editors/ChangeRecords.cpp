// Merge and apply of the editors' change records.
#include "title/editing/editors/ChangeRecords.h"

#include <cmath>
#include <limits>

#include "title/framework/ValueLimits.h"

namespace Lumaret::Implementation {

namespace {

constexpr double kTolerance = 1e-6;

bool NearIdentity(const ChangeRecord& record) {
    const double scale = record.scale - 1.0;
    return scale > -kTolerance && scale < kTolerance && record.offset > -kTolerance &&
           record.offset < kTolerance;
}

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
    case Relative:
        return true;
    default:
        return false;
    }
}

// trunc(offset + trunc(scale x value)) within [low, high]; false when it has no value (NaN).
bool RelativeWhole(const ChangeRecord& record, double value, double low, double high, double* out) {
    const double result = std::trunc(record.offset + std::trunc(record.scale * value));
    if (std::isnan(result)) return false;
    *out = result < low ? low : (result > high ? high : result);
    return true;
}

} // namespace

void ResetChangeRecord(ChangeRecord* record) {
    record->state = Untouched;
    record->offset = 0.0;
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
    if (!std::isfinite(result)) return false;
    if (limits != nullptr) limits->Apply(&result, named);
    *item = result;
    return true;
}

bool ApplyChangeInt(const ChangeRecord& record, int32_t* item, int32_t value, const KeyLimits* limits,
                    NamedBounds* named) {
    if (record.state == Absolute) {
        if (*item == value) return false;
        *item = value;
        return true;
    }
    if (record.state != Relative || NearIdentity(record)) return false;
    double whole = 0.0;
    if (!RelativeWhole(record, *item, std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max(), &whole))
        return false;
    int32_t result = static_cast<int32_t>(whole);
    if (limits != nullptr) limits->Apply(&result, named);
    *item = result;
    return true;
}

bool ApplyChangeUnsigned(const ChangeRecord& record, uint32_t* item, uint32_t value) {
    if (record.state == Absolute) {
        if (*item == value) return false;
        *item = value;
        return true;
    }
    if (record.state != Relative || NearIdentity(record)) return false;
    double whole = 0.0;
    if (!RelativeWhole(record, *item, 0.0, std::numeric_limits<uint32_t>::max(), &whole)) return false;
    *item = static_cast<uint32_t>(whole);
    return true;
}

bool ApplyChangeBool(const ChangeRecord& record, uint8_t* item, uint8_t value) {
    if (record.state == Absolute) {
        if (*item == value) return false;
        *item = value;
        return true;
    }
    if (record.state != Relative || NearIdentity(record)) return false;
    bool result = record.scale > 1.0;
    if (record.offset > 0.0) result = true;
    if (record.offset < 0.0) result = false;
    if ((*item != 0) == result) return false;
    *item = result ? 1 : 0;
    return true;
}

} // namespace Lumaret::Implementation
