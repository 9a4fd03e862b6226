// How the converter calls the AAF SDK: a negative HRESULT is thrown as a 32-bit signed integer, and
// interfaces are kept in counting holders.
#pragma once

#include "outside/aaf/Aaf.h"

#include <cstdint>
#include <stdexcept>

// Throws a negative status as the int32_t exception the conversion runner reports.
inline void aafCheck(aaf::HRESULT hr) {
    if (hr < 0) throw int32_t(hr);
}

// Misuse of a holder: "_rep" for using an empty one, "pObj" for a null pointer handed to attach.
class aafHolderError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Holds one reference to an interface: assigning takes a reference, replacing or destroying releases
// the old one, and out() releases what it held before handing its slot to an out-parameter.
template <typename T> class aafHolder {
public:
    aafHolder() = default;
    aafHolder(const aafHolder& other) : pointer_(other.pointer_) {
        if (pointer_) pointer_->AddRef();
    }
    aafHolder& operator=(const aafHolder& other) {
        if (other.pointer_) other.pointer_->AddRef();
        clear();
        pointer_ = other.pointer_;
        return *this;
    }
    ~aafHolder() { clear(); }

    // Takes a new reference to a non-null interface.
    void attach(T* pointer) {
        if (!pointer) throw aafHolderError("pObj");
        pointer->AddRef();
        clear();
        pointer_ = pointer;
    }
    void clear() {
        if (pointer_) pointer_->Release();
        pointer_ = nullptr;
    }
    T** out() {
        clear();
        return &pointer_;
    }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    T* get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    T* checked() const {
        if (!pointer_) throw aafHolderError("_rep");
        return pointer_;
    }
    T* pointer_ = nullptr;
};

// Asks source for the interface iid into holder; a failure is thrown as its status, a null source as
// the holder's "_rep".
template <typename T> void aafQuery(aaf::IUnknown* source, const com::GUID& iid, aafHolder<T>& holder) {
    if (!source) throw aafHolderError("_rep");
    aafCheck(source->QueryInterface(iid, reinterpret_cast<void**>(holder.out())));
}
