// The change-detecting copies and the truth-word rule.
#include "title/framework/AssignIfChanged.h"

#include <cstring>
#include <string>

#include "title/framework/Conversions.h"
#include "title/framework/Enumerations.h"
#include "title/layout/DescriptorDefault.h"

namespace Lumaret::Implementation {

namespace {

// The record's text as a terminated copy, never reading past its count; false for a missing text.
bool TextOf(const StringBuffer& record, std::string* text) {
    if (record.buffer == nullptr) return false;
    // A null buffer is told apart from an empty text: null makes the callers refuse, while a count
    // of 0 or less yields an empty string and leaves the verdict to the parser.
    const size_t count = record.capacity > 0 ? static_cast<size_t>(record.capacity) : 0;
    // strnlen stops at the count, so the buffer needs no terminator: with the characters 1 and 2
    // and a count of 1, the copy is "1".
    text->assign(record.buffer, strnlen(record.buffer, count));
    return true;
}

// The loop tests the count before it reads a character, so the element just past the count is
// never touched.
bool TextOf(const WStringBuffer& record, std::u16string* text) {
    if (record.buffer == nullptr) return false;
    const size_t count = record.capacity > 0 ? static_cast<size_t>(record.capacity) : 0;
    size_t length = 0;
    while (length < count && record.buffer[length] != u'\0') ++length;
    text->assign(record.buffer, length);
    return true;
}

// Exact comparison, for integers and booleans; the answer is a CopyOutcome, not a Result code.
template <class T> int32_t Store(T& destination, T value) {
    if (destination == value) return kCopyUnchanged;
    destination = value;
    return kCopyChanged;
}

int32_t StoreReal(double& destination, double value) {
    // The source is compared with the stored value, not with the last source offered. From 1.0, a
    // source of 1.0000005 is dropped and 1.0 stays, so small steps in one direction are stored
    // once together they reach the tolerance.
    const double difference = destination - value;
    // A NaN difference fails both tests, so a NaN on either side, or two equal infinities, is
    // stored and reported as a change each time.
    if (difference > -kRealTolerance && difference < kRealTolerance) return kCopyUnchanged;
    destination = value;
    return kCopyChanged;
}

// Reads the value with the reader, then stores it with the store; refused when the read fails.
template <class T, class Read, class StoreFn> int32_t ReadAndStore(T& destination, Read read, StoreFn store) {
    // The reader fills a local, so a failed read cannot disturb the destination; whatever its code
    // was, the caller sees only kCopyRefused.
    T value{};
    if (read(&value) != Result::kOk) return kCopyRefused;
    return store(destination, value);
}

// A null enumeration stays null, which the callers check before they build a reader that would
// dereference it.
Access::Read::BasicTypes* ValueOf(ReadOnlyEnumeration* source) {
    return source != nullptr ? static_cast<Access::Read::BasicTypes*>(source) : nullptr;
}

} // namespace

int32_t AssignIfChanged(int32_t& destination, int32_t source) {
    return Store(destination, source);
}
// Rounding goes towards minus infinity before the comparison: -1.5 becomes -2, and 2.9 against a
// stored 2 is unchanged.
int32_t AssignIfChanged(int32_t& destination, double source) {
    return Store(destination, FloorToLow32(source));
}
int32_t AssignIfChanged(int32_t& destination, bool source) {
    return Store(destination, static_cast<int32_t>(source));
}
int32_t AssignIfChanged(int32_t& destination, const StringBuffer& source) {
    // The parser needs a terminated text, which the record need not hold, hence the bounded copy
    // first.
    std::string text;
    if (!TextOf(source, &text)) return kCopyRefused;
    return ReadAndStore(
        destination, [&](int32_t* v) { return StringToInteger(text.c_str(), v); }, Store<int32_t>);
}
int32_t AssignIfChanged(int32_t& destination, const WStringBuffer& source) {
    std::u16string text;
    if (!TextOf(source, &text)) return kCopyRefused;
    return ReadAndStore(
        destination, [&](int32_t* v) { return WStringToInteger(text.c_str(), v); }, Store<int32_t>);
}
int32_t AssignIfChanged(int32_t& destination, ReadOnlyStructure* source) {
    // The address passed is that of the local parameter, so the call cannot alter the caller's own
    // pointer.
    return ReadAndStore(
        destination, [&](int32_t* v) { return DescriptorDefault::GetInteger(&source, v); }, Store<int32_t>);
}
int32_t AssignIfChanged(int32_t& destination, ReadOnlyEnumeration* source) {
    Access::Read::BasicTypes* const value = ValueOf(source);
    if (value == nullptr) return kCopyRefused;
    return ReadAndStore(
        destination, [&](int32_t* v) { return value->GetInteger(v); }, Store<int32_t>);
}

int32_t AssignIfChanged(double& destination, int32_t source) {
    return StoreReal(destination, static_cast<double>(source));
}
int32_t AssignIfChanged(double& destination, double source) {
    return StoreReal(destination, source);
}
int32_t AssignIfChanged(double& destination, bool source) {
    return StoreReal(destination, source ? 1.0 : 0.0);
}
int32_t AssignIfChanged(double& destination, const StringBuffer& source) {
    std::string text;
    if (!TextOf(source, &text)) return kCopyRefused;
    return ReadAndStore(
        destination, [&](double* v) { return StringToReal(text.c_str(), v); }, StoreReal);
}
int32_t AssignIfChanged(double& destination, const WStringBuffer& source) {
    std::u16string text;
    if (!TextOf(source, &text)) return kCopyRefused;
    return ReadAndStore(
        destination, [&](double* v) { return WStringToReal(text.c_str(), v); }, StoreReal);
}
int32_t AssignIfChanged(double& destination, ReadOnlyStructure* source) {
    return ReadAndStore(
        destination, [&](double* v) { return DescriptorDefault::GetReal(&source, v); }, StoreReal);
}
int32_t AssignIfChanged(double& destination, ReadOnlyEnumeration* source) {
    Access::Read::BasicTypes* const value = ValueOf(source);
    if (value == nullptr) return kCopyRefused;
    return ReadAndStore(
        destination, [&](double* v) { return value->GetReal(v); }, StoreReal);
}

int32_t AssignIfChanged(bool& destination, int32_t source) {
    // Any non-zero integer is true, so a stored true stays unchanged when the source goes from 1
    // to -1.
    return Store(destination, source != 0);
}
int32_t AssignIfChanged(bool& destination, double source) {
    // No tolerance applies here: 1e-9 is true, NaN is true as well, and only zero of either sign
    // is false.
    return Store(destination, source != 0.0);
}
int32_t AssignIfChanged(bool& destination, bool source) {
    return Store(destination, source);
}
int32_t AssignIfChanged(bool& destination, const StringBuffer& source) {
    // No separate null check is needed: BooleanFromText answers a missing text with a failure
    // code, which ReadAndStore turns into kCopyRefused.
    return ReadAndStore(
        destination, [&](bool* v) { return BooleanFromText(source, v); }, Store<bool>);
}
int32_t AssignIfChanged(bool& destination, const WStringBuffer& source) {
    return ReadAndStore(
        destination, [&](bool* v) { return BooleanFromText(source, v); }, Store<bool>);
}
int32_t AssignIfChanged(bool& destination, ReadOnlyStructure* source) {
    return ReadAndStore(
        destination, [&](bool* v) { return DescriptorDefault::GetBoolean(&source, v); }, Store<bool>);
}
int32_t AssignIfChanged(bool& destination, ReadOnlyEnumeration* source) {
    Access::Read::BasicTypes* const value = ValueOf(source);
    if (value == nullptr) return kCopyRefused;
    return ReadAndStore(
        destination, [&](bool* v) { return value->GetBoolean(v); }, Store<bool>);
}

int32_t AssignIfChanged(const char*& destination, ReadOnlyStructure* source) {
    // Only the pointer is stored, not a copy of the characters, so the name must outlive its use
    // through the destination.
    const char* name = nullptr;
    if (DescriptorDefault::GetName(&source, &name) != Result::kOk) return kCopyRefused;
    destination = name;
    return kCopyChanged;
}
int32_t AssignIfChanged(const char*& destination, ReadOnlyEnumeration* source) {
    Access::Read::BasicTypes* const value = ValueOf(source);
    const char* name = nullptr;
    if (value == nullptr || value->GetAlias(&name) != Result::kOk) return kCopyRefused;
    destination = name;
    return kCopyChanged;
}

int32_t BooleanFromText(const StringBuffer& text, bool* out) {
    std::string copy;
    // Testing here gives a missing text 130; passed on as null, it would get kNoBuffer from the
    // parser instead.
    if (!TextOf(text, &copy)) return Result::kNotConvertible;
    return StringToBoolean(copy.c_str(), out);
}
int32_t BooleanFromText(const WStringBuffer& text, bool* out) {
    std::u16string copy;
    if (!TextOf(text, &copy)) return Result::kNotConvertible;
    return WStringToBoolean(copy.c_str(), out);
}

} // namespace Lumaret::Implementation
