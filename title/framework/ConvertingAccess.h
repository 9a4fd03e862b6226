// The converting accessors: a wrapped class supplies one raw reader per value type (RawValueSource),
// and the mix-ins implement every typed getter over them by the conversion rules, keyed (with the
// alias route) or key-less (for the current value of an iterator).
#pragma once

#include <cstdint>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/Conversions.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/Structures.h"

namespace Lumaret::Implementation {

// The 8-bit and 16-bit text interfaces share the name GetLength with one signature; these sides give
// each its own body in one class.
namespace TextSides {

class KeyedString : public virtual KeyAccess::Read::String {
public:
    int32_t GetLength(const char* key) override { return GetStringLength(key); }

protected:
    virtual int32_t GetStringLength(const char* key) = 0;
};

class KeyedWString : public virtual KeyAccess::Read::WString {
public:
    int32_t GetLength(const char* key) override { return GetWStringLength(key); }

protected:
    virtual int32_t GetWStringLength(const char* key) = 0;
};

class KeylessString : public virtual Access::Read::String {
public:
    int32_t GetLength() override { return GetStringLength(); }

protected:
    virtual int32_t GetStringLength() = 0;
};

class KeylessWString : public virtual Access::Read::WString {
public:
    int32_t GetLength() override { return GetWStringLength(); }

protected:
    virtual int32_t GetWStringLength() = 0;
};

} // namespace TextSides

// Exposes the raw readers of T (a RawValueSource with its own ThreadSafety) to a mix-in.
template <class T> class ConvertingROKAccess : public T {
public:
    using T::T;
};

// The keyed getters over the raw readers. Each holds the structure's read lock for the whole call,
// nested reads included; a refused lock (token 0) does not stop the read. Over a writable storage the
// getters that hand out writable objects share these names: the writable mix-in built on this one
// declares them, so that hiding them here is intended.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
template <class C>
class MixInROKeyAccessor : public virtual KeyAccess::Read::ReadOnlyAccessor,
                           public virtual TextSides::KeyedString,
                           public virtual TextSides::KeyedWString,
                           public C {
public:
    using C::C;

    int32_t GetType(const char* key) override {
        ReadLock lock(Locks());
        return this->RawType(key);
    }
    int32_t GetBoolean(const char* key, bool* out) override {
        ReadLock lock(Locks());
        return Convert::Boolean(*this, Self(), key, out);
    }
    int32_t GetInteger(const char* key, int32_t* out) override {
        ReadLock lock(Locks());
        return Convert::Integer(*this, Self(), key, out);
    }
    int32_t GetReal(const char* key, double* out) override {
        ReadLock lock(Locks());
        return Convert::Real(*this, Self(), key, out);
    }
    int32_t GetGuid(const char* key, Guid* out) override {
        ReadLock lock(Locks());
        return Convert::ToGuid(*this, Self(), key, out);
    }
    int32_t GetName(const char* key, const char** out) override {
        ReadLock lock(Locks());
        return Convert::Name(*this, key, out);
    }
    int32_t GetEnumerationIndex(const char* key, int32_t* out) override {
        ReadLock lock(Locks());
        return Convert::EnumerationIndex(*this, Self(), key, out);
    }
    int32_t Get(const char* key, char* buffer, int32_t capacity) override {
        StringBuffer record{buffer != nullptr ? capacity : 0, buffer};
        return Get(key, &record);
    }
    int32_t Get(const char* key, StringBuffer* record) override {
        ReadLock lock(Locks());
        return Convert::Text(*this, Self(), key, record);
    }
    int32_t Get(const char* key, char16_t* buffer, int32_t capacity) override {
        WStringBuffer record{buffer != nullptr ? capacity : 0, buffer};
        return Get(key, &record);
    }
    int32_t Get(const char* key, WStringBuffer* record) override {
        ReadLock lock(Locks());
        return Convert::WText(*this, Self(), key, record);
    }
    int32_t GetStructure(const char* key, ReadOnlyStructure** out) override {
        ReadLock lock(Locks());
        return Convert::Structure(*this, Self(), key, out);
    }
    int32_t GetList(const char* key, ReadOnlyList** out) override {
        ReadLock lock(Locks());
        return Convert::List(*this, Self(), key, out);
    }
    int32_t GetEnumeration(const char* key, ReadOnlyEnumeration** out) override {
        ReadLock lock(Locks());
        return Convert::Enumeration(*this, Self(), key, out);
    }

protected:
    int32_t GetStringLength(const char* key) override {
        ReadLock lock(Locks());
        return this->RawLength(key);
    }
    int32_t GetWStringLength(const char* key) override {
        ReadLock lock(Locks());
        return this->RawWLength(key);
    }

private:
    Lumaret::ThreadSafety* Locks() { return static_cast<Lumaret::ThreadSafety*>(this); }
    KeyedReads* Self() { return this; }
};
#pragma GCC diagnostic pop

// Exposes the raw readers of a key-less T (its readers ignore the key).
template <class T> class ConvertingROAccess : public T {
public:
    using T::T;
};

// The key-less getters over the raw readers: the same direct conversions, no alias route. Locking is
// the implementing class's business.
template <class C>
class MixInROAccessor : public virtual Access::Read::ReadOnlyAccessor,
                        public virtual TextSides::KeylessString,
                        public virtual TextSides::KeylessWString,
                        public C {
public:
    using C::C;

    int32_t GetType() override { return this->RawType(nullptr); }
    int32_t GetBoolean(bool* out) override { return Convert::Boolean(*this, nullptr, nullptr, out); }
    int32_t GetInteger(int32_t* out) override { return Convert::Integer(*this, nullptr, nullptr, out); }
    int32_t GetReal(double* out) override { return Convert::Real(*this, nullptr, nullptr, out); }
    int32_t GetGuid(Guid* out) override { return Convert::ToGuid(*this, nullptr, nullptr, out); }
    int32_t GetName(const char** out) override { return Convert::Name(*this, nullptr, out); }
    int32_t GetEnumerationIndex(int32_t* out) override {
        return Convert::EnumerationIndex(*this, nullptr, nullptr, out);
    }
    int32_t Get(char* buffer, int32_t capacity) override {
        StringBuffer record{buffer != nullptr ? capacity : 0, buffer};
        return Get(&record);
    }
    int32_t Get(StringBuffer* record) override { return Convert::Text(*this, nullptr, nullptr, record); }
    int32_t Get(char16_t* buffer, int32_t capacity) override {
        WStringBuffer record{buffer != nullptr ? capacity : 0, buffer};
        return Get(&record);
    }
    int32_t Get(WStringBuffer* record) override { return Convert::WText(*this, nullptr, nullptr, record); }
    int32_t GetStructure(ReadOnlyStructure** out) override {
        return Convert::Structure(*this, nullptr, nullptr, out);
    }
    int32_t GetList(ReadOnlyList** out) override { return Convert::List(*this, nullptr, nullptr, out); }
    int32_t GetEnumeration(ReadOnlyEnumeration** out) override {
        return Convert::Enumeration(*this, nullptr, nullptr, out);
    }

protected:
    int32_t GetStringLength() override { return this->RawLength(nullptr); }
    int32_t GetWStringLength() override { return this->RawWLength(nullptr); }
};

} // namespace Lumaret::Implementation
