// Example: authors a DVD-Video folder and a disc image from one MPEG-2 program stream through the engine's
// C interface alone, as an outside caller does. The machine comes first: drives S: (the source's folder)
// and O: (the output folder) are mapped, and one simulated DVD recorder (drive R:, its disc a file) is set
// up with the recording module. Then, through Parvane: the stream is added to a new project; its video
// becomes a movie with chapters at 0 and 5 s and its first audio stream, in English; a menu over the
// video gets one button to the movie and one to each chapter, is the first play, and the movie goes back
// to it at its end; the project is built into the volume folder (VIDEO_TS, AUDIO_TS and the engine's
// project archive "Velmarin", from which the disc can be edited again), which is then recorded (test
// mode off) to the simulated recorder as a UDF 1.02 bridge disc with ISO 9660; the recorder's disc file
// is written out as the image.
//
//   author_dvd <program stream> <output folder>
//
// The output folder gets the project under "work", the volume under "DVDVolume", the build's log
// "build.log" and the image "DVDVolume.iso" (the volume's name); a run into a folder that holds an
// earlier run's replaces it when it succeeds. The engine keeps its session file of the source in a folder
// beside the source ("<name>_ses").
// Prints the build's progress as lines starting "build: " and the recording's as lines starting
// "image: ", then the VIDEO_TS folder and, as the last line, the image file. A source with more than one
// audio stream gets a line on stderr naming how many are not authored. On an engine error prints the failed
// call, the engine's message (with the user's paths for the drive paths it names) and code and exits
// with 1; no image, volume or work folder of the run is left behind then (the output folder goes too when
// the run made it), and an earlier run's image, volume and work folder are as they were (the build's log
// is the failed run's, it tells why). "--help" prints the usage.
//
// The program does not join the component system, so the machine's decoders (components) stay out of
// reach: the engine authors what its own readers take, MPEG program streams whose pictures and sound a
// DVD carries as they are; a source the engine's parser refuses ends in the parser's reason, and one
// whose sound must be encoded anew (MPEG audio on an NTSC disc) in the engine's refusal at the start of
// the build, naming the rule the disc keeps ("NTSC discs carry LPCM or AC-3 sound") and the file.
#include <iconv.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "outside/qorvel/SimulatedHost.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/files/Drives.h"

// The recording module's file, which the build names; without it the recorder cannot be set up and
// the program says so.
#ifndef AUTHOR_DVD_RECORDING_MODULE
#define AUTHOR_DVD_RECORDING_MODULE ""
#endif

namespace {

namespace fs = std::filesystem;

constexpr char kSourceDrive = 'S';
constexpr char kOutputDrive = 'O';
constexpr double kSecondChapter = 5.0; // seconds
constexpr const char* kVolumeName = "DVDVolume";
constexpr uint32_t kSector = 2048;

// An engine call that failed: its name; the message and code are the engine's last error.
struct CallFailed {
    std::string call;
};

void Check(int32_t code, const char* call) {
    if (code != 0) throw CallFailed{call};
}

// A text record of the interface, freed when it goes.
class Text {
public:
    explicit Text(const std::string& text) : record_(DR_NewString(0, static_cast<int32_t>(text.size()))) {
        if (record_ == nullptr) throw CallFailed{"DR_NewString"};
        std::copy(text.begin(), text.end(), static_cast<char*>(record_->data));
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { DR_FreeString(record_); }
    DR_String* get() const { return record_; }

private:
    DR_String* record_;
};

bool MapFolder(char letter, const fs::path& folder, const char* label) {
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    drive.label = label;
    if (win32::MapDrive(letter, drive)) return true;
    std::cerr << "author_dvd: cannot map drive " << letter << ": to " << drive.hostFolder << '\n';
    return false;
}

std::string DrivePath(char letter, const std::string& rest) {
    return std::string(1, letter) + ":\\" + rest;
}

// Whether the program stream's first sequence header is 576 lines high (PAL), read from its first
// megabyte; NTSC otherwise. The project's video standard must be chosen before the stream is added.
bool IsPalStream(const fs::path& source) {
    std::ifstream in(source, std::ios::binary);
    std::vector<unsigned char> head(1 << 20);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    for (std::size_t i = 0; i + 7 <= head.size(); ++i)
        if (head[i] == 0 && head[i + 1] == 0 && head[i + 2] == 1 && head[i + 3] == 0xB3)
            return ((head[i + 5] & 0x0F) << 8 | head[i + 6]) == 576;
    return false;
}

// Bytes of the status text record a call's progress reads into.
constexpr int32_t kStatusRoom = 1024;

// Prints a long call's progress, each line starting with the call's label ("build: ", "image: "): each
// new status text of the engine, then the percentage of its phase at every tenth it rises to (the
// engine reports each phase from 0.0 to 1.0). It always answers 0, go on: should the build find a
// VIDEO_TS folder in the output folder (an earlier run's is set aside before the build), its question is a
// phase of its own and this answer lets the build replace it.
// The engine calls back thousands of times in a build (at every block it moves): the status text is
// read into one record kept for the whole call, not into a new one each time.
struct Progress {
    explicit Progress(const char* line) : label(line), text(DR_NewString(0, kStatusRoom)) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress() { DR_FreeString(text); }
    const char* label;
    DR_String* text; // null when the engine could not make it: no status texts are printed then
    int lastTenth = -1;
    std::string lastText;
};

int32_t ReportProgress(float fraction, uintptr_t user) {
    Progress& progress = *reinterpret_cast<Progress*>(user);
    DR_String* text = progress.text;
    // Each answer leaves the text's own length in the record: its room is given again.
    if (text != nullptr) text->length = uint32_t(kStatusRoom);
    if (text != nullptr && DR_GetStatusMessage(text) == 0) {
        const std::string said(static_cast<const char*>(text->data));
        if (!said.empty() && said != progress.lastText) {
            progress.lastText = said;
            progress.lastTenth = -1;
            std::cout << progress.label << said << '\n';
        }
    }
    const int tenth = fraction <= 0.0f ? 0 : fraction >= 1.0f ? 10 : static_cast<int>(fraction * 10.0f);
    if (tenth > progress.lastTenth) {
        progress.lastTenth = tenth;
        std::cout << progress.label << tenth * 10 << " %\n";
    }
    return 0;
}

// The index of a language in the engine's language table by its two ISO 639 letters; -1 when the
// table lacks it.
int32_t LanguageIndex(char first, char second) {
    const int32_t code = static_cast<unsigned char>(first) << 8 | static_cast<unsigned char>(second);
    for (int32_t i = 0, count = DR_GetNumOfLanguages(); i < count; ++i)
        if (DR_GetLanguageCode(i) == code) return i;
    return -1;
}

DR_MediaStream StreamOf(const DR_MediaFileInfo& info, uint32_t index) {
    DR_MediaStream stream{};
    std::copy(std::begin(info.name), std::end(info.name), stream.name);
    stream.stream = info.firstStream + index;
    return stream;
}

// The project of one movie and its menu, built into O:\DVDVolume and recorded to recorder 0; the
// caller disposes of the project. userSource names the source in the program's own messages.
void Author(DR_Project project, const std::string& sourceName, const std::string& userSource) {
    const Text source(DrivePath(kSourceDrive, sourceName));
    DR_MediaFileInfo info{};
    Check(DR_AddMediaFile(project, source.get(), &info, nullptr, 0), "DR_AddMediaFile");
    bool haveVideo = false, haveAudio = false;
    DR_MediaStream video{}, audio{};
    uint32_t audioStreams = 0;
    for (uint32_t i = 0; i < info.streamCount; ++i) {
        const DR_MediaStream stream = StreamOf(info, i);
        if (DR_IsVideo(project, stream) && !haveVideo) {
            video = stream;
            haveVideo = true;
        } else if (DR_IsAudio(project, stream)) {
            if (!haveAudio) audio = stream;
            haveAudio = true;
            ++audioStreams;
        }
    }
    if (!haveVideo) {
        std::cerr << "author_dvd: " << userSource << " holds no video stream\n";
        throw CallFailed{};
    }
    // The movie plays one audio stream: the caller learns which of the source's streams are not on the
    // disc instead of finding them missing.
    if (audioStreams > 1)
        std::cerr << "author_dvd: " << userSource << " holds " << audioStreams
                  << " audio streams: the title plays the first, the other " << audioStreams - 1
                  << " are not authored\n";

    char movie[DR_MOVIE_NAME_SIZE] = {};
    Check(DR_CreateMovie(project, video, movie, nullptr, 0), "DR_CreateMovie");
    if (DR_GetMediaStreamDuration(project, video) > kSecondChapter)
        Check(DR_SetChapterPoints(project, movie, &kSecondChapter, 1), "DR_SetChapterPoints");
    if (haveAudio) {
        Check(DR_AddAudio(project, audio, movie, 0), "DR_AddAudio");
        // The sound is in English: players offer it by that name.
        const int32_t english = LanguageIndex('e', 'n');
        if (english >= 0)
            Check(DR_SetAudioLanguageCode(project, movie, 0, english), "DR_SetAudioLanguageCode");
    }

    // The menu over the video: a button to the movie, then one to each chapter, in a column.
    char menu[DR_MENU_NAME_SIZE] = {};
    Check(DR_CreateMenu(project, video, nullptr, menu), "DR_CreateMenu");
    const int32_t chapters = DR_ChapterCount(project, movie);
    for (int32_t i = 0; i <= chapters; ++i) {
        int32_t button = -1;
        const int32_t top = 80 + 70 * i;
        Check(DR_AddHighLightButton(project, menu, 200, top, 520, top + 50, &button),
              "DR_AddHighLightButton");
        if (i == 0)
            Check(DR_LinkButtonToDst(project, menu, button, movie), "DR_LinkButtonToDst");
        else
            Check(DR_LinkButtonAndChapterPoint(project, menu, movie, button, i - 1),
                  "DR_LinkButtonAndChapterPoint");
    }
    Check(DR_SetFirstPlay(project, menu), "DR_SetFirstPlay");
    // At its end the movie goes back to the menu.
    Check(DR_SetMovieEndAction(project, movie, menu), "DR_SetMovieEndAction");

    const Text output(DrivePath(kOutputDrive, ""));
    Progress built("build: ");
    Check(DR_BuildVolume(project, output.get(), &ReportProgress, reinterpret_cast<uintptr_t>(&built)),
          "DR_BuildVolume");

    Check(DR_SelectDevice(0), "DR_SelectDevice");
    DR_SetMediaInTest(false);
    const Text volume(DrivePath(kOutputDrive, kVolumeName));
    const Text label(kVolumeName);
    Progress progress("image: ");
    const int32_t recorded = DR_BuildVolumeToDisc(project, volume.get(), label.get(), 0, &ReportProgress,
                                                  reinterpret_cast<uintptr_t>(&progress));
    DR_UnSelectDevice();
    Check(recorded, "DR_BuildVolumeToDisc");
}

// The engine takes file names in the ANSI code page, the host gives them in UTF-8: the name as the engine
// reads it, false when the code page lacks one of its characters.
bool EngineName(const std::string& host, std::string& out) {
    const std::string page = "CP" + std::to_string(win32::GetACP());
    iconv_t convert = iconv_open(page.c_str(), "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = host;
    std::string result(host.size() * 2 + 4, '\0');
    char* from = in.data();
    std::size_t left = in.size();
    char* to = result.data();
    std::size_t room = result.size();
    const bool whole = iconv(convert, &from, &left, &to, &room) != std::size_t(-1) && left == 0;
    iconv_close(convert);
    if (!whole) return false;
    result.resize(result.size() - room);
    out = result;
    return true;
}

// Makes the recorder's disc file the image, holding its first `blocks` sectors: the file is renamed
// into the image's place (both lie in the output folder) and cut to that length, so that no byte is
// written twice; where the rename fails the sectors are copied in large blocks. The empty file that
// held the image's place goes first: ext4 writes out all of a file renamed over another one at once
// (146 MB for a minute of video), which a rename to a free name spares. The answer is why the image
// cannot be written ("" when it is): the recorder wrote nothing, its disc file is missing or holds fewer
// sectors than it wrote, or the system's reason; the disc file is gone either way.
std::string WriteImage(const fs::path& disc, int32_t blocks, const fs::path& image) {
    std::error_code error;
    const uintmax_t bytes = uintmax_t(blocks) * kSector;
    const uintmax_t held = fs::file_size(disc, error);
    if (blocks <= 0) return "the recorder wrote no block to its disc";
    if (error) return "the recorder's disc file " + disc.string() + " cannot be read: " + error.message();
    if (held < bytes)
        return "the recorder wrote " + std::to_string(blocks) + " blocks of " + std::to_string(kSector) +
               " bytes, its disc file " + disc.string() + " holds only " + std::to_string(held) + " bytes";
    fs::remove(image, error);
    fs::rename(disc, image, error);
    if (!error) {
        fs::resize_file(image, bytes, error);
        return error ? "its size cannot be set: " + error.message() : std::string();
    }
    std::ifstream in(disc, std::ios::binary);
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    std::vector<char> chunk(std::size_t{1} << 20);
    for (uintmax_t left = bytes; left > 0 && in && out;) {
        const auto part = static_cast<std::streamsize>(std::min<uintmax_t>(left, chunk.size()));
        in.read(chunk.data(), part);
        if (in.gcount() != part)
            return "the recorder's disc file " + disc.string() + " cannot be read to its end";
        out.write(chunk.data(), part);
        left -= uintmax_t(part);
    }
    out.close();
    if (!in) return "the recorder's disc file " + disc.string() + " cannot be read";
    return out ? std::string() : "it cannot be written (the disk may be full)";
}

// An earlier run's volume and work folders, moved aside into a staging folder in the output folder while
// this run makes its own: a failed run puts them back as they were, a successful one removes them. A
// staging folder found at the start is an interrupted run's: what it holds is put back first.
class EarlierRun {
public:
    explicit EarlierRun(const fs::path& output) : output_(output), aside_(output / ".author_dvd-earlier") {}

    // False when one of them cannot be moved; those already moved are back then.
    bool SetAside() {
        std::error_code error;
        if (fs::exists(aside_, error) && !PutBack()) return false;
        fs::create_directory(aside_, error);
        if (error) return false;
        for (const char* name : kNames) {
            if (fs::symlink_status(output_ / name, error).type() == fs::file_type::not_found) continue;
            fs::rename(output_ / name, aside_ / name, error);
            if (error) {
                PutBack();
                return false;
            }
        }
        return true;
    }
    // Replaces this run's folders by the earlier ones; the staging folder goes once it is empty.
    bool PutBack() {
        std::error_code error;
        bool whole = true;
        for (const char* name : kNames) {
            if (fs::symlink_status(aside_ / name, error).type() == fs::file_type::not_found) continue;
            fs::remove_all(output_ / name, error);
            fs::rename(aside_ / name, output_ / name, error);
            whole = whole && !error;
        }
        fs::remove(aside_, error);
        return whole && !error;
    }
    void Discard() {
        std::error_code error;
        fs::remove_all(aside_, error);
    }

private:
    static constexpr const char* kNames[] = {kVolumeName, "work"};
    fs::path output_, aside_;
};

} // namespace

constexpr const char* kUsage = "usage: author_dvd <program stream> <output folder>\n";

// The user's own paths for the drive paths in an engine text: the source's engine name on S: becomes
// the source as the user named it, and any other path on S: or O: its host path below the source's
// folder or the output folder (a path runs to the next space, quote, bracket or comma; its
// backslashes become slashes).
std::string UserPaths(std::string text, const std::string& engineSource, const fs::path& source,
                      const fs::path& output) {
    const std::string exact = DrivePath(kSourceDrive, engineSource);
    for (std::size_t at = text.find(exact); at != std::string::npos; at = text.find(exact, at)) {
        text.replace(at, exact.size(), source.string());
        at += source.string().size();
    }
    for (const auto& [letter, folder] :
         {std::pair{kSourceDrive, source.parent_path()}, std::pair{kOutputDrive, output}}) {
        const std::string root = DrivePath(letter, "");
        for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) {
            std::size_t end = at + root.size();
            while (end < text.size() &&
                   std::string_view(" \t\n\"'(),").find(text[end]) == std::string_view::npos)
                ++end;
            std::string rest = text.substr(at + root.size(), end - at - root.size());
            std::replace(rest.begin(), rest.end(), '\\', '/');
            const std::string host = rest.empty() ? folder.string() : (folder / rest).string();
            text.replace(at, end - at, host);
            at += host.size();
        }
    }
    return text;
}

int main(int argc, char** argv) {
    // The engine allocates and frees buffers of a megabyte and more all through a build (pictures of the
    // menu, rings of the streams); the C library would hand each back to the system when freed and take
    // fresh zeroed pages for the next. Blocks up to 32 MiB come from the heap, and freed space stays there
    // for the next allocation unless more than 256 MiB lie free at its top.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 3) {
        std::cerr << kUsage;
        return 2;
    }
    const fs::path source = fs::absolute(argv[1]);
    const fs::path output = fs::absolute(argv[2]);
    const fs::path work = output / "work";
    std::error_code error;
    // What this run made goes again when it fails: the output folder when it made it, else its work.
    const bool madeOutput = !fs::exists(output, error);
    fs::create_directories(output, error);
    if (error) {
        std::cerr << "author_dvd: cannot make " << output.string() << ": " << error.message() << '\n';
        return 1;
    }
    if (!MapFolder(kSourceDrive, source.parent_path(), "SOURCE") ||
        !MapFolder(kOutputDrive, output, "OUTPUT"))
        return 1;
    std::string name;
    if (!EngineName(source.filename().string(), name)) {
        std::cerr << "author_dvd: the file name " << source.filename().string()
                  << " has characters the engine's code page lacks\n";
        return 1;
    }

    // The image is written beside its place under a temporary name and renamed over an earlier image
    // only when the run succeeds; it is made writable before any work. A folder of the image's name was
    // never ours and stays (the run ends at once); a link of that name is replaced by the rename, so
    // that the image is never written through it elsewhere.
    const fs::path image = output / (std::string(kVolumeName) + ".iso");
    const fs::path part = output / (std::string(kVolumeName) + ".iso.part");
    const fs::file_type old = fs::symlink_status(image, error).type();
    const fs::file_type oldPart = fs::symlink_status(part, error).type();
    if (oldPart == fs::file_type::regular || oldPart == fs::file_type::symlink) fs::remove(part, error);
    if ((old != fs::file_type::not_found && old != fs::file_type::regular && old != fs::file_type::symlink) ||
        !std::ofstream(part, std::ios::binary | std::ios::trunc)) {
        std::cerr << "author_dvd: cannot write " << image.string() << '\n';
        return 1;
    }

    // An earlier run's volume and work stay out of this run's way until it succeeds.
    EarlierRun earlier(output);
    if (!earlier.SetAside()) {
        std::cerr << "author_dvd: cannot set aside the earlier run in " << output.string() << '\n';
        fs::remove(part, error);
        return 1;
    }
    // No partial volume stays after a failure: this run's image, volume folder and work folder go (the
    // build's log stays, it tells why), the earlier run's come back, and the output folder itself goes
    // when this run made it.
    const auto failed = [&] {
        fs::remove(part, error);
        fs::remove_all(output / kVolumeName, error);
        fs::remove_all(work, error);
        earlier.PutBack();
        if (madeOutput) fs::remove_all(output, error);
        return 1;
    };
    fs::create_directories(work, error);
    if (error) {
        std::cerr << "author_dvd: cannot make " << work.string() << ": " << error.message() << '\n';
        return failed();
    }

    // The machine's recorder: a blank DVD-R whose blocks go to work/disc.img.
    const fs::path disc = work / "disc.img";
    qorvel::SimulatedHost recorder;
    const std::string unready = recorder.Start(work / "recorder", AUTHOR_DVD_RECORDING_MODULE);
    if (!unready.empty() ||
        qorvel::AddRecorder(recorder.Adapter(), 0, qorvel::DvdRecorderOnDriveR(disc.string())) < 0) {
        std::cerr << "author_dvd: the simulated recorder cannot be set up: " << unready << '\n';
        return failed();
    }
    const int32_t before = recorder.LoadBlankDisc(0, disc.string());

    // The engine's temporary files (the system temporary folder) stay inside this run's work folder, so
    // that runs at the same time on one machine never share them; removed at the end.
    const fs::path temporary = work / "tmp";
    fs::create_directories(temporary, error);
    setenv("TMPDIR", temporary.c_str(), 1);

    int status = 0;
    DR_Project project = nullptr;
    try {
        Check(DR_Initialize(), "DR_Initialize");
        const Text projectName("author_dvd");
        const Text projectFolder(DrivePath(kOutputDrive, "work"));
        project = DR_NewDR(projectName.get(), projectFolder.get(), IsPalStream(source) ? 0 : 1, 0);
        Check(DR_GetLastError(), "DR_NewDR");
        Author(project, name, source.string());
    } catch (const CallFailed& failed) {
        status = 1;
        if (!failed.call.empty()) {
            DR_String* text = DR_NewString(0, 4096);
            const int32_t code = DR_GetLastErrorMessage(text);
            const std::string said = text ? static_cast<const char*>(text->data) : "";
            std::cerr << "author_dvd: " << failed.call << ": " << UserPaths(said, name, source, output)
                      << " (" << code << ")\n";
            DR_FreeString(text);
        }
    }
    DR_DisposeProject(project);
    DR_Deinitialize();
    const int32_t blocks = recorder.BlocksWritten(0) - before;
    recorder.Stop();
    if (status == 0) {
        std::string why = WriteImage(disc, blocks, part);
        if (why.empty()) {
            fs::rename(part, image, error);
            if (error) why = "it cannot take the place of " + image.string() + ": " + error.message();
        }
        if (!why.empty()) {
            std::cerr << "author_dvd: cannot write " << image.string() << ": " << why << '\n';
            status = 1;
        }
    }
    fs::remove(disc, error);
    fs::remove_all(temporary, error);
    if (status != 0) return failed();
    earlier.Discard();
    std::cout << (output / kVolumeName / "VIDEO_TS").string() << '\n' << image.string() << '\n';
    return 0;
}
