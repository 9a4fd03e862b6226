// The vision library's point of the plane: x and y of T.
#pragma once

template <class T> class vgl_point_2d {
public:
    vgl_point_2d() = default;
    vgl_point_2d(T x, T y) : x_(x), y_(y) {}
    T x() const { return x_; }
    T y() const { return y_; }
    T& x() { return x_; }
    T& y() { return y_; }
    void set(T x, T y) {
        x_ = x;
        y_ = y;
    }
    bool operator==(const vgl_point_2d&) const = default;

private:
    T x_ = 0;
    T y_ = 0;
};
