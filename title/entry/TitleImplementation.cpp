// The title: creation, copies and templates, the font and file passes, and rendering into host frames.
#include "title/entry/TitleImplementation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "title/entry/EntryStartUp.h"
#include "title/entry/ExceptionBarrier.h"
#include "title/entry/LayerImage.h"
#include "title/entry/TitleCaches.h"
#include "title/framework/TransactionSafety.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRenderer.h"

namespace CG {

namespace {

int32_t Saturated(int64_t value) {
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The render state for the copy's frame before the motion: the pre-roll frames show the motion's
// first frame.
uint32_t MotionFrame(int64_t frame) {
    return uint32_t(std::clamp<int64_t>(frame, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

RenderMotion MakeRenderMotion(const MotionSettings& settings, int32_t duration, int32_t timeScale) {
    RenderMotion motion;
    MotionSettings& copy = motion.settings;
    copy = settings;
    // A backward sequence is drawn as the forward one with its start and end exchanged.
    if (copy.Play_Forward == 0) {
        std::swap(copy.Start_on_Screen, copy.End_off_Screen);
        std::swap(copy.Ease_In, copy.Ease_Out);
    }
    copy.Pre_Roll = Saturated(int64_t(copy.Pre_Roll) * timeScale);
    copy.Ease_In = Saturated(int64_t(copy.Ease_In) * timeScale);
    copy.Post_Roll = Saturated(int64_t(copy.Post_Roll) * timeScale);
    copy.Ease_Out = Saturated(int64_t(copy.Ease_Out) * timeScale);
    motion.motionLength =
        Saturated(std::max<int64_t>(0, int64_t(duration) - int64_t(copy.Pre_Roll) - int64_t(copy.Post_Roll)));
    return motion;
}

TitleImplementation::TitleImplementation(Lumaret::Layout* layout)
    : Lumaret::Implementation::ReferenceCount("TitleImplementation"), layout_(layout) {
    if (layout_ != nullptr) layout_->AddRef();
}

TitleImplementation::~TitleImplementation() {
    DropKept();
    if (layout_ != nullptr) layout_->Release();
}

namespace {

bool SameMotion(const MotionSettings& a, const MotionSettings& b) {
    return a.Play_Forward == b.Play_Forward && a.Start_on_Screen == b.Start_on_Screen &&
           a.Pre_Roll == b.Pre_Roll && a.Ease_In == b.Ease_In && a.End_off_Screen == b.End_off_Screen &&
           a.Post_Roll == b.Post_Roll && a.Ease_Out == b.Ease_Out;
}

// The writes the layout reports, or none (it cannot tell).
std::optional<uint64_t> LayoutWrites(Lumaret::Layout* layout) {
    const auto* const counted = dynamic_cast<const Lumaret::Implementation::WriteCounted*>(layout);
    if (counted == nullptr) return std::nullopt;
    return counted->WriteTransactions();
}

} // namespace

namespace {
// Content ids are counted for the process; ids are never used again.
std::atomic<uint64_t> contentIds{0};
} // namespace

void TitleImplementation::NewContent() {
    contentId_ = contentIds.fetch_add(1) + 1;
    contentWrites_ = LayoutWrites(layout_);
}

uint64_t TitleImplementation::ContentId() {
    const std::optional<uint64_t> writes = LayoutWrites(layout_);
    if (contentId_ == 0 || writes != contentWrites_) NewContent();
    return contentId_;
}

Lumaret::SequenceRenderState* TitleImplementation::KeptFor(int32_t renderMode, const RenderMotion& motion,
                                                           uint64_t content) {
    if (kept_.state == nullptr || kept_.content != content || kept_.renderMode != renderMode ||
        kept_.motionLength != motion.motionLength || !SameMotion(kept_.motion, motion.settings))
        return nullptr;
    kept_.state->AddRef();
    return kept_.state;
}

void TitleImplementation::Keep(Lumaret::SequenceRenderState* state, int32_t renderMode,
                               const RenderMotion& motion, uint64_t content) {
    DropKept();
    state->AddRef();
    kept_.state = state;
    kept_.renderMode = renderMode;
    kept_.motionLength = motion.motionLength;
    kept_.motion = motion.settings;
    kept_.content = content;
}

void TitleImplementation::DropKept() {
    if (kept_.state != nullptr) kept_.state->Release();
    kept_ = KeptState{};
}

void TitleImplementation::GetMotionSettings(MotionSettings* settings) {
    if (settings != nullptr) *settings = motion_;
}

// Field by field, so that the record's padding stays 0.
void TitleImplementation::SetMotionSettings(const MotionSettings* settings) {
    if (settings == nullptr) return;
    motion_.Play_Forward = settings->Play_Forward;
    motion_.Start_on_Screen = settings->Start_on_Screen;
    motion_.Pre_Roll = settings->Pre_Roll;
    motion_.Ease_In = settings->Ease_In;
    motion_.End_off_Screen = settings->End_off_Screen;
    motion_.Post_Roll = settings->Post_Roll;
    motion_.Ease_Out = settings->Ease_Out;
}

bool TitleImplementation::GetSize(int32_t* width, int32_t* height) {
    return Guarded(false, [&] {
        if (width != nullptr) *width = layout_->GetWidth();
        if (height != nullptr) *height = layout_->GetHeight();
        return width != nullptr && height != nullptr;
    });
}

bool TitleImplementation::CopyFrom(Title* other) {
    return Guarded(false, [&] {
        if (other == nullptr) return false;
        Lumaret::LayoutFactory* const factory = GetLayoutFactory();
        // Whatever the copy did, the title's content is another from now on.
        const struct Renewed {
            TitleImplementation& title;
            ~Renewed() { title.NewContent(); }
        } renewed{*this};
        if (factory == nullptr || factory->Copy(other->GetLayout(), layout_) != 0) return false;
        MotionSettings settings;
        other->GetMotionSettings(&settings);
        SetMotionSettings(&settings);
        return true;
    });
}

Title* TitleImplementation::Clone() {
    Title* made = nullptr;
    const bool copied = Guarded(false, [&] {
        const double aspect = layout_->GetScreenAspect();
        const int32_t height = layout_->GetHeight();
        const int32_t width = layout_->GetWidth();
        const int32_t kind = layout_->GetLayoutKind();
        return CreateEmptyTitle(&made, kind, width, height, aspect) == 0 && made != nullptr &&
               made->CopyFrom(this);
    });
    // A clone of the same kind, size and content shows what this title shows: it shares its content id
    // (so that render states kept for one serve the other) until either layout is written.
    if (copied)
        if (auto* const clone = dynamic_cast<TitleImplementation*>(made)) {
            clone->contentId_ = ContentId();
            clone->contentWrites_ = LayoutWrites(clone->layout_);
        }
    if (copied) return made;
    if (made != nullptr) made->Release();
    return nullptr;
}

bool TitleImplementation::Swap(Title* other) {
    auto* const peer = dynamic_cast<TitleImplementation*>(other);
    if (peer == nullptr) return false;
    std::swap(layout_, peer->layout_);
    std::swap(motion_, peer->motion_);
    DropKept();
    peer->DropKept();
    NewContent();
    peer->NewContent();
    return true;
}

bool TitleImplementation::ApplyTemplate(Title* other, bool keepContent, bool fitAspect) {
    Title* const clone = other != nullptr ? other->Clone() : nullptr;
    if (clone == nullptr) return false;
    // The clone goes however the template ends; the title's content is another from now on.
    const std::unique_ptr<Title, void (*)(Title*)> held(clone, [](Title* t) { t->Release(); });
    const bool applied = Guarded(false, [&] { return ApplyClone(clone, keepContent, fitAspect); });
    DropKept();
    NewContent();
    return applied;
}

bool TitleImplementation::ApplyClone(Title* clone, bool keepContent, bool fitAspect) {
    Lumaret::Layout* const q = clone->GetLayout();
    Lumaret::Layout* const r = layout_;
    if (fitAspect) {
        const double pixelQ = EffectivePixelAspect(q);
        const double widthQ = q->GetWidth(), heightQ = q->GetHeight();
        const double widthR = r->GetWidth(), heightR = r->GetHeight(), screenR = r->GetScreenAspect();
        // Layouts without a size or aspect cannot be fitted.
        if (pixelQ != 0 && heightQ != 0 && heightR != 0 && screenR != 0) {
            const double displayQ = widthQ * pixelQ / heightQ;
            const double shownWidthR = widthR / screenR;
            const double displayR = shownWidthR / heightR;
            if (std::fabs(displayQ - displayR) > 0.05) {
                if (heightQ * shownWidthR > heightR * widthQ * pixelQ) {
                    const double side = (heightQ * shownWidthR / heightR - widthQ * pixelQ) * 0.5 / pixelQ;
                    static_cast<void>(q->ExtendLayout(side, 0, side, 0, 1));
                } else {
                    const double band = (heightR * widthQ * pixelQ / shownWidthR - heightQ) * 0.5;
                    static_cast<void>(q->ExtendLayout(0, band, 0, band, 1));
                }
            }
        }
    }
    Lumaret::LayoutFactory* const factory = GetLayoutFactory();
    bool done = factory != nullptr;
    if (done && keepContent) done = factory->UpdateFrom(r, q, 1) == 0;
    if (done) done = factory->CopyKeepingSize(q, r) == 0;
    MotionSettings settings;
    clone->GetMotionSettings(&settings);
    SetMotionSettings(&settings);
    return done;
}

int32_t ResolveFileReferenceCallback(const char16_t* name, char16_t* buffer, int32_t capacity, void* user) {
    RequiredFunctions* const host = CurrentRequiredFunctions();
    if (host == nullptr) return -1;
    return static_cast<HostNameResolver*>(host)->ResolveFileReference(name, buffer, capacity,
                                                                      static_cast<uint8_t*>(user));
}

int32_t ResolveFontNameCallback(const char16_t* name, char16_t* buffer, int32_t capacity, void* user) {
    RequiredFunctions* const host = CurrentRequiredFunctions();
    if (host == nullptr) return -1;
    return static_cast<HostNameResolver*>(host)->ResolveFontName(name, buffer, capacity,
                                                                 static_cast<uint8_t*>(user));
}

namespace {
// Taken by the running passes, process-wide: a call while it is taken answers false at once.
std::atomic<bool> passesRunning{false};
} // namespace

bool TitleImplementation::RunFontPasses() {
    if (passesRunning.exchange(true)) return false;
    uint8_t fileChanged = 0, fontChanged = 0;
    GuardedVoid([&] {
        if (Lumaret::LayoutFactory* const factory = GetLayoutFactory()) {
            factory->RemapFileReferences(layout_, &ResolveFileReferenceCallback, &fileChanged);
            factory->RemapFonts(layout_, &ResolveFontNameCallback, &fontChanged);
        }
    });
    passesRunning.store(false);
    return fileChanged != 0 || fontChanged != 0;
}

Lumaret::SequenceRenderState* TitleImplementation::SequenceFor(int32_t kind, const RenderMotion& motion,
                                                               int32_t renderMode, int32_t keyLength,
                                                               const uint8_t* key, int32_t* result) {
    const MotionSettings& copy = motion.settings;
    // The state kept under the host's key serves only the content it was made for: the key names the
    // host's sequence and motion, not what the title shows (another title, or this one edited, copied
    // over, swapped or given a template, draws its own).
    const uint64_t content = ContentId();
    if (Lumaret::SequenceRenderState* const cached =
            FindCachedSequenceState(keyLength, key, renderMode, motion.motionLength, copy, content))
        return cached;
    // Without a key the cache holds nothing: the title keeps the last state while its content is the
    // same, so that frame after frame of one sequence does not make it again; a layout that cannot
    // report its writes keeps none.
    ByteKeyCache::Key unused;
    const bool keyed = SequenceKey(keyLength, key, renderMode, motion.motionLength, copy, &unused);
    const bool keeps = !keyed && contentWrites_.has_value();
    if (keeps)
        if (Lumaret::SequenceRenderState* const kept = KeptFor(renderMode, motion, content)) return kept;
    if (renderMode == 0) {
        *result = kNotRendered;
        return nullptr;
    }
    Lumaret::LayoutRenderer* const renderer = GetLayoutRenderer();
    Lumaret::SequenceRenderState* state = nullptr;
    if (renderer != nullptr && motion.motionLength > 0) {
        // The renderer's ends are blank ones: the content enters from beyond the edge unless it starts
        // on screen, and leaves when it ends off screen.
        const bool blankStart = copy.Start_on_Screen == 0, blankEnd = copy.End_off_Screen != 0;
        const uint32_t length = uint32_t(motion.motionLength);
        if (kind == 1)
            state = static_cast<Lumaret::RenderRoll*>(renderer)->CreateSequenceEx(
                layout_, renderMode, length, copy.Ease_In, copy.Ease_Out, blankStart, blankEnd);
        else
            state = static_cast<Lumaret::RenderCrawl*>(renderer)->CreateSequenceEx(
                layout_, renderMode, length, copy.Ease_In, copy.Ease_Out, blankStart, blankEnd);
    }
    if (state == nullptr) {
        *result = kCreationFailed;
        return nullptr;
    }
    CacheSequenceState(state, keyLength, key, renderMode, motion.motionLength, copy, content);
    if (keeps) Keep(state, renderMode, motion, content);
    return state;
}

int32_t TitleImplementation::GetRenderSize(int32_t* width, int32_t* height, int32_t duration,
                                           int32_t timeScale, int32_t renderMode, int32_t keyLength,
                                           const uint8_t* key) {
    return Guarded(kFailure, kCreationFailed, [&] {
        return RenderSize(width, height, duration, timeScale, renderMode, keyLength, key);
    });
}

int32_t TitleImplementation::RenderSize(int32_t* width, int32_t* height, int32_t duration, int32_t timeScale,
                                        int32_t renderMode, int32_t keyLength, const uint8_t* key) {
    const int32_t kind = layout_->GetLayoutKind();
    if (kind == 0) {
        *width = layout_->GetWidth();
        *height = layout_->GetHeight();
        return kSuccess;
    }
    if ((kind != 1 && kind != 2) || renderMode == 0) return kNotRendered;
    const RenderMotion motion = MakeRenderMotion(motion_, duration, timeScale);
    int32_t result = kSuccess;
    Lumaret::SequenceRenderState* const state =
        SequenceFor(kind, motion, renderMode, keyLength, key, &result);
    if (state == nullptr) return result;
    static_cast<void>(state->GetFrameSize(width, height));
    state->Release();
    return kSuccess;
}

int32_t TitleImplementation::DrawFrame(Lumaret::Image* image, int32_t frame, int32_t duration,
                                       int32_t timeScale, int32_t renderMode, int32_t keyLength,
                                       const uint8_t* key) {
    return Guarded(kFailure, kCreationFailed,
                   [&] { return DrawInto(image, frame, duration, timeScale, renderMode, keyLength, key); });
}

int32_t TitleImplementation::DrawInto(Lumaret::Image* image, int32_t frame, int32_t duration,
                                      int32_t timeScale, int32_t renderMode, int32_t keyLength,
                                      const uint8_t* key) {
    const int32_t kind = layout_->GetLayoutKind();
    if (kind == 0) {
        if (Lumaret::LayoutRenderer* const renderer = GetLayoutRenderer())
            static_cast<void>(static_cast<Lumaret::RenderStill*>(renderer)->Render(layout_, image));
        return kSuccess;
    }
    if (kind != 1 && kind != 2) return kNotRendered;
    const RenderMotion motion = MakeRenderMotion(motion_, duration, timeScale);
    int32_t result = kSuccess;
    Lumaret::SequenceRenderState* const state =
        SequenceFor(kind, motion, renderMode, keyLength, key, &result);
    if (state == nullptr) return result;
    // A backward crawl runs its frames from the end; a backward roll only has its ends exchanged.
    int64_t at = frame;
    if (kind == 2 && motion_.Play_Forward == 0) at = int64_t(duration) - frame;
    result = state->RenderFrameToImage(image, MotionFrame(at - motion.settings.Pre_Roll));
    state->Release();
    return result;
}

namespace {
struct LayerDeleter {
    void operator()(CompositLayer* layer) const { DeleteLayer(layer); }
};
using HeldLayer = std::unique_ptr<CompositLayer, LayerDeleter>;
} // namespace

int32_t TitleImplementation::Render(int32_t frame, int32_t duration, int32_t timeScale, int32_t width,
                                    int32_t height, int32_t rowBytes, uint8_t* pixels, int32_t keyLength,
                                    const uint8_t* key) {
    // The host's rows are rowBytes apart (a negative stride walks a frame stored the other way up from
    // its last row), each width × 4 bytes: a stride shorter than a row would lay rows over one another,
    // so nothing is drawn or written.
    if (pixels == nullptr || std::abs(int64_t(rowBytes)) < int64_t(width) * 4) return kBadArgument;
    return Guarded(kFailure, kCreationFailed, [&] {
        int32_t drawnWidth = 0, drawnHeight = 0;
        int32_t result =
            RenderSize(&drawnWidth, &drawnHeight, duration, timeScale, kRenderMode, keyLength, key);
        if (result != kSuccess) return result;
        const HeldLayer drawn(CreateLayer(drawnWidth, drawnHeight, 1));
        if (drawn == nullptr) return kCreationFailed;
        const HeldLayer host(CreateLayer(width, height, 1));
        if (host == nullptr) return kCreationFailed;
        LayerImage<LayerAsImageNTS> image(drawn.get());
        result = DrawInto(&image, frame, duration, timeScale, kRenderMode, keyLength, key);
        if (result != kSuccess) return result;
        static_cast<void>(ResizeLayer(host.get(), drawn.get()));
        CompositLayerAccess access{};
        if (BeginLayerAccess(&access, host.get(), nullptr) == 0) {
            result = kNotRendered;
        } else {
            // The host's rows run bottom-up: its first row is the layer's last.
            const int32_t rows = std::min(height, access.height);
            const size_t rowLength = size_t(std::min(width, access.width)) * 4;
            for (int32_t k = 0; k < rows; ++k) {
                const uint8_t* const from = access.firstA + ptrdiff_t(rows - 1 - k) * access.strideA;
                std::copy(from, from + rowLength, pixels + ptrdiff_t(k) * rowBytes);
            }
        }
        EndLayerAccess(&access);
        return result;
    });
}

int32_t WrapLayoutInTitle(Title** out, Lumaret::Layout* layout) {
    if (out == nullptr || layout == nullptr) return kBadArgument;
    TitleImplementation* const title = new (std::nothrow) TitleImplementation(layout);
    *out = title;
    return title != nullptr ? kSuccess : kCreationFailed;
}

int32_t CreateEmptyTitle(Title** out, int32_t kind, int32_t width, int32_t height, double aspect) {
    if (out == nullptr) return kBadArgument;
    Lumaret::LayoutFactory* const factory = GetLayoutFactory();
    if (kind < 0 || kind > 2) {
        *out = nullptr;
        return kBadArgument;
    }
    if (factory == nullptr) {
        *out = nullptr;
        return kFailure;
    }
    Lumaret::Layout* layout = nullptr;
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const int32_t made = kind == 0   ? factory->CreateStill(&layout, w, h, aspect)
                         : kind == 1 ? factory->CreateRoll(&layout, w, h, aspect)
                                     : factory->CreateCrawl(&layout, w, h, aspect);
    if (made != 0 || layout == nullptr) {
        *out = nullptr;
        return made != 0 ? made : kFailure;
    }
    const int32_t wrapped = WrapLayoutInTitle(out, layout);
    layout->Release(); // the title holds its own reference
    return wrapped;
}

double EffectivePixelAspect(Lumaret::Layout* layout) {
    if (layout == nullptr) return 1.0;
    const double aspect = layout->GetScreenAspect();
    if (!(aspect > 0.99999 && aspect < 1.00001)) return 1.0 / aspect;
    const int32_t height = layout->GetHeight();
    if (layout->GetWidth() == 720 && (height == 480 || height == 486 || height == 576))
        return 4.0 * height / 2160;
    return aspect;
}

} // namespace CG
