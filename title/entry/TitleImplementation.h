// The library's one title: a layout of the engine with its motion settings, rendered frame by frame
// into host frames through the renderer, the sequence-state cache and a layer image; and the exports'
// bodies that make titles.
#pragma once

#include <cstdint>
#include <optional>

#include "title/entry/Veskar.h"
#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"

namespace Lumaret {
class Image;
class Layout;
class SequenceRenderState;
} // namespace Lumaret

namespace CG {

// The only render mode the library passes to the renderer.
inline constexpr int32_t kRenderMode = 10;

// The working copy of a title's motion for one render: exchanged for a backward sequence, its frame
// counts multiplied by the time scale (64-bit, saturated to 32 bits), and the motion length
// max(0, duration - pre-roll - post-roll).
struct RenderMotion {
    MotionSettings settings;
    int32_t motionLength = 0;
};
RenderMotion MakeRenderMotion(const MotionSettings& settings, int32_t duration, int32_t timeScale);

// Every entry answers its failure value (-10 when memory ran out, -1, false or null otherwise) rather
// than letting an exception of the engine under it reach the host.
class TitleImplementation : public virtual Title,
                            public virtual Lumaret::Implementation::ReferenceCount,
                            public virtual Lumaret::Implementation::NotThreadSafe {
public:
    // Takes one reference on the layout; motion as for a new title.
    explicit TitleImplementation(Lumaret::Layout* layout);
    ~TitleImplementation() override;

    // The envelope: with capacity 0 or a null buffer its own byte length (without the layout XML);
    // else written into capacity bytes, answering capacity.
    virtual int32_t Serialize(int32_t capacity, uint8_t* buffer);

    Lumaret::Layout* GetLayout() override { return layout_; }
    int32_t Render(int32_t frame, int32_t duration, int32_t timeScale, int32_t width, int32_t height,
                   int32_t rowBytes, uint8_t* pixels, int32_t keyLength, const uint8_t* key) override;
    void GetMotionSettings(MotionSettings* settings) override;
    void SetMotionSettings(const MotionSettings* settings) override;
    bool GetSize(int32_t* width, int32_t* height) override;
    bool CopyFrom(Title* other) override;
    Title* Clone() override;
    bool Swap(Title* other) override;
    bool ApplyTemplate(Title* other, bool keepContent, bool fitAspect) override;
    bool RunFontPasses() override;

    int32_t GetSerializedSize(uint32_t* count) override;
    int32_t SerializeAndCache(int32_t capacity, uint8_t* buffer) override;

    // The size the frame is drawn at (the layout's for a still, the render state's for a roll or
    // crawl): 0, -10 without a render state, -50 for another kind or render mode 0.
    int32_t GetRenderSize(int32_t* width, int32_t* height, int32_t duration, int32_t timeScale,
                          int32_t renderMode, int32_t keyLength, const uint8_t* key);
    int32_t DrawFrame(Lumaret::Image* image, int32_t frame, int32_t duration, int32_t timeScale,
                      int32_t renderMode, int32_t keyLength, const uint8_t* key);

private:
    // The bodies behind the barriers of ApplyTemplate, Serialize, GetSerializedSize, GetRenderSize and
    // DrawFrame (which turn what they throw into the entry's failure answers).
    bool ApplyClone(Title* clone, bool keepContent, bool fitAspect);
    int32_t SerializeInto(int32_t capacity, uint8_t* buffer);
    int32_t SerializedSize(uint32_t* count);
    int32_t RenderSize(int32_t* width, int32_t* height, int32_t duration, int32_t timeScale,
                       int32_t renderMode, int32_t keyLength, const uint8_t* key);
    int32_t DrawInto(Lumaret::Image* image, int32_t frame, int32_t duration, int32_t timeScale,
                     int32_t renderMode, int32_t keyLength, const uint8_t* key);

    // The roll's or crawl's render state for the working copy (one reference for the caller), from
    // the cache or made and cached; null with *result set (-50 render mode 0, -10) when none is had.
    Lumaret::SequenceRenderState* SequenceFor(int32_t kind, const RenderMotion& motion, int32_t renderMode,
                                              int32_t keyLength, const uint8_t* key, int32_t* result);

    // What the title shows, for the render states kept for it: an id (from one process-wide count,
    // never 0) that a clone shares with the title it was made from while neither layout is written.
    // A new one comes with every write the layout reports, and with CopyFrom, Swap and ApplyTemplate.
    uint64_t ContentId();
    void NewContent();

    // The render state of the last render without a usable host key, one reference held, with what it
    // was made for; used again while the title's content and the render's motion stay the same (a
    // layout that cannot report its writes gets a state made afresh every time).
    struct KeptState {
        Lumaret::SequenceRenderState* state = nullptr;
        int32_t renderMode = 0, motionLength = 0;
        MotionSettings motion;
        uint64_t content = 0;
    };
    Lumaret::SequenceRenderState* KeptFor(int32_t renderMode, const RenderMotion& motion, uint64_t content);
    void Keep(Lumaret::SequenceRenderState* state, int32_t renderMode, const RenderMotion& motion,
              uint64_t content);
    void DropKept();

    Lumaret::Layout* layout_;
    MotionSettings motion_;
    KeptState kept_;
    // The content id and the layout's write count it was given at (none: the layout cannot tell).
    uint64_t contentId_ = 0;
    std::optional<uint64_t> contentWrites_;
};

// CG_CreateTitleFromLayout's body: 0 with the new title, -30 for a null argument (out untouched),
// -10 (null written) when it cannot be made.
int32_t WrapLayoutInTitle(Title** out, Lumaret::Layout* layout);
// CG_CreateEmptyTitle's body.
int32_t CreateEmptyTitle(Title** out, int32_t kind, int32_t width, int32_t height, double aspect);

// The pixel aspect a layout is shown with: 1 / screen aspect for an aspect other than 1, else that of
// the 720-pixel frames of 480, 486 and 576 lines (4 × height / 2160), else 1; 1 for no layout.
double EffectivePixelAspect(Lumaret::Layout* layout);

// The host's renaming callbacks of the two passes: the host's answer, -1 without a host table.
int32_t ResolveFileReferenceCallback(const char16_t* name, char16_t* buffer, int32_t capacity, void* user);
int32_t ResolveFontNameCallback(const char16_t* name, char16_t* buffer, int32_t capacity, void* user);

} // namespace CG
