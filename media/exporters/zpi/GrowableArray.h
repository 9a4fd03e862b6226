// A growable array of fixed-size elements (the writer's indexes, the framework's text buffer): a
// count, a capacity and a growth step. Growing rounds the capacity up to a multiple of the step;
// shrinking frees capacity only when more than one step would stay unused; reserving adds capacity
// without changing the count. Every operation that needs memory answers false, the array unchanged,
// when it cannot have it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace zpi {

template <typename T> class GrowableArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

public:
    explicit GrowableArray(size_t step) : step_(step == 0 ? 1 : step) {}
    ~GrowableArray() { std::free(data_); }
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;

    size_t Count() const { return count_; }
    size_t Capacity() const { return capacity_; }
    size_t Step() const { return step_; }
    const T* Data() const { return data_; }
    T* Data() { return data_; }
    const T& operator[](size_t index) const { return data_[index]; }
    T& operator[](size_t index) { return data_[index]; }

    // Room for extra more elements beyond the count.
    bool Reserve(size_t extra) {
        if (extra > SIZE_MAX / sizeof(T) - count_) return false;
        return count_ + extra <= capacity_ || Resize(count_ + extra);
    }
    // New elements are zero bytes; a smaller count may give capacity back.
    bool SetCount(size_t count) {
        if (count > capacity_ && !Resize(count)) return false;
        if (count > count_) std::memset(static_cast<void*>(data_ + count_), 0, (count - count_) * sizeof(T));
        count_ = count;
        if (capacity_ - count_ > step_) (void)Resize(count_);
        return true;
    }
    bool Append(const T& value) { return Insert(count_, value); }
    // Before the element at index (index at most the count).
    bool Insert(size_t index, const T& value) {
        if (index > count_ || !Reserve(1)) return false;
        std::memmove(static_cast<void*>(data_ + index + 1), data_ + index, (count_ - index) * sizeof(T));
        data_[index] = value;
        ++count_;
        return true;
    }
    bool Replace(size_t index, const T& value) {
        if (index >= count_) return false;
        data_[index] = value;
        return true;
    }
    bool Remove(size_t index) {
        if (index >= count_) return false;
        std::memmove(static_cast<void*>(data_ + index), data_ + index + 1, (count_ - index - 1) * sizeof(T));
        return SetCount(count_ - 1);
    }
    void Clear() {
        std::free(data_);
        data_ = nullptr;
        count_ = capacity_ = 0;
    }

private:
    // The capacity for at least wanted elements, a multiple of the step.
    bool Resize(size_t wanted) {
        const size_t steps = wanted / step_ + (wanted % step_ != 0 ? 1 : 0);
        if (steps > SIZE_MAX / sizeof(T) / step_) return false;
        const size_t capacity = steps * step_;
        if (capacity == capacity_) return true;
        if (capacity == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
            return true;
        }
        void* moved = std::realloc(data_, capacity * sizeof(T));
        if (moved == nullptr) return capacity < capacity_; // a smaller block kept as it was
        data_ = static_cast<T*>(moved);
        capacity_ = capacity;
        return true;
    }

    size_t step_;
    size_t count_ = 0;
    size_t capacity_ = 0;
    T* data_ = nullptr;
};

} // namespace zpi
