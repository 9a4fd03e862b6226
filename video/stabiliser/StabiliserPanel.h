// The effect's control panel in the host's effect-control window: a background bitmap, bitmap sliders
// for "Smoothness" and "Max Correction", and four link areas that open the documents and web pages.
#pragma once

#include <cstdint>

#include "outside/jostrum/Effect.h"

namespace stabiliser {

// Bitmap resources of the deliverable.
inline constexpr uint16_t kBitmapBackground = 116; // 245 x 365, 24 bits
inline constexpr uint16_t kBitmapThumb = 117;      // 11 x 21, 8 bits
inline constexpr uint16_t kBitmapSmoothnessTrack = 118;
inline constexpr uint16_t kBitmapMaxCorrectionTrack = 119;
inline constexpr int32_t kBackgroundWidth = 245;
inline constexpr int32_t kBackgroundHeight = 365;

// One slider, in coordinates relative to the panel's top-left corner.
struct StabiliserPanelSlider {
    int32_t trackX, trackY;
    int32_t trackWidth, trackHeight;
    int32_t clickOrigin; // pixels from the track's left to the position of the minimum
    int32_t travel;      // pixels from the minimum to the maximum
    int32_t thumbOffsetX, thumbOffsetY;
    int32_t thumbWidth, thumbHeight;
    uint16_t trackBitmap, thumbBitmap;
    int32_t paramIndex;
};
inline constexpr StabiliserPanelSlider kPanelSliders[] = {
    {68, 86, 164, 21, 11, 142, 6, 1, 11, 21, kBitmapSmoothnessTrack, kBitmapThumb, 2},
    {68, 139, 164, 21, 11, 142, 6, 1, 11, 21, kBitmapMaxCorrectionTrack, kBitmapThumb, 3},
};

// What a link area opens.
enum class PanelLink { Documentation, UpgradeDocument, ProductPage, HomePage };
struct PanelLinkArea {
    jostrum::Rect32 area; // relative to the panel; right and bottom outside
    PanelLink link;
};
inline constexpr PanelLinkArea kPanelLinks[] = {
    {{15, 115, 70, 137}, PanelLink::Documentation},
    {{21, 300, 120, 320}, PanelLink::UpgradeDocument},
    {{125, 300, 224, 320}, PanelLink::ProductPage},
    {{51, 346, 127, 362}, PanelLink::HomePage},
};
inline constexpr char kProductPage[] = "https://www.quellin.example/scalmor-pro";
inline constexpr char kHomePage[] = "https://www.quellin.example/";

// The thumb's left edge for a slider value, relative to the panel: trunc((value - min) / (max - min)
// x travel + thumb offset + track x), the fraction held to 0..1 (0 for an empty range).
int32_t ThumbLeft(const StabiliserPanelSlider& slider, int32_t value, int32_t minimum, int32_t maximum);
// The slider value of a mouse position x (window coordinates) over a panel whose left is at left:
// f = (x - click origin - (left + track x)) / travel held to 0..1, trunc(f x (max - min) + min + 0.5).
int32_t ValueAt(const StabiliserPanelSlider& slider, int32_t x, int32_t left, int32_t minimum,
                int32_t maximum);

// Handles one event of command 15 (mouse down and drag over the sliders and links, draw, idle,
// adjust cursor; other kinds are left alone) and marks it handled. params holds the entry's list
// (Smoothness at 2, Max Correction at 3). Answers 0.
jostrum::ErrorCode HandlePanelEvent(jostrum::InputRecord& in, jostrum::OutputRecord& out,
                                    jostrum::ParamDef* params[], jostrum::EventRecord& event);

} // namespace stabiliser
