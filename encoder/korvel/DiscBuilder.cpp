// The disc project, its writes and the recorder list through the engine's exports, found by name in
// the library loaded on first use (one load per process, kept until the process ends, as a
// delay-loaded library is).
#include "encoder/korvel/DiscBuilder.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ExportWorker.h"
#include "outside/com/Com.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"

namespace korvel {

namespace {

// What a status export answers when the engine lacks it.
constexpr int32_t kMissingExport = -1;

// The library tests name in place of kEngineLibrary ("" for none), and whether the module loaded
// is that one.
std::string& EngineLibraryName() {
    // Local to the function, so it is constructed on first use even when called during static
    // initialisation.
    static std::string name;
    return name;
}
bool g_engineNameChanged = false;

win32::HMODULE EngineModule() {
    static win32::HMODULE module = nullptr;
    // A failed load leaves module null, so the next call tries again. A changed name loads the new
    // library without freeing the earlier one.
    if (module == nullptr || g_engineNameChanged) {
        g_engineNameChanged = false;
        const std::string& name = EngineLibraryName();
        module = win32::LoadLibraryA(name.empty() ? kEngineLibrary : name.c_str());
    }
    return module;
}

// Calls the engine's export `name` of type F; a missing export answers kMissingExport for a
// status, a zero value otherwise.
template <typename F, typename... A> auto Engine(const char* name, A... args) {
    using R = std::invoke_result_t<F, A...>;
    // Looked up on each call rather than kept, so no pointer into an earlier library is held here
    // after SetEngineLibrary.
    const F function = EngineExport<F>(name);
    if constexpr (std::is_void_v<R>) {
        // A missing void export is skipped without a sign to the caller.
        if (function != nullptr) function(args...);
    } else if constexpr (std::is_same_v<R, int32_t>) {
        return function != nullptr ? function(args...) : kMissingExport;
    } else {
        // For a yes or no question a missing export therefore reads as no: without
        // "DR_DeviceHasTestMode" a recorder counts as having no test mode.
        return function != nullptr ? function(args...) : R{};
    }
}

// An 8-bit record over text the engine reads up to its NUL.
DR_String Record(std::string& text) {
    // The record points into text, which must outlive it and stay unchanged during the engine
    // call. That is why the callers first make a named local copy of a const string.
    return DR_String{text.data(), uint32_t(text.size()), 0};
}

EngineStreamRef StreamOf(const EngineMediaRecord& record, uint32_t stream) {
    EngineStreamRef ref{};
    std::memcpy(ref.name, record.name, sizeof ref.name);
    // A name that fills the whole field loses its last byte here, so the engine always finds an
    // end.
    ref.name[sizeof ref.name - 1] = '\0';
    ref.stream = stream;
    return ref;
}

// Searches by the engine's device number, because skipped devices make positions differ: if device
// 0 cannot burn DVDs, device 1 sits at position 0. The pointer is good until the list next
// changes.
const RecorderEntry* EntryOf(const std::vector<RecorderEntry>& list, int32_t index) {
    for (const RecorderEntry& entry : list)
        if (entry.index == index) return &entry;
    return nullptr;
}

} // namespace

// Takes effect at the next engine call; an empty path goes back to kEngineLibrary.
void SetEngineLibrary(const std::string& path) {
    EngineLibraryName() = path;
    g_engineNameChanged = true;
}

// Null both when the library cannot be loaded and when it lacks the export.
void* EngineExportAddress(const char* name) {
    win32::HMODULE module = EngineModule();
    return module != nullptr ? win32::GetProcAddress(module, name) : nullptr;
}

// Shared by the whole process, and atomic so that another thread can set it during a listing.
// EnumerateRecorders reads it without clearing it, so a value left set also stops the next listing
// after its first device.
std::atomic<uint8_t>& RecorderListCancel() {
    static std::atomic<uint8_t> request{0};
    return request;
}

std::string KorvelText(uint32_t id) {
    char text[512] = {};
    // Found through this function's own address, so the texts come from the module that holds this
    // code and not from the program that loaded it.
    const win32::HMODULE self = win32::ModuleOfAddress(reinterpret_cast<const void*>(&KorvelText));
    (void)win32::LoadStringA(self, id, text, int32_t(sizeof text));
    // The buffer starts zeroed, so an unknown id gives an empty string.
    return text;
}

// The device state decides first; the media state counts only for device state 5, and the media
// type only for media state 12. So (3, 12, 1) gives 2052, (5, 8, 1) gives 2058, (5, 12, 3) gives
// kTextReady and (5, 12, 7) gives 2057.
uint32_t RecorderStateString(int32_t deviceState, int32_t mediaState, int32_t mediaType) {
    switch (deviceState) {
    case 0:
    case 1:
        return 2050;
    case 2:
        return 2051;
    case 3:
        return 2052;
    case 4:
        return 2053;
    case 6:
        return 2060;
    case 7:
        return 2061;
    case 8:
        return 2062;
    // The only device state that goes on to the media switch.
    case 5:
        break;
    default:
        return kTextNotReady;
    }
    switch (mediaState) {
    case 0:
    case 11:
    case 13:
        return 2050;
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
        return 2054;
    case 5:
        return 2055;
    case 6:
        return 2056;
    case 7:
    case 9:
        return 2057;
    case 8:
        return 2058;
    case 12:
        if (mediaType >= 1 && mediaType <= 5) return kTextReady;
        if (mediaType >= 6 && mediaType <= 12) return 2057;
        return kTextNotReady;
    default:
        return kTextNotReady;
    }
}

int32_t DiscBuilder::InitializeEngine() {
    // COM also reports success when the thread was already initialised, and each success needs its
    // own CoUninitialize; the flag remembers that for ShutdownEngine.
    comStarted_ = com::CoInitialize(nullptr) >= 0;
    const auto initialize = EngineExport<decltype(&DR_Initialize)>("DR_Initialize");
    const auto setName = EngineExport<decltype(&DR_SetApplicationName)>("DR_SetApplicationName");
    // Both exports are checked before either is called, so the engine is never started without its
    // name being set.
    if (initialize == nullptr || setName == nullptr) {
        lastError_ = std::string("the engine library ") + kEngineLibrary + " cannot be loaded";
        // Set on failure too, so ShutdownEngine still goes through its engine cleanup.
        started_ = true;
        return 1;
    }
    const int32_t result = initialize();
    // The engine's record gets a local, writable copy of the constant.
    char name[sizeof kApplicationName];
    std::memcpy(name, kApplicationName, sizeof name);
    DR_String record{name, uint32_t(std::strlen(name)), 0};
    setName(&record);
    started_ = true;
    if (result != 0) FetchEngineError();
    lastFraction_ = phases_ = 0;
    return result;
}

// Call it right after the failing call, before another engine call can replace the message;
// TestWrite and BurnCopy fetch it before they unselect the device for that reason.
void DiscBuilder::FetchEngineError() {
    const auto lastError = EngineExport<decltype(&DR_GetLastErrorMessage)>("DR_GetLastErrorMessage");
    if (lastError == nullptr) {
        lastError_ = std::string("the engine library ") + kEngineLibrary + " lacks an export";
        return;
    }
    char buffer[1024] = {};
    // The record offers one byte less than the buffer holds, which leaves room for the final NUL.
    DR_String record{buffer, 1023, 0};
    lastError(&record);
    buffer[sizeof buffer - 1] = '\0'; // an engine that fills the whole buffer is cut here
    lastError_ = buffer;
}

int32_t DiscBuilder::PrepareProject(const ExportSettings& settings) {
    // No separator is added, so the temporary folder has to end with one: "C:\Temp\" gives
    // "C:\Temp\DVD", while "C:\Temp" would give "C:\TempDVD".
    projectFolder_ = Module().TemporaryFolder + "DVD";
    const int32_t made = win32::CreateDirectoryA(projectFolder_.c_str(), nullptr) ? 1 : 0;
    ntsc_ = settings.isPAL == 0 ? 1 : 0;
    std::string name = "DVD";
    DR_String nameRecord = Record(name);
    std::string folder = projectFolder_;
    DR_String folderRecord{folder.data(), 260, 0};
    // An existing project is kept, so a second call makes no new one until ShutdownEngine has
    // disposed of the first.
    if (project_ == nullptr)
        project_ = Engine<engine::NewDR>("DR_NewDR", &nameRecord, &folderRecord, ntsc_, int32_t(0));
    discLabel_ = settings.discLabel;
    // The unsigned comparison rejects negative indexes as well: -1 becomes 4294967295. The count
    // comes from EnumerateRecorders, which must have run before. On this return the recorder,
    // speed and copies keep their earlier values.
    if (uint32_t(settings.recorderIndex) >= uint32_t(recorderCount_)) return 1;
    recorderIndex_ = settings.recorderIndex;
    recorderSpeed_ = settings.recorderSpeed;
    // A count of 0 is taken as one copy.
    copies_ = settings.copies != 0 ? settings.copies : 1;
    return made;
}

// Adds the file, then makes a movie of each of its streams, sets the chapters and makes the movie
// the first to play. AddAudioTrack and SetLoopPlayback work on the movie_ left here, so this has
// to succeed before them. The result is 0, the status of the failing step, or -1 without a
// project.
int32_t DiscBuilder::AddVideoAndMovie(const std::string& file, const std::vector<double>& chapterTimes) {
    if (project_ == nullptr) {
        lastError_ = "no disc project";
        return -1;
    }
    std::string path = file;
    DR_String pathRecord = Record(path);
    // Cleared so that nothing of an earlier file remains in the record the engine fills.
    video_ = EngineMediaRecord{};
    int32_t r = Engine<engine::AddMediaFile>("DR_AddMediaFile", project_, &pathRecord, &video_,
                                             EngineProgress(&AuthorProgressCallback), uintptr_t(this));
    if (r != 0) {
        FetchEngineError();
        return r;
    }
    // An elementary video file has one stream; the engine's count is taken as it comes.
    for (uint32_t k = 0; k < video_.streamCount; ++k) {
        char movie[1024] = {};
        (void)Engine<engine::CreateMovie>("DR_CreateMovie", project_,
                                          StreamOf(video_, video_.firstStream + k), static_cast<char*>(movie),
                                          EngineProgress(&AuthorProgressCallback), uintptr_t(this));
        movie[sizeof movie - 1] = '\0';
        // Overwritten for each stream, so after the loop it names the last movie made.
        movie_ = movie;
        (void)Engine<engine::GetMovieDuration>("DR_GetMovieDuration", project_, movie_.c_str());
        // Without chapter times the movie gets a single point at 1.2, and the status of that call
        // is not looked at; a failure to set given times ends the method.
        if (chapterTimes.empty()) {
            const double one = 1.2;
            (void)Engine<engine::SetChapterPoints>("DR_SetChapterPoints", project_, movie_.c_str(), &one,
                                                   uint32_t(1));
        } else {
            const std::vector<double> times = chapterTimes;
            r = Engine<engine::SetChapterPoints>("DR_SetChapterPoints", project_, movie_.c_str(),
                                                 times.data(), uint32_t(times.size()));
            if (r != 0) {
                FetchEngineError();
                return r;
            }
        }
        r = Engine<engine::SetFirstPlay>("DR_SetFirstPlay", project_, movie_.c_str());
        if (r != 0) {
            FetchEngineError();
            return r;
        }
    }
    return 0;
}

// Attaches the file's audio to movie_, so the video has to be added first.
int32_t DiscBuilder::AddAudioTrack(const std::string& file) {
    if (project_ == nullptr) {
        lastError_ = "no disc project";
        return -1;
    }
    std::string path = file;
    DR_String pathRecord = Record(path);
    audio_ = EngineMediaRecord{};
    int32_t r = Engine<engine::AddMediaFile>("DR_AddMediaFile", project_, &pathRecord, &audio_,
                                             EngineProgress(&AuthorProgressCallback), uintptr_t(this));
    if (r != 0) {
        FetchEngineError();
        return r;
    }
    for (uint32_t s = audio_.firstStream; s < audio_.streamCount; ++s) {
        r = Engine<engine::AddAudio>("DR_AddAudio", project_, StreamOf(audio_, s), movie_.c_str(),
                                     int32_t(0));
        if (r != 0) {
            FetchEngineError();
            return r;
        }
    }
    return 0;
}

// The movie is named both as the one that ends and as the one to go to, which makes it repeat.
// Needs the project and the movie_ that AddVideoAndMovie leaves.
int32_t DiscBuilder::SetLoopPlayback() {
    const int32_t r =
        Engine<engine::SetMovieEndAction>("DR_SetMovieEndAction", project_, movie_.c_str(), movie_.c_str());
    if (r != 0) FetchEngineError();
    return r;
}

// Writes one disc on the selected device and blocks until the engine is done. The caller selects
// the device and sets factor_, test mode and ejecting beforehand, and fetches the error text
// afterwards.
int32_t DiscBuilder::Write(int32_t copy) {
    // Progress is measured afresh for each write; the previous disc's phases would otherwise count
    // in this one's steps.
    lastFraction_ = phases_ = 0;
    std::string label = discLabel_;
    DR_String labelRecord = Record(label);
    // Lives on this stack frame and goes to the callback as a number, so the engine may use it
    // only until the call below returns.
    BurnCall call{copy, this};
    return Engine<engine::DirectBuildToDisc>("DR_DirectBuildToDisc", project_, &labelRecord,
                                             EngineProgress(&BurnProgressCallback), uintptr_t(&call));
}

// Simulates one write. A recorder without test mode writes nothing, and the result is then that of
// selecting the device.
int32_t DiscBuilder::TestWrite() {
    int32_t r = Engine<engine::SelectDevice>("DR_SelectDevice", recorderIndex_);
    if (Engine<engine::Flag>("DR_DeviceHasTestMode")) {
        Engine<engine::SetFlag>("DR_SetMediaInTest", true);
        Engine<engine::SetNumber>("DR_SetDeviceSpeed", uint32_t(recorderSpeed_));
        factor_ = 100.0f / 60.0f;
        Engine<engine::SetNumber>("DR_SetNumOfDiscCopies", uint32_t(1));
        // The disc stays in the recorder, ready for a real burn after the test.
        Engine<engine::SetFlag>("DR_SetToEjectMedia", false);
        r = Write(1);
        // Cleared again at once, so that a later write on this engine is a real one.
        Engine<engine::SetFlag>("DR_SetMediaInTest", false);
    }
    if (r != 0) FetchEngineError();
    Engine<engine::NoArguments>("DR_UnSelectDevice");
    return r;
}

int32_t DiscBuilder::BurnCopy(int32_t copy) {
    (void)Engine<engine::SelectDevice>("DR_SelectDevice", recorderIndex_);
    if (Engine<engine::Flag>("DR_DeviceHasTestMode")) Engine<engine::SetFlag>("DR_SetMediaInTest", false);
    // Stays 1 when the recorder is not ready, so the caller sees a failure although the engine
    // reported none; lastError_ then holds the string table's text.
    int32_t r = 1;
    // The same pair of states for which RecorderStateString goes on to the media type. It is asked
    // of the engine now, not taken from the stored list, since the disc may have changed.
    if (Engine<engine::Number>("DR_GetDeviceState") == 5 &&
        Engine<engine::Number>("DR_GetMediaState") == 12) {
        Engine<engine::SetNumber>("DR_SetDeviceSpeed", uint32_t(recorderSpeed_));
        // Picks the weight of a phase: 100/60 (about 1.67) for a blank disc or one that can be
        // neither formatted nor erased, else 100/45 (about 2.22) for media type 5 and 100/76
        // (about 1.32) for other types.
        if (Engine<engine::Flag>("DR_IsMediaBlank") ||
            (!Engine<engine::Flag>("DR_IsMediaFormattable") && !Engine<engine::Flag>("DR_IsMediaErasable")))
            factor_ = 100.0f / 60.0f;
        else
            factor_ = Engine<engine::Number>("DR_GetMediaType") == 5 ? 100.0f / 45.0f : 100.0f / 76.0f;
        // Each finished disc comes out for the next one.
        Engine<engine::SetFlag>("DR_SetToEjectMedia", true);
        r = Write(copy);
        if (r != 0) FetchEngineError();
    } else {
        lastError_ = KorvelText(kTextNotReady);
    }
    Engine<engine::NoArguments>("DR_UnSelectDevice");
    return r;
}

// Turns the engine's fractions into whole steps for the progress window. Steps too small to show
// are not lost, because lastFraction_ moves only when something was reported.
int32_t DiscBuilder::Progress(float fraction, int32_t copy) {
    // The engine's fractions run from 0 to 1 in each phase; others are brought into that range,
    // and a fraction that is no number reports nothing.
    if (std::isnan(fraction)) return 0;
    const float f = std::fmin(std::fmax(fraction, 0.0f), 1.0f);
    const float F = factor_;
    // Rounded to the nearest whole step. In the first phase with a factor of 100/60, a fraction of
    // 0.2 gives 0.33 + 0.5, cut to 0, and nothing is reported; 0.4 then gives 0.67 + 0.5, cut to
    // 1, and lastFraction_ becomes 0.4.
    const float e = std::trunc(f * F - lastFraction_ * F + phases_ * F + 0.5f);
    if (e != 0) {
        if (progress_ != nullptr) progress_->Advance(copy, 1, int32_t(e));
        lastFraction_ = f;
    }
    // The exact comparison works because the clamp turns 1 and everything above it into exactly
    // 1.0f. The next phase starts again from 0, and phases_ counts the finished ones until the
    // next Write or InitializeEngine.
    if (f == 1.0f) {
        lastFraction_ = 0;
        phases_ += 1;
    }
    return 0;
}

// The engine hands back the number it was given, which is the builder's address. A cancel is
// answered with 0xFF without asking the user, as no disc is being written yet; progress counts
// towards copy 1.
int32_t DiscBuilder::AuthorProgressCallback(float fraction, uintptr_t builder) {
    auto* self = reinterpret_cast<DiscBuilder*>(builder);
    if (self == nullptr) return 0;
    if (self->progress_ != nullptr && self->progress_->IsCancelled(false)) return 0xFF;
    return self->Progress(fraction, 1);
}

// Receives the address of Write's BurnCall, which carries the copy number along with the builder.
int32_t DiscBuilder::BurnProgressCallback(float fraction, uintptr_t call) {
    try {
        const auto* burn = reinterpret_cast<const BurnCall*>(call);
        if (burn == nullptr || burn->builder == nullptr) return 0;
        DiscBuilder& self = *burn->builder;
        // Cancelling a write spoils the disc: the user confirms first.
        if (self.progress_ != nullptr && self.progress_->IsCancelled(true)) return 0xFF;
        return self.Progress(fraction, burn->copy);
    } catch (...) {
        // No exception may pass through the engine's frames; the answer 0 is the one given when
        // nothing was cancelled, so the write goes on.
        return 0;
    }
}

// Appends the DVD recorders found to list and keeps its own copy in recorders_, from which the
// state, name and capacity are answered later. Only recorders_ is cleared first; list keeps what
// the caller had in it. A cancel returns the request's non-zero value and leaves the entries found
// so far in both.
int32_t DiscBuilder::EnumerateRecorders(std::vector<RecorderEntry>& list) {
    recorders_.clear();
    int32_t count = 0;
    int32_t r = Engine<engine::CountDevices>("DR_CountDevices", &count);
    if (r != 0) FetchEngineError();
    // A negative count is taken as none. The count includes devices that are not listed below, so
    // it bounds the engine's numbers, not the length of the list.
    recorderCount_ = count > 0 ? count : 0;
    char vendor[255], product[255], version[255];
    DR_String vendorRecord{vendor, 128, 0}, productRecord{product, 128, 0}, versionRecord{version, 128, 0};
    for (int32_t i = 0; i < recorderCount_; ++i) {
        // The buffers are shared by all devices; without clearing them, a device that gives no
        // name would show the one before it.
        std::memset(vendor, 0, sizeof vendor);
        std::memset(product, 0, sizeof product);
        std::memset(version, 0, sizeof version);
        (void)Engine<engine::SelectDevice>("DR_SelectDevice", i);
        r = Engine<engine::DeviceName>("DR_DeviceName", &vendorRecord, &productRecord, &versionRecord);
        // Texts that fill their buffers end at the buffer's last byte.
        vendor[sizeof vendor - 1] = product[sizeof product - 1] = '\0';
        if (Engine<engine::Flag>("DR_CanBurnDVD")) {
            char letter[256] = {};
            r = Engine<engine::GetDriveLetter>("DR_GetDriveLetter", static_cast<char*>(letter));
            letter[sizeof letter - 1] = '\0';
            // The drive type is asked for a root path, so "D:" becomes "D:\".
            const std::string root = std::string(letter) + "\\";
            const uint32_t type = win32::GetDriveTypeA(root.c_str());
            // Leaves out devices without a usable drive, and texts longer than a letter and its
            // colon.
            if (type != win32::kDriveUnknown && type != win32::kDriveNoRootDir && std::strlen(letter) <= 2) {
                RecorderEntry entry;
                // The engine's device number, which DR_SelectDevice takes; not the position in the
                // list.
                entry.index = i;
                // Looks like "D:\VENDOR PRODUCT". The burning page compares this text with the
                // saved recorder name, so changing its form would make saved names stop matching.
                entry.displayName = std::string(letter) + "\\" + vendor + " " + product;
                entry.deviceState = Engine<engine::Number>("DR_GetDeviceState");
                entry.mediaState = Engine<engine::Number>("DR_GetMediaState");
                entry.mediaType = Engine<engine::Number>("DR_GetMediaType");
                // Divided as a double to keep the fraction. An engine answer of 2084864 gives
                // 4072, the value RecorderCapacity falls back on.
                entry.capacity = double(Engine<engine::DiscCapacity>("DR_GetDiscCapacity")) / 512.0;
                list.push_back(entry);
                recorders_.push_back(entry);
            }
        }
        // Comes before the cancel check, so that a cancelled listing leaves no device selected.
        Engine<engine::NoArguments>("DR_UnSelectDevice");
        if (const uint8_t cancel = RecorderListCancel().load()) return cancel;
    }
    return r;
}

// Tells the state stored by the last EnumerateRecorders or RefreshRecorderState without asking the
// engine, so a disc inserted since then does not show.
std::string DiscBuilder::RecorderStateText() const {
    const RecorderEntry* entry = EntryOf(recorders_, recorderIndex_);
    return KorvelText(entry == nullptr
                          ? kTextNotFound
                          : RecorderStateString(entry->deviceState, entry->mediaState, entry->mediaType));
}

// Reads the three states of one listed recorder again; name and capacity stay as they were. An
// index that is not in the list does nothing, not even select a device.
void DiscBuilder::RefreshRecorderState(int32_t index) {
    for (RecorderEntry& entry : recorders_) {
        if (entry.index != index) continue;
        (void)Engine<engine::SelectDevice>("DR_SelectDevice", index);
        entry.deviceState = Engine<engine::Number>("DR_GetDeviceState");
        entry.mediaState = Engine<engine::Number>("DR_GetMediaState");
        entry.mediaType = Engine<engine::Number>("DR_GetMediaType");
        Engine<engine::NoArguments>("DR_UnSelectDevice");
        return;
    }
}

// Empty for an index that is not in the list, -1 included.
std::string DiscBuilder::RecorderDisplayName(int32_t index) const {
    const RecorderEntry* entry = EntryOf(recorders_, index);
    return entry != nullptr ? entry->displayName : std::string();
}

// Gives 4072 when the chosen recorder is not in the list, so callers have a size to work with even
// without one.
double DiscBuilder::RecorderCapacity() const {
    const RecorderEntry* entry = EntryOf(recorders_, recorderIndex_);
    return entry != nullptr ? entry->capacity : 4072.0;
}

// Selects the chosen recorder to ask it and leaves no device selected, so it does not belong
// between another method's select and unselect.
bool DiscBuilder::RecorderHasTestMode() {
    (void)Engine<engine::SelectDevice>("DR_SelectDevice", recorderIndex_);
    const bool answer = Engine<engine::Flag>("DR_DeviceHasTestMode");
    Engine<engine::NoArguments>("DR_UnSelectDevice");
    return answer;
}

// Undoes InitializeEngine and PrepareProject. A second call finds both flags cleared and makes no
// engine or COM call.
void DiscBuilder::ShutdownEngine() {
    if (started_) {
        // The order matters: the engine needs the live project to empty its folder, and the folder
        // can be removed only once it is empty.
        if (project_ != nullptr) {
            (void)Engine<engine::EmptyTemporaryDir>("DR_EmptyTemporaryDir", project_);
            (void)win32::RemoveDirectoryA(projectFolder_.c_str()); // only when empty
            Engine<engine::DisposeProject>("DR_DisposeProject", project_);
            // Lets a later PrepareProject make a new project rather than use the disposed one.
            project_ = nullptr;
        }
        if (const auto deinitialize = EngineExport<decltype(&DR_Deinitialize)>("DR_Deinitialize"))
            deinitialize();
        started_ = false;
        char temp[260] = {};
        const uint32_t size = win32::GetTempPathA(sizeof temp, temp);
        // GetTempPathA gives 0 on failure and the size needed when the buffer is too small. In
        // either case temp holds no usable path, and the delete could then fall on an "SS0" in the
        // current folder.
        if (size != 0 && size < sizeof temp) (void)DeleteTree(std::string(temp) + "SS0");
    }
    // Kept apart from started_, because each successful CoInitialize needs exactly one matching
    // call, whatever became of the engine.
    if (comStarted_) com::CoUninitialize();
    comStarted_ = false;
    recorders_.clear();
    lastError_.clear();
}

} // namespace korvel
