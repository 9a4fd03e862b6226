// The calls behind IDispatch::Invoke: DispatchCallOf<&IFoo::Member> unpacks the arguments of an
// Invoke into the member's own parameter types and calls it through the virtual table, so that a
// member answers the same whichever way it is called.
//
// Parameter types and how an argument VARIANT reaches them:
// - in values: int32_t, uint32_t, int16_t, uint8_t, VARIANT_BOOL (from any integer or boolean
//   variant, also by reference), DATE, BSTR, VARIANT (as given), SAFEARRAY*, and pointers to
//   interfaces (VT_DISPATCH or VT_UNKNOWN, the pointer taken as the interface without a
//   QueryInterface: a server whose members accept only their own objects checks the pointer in the
//   member, as it must for calls through the virtual table too). A missing argument (none given, or
//   VT_ERROR) is zero, null or empty.
// - pointers to those (out or in/out): a by-reference argument of exactly that type is passed on;
//   a plain value is copied into a local that the member may change (dropped afterwards; a VARIANT
//   is copied deeply, so the caller's texts, objects and arrays are never freed behind it); with no
//   argument at the last parameter, the member's result: the local is handed back in the result
//   VARIANT (owned texts, objects and arrays with it); a result that nobody takes is freed.
// Too many arguments answer kDispEBadParamCount; a value of another type kDispETypeMismatch with its
// position in *argumentError. Named arguments other than a put's value answer kDispEParamNotFound.
#pragma once

#include "outside/com/Automation.h"

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace com {

namespace dispatch_detail {

// Pointers to class types other than the Automation structures are interface pointers; the type may
// be incomplete where only pointers are passed, so they are cast without a hierarchy check (every
// interface starts with IUnknown).
template <class T>
inline constexpr bool kIsInterface =
    std::is_class_v<T> && !std::is_same_v<T, VARIANT> && !std::is_same_v<T, SAFEARRAY>;

// Records (user-defined types) that a member fills: not carried by Invoke; the member gets a local
// record that is dropped. Specialise as true for each record type.
template <class T> inline constexpr bool kIsRecord = false;

// Integer or boolean contents of a variant, one reference level followed; false for other types.
bool ReadInteger(const VARIANT& value, int64_t& out);
bool ReadDate(const VARIANT& value, DATE& out);
bool ReadText(const VARIANT& value, BSTR& out);
bool ReadArray(const VARIANT& value, SAFEARRAY*& out);
bool ReadUnknown(const VARIANT& value, IUnknown*& out);
// The variant a by-reference VARIANT argument points to, else the argument itself.
VARIANT ReadVariant(const VARIANT& value);
// Frees an owned result that nobody takes.
void DropText(BSTR text);
void DropUnknown(IUnknown* object);
void DropArray(SAFEARRAY* array);
void DropVariant(VARIANT& value);

// What an in value reads from a variant; the variant type that carries it by reference.
template <class T> struct Value {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "unsupported parameter type");
    static constexpr uint16_t kVt = std::is_same_v<T, int32_t>        ? kVtI4
                                    : std::is_same_v<T, uint32_t>     ? kVtUI4
                                    : std::is_same_v<T, int16_t>      ? kVtI2
                                    : std::is_same_v<T, uint8_t>      ? kVtUI1
                                    : std::is_same_v<T, VARIANT_BOOL> ? kVtBool
                                                                      : kVtI4;
    static bool Read(const VARIANT& value, T& out) {
        int64_t number = 0;
        if (!ReadInteger(value, number)) return false;
        out = T(number);
        return true;
    }
    static void Write(VARIANT& target, T value) {
        target.vt = kVt;
        if constexpr (kVt == kVtI2)
            target.iVal = value;
        else if constexpr (kVt == kVtUI1)
            target.bVal = value;
        else if constexpr (kVt == kVtBool)
            target.boolVal = value;
        else if constexpr (kVt == kVtUI4)
            target.ulVal = value;
        else
            target.lVal = int32_t(value);
    }
    static void Drop(T) {}
};

template <> struct Value<DATE> {
    static constexpr uint16_t kVt = kVtDate;
    static bool Read(const VARIANT& value, DATE& out) { return ReadDate(value, out); }
    static void Write(VARIANT& target, DATE value) {
        target.vt = kVtDate;
        target.date = value;
    }
    static void Drop(DATE) {}
};

template <> struct Value<BSTR> {
    static constexpr uint16_t kVt = kVtBstr;
    static bool Read(const VARIANT& value, BSTR& out) { return ReadText(value, out); }
    static void Write(VARIANT& target, BSTR value) {
        target.vt = kVtBstr;
        target.bstrVal = value;
    }
    static void Drop(BSTR value) { DropText(value); }
};

template <> struct Value<VARIANT> {
    static constexpr uint16_t kVt = kVtVariant;
    static bool Read(const VARIANT& value, VARIANT& out) {
        out = ReadVariant(value);
        return true;
    }
    static void Write(VARIANT& target, const VARIANT& value) { target = value; }
    static void Drop(VARIANT value) { DropVariant(value); }
};

template <> struct Value<SAFEARRAY*> {
    static constexpr uint16_t kVt = kVtArray;
    static bool Read(const VARIANT& value, SAFEARRAY*& out) { return ReadArray(value, out); }
    static void Write(VARIANT& target, SAFEARRAY* value) {
        target.vt = uint16_t(kVtArray | (value != nullptr ? value->vt : kVtEmpty));
        target.parray = value;
    }
    static void Drop(SAFEARRAY* value) { DropArray(value); }
};

template <class I> struct InterfaceValue {
    static constexpr uint16_t kVt = std::is_same_v<I, IUnknown> ? kVtUnknown : kVtDispatch;
    static bool Read(const VARIANT& value, I*& out) {
        IUnknown* object = nullptr;
        if (!ReadUnknown(value, object)) return false;
        out = reinterpret_cast<I*>(object);
        return true;
    }
    static void Write(VARIANT& target, I* value) {
        target.vt = kVt;
        target.punkVal = reinterpret_cast<IUnknown*>(value);
    }
    static void Drop(I* value) { DropUnknown(reinterpret_cast<IUnknown*>(value)); }
};

// A record the member fills through a pointer: a local one.
template <class R> struct RecordSlot {
    R local{};
    HRESULT Load(const VARIANT* /*argument*/, bool /*last*/) { return kSOk; }
    R* Get() { return &local; }
    void Finish(VARIANT* /*result*/) {}
};

template <class T> struct ValueOf { using type = Value<T>; };
template <class I> struct ValueOf<I*> {
    using type = std::conditional_t<kIsInterface<I>, InterfaceValue<I>, Value<I*>>;
};

template <class P> struct Slot;

// An in parameter.
template <class P> struct InSlot {
    using V = typename ValueOf<P>::type;
    P value{};
    HRESULT Load(const VARIANT* argument, bool /*last*/) {
        if (argument == nullptr || argument->vt == kVtError) return kSOk;
        return V::Read(*argument, value) ? kSOk : kDispETypeMismatch;
    }
    P Get() { return value; }
    void Finish(VARIANT* /*result*/) {}
};

// An out or in/out parameter (P = T*).
template <class T> struct OutSlot {
    using V = typename ValueOf<T>::type;
    T local{};
    T* target = &local;
    bool result = false;
    bool copiedIn = false;
    HRESULT Load(const VARIANT* argument, bool last) {
        if (argument == nullptr || argument->vt == kVtError) {
            result = argument == nullptr && last;
            return kSOk;
        }
        if ((argument->vt & kVtByRef) != 0 && (argument->vt & ~kVtByRef) == (V::kVt & ~kVtArray) &&
            V::kVt != kVtArray) {
            if (argument->byref == nullptr) return kEPointer;
            target = static_cast<T*>(argument->byref);
            return kSOk;
        }
        if (argument->vt == (kVtByRef | kVtVariant) && std::is_same_v<T, VARIANT>) {
            if (argument->byref == nullptr) return kEPointer;
            target = static_cast<T*>(argument->byref);
            return kSOk;
        }
        if constexpr (std::is_same_v<T, VARIANT>) {
            // A VARIANT given by value stays the caller's: the member gets a copy of its own, which
            // it may clear or replace, and what is left of that copy is freed afterwards.
            const VARIANT given = ReadVariant(*argument);
            return VariantCopy(&local, &given);
        } else {
            copiedIn = true;
            return V::Read(*argument, local) ? kSOk : kDispETypeMismatch;
        }
    }
    T* Get() { return target; }
    void Finish(VARIANT* out) {
        if (target != &local) return;
        if (result && out != nullptr) {
            V::Write(*out, local);
            return;
        }
        // A value copied in is the caller's; only what the member made here is freed.
        if (!copiedIn) V::Drop(local);
    }
};

template <class P> struct Slot { using type = InSlot<P>; };
template <class T> struct Slot<T*> {
    using type = std::conditional_t<
        kIsRecord<T>, RecordSlot<T>,
        std::conditional_t<kIsInterface<T> || std::is_same_v<T, SAFEARRAY> || std::is_same_v<T, char16_t>,
                           InSlot<T*>, OutSlot<T>>>;
};

template <class> struct MemberTraits;
template <class I, class... A> struct MemberTraits<HRESULT (I::*)(A...)> {
    using Interface = I;
    using Slots = std::tuple<typename Slot<A>::type...>;
    static constexpr size_t kCount = sizeof...(A);
};

template <auto Member, class Traits, size_t... N>
HRESULT CallWith(typename Traits::Interface* self, DISPPARAMS* params, [[maybe_unused]] VARIANT* result,
                 uint32_t* argumentError, std::index_sequence<N...>) {
    constexpr size_t count = Traits::kCount;
    const uint32_t given = params != nullptr ? params->argumentCount : 0;
    if (given > count) return kDispEBadParamCount;
    if (given != 0 && params->arguments == nullptr) return kEPointer;
    typename Traits::Slots slots;
    HRESULT status = kSOk;
    [[maybe_unused]] auto load = [&](auto& slot, size_t position) {
        if (Failed(status)) return;
        const VARIANT* argument = position < given ? &params->arguments[given - 1 - position] : nullptr;
        status = slot.Load(argument, position + 1 == count);
        if (Failed(status) && argumentError != nullptr) *argumentError = uint32_t(given - 1 - position);
    };
    (load(std::get<N>(slots), N), ...);
    if (Failed(status)) return status;
    const HRESULT answer = (self->*Member)(std::get<N>(slots).Get()...);
    (std::get<N>(slots).Finish(result), ...);
    return answer;
}

} // namespace dispatch_detail

// The MemberCall of a member function of a dual interface.
template <auto Member>
HRESULT DispatchCallOf(void* instance, DISPPARAMS* params, VARIANT* result, uint32_t* argumentError) {
    using Traits = dispatch_detail::MemberTraits<decltype(Member)>;
    if (instance == nullptr) return kEPointer;
    if (params != nullptr && params->namedCount != 0 &&
        (params->namedCount != 1 || params->namedIds == nullptr || params->namedIds[0] != kDispidPropertyPut))
        return kDispEParamNotFound;
    return dispatch_detail::CallWith<Member, Traits>(static_cast<typename Traits::Interface*>(instance),
                                                     params, result, argumentError,
                                                     std::make_index_sequence<Traits::kCount>{});
}

} // namespace com
