// Test fixture: a project that builds an NTSC DVD folder from movies and menus made by ffmpeg, with
// the outside readers that judge the built menus.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/operations/engine/MenuFromMedia.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/MenuBuildProject.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/session/engine/MediaActions.h"

namespace menudisc {

// The bytes of a file of the host.
inline std::string MenuDiscBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

// The build project with ffmpeg-made movies and menus, and dvdunauthor to read the result.
class MenuDiscProjectTest : public menubuild::MenuBuildProjectTest {
protected:
    // A movie of `seconds` of NTSC DVD video (18-picture groups) and AC-3 audio made by ffmpeg.
    PGCEditor Movie(const std::string& name, const std::string& seconds) {
        FfmpegOnce("-f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 -t " +
                       seconds + " -threads 1 -target ntsc-dvd -aspect 4:3 -slices 1 -bitexact",
                   name);
        MediaActions::AddMediaFile(root, FileSpec(File(name)), FileSpec(), Tickler());
        uint32_t index = 0, count = 0;
        const std::string session =
            MediaActions::FindAddedMediaFile(root, FileSpec(File(name)), index, count);
        PGCEditor movie;
        MediaActions::CreateMovieFromStream(root, session, index, movie, Tickler());
        return movie;
    }

    // A still menu made with CreateMenuFromMedia of a BMP of ffmpeg's pattern, without buttons.
    PGCEditor StillMenu() {
        FfmpegOnce("-f lavfi -i testsrc2=size=720x480 -frames:v 1 -threads 1", "menu.bmp");
        return MenuFromMedia("menu.bmp");
    }
    // A menu made with CreateMenuFromMedia of the media file `name` of the drive, imported first.
    PGCEditor MenuFromMedia(const std::string& name) {
        MediaActions::AddMediaFile(root, FileSpec(File(name)), FileSpec(), Tickler());
        uint32_t index = 0, count = 0;
        const std::string media = MediaActions::FindAddedMediaFile(root, FileSpec(File(name)), index, count);
        std::vector<PaletteEntryEditor> entries = MediaActions::SelectStream(root, media, index);
        PGCEditor menuPGC;
        CreateMenuFromMedia(root, 0, FileSpec(), Tickler(), entries, menuPGC);
        return menuPGC;
    }
    // dvdunauthor's XML of the volume folder `disc` (written into the drive's "unauthor" folder).
    std::string Unauthored(const std::filesystem::path& disc) {
        EXPECT_TRUE(outsidetool::InUsrBin("dvdunauthor")) << "dvdunauthor is required (scripts/packages.txt)";
        const std::filesystem::path work = Host() / "unauthor";
        std::filesystem::create_directories(work);
        int status = -1;
        const std::string said = outsidetool::Run(
            "cd '" + work.string() + "' && dvdunauthor '" + disc.string() + "' 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, 0) << said;
        return MenuDiscBytes(work / "dvdauthor.xml");
    }
};

} // namespace menudisc
