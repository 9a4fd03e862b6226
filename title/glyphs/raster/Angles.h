// The angle constants the face geometry and the fragment renderer share.
#pragma once

namespace glyphs {

inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

} // namespace glyphs
