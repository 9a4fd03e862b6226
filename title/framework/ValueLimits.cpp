// The limit step of integer and real writes.
#include "title/framework/ValueLimits.h"

#include <cmath>

#include "title/framework/StructureDescriptor.h"

namespace Lumaret::Implementation {

namespace {

// The key's descriptor with a reference for the caller, or null.
ReadOnlyStructure* KeyDescriptorOf(const char* key, ManagedStructure& structure) {
    Lumaret::StructureDescriptor* const descriptor = structure.GetDescriptor();
    if (descriptor == nullptr) return nullptr;
    ReadOnlyStructure* found = nullptr;
    if (descriptor->GetKeyDescriptor(key, &found) != Result::kOk) return nullptr;
    return found;
}

int32_t ReadNumber(KeyAccess::Read::ReadOnlyAccessor& from, const char* key, int32_t* out) {
    return from.GetInteger(key, out);
}
int32_t ReadNumber(KeyAccess::Read::ReadOnlyAccessor& from, const char* key, double* out) {
    return from.GetReal(key, out);
}

// A bound: present when its read answers 0. An alias attribute names the key whose current value it is.
template <class T>
bool ReadBound(ReadOnlyStructure& descriptor, const char* attribute, KeyAccess::Read::ReadOnlyAccessor& reads,
               T* out) {
    if (descriptor.GetType(attribute) == ValueType::kAlias) {
        const char* name = nullptr;
        if (descriptor.GetAlias(attribute, &name) != Result::kOk || name == nullptr) return false;
        return ReadNumber(reads, name, out) == Result::kOk;
    }
    return ReadNumber(descriptor, attribute, out) == Result::kOk;
}

// Wrapping of an integer into [min, max): in 64 bits, where the range and the whole-range steps of the
// full 32-bit span cannot overflow. Every step makes progress, so the loops end.
int32_t WrapInteger(int32_t value, int32_t min, int32_t max) {
    const int64_t low = min;
    const int64_t high = max;
    const int64_t range = high - low;
    if (range == 0) return min;
    int64_t v = value;
    if (v < low) v -= range * ((v - low) / range);
    if (v > high) v -= range * ((v - high) / range);
    while (v < low) v += range;
    while (v >= high) v -= range;
    return static_cast<int32_t>(v);
}

// The same for reals: the whole number of ranges truncated toward zero (skipped when it has no finite
// value), then one range at a time while that still moves the value; a step that does not (a range
// lost against the magnitude, an infinite value) ends at Min.
double WrapReal(double value, double min, double max) {
    const double range = max - min;
    if (range == 0.0) return min;
    double v = value;
    if (v < min) {
        const double whole = std::trunc((v - min) / range) * range;
        if (std::isfinite(whole)) v -= whole;
    }
    if (v > max) {
        const double whole = std::trunc((v - max) / range) * range;
        if (std::isfinite(whole)) v -= whole;
    }
    while (v < min) {
        const double next = v + range;
        if (!(next > v)) return min;
        v = next;
    }
    while (v >= max) {
        const double next = v - range;
        if (!(next < v)) return min;
        v = next;
    }
    return v;
}

int32_t Wrap(int32_t value, int32_t min, int32_t max) {
    return WrapInteger(value, min, max);
}
double Wrap(double value, double min, double max) {
    return WrapReal(value, min, max);
}

bool Below(int32_t value, int32_t bound) {
    return value < bound;
}
bool Below(double value, double bound) {
    return !std::isnan(value) && value < bound;
}

template <class T>
int32_t ApplyLimits(T* value, const char* key, ManagedStructure& structure,
                    KeyAccess::Read::ReadOnlyAccessor& reads) {
    ReadOnlyStructure* const descriptor = KeyDescriptorOf(key, structure);
    if (descriptor == nullptr || value == nullptr) {
        ReleaseReference(descriptor);
        return Result::kOk;
    }
    int32_t answer = Result::kOk;
    T min{}, max{};
    const bool hasMin = ReadBound(*descriptor, "Min", reads, &min);
    const bool hasMax = ReadBound(*descriptor, "Max", reads, &max);
    if (hasMin && hasMax) {
        bool modulo = false;
        if (max < min) {
            answer = Result::kNoValue;
        } else if (descriptor->GetBoolean("Modulo", &modulo) == Result::kOk) {
            *value = Wrap(*value, min, max);
        } else {
            if (Below(*value, min)) *value = min;
            if (Below(max, *value)) *value = max;
        }
    } else if (hasMin) {
        if (Below(*value, min)) *value = min;
    } else if (hasMax) {
        if (Below(max, *value)) *value = max;
    }
    descriptor->Release();
    return answer;
}

} // namespace

int32_t ApplyIntegerLimits(int32_t* value, const char* key, ManagedStructure& structure,
                           KeyAccess::Read::ReadOnlyAccessor& reads) {
    return ApplyLimits(value, key, structure, reads);
}

int32_t ApplyRealLimits(double* value, const char* key, ManagedStructure& structure,
                        KeyAccess::Read::ReadOnlyAccessor& reads) {
    return ApplyLimits(value, key, structure, reads);
}

} // namespace Lumaret::Implementation
