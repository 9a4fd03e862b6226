// The limit step of integer and real writes.
#include "title/framework/ValueLimits.h"

#include <cmath>

#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureManager.h"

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
bool ReadNamed(NamedBounds& named, const char* key, int32_t* out) {
    return named.Integer(key, out);
}
bool ReadNamed(NamedBounds& named, const char* key, double* out) {
    return named.Real(key, out);
}

// Named bounds read from the structure being written.
class StructureBounds final : public NamedBounds {
public:
    explicit StructureBounds(KeyAccess::Read::ReadOnlyAccessor& reads) : reads_(reads) {}
    bool Integer(const char* key, int32_t* out) override {
        return ReadNumber(reads_, key, out) == Result::kOk;
    }
    bool Real(const char* key, double* out) override { return ReadNumber(reads_, key, out) == Result::kOk; }

private:
    KeyAccess::Read::ReadOnlyAccessor& reads_;
};

// A bound: present when its read answers 0. An alias attribute names the key whose current value it is.
template <class T>
bool ReadBound(ReadOnlyStructure& descriptor, const char* attribute, NamedBounds* named, T* out) {
    if (descriptor.GetType(attribute) == ValueType::kAlias) {
        const char* name = nullptr;
        if (named == nullptr || descriptor.GetAlias(attribute, &name) != Result::kOk || name == nullptr)
            return false;
        return ReadNamed(*named, name, out);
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

template <class T> int32_t ApplySet(T* value, ReadOnlyStructure* descriptor, NamedBounds* named) {
    if (descriptor == nullptr || value == nullptr) return Result::kOk;
    int32_t answer = Result::kOk;
    T min{}, max{};
    const bool hasMin = ReadBound(*descriptor, "Min", named, &min);
    const bool hasMax = ReadBound(*descriptor, "Max", named, &max);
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
    return answer;
}

template <class T>
int32_t ApplyLimits(T* value, const char* key, ManagedStructure& structure,
                    KeyAccess::Read::ReadOnlyAccessor& reads) {
    ReadOnlyStructure* const descriptor = KeyDescriptorOf(key, structure);
    StructureBounds named(reads);
    const int32_t answer = ApplySet(value, descriptor, &named);
    ReleaseReference(descriptor);
    return answer;
}

} // namespace

ReadOnlyStructure* FindKeyLimits(int32_t structureType, const char* key) {
    Lumaret::StructureManager* const manager = FrameworkStructureManager();
    if (manager == nullptr || key == nullptr) return nullptr;
    Lumaret::StructureDescriptor* descriptor = nullptr;
    if (manager->Find(structureType, &descriptor) != Result::kOk || descriptor == nullptr) return nullptr;
    ReadOnlyStructure* found = nullptr;
    if (descriptor->GetKeyDescriptor(key, &found) != Result::kOk) found = nullptr;
    static_cast<Lumaret::ReferenceCount*>(descriptor)->Release();
    return found;
}

int32_t ApplyIntegerLimitSet(int32_t* value, ReadOnlyStructure* limits, NamedBounds* named) {
    return ApplySet(value, limits, named);
}

int32_t ApplyRealLimitSet(double* value, ReadOnlyStructure* limits, NamedBounds* named) {
    return ApplySet(value, limits, named);
}

int32_t ApplyIntegerLimits(int32_t* value, const char* key, ManagedStructure& structure,
                           KeyAccess::Read::ReadOnlyAccessor& reads) {
    return ApplyLimits(value, key, structure, reads);
}

int32_t ApplyRealLimits(double* value, const char* key, ManagedStructure& structure,
                        KeyAccess::Read::ReadOnlyAccessor& reads) {
    return ApplyLimits(value, key, structure, reads);
}

} // namespace Lumaret::Implementation
