// The words the layout XML file writes for enumerated values, in value order (first entry 0): the writer
// names a value by its entry, the reader takes an entry's position as the value.
#pragma once

#include <array>

namespace restrel::xml {

inline constexpr std::array<const char16_t*, 2> kTabMode{u"ZEB", u"Word"};
inline constexpr std::array<const char16_t*, 5> kTabDirection{u"Invalid Type", u"LeftToRight", u"RightToLeft",
                                                              u"TopToBottom", u"BottomToTop"};
inline constexpr std::array<const char16_t*, 3> kRampType{u"Basic", u"Line", u"Style Run By Line"};
inline constexpr std::array<const char16_t*, 4> kLineAlign{u"left", u"center", u"right", u"absolute"};
inline constexpr std::array<const char16_t*, 4> kTabType{u"left", u"center", u"right", u"decimal"};
inline constexpr std::array<const char16_t*, 4> kEnclosing{u"normal", u"box", u"block", u"spline"};
inline constexpr std::array<const char16_t*, 3> kJoin{u"miter", u"round", u"bevel"};
inline constexpr std::array<const char16_t*, 3> kCap{u"butt", u"round", u"square"};
inline constexpr std::array<const char16_t*, 2> kPaintRange{u"pageExtended", u"normalLayout"};
inline constexpr std::array<const char16_t*, 3> kGrowth{u"growRightDown", u"growLeftUp", u"growBoth"};

} // namespace restrel::xml
