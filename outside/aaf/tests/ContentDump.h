// The mobs, slots and segments of an AAF file as the stand-in's reader gives them, in the text that
// tests/aaf_judge.py's "content" prints of what pyaaf2 reads, so that the two readers can be compared
// line for line. Header-only, for the stand-in's and the converter's tests.
#pragma once

#include "outside/aaf/Aaf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace aaf_dump {

// A failed call of the walk, with its status.
inline void Check(aaf::HRESULT hr, const char* what) {
    // Negative statuses count as failures, so a positive success code passes. Calls whose failure
    // is an ordinary answer (the end of an enumeration, a missing interface, a class without
    // parent) are compared with 0 by their callers instead of going through here.
    if (hr < 0) {
        char text[96];
        std::snprintf(text, sizeof text, "%s failed with %08x", what, unsigned(hr));
        // The throw unwinds the walk, and the Held and Owned objects on the way release their
        // references.
        throw std::runtime_error(text);
    }
}

// Releases what it holds at the end of the scope.
template <typename T> class Held {
public:
    Held() = default;
    // Not copyable, because two holders of one pointer would release the same reference twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (p_) p_->Release();
    }
    // Hands the pointer's address to a call that returns a new reference. What was held is
    // released first, so one holder can be passed again and again in an enumeration loop, and the
    // pointer is null until the call fills it.
    T** out() {
        if (p_) p_->Release();
        p_ = nullptr;
        return &p_;
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Exchanges the pointers without touching reference counts, so each reference still has
    // exactly one holder.
    void swap(Held& other) { std::swap(p_, other.p_); }

private:
    T* p_ = nullptr;
};

template <typename T> void Query(aaf::IUnknown* from, const com::GUID& iid, Held<T>& into, const char* what) {
    // The reference that QueryInterface adds belongs to `into`; `from` stays the caller's to
    // release.
    Check(from->QueryInterface(iid, reinterpret_cast<void**>(into.out())), what);
}

inline std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out.push_back(unit < 0x80 ? char(unit) : '?');
    return out;
}

inline std::string NameOf(aaf::IUnknown* definition) {
    Held<aaf::IAAFMetaDefinition> meta;
    uint32_t bytes = 0;
    std::u16string name;
    // Classes, properties and types answer to the meta definition interface; other definitions,
    // such as the data definitions Kind passes, take the second branch. A refusal here is
    // therefore no error, while a refusal of both interfaces throws.
    if (definition->QueryInterface(aaf::kIidIAAFMetaDefinition, reinterpret_cast<void**>(meta.out())) >= 0) {
        Check(meta->GetNameBufLen(&bytes), "GetNameBufLen");
        // The length is in bytes and counts the terminating null: "Mobs" gives 10 bytes, 5 units
        // here, and 4 once the last one is dropped below.
        name.resize(bytes / 2);
        Check(meta->GetName(name.data(), bytes), "GetName");
    } else {
        Held<aaf::IAAFDefObject> def;
        Query(definition, aaf::kIidIAAFDefObject, def, "IAAFDefObject");
        Check(def->GetNameBufLen(&bytes), "GetNameBufLen");
        name.resize(bytes / 2);
        Check(def->GetName(name.data(), bytes), "GetName");
    }
    // The guard matters for a length of 0, since pop_back on an empty string is undefined.
    if (!name.empty()) name.pop_back();
    return Narrow(name);
}

// The value of the property of that name, the object's class's or an ancestor's; false when absent.
inline bool Value(aaf::IAAFObject* object, const char16_t* name, Held<aaf::IAAFPropertyValue>& value) {
    Held<aaf::IAAFClassDef> at;
    // The search starts at the object's own class and climbs one parent at a time. The Length of a
    // source clip, for instance, is found at its ancestor Component.
    Check(object->GetDefinition(at.out()), "GetDefinition");
    const std::string wanted = Narrow(name);
    for (;;) {
        Held<aaf::IEnumAAFPropertyDefs> properties;
        Check(at->GetPropertyDefs(properties.out()), "GetPropertyDefs");
        Held<aaf::IAAFPropertyDef> property;
        while (properties->NextOne(property.out()) >= 0) {
            if (NameOf(property.get()) != wanted) continue;
            int32_t present = 0;
            Check(object->IsPropertyPresent(property.get(), &present), "IsPropertyPresent");
            // The name was found but the object does not carry the property, so the search ends
            // without trying the ancestors.
            if (!present) return false;
            Check(object->GetPropertyValue(property.get(), value.out()), "GetPropertyValue");
            return true;
        }
        Held<aaf::IAAFClassDef> parent;
        // A failing GetParent is taken as the top of the class hierarchy: no class on the way
        // defines the name.
        if (at->GetParent(parent.out()) < 0) return false;
        // `at` takes the parent, and the class just searched is released when `parent` leaves the
        // scope.
        at.swap(parent);
    }
}

// The value of a rename, as the value of its base type.
inline void Unrename(Held<aaf::IAAFPropertyValue>& value) {
    // A rename may itself have a rename as its base, so the loop goes on until the type is of
    // another category. Integer needs this because a length's type is a rename of a 64-bit
    // integer, which would not answer as an integer type.
    for (;;) {
        Held<aaf::IAAFTypeDef> type;
        Check(value->GetType(type.out()), "GetType");
        int32_t category = 0;
        Check(type->GetTypeCategory(&category), "GetTypeCategory");
        if (category != aaf::kCategoryRename) return;
        Held<aaf::IAAFTypeDefRename> rename;
        Query(type.get(), aaf::kIidIAAFTypeDefRename, rename, "IAAFTypeDefRename");
        Held<aaf::IAAFPropertyValue> base;
        Check(rename->GetBaseValue(value.get(), base.out()), "GetBaseValue");
        value.swap(base);
    }
}

inline std::string Integer(aaf::IAAFObject* object, const char16_t* name) {
    Held<aaf::IAAFPropertyValue> value;
    // An absent property reads as "-", which Component also uses to tell whether to print an
    // optional field.
    if (!Value(object, name, value)) return "-";
    Unrename(value);
    Held<aaf::IAAFTypeDef> type;
    Check(value->GetType(type.out()), "GetType");
    Held<aaf::IAAFTypeDefInt> integer;
    Query(type.get(), aaf::kIidIAAFTypeDefInt, integer, "IAAFTypeDefInt");
    uint32_t size = 0;
    Check(integer->GetSize(&size), "GetSize");
    uint8_t bytes[8] = {};
    Check(integer->GetInteger(value.get(), bytes, size), "GetInteger");
    uint64_t read = 0;
    // The bytes are put together lowest first: 2C 01 00 00 gives 0x12C, printed as 300.
    for (uint32_t i = 0; i < size; ++i) read |= uint64_t(bytes[i]) << (8 * i);
    char text[32];
    // Eight-byte values print as signed and shorter ones as unsigned: eight bytes of FF give -1,
    // four give 4294967295.
    std::snprintf(text, sizeof text, size == 8 ? "%lld" : "%llu",
                  size == 8 ? static_cast<long long>(read) : static_cast<unsigned long long>(read));
    return text;
}

inline std::string String(aaf::IAAFObject* object, const char16_t* name) {
    Held<aaf::IAAFPropertyValue> value;
    if (!Value(object, name, value)) return "-";
    Held<aaf::IAAFTypeDef> type;
    Check(value->GetType(type.out()), "GetType");
    Held<aaf::IAAFTypeDefString> string;
    Query(type.get(), aaf::kIidIAAFTypeDefString, string, "IAAFTypeDefString");
    uint32_t count = 0;
    Check(string->GetCount(value.get(), &count), "GetCount");
    std::u16string units(count, u'\0');
    // The buffer size is passed in bytes, two for each UTF-16 unit.
    Check(string->GetElements(value.get(), units.data(), count * 2), "GetElements");
    // An empty string prints like an absent one, so the listing does not tell them apart.
    return units.empty() ? "-" : Narrow(units);
}

inline std::vector<uint8_t> Record(aaf::IAAFObject* object, const char16_t* name, uint32_t size) {
    Held<aaf::IAAFPropertyValue> value;
    // Absence gives an empty vector, which Umid and Rational turn into "-" by their size checks.
    if (!Value(object, name, value)) return {};
    Held<aaf::IAAFTypeDef> type;
    Check(value->GetType(type.out()), "GetType");
    Held<aaf::IAAFTypeDefRecord> record;
    Query(type.get(), aaf::kIidIAAFTypeDefRecord, record, "IAAFTypeDefRecord");
    std::vector<uint8_t> bytes(size);
    Check(record->GetStruct(value.get(), bytes.data(), size), "GetStruct");
    return bytes;
}

// A mob identifier as a UMID URN: the label in three groups, length and instance, then the material
// AUID in the order of its text form.
inline std::string Umid(const std::vector<uint8_t>& b) {
    if (b.size() != 32) return "-";
    char text[128];
    // The first three fields of the material AUID are stored lowest byte first, hence the reversed
    // indices: bytes 16 to 19 holding 01 02 03 04 print as 04030201. The text takes 86 characters
    // and its null, within the buffer.
    std::snprintf(text, sizeof text,
                  "urn:smpte:umid:%02x%02x%02x%02x.%02x%02x%02x%02x.%02x%02x%02x%02x.%02x%02x%02x%02x."
                  "%02x%02x%02x%02x.%02x%02x%02x%02x.%02x%02x%02x%02x.%02x%02x%02x%02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15], b[19], b[18], b[17], b[16], b[21], b[20], b[23], b[22], b[24], b[25], b[26],
                  b[27], b[28], b[29], b[30], b[31]);
    return text;
}

inline std::string Rational(const std::vector<uint8_t>& b) {
    if (b.size() != 8) return "-";
    const auto word = [&b](size_t at) {
        // The top byte is widened before its shift, since shifting it by 24 as an int could reach
        // the sign bit. The bytes 19 00 00 00 01 00 00 00 give "25/1".
        return int32_t(uint32_t(b[at]) | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
    };
    return std::to_string(word(0)) + "/" + std::to_string(word(4));
}

// An object held by its one reference, released with the holder (also when the walk throws).
struct Releaser {
    void operator()(aaf::IUnknown* object) const { object->Release(); }
};
using Owned = std::unique_ptr<aaf::IAAFObject, Releaser>;

// The objects a strong reference, or a vector or set of them, holds.
inline std::vector<Owned> Objects(aaf::IAAFObject* object, const char16_t* name) {
    std::vector<Owned> out;
    Held<aaf::IAAFPropertyValue> value;
    if (!Value(object, name, value)) return out;
    Held<aaf::IAAFTypeDef> type;
    Check(value->GetType(type.out()), "GetType");
    const auto target = [&out](aaf::IAAFPropertyValue* reference) {
        Held<aaf::IAAFTypeDef> referenceType;
        Check(reference->GetType(referenceType.out()), "GetType");
        Held<aaf::IAAFTypeDefObjectRef> ref;
        Query(referenceType.get(), aaf::kIidIAAFTypeDefObjectRef, ref, "IAAFTypeDefObjectRef");
        aaf::IUnknown* got = nullptr;
        Check(ref->GetObject(reference, aaf::kIidIAAFObject, &got), "GetObject");
        // The cast fits because GetObject was asked for exactly this interface; the entry takes
        // over the reference it returned.
        out.emplace_back(static_cast<aaf::IAAFObject*>(got));
    };
    // The type decides how the value is read: array elements by index, set elements through an
    // enumerator, anything else as a single reference. Array order is kept.
    Held<aaf::IAAFTypeDefVariableArray> vector;
    Held<aaf::IAAFTypeDefSet> set;
    if (type->QueryInterface(aaf::kIidIAAFTypeDefVariableArray, reinterpret_cast<void**>(vector.out())) >=
        0) {
        uint32_t count = 0;
        Check(vector->GetCount(value.get(), &count), "GetCount");
        for (uint32_t i = 0; i < count; ++i) {
            Held<aaf::IAAFPropertyValue> element;
            Check(vector->GetElementValue(value.get(), i, element.out()), "GetElementValue");
            target(element.get());
        }
    } else if (type->QueryInterface(aaf::kIidIAAFTypeDefSet, reinterpret_cast<void**>(set.out())) >= 0) {
        Held<aaf::IEnumAAFPropertyValues> elements;
        Check(set->GetElements(value.get(), elements.out()), "GetElements");
        Held<aaf::IAAFPropertyValue> element;
        while (elements->NextOne(element.out()) >= 0) target(element.get());
    } else {
        target(value.get());
    }
    return out;
}

inline std::string ClassName(aaf::IAAFObject* object) {
    Held<aaf::IAAFClassDef> definition;
    Check(object->GetDefinition(definition.out()), "GetDefinition");
    return NameOf(definition.get());
}

// A data definition's kind of data, lower case.
inline std::string Kind(aaf::IAAFObject* object) {
    Held<aaf::IAAFPropertyValue> value;
    if (!Value(object, u"DataDefinition", value)) return "-";
    Held<aaf::IAAFTypeDef> type;
    Check(value->GetType(type.out()), "GetType");
    Held<aaf::IAAFTypeDefObjectRef> ref;
    Query(type.get(), aaf::kIidIAAFTypeDefObjectRef, ref, "IAAFTypeDefObjectRef");
    Held<aaf::IUnknown> definition;
    Check(ref->GetObject(value.get(), aaf::kIidIAAFDefObject, definition.out()), "GetObject");
    std::string name = NameOf(definition.get());
    // Tests for a prefix and drops its 8 characters, so "DataDef_Picture" ends as "picture".
    if (name.rfind("DataDef_", 0) == 0) name.erase(0, 8);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

inline void Component(aaf::IAAFObject* c, int depth, std::vector<std::string>& out) {
    // Sequences nest as deep as a file makes them; the walk stops where a stack might not.
    if (depth > 1000) throw std::runtime_error("segments nested too deep to list");
    // Two spaces a level: Content starts segments at depth 2, which sets them four spaces in,
    // under the slot's two.
    std::string line = std::string(size_t(depth) * 2, ' ') + ClassName(c) + " kind=" + Kind(c) +
                       " length=" + Integer(c, u"Length");
    if (Integer(c, u"StartTime") != "-") line += " StartTime=" + Integer(c, u"StartTime");
    const std::vector<uint8_t> source = Record(c, u"SourceID", 32);
    if (!source.empty()) line += " SourceID=" + Umid(source);
    if (Integer(c, u"SourceMobSlotID") != "-") line += " SourceMobSlotID=" + Integer(c, u"SourceMobSlotID");
    out.push_back(line);
    // A parent's line comes before those of its parts. A segment without Components yields an
    // empty list, which ends the recursion.
    for (const Owned& part : Objects(c, u"Components")) Component(part.get(), depth + 1, out);
}

// The content storage's mobs (by identifier), their slots and segments.
inline std::string Content(aaf::IAAFFile* file) {
    Held<aaf::IAAFHeader> header;
    Check(file->GetHeader(header.out()), "GetHeader");
    Held<aaf::IAAFContentStorage> storage;
    Check(header->GetContentStorage(storage.out()), "GetContentStorage");
    Held<aaf::IAAFObject> storageObject;
    // Objects looks properties up through the general object interface, so the storage is asked
    // for it first.
    Query(storage.get(), aaf::kIidIAAFObject, storageObject, "IAAFObject");
    std::vector<std::pair<std::string, std::vector<std::string>>> mobs;
    for (const Owned& owned : Objects(storageObject.get(), u"Mobs")) {
        aaf::IAAFObject* mob = owned.get();
        const std::string id = Umid(Record(mob, u"MobID", 32));
        std::vector<std::string> lines = {ClassName(mob) + " " + id + " name=" + String(mob, u"Name")};
        for (const Owned& held : Objects(mob, u"Slots")) {
            aaf::IAAFObject* slot = held.get();
            lines.push_back("  slot " + Integer(slot, u"SlotID") + " name=" + String(slot, u"SlotName") +
                            " rate=" + Rational(Record(slot, u"EditRate", 8)) +
                            " origin=" + Integer(slot, u"Origin"));
            // Segment is a single reference, which Objects returns as a list of one, or of none
            // when it is absent.
            for (const Owned& segment : Objects(slot, u"Segment")) Component(segment.get(), 2, lines);
        }
        mobs.emplace_back(id, std::move(lines));
    }
    // Sorting by identifier makes the text independent of the order in which the reader lists the
    // mobs. Mobs with equal identifiers are ordered by their lines.
    std::sort(mobs.begin(), mobs.end());
    std::string text;
    for (const auto& [id, lines] : mobs)
        for (const std::string& line : lines) text += line + "\n";
    return text;
}

} // namespace aaf_dump
