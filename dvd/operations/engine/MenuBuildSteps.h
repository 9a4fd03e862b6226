// The menu steps of a build: rendering the motion menus of the user's project and compiling the
// menus of the build copy.
#pragma once

class DREditor;
class Tickler;
namespace MotionMenu {
class Renderer;
}

// Sets the phase text of -46003 "Building Menus..." on the tickler and renders, in chain order,
// every motion menu of the project that is not compiled yet (CollectMotionMenuPGCs), each waited
// for until done (RenderMotionMenuAndWait with a limit no progress reaches). The renderer reports
// through the tickler for the pass; a cancel it sees ends the pass, leaving the later menus
// uncompiled. An unbound project raises 'DVer' -19001; errors of a render pass through. The form
// without renderer uses the engine's.
void RenderMotionMenus(DREditor& project, const Tickler& tickler);
void RenderMotionMenus(DREditor& project, const Tickler& tickler, MotionMenu::Renderer& renderer);
// Compiles every menu of the build copy into its streams, in the byte-wise order of the menus'
// session-file names (a menu several chains play is compiled once, for the last of them). Every
// menu chain first forbids chapter search, scan and pause, and its audio is cut to what it plays
// (at most 60.5 s behind moving video) and made 48 kHz 16-bit stereo PCM. Progress: one step per
// menu under the text of -46003 "Building Menus...". An unbound project raises 'DVer' -19001; the
// first error of a menu, its audio or its streams stops the pass, leaving what was written.
void CompileProjectMenus(DREditor& project, const Tickler& tickler);
