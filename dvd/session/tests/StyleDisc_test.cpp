// Style menus over real media: backgrounds from ffmpeg pictures, clips and sounds, movies linked with
// captions from their files, the compositors' drop shadows, and one style road from an installed style
// set to a built DVD folder that libdvdnav plays through every button and lsdvd lists.
#include "dvd/session/engine/StyleActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/engine/BuildDriver.h"
#include "dvd/operations/engine/PGCDeletion.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/operations/tests/MenuDiscProject.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/session/engine/EngineSession.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/engine/StyleSets.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/DRStringText.h"
#include "dvd/session/tests/StyleTemplate.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "outside/win32/Process.h"

namespace style_disc_test {

using namespace StyleActions;

// The pictures ffmpeg decodes from `input` (its input options and file), filtered by `filter` when
// given, as raw planes of `format` ("gray" or "rgb24") one after the other.
std::string DecodedPictures(const std::string& input, const std::string& filter, const std::string& format) {
    int status = -1;
    const std::string pictures =
        outsidetool::Run("ffmpeg -nostdin -v error -threads 1 " + input +
                             (filter.empty() ? std::string() : " -vf \"" + filter + "\"") + " -pix_fmt " +
                             format + " -f rawvideo - 2>/dev/null",
                         &status);
    EXPECT_EQ(status, 0) << input;
    return pictures;
}

// The pictures of DecodedPictures in both formats, gray and rgb24, from one ffmpeg run that writes
// each format to a file of its own; `input` holds the input options and file only.
std::pair<std::string, std::string> DecodedGrayAndRgb(const std::string& input, const std::string& filter) {
    outsidetool::ScratchFolder folder("style-disc-planes-");
    EXPECT_TRUE(folder.IsMade());
    const std::string filtered = filter.empty() ? std::string() : " -vf \"" + filter + "\"";
    int status = -1;
    outsidetool::Run("ffmpeg -nostdin -v error -threads 1 " + input + filtered +
                         " -pix_fmt gray -f rawvideo '" + folder.Path("gray") + "'" + filtered +
                         " -pix_fmt rgb24 -f rawvideo '" + folder.Path("rgb") + "' 2>/dev/null",
                     &status);
    EXPECT_EQ(status, 0) << input;
    const auto read = [&](const char* name) {
        std::ifstream in(folder.Path(name), std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    };
    return {read("gray"), read("rgb")};
}

// Luma PSNR (dB) between a width x height window of two gray planes, each addressed from the window's
// first pixel with its own row stride; 99 for identical windows.
double WindowPsnr(const uint8_t* a, size_t aStride, const uint8_t* b, size_t bStride, int32_t width,
                  int32_t height) {
    double squares = 0.0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double d = double(a[size_t(y) * aStride + size_t(x)]) - b[size_t(y) * bStride + size_t(x)];
            squares += d * d;
        }
    const double mse = squares / (double(width) * height);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class StyleDiscTest : public menudisc::MenuDiscProjectTest {
protected:
    void SetUp() override {
        MenuDiscProjectTest::SetUp();
        InstallTemplateMapFactory();
        // The compositor draws pictures of the project's streams as engine start-up has it do.
        DREditorMacros::InstallStreamFrameRetrieval(&DREditorMacros::RetrieveProjectStreamFrame);
        // The host program at T:\app\prog.exe: a session keeps its preferences file beside it.
        testsupport::SetUpHostProgram(Host());
    }
    void TearDown() override {
        testsupport::TearDownHostProgram();
        DREditorMacros::InstallStreamFrameRetrieval(nullptr);
        MenuDiscProjectTest::TearDown();
    }
    // A style page as a reset style menu leaves it (slots, ROOT and GOUP disabled), placed in a
    // title set.
    PGCEditor StylePage() {
        PGCEditor page = styletemplate::AddPage(root);
        NavLayout::PlacePGC(root, page, 3, false, root.AppendVTS().GetName(), 0, 3, 0x656E, true);
        for (int32_t category : {2, 3, 6, 7}) // ROOT, GOUP, CHAPTER, FOLDER
            MenuPGC::DisableCategory(page, category);
        page.InsertEntryPointAt(0);
        return page;
    }
    // The session file and the position the page's background item shows.
    struct Shown {
        std::string sfRef;
        double streamPos = -1.0;
    };
    static Shown Background(PGCEditor& page) {
        MenuCore::MenuItemEditor item = styletemplate::MenuOf(page).GetMenuItem(0);
        MenuCore::ImageLayerEditor image;
        item.GetImageLayer(image);
        StreamRefEditor stream;
        image.GetStream(stream);
        MenuCore::ThumbLayerEditor thumb;
        item.GetThumbLayer(thumb);
        return {stream.GetSFRef(), thumb.GetStreamPos()};
    }
    // The style set the engine ships (dvd/api/styles/NTSC/Basic: Basic.dvd with its picture), copied
    // to styles\NTSC\Basic on the drive (opening a template makes folders beside it).
    void InstallStyleSet() {
        const std::filesystem::path shipped = std::filesystem::path(PARVANE_STYLES_PATH) / "NTSC" / "Basic";
        const std::filesystem::path set = Host() / "styles" / "NTSC" / "Basic";
        std::filesystem::create_directories(set);
        for (const char* file : {"Basic.dvd", "Basic.jpg"})
            std::filesystem::copy_file(shipped / file, set / file,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    static bool BackgroundModified(PGCEditor& page) {
        return FieldKey::Get<bool>(DravelCore::PGCOverviewKeys::menuBackgroundModified,
                                   page.GetOverview().AsTree());
    }
};

TEST_F(StyleDiscTest, ABackgroundTakesThePictureOrAClipsRepresentativeFrameAndASoundChangesNothing) {
    FfmpegOnce("-f lavfi -i testsrc2=size=720x480 -frames:v 1 -threads 1", "back.bmp");
    // Black for a second, then the pattern: the representative frame lies in the pattern.
    Ffmpeg("-f lavfi -i color=black:size=720x480:rate=25:duration=1 -f lavfi -i "
           "testsrc2=size=720x480:rate=25:duration=3 -filter_complex concat=n=2:v=1:a=0 -threads 1 "
           "-c:v mpeg2video -slices 1 -g 12 -bitexact -f mpeg2video clip.m2v");
    Ffmpeg("-f lavfi -i sine=sample_rate=48000:duration=1 -threads 1 -c:a pcm_s16le sound.wav");
    if (HasFailure()) return;
    // The project's edits are logged from here on.
    NodePtr undo(new AVTree(InternName("undo")));
    root = DREditor(tree->AsMultiNode(), AVUndoAccessor(undo.Get()));
    PGCEditor page = StylePage();
    styletemplate::MenuOf(page).SetCompiled(true);
    const auto actions = [&] { return root.GetAccessor().GetLog().Actions().Count(); };
    const auto paletteEntries = [&] {
        PaletteEntryArray entries;
        root.GetPalette().GetPaletteEntry().GetEntriesArray(entries);
        uint32_t count = 0;
        for (auto it = entries.TreeBegin(); !(it == entries.TreeEnd()); ++it) ++count;
        return count;
    };

    // A sound is imported but shows nothing: the menu stays as it was, and the import is one closed
    // action that undo takes back whole.
    const uint32_t before = actions();
    SetMenuBackgroundFromMedia(page, FileSpec(File("sound.wav")), FileSpec(), false);
    EXPECT_EQ(Background(page).sfRef, "");
    EXPECT_TRUE(styletemplate::MenuOf(page).GetCompiled());
    ASSERT_EQ(actions(), before + 1);
    EXPECT_EQ(root.GetAccessor().GetLog().Actions().Last().GetType(), kUndoStyleBackground);
    EXPECT_EQ(paletteEntries(), 1u);
    root.GetAccessor().Undo(tree.Get(), false);
    EXPECT_EQ(paletteEntries(), 0u);

    SetMenuBackgroundFromMedia(page, FileSpec(File("back.bmp")), FileSpec(), false);
    const Shown still = Background(page);
    EXPECT_NE(still.sfRef, "");
    EXPECT_EQ(still.streamPos, 0.0);
    EXPECT_TRUE(BackgroundModified(page));
    EXPECT_FALSE(styletemplate::MenuOf(page).GetCompiled());

    SetMenuBackgroundFromMedia(page, FileSpec(File("clip.m2v")), FileSpec(), true);
    const Shown clip = Background(page);
    EXPECT_NE(clip.sfRef, still.sfRef);
    EXPECT_GT(clip.streamPos, 0.9);
    EXPECT_LT(clip.streamPos, 4.0);
    EXPECT_FALSE(BackgroundModified(page));
    // Nothing stays selected in the palette.
    PaletteEntryArray entries;
    root.GetPalette().GetPaletteEntry().GetEntriesArray(entries);
    for (auto it = entries.TreeBegin(); !(it == entries.TreeEnd()); ++it)
        EXPECT_FALSE(PaletteEntryEditor(*it).GetIsSelected());

    PGCEditor movie = root.AppendPGC();
    movie.SetDomainType(4);
    EXPECT_EQ(filespectest::RaisedBy(
                  [&] { SetMenuBackgroundFromMedia(movie, FileSpec(File("back.bmp")), FileSpec(), false); }),
              "KV_X DVer -37003");
}

TEST_F(StyleDiscTest, TheDropShadowSwitchReachesBothCompositors) {
    TesmarCompositor::CompositorMgr* manager = TesmarCompositor::CompositorMgr::Instance();
    ASSERT_NE(manager, nullptr);
    SetStyleDropShadow(false);
    EXPECT_FALSE(manager->GetPreviewCompositor()->GetDropShadowSwitch());
    EXPECT_FALSE(manager->GetBuildCompositor()->GetDropShadowSwitch());
    SetStyleDropShadow(true);
    EXPECT_TRUE(manager->GetPreviewCompositor()->GetDropShadowSwitch());
    EXPECT_TRUE(manager->GetBuildCompositor()->GetDropShadowSwitch());
}

// A movie linked without a caption is named after its file; a caption given is kept. The button's
// thumbnail comes from the movie.
TEST_F(StyleDiscTest, LinkedMoviesAreCaptionedAfterTheirFiles) {
    PGCEditor holiday = Movie("holiday.mpg", "1");
    PGCEditor beach = Movie("beach.mpg", "1");
    if (HasFailure()) return;
    PGCEditor page = StylePage();
    PGCEditor linked;
    LinkMovieToStyleMenu(root, linked, holiday.GetName(), page.GetName(), u"");
    EXPECT_TRUE(linked.IsSameNode(page));
    LinkMovieToStyleMenu(root, linked, beach.GetName(), page.GetName(), u"Seaside");
    EXPECT_EQ(CountStyleButtons(page, false), 2u);
    EXPECT_EQ(GetStyleButtonName(page, 1, false), u"holiday");
    EXPECT_EQ(GetStyleButtonName(page, 2, false), u"Seaside");
    EntryPointEditor none;
    EXPECT_EQ(FindMovieButton(page, beach, none), 2u);
}

// The whole road: a style set installed as a template project (tree text) under styles\NTSC, its style
// chosen for the project, a background picture, four movies linked, one deleted and one trimmed; the
// built disc starts in the style menu, whose buttons libdvdnav follows to three different titles, which
// lsdvd lists with the lengths of their movies; its picture shows, the right way up, the title, the
// captions and each button's thumbnail of its movie.
TEST_F(StyleDiscTest, AStyleFromAnInstalledSetBuildsADiscWhoseMenuReachesEveryMovie) {
    // The build's temporary folder (in the system temporary folder) goes with the test's folder.
    const outsidetool::TemporaryRoot systemTemp(Host() / "tmproot");
    InstallStyleSet();
    if (HasFailure()) return;
    auto session = std::make_unique<DR_UTILITIES::DR>();
    session->rootEditor = std::make_unique<DREditor>(root);
    ASSERT_TRUE(StyleSets::ListStyleSets(session->style, "T:\\styles"));
    ASSERT_TRUE(StyleSets::SelectStyleSet(*session, drstringtext::Narrow("Basic")));
    ASSERT_TRUE(StyleSets::SelectStyle(*session, drstringtext::Narrow("Classic")));
    PGCEditor menu = *session->currentMenu;
    ASSERT_TRUE(menu.IsValid());
    ASSERT_TRUE(menu.IsMenu());

    Ffmpeg("-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 1 -threads 1 -c:v mpeg2video -slices 1 "
           "-bitexact -f mpeg2video back.m2v");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"one.mpg", "3"}, {"extra.mpg", "1"}, {"two.mpg", "2"}, {"three.mpg", "2"}};
    std::vector<PGCEditor> movies;
    for (const auto& [name, seconds] : files) movies.push_back(Movie(name, seconds));
    if (HasFailure()) return;
    SetStyleMenuBackground(menu, FileSpec(File("back.m2v")), FileSpec(), false);
    for (PGCEditor& movie : movies) {
        PGCEditor linked;
        LinkMovieToStyleMenu(root, linked, movie.GetName(), menu.GetName(), u"");
    }
    // A title lays the chain out again and removes what no command reaches: the movies are linked.
    SetStyleMenuTitle(menu, u"Holiday");
    ASSERT_EQ(CountStyleButtons(menu, false), 4u);
    // The second movie is deleted again: its button goes from the disc, and the menu's style
    // buttons are still there to work on.
    PGCEditor second;
    GetMovieAt(root, 1, second);
    ASSERT_TRUE(second.IsSameNode(movies[1]));
    PGCDeletion::DeleteMovie(root, 1);
    movies.erase(movies.begin() + 1);
    EXPECT_EQ(GetStyleButtonName(menu, 1, false), u"one");
    // The first movie keeps 1.2 s from 0.6 s: two of its 18-picture groups.
    ASSERT_TRUE(TrimStyleMovie(movies[0], 0.6, 1.2));

    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    const std::filesystem::path disc = Host() / "out" / "DISC";
    ASSERT_TRUE(std::filesystem::is_directory(disc / "VIDEO_TS"));

    // From the start each time: the menu the disc starts in, button k activated, the title it plays.
    std::vector<int32_t> reached;
    int32_t buttons = 0;
    for (int32_t k = 1; k <= 3; ++k) {
        bool activated = false;
        int32_t title = 0;
        const std::string played =
            dvdnavplay::Run(disc, 200000, [&](dvdnav_t* nav, int event, const uint8_t*) {
                if (event == DVDNAV_STOP) return true;
                if (event != DVDNAV_NAV_PACKET) return false;
                if (!activated && dvdnavplay::InMenu(nav) && dvdnavplay::ButtonCount(nav) > 0) {
                    buttons = dvdnavplay::ButtonCount(nav);
                    EXPECT_TRUE(dvdnavplay::ActivateButton(nav, k)) << k;
                    activated = true;
                    return false;
                }
                if (activated && !dvdnavplay::InMenu(nav) && dvdnavplay::CurrentTitle(nav) != 0) {
                    title = dvdnavplay::CurrentTitle(nav);
                    return true;
                }
                return false;
            });
        EXPECT_EQ(played, "") << k;
        reached.push_back(title);
    }
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(std::set<int32_t>(reached.begin(), reached.end()).size(), 3u);
    EXPECT_EQ(std::count(reached.begin(), reached.end(), 0), 0);

    // The viewer sees the background clip's frame behind the buttons: of the title set's menu
    // pictures, the one nearest ffmpeg's decode of that frame is close to it in luma (the buttons'
    // thumbnails, captions and shadows and the still's coding cost a few dB; a blank menu scores near
    // 5).
    const double at = Background(menu).streamPos;
    Ffmpeg("-threads 1 -i back.m2v -vf \"select=eq(n\\," +
           std::to_string(std::lround(at * 30000.0 / 1001.0)) + ")\" -frames:v 1 -pix_fmt gray back.pgm");
    int psnrStatus = -1;
    const std::string psnr = outsidetool::Run(
        "ffmpeg -nostdin -v error -threads 1 -i '" + (disc / "VIDEO_TS" / "VTS_01_0.VOB").string() +
            "' -i '" + HostOf(File("back.pgm")) +
            "' -lavfi \"[0:v]format=gray[m];[m][1:v]psnr=stats_file=-\" -f null - 2>&1",
        &psnrStatus);
    ASSERT_EQ(psnrStatus, 0) << psnr;
    double best = 0.0;
    for (size_t found = psnr.find("psnr_y:"); found != std::string::npos;
         found = psnr.find("psnr_y:", found + 1))
        best = std::max(best, std::strtod(psnr.c_str() + found + 7, nullptr));
    EXPECT_GT(best, 15.0) << psnr;

    // What the layers put on that picture, judged against ffmpeg's own pictures: the menu picture the
    // right way up (the background's top band, where testsrc2 prints its clock, is where it was),
    // the title and the captions in white over the background, and each chapter button showing its
    // movie's picture scaled into the button. Pixel windows come from the items' bounds on a 720 x 480
    // frame.
    constexpr int32_t W = 720, H = 480;
    const size_t plane = size_t(W) * H;
    const std::string vob = "-i '" + (disc / "VIDEO_TS" / "VTS_01_0.VOB").string() + "'";
    const std::pair<std::string, std::string> menuPlanes = DecodedGrayAndRgb(vob, "");
    const std::string& menuGray = menuPlanes.first;
    const std::string& menuRgb = menuPlanes.second;
    const std::string backInput = "-i '" + HostOf(File("back.m2v")) + "'";
    const std::string backFilter =
        "select=eq(n\\," + std::to_string(std::lround(at * 30000.0 / 1001.0)) + ")";
    const std::pair<std::string, std::string> backPlanes = DecodedGrayAndRgb(backInput, backFilter);
    const std::string backGray = backPlanes.first.substr(0, plane);
    const std::string backRgb = backPlanes.second.substr(0, 3 * plane);
    ASSERT_EQ(backGray.size(), plane);
    ASSERT_EQ(backRgb.size(), 3 * plane);
    ASSERT_GE(menuGray.size(), plane);
    ASSERT_EQ(menuRgb.size(), 3 * menuGray.size());
    // The menu still is the decoded picture nearest the background.
    size_t still = 0;
    double nearest = -1.0;
    for (size_t n = 0; n < menuGray.size() / plane; ++n) {
        const double score = WindowPsnr(reinterpret_cast<const uint8_t*>(menuGray.data()) + n * plane, W,
                                        reinterpret_cast<const uint8_t*>(backGray.data()), W, W, H);
        if (score > nearest) nearest = score, still = n;
    }
    const auto* menuY = reinterpret_cast<const uint8_t*>(menuGray.data()) + still * plane;
    const auto* menuC = reinterpret_cast<const uint8_t*>(menuRgb.data()) + still * 3 * plane;
    const auto* backY = reinterpret_cast<const uint8_t*>(backGray.data());
    const auto* backC = reinterpret_cast<const uint8_t*>(backRgb.data());
    EXPECT_GT(WindowPsnr(menuY, W, backY, W, W, 40), 25.0) << "the menu picture is upside down";

    MenuCore::MenuEditor shown = styletemplate::MenuOf(menu);
    const auto window = [&](const std::string& name) {
        const DoubleRect bounds = shown.GetMenuItems().FindByName(name).GetBounds();
        const int32_t left = std::clamp(int32_t(std::lround(bounds.x * W)), 0, W - 1);
        const int32_t top = std::clamp(int32_t(std::lround(bounds.y * H)), 0, H - 1);
        return PixelRect{left, top, std::clamp(int32_t(std::lround(bounds.width * W)), 1, W - left),
                         std::clamp(int32_t(std::lround(bounds.height * H)), 1, H - top)};
    };
    const auto white = [](const uint8_t* p) { return p[0] >= 200 && p[1] >= 200 && p[2] >= 200; };
    for (const std::string caption : {"T", "C1T", "C3T", "C4T"}) {
        const PixelRect r = window(caption);
        int32_t written = 0;
        for (int32_t y = r.top; y < r.top + r.height; ++y)
            for (int32_t x = r.left; x < r.left + r.width; ++x) {
                const size_t at3 = 3 * (size_t(y) * W + size_t(x));
                if (white(menuC + at3) && !white(backC + at3)) ++written;
            }
        EXPECT_GT(written, r.width * r.height / 100) << caption << ": no caption text in its item";
    }
    const std::vector<std::pair<std::string, std::string>> thumbnails = {
        {"C1J", "one.mpg"}, {"C3J", "two.mpg"}, {"C4J", "three.mpg"}};
    for (const auto& [name, file] : thumbnails) {
        const PixelRect r = window(name);
        MenuCore::ThumbLayerEditor thumb;
        shown.GetMenuItems().FindByName(name).GetThumbLayer(thumb);
        const std::string picture = DecodedPictures(
            "-ss " + std::to_string(thumb.GetStreamPos()) + " -i '" + HostOf(File(file)) + "' -frames:v 1",
            "scale=" + std::to_string(r.width) + ":" + std::to_string(r.height), "gray");
        ASSERT_EQ(picture.size(), size_t(r.width) * r.height) << name;
        const size_t first = size_t(r.top) * W + size_t(r.left);
        const double toMovie = WindowPsnr(menuY + first, W, reinterpret_cast<const uint8_t*>(picture.data()),
                                          size_t(r.width), r.width, r.height);
        const double toBackground = WindowPsnr(menuY + first, W, backY + first, W, r.width, r.height);
        EXPECT_GT(toMovie, 15.0) << name << " does not show " << file;
        EXPECT_GT(toMovie, toBackground + 3.0) << name << " shows the background, not " << file;
    }

    // lsdvd: the titles the buttons reach last as long as their movies (the first one trimmed).
    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
    int status = -1;
    const std::string xml = outsidetool::Run("lsdvd -Ox '" + disc.string() + "' 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << xml;
    const std::vector<double> lengths = {1.2, 2.0, 2.0};
    for (size_t m = 0; m < reached.size(); ++m) {
        const std::string track = "<ix>" + std::to_string(reached[m]) + "</ix>";
        const size_t at = xml.find(track);
        ASSERT_NE(at, std::string::npos) << xml;
        const size_t length = xml.find("<length>", at);
        ASSERT_NE(length, std::string::npos) << xml;
        EXPECT_NEAR(std::strtod(xml.c_str() + length + 8, nullptr), lengths[m], 0.1) << m << "\n" << xml;
    }
}

} // namespace style_disc_test
