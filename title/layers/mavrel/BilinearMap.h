// Mavrel's bilinear four-corner map: a source layer drawn onto a quadrilateral of a destination layer
// so that its edges run along the quadrilateral's edges at uniform speed, through an image view of
// strided pixels and a transform that runs the two one-dimensional stages line by line.
#pragma once

#include "title/layers/hesker/CompositRecords.h"

#include <cstdint>
#include <memory>

namespace mavrel {

// A view of strided 32-bit pixels (0xAARRGGBB, straight alpha). Pixel i of line l lies at
// Pixels() + l × LineStep() + i × PixelStep(); Width() pixels per line, Height() lines.
class Image {
public:
    virtual ~Image() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual std::unique_ptr<Image> Clone() const = 0;
    // A view of the rectangle (right and bottom exclusive) in this view's coordinates; null when it
    // cannot be made.
    virtual std::unique_ptr<Image> ClippedClone(int32_t left, int32_t top, int32_t right,
                                                int32_t bottom) const = 0;
    // Columns read as lines: width and height exchanged, line step and pixel step exchanged.
    virtual std::unique_ptr<Image> TransposedClone() const = 0;
    virtual uint8_t* Pixels() const = 0;
    virtual int32_t LineStep() const = 0;
    virtual int32_t PixelStep() const = 0;
    virtual void Idle() = 0;
};

// A view of a Hesker layer: holds a reference and an access on the layer for its lifetime. A layer
// whose access is refused reads as 0 × 0 with no pixels.
class PLayerImage final : public Image {
public:
    explicit PLayerImage(CompositLayer* layer);
    ~PLayerImage() override;
    PLayerImage(const PLayerImage&) = delete;
    PLayerImage& operator=(const PLayerImage&) = delete;
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    std::unique_ptr<Image> Clone() const override;
    std::unique_ptr<Image> ClippedClone(int32_t left, int32_t top, int32_t right,
                                        int32_t bottom) const override;
    std::unique_ptr<Image> TransposedClone() const override;
    uint8_t* Pixels() const override { return access_.firstA; }
    int32_t LineStep() const override { return lineStep_; }
    int32_t PixelStep() const override { return pixelStep_; }
    void Idle() override {}

private:
    // A new view of the same layer with this one's geometry, or its columns as lines.
    std::unique_ptr<PLayerImage> View(bool transposed) const;
    CompositLayer* layer_;
    CompositLayerAccess access_;
    int32_t width_ = 0, height_ = 0, lineStep_ = 0, pixelStep_ = 4;
};

// The half-open source positions [lo, hi) of one second-stage line that each branch draws (empty when
// lo >= hi).
struct LineBranches {
    double lo[2], hi[2];
};

// A map from source (u, v) to destination (x, y) that resamples images in two one-dimensional stages.
class Transform {
public:
    virtual ~Transform() = default;
    virtual std::unique_ptr<Transform> Clone() const = 0;
    virtual std::unique_ptr<Transform> Translated(double dx, double dy) const = 0;
    // u and v exchanged.
    virtual std::unique_ptr<Transform> Transposed() const = 0;
    // x and y exchanged.
    virtual std::unique_ptr<Transform> Mirrored() const = 0;
    virtual bool Reversed() const = 0;
    virtual void Map(double u, double v, double* x, double* y) const = 0;
    // Corners (left, top), (right, top), (right, bottom), (left, bottom) into xs[4], ys[4].
    virtual void MapRect(double left, double top, double right, double bottom, double* xs,
                         double* ys) const = 0;
    // Line `line` of the source along x into the same line of the scratch (composited over it).
    virtual void FirstStage(const Image& source, int32_t line, const Image& scratch) const = 0;
    // Line `line` of the scratch read by columns along y into line `line` of the destination read by
    // columns, over the positions of the first or the second branch.
    virtual void SecondStageFirst(const Image& scratch, int32_t line, const Image& destination,
                                  const LineBranches& branches) const = 0;
    virtual void SecondStageSecond(const Image& scratch, int32_t line, const Image& destination,
                                   const LineBranches& branches) const = 0;
    // Where second-stage line `line` (of `length` source positions) is cut into its two branches.
    virtual LineBranches Branches(int32_t line, int32_t length) const = 0;
};

// x = x0 + dxdu u + dxdv v + dxduv u v, y likewise; coefficients x0, dxdv, dxdu, dxduv, y0, dydv, dydu,
// dyduv. `takesTies`: where a straight column runs at 45 degrees in the source, this decomposition
// draws it (the transposed one then does not).
class BilinearTransform final : public Transform {
public:
    explicit BilinearTransform(const double* coefficients, bool takesTies = true);
    // Corners top-left, top-right, bottom-right, bottom-left of a w × h source.
    static BilinearTransform FromCorners(const double* xs, const double* ys, double w, double h);
    const double* Coefficients() const { return c_; }
    std::unique_ptr<Transform> Clone() const override;
    std::unique_ptr<Transform> Translated(double dx, double dy) const override;
    std::unique_ptr<Transform> Transposed() const override;
    std::unique_ptr<Transform> Mirrored() const override;
    bool Reversed() const override { return c_[3] < 0; }
    void Map(double u, double v, double* x, double* y) const override;
    void MapRect(double left, double top, double right, double bottom, double* xs, double* ys) const override;
    void FirstStage(const Image& source, int32_t line, const Image& scratch) const override;
    void SecondStageFirst(const Image& scratch, int32_t line, const Image& destination,
                          const LineBranches& branches) const override;
    void SecondStageSecond(const Image& scratch, int32_t line, const Image& destination,
                           const LineBranches& branches) const override;
    LineBranches Branches(int32_t line, int32_t length) const override;

private:
    void SecondStage(const Image& scratch, int32_t line, const Image& destination, double lo,
                     double hi) const;
    double c_[8];
    bool takesTies_;
};

// 1 when drawn (also when the quadrilateral misses the destination); 0 for a missing layer, a source or
// destination of size 0, non-finite coefficients, corners beyond 2^30, a quadrilateral of no area, or a
// scratch layer that cannot be made (nothing drawn then).
int32_t BilinearMap(CompositLayer* destination, CompositLayer* source, const BilinearTransform& transform);

} // namespace mavrel
