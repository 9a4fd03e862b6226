// Neighbourhood queries over a fixed set of 2-D points: every stored point strictly within a radius of
// a query point, found through the points sorted by x.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/vxl/vgl/vgl_point_2d.h"

class zkl_proximity {
public:
    virtual ~zkl_proximity() = default;
    // Empties indices, then appends the index of every stored point near `point`.
    virtual void query(const vgl_point_2d<float>& point, std::vector<int32_t>& indices) const = 0;
};

class zkl_proximity_euclidean : public zkl_proximity {
public:
    struct entry {
        float x;
        float y;
        int32_t index; // position in the array given at construction
    };

    // Copies the points with their array indices and sorts them by x (equal x in no particular order).
    zkl_proximity_euclidean(const std::vector<vgl_point_2d<float>>& points, float radius);

    // The indices of the stored points whose squared distance is strictly below radius^2 (single
    // precision), in increasing x.
    void query(const vgl_point_2d<float>& point, std::vector<int32_t>& indices) const override;

    const std::vector<entry>& entries() const { return entries_; }
    float radius() const { return radius_; }

private:
    std::vector<entry> entries_;
    float radius_;
};
