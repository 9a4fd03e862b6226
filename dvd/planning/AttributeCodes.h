// Translation of planned video and audio stream values into the codes of the DVD-Video attribute
// records of an information file, rejecting what an attribute record cannot express.
#pragma once

#include <cstdint>

// Every error below is KV_X 'DVer' -1 with the quoted text. `assetCompliance` is the project's
// "AssetCompliance" setting of the domain (0 for a menu domain); 1 and 2 relax the checks as noted.

// 0 and 1 pass through; any other value: "Illegal Video Still aspect ratio.".
uint32_t VideoAspectFlag(uint32_t flag);
// Aspect code of the stream -> attribute aspect code: 1, 7 and 11 (4:3, also of stills) -> 0; 2 (16:9) -> 3;
// 0 (unknown) -> 0 when assetCompliance is 1 or 2; anything else: "Illegal Video Still aspect ratio.".
uint32_t VideoAspectCode(uint32_t aspect, uint32_t assetCompliance);
// Television system -> attribute system: 1 (PAL) -> 1, 2 (NTSC) -> 0; else "Illegal Still Video format.".
uint32_t VideoStandardCode(uint32_t system);
// Picture size -> resolution code: 720 -> 0, 704 -> 1, 352 full height -> 2, 352 half height -> 3 (576 and
// 288 lines for PAL, 480 and 240 for NTSC). A system other than 1 or 2: "Illegal Video type."; any other size
// gives 7 when assetCompliance is not 0, else "Illegal picture resolution.".
uint32_t VideoResolutionCode(uint32_t width, uint32_t height, uint32_t system, uint32_t assetCompliance);
// Bits per sample of linear PCM -> quantization code: 16 -> 0, 20 -> 1, 24 -> 2, anything else -> 15. Only
// the low 16 bits of the argument count.
uint32_t AudioQuantizationCode(uint32_t bitsPerSample);
