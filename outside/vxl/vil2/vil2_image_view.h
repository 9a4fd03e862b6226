// The vision library's image views: ni x nj pixels of nplanes planes, addressed through signed i, j and
// plane steps from a top-left pointer into a block of memory that views share, with the pixel-format
// code through which untyped code picks the typed view.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

enum vil2_pixel_format {
    VIL2_PIXEL_FORMAT_UNKNOWN = 0,
    VIL2_PIXEL_FORMAT_BYTE,   // unsigned 8-bit
    VIL2_PIXEL_FORMAT_INT_16, // signed 16-bit
    VIL2_PIXEL_FORMAT_INT_32, // signed 32-bit
    VIL2_PIXEL_FORMAT_FLOAT,  // 32-bit float
    VIL2_PIXEL_FORMAT_DOUBLE, // 64-bit float
};

template <class T> constexpr vil2_pixel_format vil2_pixel_format_of() {
    if constexpr (std::is_same_v<T, unsigned char>)
        return VIL2_PIXEL_FORMAT_BYTE;
    else if constexpr (std::is_same_v<T, short>)
        return VIL2_PIXEL_FORMAT_INT_16;
    else if constexpr (std::is_same_v<T, int>)
        return VIL2_PIXEL_FORMAT_INT_32;
    else if constexpr (std::is_same_v<T, float>)
        return VIL2_PIXEL_FORMAT_FLOAT;
    else if constexpr (std::is_same_v<T, double>)
        return VIL2_PIXEL_FORMAT_DOUBLE;
    else
        return VIL2_PIXEL_FORMAT_UNKNOWN;
}

// What every view has whatever its pixel type; a view of one type is reached by casting to it once its
// format is known.
class vil2_image_view_base {
public:
    virtual ~vil2_image_view_base() = default;
    unsigned ni() const { return ni_; }
    unsigned nj() const { return nj_; }
    unsigned nplanes() const { return nplanes_; }
    virtual vil2_pixel_format pixel_format() const = 0;
    // Gives the view its own memory of this size, unless it already has that size (then nothing
    // changes, and the view keeps addressing the memory it shares).
    virtual void set_size(unsigned ni, unsigned nj, unsigned nplanes) = 0;

protected:
    vil2_image_view_base() = default;
    vil2_image_view_base(const vil2_image_view_base&) = default;
    vil2_image_view_base& operator=(const vil2_image_view_base&) = default;
    unsigned ni_ = 0, nj_ = 0, nplanes_ = 0;
};

// A block of pixel memory that views share; it lives while a view addresses it.
template <class T> using vil2_memory_chunk = std::shared_ptr<std::vector<T>>;

template <class T> class vil2_image_view : public vil2_image_view_base {
public:
    vil2_image_view() = default;
    // Fresh zeroed memory, planes one after another, each row by row with unit i steps.
    vil2_image_view(unsigned ni, unsigned nj, unsigned nplanes = 1) { set_size(ni, nj, nplanes); }
    // A view into memory that other views share; the caller keeps every addressed pixel inside it.
    vil2_image_view(vil2_memory_chunk<T> memory, T* top_left, unsigned ni, unsigned nj, unsigned nplanes,
                    std::ptrdiff_t istep, std::ptrdiff_t jstep, std::ptrdiff_t planestep)
        : memory_(std::move(memory)), top_left_(top_left), istep_(istep), jstep_(jstep),
          planestep_(planestep) {
        ni_ = ni;
        nj_ = nj;
        nplanes_ = nplanes;
    }

    vil2_pixel_format pixel_format() const override { return vil2_pixel_format_of<T>(); }

    void set_size(unsigned ni, unsigned nj, unsigned nplanes) override {
        if (ni == ni_ && nj == nj_ && nplanes == nplanes_ && (top_left_ != nullptr || ni * nj * nplanes == 0))
            return;
        const std::size_t count = std::size_t(ni) * nj * nplanes;
        memory_ = std::make_shared<std::vector<T>>(count, T(0));
        top_left_ = count ? memory_->data() : nullptr;
        ni_ = ni;
        nj_ = nj;
        nplanes_ = nplanes;
        istep_ = 1;
        jstep_ = std::ptrdiff_t(ni);
        planestep_ = std::ptrdiff_t(ni) * nj;
    }

    std::ptrdiff_t istep() const { return istep_; }
    std::ptrdiff_t jstep() const { return jstep_; }
    std::ptrdiff_t planestep() const { return planestep_; }
    T* top_left_ptr() { return top_left_; }
    const T* top_left_ptr() const { return top_left_; }
    const vil2_memory_chunk<T>& memory_chunk() const { return memory_; }

    T& operator()(unsigned i, unsigned j, unsigned plane = 0) {
        return top_left_[std::ptrdiff_t(i) * istep_ + std::ptrdiff_t(j) * jstep_ +
                         std::ptrdiff_t(plane) * planestep_];
    }
    const T& operator()(unsigned i, unsigned j, unsigned plane = 0) const {
        return top_left_[std::ptrdiff_t(i) * istep_ + std::ptrdiff_t(j) * jstep_ +
                         std::ptrdiff_t(plane) * planestep_];
    }

    void fill(T value) {
        for (unsigned p = 0; p < nplanes_; ++p)
            for (unsigned j = 0; j < nj_; ++j)
                for (unsigned i = 0; i < ni_; ++i) (*this)(i, j, p) = value;
    }

    // The same pixels seen the same way: one memory block, top-left pointer, steps and sizes.
    bool operator==(const vil2_image_view& other) const {
        return memory_ == other.memory_ && top_left_ == other.top_left_ && istep_ == other.istep_ &&
               jstep_ == other.jstep_ && planestep_ == other.planestep_ && ni_ == other.ni_ &&
               nj_ == other.nj_ && nplanes_ == other.nplanes_;
    }
    bool operator!=(const vil2_image_view& other) const { return !(*this == other); }

private:
    vil2_memory_chunk<T> memory_;
    T* top_left_ = nullptr;
    std::ptrdiff_t istep_ = 0, jstep_ = 0, planestep_ = 0;
};

// The view of the same pixels with rows in the opposite order (a negative j step).
template <class T> vil2_image_view<T> vil2_flip_ud(const vil2_image_view<T>& view) {
    if (view.nj() == 0) return view;
    T* top = const_cast<T*>(view.top_left_ptr()) + std::ptrdiff_t(view.nj() - 1) * view.jstep();
    return vil2_image_view<T>(view.memory_chunk(), top, view.ni(), view.nj(), view.nplanes(), view.istep(),
                              -view.jstep(), view.planestep());
}
