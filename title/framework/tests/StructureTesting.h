// Test helpers of keyed structures: a holder that releases a counted object, one-key structures over
// a value of each type, and readers that turn any getter's answer into a code and a text to compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/Enumerations.h"
#include "title/framework/Structures.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace structure_testing {

using Lumaret::ReadOnlyStructure;
using Lumaret::Implementation::KeyTableRow;
using Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor;

// Holds one reference and releases it at the end of the scope.
template <class T> class Held {
public:
    explicit Held(T* object = nullptr) : object_(object) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Held& operator=(Held&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    ~Held() { Reset(); }
    void Reset(T* object = nullptr) {
        if (object_ != nullptr) static_cast<Lumaret::ReferenceCount*>(object_)->Release();
        object_ = object;
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T** out() {
        Reset();
        return &object_;
    }

private:
    T* object_;
};

// The element at index of a descriptor's list, as a caller reaches it: the list, the data iterator
// standing on the element, the structure under it. Answers the list's GetAt code (or the list read's).
inline int32_t ElementAt(Lumaret::EnumerationDescriptor* descriptor, int32_t index,
                         Held<ReadOnlyStructure>& out) {
    Held<Lumaret::ReadOnlyList> list;
    if (const int32_t read = descriptor->GetElements(list.out()); read != 0) return read;
    Lumaret::Access::Read::ReadOnlyAccessor* item = nullptr;
    const int32_t answer = list->GetAt(static_cast<uint32_t>(index), &item);
    if (answer != 0) return answer;
    Held<Lumaret::Access::Read::ReadOnlyAccessor> iterator(item);
    return iterator->GetStructure(out.out());
}

// A record a test structure reads: aligned storage that outlives the structure (the test keeps it).
struct SampleRecord {
    alignas(16) unsigned char bytes[512] = {};
    template <class T> void Put(size_t offset, const T& value) {
        std::memcpy(bytes + offset, &value, sizeof value);
    }
};

// One key of a test structure and where its value lies in the record.
struct SampleKey {
    const char* key;
    int32_t type;
    int32_t parameter;
    size_t offset;
};

inline Held<ReadOnlyStructure> MakeStructure(SampleRecord& record, std::initializer_list<SampleKey> keys,
                                             const char* const* flags = nullptr, int32_t structureType = -1) {
    std::vector<KeyTableRow> table;
    for (const SampleKey& key : keys) table.push_back({key.key, key.type, key.parameter, 0, key.offset, -1});
    return Held<ReadOnlyStructure>(
        StandAloneUniversalKeyAccessor::Create(record.bytes, record.bytes + sizeof record.bytes, table.data(),
                                               table.data() + table.size(), structureType, flags));
}

// The answer of a getter: its code and, on success, the value as text.
struct Answer {
    int32_t code;
    std::string value;
    friend bool operator==(const Answer&, const Answer&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << "{" << answer.code << ", \"" << answer.value << "\"}";
}

enum class Target { kBoolean, kInteger, kReal, kGuid, kName, kText, kWText };

// The identifier written as 8-4-4-4-12 hexadecimal digits, as tables of identifiers write them.
inline std::string GuidText(const Lumaret::Guid& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.data1,
                  guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
                  guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

inline std::string Narrow(const std::u16string& text) {
    std::string narrow;
    for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

// Reads the key with the target's getter; texts into a record of the capacity.
inline Answer Read(ReadOnlyStructure* structure, const char* key, Target target, int32_t capacity = 64) {
    Answer answer{};
    switch (target) {
    case Target::kBoolean: {
        bool value = false;
        answer.code = structure->GetBoolean(key, &value);
        if (answer.code == 0) answer.value = value ? "true" : "false";
        break;
    }
    case Target::kInteger: {
        int32_t value = 0;
        answer.code = structure->GetInteger(key, &value);
        if (answer.code == 0) answer.value = std::to_string(value);
        break;
    }
    case Target::kReal: {
        double value = 0;
        answer.code = structure->GetReal(key, &value);
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        if (answer.code == 0) answer.value = text;
        break;
    }
    case Target::kGuid: {
        Lumaret::Guid value{};
        answer.code = structure->GetIdentifier(key, &value);
        if (answer.code == 0) answer.value = std::to_string(value.data1);
        break;
    }
    case Target::kName: {
        const char* value = nullptr;
        answer.code = structure->GetAlias(key, &value);
        if (answer.code == 0) answer.value = value != nullptr ? value : "(null)";
        break;
    }
    case Target::kText: {
        std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '#');
        buffer.back() = '\0';
        answer.code =
            static_cast<Lumaret::KeyAccess::Read::String*>(structure)->Get(key, buffer.data(), capacity);
        if (answer.code == 0) answer.value = buffer.data();
        break;
    }
    case Target::kWText: {
        std::vector<char16_t> buffer(static_cast<size_t>(capacity) + 1, u'#');
        buffer.back() = u'\0';
        answer.code =
            static_cast<Lumaret::KeyAccess::Read::WString*>(structure)->Get(key, buffer.data(), capacity);
        if (answer.code == 0) answer.value = Narrow(buffer.data());
        break;
    }
    }
    return answer;
}

// An enumeration value standing on the element "center" (index 1) whose value reads as 2.5; or, given
// a failure code, one with no current element that answers that code for every read.
class FixedEnumeration : public Lumaret::ReadOnlyEnumeration {
public:
    explicit FixedEnumeration(int32_t failure) : failure_(failure) {}
    int32_t AddRef() override { return ++count_; }
    bool Release() override { return --count_ > 0; }
    int32_t GetReferenceCount() override { return count_; }
    bool GetID(int32_t* out) override {
        if (out != nullptr) *out = 0x1528A;
        return true;
    }
    int32_t GetCount() override { return 4; }
    int32_t GetIndex(int32_t* out) override { return Answer(out, 1); }
    int32_t GetType() override { return Lumaret::ValueType::kReal; }
    int32_t GetBoolean(bool* out) override { return Answer(out, true); }
    int32_t GetInteger(int32_t* out) override { return Answer(out, 2); }
    int32_t GetReal(double* out) override { return Answer(out, 2.5); }
    int32_t GetIdentifier(Lumaret::Guid*) override { return 130; }
    int32_t GetAlias(const char** out) override { return Answer(out, "center"); }
    int32_t GetOpaque(int32_t* out) override { return GetIndex(out); }
    // Both text widths: "center" and its terminator.
    int32_t GetLength() override { return 7; }
    int32_t Get(char* buffer, int32_t capacity) override {
        Lumaret::StringBuffer record{capacity, buffer};
        return Get(&record);
    }
    int32_t Get(Lumaret::StringBuffer* record) override {
        if (failure_ != 0) return failure_;
        record->Assign("center");
        return 0;
    }
    int32_t Get(char16_t* buffer, int32_t capacity) override {
        Lumaret::WStringBuffer record{capacity, buffer};
        return Get(&record);
    }
    int32_t Get(Lumaret::WStringBuffer* record) override {
        if (failure_ != 0) return failure_;
        record->Assign(u"center");
        return 0;
    }
    int32_t GetStructure(Lumaret::ReadOnlyStructure**) override { return 130; }
    int32_t GetList(Lumaret::ReadOnlyList**) override { return 130; }
    int32_t GetEnumeration(Lumaret::ReadOnlyEnumeration**) override { return 130; }
    int32_t count_ = 1; // the test's own

private:
    template <class T> int32_t Answer(T* out, T value) {
        if (failure_ != 0) return failure_;
        if (out != nullptr) *out = value;
        return 0;
    }
    int32_t failure_;
};

// The keys of a structure in the order its key iteration gives them.
inline std::vector<std::string> KeyNames(ReadOnlyStructure* structure) {
    std::vector<std::string> keys;
    Held<Lumaret::ReadOnlyKeyDataIterator> iterator(structure->CreateKeyIterator());
    if (iterator.get() == nullptr) return keys;
    do {
        keys.emplace_back(iterator->GetKey());
    } while (iterator->Next());
    return keys;
}

} // namespace structure_testing
