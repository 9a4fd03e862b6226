// The VOBU search information of the navigation packs: the targets of the 42 search pointers of every
// VOBU within its cell, and the 32-bit values the data search information carries for them.
#pragma once

#include <array>
#include <cstdint>

#include "dvd/build/VobNodes.h"

class VOBSNode;

// Search entries of a VOBU, in the order of its navigation pack: 0 the next VOBU with video; 1 to 19
// forward by 120, 60, 30, 10, 7.5, 7.0, 6.5, ..., 1.0, 0.5 s; 20 the next VOBU; 21 the previous VOBU;
// 22 to 40 backward by 0.5, 1.0, ..., 7.5, 10, 30, 60, 120 s; 41 the previous VOBU with video.
inline constexpr std::size_t kSearchNextVideo = 0;
inline constexpr std::size_t kSearchNext = 20;
inline constexpr std::size_t kSearchPrevious = 21;
inline constexpr std::size_t kSearchPreviousVideo = 41;
// A time search starts this many VOBUs back at most.
inline constexpr std::size_t kSearchBackLimit = 310;
// The value of an entry without a target, in its low 30 bits; bit 31 marks a target with video, bit 30
// video between the targets of two neighbouring long jumps.
inline constexpr uint32_t kSearchNoTarget = 0x3FFFFFFF;
inline constexpr uint32_t kSearchHasVideo = 0x80000000;
inline constexpr uint32_t kSearchVideoBetween = 0x40000000;

using SearchInformation = std::array<uint32_t, kVobuSearchSteps>;

// Stores in every VOBU of every cell of every VOB of the domain the indices (within its cell) of its 42
// search targets; kNoSearchIndex where there is none.
void ComputeSearchIndices(VOBSNode& blocks);

// The 42 values of the VOBU's navigation pack from its search indices and the sector addresses of its
// cell's VOBUs: sector distances (absolute) with the video bits. Answers the VOBU's own sector address.
// An index outside the cell (or a VOBU in no cell) counts as no target.
uint32_t ComputeSearchInformation(const CVobuNode& vobu, SearchInformation& values);
