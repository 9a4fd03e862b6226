// The menu steps of a build in their least form.
#include "dvd/operations/MenuBuildSteps.h"

#include "dvd/operations/Tickler.h"

void RenderMotionMenus(DREditor&, const Tickler& tickler) {
    tickler.SetStatusText("Building Menus...");
}

void CompileProjectMenus(DREditor&, const Tickler&) {}
