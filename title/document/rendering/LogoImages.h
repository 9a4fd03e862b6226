// The images of logos: the name of a logo's image file and its size in pixels as the image cache
// knows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "title/document/model/Layout.h"
#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

// A logo image the cache cannot size counts as this many pixels either way.
inline constexpr int32_t kUnknownLogoSide = 600;

struct LogoSize {
    int32_t width = kUnknownLogoSide;
    int32_t height = kUnknownLogoSide;
    bool operator==(const LogoSize&) const = default;
};

// The name that stands for a logo without an image of its own.
inline constexpr char16_t kBuiltInLogoName[] = u"Tobrin Super Default Logo";

// The size record of the graphic sizing calls: kind 3 and the corrected pixel size.
struct LogoSizeRecord {
    int32_t kind = 3;
    int32_t width = 0;
    int32_t height = 0;
};

// What drawing a logo needs: its image name (the built-in one when it has none) and its uncorrected
// pixel size.
struct LogoDrawingInfo {
    std::u16string name;
    LogoSize size;
};

// The image cache names pictures in UTF-8: the path converted, a lone surrogate as U+FFFD.
std::string ImageCacheName(const std::u16string& text);

// The path of the logo's image file (its file reference of kind 1); none when the logo or the
// reference is missing.
std::optional<std::u16string> LogoImageName(LayoutRecord& layout, uint32_t logo);
// The image's pixel size, 600 x 600 when the logo, its name or a positive size cannot be had. Corrected,
// the width is brought from the logo's pixel aspect to the layout's.
LogoSize LogoPixelSize(LayoutRecord& layout, uint32_t logo, bool corrected);
LogoSizeRecord LogoSizeForGraphic(LayoutRecord& layout, uint32_t logo);
LogoDrawingInfo LogoDrawingInformation(LayoutRecord& layout, uint32_t logo);
// The logo's pixel aspect; the layout's screen aspect when the logo does not exist.
double LogoPixelAspect(LayoutRecord& layout, uint32_t logo);

// The picture that stands in for a logo whose image cannot be had: the word "Logo" drawn into a layer
// of 600 x 600 in the layout's default look. Made once per process on the first request (two threads
// asking at once get the same one) and kept until the process ends; null when it cannot be made.
PLLayer DefaultLogoPicture();

} // namespace restrel
