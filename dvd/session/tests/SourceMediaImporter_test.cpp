// The media importer's extension table and kind order, its cancel, failure and decoder paths, the
// extension lists and the companion-media validator.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/engine/MediaValidator.h"
#include "dvd/session/streams/MediaExtensions.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/EngineMessages.h"

namespace media_importer_test {

using filespectest::RaisedBy;
using Kinds = std::vector<uint32_t>;

// Runs the real kinds, or answers scripted results for some; records each kind with the out index
// it found, and the failure hook.
class ScriptedImporter : public SourceMediaImporter {
public:
    using SourceMediaImporter::SourceMediaImporter;

    // Consulted after `addFirst`, so one kind may have an entry in both maps: the real run adds
    // its stream and the scripted result is still what the importer gets back.
    std::map<uint32_t, int32_t> answers;                           // kind -> result instead of running it
    // The real kind runs on the file named here and not on the one being imported, so a stream can
    // be added while the import's own file is junk.
    std::map<uint32_t, std::pair<uint32_t, std::string>> addFirst; // kind -> real kind run on a file first
    // Points at the variable that the test hands to Import as its out index, so each run can read
    // it at the moment the kind starts. Left null, it makes every run record 99.
    const uint32_t* firstNewStream = nullptr;
    std::vector<std::pair<uint32_t, uint32_t>> ran; // (kind, out index when it started)
    std::vector<std::string> notImported;

protected:
    // Logs the run before doing anything else, so a kind that throws still shows up in `ran`. With
    // no entry in either map the call falls through to the real kind, with its real errors.
    int32_t RunKind(uint32_t kind, const FileSpec& file, const FileSpec& sessionFile, SFEditor& entry,
                    const Tickler& tickler) override {
        ran.emplace_back(kind, firstNewStream != nullptr ? *firstNewStream : 99u);
        const auto add = addFirst.find(kind);
        if (add != addFirst.end()) {
            EXPECT_EQ(SourceMediaImporter::RunKind(add->second.first, FileSpec(add->second.second),
                                                   sessionFile, entry, tickler),
                      0);
        }
        const auto answer = answers.find(kind);
        if (answer != answers.end()) return answer->second;
        return SourceMediaImporter::RunKind(kind, file, sessionFile, entry, tickler);
    }
    // Keeps the bare file name in the case the caller gave it, and does not call the base class.
    void OnNotImported(const FileSpec& file) override { notImported.push_back(file.GetName()); }
};

// Gives each test a project with one fresh session file entry to import into, and puts the session
// hooks back afterwards. The restoring matters because tests install hooks whose lambdas capture
// their own locals by reference; such a hook must not be called once its test has returned.
class MediaImporterTest : public sessionfiles::SessionFilesTest {
protected:
    void SetUp() override {
        SessionFilesTest::SetUp();
        // The project has to be loaded before the entry is added, since the entry is made through
        // `root`.
        LoadProject("DR = { }");
        entry = root.AddSessionFileEntry();
        entry.SetSFType(static_cast<DravelCore::SFType>(0));
        // Taken after the base class's SetUp, so the state put back by TearDown is the one each
        // test started from.
        previous_ = GetSessionHooks();
    }
    // Hooks go back first, so the base class's teardown no longer runs with a hook that refers to
    // the finished test.
    void TearDown() override {
        (void)InstallSessionHooks(previous_);
        SessionFilesTest::TearDown();
    }
    // Passes an empty session file and a default tickler, and lets the importer write its out
    // index into `first`. Returns the importer's code; anything the importer throws passes through
    // to the test.
    int32_t Import(SourceMediaImporter& importer, const std::string& name) {
        return importer.Import(FileSpec(File(name)), FileSpec(), entry, first, Tickler());
    }
    // Drops the out indices and keeps order and repeats, because a kind list may hold the same
    // kind twice.
    static std::vector<uint32_t> KindsRun(const ScriptedImporter& importer) {
        std::vector<uint32_t> kinds;
        for (const auto& run : importer.ran) kinds.push_back(run.first);
        return kinds;
    }

    SFEditor entry;
    // No stream count in these tests comes near 77, so the 0 seen by the first kind in the out
    // index test proves that the importer wrote the value itself.
    uint32_t first = 77;

private:
    SessionHooks previous_;
};

// Every list holds nine kinds, and the whole order is compared. Kind 0 stands twice in the first
// eight rows, so it is tried once near the front and again as the last resort. The last row is the
// fallback: an empty extension gets it, and so does "jpeg", although "jpg" belongs to the stills.
// "MPG" in the seventh row shows that the lookup ignores case.
TEST_F(MediaImporterTest, ExtensionTableRowForRow) {
    const SourceMediaImporter importer;
    const std::pair<std::vector<const char*>, Kinds> rows[] = {
        {{"mp3", "wmv", "wma", "xtl", "mov", "qt"}, {0, 1, 3, 4, 2, 5, 7, 6, 0}},
        {{"avi"}, {1, 0, 3, 4, 2, 5, 7, 6, 0}},
        {{"wav"}, {5, 0, 1, 3, 4, 2, 7, 6, 0}},
        {{"aif", "aiff"}, {6, 0, 1, 3, 4, 2, 5, 7, 0}},
        {{"ac3"}, {7, 0, 1, 3, 4, 2, 5, 6, 0}},
        {{"mps"}, {4, 3, 2, 0, 1, 5, 7, 6, 0}},
        {{"mpv", "mpg", "mpeg", "MPG"}, {3, 4, 2, 0, 1, 5, 7, 6, 0}},
        {{"mpa"}, {2, 4, 3, 0, 1, 5, 7, 6, 0}},
        {{"qzv", "bmp", "gif", "jpg", "tif", "tiff", "pct", "pic", "png", "tga"},
         {0, 4, 3, 8, 1, 5, 7, 2, 6}},
        {{"m2v", "vob", "", "psd", "jpeg"}, {1, 3, 4, 2, 5, 7, 6, 8, 0}},
    };
    for (const auto& row : rows)
        for (const char* extension : row.first)
            EXPECT_EQ(importer.GetKinds(extension), row.second) << extension;
}

TEST_F(MediaImporterTest, SetKindsReplacesTheListUnderTheLowerCasedExtension) {
    SourceMediaImporter importer;
    // Set with capitals and read back in lower case; the single kind replaces the nine of the
    // built-in list instead of joining them.
    importer.SetKinds("MPS", {5});
    EXPECT_EQ(importer.GetKinds("mps"), Kinds{5});
    // An extension without a row of its own gets one, and the lookup lower-cases its argument as
    // well.
    importer.SetKinds("new", {7, 0});
    EXPECT_EQ(importer.GetKinds("NEW"), (Kinds{7, 0}));
}

TEST_F(MediaImporterTest, CapitalExtensionsTryTheirKindsInOrderThenTheFailureHook) {
    ScriptedImporter importer;
    // Kinds 0 to 8 are all the numbers in the extension table, so no real kind runs and each list
    // is walked to its end.
    for (uint32_t kind = 0; kind <= 8; ++kind) importer.answers[kind] = -5;
    WriteBytes(File("MOVIE.MPG"), "not mpeg");
    WriteBytes(File("odd.xyz"), "not media");
    // The import answers its own -19011, not the -5 that each kind gave.
    EXPECT_EQ(Import(importer, "MOVIE.MPG"), -19011);
    EXPECT_EQ(KindsRun(importer), (Kinds{3, 4, 2, 0, 1, 5, 7, 6, 0}));
    EXPECT_EQ(importer.notImported, std::vector<std::string>{"MOVIE.MPG"});
    // Clears the run log alone. The list of failed names keeps MOVIE.MPG, which is why it holds
    // two names after the second import.
    importer.ran.clear();
    // An extension the table does not know takes the fallback list, in which kind 8 comes just
    // before the closing 0.
    EXPECT_EQ(Import(importer, "odd.xyz"), -19011);
    EXPECT_EQ(KindsRun(importer), (Kinds{1, 3, 4, 2, 5, 7, 6, 8, 0}));
    EXPECT_EQ(importer.notImported.size(), 2u);
}

TEST_F(MediaImporterTest, TheOutIndexIsTheStreamCountBeforeEveryKind) {
    // Kind 3 is scripted to run the real WAV import, so it needs a genuine audio file; x.mpg
    // itself can stay junk.
    Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.5 -threads 1 -c:a pcm_s16le -ac 2 "
           "-bitexact tone.wav");
    WriteBytes(File("x.mpg"), "not mpeg");
    ScriptedImporter importer;
    // Must be the variable that Import passes as the out index, or the recorded values would say
    // nothing about the importer.
    importer.firstNewStream = &first;
    // Kind 3 adds the WAV's stream and still fails; kind 4 then sees one stream file and succeeds.
    importer.addFirst[3] = {SourceMediaImporter::WAVImport, File("tone.wav")};
    // The failure comes from this answer, after the WAV has already been added to the entry.
    importer.answers[3] = -7;
    importer.answers[4] = 0;
    EXPECT_EQ(Import(importer, "x.mpg"), 0);
    // Kind 3 starts on an empty entry and sees 0. Its WAV stream raises the count to 1, so kind 4
    // sees 1, and kinds 2, 0 and the others are not reached because kind 4 answers 0.
    EXPECT_EQ(importer.ran, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 0}, {4, 1}}));
    // Stays as it was when the successful kind started. Kind 4 is scripted and adds nothing, so
    // here the index lies just past the single stream.
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(entry.GetStreamFileCount(), 1u); // the failed kind's stream stays
    EXPECT_TRUE(importer.notImported.empty());
}

TEST_F(MediaImporterTest, ACancelIsThrownAtOnceAndNoLaterKindRuns) {
    ScriptedImporter importer;
    // The kind returns the cancel as a plain code, whereas the importer turns it into an
    // exception. Other nonzero codes, such as the -7 above, merely lead to the next kind.
    importer.answers[3] = kErrUserCancel;
    WriteBytes(File("c.mpg"), "x");
    EXPECT_EQ(RaisedBy([&] { Import(importer, "c.mpg"); }), "KV_X DVer -19012");
    // The list for "mpg" goes on with 4 and 2, so a single entry shows that the walk stopped. The
    // failure hook stays silent, since a cancel is not a failed import.
    EXPECT_EQ(KindsRun(importer), Kinds{3});
    EXPECT_TRUE(importer.notImported.empty());
}

TEST_F(MediaImporterTest, EngineErrorsOfTheSessionKindsMoveOnAndWithoutDecodersKindZeroFails) {
    // Every kind meets the session layer's refusal of these bytes; kind 0 has no decoder set.
    for (const char* name : {"junk.mpa", "junk.wav", "junk.ac3", "junk.aif", "junk.mpg", "junk.mps"}) {
        SCOPED_TRACE(name);
        // Long enough to give the parsers something to search, and the same byte throughout, so
        // that no kind finds its format in it.
        WriteBytes(File(name), std::string(5000, '\x55'));
        // Built without a decoder set and without scripted answers, so the real kinds run and kind
        // 0 has nothing to describe the file with. A new importer for each name also starts with
        // empty logs.
        ScriptedImporter importer;
        EXPECT_EQ(Import(importer, name), -19011);
        // All six extensions have nine-entry lists with kind 0 in them twice, so both attempts at
        // kind 0 failed without ending the import.
        EXPECT_EQ(importer.ran.size(), 9u);
        EXPECT_EQ(importer.notImported, std::vector<std::string>{name});
    }
    // The six imports share one entry, so this one check covers them all: a refused file leaves no
    // stream behind.
    EXPECT_EQ(entry.GetStreamFileCount(), 0u);
}

TEST_F(MediaImporterTest, KindZeroDescribesThroughTheDecoderSetAndItsErrorsEndTheImport) {
    WriteBytes(File("clip.mov"), "x");
    CWinDecoders decoders;
    // The importer works with this very object, not a copy, as the address comparison in the hook
    // below confirms.
    ScriptedImporter importer(decoders);
    // Without the description hook kind 0 cannot run.
    SessionHooks hooks = GetSessionHooks();
    // With a decoder set present but no hook, kind 0 throws instead of failing quietly, and the
    // error ends the import.
    hooks.describeStreams = nullptr;
    (void)InstallSessionHooks(hooks);
    EXPECT_EQ(RaisedBy([&] { Import(importer, "clip.mov"); }), "KV_X KVer 1");
    int described = 0;
    hooks.describeStreams = [&](CWinDecoders& set, const FileSpec& file, Stream::StreamInfoArray&) {
        EXPECT_EQ(&set, &decoders);
        EXPECT_EQ(file.GetName(), "clip.mov");
        ++described;
        // Thrown from inside the hook, the error has to pass through kind 0 and the importer
        // unchanged. The return after it gives the lambda its bool result.
        throw KV_X(kDomainDVD, -47001);
        return true;
    };
    (void)InstallSessionHooks(hooks);
    // The first attempt already logged a kind 0 before it threw, so the log is emptied to count
    // the next import alone.
    importer.ran.clear();
    EXPECT_EQ(RaisedBy([&] { Import(importer, "clip.mov"); }), "KV_X DVer -47001");
    EXPECT_EQ(KindsRun(importer), Kinds{0});
    // Kind 0 is both first and last in the list for "mov". One call shows that the error ended the
    // import at the first of them.
    EXPECT_EQ(described, 1);
    // A description that stays empty is a failed kind, and the next kinds run.
    hooks.describeStreams = [](CWinDecoders&, const FileSpec&, Stream::StreamInfoArray&) { return true; };
    (void)InstallSessionHooks(hooks);
    importer.ran.clear();
    EXPECT_EQ(Import(importer, "clip.mov"), -19011);
    // Returning true with an empty list counts as failure, so the walk covers all nine entries,
    // including the second kind 0.
    EXPECT_EQ(importer.ran.size(), 9u);
}

// A decoded video whose picture rate tells no TV system takes the project's; one the decoder set
// named keeps its own (the chapter walker refuses a video of neither system).
TEST_F(MediaImporterTest, DecodedVideoOfNoTVSystemTakesTheProjects) {
    WriteBytes(File("clip.mov"), "x");
    SessionHooks hooks = GetSessionHooks();
    // Describes two video streams that differ in picture rate and TV system: stream 1 has 15
    // pictures a second and system 0, stream 2 has 25 and system 1.
    hooks.describeStreams = [](CWinDecoders&, const FileSpec&, Stream::StreamInfoArray& list) {
        for (uint32_t id : {1u, 2u}) {
            Stream::StreamInfoEditor info;
            // The info joins the list before its fields are set, so the setters below write into
            // the list's entry through `info`.
            list.AddStreamInfo(id, info);
            info.SetStreamFileType(static_cast<Stream::eStreamFileType>(2));
            info.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10000));
            info.SetFrameRate(id == 1 ? 15.0 : 25.0);
            info.SetTVSystem(static_cast<eVideoFormatType>(id == 1 ? 0 : 1));
            info.SetDuration(2.0);
        }
        return true;
    };
    (void)InstallSessionHooks(hooks);
    // The NTSC pass is the one that tells the two rules apart; in the other pass both streams end
    // up with system 1.
    for (const bool ntsc : {true, false}) {
        SCOPED_TRACE(ntsc);
        root.GetOverview().SetIsNTSC(ntsc);
        // Imported streams stay in their entry, so a second pass into the same one would find more
        // than the two expected.
        entry = root.AddSessionFileEntry();
        entry.SetSFType(static_cast<DravelCore::SFType>(0));
        CWinDecoders decoders;
        ScriptedImporter importer(decoders);
        ASSERT_EQ(Import(importer, "clip.mov"), 0);
        ASSERT_EQ(entry.GetStreamFileCount(), 2u);
        // Reads the systems back from the entry, in stream order, so the check covers what was
        // stored and not what the hook described.
        std::vector<uint32_t> systems;
        for (uint32_t i = 0; i < 2; ++i) {
            Stream::StreamFileEditor file;
            entry.GetStreamFileAt(i, file);
            Stream::StreamInfoEditor info;
            systems.push_back(static_cast<uint32_t>(file.GetStreamInfo(info).GetTVSystem()));
        }
        // With an NTSC project, stream 1 turns from 0 into 2 while stream 2 keeps its 1. With a
        // PAL project, stream 1 turns into 1.
        EXPECT_EQ(systems, (std::vector<uint32_t>{ntsc ? 2u : 1u, 1u}));
    }
}

// Domain, code and text of what an import threw; "no error" with code 0 when it returned.
struct Raised {
    std::string domain;
    int32_t code = 0;
    std::string text;
};

// Keeps domain, code and text apart, so that the parser's wording can be compared. Exceptions
// other than KV_X are not caught here and fail the test that made the call.
template <class Call> Raised RaisedWithText(Call&& call) {
    try {
        call();
    } catch (const KV_X& error) {
        return {testsupport::DomainText(error.GetDomain()), error.GetError(), error.what()};
    }
    return {"no error", 0, ""};
}

// A file the session kinds refuse with the MPEG parser's reason, and then the decoder set: when it
// finds no decoder, the parser's first refusal is what the import throws; any other error of the
// decoder set passes unchanged, and a description it gives is imported.
TEST_F(MediaImporterTest, TheParsersFirstRefusalOutranksTheDecoderSetFindingNoDecoder) {
    WriteBytes(File("junk.mpg"), std::string(5000, '\x55'));
    // The text names the full path of the junk file. It is what the real MPEG kinds say about
    // these bytes, since none of them is scripted in this test.
    const std::string refusal = "File is not valid MPEG: " + File("junk.mpg") + " (no MPEG stream found)";
    enum Decoders { kThrows, kDescribesAudio };
    const struct {
        const char* name;
        Decoders decoders;
        // Unused in the row that describes audio, which is why that row holds a default-made
        // error.
        KV_X thrown;
        // Just the first three decoder errors give way to the parser's refusal. The still
        // decoder's -47004 passes, and so does -47003 from another domain, although it is the code
        // of the missing video decoder: the code alone does not decide.
        Raised expected;
    } cases[] = {
        {"no decoder", kThrows, KV_X(EngineMessages::kDecoderErrors[0]), {"DVer", -19011, refusal}},
        {"no audio decoder", kThrows, KV_X(EngineMessages::kDecoderErrors[1]), {"DVer", -19011, refusal}},
        {"no video decoder", kThrows, KV_X(EngineMessages::kDecoderErrors[2]), {"DVer", -19011, refusal}},
        {"no still decoder",
         kThrows,
         KV_X(EngineMessages::kDecoderErrors[3]),
         {"DVer", -47004, "No still decoder available for this stream type."}},
        {"the same code in another domain",
         kThrows,
         KV_X(kDomainKV, -47003, "other"),
         {"KVer", -47003, "other"}},
        {"a file error", kThrows, KV_X(kDomainFile, -16019, "locked"), {"MFer", -16019, "locked"}},
        {"a cancel", kThrows, KV_X(kDomainDVD, kErrUserCancel), {"DVer", kErrUserCancel, "DVD err"}},
        {"a description", kDescribesAudio, KV_X(), {"no error", 0, ""}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SessionHooks hooks = GetSessionHooks();
        // Captures the current row by reference, so the hook is built and installed anew for each
        // row, before the import that uses it.
        hooks.describeStreams = [&](CWinDecoders&, const FileSpec&, Stream::StreamInfoArray& list) {
            if (row.decoders == kThrows) throw row.thrown;
            Stream::StreamInfoEditor info;
            list.AddStreamInfo(1, info);
            info.SetStreamFileType(static_cast<Stream::eStreamFileType>(2));
            info.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x30000));
            info.SetDuration(2.5);
            return true;
        };
        (void)InstallSessionHooks(hooks);
        CWinDecoders decoders;
        ScriptedImporter importer(decoders);
        // Keeps -1 when Import throws, so a 0 can come only from an import that returned.
        int32_t answer = -1;
        const Raised raised = RaisedWithText([&] { answer = Import(importer, "junk.mpg"); });
        EXPECT_EQ(raised.domain, row.expected.domain);
        EXPECT_EQ(raised.code, row.expected.code);
        EXPECT_EQ(raised.text, row.expected.text);
        // MPEG video, program stream and audio ran before the decoder set; nothing after it.
        EXPECT_EQ(KindsRun(importer), (Kinds{3, 4, 2, 0}));
        if (row.decoders == kDescribesAudio) {
            EXPECT_EQ(answer, 0);
            // All rows import into the same entry, so a count of 1 after the last row also shows
            // that the seven throwing rows before it left no stream.
            EXPECT_EQ(entry.GetStreamFileCount(), 1u);
        }
        // An import that ends by throwing does not call the failure hook, even when what it throws
        // is the -19011 refusal.
        EXPECT_TRUE(importer.notImported.empty());
    }
}

// Without an engine error before it, the decoder set's "no decoder" ends the import unchanged: for
// a file it tries first, and after session kinds that only answered codes.
TEST_F(MediaImporterTest, WithoutAnEarlierRefusalTheDecoderErrorPassesUnchanged) {
    WriteBytes(File("clip.mov"), std::string(5000, '\x55'));
    WriteBytes(File("coded.mpg"), std::string(5000, '\x55'));
    SessionHooks hooks = GetSessionHooks();
    // The lambda does nothing but throw, so its bool result has to be spelled out.
    hooks.describeStreams = [](CWinDecoders&, const FileSpec&, Stream::StreamInfoArray&) -> bool {
        throw KV_X(EngineMessages::kDecoderErrors[2]);
    };
    (void)InstallSessionHooks(hooks);
    CWinDecoders decoders;
    ScriptedImporter importer(decoders);
    const std::string noVideoDecoder = "No video decoder available for this stream type.";
    Raised raised = RaisedWithText([&] { Import(importer, "clip.mov"); });
    EXPECT_EQ(raised.code, -47003);
    EXPECT_EQ(raised.text, noVideoDecoder);
    // Kind 0 comes first for "mov", so no parser has refused the file yet and there is no earlier
    // reason to prefer.
    EXPECT_EQ(KindsRun(importer), Kinds{0});
    importer.ran.clear();
    // These are the kinds that run before kind 0 for "mpg". Scripted codes take the place of the
    // parser's exceptions, and a code leaves no refusal to report later.
    for (uint32_t kind : {2u, 3u, 4u}) importer.answers[kind] = -20400;
    raised = RaisedWithText([&] { Import(importer, "coded.mpg"); });
    EXPECT_EQ(raised.code, -47003);
    EXPECT_EQ(raised.text, noVideoDecoder);
    EXPECT_EQ(KindsRun(importer), (Kinds{3, 4, 2, 0}));
    // A refusal kept by one import does not carry over to the next: the session kinds of coded.mpg
    // answered codes only, after junk.mpg's parser refusal in the import before.
    WriteBytes(File("junk.mpg"), std::string(5000, '\x55'));
    // The same importer object has to do both imports, for a refusal kept inside it could
    // otherwise not show. It begins without scripted answers, so junk.mpg meets the real parser.
    ScriptedImporter fresh(decoders);
    EXPECT_EQ(RaisedWithText([&] { Import(fresh, "junk.mpg"); }).code, -19011);
    // From here on kinds 2, 3 and 4 answer codes, so a -19011 from the next import could stem only
    // from the one before.
    fresh.answers = importer.answers;
    EXPECT_EQ(RaisedWithText([&] { Import(fresh, "coded.mpg"); }).code, -47003);
}

TEST_F(MediaImporterTest, DefaultGroupCheckAndHooks) {
    SourceMediaImporter importer;
    // With no groups at all the answer is 3, whatever the two numbers before the list are.
    EXPECT_EQ(importer.CheckStreamGroups(1, 2, {}), 3u);
    ImportStreamGroup all;
    all.entries = {{"a", true}, {"b", true}};
    ImportStreamGroup one;
    one.entries = {{"a", true}, {"b", false}};
    EXPECT_EQ(importer.CheckStreamGroups(0, 0, {all, all}), 3u);
    // One group whose second entry is unset brings the answer from 3 down to 1, even though the
    // other group has both set.
    EXPECT_EQ(importer.CheckStreamGroups(0, 0, {all, one}), 1u);
    EXPECT_EQ(importer.FirstHook(4, 5), 0);
    EXPECT_EQ(importer.SecondHook(4, 5), 0);
}

TEST_F(MediaImporterTest, ExtensionListsAndChecks) {
    EXPECT_EQ(AudioExtensions(),
              (std::vector<std::string>{"mp3", "wav", "mpa", "wma", "abs", "aif", "aiff"}));
    // The flag decides about "ifo": with true it holds the second place, with false the list is
    // one shorter and "m1v" moves up into that place.
    EXPECT_EQ(VideoExtensions(true).size(), 18u);
    EXPECT_EQ(VideoExtensions(true)[1], "ifo");
    EXPECT_EQ(VideoExtensions(true).back(), "dvr");
    EXPECT_EQ(VideoExtensions(false).size(), 17u);
    EXPECT_EQ(VideoExtensions(false)[1], "m1v");
    EXPECT_EQ(StillExtensions().front(), "qzv");
    // Counts as video because the check includes "ifo", and the extension's case does not matter.
    EXPECT_TRUE(IsVideoFile(FileSpec(File("b.IFO"))));
    // The list ends in "dvr", yet a file with the longer extension "dvr-ms" is accepted as video
    // too.
    EXPECT_TRUE(IsVideoFile(FileSpec(File("show.dvr-ms"))));
    EXPECT_TRUE(IsAudioFile(FileSpec(File("b.Aiff"))));
    // Absent from the audio list, although the importer has a kind order of its own for "ac3". The
    // two tables are separate and must be changed separately.
    EXPECT_FALSE(IsAudioFile(FileSpec(File("b.ac3"))));
    // An empty file spec answers false and does not throw.
    EXPECT_FALSE(IsVideoFile(FileSpec()));
}

TEST_F(MediaImporterTest, CompanionValidatorAnswersByTheFilesKind) {
    CommonActions::MediaValidator validator(true);
    std::vector<std::string> set;
    validator.GetCompanionExtensions(FileSpec(File("clip.m2v")), set);
    EXPECT_EQ(set, AudioExtensions());
    // Shows that an enabled validator adds to what the set already holds: the seven audio
    // extensions plus "x" make 8, with "wav" not doubled.
    set = {"wav", "x"};
    validator.GetCompanionExtensions(FileSpec(File("clip.m2v")), set);
    EXPECT_EQ(set.size(), 8u); // "wav" kept once, "x" kept
    // Needed between the checks, since the leftovers of the last call would otherwise stay in the
    // result.
    set.clear();
    validator.GetCompanionExtensions(FileSpec(File("tone.wav")), set);
    EXPECT_EQ(set, VideoExtensions(true));
    set.clear();
    // A still has no companion media, so nothing is added.
    validator.GetCompanionExtensions(FileSpec(File("still.png")), set);
    EXPECT_TRUE(set.empty());
    // Filled on purpose: a disabled validator empties the set, which an empty one could not show.
    set = {"wav"};
    validator.SetEnabled(false);
    EXPECT_FALSE(validator.IsEnabled());
    validator.GetCompanionExtensions(FileSpec(File("clip.m2v")), set);
    EXPECT_TRUE(set.empty());
}

} // namespace media_importer_test
