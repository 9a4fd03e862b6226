// The menu steps of a build: rendering the motion menus of the user's project and compiling the
// menus of the build copy.
#pragma once

class DREditor;
class Tickler;

// Sets the phase text "Building Menus..." on the tickler and renders every motion menu of the
// project. Least form: renders nothing (a project without motion menus needs nothing).
void RenderMotionMenus(DREditor& project, const Tickler& tickler);
// Compiles every menu of the build copy into its streams, in the byte-wise order of the menus'
// session-file names (a menu several chains play is compiled once, for the last of them). Every
// menu chain first forbids chapter search, scan and pause, and its audio is cut to what it plays
// (at most 60.5 s behind moving video) and made 48 kHz 16-bit stereo PCM. Progress: one step per
// menu under the text of -46003 "Building Menus...". An unbound project raises 'DVer' -19001; the
// first error of a menu, its audio or its streams stops the pass, leaving what was written.
void CompileProjectMenus(DREditor& project, const Tickler& tickler);
