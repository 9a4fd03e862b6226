// The constant colours (red, green, blue, alpha as floats) and the identity matrix every module of the
// global library carries for code that includes them; nothing in the library reads them.
#pragma once

namespace morvith {

inline constexpr float ColorBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr float ColorWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr float ColorGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr float ColorRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr float ColorGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr float ColorBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr float ColorVideoBlack[4] = {16.0f / 255.0f, 16.0f / 255.0f, 16.0f / 255.0f, 1.0f};
inline constexpr float ColorVideoWhite[4] = {235.0f / 255.0f, 235.0f / 255.0f, 235.0f / 255.0f, 1.0f};
inline constexpr float ColorMidGrey[4] = {125.0f / 255.0f, 125.0f / 255.0f, 125.0f / 255.0f, 1.0f};
// Row by row, 4 by 4.
inline constexpr float MatrixIdentity[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

} // namespace morvith
