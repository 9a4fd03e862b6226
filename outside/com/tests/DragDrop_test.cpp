// Tests of the COM stand-in's drag and drop: drop-target registration, the scripted drag loop's calls
// with their points and key states, drops and cancels, the shell's file list and task memory.
#include "outside/com/DragDrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace com;

// A target that writes each call as "enter x,y keys", "over ...", "leave", "drop ...".
class LoggingTarget final : public IDropTarget {
public:
    // Refuses every interface, IUnknown included; the tests hand the target over directly as an
    // IDropTarget.
    HRESULT QueryInterface(const GUID&, void** object) override {
        *object = nullptr;
        return kENoInterface;
    }
    uint32_t AddRef() override { return ++references; }
    // Only counts and never deletes, because the target is a member of the fixture. Starting from
    // 0, the count is exactly the references others hold.
    uint32_t Release() override { return --references; }
    HRESULT DragEnter(IDataObject*, uint32_t keys, POINTL point, uint32_t* effect) override {
        Log("enter", point, keys);
        *effect = kDropEffectCopy;
        // The call is logged and the effect set to copy even when entering is refused, so a final
        // effect of none shows that the loop discards a refusing target's answer.
        return refuseEnter ? kEUnexpected : kSOk;
    }
    HRESULT DragOver(uint32_t keys, POINTL point, uint32_t* effect) override {
        Log("over", point, keys);
        *effect = kDropEffectCopy;
        return kSOk;
    }
    HRESULT DragLeave() override {
        log.push_back("leave");
        return kSOk;
    }
    HRESULT Drop(IDataObject*, uint32_t keys, POINTL point, uint32_t* effect) override {
        Log("drop", point, keys);
        *effect = kDropEffectCopy;
        return kSOk;
    }
    void Log(const char* what, POINTL point, uint32_t keys) {
        log.push_back(std::string(what) + " " + std::to_string(point.x) + "," + std::to_string(point.y) +
                      " " + std::to_string(keys));
    }
    std::vector<std::string> log;
    uint32_t references = 0;
    bool refuseEnter = false;
};

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The parent covers 0 to 99 on both axes and the child 10 to 29. So 15,15 and 16,17 hit
        // the child, 50,60 only the parent, and 500,500 neither.
        window_ = win32::CreateWindowExA(0, "static", nullptr, win32::kWsVisible, 0, 0, 100, 100, 0, 0,
                                         nullptr, nullptr);
        child_ = win32::CreateWindowExA(0, "static", nullptr, win32::kWsChild | win32::kWsVisible, 10, 10, 20,
                                        20, window_, 0, nullptr, nullptr);
        ASSERT_NE(child_, 0u);
        // The paths are 8 and 9 characters long; the file-list test relies on these lengths and on
        // their order.
        drop_ = CreateShellFileDropForTesting({"C:\\a.txt", "C:\\folder"});
    }
    void TearDown() override {
        // Comes first, while the window and the target still exist: the loop test ends with its
        // target still registered.
        ResetDragDropForTesting();
        drop_->Release();
        win32::DestroyWindow(window_);
    }
    win32::Hwnd window_ = 0;
    win32::Hwnd child_ = 0;
    IDataObject* drop_ = nullptr;
    LoggingTarget target_;
};

TEST_F(DragDropTest, RegistrationHoldsAReferenceUntilRevoked) {
    EXPECT_EQ(RegisterDragDrop(0x7777, &target_), kDragDropEInvalidHwnd);
    EXPECT_EQ(RegisterDragDrop(window_, nullptr), kEInvalidArg);
    EXPECT_EQ(RegisterDragDrop(window_, &target_), kSOk);
    EXPECT_EQ(target_.references, 1u);
    EXPECT_EQ(RegisterDragDrop(window_, &target_), kDragDropEAlreadyRegistered);
    EXPECT_EQ(RevokeDragDrop(window_), kSOk);
    // Zero after a single revoke also shows that the refused second registration kept no
    // reference.
    EXPECT_EQ(target_.references, 0u);
    EXPECT_EQ(RevokeDragDrop(window_), kDragDropENotRegistered);
}

TEST_F(DragDropTest, TheLoopEntersMovesOverLeavesAndDrops) {
    // Only the parent is registered, so a point over the child has to find its target through the
    // parent.
    ASSERT_EQ(RegisterDragDrop(window_, &target_), kSOk);
    // Into the child (its registered parent takes it), along, out to nowhere, back, and let go.
    SetDragScriptForTesting({{{15, 15}, kMkLButton},
                             {{16, 17}, kMkLButton | kMkShift},
                             {{500, 500}, kMkLButton},
                             {{50, 60}, kMkLButton},
                             {{50, 60}, 0}});
    // A value no drop gives, so that the loop is seen to write the effect.
    uint32_t effect = 99;
    // The source allows copy and move, and the target's answer, copy, is what comes back.
    EXPECT_EQ(RunExternalDragForTesting(drop_, kDropEffectCopy | kDropEffectMove, &effect), kDragDropSDrop);
    EXPECT_EQ(effect, kDropEffectCopy);
    // Shift adds 4 to the left button's 1, hence the 5. Letting go at 50,60 leads straight to the
    // drop, with no further "over" although a step was taken.
    const std::vector<std::string> expected{"enter 15,15 1", "over 16,17 5", "leave", "enter 50,60 1",
                                            "drop 50,60 0"};
    EXPECT_EQ(target_.log, expected);
    // Escape cancels: the target is told to leave and the effect is none.
    target_.log.clear();
    // The third member of a step marks Escape. The button is still down in that step, so the
    // cancel cannot be mistaken for a release.
    SetDragScriptForTesting({{{15, 15}, kMkLButton}, {{15, 15}, kMkLButton, true}});
    EXPECT_EQ(RunExternalDragForTesting(drop_, kDropEffectCopy, &effect), kDragDropSCancel);
    EXPECT_EQ(effect, kDropEffectNone);
    EXPECT_EQ(target_.log, (std::vector<std::string>{"enter 15,15 1", "leave"}));
    // A refused enter makes the window no target: no leave and no drop follow.
    target_.log.clear();
    target_.refuseEnter = true;
    SetDragScriptForTesting({{{15, 15}, kMkLButton}, {{15, 15}, 0}});
    // The result tells how the loop ended, here by letting go of the button; that nothing was
    // taken shows only in the effect.
    EXPECT_EQ(RunExternalDragForTesting(drop_, kDropEffectCopy, &effect), kDragDropSDrop);
    EXPECT_EQ(effect, kDropEffectNone);
    EXPECT_EQ(target_.log, (std::vector<std::string>{"enter 15,15 1"}));
    // A failure set by the test comes back before any step.
    FailNextDragForTesting(kEOutOfMemory);
    EXPECT_EQ(RunExternalDragForTesting(drop_, kDropEffectCopy, &effect), kEOutOfMemory);
}

TEST_F(DragDropTest, TheShellOffersItsFilesAsOneFileList) {
    FORMATETC format;
    format.cfFormat = kCfHDrop;
    EXPECT_EQ(drop_->QueryGetData(&format), kSOk);
    STGMEDIUM medium;
    ASSERT_EQ(drop_->GetData(&format, &medium), kSOk);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFileA(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0), 2u);
    // Without a buffer the call gives the length of the name, terminator not counted: "C:\folder"
    // has 9 characters.
    EXPECT_EQ(DragQueryFileA(medium.hGlobal, 1, nullptr, 0), 9u);
    char name[6] = {};
    // Six bytes hold five characters and the terminator, so the name is cut to "C:\fo" and the
    // count copied is 5.
    EXPECT_EQ(DragQueryFileA(medium.hGlobal, 1, name, sizeof name), 5u);
    EXPECT_STREQ(name, "C:\\fo");
    // Two files have the indices 0 and 1, so index 2 is past the end and gives 0.
    EXPECT_EQ(DragQueryFileA(medium.hGlobal, 2, name, sizeof name), 0u);
    const auto* bytes = static_cast<const uint8_t*>(win32::GlobalLock(medium.hGlobal));
    EXPECT_EQ(bytes[0], 20); // the list follows the 20-byte header
    // The explicit length of 9 takes in the zero after the 8 characters, so the terminator between
    // the names is compared too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 20, 9), std::string("C:\\a.txt\0", 9));
    win32::GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.hGlobal, nullptr);
    // Any format but the file list is used here to check the refusal; the medium was already
    // released above, so nothing is left to free.
    format.cfFormat = 1;
    EXPECT_EQ(drop_->GetData(&format, &medium), kDvEFormatEtc);
}

TEST_F(DragDropTest, TaskMemoryCountsItsBlocksAndCanBeUnavailable) {
    // Blocks may be alive from earlier work in the process, so the counts below are compared with
    // this starting point and not with zero.
    const size_t before = LiveTaskBlocksForTesting();
    void* block = CoTaskMemAlloc(10);
    ASSERT_NE(block, nullptr);
    block = CoTaskMemRealloc(block, 1000);
    ASSERT_NE(block, nullptr);
    // Growing from 10 to 1000 bytes still counts as one block, whether or not it moved.
    EXPECT_EQ(LiveTaskBlocksForTesting(), before + 1);
    CoTaskMemFree(block);
    EXPECT_EQ(LiveTaskBlocksForTesting(), before);
    SetTaskAllocatorUnavailableForTesting(true);
    // A non-null marker that is never dereferenced, so that the null check proves the failing call
    // cleared the output.
    IMalloc* allocator = reinterpret_cast<IMalloc*>(1);
    EXPECT_EQ(CoGetMalloc(1, &allocator), kEOutOfMemory);
    EXPECT_EQ(allocator, nullptr);
    EXPECT_EQ(CoTaskMemAlloc(4), nullptr);
    // The allocator stays unavailable until it is switched back, which would make later
    // allocations in the process fail.
    SetTaskAllocatorUnavailableForTesting(false);
    EXPECT_EQ(CoGetMalloc(1, &allocator), kSOk);
}

} // namespace
