// The font engine's client of the outside component system: binds its core procedures and five
// interface tables through the look-up procedure the component initialiser gives, keeps the tables
// current as interfaces are unregistered, holds the system's two core errors and terminates the
// client's objects when it is released. State is per loaded library; not locked.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "outside/belvin/Belvin.h"

namespace ZVB_NT {

template <class T> class double_linked_list_element;

// An intrusive list of objects that link themselves in on construction and out on destruction.
template <class T> class double_linked_list {
public:
    T* first() const { return static_cast<T*>(first_); }
    bool empty() const { return first_ == nullptr; }

private:
    friend class double_linked_list_element<T>;
    double_linked_list_element<T>* first_ = nullptr;
    double_linked_list_element<T>* last_ = nullptr;
};

template <class T> class double_linked_list_element {
public:
    explicit double_linked_list_element(double_linked_list<T>& list) : list_(&list), prev_(list.last_) {
        if (prev_ != nullptr)
            prev_->next_ = this;
        else
            list.first_ = this;
        list.last_ = this;
    }
    double_linked_list_element(const double_linked_list_element&) = delete;
    double_linked_list_element& operator=(const double_linked_list_element&) = delete;
    virtual ~double_linked_list_element() { Unlink(); }

    T* next() const { return static_cast<T*>(next_); }
    // Takes the object out of its list without destroying it.
    void Unlink() {
        if (list_ == nullptr) return;
        if (prev_ != nullptr)
            prev_->next_ = next_;
        else
            list_->first_ = next_;
        if (next_ != nullptr)
            next_->prev_ = prev_;
        else
            list_->last_ = prev_;
        list_ = nullptr;
        prev_ = next_ = nullptr;
    }

private:
    double_linked_list<T>* list_;
    double_linked_list_element* prev_;
    double_linked_list_element* next_ = nullptr;
};

// An object the client initialises when it binds and terminates when it is released.
class LazyTerminate : public double_linked_list_element<LazyTerminate> {
public:
    explicit LazyTerminate(double_linked_list<LazyTerminate>& list) : double_linked_list_element(list) {}
    virtual bool Initialize() = 0;
    virtual void Terminate() = 0;
    virtual void Forget() = 0;
};

// A stream object of the component system: simple, rewindable or positionable, each kind on a list
// of its own that its terminator empties.
class CZVBStream : public double_linked_list_element<CZVBStream> {
public:
    explicit CZVBStream(double_linked_list<CZVBStream>& kind) : double_linked_list_element(kind) {}
};
double_linked_list<CZVBStream>& SimpleStreams();
double_linked_list<CZVBStream>& RewindableStreams();
double_linked_list<CZVBStream>& PositionableStreams();

// The terminator list (the three stream terminators, made at library load, in that order) and the
// lazy list (empty; nothing in the font engine adds to it).
double_linked_list<LazyTerminate>& TerminatorList();
double_linked_list<LazyTerminate>& LazyList();

// One reference to an error of the component system (null for none). Copying adds a reference,
// assignment exchanges, destruction releases, through the error interface table.
class CZVBError : public std::exception {
public:
    CZVBError() = default;
    explicit CZVBError(void* adopted) : error_(adopted) {}
    CZVBError(const CZVBError& other);
    CZVBError& operator=(CZVBError other) noexcept;
    ~CZVBError() override;

    // The error's message text; "Invalid CZVBError" for a null reference.
    const char* what() const noexcept override;
    void* get() const { return error_; }
    // Gives up the reference without releasing it (the system may already be gone).
    void* Abandon() noexcept {
        void* error = error_;
        error_ = nullptr;
        return error;
    }

private:
    void* error_ = nullptr;
    mutable std::string message_;
};

} // namespace ZVB_NT

namespace tirrel {

enum class ZVBInterface { Cache, Container, Memory, String, Error };

// Binds the client with the look-up procedure: true when bound, or already bound; false for a null
// procedure or at the first step that fails (a missing procedure), leaving the client partly bound.
bool ZVBBindClient(belvin::LookupProc lookup);
// Terminates the client's objects, releases its errors and forgets the look-up; nothing when not bound.
void ZVBUnbindClient();
bool ZVBClientBound();
// Brings one interface table up to the system's current unregister count, looking its procedures up
// again when interfaces were unregistered since it was bound; false when one is missing.
bool ZVBBindInterface(ZVBInterface which);
// The holder of core error 0 or 1.
const ZVB_NT::CZVBError& ZVBCoreError(int32_t which);

} // namespace tirrel
