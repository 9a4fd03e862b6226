// The system device enumerator of the video graph stand-in: device categories whose monikers bind to
// the filters tests registered, with property bags holding their friendly names; the external
// transport interface of tape devices; and a simulated DV camcorder whose output pin offers 'dvsd'
// samples of a size the test chooses and streams the DV frames it is given.
#pragma once

#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dshow {

// clang-format off
inline constexpr GUID kClsidSystemDeviceEnum          {0x62BE5D10, 0x60EB, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID kCategoryVideoInputDevice       {0x860BB310, 0x5D01, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID kCategoryAudioInputDevice       {0x33D9A762, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID kCategoryVideoCompressor        {0x33D9A760, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID kIidICreateDevEnum              {0x29840822, 0x5B84, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID kIidIPropertyBag                {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr GUID kIidIMoniker                    {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIidIEnumMoniker                {0x00000102, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIidIAMExtTransport             {0xA03CD5F0, 0x3045, 0x11CF, {0x8C, 0x44, 0x00, 0xAA, 0x00, 0x6B, 0x68, 0x14}};
inline constexpr GUID kClsidSmartTee                  {0xCC58E280, 0x8AA1, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr GUID kIidIAMStreamConfig             {0xC6E13340, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr GUID kPinCategoryCapture             {0xFB6C4281, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr GUID kClsidInfiniteTee               {0xF8388A40, 0xD5BB, 0x11D0, {0xBE, 0x5A, 0x00, 0x80, 0xC7, 0x06, 0x56, 0x8E}};
inline constexpr GUID kClsidDvSplitter                {0x4EB31670, 0x9FC6, 0x11CF, {0xAF, 0x6E, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};
// clang-format on

// Named values of a device: "FriendlyName" as a BSTR (kVtBstr) when the device has one, and the
// device's other named texts.
struct IPropertyBag : IUnknown {
    // kEInvalidArg for a value the bag does not hold; *value is set only on success.
    virtual HRESULT Read(const char16_t* name, com::VARIANT* value, void* errorLog) = 0;

protected:
    ~IPropertyBag() = default;
};

// A device's name in the enumerator: it binds to the device's filter, or to its property bag.
struct IMoniker : IUnknown {
    virtual HRESULT BindToObject(void* bindContext, IMoniker* left, const GUID& iid, void** object) = 0;
    virtual HRESULT BindToStorage(void* bindContext, IMoniker* left, const GUID& iid, void** object) = 0;

protected:
    ~IMoniker() = default;
};

struct IEnumMoniker : IUnknown {
    // Up to count monikers with a reference each; S_OK when all were given, S_FALSE when fewer.
    virtual HRESULT Next(uint32_t count, IMoniker** monikers, uint32_t* fetched) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumMoniker() = default;
};

struct ICreateDevEnum : IUnknown {
    // S_OK with an enumerator of the category's devices; S_FALSE with none when it has no device.
    virtual HRESULT CreateClassEnumerator(const GUID& category, IEnumMoniker** enumerator,
                                          uint32_t flags) = 0;

protected:
    ~ICreateDevEnum() = default;
};

// A tape device's transport. Parameter 5016 sends a raw AV/C command: *value is its length in bytes
// and *data the command, which the response replaces (same length).
inline constexpr int32_t kExtTransportRawCommand = 5016;
struct IAMExtTransport : IUnknown {
    virtual HRESULT GetTransportBasicParameters(int32_t parameter, int32_t* value, uint8_t** data) = 0;

protected:
    ~IAMExtTransport() = default;
};

// The format a capture pin streams in (the capture graph builder finds it for PIN_CATEGORY_CAPTURE
// on the device's output).
struct IAMStreamConfig : IUnknown {
    virtual HRESULT SetFormat(const MediaType* type) = 0;
    // *type: a new type the caller deletes (DeleteMediaType).
    virtual HRESULT GetFormat(MediaType** type) = 0;

protected:
    ~IAMStreamConfig() = default;
};

// ---- Devices, for tests.

// A device of a category: its friendly name (absent: its bag has no "FriendlyName") and the filter
// its moniker binds to (made for every bind; a null answer fails the bind with E_FAIL).
struct DeviceEntry {
    bool hasName = true;
    std::string friendlyName;
    std::function<IBaseFilter*()> makeFilter;
};
// Adds the device at the end of the category's list; ClearDevices empties every category.
void AddDevice(const GUID& category, DeviceEntry entry);
// The same with further named texts its bag answers as BSTRs ("FccHandler", "CLSID"...).
using DeviceValues = std::vector<std::pair<std::string, std::string>>;
void AddDevice(const GUID& category, DeviceEntry entry, DeviceValues values);
void ClearDevices();

// The simulated DV camcorder: one output pin "DV A/V Out" whose only type is interleaved 'dvsd'
// with the sample size given (120,000 for a 525/60 deck, 144,000 for 625/50), streaming `frames`
// (whole DV frames, repeated from the first after the last) at the deck's rate, its IAMStreamConfig
// answering that type (SetFormat takes only the same type); one input pin "DV A/V In" taking 'dvsd'
// samples, whose bytes it appends to the raw DV file `recordPath` (none: not kept); its own reference
// clock (IReferenceClock of the filter, answering ReferenceTime); with transport, the filter offers
// IAMExtTransport and answers raw commands from its script (a response for a command, else the
// default given), counting the commands. The new filter holds one reference.
struct CamcorderScript {
    uint32_t sampleSize = 120000;
    // The deck's media type leaves its sample size at 0, as some upstream pins do; its frames are
    // still sampleSize bytes each.
    bool typeWithoutSampleSize = false;
    bool transport = true;
    std::vector<uint8_t> frames;
    std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> responses;
    std::vector<uint8_t> defaultResponse = {0x0C, 0x20, 0xD0, 0x60};
    HRESULT commandResult = 0;
    std::string recordPath;
    // After this many recorded samples (0: never) the deck aborts the run: the graph is told
    // EC_ERRORABORT with abortResult, as a deck whose tape is full would.
    int32_t abortAfterSamples = 0;
    HRESULT abortResult = 0;
    // The first this many runs of the graph fail to start the deck's stream (E_FAIL), as a deck
    // still busy with its tape would.
    int32_t refusedStarts = 0;
    // After this many streamed frames (0: never) the deck is unplugged: the graph is told
    // EC_DEVICE_LOST with 0 as its second parameter.
    int32_t lostAfterFrames = 0;
    // The deck takes a sample on its input only when the test lets it (LetCamcordersTake), as a
    // deck paced by its own frame clock, so that a test decides how many frames it plays.
    bool pacedByTest = false;
    // The deck plays its frames once and ends its stream, as a tape that runs out (else it starts
    // them again).
    bool playOnce = false;
};
IBaseFilter* MakeSimulatedCamcorder(const CamcorderScript& script);
// Raw commands the simulated camcorders were sent, in order, since the last ClearDevices.
std::vector<std::vector<uint8_t>> CamcorderCommands();
// Samples the camcorders received on their inputs since the last ClearDevices; waits up to
// timeoutMs (real time) for at least `count`, answering how many there are.
int32_t WaitForRecordedSamples(int32_t count, int32_t timeoutMs);
// The presentation times (start and end, 100 ns units; -1 for a sample without times) of those samples,
// in the order the decks received them.
struct SampleTimes {
    int64_t start = -1;
    int64_t stop = -1;
    bool operator==(const SampleTimes&) const = default;
};
std::vector<SampleTimes> RecordedSampleTimes();
// Waits up to timeoutMs (real time) until a sample waits at a paced camcorder's input with no turn
// left to take it, as a deck's source has handed on its next frame; true when one does.
bool WaitForSampleAtCamcorder(int32_t timeoutMs);
// Lets paced camcorders take that many more samples between them; a negative count lets them take
// every sample from now on (until the next ClearDevices).
void LetCamcordersTake(int32_t samples);

// The Smart Tee (kClsidSmartTee): "Input" takes any type; "Capture" passes every sample on as it
// came, "Preview" the same samples without their times.
//
// The Infinite Pin Tee (kClsidInfiniteTee): "Input" takes any type and every sample goes to each
// connected output; it offers "Output1" and "Output2", and a new free output ("Output3", ...) as soon
// as the last free one is connected.
//
// The DV Splitter (kClsidDvSplitter): its "Input" takes interleaved 'dvsd' frames (the standard by
// the connection's sample size); every frame gives its picture out of "DVVidOut0" (video 'dvsd', the
// frame's bytes as they came) and its sound out of "AudOut00" (48 kHz stereo 16-bit PCM as
// libavformat's DV demuxer reads it, or silence as long as the frame's place in the standard's sound
// pattern gives when a damaged frame's sound cannot be read), both with the frame's times. The
// graph's Render puts it, as "DV Splitter", behind an interleaved DV output.

} // namespace dshow
