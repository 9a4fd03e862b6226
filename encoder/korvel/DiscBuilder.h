// Korvel's driver of the DVD engine, which it loads by name on first use and reaches only through
// the engine's C exports: the engine's start and end, one project per export (the encoded video
// with one movie, its chapters, audio and loop), the test write and the copies, the engine's
// progress turned into steps of the burn progress, and the list of recorders with their states.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "encoder/korvel/EngineExports.h"

namespace korvel {

struct ExportSettings;

// What the engine's progress reaches: steps of the current task and the user's cancel request.
class BurnProgress {
public:
    virtual ~BurnProgress() = default;
    // Copy number (from 1), step, position in the current task (-1: move by the step).
    virtual void Advance(int32_t copy, int32_t step, int32_t position) = 0;
    // The user's cancel request; with ask the user first confirms it.
    virtual bool IsCancelled(bool ask) = 0;
};

// One DVD recorder of the list: the engine's device index (indexes may have gaps), "letter\vendor
// product", the loaded disc's capacity in megabytes (the engine's 2048-byte sectors ÷ 512), and the
// device state, media state and media type the engine last reported.
struct RecorderEntry {
    int32_t index = 0;
    std::string displayName;
    double capacity = 0;
    int32_t deviceState = 0;
    int32_t mediaState = 0;
    int32_t mediaType = 0;
};

// The process-wide request that stops an enumeration of the recorders between two recorders: set
// by the export dialog's thread, read by the enumerating thread.
std::atomic<uint8_t>& RecorderListCancel();

class DiscBuilder {
public:
    DiscBuilder() = default;
    DiscBuilder(const DiscBuilder&) = delete;
    DiscBuilder& operator=(const DiscBuilder&) = delete;

    // On the host's thread: initialises COM for it, starts the engine and gives it the
    // application's name. Answers the engine's start result (0 success); a missing engine library
    // or export answers 1 and leaves the reason as the last error text.
    int32_t InitializeEngine();
    // On the host's thread, when the session ends: empties and disposes of the project, shuts a
    // started engine down, ends COM for the thread and deletes the engine's "SS0" folder in the
    // system's temporary folder. Nothing of the engine when InitializeEngine was never called.
    void ShutdownEngine();

    // On the worker thread. Creates the project folder (TemporaryFolder + "DVD") and the project
    // (NTSC when settings.isPAL is 0) and takes the recorder, speed and copies (0 copies are 1).
    // Answers 1 at once after the project when no listed recorder is chosen; else whether the
    // folder was made (nonzero) .
    int32_t PrepareProject(const ExportSettings& settings);
    // Imports the video file and makes one movie of each video stream with its chapters (one at
    // 1.2 s without chapter times) that plays first. 0, else the engine's error code (or -1
    // without a project); the last error text then holds the engine's text.
    int32_t AddVideoAndMovie(const std::string& file, const std::vector<double>& chapterTimes);
    // Imports the audio file and adds each of its streams to the movie. 0 or the engine's code.
    int32_t AddAudioTrack(const std::string& file);
    // The movie plays again when it ends. 0 or the engine's code.
    int32_t SetLoopPlayback();
    // Simulated write on a recorder with a test mode (none: nothing written, the selection's
    // result stands); the recorder is unselected in every case. 0 or an error code.
    int32_t TestWrite();
    // Writes copy `copy` (from 1) when the recorder is ready with a usable disc (device state 5,
    // media state 12); else answers 1 with the text 2049 and leaves the disc alone. The disc is
    // ejected when written.
    int32_t BurnCopy(int32_t copy);
    // Replaces the last error text with the engine's (at most 1023 bytes).
    void FetchEngineError();

    // The engine's progress functions: the user value is the builder (authoring) or a BurnCall
    // (writing). Answer 0 to go on, 0xFF to cancel; a failure inside the burn one answers 0.
    static int32_t AuthorProgressCallback(float fraction, uintptr_t builder);
    static int32_t BurnProgressCallback(float fraction, uintptr_t call);
    struct BurnCall {
        int32_t copy;
        DiscBuilder* builder;
    };

    // Recorders. Fills `list` (appended) and the builder's own list with the DVD writers whose drive
    // letter the system knows; answers the last engine result, or the cancel request's value when
    // it stopped the enumeration.
    int32_t EnumerateRecorders(std::vector<RecorderEntry>& list);
    // The state message of the chosen recorder (string 2063 when it is not listed).
    std::string RecorderStateText() const;
    void RefreshRecorderState(int32_t index);
    // The display name of the entry with that index; "" when none.
    std::string RecorderDisplayName(int32_t index) const;
    // Megabytes on the chosen recorder's disc; 4072.0 when it is not listed.
    double RecorderCapacity() const;
    bool RecorderHasTestMode();
    void ChooseRecorder(int32_t index) { recorderIndex_ = index; }
    int32_t ChosenRecorder() const { return recorderIndex_; }
    const std::vector<RecorderEntry>& Recorders() const { return recorders_; }

    void SetProgress(BurnProgress* progress) { progress_ = progress; }
    bool EngineStarted() const { return started_; }
    bool HasProject() const { return project_ != nullptr; }
    int32_t Copies() const { return copies_; }
    float ProgressFactor() const { return factor_; }
    const std::string& MovieName() const { return movie_; }
    const std::string& LastErrorText() const { return lastError_; }

private:
    int32_t Progress(float fraction, int32_t copy);
    int32_t Write(int32_t copy);

    bool started_ = false;
    bool comStarted_ = false;
    int32_t ntsc_ = 0;
    EngineProject project_ = nullptr;
    std::string projectFolder_;
    std::string discLabel_;
    EngineMediaRecord video_{};
    EngineMediaRecord audio_{};
    std::string movie_;
    int32_t recorderIndex_ = -1;
    int32_t recorderSpeed_ = 0;
    int32_t copies_ = 1;
    int32_t recorderCount_ = 0;
    float factor_ = 50.0f; // 100 ÷ the phases expected: 2 for importing and movie creation
    float lastFraction_ = 0;
    float phases_ = 0;
    std::string lastError_;
    std::vector<RecorderEntry> recorders_;
    BurnProgress* progress_ = nullptr;
};

// The engine library's file name, searched in Korvel's folder and then on "Path".
inline constexpr char kEngineLibrary[] = "Parvane.dll";
// Tests: the engine library (a Windows path) that the next engine call loads in place of
// kEngineLibrary found on the search path; "" goes back to that. The library loaded before stays
// loaded. Call only while no engine call runs.
void SetEngineLibrary(const std::string& path);
// The name Korvel gives the engine.
inline constexpr char kApplicationName[] = "Corvane Marquel Pro";

// Korvel's string table (code page 936): the text of an identifier, "" when it is missing.
std::string KorvelText(uint32_t id);
inline constexpr uint32_t kTextCancelBurnQuestion = 2039;
inline constexpr uint32_t kTextCancelBurnCaption = 2040;
inline constexpr uint32_t kTextClose = 2041;
inline constexpr uint32_t kTextEncoding = 2042;
inline constexpr uint32_t kTextAuthoring = 2043;
inline constexpr uint32_t kTextBurning = 2044;
inline constexpr uint32_t kTextEncodeErrorTitle = 2045;
inline constexpr uint32_t kTextEncodeError = 2046;
inline constexpr uint32_t kTextAuthorErrorTitle = 2047;
inline constexpr uint32_t kTextBurnErrorTitle = 2048;
inline constexpr uint32_t kTextNotReady = 2049;
inline constexpr uint32_t kTextReady = 2059;
inline constexpr uint32_t kTextNotFound = 2063;
inline constexpr uint32_t kTextInsertBlank = 2065;
inline constexpr uint32_t kTextInsertBlankCaption = 2066;

// The message of the state table for a recorder's device state, media state and media type.
uint32_t RecorderStateString(int32_t deviceState, int32_t mediaState, int32_t mediaType);

} // namespace korvel
