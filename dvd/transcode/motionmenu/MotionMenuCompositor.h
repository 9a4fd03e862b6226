// The motion-menu compositor: a menu compositor that is also a frame reader. For every moving menu
// item it owns one input (a motion-menu input reader, or the QuickTime reader for "qt" and "mov"
// files); for every output frame it puts the next frame of each input into its item, renders the
// whole menu, and queues the result as a 24-bit frame of the menu's frame size for the encoder.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/operations/media/MotionItemSource.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/transcode/pipes/FrameReader.h"
#include "dvd/tree/AVTree.h"

namespace TesmarCompositor {
class CompositorPixmapContext;
}

namespace MotionMenu {

// The menu's length in whole seconds from its motion duration: a fraction of exactly one half rounds
// down. A duration that is not a number, not above 0 or beyond a day gives 0 (no menu length).
double MenuLengthFor(double motionDuration);
// An abandoned attempt's length in hundredths of a second, kept within 15,000 and 180,000.
uint32_t AttemptHundredths(uint64_t startMicroseconds, uint64_t nowMicroseconds);

// One input entry: the item's source and its reader (none for a slideshow item). The reader is
// declared last so that it goes first: it may still hold the source's joined parts stream.
struct MotionInput {
    MotionItemSource item;
    std::unique_ptr<TesmarPipes::FrameReaderFilterSyncBase> input;
};

// Runs on the builder's thread; only the inputs' callbacks run elsewhere. Failures of the inputs
// pass on after their retries; times outside the source raise DVD error -19004.
class MotionMenuCompositor : public TesmarPipes::FrameReaderFilterSyncBase,
                             public TesmarCompositor::MenuCompositor {
public:
    explicit MotionMenuCompositor(int32_t id);
    ~MotionMenuCompositor() override;

    // Up to count frames; 1 without advancing while a running input has no frame; 0 once the menu
    // is marked compiled or the output has reached the selected end.
    int64_t Process(OpenTickler progress, int64_t count) override;
    void Open(const FileSpec& file) override;
    void SetStartTime(double t) override;
    // The base's range test, then every input fitted to the menu length.
    void SetEndTime(double t) override;
    void SetLoop(bool flag) override;
    void SetFrameRate(double rate) override;
    // Builds an input for every moving item of the menu (CollectMotionItemSource; 3 attempts each)
    // at the frame size and sets the times from the motion duration.
    void Load() override;
    void Close() override;
    // Stops and deletes the inputs, deletes the items and counts the abandoned attempt.
    void Abort() override;
    void Pump() override;
    void Pause();
    void Resume();
    // The composed canvas (still the compositor's own), or null without a canvas of its own.
    WinPIPixmap* GetNextFrame() override;
    int32_t FramesReady() override;
    // Prepares every input (3 attempts each) and sets the output clock to the selected start.
    void Start() override;
    // Stops every input, then deletes the entries.
    void Stop() override;

    void SetMenuName(const std::string& text) { menuName = text; }
    const std::string& GetMenuName() const { return menuName; }
    // Taken only while prepared: the build must be abandoned and started again.
    void RequestRebuild();
    // An entry for the item when it moves (CollectMotionItemSource); nothing otherwise.
    void AddItemInput(MenuCore::MenuItemEditor& item);
    // An entry for a moving item's source (an existing entry of the same item name keeps its
    // input and takes the new source).
    void AddItemInput(const MotionItemSource& description);

    // Keeps the live project's menu and PGC (the menu compositor's own stay as they are until Load)
    // and opens the menu's session file once, so that it is in the project's session cache.
    void SetMenu(const MenuCore::MenuEditor& liveMenu, const PGCEditor& livePgc, bool rebind, bool force);
    void SetPGC(const PGCEditor& livePgc, bool rebind);
    // Load's private copy of the live project, which the menu compositor then renders: the build
    // records into the copy while the user may go on editing the project. A menu that is not kept
    // by a session-file entry of a project is rendered as it is.
    void BuildProjectCopy();
    // After a finished build: the copy's menu session (with the map of the written video) replaces
    // the live one, the subpicture and highlight streams are added, the motion duration is taken
    // from the video, the PGC's motion is set up and the menu is marked compiled.
    void WriteSession();
    // The session-file entry that keeps the copy's menu; unbound without a copy.
    SFEditor CopySessionFile();

    // Edits of the live project do not reach the compositor while it renders.
    void OnChildAdded(EditorBase* parent, const std::string& name) override;
    void OnChildChanged(EditorBase* parent, const std::string& name) override;
    void OnChildRemoved(EditorBase* parent, const std::string& name) override;
    void OnBeginUpdate(EditorBase* editor, bool changed) override;
    void OnEndUpdate(EditorBase* editor) override;
    void RegisterNotify() override;
    void UnregisterNotify() override;
    // The compositor's own canvas only, without the preview compositor's as a fallback.
    TesmarCompositor::CompositorPixmapContext* GetContext() const;
    WinPIPixmap* GetPixmap() const;
    void ClearCanvas();
    void Broadcast(int32_t code, int32_t first, int32_t second);

    std::list<MotionInput> inputs;
    std::string menuName;
    NodePtr projectCopy;
    std::unique_ptr<DREditor> projectCopyEditor;
    // The menu and its PGC in the live project.
    MenuCore::MenuEditor menu;
    PGCEditor pgc;
    int32_t nextFrameId = 0;
    double outputTime = 0.0;
    double outputEnd = 0.0;
    bool prepared = false;
    bool rebuildRequested = false;
    bool loopInputs = true;
    uint32_t attemptTotal = 0;
    uint64_t attemptStart = 0;
    int32_t attemptCount = 0;
    // What Load reads of the project: the motion duration and the frame size of the project's
    // encoding (Load reads the duration and the size itself when the menu's PGC belongs to a
    // project).
    double motionDuration = 0.0;
    int32_t frameWidth = 720;
    int32_t frameHeight = 480;

protected:
    bool MoreToDeliver() override { return outputTime < outputEnd; }
    int64_t DeliveryPosition() override { return nextFrameId; }

private:
    // True when the compositor's menu is bound and marked compiled.
    bool MenuCompiled();
    // Detaches the copy's session cache and deletes the copy.
    void ReleaseProjectCopy();
    void MarkNotCompiled();
    void GiveItemPicture(const MotionItemSource& item, WinPIPixmap* picture);
    std::unique_ptr<WinPIPixmap> ComposeFrame();
};

} // namespace MotionMenu
