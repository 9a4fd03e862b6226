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

// Completion of an (S)VCD project before a build. These forms add nothing to the project: a project
// without a menu with buttons gets no menu items, one without a movie no dummy movie.
void MakeDefaultVCDMenu(DREditor& root);
void MakeDefaultVCDMovie(DREditor& root);
