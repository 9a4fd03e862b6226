// (S)VCD program-chain queries (menus and slideshows with video, slides under the audio, slide
// counts and times) and the completion of an (S)VCD project with a default menu and movie.
#pragma once

#include <cstdint>

class DREditor;
class PGCEditor;

// Whether the chain has tracks and its video track has segments, and is then a VTSM menu or a
// slideshow.
bool HasVideoMenuOrSlideshow(PGCEditor& pgc);
// Whether the chain has tracks and its audio track has at least one segment.
bool HasAudioSegments(PGCEditor& pgc);
// For a slideshow: the leading video segments (in index order) whose start is not after the end of
// the last audio segment (its start plus its play time), counting stops at the first that starts
// later; 0 for any other chain, without audio segments, or when that end is not above 0.
uint32_t CountSlidesUnderAudio(PGCEditor& pgc);
// For a slideshow: the segments of its video track; 0 otherwise.
uint32_t GetSlideCount(PGCEditor& pgc);
// For a slideshow with video segments: "userPlayTime" divided by their number (seconds); 0 otherwise.
double GetAverageSlideTime(PGCEditor& pgc);
// A slideshow with video segments and no audio segments.
bool IsSilentSlideshow(PGCEditor& pgc);
// The "VCDCompliance" setting of the project's (S)VCD description.
bool IsVCDCompliant(DREditor& root);

// Completion of an (S)VCD project before a build. Nothing for a DVD project (type 0) or one with a
// menu chain whose menu has buttons; otherwise the default-menu builder installed by the engine
// (InstallDefaultVCDMenuBuilder) makes the menu. Without a builder nothing is made. Errors of the
// builder pass through.
void MakeDefaultVCDMenu(DREditor& root);
// What makes the default menu of an (S)VCD project that needs one; null removes it. The engine
// installs BuildDefaultVCDMenu at start-up (the menu's making lies above this layer).
using DefaultVCDMenuBuilder = void (*)(DREditor& root);
void InstallDefaultVCDMenuBuilder(DefaultVCDMenuBuilder builder);
// Nothing for a DVD project (type 0) or one with a title chain of real video (video segments, not
// the dummy movie, not a slideshow). Otherwise a black still of the kind's size (VCD 352 x 240/288,
// SVCD 480 x 480/576 by the overview's "isNTSC"; MPEG-1 or MPEG-2) is encoded into
// "Sources\Video\defaultVCDDummyMovie.m2v" beside the project file (the "Video" folder made when
// missing, an old file replaced), imported as a still into a new session-file entry, and made the
// whole video of a new title chain ("UseGlobalPalette", empty "PGC_PLT", "isDummyMovie") placed as
// title 1 of the first title set when it has no titles, else of a new title set. File, encoder and
// import errors pass through.
void MakeDefaultVCDMovie(DREditor& root);
