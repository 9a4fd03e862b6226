// Shared ownership of one heap object through a counted holder {count, object}: the way streams,
// sessions and cache blocks are shared between several owners.
#pragma once

#include <atomic>
#include <cstdint>

// A handle on a heap holder {count, object}. Copying a handle shares the holder and adds one to
// the count; destroying, reassigning or releasing a handle takes one away, and the last one
// deletes the object (through its destructor, virtual where T is a base class) and the holder.
// The count is atomic, so handles on one holder may be copied and dropped on different threads;
// the object itself gets no protection from this.
template <class T> class CountedPtr {
public:
    // The empty holder: no object, no count.
    CountedPtr() noexcept = default;
    // Takes ownership of object with a count of 1; a null object gives the empty holder. If the
    // holder cannot be allocated the object is deleted and std::bad_alloc propagates.
    explicit CountedPtr(T* object) {
        if (object == nullptr) return;
        try {
            holder_ = new Holder{object};
        } catch (...) {
            delete object;
            throw;
        }
    }
    CountedPtr(const CountedPtr& other) noexcept : holder_(other.holder_) { AddRef(); }
    CountedPtr(CountedPtr&& other) noexcept : holder_(other.holder_) { other.holder_ = nullptr; }
    CountedPtr& operator=(const CountedPtr& other) noexcept {
        if (holder_ != other.holder_) {
            Holder* old = holder_;
            holder_ = other.holder_;
            AddRef();
            Drop(old);
        }
        return *this;
    }
    CountedPtr& operator=(CountedPtr&& other) noexcept {
        if (this != &other) {
            Holder* old = holder_;
            holder_ = other.holder_;
            other.holder_ = nullptr;
            Drop(old);
        }
        return *this;
    }
    ~CountedPtr() { Drop(holder_); }

    // Drops this handle's reference (deleting object and holder with the last one) and leaves the
    // handle empty. Releasing an empty handle does nothing.
    void Release() noexcept {
        Holder* old = holder_;
        holder_ = nullptr;
        Drop(old);
    }

    T* Get() const noexcept { return holder_ ? holder_->object : nullptr; }
    T* operator->() const noexcept { return holder_->object; }
    T& operator*() const noexcept { return *holder_->object; }
    explicit operator bool() const noexcept { return holder_ != nullptr; }
    // Number of handles sharing the holder; 0 for the empty holder.
    int32_t UseCount() const noexcept { return holder_ ? holder_->count.load(std::memory_order_relaxed) : 0; }

private:
    struct Holder {
        explicit Holder(T* o) noexcept : object(o) {}
        std::atomic<int32_t> count{1};
        T* object;
    };

    void AddRef() noexcept {
        if (holder_) holder_->count.fetch_add(1, std::memory_order_relaxed);
    }
    static void Drop(Holder* holder) noexcept {
        // Deleting an incomplete type would skip its destructor: every handle is dropped where T is
        // complete.
        static_assert(sizeof(T) > 0, "CountedPtr deletes its object where the object's class is complete");
        if (holder && holder->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete holder->object;
            delete holder;
        }
    }

    Holder* holder_ = nullptr;
};
