// Engine start-up and shut-down: the transcoder chosen by name, the preferred decoders read, the
// decoder factories and the compositor manager made and released, and QuickTime started and stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/model/BuildHooks.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/engine/EngineStartup.h"
#include "dvd/session/engine/TranscoderRegistryView.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/transcode/pipes/EncoderPlugin.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/transcode/tests/DshowTestSupport.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "outside/quicktime/Startup.h"
#include "outside/win32/Registry.h"

namespace {

using TesmarCompositor::CompositorMgr;

class EngineStartup : public dshowtest::GraphDrive {
protected:
    void SetUp() override {
        GraphDrive::SetUp();
        qt::SetStartFailsForTesting(false, false);
        qt::ResetStartLogForTesting();
    }
    void TearDown() override {
        (void)DREngine::Deinitialize();
        qt::SetStartFailsForTesting(false, false);
        GraphDrive::TearDown();
    }
    // Copies a plug-in module into the host program's TranscoderPlugins folder (loaded in name order).
    void Put(const char* module, const std::string& name) const {
        const std::filesystem::path folder = Host() / "app" / "TranscoderPlugins";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(module, folder / name);
    }
    static std::string Current() {
        EncoderPlugin* current = GetCurrentTranscoder();
        return current != nullptr ? current->GetName() : "(none)";
    }
};

// The first preferred name present wins, whatever the folder order; a name differing only in letter
// case is not the preferred one; with none present the registry's first plug-in stays current.
TEST_F(EngineStartup, PreferredTranscoderIsChosenByExactName) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> modules;
        const char* current;
    } rows[] = {
        {"Ligos before Tesmar",
         {{PLUGIN_FAKE_GOOD, "a_good.dll"},
          {PLUGIN_FAKE_TESMAR, "b_tesmar.dll"},
          {PLUGIN_FAKE_LIGOS, "c_ligos.dll"}},
         "LigosTranscoder"},
        {"ViveZudadev first",
         {{PLUGIN_FAKE_TESMAR, "a_tesmar.dll"},
          {PLUGIN_FAKE_LIGOS, "b_ligos.dll"},
          {PLUGIN_FAKE_VIVEZUDADEV, "c_vive.dll"}},
         "ViveZudadevTranscoder"},
        {"letter case differs",
         {{PLUGIN_FAKE_VIVEZUDADEV_CASE, "a_vivecase.dll"}, {PLUGIN_FAKE_TESMAR, "b_tesmar.dll"}},
         "TesmarTranscoder"},
        {"only the case variant",
         {{PLUGIN_FAKE_VIVEZUDADEV_CASE, "a_vivecase.dll"}},
         "vivezudadevTranscoder"},
        {"none preferred", {{PLUGIN_FAKE_GOOD, "a_good.dll"}}, "good"},
        {"no plug-in at all", {}, "(none)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(Host() / "app" / "TranscoderPlugins");
        for (const auto& [module, name] : row.modules) Put(module, name);
        ASSERT_EQ(DREngine::Initialize(), 0);
        EXPECT_EQ(Current(), row.current);
        ASSERT_EQ(DREngine::Deinitialize(), 0);
        EXPECT_EQ(GetCurrentTranscoder(), nullptr);
    }
}

TEST_F(EngineStartup, RegistryViewFindsAndRaises) {
    Put(PLUGIN_FAKE_GOOD, "a_good.dll");
    Put(PLUGIN_FAKE_LIGOS, "b_ligos.dll");
    ASSERT_EQ(TranscoderRegistry::Initialize(), 0);
    EXPECT_EQ(TranscoderRegistry::GetCount(), 2);
    EXPECT_EQ(TranscoderRegistry::FindTranscoderByName("LigosTranscoder"), 1);
    EXPECT_EQ(TranscoderRegistry::FindTranscoderByName("ligostranscoder"), 2);
    EXPECT_EQ(TranscoderRegistry::FindTranscoderByName("Ligos"), 2);
    EXPECT_EQ(pipestest::Raised([] { (void)TranscoderRegistry::Entry(2).GetName(); }), "KV_X DVer -108");
    EXPECT_EQ(pipestest::Raised([] { TranscoderRegistry::Entry(-1).Select(); }), "KV_X DVer -108");
    EXPECT_EQ(TranscoderRegistry::Shutdown(), 0);
    EXPECT_EQ(TranscoderRegistry::Shutdown(), 0);
    // Without a registry every query is the registry's error 1.
    EXPECT_EQ(pipestest::Raised([] { (void)TranscoderRegistry::GetCount(); }), "KV_X DVer 1");
    EXPECT_EQ(pipestest::Raised([] { (void)TranscoderRegistry::SelectPreferredTranscoder(); }),
              "KV_X DVer 1");
}

TEST_F(EngineStartup, ServicesAreMadeAndReleased) {
    win32::HKey key = nullptr;
    ASSERT_EQ(
        win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Tesmar\\Dravel\\PreferredDecoders", &key),
        0u);
    const uint8_t tesmar[4] = {2, 0, 0, 0};
    ASSERT_EQ(win32::RegSetValueExA(key, "PrefAudioDecoder", 0, win32::kRegDword, tesmar, 4), 0u);
    win32::RegCloseKey(key);
    *GetPreferredDecoderSettings() = {DecoderChoice::Ligos, DecoderChoice::Ligos, DecoderChoice::Ligos, true};
    int handle = 0;
    SetDecoderInstance(&handle);

    ASSERT_EQ(DREngine::Initialize(), 0);
    const PreferredDecoderSettings& settings = *GetPreferredDecoderSettings();
    EXPECT_EQ(settings.videoDecoder, DecoderChoice::Automatic);
    EXPECT_EQ(settings.audioDecoder, DecoderChoice::Tesmar);
    EXPECT_EQ(settings.splitter, DecoderChoice::Automatic);
    EXPECT_FALSE(settings.required);
    const auto& factories = DecoderFactories();
    ASSERT_EQ(factories.size(), 2u);
    EXPECT_NE(dynamic_cast<QTDecoderFactory*>(factories[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<DSDecoderFactory*>(factories[1].get()), nullptr);
    EXPECT_EQ(DecoderInstance(), nullptr);
    EXPECT_EQ(qt::QTMLStartsForTesting(), 1);
    CompositorMgr* manager = CompositorMgr::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->GetRegistry().GetCurrentBot(), nullptr);
    EXPECT_TRUE(manager->GetPreviewCompositor()->GetDropShadowSwitch());
    EXPECT_TRUE(manager->GetBuildCompositor()->GetDropShadowSwitch());
    EXPECT_EQ(manager->GetCompositorCount(), 2u);

    // A second start replaces the manager and registers the factories once more.
    ASSERT_EQ(DREngine::Initialize(), 0);
    ASSERT_NE(CompositorMgr::Instance(), nullptr);
    EXPECT_EQ(CompositorMgr::Instance()->GetCompositorCount(), 2u);
    EXPECT_EQ(DecoderFactories().size(), 4u);

    // Shut-down without any device operation.
    EXPECT_EQ(DREngine::Deinitialize(), 0);
    EXPECT_EQ(CompositorMgr::Instance(), nullptr);
    EXPECT_TRUE(DecoderFactories().empty());
    EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
    EXPECT_EQ(qt::MoviesEntriesForTesting(), 0);
    EXPECT_EQ(DREngine::Deinitialize(), 0);
}

TEST_F(EngineStartup, WithoutQuickTimeOnlyDirectShowDecodes) {
    qt::SetStartFailsForTesting(true, false);
    ASSERT_EQ(DREngine::Initialize(), 0);
    ASSERT_EQ(DecoderFactories().size(), 1u);
    EXPECT_NE(dynamic_cast<DSDecoderFactory*>(DecoderFactories()[0].get()), nullptr);
    EXPECT_NE(CompositorMgr::Instance(), nullptr);
}

TEST_F(EngineStartup, QuickTimePair) {
    const struct {
        bool qtmlFails;
        bool moviesFail;
        int32_t result;
        std::vector<std::string> log;
    } rows[] = {
        {false, false, 0, {"InitializeQTML", "EnterMovies"}},
        // No QuickTime: its load error, and the Movie Toolbox is not entered.
        {true, false, -2093, {"InitializeQTML"}},
        {false, true, -2093, {"InitializeQTML", "EnterMovies"}},
    };
    for (const auto& row : rows) {
        qt::SetStartFailsForTesting(row.qtmlFails, row.moviesFail);
        qt::ResetStartLogForTesting();
        EXPECT_EQ(DREngine::QTInitialize(), row.result);
        EXPECT_EQ(qt::StartLogForTesting(), row.log);
        EXPECT_EQ(DREngine::QTDeinitialize(), 0);
        EXPECT_EQ(qt::QTMLStartsForTesting(), 0);
        EXPECT_EQ(qt::MoviesEntriesForTesting(), 0);
    }
    qt::SetStartFailsForTesting(false, false);
    qt::ResetStartLogForTesting();
    ASSERT_EQ(DREngine::QTInitialize(), 0);
    EXPECT_EQ(qt::MoviesEntriesForTesting(), 1);
    EXPECT_EQ(DREngine::QTDeinitialize(), 0);
    EXPECT_EQ(qt::StartLogForTesting(),
              (std::vector<std::string>{"InitializeQTML", "EnterMovies", "ExitMovies", "TerminateQTML"}));
}

// Start-up installs what only a host program did before: the file systems, the build sweeps' stream
// loader and program-chain placement, the conversion of older projects, and the releases the
// project files call.
TEST_F(EngineStartup, StartUpInstallsTheEngineHooks) {
    const BuildHooks previousBuild = InstallBuildHooks(BuildHooks{});
    const SessionHooks previousSession = InstallSessionHooks(SessionHooks{});
    Put(PLUGIN_FAKE_GOOD, "a_good.dll");
    ASSERT_EQ(DREngine::Initialize(), 0);

    // A title set with menus only gets a title program chain (no 'KVer' 1 for a missing placement).
    NodePtr tree =
        roottest::ParseTree("DR = { PGC = [ Pb = { domain = \"VTSM\"; vtsIDReference = \"B\" } ];\n"
                            "  VTS = [ B = { VTSM = { VTSM_LU = [ N0 = { LCD = 1; LU_PGCI_SRP = [ n = { "
                            "bpIDReference = \"Pb\" } ] } "
                            "] };\n"
                            "          TitleStreamAttributes = { Audio = { streamCount = 1 } } } ] }");
    ASSERT_TRUE(tree);
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    root.BindSchema(10);
    EXPECT_NO_THROW(PrepareNavigationForBuild(root));
    EXPECT_EQ(root.GetVTSByName("B").GetTitleCount(), 1u);

    // The sweeps read a stream's video through the session-file manager: a 16:9 PAL stream gives
    // PAL and 16:9, not the NTSC 4:3 an empty loader falls back to.
    MakeHostFile("proj/readme.txt", "project folder");
    NodePtr titled = roottest::ParseTree(
        "DR = { PGC = [ Psrc = { domain = \"VTS\"; vtsIDReference = \"V\"; track = [ Vtrk = { trackType = "
        "\"VIDEO\"; Stream = [ Aseg = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 5.0; streamRef = { "
        "SFRef = \"Asf\"; StreamID = 4 } } ] } ] } ];\n"
        "  VTS = [ V = { VTS_PGCI_SRP = [ s1 = { bpIDReference = \"Psrc\" } ] } ] }");
    ASSERT_TRUE(titled);
    DREditor project(titled->AsMultiNode(), AVUndoAccessor());
    project.BindSchema(10);
    project.SetProjectFile(FileSpec("T:\\proj\\p.dvp"));
    {
        SFEditor entry = project.GetSessionFilesSet().FindOrAdd("Asf");
        Stream::StreamFileEditor file;
        entry.AddStreamFile(4, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        info.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10003)); // MPEG map
        info.SetTVSystem(static_cast<eVideoFormatType>(1));                      // PAL
        info.SetAspectRatio(static_cast<eAspectRatioType>(2));                   // 16:9
    }
    PGCEditor source = project.GetPGCByName("Psrc");
    bool isNTSC = true;
    bool not16x9 = true;
    EXPECT_TRUE(PGCStreamInfo::GetPGCVideoAttributes(source, isNTSC, not16x9));
    EXPECT_FALSE(isNTSC);
    EXPECT_FALSE(not16x9);

    // The stream loader is the session-file manager's: an entry the project lacks is its error.
    ASSERT_TRUE(GetBuildHooks().loadStreamVideo);
    try {
        (void)GetBuildHooks().loadStreamVideo(root, "absent", 4);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), FourCharCode("DVer"));
        EXPECT_EQ(error.GetError(), -19803);
    }

    // The compositor's frames come from the engine's retrieval: a stream the project lacks is the
    // session layer's error, not the -47001 of a seam with nothing installed.
    WinPIPixmap frame(0, 0, 32);
    try {
        DREditorMacros::RetrieveFrame(project, "absent", 4, 0.0, &frame);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -19803);
    }
    DREditorMacros::InstallStreamFrameRetrieval(nullptr);

    // Older project files are converted on open, not refused: a version-9 file opens as version 12
    // with its older fade names renamed.
    MakeHostFile("proj/old.dr", "DR = { VersionNumber = 9; Fades = { f = { x = 1 } }; PGC = [ S = { domain = "
                                "\"VTS\"; slideshow = { isSlideshow = true; transition = { fadeReference = "
                                "\"DefaultCrossfade\" } } } ] }\n");
    NodePtr opened(new AVTree(InternName("DR")));
    ProjectFile::Open(*opened->AsMultiNode(), FileSpec("T:\\proj\\old.dr"), FileSpec(), AVUndoAccessor());
    DREditor converted(opened->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(converted.GetVersionNumber(), 12u);
    const auto fade = opened->AsMultiNode()->FindConstPath("PGC/S/slideshow/transition/fadeReference");
    ASSERT_TRUE(fade.IsValid());
    EXPECT_EQ(fade->GetString(), "a_CrossFade");

    // The release of the engine services takes the decoder factories (QuickTime stops once) and the
    // transcoder registry; a second release finds nothing left.
    ASSERT_NE(GetCurrentTranscoder(), nullptr);
    ASSERT_FALSE(DecoderFactories().empty());
    qt::ResetStartLogForTesting();
    ReleaseEngineServices();
    ReleaseEngineServices();
    EXPECT_TRUE(DecoderFactories().empty());
    EXPECT_EQ(GetCurrentTranscoder(), nullptr);
    int32_t count = 0;
    EXPECT_EQ(GetTranscoderCount(&count), 1) << "the registry is gone";
    const std::vector<std::string> log = qt::StartLogForTesting();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("TerminateQTML")), 1) << log.size();

    (void)InstallBuildHooks(previousBuild);
    (void)InstallSessionHooks(previousSession);
}

} // namespace
