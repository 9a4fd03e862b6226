// The limits of a DVD-Video disc that a project must keep before its build writes anything.
#pragma once

#include <cstdint>

class DREditor;

// Titles a disc's title search pointer table holds, and title sets its file names number (VTS_01 to
// VTS_99).
inline constexpr uint32_t kDVDMaxTitles = 99;
inline constexpr uint32_t kDVDMaxTitleSets = 99;
// Code of what a disc of the project's kind cannot carry (domain 'DVer'), the one the (S)VCD road
// refuses its track limit with; the message names the cause.
inline constexpr int32_t kDVDProjectRefused = -50003;

// A DVD project (type 0) whose title sets hold more than kDVDMaxTitles titles, or which has more than
// kDVDMaxTitleSets title sets, is refused with KV_X 'DVer' kDVDProjectRefused and the text "The
// project makes 100 titles: a DVD holds at most 99" (or "... title sets: ..."); nothing changes.
// Nothing for another project type.
void CheckDVDTitleLimits(DREditor& project);
