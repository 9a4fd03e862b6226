// The fake environment that this program gives the entry code.
#include "title/entry/tests/FakeEnvironment.h"

#include <cstring>
#include <new>

#include "title/entry/EntryStartUp.h"
#include "title/framework/DataBlocks.h"

namespace entry_tests {

// Stands in for the engine by answering the entry's calls from one process-wide record and writing
// into it what was asked. CG::Environment hands out a single FakeGlobal, whose factory, renderer
// and image manager keep no state of their own. A test resets the record, sets the answers it
// wants, runs the entry code and then reads the counters and lists. Start-up, shutdown, reset,
// release and the wait for entry take gateLock; the factory, renderer and image manager use the
// record without it.
const std::u16string kFakeLayoutXml = u"<LumaretLayouts Version=\"1.0\"><Layout></Layout></LumaretLayouts>";

namespace {

// Callers that count or list their calls do so before coming here, so a call that throws still
// shows in the record.
void MaybeOutOfMemory() {
    if (Fake().outOfMemory) throw std::bad_alloc();
}

// Guards the start-up fields that two threads share while a StartUp is held.
std::mutex gateLock;
// Carries two different waits, for StartUp being entered and for its release, so it is signalled
// with notify_all and each waiter rechecks its own condition.
std::condition_variable gate;

// The units of a block of little-endian UTF-16 bytes after the 41 units of mark and declaration.
std::u16string ImportedXml(Lumaret::ReadOnlyDataBlock* block) {
    const uint32_t size = block->GetSize();
    std::vector<uint8_t>& bytes = Fake().lastImport;
    // The raw bytes, header included, stay in the record even when Import goes on to refuse the
    // text.
    bytes.assign(size, 0);
    if (size != 0) block->Read(bytes.data(), size);
    std::u16string text;
    // 41 units of two bytes put the first XML unit at byte 82; the bytes 3C 00 there give '<'.
    // Testing i + 1 drops an odd last byte, and a block of 83 bytes or fewer gives an empty text.
    for (size_t i = 82; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
    return text;
}

class FakeFactory final : public Lumaret::LayoutFactory {
public:
    int32_t ImportLegacyFile(const char*, Lumaret::Layout**) override { return -1; }
    int32_t ImportLegacyFileWithFlags(const char*, uint32_t, Lumaret::Layout**) override { return -1; }
    int32_t Copy(Lumaret::Layout* source, Lumaret::Layout* destination) override {
        ++Fake().copies;
        MaybeOutOfMemory();
        // A failing answer leaves the destination and its write count as they were.
        if (Fake().copyAnswer != 0) return Fake().copyAnswer;
        auto* from = static_cast<FakeLayout*>(source);
        auto* to = static_cast<FakeLayout*>(destination);
        to->content = from->content;
        to->xml = from->xml;
        // A plain FakeLayout gives null here and is copied without a count. Kind, size and aspect
        // are not carried over by the copy.
        if (auto* counted = dynamic_cast<WriteCountedFakeLayout*>(to)) ++counted->writes;
        return 0;
    }
    int32_t CopyKeepingSize(Lumaret::Layout* source, Lumaret::Layout* destination) override {
        ++Fake().keptSizeCopies;
        if (Fake().copyAnswer != 0) return Fake().copyAnswer;
        // The destination keeps its own xml, unlike in Copy, and the separate counter tells a test
        // which of the two copies was called.
        static_cast<FakeLayout*>(destination)->content = static_cast<FakeLayout*>(source)->content;
        return 0;
    }
    int32_t UpdateFrom(Lumaret::Layout*, Lumaret::Layout*, uint32_t) override {
        ++Fake().updates;
        return Fake().updateAnswer;
    }
    // Shared by the three creators, which differ only in the kind they pass: 0, 1 or 2. A null out
    // is refused before the scripted answer is looked at, and a failure leaves *out untouched.
    int32_t Create(Lumaret::Layout** out, uint32_t w, uint32_t h, double aspect, int32_t kind) {
        if (out == nullptr) return -30;
        if (Fake().createAnswer != 0) return Fake().createAnswer;
        *out = MakeFakeLayout(kind, int32_t(w), int32_t(h), aspect);
        return 0;
    }
    int32_t CreateStill(Lumaret::Layout** out, uint32_t w, uint32_t h, double a) override {
        return Create(out, w, h, a, 0);
    }
    int32_t CreateRoll(Lumaret::Layout** out, uint32_t w, uint32_t h, double a) override {
        return Create(out, w, h, a, 1);
    }
    int32_t CreateCrawl(Lumaret::Layout** out, uint32_t w, uint32_t h, double a) override {
        return Create(out, w, h, a, 2);
    }
    // A layout of kind 0 holding the imported units; -30 when they do not end with the root's end tag.
    int32_t Import(Lumaret::ReadOnlyDataBlock* block, Lumaret::Layout** out) override {
        ++Fake().imports;
        if (block == nullptr || out == nullptr) return -30;
        const std::u16string xml = ImportedXml(block);
        const std::u16string end = u"</LumaretLayouts>";
        // The length test comes first because the subtraction would wrap for a text shorter than
        // the 17-unit end tag, and compare throws on a position past the end. Anything after the
        // tag, even a line break, makes the import fail.
        if (xml.size() < end.size() || xml.compare(xml.size() - end.size(), end.size(), end) != 0) return -30;
        // The size is fixed and not read from the XML.
        FakeLayout* const layout = MakeFakeLayout(0, 720, 480, 1.0);
        // Replaces the default text, so that a later Export writes back what was imported.
        layout->xml = xml;
        *out = layout;
        return 0;
    }
    // The size is in bytes, two for each unit, and matches what Export writes. Neither includes
    // the mark and declaration that ImportedXml skips, so an exported text needs those 41 units in
    // front before it can be imported.
    int32_t GetExportSize(Lumaret::Layout* layout, uint32_t* size) override {
        MaybeOutOfMemory();
        if (Fake().exportSizeAnswer != 0) return Fake().exportSizeAnswer;
        *size = uint32_t(static_cast<FakeLayout*>(layout)->xml.size() * 2);
        return 0;
    }
    int32_t Export(Lumaret::Layout* layout, Lumaret::DataBlock* block) override {
        MaybeOutOfMemory();
        const std::u16string& xml = static_cast<FakeLayout*>(layout)->xml;
        std::vector<uint8_t> bytes;
        for (const char16_t unit : xml) {
            // Low byte first: '<' (0x003C) becomes 3C 00, the order ImportedXml reads.
            bytes.push_back(uint8_t(unit & 0xFF));
            bytes.push_back(uint8_t(unit >> 8));
        }
        // A block that is too small gets nothing written; a larger one is accepted.
        if (block->GetSize() < bytes.size()) return -1;
        block->Write(bytes.data(), uint32_t(bytes.size()));
        return 0;
    }
    int32_t ImportInto(Lumaret::ReadOnlyDataBlock*, Lumaret::Layout*) override { return -1; }
    int32_t ExportWithSize(Lumaret::Layout*, Lumaret::DataBlock*, uint32_t*) override { return -1; }
    // Each name asked with a null buffer and capacity 0, then with a buffer of the answered length.
    static int32_t Pass(const std::vector<std::u16string>& names, Lumaret::RenameCallback callback,
                        void* user) {
        int32_t last = 0;
        for (const std::u16string& name : names) {
            last = callback(name.c_str(), nullptr, 0, user);
            // An answer of 0 or less ends the matter for this name, with no second call.
            if (last > 0) {
                std::vector<char16_t> buffer(size_t(last), 0);
                last = callback(name.c_str(), buffer.data(), last, user);
            }
        }
        // Only the last name's final answer survives, and an empty list gives 0. With two names
        // answering 5 and then 0, the result is 0.
        return last;
    }
    void RemapFileReferences(Lumaret::Layout*, Lumaret::RenameCallback callback, void* user) override {
        MaybeOutOfMemory();
        Fake().fileAnswers = Pass(Fake().fileNames, callback, user);
    }
    void RemapFonts(Lumaret::Layout*, Lumaret::RenameCallback callback, void* user) override {
        Fake().fontAnswers = Pass(Fake().fontNames, callback, user);
    }
};

// Draws a marker: the image's top-left pixel opaque red, every other pixel left as it is.
void DrawMarker(Lumaret::Image* image) {
    uint8_t* address = nullptr;
    int32_t w = 0, h = 0, stride = 0;
    const Lumaret::ImageAccessToken token = image->BeginAccess(&address, &w, &h, &stride);
    // A refused access draws nothing, yet the render calls still answer 0.
    if (token == nullptr) return;
    // The bytes are in B, G, R, A order.
    const uint8_t red[4] = {0, 0, 255, 255};
    std::memcpy(address, red, 4);
    image->EndAccess(token);
}

class FakeRenderer final : public Lumaret::LayoutRenderer {
public:
    int32_t GetLayoutSize(Lumaret::Layout*, int32_t*, int32_t*) override { return -1; }
    int32_t Render(Lumaret::Layout*, Lumaret::Image* image) override {
        ++Fake().stillsDrawn;
        MaybeOutOfMemory();
        DrawMarker(image);
        return 0;
    }
    int32_t RenderRect(Lumaret::Layout*, Lumaret::Image*, int32_t, int32_t, int32_t, int32_t) override {
        return -1;
    }
    int32_t RenderFitted(Lumaret::Layout*, Lumaret::Image*) override { return -1; }
    int32_t RenderUnsupported(void*, void*, void*) override { return -30; }
    int32_t GetRenderScore(Lumaret::Layout*) override { return 0; }
    Lumaret::SequenceRenderState* CreateSequence(Lumaret::Layout*, int32_t, uint32_t) override {
        return nullptr;
    }
    int32_t GetPageCount(Lumaret::Layout*) override { return 0; }
    int32_t RenderPage(Lumaret::Layout*, Lumaret::Image*, int32_t) override { return -1; }
    Lumaret::SequenceRenderState* CreateSequenceWithEnds(Lumaret::Layout*, int32_t, uint32_t, bool,
                                                         bool) override {
        return nullptr;
    }
    // Refuses a frame count of 0, as the engine's renderer does.
    Lumaret::SequenceRenderState* CreateSequenceEx(Lumaret::Layout* layout, int32_t fieldMode,
                                                   uint32_t frameCount, double easeIn, double easeOut,
                                                   bool blankStart, bool blankEnd) override {
        // Recorded before the refusals below, so a test can also inspect requests that got no
        // state.
        Fake().sequences.push_back(SequenceRequest{layout->GetLayoutKind(), fieldMode, frameCount, easeIn,
                                                   easeOut, blankStart, blankEnd});
        MaybeOutOfMemory();
        if (Fake().refuseSequences || frameCount == 0 || fieldMode == 0) return nullptr;
        // The state takes its frame size now; changing stateWidth or stateHeight later affects
        // only states made afterwards.
        return new FakeState(Fake().stateWidth, Fake().stateHeight);
    }
    void WaitForRenders() override {}
    void CancelRenders() override {}
};

class FakeImageManager final : public Lumaret::CustomImageManager {
public:
    void* RegisterImageLoader(Lumaret::CanLoadImageCallback canLoad, Lumaret::ImageSizeCallback size,
                              Lumaret::LoadImageCallback load, void* user) override {
        // The callbacks are kept so that a test can call the entry's loader directly, with the
        // user pointer it registered.
        FakeRecord& f = Fake();
        ++f.registrations;
        f.canLoad = canLoad;
        f.imageSize = size;
        f.loadImage = load;
        f.loaderUser = user;
        return f.registrationAnswer;
    }
    int32_t UnregisterImageLoader(void*) override {
        // The handle is not checked, and the recorded callbacks stay in place after
        // unregistration.
        ++Fake().unregistrations;
        return Fake().unregisterAnswer;
    }
    int32_t RefreshImage(const char*) override { return 0; }
};

class FakeGlobal final : public Lumaret::Global {
public:
    Lumaret::Structure* GetPreferences() override { return nullptr; }
    Lumaret::EnumerationManager* GetEnumerationManager() override { return nullptr; }
    Lumaret::StructureManager* GetStructureManager() override { return nullptr; }
    Lumaret::FontManager* GetFontManager() override { return nullptr; }
    Lumaret::CustomImageManager* GetCustomImageManager() override { return &images_; }
    Lumaret::LayoutFactory* GetLayoutFactory() override { return &factory_; }
    Lumaret::LayoutRenderer* GetLayoutRenderer() override { return &renderer_; }
    Lumaret::UIDialog* CreateDialog() override { return nullptr; }
    Lumaret::UIDialog* CreateAttachedDialog(Lumaret::UIAttachLayout*) override { return nullptr; }
    Lumaret::UIDisplay* CreateDisplay() override { return nullptr; }
    Lumaret::UIDisplay* CreateAttachedDisplay(Lumaret::UIAttachLayout*) override { return nullptr; }
    void Shutdown() override {
        const std::lock_guard<std::mutex> hold(gateLock);
        ++Fake().shutdowns;
    }
    void StartUp() override {
        // A unique_lock is needed because the wait must give the mutex up; otherwise
        // ReleaseStartUp could never take it to set released.
        std::unique_lock<std::mutex> hold(gateLock);
        ++Fake().startUps;
        Fake().startUpEntered = true;
        gate.notify_all();
        // Passes at once unless the test asked for a hold. With holdStartUp set, it sleeps until
        // ReleaseStartUp, and a release made beforehand counts too.
        gate.wait(hold, [] { return !Fake().holdStartUp || Fake().released; });
        Fake().startUpFinished = true;
    }
    void QueueDeferredTask(Lumaret::DeferredTask, void*) override {}
    void FlushDeferredTasks() override {}

private:
    FakeFactory factory_;
    FakeRenderer renderer_;
    FakeImageManager images_;
};

} // namespace

FakeLayout::FakeLayout(int32_t k, int32_t w, int32_t h, double a)
    : ReferenceCount("FakeLayout"), kind(k), width(w), height(h), aspect(a) {}

int32_t FakeLayout::ExtendLayout(double left, double top, double right, double bottom, uint32_t flags) {
    // Kept twice: on this layout, and in the record for tests that have no pointer to the layout.
    extended.push_back(Margins{left, top, right, bottom, flags});
    Fake().margins.push_back(extended.back());
    // The two margins are added before the fraction is cut off, so 1.5 and 1.5 widen the layout by
    // 3, not 2.
    width += int32_t(left + right);
    height += int32_t(top + bottom);
    return 0;
}

int32_t FakeState::RenderFrameToImage(Lumaret::Image* image, uint32_t frame) {
    // Any frame number is accepted and listed in call order.
    Fake().framesDrawn.push_back(frame);
    DrawMarker(image);
    return 0;
}

FakeRecord& Fake() {
    // Built on first use and never replaced, so a reference to it stays valid across ResetFake,
    // which assigns into the same object.
    static FakeRecord record;
    return record;
}

void ResetFake() {
    const std::lock_guard<std::mutex> hold(gateLock);
    // This wakes nobody, so a held StartUp has to be released and finished before the reset.
    Fake() = FakeRecord{};
}

void ReleaseStartUp() {
    {
        const std::lock_guard<std::mutex> hold(gateLock);
        // Set under the lock so that StartUp cannot test its condition, miss the change and then
        // sleep through the notification. The inner scope frees the mutex before the waiters wake.
        Fake().released = true;
    }
    gate.notify_all();
}

void WaitForStartUpEntered() {
    std::unique_lock<std::mutex> hold(gateLock);
    // Returns at once if StartUp was already entered, and blocks for as long as no thread calls
    // it.
    gate.wait(hold, [] { return Fake().startUpEntered; });
}

FakeLayout* MakeFakeLayout(int32_t kind, int32_t width, int32_t height, double aspect) {
    return new FakeLayout(kind, width, height, aspect);
}

} // namespace entry_tests

// The link seam: the entry code of this program reaches this environment where the deliverable binds
// the engine's GetLumaretEnvironment.
Lumaret::Global* CG::Environment() {
    // Made on the first call and shared by all later ones, so the pointers to its factory,
    // renderer and image manager stay the same between tests.
    static entry_tests::FakeGlobal environment;
    return &environment;
}
