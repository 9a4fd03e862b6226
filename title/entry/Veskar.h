// Veskar, the title plug-in entry: what the editing host sees of it. The host loads the library by
// name, hands over its table of host functions, starts the library, creates, renders, saves and
// restores titles through the exports below and the CG::Title interface, and shuts the library down
// in two calls. Every export uses the C calling convention and lets no exception out.
//
// Threads: the library's caches of parsed titles and of keyed render states are shared by all titles
// and not locked, so every CG_ call, every Render with a sequence key and every SerializeAndCache
// come from the host's one calling thread, even for titles of their own (two threads rendering with
// keys at once corrupt the render-state cache). Beyond that a title is used by one thread at a time.
// The host's image operations are called on the threads of the engine's image cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "title/framework/ReferenceCount.h"

namespace Lumaret {
class Layout;
}

namespace CG {

// The codes the exports and titles answer (the image callbacks answer 0 or -1 besides).
inline constexpr int32_t kSuccess = 0;
inline constexpr int32_t kFailure = -1;
inline constexpr int32_t kCreationFailed = -10;
inline constexpr int32_t kBadArgument = -30;
inline constexpr int32_t kNoHostFunction = -40;
inline constexpr int32_t kNotRendered = -50;

// The host's image operations, which the engine's image cache reaches through the library's image
// loader. The values are the loader's, forwarded unchanged and in order (the image's name first).
class HostImageAccess {
public:
    // 0 when the host knows the image and wrote its width and height.
    virtual uint8_t GetImageInfo(const char* name, int32_t* width, int32_t* height) = 0;
    // 0 when the host wrote the image's pixels (32-bit B, G, R, A rows of stride bytes).
    virtual uint8_t ReadImage(const char* name, uint8_t* pixels, int32_t stride, int32_t value1,
                              int32_t value2, int32_t width, int32_t height) = 0;

protected:
    ~HostImageAccess() = default;
};

// The host's renaming of a title's file references and font names. Asked first with a null buffer
// and capacity 0 for the units a replacement needs (a positive count means replace), then with a
// buffer of that capacity. The host sets *changed when it wants the title's owner to learn of it.
class HostNameResolver {
public:
    virtual int32_t ResolveFileReference(const char16_t* name, char16_t* buffer, int32_t capacity,
                                         uint8_t* changed) = 0;
    virtual int32_t ResolveFontName(const char16_t* name, char16_t* buffer, int32_t capacity,
                                    uint8_t* changed) = 0;

protected:
    ~HostNameResolver() = default;
};

// The host's function table: an object owned by the host whose first interface pointer is its image
// access and whose second, directly behind it, its name resolver. The library keeps the pointer it
// is given and never copies or frees the table.
class RequiredFunctions : public HostImageAccess, public HostNameResolver {};

// A title's motion: how a roll or crawl moves over the host's frames. Exchanged with the host as this
// 24-byte record; the padding bytes the library writes are 0.
struct MotionSettings {
    uint8_t Play_Forward = 1;    // nonzero: the sequence plays forward
    uint8_t Start_on_Screen = 0; // nonzero: the first frame shows the content already on screen
    uint8_t padding1[2] = {};
    int32_t Pre_Roll = 0;       // frames before the motion starts
    int32_t Ease_In = 0;        // frames of easing at the start of the motion
    uint8_t End_off_Screen = 0; // nonzero: the last frame shows the content gone off screen
    uint8_t padding2[3] = {};
    int32_t Post_Roll = 0; // frames after the motion ends
    int32_t Ease_Out = 0;  // frames of easing at the end of the motion
};
static_assert(sizeof(MotionSettings) == 24);
static_assert(offsetof(MotionSettings, Start_on_Screen) == 1 && offsetof(MotionSettings, Pre_Roll) == 4 &&
              offsetof(MotionSettings, Ease_In) == 8 && offsetof(MotionSettings, End_off_Screen) == 12 &&
              offsetof(MotionSettings, Post_Roll) == 16 && offsetof(MotionSettings, Ease_Out) == 20);

// Saving a title into the host's project (the title envelope).
class Serializeable {
public:
    // The bytes SerializeAndCache needs: 0, or 1 when the layout cannot report its size.
    virtual int32_t GetSerializedSize(uint32_t* count) = 0;
    // Writes the envelope into buffer: 0; 4 for a capacity of 0 or below or a null buffer; 1 when the
    // envelope needs more than capacity bytes. Nothing is written unless the answer is 0.
    virtual int32_t SerializeAndCache(int32_t capacity, uint8_t* buffer) = 0;

protected:
    ~Serializeable() = default;
};

// A title: one layout of the engine (still, roll or crawl) with its motion settings. Born with one
// reference; the host drops it with Release. Used by one thread at a time, and keyed renders and
// saves only from the host's calling thread (above).
class Title : public virtual Lumaret::ReferenceCount, public virtual Serializeable {
public:
    // The layout, no reference added.
    virtual Lumaret::Layout* GetLayout() = 0;
    // Draws the frame (of duration frames, time scale host ticks a frame) into the host's frame of
    // width × height pixels, rows of rowBytes from the top row's address: B, G, R, A bytes, straight
    // alpha, the title's bottom row first. The key bytes name the host's sequence for the render-state
    // cache; a state kept under them serves only the content it was made for (this title, or a clone of
    // it, with no write, copy, swap or template since). A negative rowBytes walks a frame stored the other
    // way up from its last row. 0, or -10 (no layers or render state), -50 (no pixel access, an unknown
    // kind), -30 (no pixels, or rows of fewer than width × 4 bytes either way); nothing is written unless the
    // answer is 0.
    virtual int32_t Render(int32_t frame, int32_t duration, int32_t timeScale, int32_t width, int32_t height,
                           int32_t rowBytes, uint8_t* pixels, int32_t keyLength, const uint8_t* key) = 0;
    virtual void GetMotionSettings(MotionSettings* settings) = 0;
    virtual void SetMotionSettings(const MotionSettings* settings) = 0;
    // Writes each size through its pointer when given; true when both were.
    virtual bool GetSize(int32_t* width, int32_t* height) = 0;
    virtual bool CopyFrom(Title* other) = 0;
    // A new title (one reference for the caller) of the same kind, size, content and motion; null.
    virtual Title* Clone() = 0;
    // Exchanges layouts and motion settings with another title of this library; false otherwise.
    virtual bool Swap(Title* other) = 0;
    // Takes the other title's layout (and motion) as a template: fitted to this title's display
    // aspect when fitAspect, with this title's objects kept when keepContent.
    virtual bool ApplyTemplate(Title* other, bool keepContent, bool fitAspect) = 0;
    // The host's renaming of file references, then of fonts; true when the host reported a change.
    virtual bool RunFontPasses() = 0;
    ~Title() override = default;
};

// The host's handle of a stored title (a block of its project). The library sets and clears the
// locked byte; the first three operations are the host's own.
class StoredTitleHandle {
public:
    virtual void HostOperation0() = 0;
    virtual void HostOperation1() = 0;
    virtual void HostOperation2() = 0;
    // 0 on success.
    virtual int32_t LockData(void** data) = 0;
    virtual int32_t UnlockData(void* data) = 0;
    virtual int32_t GetDataSize(uint32_t* count) = 0;

    uint8_t locked = 0; // directly behind the interface pointer

protected:
    ~StoredTitleHandle() = default;
};

} // namespace CG

#define VESKAR_EXPORT extern "C" __attribute__((visibility("default")))

// Nonzero when the start-up thread runs or has run; starts it when it was not started. Does not wait.
VESKAR_EXPORT uint8_t CG_ThreadVexilStartUp();
// Keeps the host's table (null too); 1.
VESKAR_EXPORT uint8_t CG_SetRequiredFunctions(CG::RequiredFunctions* functions);
// Waits for the environment's start-up, then makes the caches and the image bridge once; 1.
VESKAR_EXPORT int32_t CG_Startup();
// The first call after CG_Startup releases what it made (1); the next shuts the environment down (0);
// later ones do nothing (0).
VESKAR_EXPORT uint8_t CG_Shutdown();
// A new empty title of kind 0 (still), 1 (roll) or 2 (crawl): 0; -30 for a null out pointer (nothing
// written) or another kind (null written); the factory's code, or -10 when no title can be made.
VESKAR_EXPORT int32_t CG_CreateEmptyTitle(CG::Title** title, int32_t kind, int32_t width, int32_t height,
                                          double aspect);
// A new title over the layout (which it references): 0, -30 for a null argument, -10.
VESKAR_EXPORT int32_t CG_CreateTitleFromLayout(CG::Title** title, Lumaret::Layout* layout);
// A layout from count bytes of layout XML (little-endian UTF-16 without byte-order mark and
// declaration): 0 with one reference for the caller, -1 for a null argument or a negative count, or
// the factory's code.
VESKAR_EXPORT int32_t CG_CreateLayoutFromHeaderlessXML(Lumaret::Layout** layout, int32_t count,
                                                       const char16_t* text);
// The title stored in the host's handle: 0, -30 for a null argument, -1 when the handle fails or its
// bytes give no title.
VESKAR_EXPORT int32_t CG_ReconstructTitle(CG::Title** title, CG::StoredTitleHandle* handle);
