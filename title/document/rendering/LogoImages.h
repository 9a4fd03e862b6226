// The images of logos: the name of a logo's image file and its size in pixels as the image cache
// knows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "title/document/model/Layout.h"

namespace restrel {

// A logo image the cache cannot size counts as this many pixels either way.
inline constexpr int32_t kUnknownLogoSide = 600;

struct LogoSize {
    int32_t width = kUnknownLogoSide;
    int32_t height = kUnknownLogoSide;
    bool operator==(const LogoSize&) const = default;
};

// The path of the logo's image file (its file reference of kind 1); none when the logo or the
// reference is missing.
std::optional<std::u16string> LogoImageName(LayoutRecord& layout, uint32_t logo);
// The image's pixel size, 600 x 600 when the logo, its name or a positive size cannot be had. Corrected,
// the width is brought from the logo's pixel aspect to the layout's.
LogoSize LogoPixelSize(LayoutRecord& layout, uint32_t logo, bool corrected);

} // namespace restrel
