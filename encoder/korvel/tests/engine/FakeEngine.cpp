// A stand-in engine library for Korvel's tests: exports the engine functions Korvel calls with the
// engine's shapes, logs each call in order, keeps a list of recorders with one selected, and answers
// with the failures and progress the tests script (FakeEngineControl.h). Calls may come from the
// export worker's thread; one lock guards the state, never held while a progress function runs.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "encoder/korvel/tests/engine/FakeEngineControl.h"

// Gives each entry point an unmangled C name and keeps it visible from the shared library, so that
// it can be found by name. A test scripts the state through the FakeEngine functions, and the DR_
// functions then read it. Those with progress go through Log, Outcome and Report in that order and
// change the state only when neither a failure nor a cancel stopped them. Log, Outcome and Report
// take the lock themselves, so none of them may be called while it is held: std::mutex is not
// recursive.
#define FAKE_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The shapes the engine's header declares, which Korvel binds: a definition that differs from its
// declaration there does not compile.
using Progress = DR_ProgressCallback;
using MediaRecord = DR_MediaFileInfo;
using StreamRef = DR_MediaStream;

struct Failure {
    int32_t code;
    std::string text;
};

// Everything the calls share, guarded by lock. FakeEngineReset puts the scripted values back to
// the defaults given here, so a new field needs a line there too.
struct State {
    std::mutex lock;
    std::string log;
    int32_t initResult = 0;
    std::string lastError;
    std::vector<FakeRecorder> recorders;
    // An index into recorders, or -1 for none. It can outlast a change of the list, which is why
    // Selected checks it against the size.
    int32_t selected = -1;
    // Keyed by the full export name, such as "DR_AddMediaFile"; an entry stays until the reset, so
    // the failure repeats on each call.
    std::map<std::string, Failure> failures;
    std::map<std::string, std::vector<float>> progress;
    uint32_t first = 0;
    uint32_t count = 1;
    int32_t imports = 0;
    int32_t movies = 0;
    bool inTest = false;
    uint32_t speed = 0;
    uint32_t copies = 1;
    bool eject = false;
    // Only its address matters: it is the one project handle given out, and calls that compare
    // against it log " ?" for any other.
    int project = 0;
    // The gate: while held, the recorder count waits (gateWaiting set) until it is released.
    bool gateHeld = false;
    bool gateWaiting = false;
    std::condition_variable gate;
};

// Built on the first call, which C++ makes safe between threads and independent of the order in
// which globals are set up.
State& S() {
    static State state;
    return state;
}

void Log(const std::string& line) {
    std::lock_guard<std::mutex> hold(S().lock);
    S().log += line + "\n";
}

// The failure scripted for the export (reported as the engine does: code and last error), or 0.
int32_t Outcome(const char* name) {
    // Clears the last error even when nothing is scripted, so a text lasts only until the next
    // call that comes through here.
    std::lock_guard<std::mutex> hold(S().lock);
    S().lastError.clear();
    const auto found = S().failures.find(name);
    if (found == S().failures.end()) return 0;
    S().lastError = found->second.text;
    return found->second.code;
}

// Reports the export's scripted fractions; true when the caller cancelled.
bool Report(const char* name, Progress progress, uintptr_t user) {
    // The fractions are copied under the lock and reported after it is released. A progress
    // function may therefore call back into this library, and the "cancelled" line below can take
    // the lock again.
    std::vector<float> fractions;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        const auto found = S().progress.find(name);
        if (found != S().progress.end()) fractions = found->second;
    }
    if (progress == nullptr) return false;
    for (const float f : fractions) {
        // Only the low byte of the answer counts: 1 cancels, while 0x100 goes on. The fractions
        // after a cancel are not reported.
        if ((progress(f, user) & 0xFF) != 0) {
            Log(std::string(name) + " cancelled");
            return true;
        }
    }
    return false;
}

// Reads up to the terminator and ignores the record's length. A null record, null data or a kind
// other than 0 reads as "?", so a wrong argument shows up in the log.
std::string Text(const DR_String* record) {
    if (record == nullptr || record->data == nullptr || record->kind != 0) return "?";
    return static_cast<const char*>(record->data);
}

// The selected recorder, or null.
FakeRecorder* Selected() {
    State& s = S();
    return s.selected >= 0 && size_t(s.selected) < s.recorders.size() ? &s.recorders[size_t(s.selected)]
                                                                      : nullptr;
}

// Copies one field of the selected recorder under the lock. Without a selection it gives the
// type's zero value, so the yes/no queries built on it answer false.
template <typename T> T Field(T FakeRecorder::*field) {
    std::lock_guard<std::mutex> hold(S().lock);
    const FakeRecorder* r = Selected();
    return r != nullptr ? r->*field : T{};
}

std::string Number(double value) {
    char text[64];
    // Six significant digits without trailing zeros: 12.5 logs as "12.5" and 10.0 as "10".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

FAKE_ENGINE_EXPORT int32_t DR_Initialize(void) {
    Log("DR_Initialize");
    std::lock_guard<std::mutex> hold(S().lock);
    // The text is set only for a refused start, ready for DR_GetLastErrorMessage; a successful
    // start leaves the last error as it was.
    if (S().initResult != 0) S().lastError = "engine start refused";
    return S().initResult;
}

FAKE_ENGINE_EXPORT int32_t DR_Deinitialize(void) {
    Log("DR_Deinitialize");
    return 0;
}

FAKE_ENGINE_EXPORT void DR_SetApplicationName(DR_String* name) {
    // Unlike Text, this takes exactly length characters, so a wrong length shows in the logged
    // name.
    Log("DR_SetApplicationName " + (name != nullptr && name->kind == 0 && name->data != nullptr
                                        ? std::string(static_cast<const char*>(name->data), name->length)
                                        : std::string("?")));
}

// Does not go through Outcome, so reading the message does not clear it.
FAKE_ENGINE_EXPORT int32_t DR_GetLastErrorMessage(DR_String* message) {
    Log("DR_GetLastErrorMessage");
    std::lock_guard<std::mutex> hold(S().lock);
    const std::string& text = S().lastError;
    if (message == nullptr || message->data == nullptr || message->length == 0) return 0;
    const size_t copy = std::min<size_t>(message->length - 1, text.size());
    std::memcpy(message->data, text.data(), copy);
    static_cast<char*>(message->data)[copy] = '\0';
    static_cast<char*>(message->data)[message->length] = '\0';
    message->length = uint32_t(text.size());
    return 0;
}

FAKE_ENGINE_EXPORT DR_Project DR_NewDR(DR_String* name, DR_String* folder, int32_t ntsc, int32_t type) {
    // The folder's length is logged beside its text because Text does not look at it.
    Log("DR_NewDR " + Text(name) + " " + Text(folder) + " " + std::to_string(ntsc) + " " +
        std::to_string(type) + (folder != nullptr ? " length " + std::to_string(folder->length) : ""));
    (void)Outcome("DR_NewDR");
    // The handle is given out even when a failure is scripted: the failure shows only in the last
    // error, so a caller has to ask for that.
    return &S().project;
}

FAKE_ENGINE_EXPORT void DR_DisposeProject(DR_Project project) {
    Log(std::string("DR_DisposeProject") + (project == &S().project ? "" : " ?"));
}

FAKE_ENGINE_EXPORT int32_t DR_EmptyTemporaryDir(DR_Project /*project*/) {
    Log("DR_EmptyTemporaryDir");
    return Outcome("DR_EmptyTemporaryDir");
}

FAKE_ENGINE_EXPORT int32_t DR_AddMediaFile(DR_Project project, DR_String* path, MediaRecord* record,
                                           Progress progress, uintptr_t user) {
    Log("DR_AddMediaFile " + Text(path) + (project == &S().project ? "" : " ?"));
    if (const int32_t r = Outcome("DR_AddMediaFile")) return r;
    // A cancel also answers 0, but leaves the record untouched and uses up no number. The first
    // import completed after a reset is named "SF1", the next "SF2".
    if (Report("DR_AddMediaFile", progress, user)) return 0;
    std::lock_guard<std::mutex> hold(S().lock);
    std::snprintf(record->name, sizeof record->name, "SF%d", ++S().imports);
    record->firstStream = S().first;
    record->streamCount = S().count;
    return 0;
}

FAKE_ENGINE_EXPORT int32_t DR_CreateMovie(DR_Project /*project*/, StreamRef stream, char* name,
                                          Progress progress, uintptr_t user) {
    Log("DR_CreateMovie " + std::string(stream.name) + " " + std::to_string(stream.stream));
    if (const int32_t r = Outcome("DR_CreateMovie")) return r;
    if (Report("DR_CreateMovie", progress, user)) return 0;
    std::lock_guard<std::mutex> hold(S().lock);
    // The caller's buffer must hold 16 bytes. "PGC" with a ten-digit number and the terminator
    // takes 14, so no name is cut.
    std::snprintf(name, 16, "PGC%d", ++S().movies);
    return 0;
}

FAKE_ENGINE_EXPORT double DR_GetMovieDuration(DR_Project /*project*/, const char* movie) {
    Log("DR_GetMovieDuration " + std::string(movie));
    return 10.0;
}

FAKE_ENGINE_EXPORT int32_t DR_SetChapterPoints(DR_Project /*project*/, const char* movie, const double* times,
                                               uint32_t count) {
    std::string line = "DR_SetChapterPoints " + std::string(movie);
    // Times follow the movie on the same line: 0 and 12.5 for PGC1 give "DR_SetChapterPoints PGC1
    // 0 12.5".
    for (uint32_t i = 0; i < count; ++i) line += " " + Number(times[i]);
    Log(line);
    return Outcome("DR_SetChapterPoints");
}

FAKE_ENGINE_EXPORT int32_t DR_SetFirstPlay(DR_Project /*project*/, const char* target) {
    Log("DR_SetFirstPlay " + std::string(target));
    return Outcome("DR_SetFirstPlay");
}

FAKE_ENGINE_EXPORT int32_t DR_AddAudio(DR_Project /*project*/, StreamRef stream, const char* movie,
                                       int32_t track) {
    Log("DR_AddAudio " + std::string(stream.name) + " " + std::to_string(stream.stream) + " " + movie + " " +
        std::to_string(track));
    return Outcome("DR_AddAudio");
}

FAKE_ENGINE_EXPORT int32_t DR_SetMovieEndAction(DR_Project /*project*/, const char* movie,
                                                const char* target) {
    Log("DR_SetMovieEndAction " + std::string(movie) + " " + target);
    return Outcome("DR_SetMovieEndAction");
}

FAKE_ENGINE_EXPORT int32_t DR_DirectBuildToDisc(DR_Project /*project*/, DR_String* label, Progress progress,
                                                uintptr_t user) {
    // The line is put together under the lock but logged after the inner block has released it, as
    // Log takes the same lock. It carries the speed, copies and eject settings, whose setters log
    // nothing themselves.
    std::string line;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        line = "DR_DirectBuildToDisc " + Text(label) + " device " + std::to_string(S().selected) + " test " +
               std::to_string(int(S().inTest)) + " speed " + std::to_string(S().speed) + " copies " +
               std::to_string(S().copies) + " eject " + std::to_string(int(S().eject));
    }
    Log(line);
    // A scripted failure comes before any progress, and a cancelled build answers 0 with the disc
    // left as it was.
    if (const int32_t r = Outcome("DR_DirectBuildToDisc")) return r;
    if (Report("DR_DirectBuildToDisc", progress, user)) return 0;
    std::lock_guard<std::mutex> hold(S().lock);
    // A written disc is no longer blank; an ejected one leaves the drive without a disc.
    if (FakeRecorder* r = Selected(); r != nullptr && !S().inTest) {
        r->blank = 0;
        r->mediaState = 6;
        // From here DR_GetMediaState answers 0, although mediaState is 6, because the device state
        // is no longer 5.
        if (S().eject) r->deviceState = 2;
    }
    return 0;
}

FAKE_ENGINE_EXPORT int32_t DR_CountDevices(int32_t* count) {
    Log("DR_CountDevices");
    // A unique_lock because the wait must release the lock; otherwise the call that opens the gate
    // could never take it.
    std::unique_lock<std::mutex> hold(S().lock);
    S().gateWaiting = S().gateHeld;
    // Returns at once when the gate is open; the condition is checked again after each wake-up, so
    // a stray one does not let the count through.
    S().gate.wait(hold, [] { return !S().gateHeld; });
    S().gateWaiting = false;
    *count = int32_t(S().recorders.size());
    return 0;
}

FAKE_ENGINE_EXPORT int32_t DR_SelectDevice(int32_t index) {
    Log("DR_SelectDevice " + std::to_string(index));
    std::lock_guard<std::mutex> hold(S().lock);
    // A refused index leaves the earlier selection in place.
    if (index < 0 || size_t(index) >= S().recorders.size()) return -1;
    S().selected = index;
    return 0;
}

FAKE_ENGINE_EXPORT void DR_UnSelectDevice(void) {
    Log("DR_UnSelectDevice");
}

FAKE_ENGINE_EXPORT int32_t DR_DeviceName(DR_String* vendor, DR_String* product, DR_String* version) {
    std::lock_guard<std::mutex> hold(S().lock);
    const FakeRecorder* r = Selected();
    if (r == nullptr) return -1;
    // The engine copies without a bound: texts longer than the caller's buffers fill them.
    const auto put = [](DR_String* record, const char* text) {
        std::memcpy(record->data, text, std::min<size_t>(std::strlen(text) + 1, 255));
    };
    put(vendor, r->vendor);
    put(product, r->product);
    put(version, "1.00");
    return 0;
}

FAKE_ENGINE_EXPORT bool DR_CanBurnDVD(void) {
    return Field(&FakeRecorder::canBurnDVD) != 0;
}

FAKE_ENGINE_EXPORT int32_t DR_GetDriveLetter(char* buffer) {
    std::lock_guard<std::mutex> hold(S().lock);
    const FakeRecorder* r = Selected();
    // Without a selected recorder the buffer is not written.
    if (r == nullptr) return -1;
    std::memcpy(buffer, r->driveLetter, std::min<size_t>(std::strlen(r->driveLetter) + 1, 256));
    return 0;
}

FAKE_ENGINE_EXPORT int32_t DR_GetDeviceState(void) {
    return Field(&FakeRecorder::deviceState);
}

FAKE_ENGINE_EXPORT int32_t DR_GetMediaState(void) {
    // Any device state other than 5 hides the scripted media state. Both reads take the lock on
    // their own, so this must not be called with it held.
    return DR_GetDeviceState() == 5 ? Field(&FakeRecorder::mediaState) : 0;
}

FAKE_ENGINE_EXPORT int32_t DR_GetMediaType(void) {
    return Field(&FakeRecorder::mediaType);
}

FAKE_ENGINE_EXPORT bool DR_IsMediaBlank(void) {
    return Field(&FakeRecorder::blank) != 0;
}

FAKE_ENGINE_EXPORT bool DR_IsMediaFormattable(void) {
    return Field(&FakeRecorder::formattable) != 0;
}

FAKE_ENGINE_EXPORT bool DR_IsMediaErasable(void) {
    return Field(&FakeRecorder::erasable) != 0;
}

FAKE_ENGINE_EXPORT uint64_t DR_GetDiscCapacity(void) {
    return Field(&FakeRecorder::capacity);
}

FAKE_ENGINE_EXPORT bool DR_DeviceHasTestMode(void) {
    return Field(&FakeRecorder::hasTestMode) != 0;
}

FAKE_ENGINE_EXPORT void DR_SetMediaInTest(bool flag) {
    Log("DR_SetMediaInTest " + std::to_string(int(flag)));
    std::lock_guard<std::mutex> hold(S().lock);
    S().inTest = flag;
}

FAKE_ENGINE_EXPORT void DR_SetDeviceSpeed(uint32_t speed) {
    std::lock_guard<std::mutex> hold(S().lock);
    S().speed = speed;
}

FAKE_ENGINE_EXPORT void DR_SetNumOfDiscCopies(uint32_t copies) {
    std::lock_guard<std::mutex> hold(S().lock);
    // Zero is ignored and the earlier number kept.
    if (copies != 0) S().copies = copies;
}

FAKE_ENGINE_EXPORT void DR_SetToEjectMedia(bool flag) {
    std::lock_guard<std::mutex> hold(S().lock);
    S().eject = flag;
}

// The calls so far, one a line; the log is emptied by the next reset. The text stays valid until
// the next call into the stand-in.
FAKE_ENGINE_EXPORT const char* FakeEngineLog(void) {
    static std::string copy;
    std::lock_guard<std::mutex> hold(S().lock);
    // Copied because a call on another thread may append to the log and move its text while the
    // caller is still reading.
    copy = S().log;
    return copy.c_str();
}

FAKE_ENGINE_EXPORT void FakeEngineReset(int32_t initResult) {
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.log.clear();
    s.initResult = initResult;
    s.lastError.clear();
    s.recorders.clear();
    s.selected = -1;
    s.failures.clear();
    s.progress.clear();
    s.first = 0;
    s.count = 1;
    s.imports = s.movies = 0;
    s.inTest = false;
    s.speed = 0;
    s.copies = 1;
    s.eject = false;
    // Opening the gate here lets a count still waiting from an earlier test finish instead of
    // blocking its thread for good.
    s.gateHeld = s.gateWaiting = false;
    s.gate.notify_all();
}

FAKE_ENGINE_EXPORT void FakeEngineHoldEnumeration(int32_t hold) {
    std::lock_guard<std::mutex> guard(S().lock);
    S().gateHeld = hold != 0;
    // Wakes a waiting count, which looks at gateHeld again: it goes on after a 0 and keeps waiting
    // after another hold.
    S().gate.notify_all();
}

FAKE_ENGINE_EXPORT int32_t FakeEngineEnumerationWaiting() {
    std::lock_guard<std::mutex> guard(S().lock);
    // Turns 1 only after the count has been logged and has found the gate held, so a test can poll
    // this before acting in the middle of an enumeration.
    return S().gateWaiting ? 1 : 0;
}

FAKE_ENGINE_EXPORT void FakeEngineSetRecorders(const FakeRecorder* recorders, int32_t count) {
    std::lock_guard<std::mutex> hold(S().lock);
    // Replaces the whole list, with a negative count giving an empty one. The selection is not
    // touched and now refers to whatever stands at that index.
    S().recorders.assign(recorders, recorders + std::max(count, 0));
}

FAKE_ENGINE_EXPORT void FakeEngineFail(const char* name, int32_t code, const char* text) {
    std::lock_guard<std::mutex> hold(S().lock);
    // A second script for the same name replaces the first. Only functions that ask Outcome are
    // affected: a failure for "DR_SelectDevice" would change nothing. The text must not be null,
    // as it becomes a std::string.
    S().failures[name] = Failure{code, text};
}

FAKE_ENGINE_EXPORT void FakeEngineProgress(const char* name, const float* fractions, int32_t count) {
    std::lock_guard<std::mutex> hold(S().lock);
    // Read by the functions that call Report, such as DR_CreateMovie. Without an entry, or with a
    // count of 0, the progress function is not called at all.
    S().progress[name].assign(fractions, fractions + std::max(count, 0));
}

FAKE_ENGINE_EXPORT void FakeEngineSetStreams(uint32_t first, uint32_t count) {
    std::lock_guard<std::mutex> hold(S().lock);
    // Later imports hand these out as the first stream and the stream count; records already
    // filled keep theirs.
    S().first = first;
    S().count = count;
}
