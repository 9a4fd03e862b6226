// The key copiers.
#include "title/layout/KeyCopies.h"

#include <vector>

#include "title/framework/Enumerations.h"

namespace Lumaret::Implementation {

namespace {

// The shared path for plain values: the read fills a local, and the write runs only when the read
// answered kOk, so a failed read leaves the destination's key as it was.
template <class T, class Read, class Write> int32_t CopyValue(Read read, Write write) {
    T value{};
    const int32_t answer = read(&value);
    return answer != Result::kOk ? answer : write(value);
}

// Reads and Writes name the accessor bases of one text kind, so that Get and Set resolve to the
// versions for Char.
template <class Char, class Record, class Reads, class Writes>
int32_t CopyText(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    auto& reads = static_cast<Reads&>(from);
    const int32_t length = reads.GetLength(key);
    if (length < 1) return Result::kNoValue;
    constexpr int32_t kStackLength = 127;
    Char local[kStackLength + 1] = {};
    std::vector<Char> allocated;
    Char* buffer = local;
    // The length leaves out the terminator: 127 characters and their zero just fill the 128 of the
    // stack buffer, while 128 characters go to a heap buffer of 129.
    if (length > kStackLength) {
        allocated.assign(static_cast<size_t>(length) + 1, Char{});
        buffer = allocated.data();
    }
    // The capacity handed to the read counts the terminator, so a text of 5 characters is read
    // through a record of 6.
    Record record{length + 1, buffer};
    const int32_t answer = reads.Get(key, &record);
    if (answer != Result::kOk) return answer;
    // Only the pointer goes to the write, without a length, so the text must end in a zero and the
    // buffer must stay alive until Set returns.
    return static_cast<Writes&>(into).Set(key, static_cast<const Char*>(buffer));
}

// A kOk read hands over a reference that belongs to this function. It is released once after the
// write, whatever the write answered; releasing it earlier could destroy the value before the
// destination has taken it.
template <class T, class Read, class Write> int32_t CopyCounted(Read read, Write write) {
    T* value = nullptr;
    const int32_t answer = read(&value);
    // A failed read is taken to have given no reference, so nothing is released on this path.
    if (answer != Result::kOk) return answer;
    const int32_t written = write(value);
    ReleaseReference(value);
    return written;
}

} // namespace

int32_t CopyBooleanKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    return CopyValue<bool>([&](bool* v) { return from.GetBoolean(key, v); },
                           [&](bool v) { return into.SetBoolean(key, v); });
}

int32_t CopyIntegerKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    return CopyValue<int32_t>([&](int32_t* v) { return from.GetInteger(key, v); },
                              [&](int32_t v) { return into.SetInteger(key, v); });
}

int32_t CopyRealKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    return CopyValue<double>([&](double* v) { return from.GetReal(key, v); },
                             [&](double v) { return into.SetReal(key, v); });
}

int32_t CopyGuidKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    return CopyValue<Guid>([&](Guid* v) { return from.GetIdentifier(key, v); },
                           [&](Guid v) { return into.SetIdentifier(key, v); });
}

int32_t CopyStringKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    return CopyText<char, StringBuffer, KeyAccess::Read::String, KeyAccess::Write::String>(into, from, key);
}

int32_t CopyWStringKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    return CopyText<char16_t, WStringBuffer, KeyAccess::Read::WString, KeyAccess::Write::WString>(into, from,
                                                                                                  key);
}

// The pointer read goes to the write as it is; the structure's own members are not walked or
// copied here.
int32_t CopyStructureKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from,
                         const char* key) {
    return CopyCounted<ReadOnlyStructure>([&](ReadOnlyStructure** v) { return from.GetStructure(key, v); },
                                          [&](ReadOnlyStructure* v) { return into.SetStructure(key, v); });
}

int32_t CopyListKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from, const char* key) {
    return CopyCounted<ReadOnlyList>([&](ReadOnlyList** v) { return from.GetList(key, v); },
                                     [&](ReadOnlyList* v) { return into.SetList(key, v); });
}

int32_t CopyEnumerationKey(KeyAccess::Accessor& into, KeyAccess::Read::ReadOnlyAccessor& from,
                           const char* key) {
    return CopyCounted<ReadOnlyEnumeration>(
        [&](ReadOnlyEnumeration** v) { return from.GetEnumeration(key, v); },
        [&](ReadOnlyEnumeration* v) { return into.SetEnumeration(key, v); });
}

} // namespace Lumaret::Implementation
