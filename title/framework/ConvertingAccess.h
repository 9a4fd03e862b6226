// The converting accessors: a wrapped class supplies one raw reader per value type (RawValueSource),
// and the mix-ins implement every typed getter over them by the conversion rules, keyed (with the
// alias route) or key-less (for the current value of an iterator).
#pragma once

#include <cstdint>

#include "title/framework/AccessInterfaces.h"
#include "title/framework/Conversions.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/Structures.h"
#include "title/framework/WritableStructures.h"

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
    int32_t GetIdentifier(const char* key, Guid* out) override {
        ReadLock lock(Locks());
        return Convert::ToGuid(*this, Self(), key, out);
    }
    int32_t GetAlias(const char* key, const char** out) override {
        ReadLock lock(Locks());
        return Convert::Name(*this, key, out);
    }
    int32_t GetOpaque(const char* key, int32_t* out) override {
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

// A raw source seen with a fixed source kind, the kind a request asks for: a base that reads its
// current value in any kind (an enumeration, whose current element converts) is read on the diagonal
// of the read matrix, each request through the base's reader of its own kind.
class RequestedKindSource final : public RawValueSource {
public:
    RequestedKindSource(RawValueSource& base, int32_t kind) : base_(base), kind_(kind) {}
    int32_t RawType(const char*) override { return kind_; }
    int32_t RawLength(const char* key) override { return base_.RawLength(key); }
    int32_t RawWLength(const char* key) override { return base_.RawWLength(key); }
    int32_t RawBoolean(const char* key, bool* out) override { return base_.RawBoolean(key, out); }
    int32_t RawInteger(const char* key, int32_t* out) override { return base_.RawInteger(key, out); }
    int32_t RawReal(const char* key, double* out) override { return base_.RawReal(key, out); }
    int32_t RawGuid(const char* key, Guid* out) override { return base_.RawGuid(key, out); }
    int32_t RawName(const char* key, const char** out) override { return base_.RawName(key, out); }
    int32_t RawString(const char* key, StringBuffer* record) override { return base_.RawString(key, record); }
    int32_t RawWString(const char* key, WStringBuffer* record) override {
        return base_.RawWString(key, record);
    }
    int32_t RawStructure(const char* key, ReadOnlyStructure** out) override {
        return base_.RawStructure(key, out);
    }
    int32_t RawList(const char* key, ReadOnlyList** out) override { return base_.RawList(key, out); }
    int32_t RawEnumeration(const char* key, ReadOnlyEnumeration** out) override {
        return base_.RawEnumeration(key, out);
    }
    int32_t RawFlag(const char* key) override { return base_.RawFlag(key); }

private:
    RawValueSource& base_;
    const int32_t kind_;
};

// A base whose readers answer in whatever kind is asked declares kReadsAsRequested true.
template <class C>
concept ReadsAsRequested = requires {
    C::kReadsAsRequested;
}
&&C::kReadsAsRequested;

// The key-less getters over the raw readers: the same direct conversions, no alias route. The source
// kind is the base's type, or, for a base that reads as requested, each getter's own kind (the opaque
// read has none and answers -1). Locking is the implementing class's business. Over a writable value
// (an enumeration) the getters that hand out writable objects share these names: MixInAccessor
// declares them, so that hiding them here is intended.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
template <class C>
class MixInROAccessor : public virtual Access::Read::ReadOnlyAccessor,
                        public virtual TextSides::KeylessString,
                        public virtual TextSides::KeylessWString,
                        public C {
public:
    using C::C;

    int32_t GetType() override { return this->RawType(nullptr); }
    int32_t GetBoolean(bool* out) override {
        return Through(ValueType::kBoolean,
                       [out](RawValueSource& s) { return Convert::Boolean(s, nullptr, nullptr, out); });
    }
    int32_t GetInteger(int32_t* out) override {
        return Through(ValueType::kInteger,
                       [out](RawValueSource& s) { return Convert::Integer(s, nullptr, nullptr, out); });
    }
    int32_t GetReal(double* out) override {
        return Through(ValueType::kReal,
                       [out](RawValueSource& s) { return Convert::Real(s, nullptr, nullptr, out); });
    }
    int32_t GetIdentifier(Guid* out) override {
        return Through(ValueType::kGuid,
                       [out](RawValueSource& s) { return Convert::ToGuid(s, nullptr, nullptr, out); });
    }
    int32_t GetAlias(const char** out) override {
        return Through(ValueType::kAlias,
                       [out](RawValueSource& s) { return Convert::Name(s, nullptr, out); });
    }
    int32_t GetOpaque(int32_t* out) override {
        return Through(ValueType::kNone, [out](RawValueSource& s) {
            return Convert::EnumerationIndex(s, nullptr, nullptr, out);
        });
    }
    int32_t Get(char* buffer, int32_t capacity) override {
        StringBuffer record{buffer != nullptr ? capacity : 0, buffer};
        return Get(&record);
    }
    int32_t Get(StringBuffer* record) override {
        return Through(ValueType::kString,
                       [record](RawValueSource& s) { return Convert::Text(s, nullptr, nullptr, record); });
    }
    int32_t Get(char16_t* buffer, int32_t capacity) override {
        WStringBuffer record{buffer != nullptr ? capacity : 0, buffer};
        return Get(&record);
    }
    int32_t Get(WStringBuffer* record) override {
        return Through(ValueType::kWString,
                       [record](RawValueSource& s) { return Convert::WText(s, nullptr, nullptr, record); });
    }
    int32_t GetStructure(ReadOnlyStructure** out) override {
        return Through(ValueType::kStructureReference,
                       [out](RawValueSource& s) { return Convert::Structure(s, nullptr, nullptr, out); });
    }
    int32_t GetList(ReadOnlyList** out) override {
        return Through(ValueType::kListReadOnly,
                       [out](RawValueSource& s) { return Convert::List(s, nullptr, nullptr, out); });
    }
    int32_t GetEnumeration(ReadOnlyEnumeration** out) override {
        return Through(ValueType::kEnumerationReadOnly,
                       [out](RawValueSource& s) { return Convert::Enumeration(s, nullptr, nullptr, out); });
    }

protected:
    int32_t GetStringLength() override { return this->RawLength(nullptr); }
    int32_t GetWStringLength() override { return this->RawWLength(nullptr); }

private:
    template <class Read> int32_t Through(int32_t kind, Read read) {
        if constexpr (ReadsAsRequested<C>) {
            RequestedKindSource source(*this, kind);
            return read(source);
        } else {
            return read(static_cast<RawValueSource&>(*this));
        }
    }
};

#pragma GCC diagnostic pop

// The writable key-less faces over the same getters: no writable object is handed out (130), and
// every write takes the object's write lock and is refused with -40, as a value that changes only by
// its own operations (an enumeration selects an index) refuses it. Add and multiply stay the base's.
template <class C>
class MixInAccessor : public MixInROAccessor<C>,
                      public virtual Access::Accessor,
                      public virtual Lumaret::ThreadSafety {
public:
    using MixInROAccessor<C>::MixInROAccessor;
    using MixInROAccessor<C>::GetStructure;
    using MixInROAccessor<C>::GetList;
    using MixInROAccessor<C>::GetEnumeration;

    int32_t GetStructure(Lumaret::Structure**) override { return Result::kNotConvertible; }
    int32_t GetList(Lumaret::List**) override { return Result::kNotConvertible; }
    int32_t GetEnumeration(Lumaret::Enumeration**) override { return Result::kNotConvertible; }
    int32_t GetDynamicList(Lumaret::DynamicList**) override { return Result::kNotConvertible; }

    int32_t SetBoolean(bool) override { return Refuse(); }
    int32_t SetInteger(int32_t) override { return Refuse(); }
    int32_t SetReal(double) override { return Refuse(); }
    int32_t SetIdentifier(Guid) override { return Refuse(); }
    int32_t SetAlias(const char*) override { return Refuse(); }
    int32_t SetOpaque(int32_t) override { return Refuse(); }
    using Access::Write::String::Set;
    using Access::Write::WString::Set;
    int32_t Set(int32_t, const char*) override { return Refuse(); }
    int32_t Set(int32_t, const char16_t*) override { return Refuse(); }
    int32_t SetStructure(ReadOnlyStructure*) override { return Refuse(); }
    int32_t SetList(ReadOnlyList*) override { return Refuse(); }
    int32_t SetEnumeration(ReadOnlyEnumeration*) override { return Refuse(); }

private:
    int32_t Refuse() {
        WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
        return Result::kNotSupported;
    }
};

} // namespace Lumaret::Implementation
