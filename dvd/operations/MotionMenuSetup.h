// What the motion-menu renderer reads of a project's encoding.
#pragma once

#include <cstdint>

class DREditor;

// The picture size of the project's MPEG encoding parameters ("SRCHDIM" and "SRCVDIM"): the frame
// size of every motion menu the project renders. Reading a project without encoding parameters
// creates them with their defaults; editor errors of an unbound project pass through.
void GetEncodeFrameSize(DREditor& project, uint32_t& width, uint32_t& height);
