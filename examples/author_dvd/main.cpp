// Example: authors a DVD-Video folder and a disc image from one MPEG-2 program stream: the stream is
// imported into a session file, a project of one title set with one title (its video and first audio
// stream, chapters at 0 and 5 s, first play jumping to it) is built; the DVD formatter plans the volume
// (PrepareVolume), which starts the second chapter at the group of pictures holding 5 s, and writes its
// VIDEO_TS folder (WriteVolume), as the imager does with a folder sink; then the imager builds the same
// project from that plan (the volume is planned once) into one UDF 1.02 bridge image with ISO 9660 and
// Joliet (Prepare, Build, Finish into a file sink), reporting its progress through a TesmarStatusTickler.
//
//   author_dvd <program stream> <output folder>
//
// The output folder gets the project and session files under "work", the volume's VIDEO_TS and AUDIO_TS
// folders under "DVDVolume" and the image "DVDVolume.iso" (the volume's name). Paths reach the engine
// through drive S: (the source's folder) and drive O: (the output folder). Prints the image's progress as
// lines starting "image: ", then the VIDEO_TS folder and, as the last line, the image file. A source with
// more than one audio stream gets a line on stderr naming how many are not authored. On an engine
// error prints its message and exits with 1; an image whose build failed is removed.
#include <iconv.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/image/Imager.h"
#include "dvd/image/formatters/DVDFormatter.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/Tickler.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/session/CommandLinks.h"
#include "dvd/session/NavLayout.h"
#include "dvd/session/StatusTickler.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/SessionFileBuildHook.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/files/Drives.h"

namespace {

constexpr char kSourceDrive = 'S';
constexpr char kOutputDrive = 'O';
constexpr double kSecondChapter = 5.0; // seconds
// Stream class codes of the import: the major kind in the high half.
constexpr uint32_t kVideoClass = 1;
constexpr uint32_t kAudioClass = 3;
// Session files of an MPEG program stream.
constexpr uint32_t kProgramStreamFile = 6;
// Track types of a program chain.
constexpr int32_t kVideoTrack = 1;
constexpr int32_t kAudioTrack = 2;
// The file-system access layer's result codes.
constexpr int32_t kFsFirstCode = -16000;
constexpr int32_t kFsLastCode = -16074;
// The formatter's question before it deletes a VIDEO_TS folder it finds in the target.
constexpr int32_t kExistingFolderQuestion = -27316;

bool MapFolder(char letter, const std::filesystem::path& folder, const char* label) {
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

// A track segment playing the stream from its start for `seconds`.
void AddStreamSegment(TrackEditor& track, const std::string& sessionName, const DVDStream& stream,
                      double seconds) {
    SegmentEditor segment = track.AppendSegment();
    segment.GetStreamRef().SetSFRef(sessionName);
    segment.GetStreamRef().SetStreamID(stream.GetUniqueID());
    segment.SetStreamClassType(stream.GetStreamInfo().GetStreamClassType());
    segment.SetEsRelativeStart(0.0);
    segment.SetPgcRelativeStartTime(0.0);
    segment.SetPgcRelativePlayTime(seconds);
}

// Prints the imager's progress to stdout: each new message text, and the percentage at every tenth.
// The status object may report from a target's status thread as well: the lines are printed under a
// lock.
class ImageProgress final : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override {
        const int tenth = value <= 0.0 ? 0 : value >= 1.0 ? 10 : static_cast<int>(value * 10.0);
        const std::lock_guard<std::mutex> hold(lock_);
        if (tenth == lastTenth_) return;
        lastTenth_ = tenth;
        std::cout << "image: " << tenth * 10 << " %\n";
    }
    void SetStatusText(const std::string& text) override {
        const std::lock_guard<std::mutex> hold(lock_);
        if (text.empty() || text == lastText_) return;
        lastText_ = text;
        std::cout << "image: " << text << '\n';
    }

private:
    std::mutex lock_;
    std::string lastText_;
    int lastTenth_ = -1;
};

// Builds the project into the image file O:\<volume>.iso with the imager, from the plan the formatter
// made for the VIDEO_TS folder: the project's image script gets one source, the project itself (the
// authoring-script folder, without a file reference, whose directory entry the formatter filled), and a
// file sink. A failed build is aborted and its partial file removed, so that no image is left that looks
// finished. Returns the image's name.
std::string WriteImage(DREditor& project, std::unique_ptr<Image::DVDFormatter> planned) {
    const std::string name = Image::ProjectVolumeName(project) + ".iso";
    Image::ImageScript script = project.GetImageScript();
    Image::ImageSource source;
    script.GetSource(source);
    Image::FileDescriptor folder;
    source.GetAuthoringScriptFolder(folder);
    folder.SetIsAuthoringScript(true);
    // A DVD project's volume settings give the UDF part; Joliet is the image's own choice.
    Image::ImageOptions options;
    script.GetOptions(options);
    options.SetBuildJoliet(true);
    Image::ImageSink sink;
    script.GetSink(sink);
    sink.SetIsFolder(false);
    sink.SetPathName(DrivePath(kOutputDrive, name));

    ImageProgress progress;
    TesmarStatusTickler status{Tickler(&progress)};
    Image::image imager(script, &status);
    imager.UsePlannedFormatter(std::move(planned), project);
    try {
        imager.Prepare();
        imager.Build();
        imager.Finish();
        imager.set_exclusive_access(false);
    } catch (...) {
        try {
            imager.Abort();
            imager.set_exclusive_access(false);
        } catch (const std::exception&) {
            // the build's own error is the one reported
        }
        FileSpec partial(DrivePath(kOutputDrive, name));
        if (partial.Exists() && !partial.IsFolder()) (void)partial.Remove(); // a folder was never ours
        throw;
    }
    return name;
}

// Imports the program stream, builds the project of one title, runs the formatter into O:\ and the
// imager into O:\<volume>.iso; returns the image's name.
std::string Author(const std::string& sourceName) {
    RegisterProjectEditorPrototypes();
    Image::RegisterDirEntryPrototypes();
    InstallSessionFileMgrBuildHook();
    NavLayout::InstallNavLayoutBuildHooks();

    NodePtr root(new AVTree(InternName("DR")));
    DREditor project(root->AsMultiNode(), AVUndoAccessor());
    project.BindSchema(8);
    project.SetProjectFile(FileSpec(DrivePath(kOutputDrive, "work\\author_dvd.dvp")));
    ToDoEditor(project.GetToDoNode()).SetHasBeenChecked(true);

    // The program stream's elementary streams, in a session file of the project.
    SFEditor entry = project.GetSessionFilesSet().AddNew();
    const std::string sessionName = entry.GetName();
    std::vector<DVDStream> made;
    {
        BasicSessionFileMgr manager(project, sessionName);
        manager.GetSession().ImportFile(FileSpec(DrivePath(kSourceDrive, sourceName)), kProgramStreamFile, 0,
                                        made, Tickler());
    }
    const DVDStream* video = nullptr;
    const DVDStream* audio = nullptr;
    std::size_t audioStreams = 0;
    for (const DVDStream& stream : made) {
        const uint32_t major = static_cast<uint32_t>(stream.GetStreamInfo().GetStreamClassType()) >> 16;
        if (major == kVideoClass && video == nullptr) video = &stream;
        if (major == kAudioClass && audio == nullptr) audio = &stream;
        if (major == kAudioClass) ++audioStreams;
    }
    if (video == nullptr) throw KV_X(FourCharCode("DVer"), -1, "The program stream holds no video stream.");
    // The title plays one audio stream (a title holds at most eight): the caller learns which of the
    // source's streams are not on the disc instead of finding them missing.
    if (audioStreams > 1)
        std::cerr << "author_dvd: " << DrivePath(kSourceDrive, sourceName) << " holds " << audioStreams
                  << " audio streams: the title plays the first, the other " << audioStreams - 1
                  << " are not authored\n";
    const double seconds = video->GetStreamInfo().GetDuration();

    // One title: its video, its first audio stream, chapters at 0 and 5 s.
    PGCEditor title;
    project.AddPGC(title);
    title.SetUserPlayTime(seconds);
    TrackEditor videoTrack = title.InsertTrackOfType(kVideoTrack, true);
    AddStreamSegment(videoTrack, sessionName, *video, seconds);
    if (audio != nullptr) {
        TrackEditor audioTrack = title.InsertTrackOfType(kAudioTrack, true);
        AddStreamSegment(audioTrack, sessionName, *audio, seconds);
    }
    NavLayout::PlaceTitleInOwnTitleSet(project, title);
    if (seconds > kSecondChapter) {
        // A chapter starts a VOB, which must open with a group of pictures: the engine starts it at the
        // group that holds 5 s.
        EntryPointEditor chapter = title.InsertEntryPointAtTime(kSecondChapter);
        chapter.SetPgcRelativeTime(kSecondChapter);
        chapter.SetIsPTT(true);
        chapter.SetBPointType("PGENTRY");
    }

    // First play: a jump to the title.
    PGCEditor firstPlay;
    project.AddPGC(firstPlay);
    NavLayout::PlacePGC(project, firstPlay, 1, true, "", 0, 0, 0, true);
    CommandArray commands = firstPlay.GetPreCommandArray();
    CommandEditor jump = CommandLinks::InsertCommandAt(commands, 0);
    CommandLinks::SetLinkToPGC(jump, title);

    // The formatter over the folder sink O:\, as the imager runs it.
    Image::ImageScript script = project.GetImageScript();
    Image::ImageSink sink;
    script.GetSink(sink);
    sink.SetIsFolder(true);
    sink.SetPathName(DrivePath(kOutputDrive, ""));
    Image::ImageSource source;
    script.GetSource(source);
    Image::FileDescriptor folder;
    source.GetAuthoringScriptFolder(folder);

    // The folder's build reports nothing: its formatter keeps a status of its own.
    auto formatter = std::make_unique<Image::DVDFormatter>();
    formatter->PrepareVolume(project, sink, folder);
    formatter->WriteVolume();
    return WriteImage(project, std::move(formatter));
}

// ": " and the file-system layer's own text of one of its codes (-16000 to -16074); empty for other codes,
// whose texts the exception carries itself.
std::string CodeText(int32_t code) {
    if (code > kFsFirstCode || code < kFsLastCode) return {};
    return std::string(": ") + FsErrorName(code);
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

// The caller named the output folder: when the formatter asks whether a VIDEO_TS folder already there
// may be deleted, the answer is OK, so that a second run replaces the first. Every other question keeps
// the box's own answer (Cancel).
void AnswerExistingFolderQuestion() {
    std::string question;
    for (const TesmarMessage& record : ImageBuilderMessages::kImageBuilderMessages)
        if (record.GetCode() == kExistingFolderQuestion) question = record.GetDefaultText();
    win32::SetMessageBoxObserver([question](const win32::MessageBoxCall& box) {
        if (!question.empty() && box.text.rfind(question, 0) == 0) win32::QueueMessageBoxAnswer(win32::kIdOk);
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: author_dvd <program stream> <output folder>\n";
        return 2;
    }
    const std::filesystem::path source = std::filesystem::absolute(argv[1]);
    const std::filesystem::path output = std::filesystem::absolute(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(output / "work", error);
    if (error) {
        std::cerr << "author_dvd: cannot make " << output.string() << ": " << error.message() << '\n';
        return 1;
    }
    if (!MapFolder(kSourceDrive, source.parent_path(), "SOURCE") ||
        !MapFolder(kOutputDrive, output, "OUTPUT"))
        return 1;
    InstallWindowsFileSystems();
    AnswerExistingFolderQuestion();
    std::string name;
    if (!EngineName(source.filename().string(), name)) {
        std::cerr << "author_dvd: the file name " << source.filename().string()
                  << " has characters the engine's code page lacks\n";
        return 1;
    }
    std::string image;
    try {
        image = Author(name);
    } catch (const FileError& e) {
        std::cerr << "author_dvd: " << e.what() << CodeText(e.GetError()) << " (" << e.GetError() << ") "
                  << e.GetPath() << '\n';
        return 1;
    } catch (const KV_X& e) {
        std::cerr << "author_dvd: " << e.what() << CodeText(e.GetError()) << " (" << e.GetError() << ")\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "author_dvd: " << e.what() << '\n';
        return 1;
    }
    std::cout << (output / "DVDVolume" / "VIDEO_TS").string() << '\n' << (output / image).string() << '\n';
    return 0;
}
