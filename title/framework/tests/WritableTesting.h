// Test helpers of writable structures: a structure whose every keyed operation answers a code of its
// own, for tests of what forwards to which slot.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "title/framework/AccessSlots.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/WritableStructures.h"

namespace writable_testing {

using Lumaret::Guid;
namespace ValueType = Lumaret::ValueType;

// A writable structure whose every keyed operation notes its key and answers a code of its own, so
// that a forwarded call shows which slot it reached.
class SlotStructure
    : public Lumaret::Structure,
      public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> {
public:
    // The reference count takes the class name as its only constructor argument, so a test creates
    // this object with no set-up at all.
    SlotStructure() : ReferenceCount("SlotStructure") {}
    // Holds the key of the latest keyed call only: two calls in a row leave the second key, so a
    // test that cares about both must look between them.
    std::string lastKey;
    // Hands over the noted key and empties the field in one step, so a second call without a keyed
    // operation in between gives an empty string. That is how a test can tell that a later call
    // never reached this object.
    std::string Took() { return std::exchange(lastKey, std::string()); }

    // The operations without a key, from here to RemoveObserver, note nothing and answer fixed
    // values, so they leave lastKey as it was.
    Lumaret::DataIterator* CreateIterator() override { return nullptr; }
    Lumaret::KeyDataIterator* CreateKeyIterator() override { return nullptr; }
    bool GetStructureType(int32_t*) override { return false; }
    int32_t AddObserver(uintptr_t, uintptr_t, uintptr_t) override { return 0; }
    void RemoveObserver(int32_t) override {}
    // Trigger has 1900, a code apart from the get, set and arithmetic groups below.
    int32_t Trigger(const char* key) override { return Note(key, 1900); }
    int32_t GetType(const char* key) override { return Note(key, 1000); }
    int32_t GetLength(const char* key) override { return Note(key, 1001); }
// Stamps out one override for each row of the slot list. The code is 1100 plus the row's slot
// number, so slot 3 would answer 1103; the interface, kind and rule columns are accepted but
// unused here.
#define SLOT_READ(interface, slot, operation, argument, kind, rule)                                          \
    int32_t operation(const char* key, argument) override {                                                  \
        return Note(key, 1100 + slot);                                                                       \
    }
    // Because the list itself drives the overrides, a row added there gets its own code here
    // without a further edit. The writes below do the same from 1200.
    LUMARET_BASIC_READ_SLOTS(SLOT_READ)
#undef SLOT_READ
#define SLOT_WRITE(interface, slot, operation, argument, kind, rule)                                         \
    int32_t operation(const char* key, argument) override {                                                  \
        return Note(key, 1200 + slot);                                                                       \
    }
    LUMARET_BASIC_WRITE_SLOTS(SLOT_WRITE)
#undef SLOT_WRITE
    int32_t Get(const char* key, char*, int32_t) override {
        // The four text reads share one name and differ by parameter type alone, so each needs its
        // own code: 1301 and 1302 for narrow text, 1311 and 1312 for wide text.
        return Note(key, 1301);
    }
    int32_t Get(const char* key, Lumaret::StringBuffer*) override {
        return Note(key, 1302);
    }
    int32_t Get(const char* key, char16_t*, int32_t) override {
        return Note(key, 1311);
    }
    int32_t Get(const char* key, Lumaret::WStringBuffer*) override {
        return Note(key, 1312);
    }
    int32_t GetStructure(const char* key, Lumaret::ReadOnlyStructure**) override {
        return Note(key, 1400);
    }
    int32_t GetList(const char* key, Lumaret::ReadOnlyList**) override {
        return Note(key, 1401);
    }
    int32_t GetEnumeration(const char* key, Lumaret::ReadOnlyEnumeration**) override {
        return Note(key, 1402);
    }
    int32_t GetStructure(const char* key, Lumaret::Structure**) override {
        // The writable overloads answer ten more than their read-only twins (1410 against 1400),
        // which shows whether a forwarder picked the right one of two overloads with the same
        // name.
        return Note(key, 1410);
    }
    int32_t GetList(const char* key, Lumaret::List**) override {
        return Note(key, 1411);
    }
    int32_t GetEnumeration(const char* key, Lumaret::Enumeration**) override {
        return Note(key, 1412);
    }
    int32_t GetDynamicList(const char* key, Lumaret::DynamicList**) override {
        return Note(key, 1420);
    }
    using Lumaret::KeyAccess::Write::String::Set;
    using Lumaret::KeyAccess::Write::WString::Set;
    // Adds the length to the code, so the answer proves that the length was passed on as well: a
    // length of 5 gives 1505. Tests should keep lengths from 0 to 99, since 100 would give 1600,
    // the code of a wide text of length 0.
    int32_t Set(const char* key, int32_t length, const char*) override {
        return Note(key, 1500 + length);
    }
    // Same scheme from 1600 for wide text, so a length of 5 gives 1605.
    int32_t Set(const char* key, int32_t length, const char16_t*) override {
        return Note(key, 1600 + length);
    }
    int32_t SetStructure(const char* key, Lumaret::ReadOnlyStructure*) override {
        return Note(key, 1700);
    }
    int32_t SetList(const char* key, Lumaret::ReadOnlyList*) override {
        return Note(key, 1701);
    }
    int32_t SetEnumeration(const char* key, Lumaret::ReadOnlyEnumeration*) override {
        return Note(key, 1702);
    }
    // The amounts passed to the four arithmetic operations are ignored; only the key and the
    // operation reached can be checked through this class.
    int32_t AddInteger(const char* key, int32_t) override {
        return Note(key, 1800);
    }
    int32_t AddReal(const char* key, double) override {
        return Note(key, 1801);
    }
    int32_t MultiplyInteger(const char* key, int32_t) override {
        return Note(key, 1810);
    }
    int32_t MultiplyReal(const char* key, double) override {
        return Note(key, 1811);
    }

private:
    // The common end of every keyed operation: it keeps the key as a copy, so the caller's buffer
    // may go away before the test looks at it, and gives the code back unchanged.
    int32_t Note(const char* key, int32_t code) {
        // A std::string must not be built from a null pointer, so a null key is noted as a visible
        // marker. It thereby differs from the empty string that means no key was noted.
        lastKey = key != nullptr ? key : "(null)";
        return code;
    }
};

} // namespace writable_testing
