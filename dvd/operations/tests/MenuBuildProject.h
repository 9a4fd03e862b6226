// A test project ready for a whole build through the build driver: the real decoder set, the build
// hooks of the session files, layouts and directory entries, a compositor for the menus, an NTSC
// project with the new-project palette, checked, built as volume "DISC" into the folder T:\out.
#pragma once

#include <memory>

#include "dvd/model/DREditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/operations/tests/OneTitleProject.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/sessions/SessionFileBuildHook.h"

namespace menubuild {

class MenuBuildProjectTest : public decoderproject::DecoderSetProjectTest {
protected:
    void SetUp() override {
        DecoderSetProjectTest::SetUp();
        InstallSessionFileMgrBuildHook();
        NavLayout::InstallNavLayoutBuildHooks();
        Image::RegisterDirEntryPrototypes();
        manager_ = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager_->Initialize();
        root.GetOverview().SetIsNTSC(true);
        root.GetGlobalPaletteArray().SetNewProjectEntries();
        root.SetTemporaryCopy(false);
        ToDoEditor(root.GetToDoNode()).SetHasBeenChecked(true);
        onetitle::SetBuildSink(root, root.GetProjectFile().GetPath(), true, "T:\\out");
    }
    void TearDown() override {
        manager_.reset();
        DecoderSetProjectTest::TearDown();
    }

    std::unique_ptr<TesmarCompositor::CompositorMgr> manager_;
};

} // namespace menubuild
