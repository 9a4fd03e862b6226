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
// Standard output carries the VIDEO_TS folder and, as the last line, the image file, and nothing else.
// Progress goes to standard error, one call at a time ("import", "movie", "build", "image"): each step
// the engine names, its place among the call's steps, the percentage the engine reports within it and
// the bytes written so far (the volume folder's while it is built, the disc's while it is recorded, of
// the volume's size); on a terminal as one line updated in place, otherwise as a line when a step
// begins, at each tenth of a percentage that moves, and with the bytes a step wrote when it ends. A
// source with more than one audio stream gets a line on stderr naming how many are not authored. On an
// engine error prints the failed call, the engine's message (with the user's paths for the drive paths
// it names) and code and exits with 1; no image, volume or work folder of the run is left behind then
// (the output folder goes too when the run made it), and an earlier run's image, volume and work folder
// are as they were (the build's log is the failed run's, it tells why). SIGINT or SIGTERM stops the
// engine through its cancel answer (or before its next call), leaves the output folder as it was before
// the run (the earlier build log too; nothing when the run made the folder), says so and exits with 128
// and the signal's number. "--help" prints the usage.
//
// The engine reads the system temporary folder in its code page (host paths reach it as paths on drive
// C:), so its temporary files go to "work/tmp" in the output folder when the code page can name that,
// else to a private folder made in $TMPDIR (or /tmp); a run whose output folder and temporary folder
// both hold a letter the code page lacks is refused, naming the folder and the letter.
//
// The program does not join the component system, so the machine's decoders (components) stay out of
// reach: the engine authors what its own readers take, MPEG program streams whose pictures and sound a
// DVD carries as they are; a source the engine's parser refuses ends in the parser's reason, and one
// whose sound must be encoded anew (MPEG audio on an NTSC disc) in the engine's refusal at the start of
// the build, naming the rule the disc keeps ("NTSC discs carry LPCM or AC-3 sound") and the file.
#include <iconv.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "examples/author_dvd/PalStream.h"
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

// The signal (SIGINT or SIGTERM) that asked the run to stop, 0 while none has. Set by the handler on
// whichever thread the signal reaches; read by the progress function, which then answers the engine's
// cancel, and after every engine call.
volatile std::sig_atomic_t g_stopSignal = 0;

void AskToStop(int signal) {
    g_stopSignal = signal;
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Thrown between engine calls once a stop signal came.
struct Stopped {};

void Check(int32_t code, const char* call) {
    // A call the progress function cancelled answers 0: the signal tells.
    if (g_stopSignal != 0) throw Stopped{};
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

// Whether the program stream's first sequence header is 576 lines high (PAL), looked for in its first
// megabyte (and read no further than the header); NTSC otherwise. The project's video standard must be
// chosen before the stream is added.
bool IsPalStream(const fs::path& source) {
    std::ifstream in(source, std::ios::binary);
    return author_dvd::FirstSequenceIsPal(in);
}

// Bytes of the status text record a call's progress reads into.
constexpr int32_t kStatusRoom = 1024;

// What a long call has written so far, in bytes (0 when it cannot tell).
using WrittenBytes = std::function<uint64_t()>;
// An engine text with the user's own paths for the drive paths it names.
using UserText = std::function<std::string(const std::string&)>;

// Bytes as the user reads them: megabytes of a million bytes, to a tenth.
std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

// The progress of one long call on standard error, labelled with the call ("build", "image"). Each new
// status text of the engine begins a step; within it the engine's fraction shows as a percentage when
// it lies between 0 and 1 (the engine reports many steps only as 0 and 1: those show no percentage),
// and the bytes the call has written so far as megabytes (of `total` when given). On a terminal one
// line is drawn again in place, at most ten times a second unless a step begins; elsewhere a line is
// written when a step begins, at each tenth its percentage reaches and, when the step wrote bytes, as
// it ends. The engine calls back thousands of times in a build (at every block it moves): the status
// text is read into one record kept for the whole call, and the bytes are counted at most ten times a
// second. The answer asks the engine to stop once a stop signal came; otherwise it goes on (should the
// build find a VIDEO_TS folder in the output folder, its question is a step of its own and going on
// lets the build replace it). Not for use from two threads at once.
class Progress {
public:
    Progress(const char* label, std::string firstStep, UserText userText, WrittenBytes written = {},
             uint64_t total = 0)
        : label_(label), firstStep_(std::move(firstStep)), userText_(std::move(userText)),
          written_(std::move(written)), total_(total), text_(DR_NewString(0, kStatusRoom)) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // The call has ended: its last step ends, and a terminal's line is left in place.
    ~Progress() {
        if (step_ == 0) {
            DR_FreeString(text_);
            return;
        }
        // Off a terminal the step's end counts the bytes; on one the last line drawn shows them.
        if (Terminal()) CountBytes(true);
        EndStep();
        if (Terminal()) {
            Draw(true);
            std::cerr << '\n';
        }
        DR_FreeString(text_);
    }

    int32_t Report(float fraction) {
        // Each answer leaves the text's own length in the record: its room is given again.
        if (text_ != nullptr) text_->length = uint32_t(kStatusRoom);
        if (text_ != nullptr && DR_GetStatusMessage(text_) == 0) {
            const std::string said(static_cast<const char*>(text_->data));
            if (!said.empty() && said != said_) {
                said_ = said;
                BeginStep(userText_(said));
            }
        }
        // A call whose engine names no step has one, named by the program.
        if (step_ == 0) BeginStep(firstStep_);
        if (fraction > 0.0f && fraction < 1.0f) {
            const int percent = static_cast<int>(fraction * 100.0f);
            if (percent != percent_) {
                if (!Terminal() && (percent_ < 0 || percent / 10 > percent_ / 10)) {
                    percent_ = percent;
                    std::cerr << Line(false) << '\n';
                }
                percent_ = percent;
            }
        }
        CountBytes(false);
        if (Terminal()) Draw(false);
        return g_stopSignal != 0 ? 1 : 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kRedraw = std::chrono::milliseconds(100);

    static bool Terminal() {
        static const bool terminal = isatty(STDERR_FILENO) == 1;
        return terminal;
    }

    void BeginStep(const std::string& name) {
        // Lines tell what each step wrote: the bytes are counted as it begins and ends. A step that
        // follows another begins with the count its predecessor ended with (a walk of the volume
        // folder costs as much as a small step).
        if (step_ > 0)
            EndStep();
        else if (!Terminal())
            CountBytes(true);
        ++step_;
        name_ = name;
        percent_ = -1;
        bytesAtStart_ = bytes_;
        if (Terminal())
            Draw(true);
        else
            std::cerr << Line(false) << '\n';
    }
    void EndStep() {
        if (Terminal()) return;
        CountBytes(true);
        if (bytes_ > bytesAtStart_) std::cerr << Line(true) << '\n';
    }
    void CountBytes(bool now) {
        if (!written_) return;
        const Clock::time_point at = Clock::now();
        if (!now && at - counted_ < kRedraw) return;
        counted_ = at;
        bytes_ = written_();
    }
    // "build: step 36: Writing files: 45 %, 61.5 MB written (of about 66.3 MB)", the bytes only when asked.
    std::string Line(bool withBytes) const {
        std::string line = std::string(label_) + ": step " + std::to_string(step_) + ": " + name_;
        if (percent_ >= 0) line += ": " + std::to_string(percent_) + " %";
        if (withBytes && bytes_ > 0) {
            line += (percent_ >= 0 ? ", " : ": ") + Megabytes(bytes_) + " written";
            if (total_ > 0) line += " (of about " + Megabytes(total_) + ")";
        }
        return line;
    }
    // Draws the line again in place (a step's beginning at once, else at most ten times a second), cut
    // to the terminal's width so that it never wraps.
    void Draw(bool now) {
        const std::string line = Line(true);
        const Clock::time_point at = Clock::now();
        if (line == drawn_ || (!now && at - drawnAt_ < kRedraw)) return;
        drawn_ = line;
        drawnAt_ = at;
        winsize size{};
        std::string shown = line;
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && shown.size() >= size.ws_col)
            shown.resize(size.ws_col - 1);
        std::cerr << '\r' << shown << "\x1b[K" << std::flush;
    }

    const char* label_;
    std::string firstStep_;
    UserText userText_;
    WrittenBytes written_;
    uint64_t total_;
    DR_String* text_; // null when the engine could not make it: no status texts are read then
    int step_ = 0;
    std::string said_; // the engine's text of the step
    std::string name_; // as the user reads it
    int percent_ = -1;
    uint64_t bytes_ = 0;
    uint64_t bytesAtStart_ = 0;
    Clock::time_point counted_{};
    std::string drawn_;
    Clock::time_point drawnAt_{};
};

int32_t ReportProgress(float fraction, uintptr_t user) {
    return reinterpret_cast<Progress*>(user)->Report(fraction);
}

// The bytes of the files below a host folder; 0 when it is missing.
uint64_t BytesBelow(const fs::path& folder) {
    std::error_code error;
    uint64_t total = 0;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code sized;
        if (it->is_regular_file(sized)) total += it->file_size(sized);
    }
    return total;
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

// The project of one movie and its menu, built into O:\DVDVolume (the host folder `volume`) and recorded
// to recorder 0, whose disc's bytes discBytes counts; the caller disposes of the project. userSource
// names the source in the program's own messages.
void Author(DR_Project project, const std::string& sourceName, const std::string& userSource,
            const fs::path& volumeFolder, const WrittenBytes& discBytes, const UserText& userText) {
    const Text source(DrivePath(kSourceDrive, sourceName));
    DR_MediaFileInfo info{};
    {
        Progress imported("import", "Reading " + userSource, userText);
        Check(DR_AddMediaFile(project, source.get(), &info, &ReportProgress,
                              reinterpret_cast<uintptr_t>(&imported)),
              "DR_AddMediaFile");
    }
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
    {
        Progress made("movie", "Making the title", userText);
        Check(DR_CreateMovie(project, video, movie, &ReportProgress, reinterpret_cast<uintptr_t>(&made)),
              "DR_CreateMovie");
    }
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
    {
        Progress built("build", "Building the volume", userText,
                       [&volumeFolder] { return BytesBelow(volumeFolder); });
        Check(DR_BuildVolume(project, output.get(), &ReportProgress, reinterpret_cast<uintptr_t>(&built)),
              "DR_BuildVolume");
    }

    Check(DR_SelectDevice(0), "DR_SelectDevice");
    DR_SetMediaInTest(false);
    const Text volume(DrivePath(kOutputDrive, kVolumeName));
    const Text label(kVolumeName);
    int32_t recorded = 0;
    {
        // The disc holds the volume's files and its file system: the volume's size is what the
        // recording comes to, nearly.
        Progress progress("image", "Recording the disc", userText, discBytes, BytesBelow(volumeFolder));
        recorded = DR_BuildVolumeToDisc(project, volume.get(), label.get(), 0, &ReportProgress,
                                        reinterpret_cast<uintptr_t>(&progress));
    }
    DR_UnSelectDevice();
    Check(recorded, "DR_BuildVolumeToDisc");
}

// The engine takes file names in the ANSI code page, the host gives them in UTF-8: the name as the engine
// reads it; false when the code page lacks one of its letters, that letter (UTF-8) in `letter`.
bool EngineName(const std::string& host, std::string& out, std::string* letter = nullptr) {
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
    if (!whole) {
        // iconv stopped at the letter it cannot convert: its UTF-8 bytes, from the lead byte's length.
        const auto lead = static_cast<unsigned char>(left > 0 ? *from : 0);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (letter != nullptr) *letter = std::string(from, std::min(length, left));
        return false;
    }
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

// An earlier run's volume and work folders and build log, moved aside into a staging folder in the output
// folder while this run makes its own: a failed run puts the folders back as they were (keeping its own
// log, which tells why it failed), a stopped one the log too, a successful one removes them. A staging
// folder found at the start is a run's that was killed: what it holds is put back first, the log too.
class EarlierRun {
public:
    explicit EarlierRun(const fs::path& output) : output_(output), aside_(output / ".author_dvd-earlier") {}

    // False when one of them cannot be moved; those already moved are back then.
    bool SetAside() {
        std::error_code error;
        if (fs::exists(aside_, error) && !PutBack(true)) return false;
        fs::create_directory(aside_, error);
        if (error) return false;
        for (const char* name : kNames) {
            if (fs::symlink_status(output_ / name, error).type() == fs::file_type::not_found) continue;
            fs::rename(output_ / name, aside_ / name, error);
            if (error) {
                PutBack(true);
                return false;
            }
        }
        return true;
    }
    // Replaces this run's folders by the earlier ones, and with withLog its log by the earlier log (or
    // removes it when there was none; without, the earlier log goes unless this run wrote none); the
    // staging folder goes once it is empty.
    bool PutBack(bool withLog) {
        std::error_code error;
        bool whole = true;
        for (const char* name : kNames) {
            const bool log = std::string_view(name) == kLogName;
            const bool held = fs::symlink_status(aside_ / name, error).type() != fs::file_type::not_found;
            // A failed run's own log tells why it failed; one that wrote none keeps the earlier log.
            if (log && !withLog && fs::exists(output_ / name, error)) {
                if (held) fs::remove(aside_ / name, error);
                continue;
            }
            if (!held && !log) continue;
            win32::RemoveHostTree((output_ / name).string());
            if (held) fs::rename(aside_ / name, output_ / name, error);
            whole = whole && !error;
        }
        fs::remove(aside_, error);
        return whole && !error;
    }
    void Discard() { win32::RemoveHostTree(aside_.string()); }

private:
    static constexpr const char* kLogName = "build.log";
    static constexpr const char* kNames[] = {kVolumeName, "work", kLogName};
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
    CatchStopSignals();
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
    // What goes before any work is written: the output folder when this run made it.
    const auto refused = [&] {
        if (madeOutput) win32::RemoveHostTree(output.string());
        return 1;
    };
    std::string name;
    std::string letter;
    if (!EngineName(source.filename().string(), name, &letter)) {
        std::cerr << "author_dvd: the file name " << source.filename().string() << " holds the letter "
                  << letter << ", which the engine's code page lacks\n";
        return refused();
    }
    // The engine's temporary files (the system temporary folder) stay inside this run's work folder, so
    // that runs at the same time on one machine never share them, when the engine's code page can name
    // it; else in a folder of this run's own in the user's temporary folder. Removed at the end.
    fs::path temporary = work / "tmp";
    bool ownTemporary = false;
    if (std::string unused; !EngineName(temporary.string(), unused, &letter)) {
        const char* root = std::getenv("TMPDIR");
        const std::string base = root != nullptr && root[0] == '/' ? root : "/tmp";
        std::string pattern = base + "/author_dvd-XXXXXX";
        std::string lacking;
        if (!EngineName(pattern, unused, &lacking)) {
            std::cerr << "author_dvd: the output folder " << output.string() << " holds the letter " << letter
                      << ", and the temporary folder " << base << " the letter " << lacking
                      << ", which the engine's code page lacks: its temporary files can go to neither\n";
            return refused();
        }
        if (mkdtemp(pattern.data()) == nullptr) {
            std::cerr << "author_dvd: cannot make a folder in " << base << ": " << std::strerror(errno)
                      << '\n';
            return refused();
        }
        temporary = pattern;
        ownTemporary = true;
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
        if (ownTemporary) win32::RemoveHostTree(temporary.string());
        return refused();
    }

    // An earlier run's volume and work stay out of this run's way until it succeeds.
    EarlierRun earlier(output);
    if (!earlier.SetAside()) {
        std::cerr << "author_dvd: cannot set aside the earlier run in " << output.string() << '\n';
        fs::remove(part, error);
        if (ownTemporary) win32::RemoveHostTree(temporary.string());
        return refused();
    }
    // No partial volume stays after a failure: this run's image, volume folder, work folder and
    // temporary files go (the build's log stays, it tells why), the earlier run's come back, and the
    // output folder itself goes when this run made it.
    // The engine's files go with the named streams the file layer keeps beside them.
    const auto undo = [&](bool withLog) {
        fs::remove(part, error);
        win32::RemoveHostTree((output / kVolumeName).string());
        win32::RemoveHostTree(work.string());
        win32::RemoveHostTree(temporary.string());
        earlier.PutBack(withLog);
        if (madeOutput) win32::RemoveHostTree(output.string());
    };
    const auto failed = [&] {
        undo(false);
        return 1;
    };
    // A stop signal leaves the output folder as it was before the run (its build log too), said as
    // such; the exit status tells the signal.
    const auto stopped = [&] {
        undo(true);
        const int signal = g_stopSignal;
        std::cerr << "author_dvd: stopped by " << (signal == SIGINT ? "SIGINT" : "SIGTERM")
                  << ": nothing of this run is left in " << output.string() << '\n';
        return 128 + signal;
    };
    if (g_stopSignal != 0) return stopped();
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
    // How far the recorder has written its disc: the disc file grows as its blocks come.
    const WrittenBytes discBytes = [&disc] {
        std::error_code unknown;
        const uintmax_t size = fs::file_size(disc, unknown);
        return unknown ? uint64_t(0) : uint64_t(size);
    };

    fs::create_directories(temporary, error);
    setenv("TMPDIR", temporary.c_str(), 1);

    int status = 0;
    DR_Project project = nullptr;
    try {
        if (g_stopSignal != 0) throw Stopped{};
        Check(DR_Initialize(), "DR_Initialize");
        const Text projectName("author_dvd");
        const Text projectFolder(DrivePath(kOutputDrive, "work"));
        project = DR_NewDR(projectName.get(), projectFolder.get(), IsPalStream(source) ? 0 : 1, 0);
        Check(DR_GetLastError(), "DR_NewDR");
        Author(project, name, source.string(), output / kVolumeName, discBytes,
               [&](const std::string& text) { return UserPaths(text, name, source, output); });
    } catch (const Stopped&) {
        status = 1;
    } catch (const CallFailed& failed) {
        status = 1;
        if (!failed.call.empty()) {
            DR_String* text = DR_NewString(0, 4096);
            const int32_t code = DR_GetLastErrorMessage(text);
            const std::string said = text ? static_cast<const char*>(text->data) : "";
            // A recording that failed leaves no image: the user learns which file was not written.
            const std::string what = failed.call == std::string("DR_BuildVolumeToDisc")
                                         ? "cannot write " + image.string() + ": "
                                         : std::string();
            std::cerr << "author_dvd: " << what << failed.call << ": "
                      << UserPaths(said, name, source, output) << " (" << code << ")\n";
            DR_FreeString(text);
        }
    }
    DR_DisposeProject(project);
    DR_Deinitialize();
    const int32_t blocks = recorder.BlocksWritten(0) - before;
    recorder.Stop();
    // The last moment a stop signal undoes the run: after it the image takes its place.
    if (g_stopSignal != 0) {
        fs::remove(disc, error);
        return stopped();
    }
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
    win32::RemoveHostTree(temporary.string());
    if (status != 0) return failed();
    earlier.Discard();
    std::cout << (output / kVolumeName / "VIDEO_TS").string() << '\n' << image.string() << '\n';
    return 0;
}
