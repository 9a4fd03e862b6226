// What the motion-menu renderer reads of a project's encoding, and the motion set-up of a menu's
// program chain from its video track.
#pragma once

#include <cstdint>

class DREditor;
class PGCEditor;
namespace MenuCore {
class MenuEditor;
}

// The picture size of the project's MPEG encoding parameters ("SRCHDIM" and "SRCVDIM"): the frame
// size of every motion menu the project renders. Reading a project without encoding parameters
// creates them with their defaults; editor errors of an unbound project pass through.
void GetEncodeFrameSize(DREditor& project, uint32_t& width, uint32_t& height);

namespace MotionMenu {
// Segment 0 of the chain's video track, when the menu moves, becomes the motion-menu segment:
// stream name "MotionMenu", class 0x10003, start 0 and play time the menu's motion duration. A
// chain without a video segment, or a still menu, is left as it is. Editor errors pass through.
void SetupFromTrack(PGCEditor& pgc, MenuCore::MenuEditor& menu, bool isMotion);
} // namespace MotionMenu
