// The menu steps of a build: rendering the motion menus of the user's project and compiling the
// menus of the build copy.
#pragma once

class DREditor;
class Tickler;

// Sets the phase text "Building Menus..." on the tickler and renders every motion menu of the
// project. Least form: renders nothing (a project without motion menus needs nothing).
void RenderMotionMenus(DREditor& project, const Tickler& tickler);
// Compiles the menus of the build copy into their streams. Least form: compiles nothing (a project
// without menus needs nothing).
void CompileProjectMenus(DREditor& project, const Tickler& tickler);
