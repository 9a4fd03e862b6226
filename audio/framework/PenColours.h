// The framework's colour table: the pens the multiband controls start with before an editor gives its
// own.
#pragma once

#include "outside/vstgui/Controls.h"

namespace audio {

inline constexpr vstgui::CColor kPenWhite{255, 255, 255, 255};
inline constexpr vstgui::CColor kPenGrey{197, 197, 197, 255};
inline constexpr vstgui::CColor kPenBlack{0, 0, 0, 255};

} // namespace audio
