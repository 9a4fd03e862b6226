// The importer's growable arrays (storage in steps of a granularity, elements moved as raw bytes) and
// its zero-terminated texts.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace panzoom {

// The heap behind the arrays: reallocate(null, n) allocates, reallocate(block, n) resizes (null on
// failure, the block kept), release frees. Process-wide; tests replace it to make allocations fail.
struct FxHeap {
    void* (*reallocate)(void* block, size_t bytes);
    void (*release)(void* block);
};
// Puts a heap in place (null: the C allocator again) and answers the one it replaces.
const FxHeap* SetFxHeap(const FxHeap* heap);
void* FxHeapReallocate(void* block, size_t bytes);
void FxHeapRelease(void* block);

template <class T> class CFxArray {
    static_assert(std::is_trivially_copyable_v<T>, "the arrays move their elements as raw bytes");

public:
    explicit CFxArray(uint32_t granularity = 10) : granularity_(std::max<uint32_t>(granularity, 1)) {}
    CFxArray(const CFxArray&) = delete;
    CFxArray& operator=(const CFxArray&) = delete;
    virtual ~CFxArray() { FxHeapRelease(data_); }

    // The previous step; 0 is taken as 1.
    virtual uint32_t SetGranularity(uint32_t n) {
        const uint32_t previous = granularity_;
        granularity_ = std::max<uint32_t>(n, 1);
        return previous;
    }
    // Room for n more elements than the capacity; the capacity, or 0 on failure. n = 0 asks only.
    virtual uint32_t Reserve(uint32_t n) {
        if (n == 0) {
            return capacity_;
        }
        if (n > UINT32_MAX - capacity_ || !Reallocate(capacity_ + n)) {
            return 0;
        }
        return capacity_;
    }
    // The new length, or 0 (nothing changed) when the storage cannot grow.
    virtual uint32_t Grow(uint32_t n) {
        if (n > UINT32_MAX - length_) {
            return 0;
        }
        const uint32_t length = length_ + n;
        if (length > capacity_) {
            const uint64_t rounded = (uint64_t{length} + granularity_ - 1) / granularity_ * granularity_;
            if (rounded > UINT32_MAX || !Reallocate(static_cast<uint32_t>(rounded))) {
                return 0;
            }
        }
        length_ = length;
        return length_;
    }
    // The new length; the storage shrinks when more than one step would stand empty (a failed
    // re-allocation keeps the larger block) and is freed at length 0.
    virtual uint32_t Shrink(uint32_t n) {
        length_ -= std::min(n, length_);
        if (length_ == 0 || capacity_ - length_ > granularity_) {
            const uint64_t rounded = (uint64_t{length_} + granularity_ - 1) / granularity_ * granularity_;
            if (rounded == 0) {
                FxHeapRelease(data_);
                data_ = nullptr;
                capacity_ = 0;
            } else {
                Reallocate(static_cast<uint32_t>(rounded));
            }
        }
        return length_;
    }
    virtual uint32_t SetLength(uint32_t n) { return n >= length_ ? Grow(n - length_) : Shrink(length_ - n); }
    virtual uint32_t Length() const { return length_; }
    // Inserts count elements at index (limited to the length); false when the storage cannot grow.
    virtual bool InsertAt(uint32_t index, const T* source, uint32_t count) {
        index = std::min(index, length_);
        if (count == 0) {
            return true;
        }
        const uint32_t tail = length_ - index;
        if (Grow(count) == 0) {
            return false;
        }
        std::memmove(data_ + index + count, data_ + index, sizeof(T) * tail);
        std::memcpy(data_ + index, source, sizeof(T) * count);
        return true;
    }
    virtual bool InsertOne(uint32_t index, const T& element) { return InsertAt(index, &element, 1); }
    // Copies count elements to index, growing first when they reach past the end.
    virtual bool WriteAt(uint32_t index, const T* source, uint32_t count) {
        if (count == 0) {
            return true;
        }
        if (uint64_t{index} + count > length_) {
            if (uint64_t{index} + count > UINT32_MAX || Grow(index + count - length_) == 0) {
                return false;
            }
        }
        std::memcpy(data_ + index, source, sizeof(T) * count);
        return true;
    }
    // The new element's index, or -1 with nothing changed.
    virtual int32_t Append(const T& element) {
        if (length_ >= static_cast<uint32_t>(INT32_MAX) || !InsertOne(length_, element)) {
            return -1;
        }
        return static_cast<int32_t>(length_ - 1);
    }
    // Removes up to count elements from index; false when index is not below the length.
    virtual bool RemoveAt(uint32_t index, uint32_t count) {
        if (index >= length_) {
            return false;
        }
        count = std::min(count, length_ - index);
        std::memmove(data_ + index, data_ + index + count, sizeof(T) * (length_ - index - count));
        Shrink(count);
        return true;
    }
    virtual int Clear() {
        FxHeapRelease(data_);
        data_ = nullptr;
        length_ = 0;
        capacity_ = 0;
        return 1;
    }

    uint32_t Capacity() const { return capacity_; }
    uint32_t Granularity() const { return granularity_; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    T& operator[](uint32_t index) { return data_[index]; }
    const T& operator[](uint32_t index) const { return data_[index]; }

protected:
    // Exactly capacity elements; false (the block kept) on failure.
    bool Reallocate(uint32_t capacity) {
        void* block = FxHeapReallocate(data_, sizeof(T) * size_t{capacity});
        if (block == nullptr) {
            return false;
        }
        data_ = static_cast<T*>(block);
        capacity_ = capacity;
        return true;
    }

    T* data_ = nullptr;
    uint32_t granularity_;
    uint32_t capacity_ = 0;
    uint32_t length_ = 0;
};

// A zero-terminated text: its length counts the terminating zero, so the empty text has length 1.
class CFxString : public CFxArray<char> {
public:
    CFxString();
    // The text of a string-table id, the importer's table first, then the global library's.
    explicit CFxString(uint32_t textId);
    CFxString(CFxString&& other) noexcept : CFxArray<char>(other.granularity_) {
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
        std::swap(length_, other.length_);
    }

    // Back to the empty text; 1.
    int Clear() override;
    // False (the text cleared) when the storage cannot hold it.
    bool Assign(const char* text);
    // printf-style into a buffer of twice the format's length (at least 256 bytes), doubled while the
    // result does not fit, up to 65,536 bytes. False, the text cleared, for an empty or still cut result.
    bool FormatV(const char* format, va_list arguments);
    bool Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Loads the string-table text through the application object (growing 256 bytes at a time until
    // the whole text fits); its length is then the text's plus 1. True for a text that is not empty.
    bool LoadResourceText(uint32_t id);

    // The text; "" while no storage is held.
    const char* Text() const { return data_ != nullptr ? data_ : ""; }
};

} // namespace panzoom
