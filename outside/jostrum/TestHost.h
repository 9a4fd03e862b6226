// A test host of the effect interface: loads an effect module, reads its property list, binds the
// entry the list names and drives it command by command, for one or more instances, with frames read
// from raw ARGB files; it serves the callbacks and records what it is given.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "outside/jostrum/Effect.h"
#include "outside/win32/PropertyList.h"

namespace jostrum {

// The effect property list: resource "PIPL" 16000, a US English copy and a British English one.
inline constexpr uint16_t kEffectPropertyListId = 16000;
inline constexpr uint16_t kLanguageUsEnglish = 0x0409;
inline constexpr uint16_t kLanguageBritishEnglish = 0x0809;

// One copy of the list, property by property (texts are the counted ones, entry the terminated one).
struct EffectDescription {
    size_t propertyCount = 0;
    bool oneVendor = true; // every property of the vendor of the first
    uint32_t vendor = 0;
    uint32_t kind = 0;
    std::string name;
    std::string category;
    std::string entryName;
    uint32_t pluginVersion = 0;  // 'ePVR'
    uint16_t interfaceMajor = 0; // 'eSVR'
    uint16_t interfaceMinor = 0;
    uint32_t version = 0;     // 'eVER'
    uint16_t info = 0;        // 'eINF'
    uint32_t globalFlags = 0; // 'eGLO'
    std::string matchName;    // 'eMNA'
    uint32_t aeFlags = 0;     // 'aeFL'
};
// The kind of an effect.
inline constexpr uint32_t kKindEffect = win32::PropertyCode('e', 'F', 'K', 'T');

// Reads one copy; nothing when the bytes are no property list or lack a property above.
std::optional<EffectDescription> ReadEffectDescription(const uint8_t* bytes, size_t size);

// Pictures of a raw file of width x height pixels of four bytes alpha, red, green, blue (what ffmpeg's
// "-pix_fmt argb -f rawvideo" writes); nothing when the file is missing, empty or not whole pictures.
struct ArgbFrames {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::vector<uint8_t>> pictures;
};
std::optional<ArgbFrames> ReadArgbFrames(const std::string& hostPath, int32_t width, int32_t height);

// What the host's callbacks do when asked, beyond serving.
enum class Throw { Nothing, BadAlloc, Runtime };
enum class ModuleAnswer { Loaded, None, Other };

struct TestHostConfig {
    // Time: frame n lies at n x timeStep; the total time is frames x timeStep unless totalTime gives
    // one (any value, a broken host's negative one too).
    int32_t timeStep = 100;
    uint32_t timeScale = 2500;
    std::optional<int32_t> totalTime;
    int32_t pixelAspectNum = 1;
    uint32_t pixelAspectDen = 1;
    // The output world's size; 0 takes the frames' (the world is made again when they change size).
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    // The platform data's module instance: the loaded module's (found from the entry's address), none,
    // or otherModule.
    ModuleAnswer moduleAnswer = ModuleAnswer::Loaded;
    void* otherModule = nullptr;
    bool givesDrawingDc = true;
    // Adding the parameter of that name answers addParamAnswer instead.
    std::string failParamName;
    ErrorCode addParamAnswer = kErrFailed;
    ErrorCode progressAnswer = kErrNone;
    // When set, the progress callback's answer instead (called with what the effect reports, on the
    // effect's thread).
    std::function<ErrorCode(int32_t done, int32_t total)> onProgress;
    // What print, copy and checkout throw instead of serving (a host that breaks its contract).
    Throw printThrows = Throw::Nothing;
    Throw copyThrows = Throw::Nothing;
    Throw checkoutThrows = Throw::Nothing;
    // Called inside every copy, on the caller's thread, before the copy is made.
    std::function<void()> onCopy;
};

// One copy callback as given.
struct CopyCall {
    Rect32 source;
    Rect32 target;
    int32_t sourceWidth = 0;
    int32_t targetWidth = 0;
    ErrorCode answer = kErrNone;
};
struct CheckoutCall {
    int32_t index = 0;
    int32_t time = 0;
    int32_t timeStep = 0;
    uint32_t timeScale = 0;
};

class TestInstance;

class TestHost {
public:
    explicit TestHost(TestHostConfig config = {});
    // Frees the module. Instances must be gone first.
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Loads the module at the Windows path, reads both copies of its property list and binds the
    // entry the US English copy names. False with LoadError() set on any failure.
    bool Load(const std::string& windowsPath);
    const std::string& LoadError() const { return loadError_; }
    void* Module() const { return module_; }
    EffectEntry Entry() const { return entry_; }
    const EffectDescription& Description() const { return description_; }
    const EffectDescription& BritishDescription() const { return britishDescription_; }

    // The pictures every instance's input layer shows (frame n at time n x timeStep).
    void SetFrames(ArgbFrames frames);
    const ArgbFrames& Frames() const { return frames_; }
    TestHostConfig& Config() { return config_; }

    // A new instance with the parameters the effect defined (command 4), each at its default.
    std::unique_ptr<TestInstance> NewInstance();

    // What the effect defined and registered, and the global block it left in the output record.
    std::vector<ParamDef> DefinedParams() const;
    std::vector<CustomUiInfo> RegisteredUis() const;
    Handle GlobalData() const {
        std::lock_guard lock(mutex_);
        return globalData_;
    }

    // Journal of copies, checkouts, check-ins and progress calls, of all instances.
    std::vector<CopyCall> Copies() const;
    std::vector<CheckoutCall> Checkouts() const;
    int32_t Checkins() const;
    int32_t ProgressCalls() const;

private:
    friend class TestInstance;
    friend struct HostCallbackTable;

    TestHostConfig config_;
    std::string loadError_;
    void* module_ = nullptr;
    EffectEntry entry_ = nullptr;
    EffectDescription description_;
    EffectDescription britishDescription_;
    ArgbFrames frames_;

    mutable std::mutex mutex_; // guards what follows
    Handle globalData_ = nullptr;
    std::vector<ParamDef> params_;
    std::vector<CustomUiInfo> uis_;
    std::vector<CopyCall> copies_;
    std::vector<CheckoutCall> checkouts_;
    int32_t checkins_ = 0;
    int32_t progressCalls_ = 0;
};

// One effect instance: its records, parameter values, sequence block, output world and the device
// context its draw events paint into. One thread at a time per instance.
class TestInstance {
public:
    ~TestInstance();
    TestInstance(const TestInstance&) = delete;
    TestInstance& operator=(const TestInstance&) = delete;

    // Calls the entry with the instance's records: the host's global block and the instance's
    // sequence block go into both records, and come back from the output record.
    ErrorCode Command(int32_t command, void* extra = nullptr);
    // Command 11 for frame number frame (current time frame x timeStep) at that quality, after the
    // input layer is set to the frame and the output world filled with fill bytes.
    ErrorCode Render(int32_t frame, int32_t quality, uint8_t fill = 0x5A);
    // Command 15 with the event.
    ErrorCode Event(EventRecord& event);

    InputRecord& Input() { return in_; }
    OutputRecord& Output() { return out_; }
    // Parameter i of the list the entry receives (0 the input layer).
    ParamDef& Param(size_t index) { return params_.at(index); }
    size_t ParamCount() const { return params_.size(); }
    const World& OutputWorld() const { return output_; }
    const std::vector<uint8_t>& OutputPixels() const { return outputPixels_; }
    Handle SequenceData() const { return sequenceData_; }
    void SetSequenceData(Handle handle) { sequenceData_ = handle; }

    // The device context draw events paint into: a memory dc holding a 32-bit section of width x
    // height (made on first use, white), and its pixels' colour (0x00BBGGRR).
    gdi::HDC DrawingDc();
    uint32_t DrawnPixel(int32_t x, int32_t y);
    static constexpr int32_t kDrawingWidth = 320;
    static constexpr int32_t kDrawingHeight = 420;

    // The context handle the instance gives draw events.
    DrawContext Context() { return reinterpret_cast<DrawContext>(this); }

private:
    friend class TestHost;
    friend struct HostCallbackTable;
    explicit TestInstance(TestHost* host);
    void ShowFrame(int32_t frame, World* world, std::vector<uint8_t>* pixels) const;
    void EnsureOutput();

    TestHost* host_;
    InputRecord in_;
    OutputRecord out_;
    std::vector<ParamDef> params_;
    std::vector<ParamDef*> paramPointers_;
    std::vector<uint8_t> inputPixels_;
    std::vector<uint8_t> outputPixels_;
    World output_;
    Handle sequenceData_ = nullptr;
    std::vector<uint8_t> checkedOut_; // the pixels of the layer checked out last
    bool holdsCheckout_ = false;
    gdi::HDC dc_ = nullptr;
    gdi::HBITMAP section_ = nullptr;
    gdi::HGDIOBJ previous_ = nullptr;
    uint32_t* sectionBits_ = nullptr;
};

// Host memory of every host in the process: blocks made by newHandle and not yet disposed.
size_t LiveHandleCount();
// The next count calls of newHandle answer null; 0 ends it.
void FailNextHandles(int32_t count);
// Blocks larger than this are refused (1 GiB at first).
void SetHandleLimit(uint64_t bytes);

} // namespace jostrum
