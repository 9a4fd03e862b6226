// Video fill-in before a build: every program chain whose video track has no segment gets a blank still
// in the video format of its domain.
#pragma once

#include <string>
#include <vector>

class DREditor;
class StillEncoder;

// FillDomainVideo for each domain: the manager's menus, the audio manager's menus when the project has
// an audio manager, then per title set its menus and its titles.
void FillEmptyVideo(DREditor& root, StillEncoder& encoder);

// The domain's format is the project's TV system (MPEG-2, 4:3, 720 x 480 NTSC or 720 x 576 PAL) unless a
// chain of the domain has video: then the format of the last such chain's first segment. Each chain
// whose first video track has no segment gets a segment over the blank still of that format. The
// format's text goes to the standard output as one line.
void FillDomainVideo(DREditor& root, const std::vector<std::string>& pgcNames, StillEncoder& encoder);
