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

// What a chain does when its media end: kEndHold (0) an endless still on the entry point at the
// end of its tracks, kEndRunOn (1) extra play time past its media, kEndPlain (2) no hold (the kinds
// of PGCTiming). In one undo action (93): kind 0 sets the hold unless the chain already holds;
// kind 1 clears another kind's hold and runs the chain `extraSeconds` past its media (setting the
// same time twice gives the time of once); kind 2 clears the hold. Other kinds change nothing.
void SetMenuEndAction(PGCEditor& pgc, uint32_t kind, double extraSeconds);
// The chain's kind; `extraSeconds` the seconds past its media for kind 1, else 0.
uint32_t GetMenuEndAction(PGCEditor& pgc, double& extraSeconds);
// The cell commands of the chain's first entry point become one link to the chain and that entry
// point (command type 3, specific command 2147483647): the menu loops. One undo action (95).
void SetMenuLoopCommand(PGCEditor& pgc);
// The cell commands of the chain's first entry point are emptied, in one undo action (96).
void ClearFirstEntryCellCommands(PGCEditor& pgc);
