// Menus compiled for a build: a still menu made from a BMP, with buttons, turned into its still,
// subpicture and highlight streams for DVD, SVCD and VCD, judged by ffprobe; the chains' user
// operations, the order menus are compiled in, and the pass over a project without menus.
#include "dvd/operations/engine/MenuBuildSteps.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/operations/engine/DefaultVCDMenu.h"
#include "dvd/operations/engine/MenuButtons.h"
#include "dvd/operations/engine/MenuCompiler.h"
#include "dvd/operations/engine/MenuFromMedia.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/SubpictureStreams.h"
#include "dvd/transcode/MPEGStillEncoder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace menu_compile_test {

// Each test builds a small project in memory, runs the menu compile step over it and reads the
// results back from the menu's session file. MakeMenu imports a generated picture, makes a chain
// from it and adds buttons; MenuOf and SessionOf then lead from the chain to its menu and to the
// session that holds the compiled streams. Video is measured by an outside reader through Picture,
// while highlights and links are read through the project's own editors. The last test needs no
// menu and drives the still encoder directly. NTSC and the palette entries have to be set before a
// menu is made.
class MenuCompileTest : public decoderproject::DecoderSetProjectTest {
protected:
    void SetUp() override {
        DecoderSetProjectTest::SetUp();
        // The compositor manager is created after the base fixture and released before it in
        // TearDown, so it lives strictly inside the project's lifetime.
        manager_ = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager_->Initialize();
        root.GetOverview().SetIsNTSC(true);
        root.GetGlobalPaletteArray().SetNewProjectEntries();
    }
    void TearDown() override {
        manager_.reset();
        DecoderSetProjectTest::TearDown();
    }
    // A menu chain over the picture `name` (ffmpeg's test pattern as a BMP) with `buttons` highlight
    // buttons of 64 x 48 in a row from (64, 96), each linking to the menu itself.
    PGCEditor MakeMenu(const std::string& name, uint32_t buttons) {
        FfmpegOnce("-f lavfi -i testsrc2=size=720x480 -frames:v 1 -threads 1", name);
        std::vector<SFEditor> imported;
        CWinDecoders decoders;
        SourceMediaImporter importer(decoders);
        ImportMediaFile(root, FileSpec(File(name)), FileSpec(), importer, clipTickler, imported);
        // An EXPECT, because gtest's ASSERT macros only work in functions returning void. On
        // failure the chain comes back invalid, so callers check HasFailure or IsValid before they
        // use it.
        EXPECT_EQ(imported.size(), 1u);
        PGCEditor pgc;
        if (imported.size() != 1) return pgc;
        // The palette entry names a stream by session name and unique ID, so the imported session
        // is opened first to read the ID of its stream at index 0.
        BasicSessionFileMgr mgr(imported[0]);
        DVDStream still;
        mgr.OpenStreamByIndex(0, still);
        PaletteEntryEditor entry;
        root.GetPalette().GetPaletteEntry().AddStreamEntry(entry, imported[0].GetName(),
                                                           int32_t(still.GetUniqueID()));
        std::vector<PaletteEntryEditor> entries{entry};
        CreateMenuFromMedia(root, 0, FileSpec(), Tickler(), entries, pgc);
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        // The rectangles are left, top, width, height. With three buttons the left edges are 64,
        // 160 and 256, which leaves 32 pixels between neighbours.
        for (uint32_t i = 0; i < buttons; ++i)
            AddHighlightButton(root, menu, pgc, PixelRect{64 + int32_t(i) * 96, 96, 64, 48});
        return pgc;
    }
    static MenuCore::MenuEditor MenuOf(PGCEditor& pgc) {
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        return menu;
    }
    // The menu's parent editor is the session file that stores it. The cast is to a reference, so
    // a parent of another type throws std::bad_cast instead of giving a null.
    static SFEditor SessionOf(MenuCore::MenuEditor& menu) {
        return dynamic_cast<const SFEditor&>(menu.GetParentEditor());
    }
    // ffprobe's codec, width, height and count of decoded pictures of the file's first video
    // stream, blank-separated.
    std::string Picture(const FileSpec& file) {
        EXPECT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
        // Counting frames makes ffprobe decode the stream, so the last field is the number of
        // pictures really decoded. A DVD still prints "mpeg2video,720,480,1" and a newline, which
        // the two loops below turn into "mpeg2video 720 480 1".
        std::string text =
            outsidetool::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                             "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                             HostOf(file.GetPath()) + "'");
        for (char& c : text)
            if (c == ',') c = ' ';
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    std::unique_ptr<TesmarCompositor::CompositorMgr> manager_;
};

TEST_F(MenuCompileTest, StillSubpictureAndHighlightsByProjectType) {
    // One row per project type: the expected codec and size of the still, the size its file must
    // stay under, and whether a second still is expected as well.
    const struct {
        uint32_t type;
        const char* still;
        uint64_t limit;
        bool second;
    } rows[] = {
        {0, "mpeg2video 720 480", kMenuStillLimit, false},
        {1, "mpeg2video 704 480", kMenuStillLimit, false},
        {2, "mpeg1video 352 240", kVCDMenuStillLimit, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        // Loading replaces the project prepared in SetUp, so the folder, NTSC flag and palette
        // entries are set again for each row. The project type is set before the menu is made.
        LoadProject("DR = { }");
        root.SetProjectFolder(FileSpec(Folder()));
        root.GetOverview().SetIsNTSC(true);
        root.GetGlobalPaletteArray().SetNewProjectEntries();
        root.SetProjectType(static_cast<eProjectType>(row.type));
        PGCEditor pgc = MakeMenu("bg" + std::to_string(row.type) + ".bmp", 3);
        // HasFailure also sees failed expectations of earlier rows, so a failure in row 0 ends the
        // test here in row 1 instead of going on with the remaining types.
        if (HasFailure()) return;
        CompileProjectMenus(root, Tickler());

        // The chain editor was obtained before the compile and still shows its result, because
        // editors refer to the project tree.
        for (uint32_t operation : {6u, 7u, 8u, 9u, 19u}) EXPECT_TRUE(pgc.GetUOP(operation)) << operation;
        MenuCore::MenuEditor menu = MenuOf(pgc);
        SFEditor session = SessionOf(menu);
        BasicSessionFileMgr mgr(session);
        // The shared part of the stream names: the chain's name, an underscore, then the session's
        // name.
        const std::string tail = pgc.GetName() + "_" + session.GetName();

        // OpenStream selects the stream that GetStream then returns, so every check below opens
        // its own stream first.
        mgr.OpenStream(kMenuVideoStreamID);
        DVDStream still = mgr.GetStream();
        EXPECT_EQ(still.GetName(), "Video_" + tail + ".mpg");
        const FileSpec stillFile = still.GetDataFileSpec(0);
        EXPECT_EQ(stillFile.GetParent().GetName(), "Menus");
        EXPECT_LT(stillFile.GetSize(), row.limit);
        // The trailing 1 is the picture count: the file must hold exactly one decoded picture.
        EXPECT_EQ(Picture(stillFile), std::string(row.still) + " 1");

        mgr.OpenStream(kMenuHighlightStreamID);
        auto* params = dynamic_cast<Stream::HLIParamsEditor*>(&mgr.GetStream().GetEncoderParams());
        // An ASSERT, since the next lines go through the pointer; the cast gives null if the
        // stream carries another kind of encoder parameters.
        ASSERT_NE(params, nullptr);
        Stream::HLIEditor hli;
        params->GetHLI(hli);
        EXPECT_EQ(hli.GetButtonCount(), 3u);
        EXPECT_EQ(hli.GetButton(2, 1).GetLeft(), 160u);
        EXPECT_EQ(hli.GetButton(2, 1).GetBottom(), 144u);
        // The chain's highlight segment carries the actions separately from the rectangles, and
        // must have one for each button.
        ButtonActionArray actions = pgc.GetHiliteTrack().GetFirstSegment().GetButtonsArray();
        EXPECT_EQ(actions.GetCount(), 3u);

        // The overlay of a DVD: invisible buttons leave every pixel at index 0. (The build compositor
        // draws no subpicture layer for a CD project.)
        mgr.OpenStream(kMenuSubpictureStreamID);
        DVDStream spu = mgr.GetStream();
        // Eight bits a pixel, so the decoded overlay holds palette indexes, which GetPixelIndex
        // reads back.
        WinPIPixmap decoded(720, -480, 8);
        auto* spuObject = dynamic_cast<SPUStream*>(spu.Get());
        ASSERT_NE(spuObject, nullptr);
        spuObject->DecodeToPixmap(&decoded);
        uint32_t nonZero = 0;
        {
            // The lock keeps the pixels accessible during the count and is released at the end of
            // this block.
            PixLock held(&decoded);
            for (int32_t y = 0; y < 476; ++y)
                for (int32_t x = 0; x < 720; ++x)
                    nonZero += decoded.GetPixelIndex(uint16_t(y), uint16_t(x)) != 0;
        }
        if (row.type == 0) {
            EXPECT_EQ(nonZero, 0u);
        }

        // Checked in both directions: the second still must exist for type 2 and must be absent
        // for types 0 and 1.
        const bool hasSecond = mgr.GetSession().HasStream(kMenuSecondVideoStreamID);
        EXPECT_EQ(hasSecond, row.second);
        if (row.second) {
            mgr.OpenStream(kMenuSecondVideoStreamID);
            DVDStream second = mgr.GetStream();
            EXPECT_EQ(second.GetName(), "Video_2nd" + tail + ".mpg");
            EXPECT_EQ(Picture(second.GetDataFileSpec(0)), "mpeg1video 704 480 1");
            // Having the stream in the session is not enough. The chain needs a further track
            // whose segment refers to the second still by session name and stream ID.
            TrackEditor track = pgc.GetTrackOfType(1, 1);
            ASSERT_TRUE(track.IsValid());
            SegmentEditor segment = track.GetFirstSegment();
            EXPECT_EQ(segment.GetStreamName(), "MenuStill2nd");
            EXPECT_EQ(segment.GetStreamRef().GetStreamID(), kMenuSecondVideoStreamID);
            EXPECT_EQ(segment.GetStreamRef().GetSFRef(), session.GetName());
            EXPECT_EQ(uint32_t(segment.GetStreamClassType()), 0x20009u);
        }
    }
}

TEST_F(MenuCompileTest, ChainsSharingAMenuCompileItOnceForTheLastAndAProjectWithoutMenusIsLeftAlone) {
    // With no chains in the project the pass must return without adding one.
    CompileProjectMenus(root, Tickler());
    EXPECT_EQ(root.GetPGCArray().GetCount(), 0u);

    PGCEditor first = MakeMenu("one.bmp", 2);
    if (HasFailure()) return;
    // A second chain playing the same menu session: the menu's streams are named after it.
    PGCEditor second;
    root.AddPGC(second);
    // The second chain takes over the first one's tree, including its reference to the menu
    // session, so two chains now lead to one set of streams.
    second.AssignTree(first.GetNode());
    MenuCore::MenuEditor menu = MenuOf(first);
    CompileProjectMenus(root, Tickler());
    BasicSessionFileMgr mgr(SessionOf(menu));
    mgr.OpenStream(kMenuVideoStreamID);
    // The second chain comes later in the project, and its name is the one in the stream's name.
    EXPECT_EQ(mgr.GetStream().GetName(),
              "Video_" + second.GetName() + "_" + SessionOf(menu).GetName() + ".mpg");
    // The streams are made once, but the user operations are set on both chains.
    EXPECT_TRUE(second.GetUOP(19));
    EXPECT_TRUE(first.GetUOP(19));
}

TEST_F(MenuCompileTest, AnSVCDOrVCDWithoutMenuGetsTheDefaultMenuOfOneButtonPerTitle) {
    // The builder is a global hook, so it is taken out again after use and does not reach other
    // tests.
    InstallDefaultVCDMenuBuilder(&BuildDefaultVCDMenu);
    // Nineteen titles with video; the 19th button starts the second row.
    std::vector<PGCEditor> titles(19);
    // A title here is a chain of domain type 4 with a video track holding one segment of a second.
    // The editors stay in the vector so that the links can be compared with them later.
    for (PGCEditor& title : titles) {
        root.AddPGC(title);
        title.SetDomainType(4);
        title.InsertTrackOfType(1, true).AppendSegment().SetPgcRelativePlayTime(1.0);
    }
    // A DVD project is left alone.
    MakeDefaultVCDMenu(root);
    EXPECT_EQ(root.GetPGCCount(), 19u);
    EXPECT_FALSE(Exists(File("Sources\\Video\\defaultvcdmenu.bmp")));

    root.SetProjectType(static_cast<eProjectType>(2));
    MakeDefaultVCDMenu(root);
    // Removed before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // leave the hook installed.
    InstallDefaultVCDMenuBuilder(nullptr);
    ASSERT_EQ(root.GetPGCCount(), 20u);
    EXPECT_TRUE(Exists(File("Sources\\Video\\defaultvcdmenu.bmp")));
    EXPECT_TRUE(root.GetSVCD().GetHasDefaultMenu());
    PGCEditor menuPGC;
    // The search stops at the first menu chain, as menuPGC becomes valid there.
    for (uint32_t i = 0; i < root.GetPGCCount() && !menuPGC.IsValid(); ++i)
        if (root.GetPGCArray().GetAt(i).IsMenu()) menuPGC = root.GetPGCArray().GetAt(i);
    ASSERT_TRUE(menuPGC.IsValid());
    MenuCore::MenuEditor menu = MenuOf(menuPGC);
    const PixelRect frame{0, 0, 720, 480};
    for (uint32_t n = 1; n <= 19; ++n) {
        SCOPED_TRACE(n);
        MenuCore::MenuItemEditor button = menu.FindButton(n);
        ASSERT_TRUE(button.IsValid());
        const PixelRect rect = button.GetPixelBounds(frame, PixelSize{1, 1});
        // Rows hold 18 buttons at a pitch of 36 pixels. Button 18 is in column 17 with its left
        // edge at 16 + 612 = 628; button 19 returns to column 0 in row 1, with its top at 16 + 36
        // = 52.
        const int32_t column = int32_t(n - 1) % 18, row = int32_t(n - 1) / 18;
        EXPECT_EQ(rect, (PixelRect{16 + 36 * column, 16 + 36 * row, 32, 32}));
        MenuCore::HLILayerEditor layer;
        // The link sits in the button's highlight layer as a single command, whose main
        // destination is the title and whose sub destination is the title's first entry point.
        CommandArray commands = button.GetHLILayer(layer).GetCommands();
        ASSERT_EQ(commands.GetCount(), 1u);
        EXPECT_EQ(commands.GetAt(0).GetComponents().GetMainDestination(), titles[n - 1].GetName());
        EXPECT_EQ(commands.GetAt(0).GetComponents().GetSubDestination(),
                  titles[n - 1].GetEntryPointAt(0).GetName());
    }
    // Compiled: the highlight holds the nineteen buttons; the VCD still and its second still exist.
    BasicSessionFileMgr mgr(SessionOf(menu));
    mgr.OpenStream(kMenuHighlightStreamID);
    auto* params = dynamic_cast<Stream::HLIParamsEditor*>(&mgr.GetStream().GetEncoderParams());
    ASSERT_NE(params, nullptr);
    Stream::HLIEditor hli;
    params->GetHLI(hli);
    EXPECT_EQ(hli.GetButtonCount(), 19u);
    EXPECT_EQ(hli.GetButton(19, 1).GetTop(), 52u);
    EXPECT_TRUE(mgr.GetSession().HasStream(kMenuSecondVideoStreamID));

    // The project now has a menu with buttons: no second default menu.
    InstallDefaultVCDMenuBuilder(&BuildDefaultVCDMenu);
    // The builder is installed again for this call, so the unchanged count of 20 comes from the
    // existing menu and not from a missing builder.
    MakeDefaultVCDMenu(root);
    InstallDefaultVCDMenuBuilder(nullptr);
    EXPECT_EQ(root.GetPGCCount(), 20u);
}

TEST_F(MenuCompileTest, MenuAudioIsCutBehindMovingVideoAndMadeStereoPCM) {
    // 61.5 s of a tone: behind moving video it stops at 60.5 s, behind a one-frame still it plays whole.
    Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100 -t 61.5 -threads 1 -c:a mp2 -b:a 64k -ac 1 "
           "-bitexact tone.mpa");
    std::vector<SFEditor> tone;
    {
        CWinDecoders decoders;
        SourceMediaImporter importer(decoders);
        ImportMediaFile(root, FileSpec(File("tone.mpa")), FileSpec(), importer, clipTickler, tone);
    }
    ASSERT_EQ(tone.size(), 1u);
    DVDStream audio;
    BasicSessionFileMgr toneMgr(tone[0]);
    toneMgr.OpenStreamByIndex(0, audio);
    ASSERT_TRUE(audio.IsAudio());
    // The second row's video length is one NTSC frame, 1001/30000 s or about 0.033 s.
    const struct {
        double video;
        double expected;
    } rows[] = {{1.0, 60.5}, {1001.0 / 30000, 61.5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.video);
        // The expected time gives each row its own picture name: 60.5 becomes m605.bmp and 61.5
        // becomes m615.bmp.
        PGCEditor pgc = MakeMenu("m" + std::to_string(int(row.expected * 10)) + ".bmp", 1);
        ASSERT_TRUE(pgc.IsValid());
        // Both rows use the same still pattern; only this play time differs, so the length of the
        // video segment decides whether the sound is cut.
        pgc.GetVideoTrack().GetFirstSegment().SetPgcRelativePlayTime(row.video);
        SegmentEditor segment = pgc.GetAudioTrack().AppendSegment();
        segment.GetStreamRef().SetSFRef(tone[0].GetName());
        segment.GetStreamRef().SetStreamID(audio.GetUniqueID());
        segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(audio.GetStreamClassType()));
        segment.SetPgcRelativePlayTime(61.5);
        // The project is not reloaded between rows, so the second pass also goes over the first
        // row's menu; only the new chain is examined.
        CompileProjectMenus(root, Tickler());

        SegmentEditor made = pgc.GetAudioTrack().GetFirstSegment();
        // The segment must now point to a new session instead of the imported tone, whose stream
        // is left as the source.
        EXPECT_NE(made.GetStreamRef().GetSFRef(), tone[0].GetName());
        EXPECT_EQ(made.GetStreamRef().GetStreamID(), 1u);
        // The cut takes sound from the end: the segment still starts at 0.
        EXPECT_EQ(made.GetEsRelativeStart(), 0.0);
        EXPECT_DOUBLE_EQ(made.GetPgcRelativePlayTime(), row.expected);
        BasicSessionFileMgr pcm(root, made.GetStreamRef().GetSFRef(), 1);
        EXPECT_EQ(uint32_t(made.GetStreamClassType()), pcm.GetStream().GetStreamClassType());
        const std::string probed = outsidetool::Run(
            "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration -of csv=p=0 '" +
            HostOf(pcm.GetStream().GetDataFileSpec(0).GetPath()) + "'");
        // The expected prefix is 18 characters long, so the duration starts at index 18. The
        // chain's play time must match exactly, while the file's real length may differ by 0.05 s.
        EXPECT_EQ(probed.substr(0, 18), "pcm_s16le,48000,2,") << probed;
        EXPECT_NEAR(std::stod(probed.substr(18)), row.expected, 0.05) << probed;
    }
}

TEST_F(MenuCompileTest, AStillStopsAtTheFirstQualityUnderTheLimitOrKeepsQuality31) {
    // Noise, the hardest picture to make small, from a fixed sequence.
    std::vector<uint8_t> bits(size_t(352) * 240 * 4);
    // A linear congruential sequence with a fixed seed gives the same noise in every run. Bits 16
    // to 23 are used because the low bits of such a sequence repeat quickly, the lowest eight
    // every 256 steps. The unsigned overflow wraps by definition.
    uint32_t seed = 1;
    for (uint8_t& b : bits) {
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    WinPIPixmap picture(352, 240, 32, bits.data(), true);
    MPEGStillEncoder encoder; // the VCD still: MPEG-1, 352 x 240
    encoder.width = 352;
    encoder.SetVideoMode(2);
    encoder.aspect = 1;
    encoder.format = 0;
    const FileSpec file(File("still.m2v"));
    // Indexed by quality directly, so 32 entries are needed and entry 0 stays unused.
    std::vector<uint64_t> sizes(32, 0);
    // Encoding directly needs the picture locked by the caller; EncodeStillBelowLimit further down
    // is given it unlocked.
    picture.Lock();
    for (int8_t quality = 1; quality <= 31; ++quality) {
        encoder.quality = quality;
        encoder.EncodeFile(file, &picture, nullptr, nullptr);
        // All qualities write to the same file, so the size is noted before the next one replaces
        // it.
        sizes[size_t(quality)] = file.GetSize();
    }
    picture.Unlock();
    // A lower number means a finer and larger picture. Without a difference between the two ends
    // the rows below could not tell the qualities apart.
    ASSERT_GT(sizes[1], sizes[31]);
    struct Row {
        const char* name;
        uint64_t limit;
    };
    // The limits come from the measured sizes. With sizes[1] + 1 the first quality already fits,
    // whereas with sizes[8] quality 8 itself is refused, since its size is equal and not smaller,
    // and a quality with a smaller file is needed.
    const Row rows[] = {
        {"no quality is small enough: quality 31 stays", 1},
        {"the finest quality is small enough", sizes[1] + 1},
        {"a size equal to the limit is not under it", sizes[8]},
        {"the VCD limit", kVCDMenuStillLimit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The expected answer is found in the table independently of the code under test: the
        // lowest quality number whose size is strictly under the limit, or 31 when none is.
        int8_t expected = 31;
        for (int8_t quality = 1; quality <= 31; ++quality)
            if (sizes[size_t(quality)] < row.limit) {
                expected = quality;
                break;
            }
        // Cleared so that the quality read afterwards was set by this call and is not left over
        // from the previous row.
        encoder.quality = 0;
        EncodeStillBelowLimit(encoder, file, picture, row.limit);
        EXPECT_EQ(encoder.quality, expected);
        // The file left on disk must belong to the chosen quality and not to a later or earlier
        // attempt.
        EXPECT_EQ(file.GetSize(), sizes[size_t(expected)]);
    }
}

} // namespace menu_compile_test
