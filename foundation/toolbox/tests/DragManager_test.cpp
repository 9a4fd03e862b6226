// Tests of the Drag Manager: items and flavours with their error codes, flavour data by offset,
// handler installation over drop-target registration, local drags through the scripted drag loop
// (tracking messages, attributes, outline messages, results), and files dropped by the shell as
// 'hfs ' items.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/DragManager.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Regions.h"
#include "foundation/toolbox/WindowRecords.h"

#include "outside/com/DragDrop.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/shell/ShellLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the Drag Manager from both ends: as a sender that builds a drag and tracks it, and as a
// window whose handlers receive it. A scripted drag loop replaces the real mouse, with one entry
// for a position, its button state and, where given, the escape key. The handlers and the drawing
// procedure append short texts to g_dragCalls, so a test compares the whole order of calls with an
// expected list. What handlers answer is set through globals, which the fixture resets before a
// test. Handlers must be installed before the script runs, and a drag is disposed by the test that
// made it.
constexpr FlavorType kTextFlavor = 0x54455854; // 'TEXT'

// What the handlers and the drawing procedure were called with, as short texts.
std::vector<std::string> g_dragCalls;
// Kept to compare identity with the sender's drag. It must not be used to reach a drag that came
// from outside, since that one ends with the drop.
DragRef g_received = nullptr;
// Zero accepts. A test sets a non-zero value here or in g_receiveAnswer to make the handler refuse
// its step.
OSErr g_trackingAnswer = 0;
OSErr g_receiveAnswer = 0;

// Writes the message number and the attributes as decimal text, such as "track 2 attr 6". The
// refCon is checked against the address of g_dragCalls, so a test installing this handler has to
// pass that address or its texts end in " bad refCon".
OSErr RecordTracking(int16_t message, WindowPtr, void* refCon, DragRef drag) {
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    g_dragCalls.push_back("track " + std::to_string(message) + " attr " + std::to_string(attributes) +
                          (refCon == &g_dragCalls ? "" : " bad refCon"));
    return g_trackingAnswer;
}

// Writes the mouse as h then v, the reverse of the order in which Point stores them, so the text
// reads like the x,y pairs of the drag scripts.
OSErr RecordReceive(WindowPtr, void*, DragRef drag) {
    Point mouse{0, 0};
    GetDragMouse(drag, &mouse, nullptr);
    g_dragCalls.push_back("receive at " + std::to_string(mouse.h) + "," + std::to_string(mouse.v));
    g_received = drag;
    return g_receiveAnswer;
}

// Keeps what a received drag holds, since the drag goes when the drop ends.
struct DroppedItem {
    // The number GetDragItemReferenceNumber gives, not the item's index, though the two agree for
    // files dropped by the shell.
    DragItemRef reference = 0;
    uint16_t flavors = 0;
    // The bytes of the 'hfs ' flavour, cut to the length GetFlavorData reported, or empty when the
    // flavour could not be read.
    std::vector<uint8_t> hfs;
};
std::vector<DroppedItem> g_items;

// A receive handler that copies the contents out while the drag still exists. It goes through
// RecordReceive first, so the "receive at" text is there too, but it answers 0 whatever
// g_receiveAnswer holds.
OSErr KeepItems(WindowPtr window, void* refCon, DragRef drag) {
    RecordReceive(window, refCon, drag);
    uint16_t count = 0;
    CountDragItems(drag, &count);
    // Drag items are indexed from 1, so the last index equals the count.
    for (uint16_t index = 1; index <= count; ++index) {
        DroppedItem item;
        GetDragItemReferenceNumber(drag, index, &item.reference);
        CountDragItemFlavors(drag, item.reference, &item.flavors);
        item.hfs.resize(400);
        // Goes in as the room in the buffer and comes back as the number of bytes copied. The 400
        // bytes are then cut to that number, which lets the tests check the flavour's exact
        // length.
        Size size = Size(item.hfs.size());
        if (GetFlavorData(drag, item.reference, kFlavorTypeHFS, item.hfs.data(), &size, 0) == 0)
            item.hfs.resize(size_t(size));
        else
            item.hfs.clear();
        g_items.push_back(item);
    }
    return 0;
}

// Adds the box of a region where one is passed, as top, left, bottom, right. A missing "show" or
// "hide" part in the text therefore means that a null region was passed.
OSErr RecordDrawing(int16_t message, RgnHandle show, Point, RgnHandle hide, Point, void*, DragRef) {
    std::string call = "draw " + std::to_string(message);
    if (show != nullptr) call += " show " + toolboxtest::BoxText(show);
    if (hide != nullptr) call += " hide " + toolboxtest::BoxText(hide);
    g_dragCalls.push_back(call);
    return 0;
}

// Sets up a window record, owner_, over the Win32 window parent_, both from the base fixture, and
// makes parent_ the main window for the test. The cursor starts over it at 40,30, because NewDrag
// takes the window under the cursor as the drag's source.
class DragManagerTest : public toolboxtest::ChildWindowTest {
protected:
    void SetUp() override {
        ChildWindowTest::SetUp();
        savedMain_ = hWndMain;
        hWndMain = parent_; // at the screen's origin: client and screen points agree
        g_dragCalls.clear();
        g_items.clear();
        g_received = nullptr;
        g_trackingAnswer = g_receiveAnswer = 0;
        win32::SetCursorPos(40, 30);
    }
    void TearDown() override {
        // A null handler removes whichever one is installed. The results are ignored, since a test
        // may have installed neither. This comes before the base TearDown, while owner_ can still
        // be used.
        RemoveTrackingHandler(nullptr, owner_);
        RemoveReceiveHandler(nullptr, owner_);
        com::ResetDragDropForTesting();
        win32::ResetInputForTesting();
        hWndMain = savedMain_;
        ChildWindowTest::TearDown();
    }
    DragRef MakeDrag() {
        DragRef drag = nullptr;
        EXPECT_EQ(NewDrag(&drag), 0);
        return drag;
    }
    // A drag from another program of these files, over the window and let go there.
    void DropFiles(const std::vector<std::string>& paths) {
        com::IDataObject* files = com::CreateShellFileDropForTesting(paths);
        // The button is held at 50,50 and let go at 60,55, so a receive handler sees the mouse at
        // 60,55.
        com::SetDragScriptForTesting({{{50, 50}, com::kMkLButton}, {{60, 55}, 0}});
        uint32_t effect = 0;
        // The loop reports a drop even where the receiver refuses the files, as the tests with
        // refused paths use this helper too. A refusal shows in the handlers not being called, not
        // in this result.
        EXPECT_EQ(com::RunExternalDragForTesting(files, com::kDropEffectCopy, &effect), com::kDragDropSDrop);
        files->Release();
    }
    // Names a file as the toolbox sees it. MakeFile writes the same file through folder_, so
    // "P:\\drop\\notes.txt" and folder_/drop/notes.txt are one file.
    std::string Path(const std::string& relative) const { return "P:\\drop\\" + relative; }
    void MakeFile(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(folder_ / "drop");
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before a drop reads them. Binary mode keeps zero bytes and line ends as given.
        std::ofstream(folder_ / "drop" / name, std::ios::binary) << bytes;
    }
    win32::Hwnd savedMain_ = 0;
};

TEST_F(DragManagerTest, ItemsAndFlavoursWithTheirErrors) {
    DragRef drag = MakeDrag();
    ASSERT_NE(drag, nullptr);
    // The item need not exist beforehand: adding the first flavour under reference 7 creates it. A
    // second flavour of the same type is refused, while another type joins the same item.
    EXPECT_EQ(AddDragItemFlavor(drag, 7, kTextFlavor, "abc", 3, 0), 0);
    EXPECT_EQ(AddDragItemFlavor(drag, 7, kTextFlavor, "xyz", 3, 0), kDuplicateFlavorErr);
    EXPECT_EQ(AddDragItemFlavor(drag, 7, kFlavorTypeHFS, nullptr, 0, 0), 0);
    EXPECT_EQ(AddDragItemFlavor(drag, 9, kTextFlavor, "d", 1, 0), 0);
    uint16_t count = 0;
    EXPECT_EQ(CountDragItems(drag, &count), 0);
    // Items are counted, not flavours: three flavours were added under references 7 and 9, which
    // makes two items.
    EXPECT_EQ(count, 2);
    const struct {
        uint16_t index;
        OSErr result;
        DragItemRef item;
    } references[] = {{1, 0, 7}, {2, 0, 9}, {0, kBadDragItemErr, 0}, {3, kBadDragItemErr, 0}};
    // Index 1 gives reference 7 and index 2 gives 9, the order in which they were added. Indexes 0
    // and 3 lie just outside the range and leave the output at 0.
    for (const auto& row : references) {
        DragItemRef item = 0;
        EXPECT_EQ(GetDragItemReferenceNumber(drag, row.index, &item), row.result) << row.index;
        EXPECT_EQ(item, row.item) << row.index;
    }
    EXPECT_EQ(CountDragItemFlavors(drag, 7, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(CountDragItemFlavors(drag, 8, &count), kBadDragItemErr);
    // An unknown item and an index out of range within a known item have different error codes, so
    // the item is looked up before the flavour.
    const struct {
        DragItemRef item;
        uint16_t index;
        OSErr result;
        FlavorType type;
    } types[] = {{7, 1, 0, kTextFlavor},
                 {7, 2, 0, kFlavorTypeHFS},
                 {7, 3, kBadDragFlavorErr, 0},
                 {7, 0, kBadDragFlavorErr, 0},
                 {8, 1, kBadDragItemErr, 0}};
    for (const auto& row : types) {
        FlavorType type = 0;
        EXPECT_EQ(GetFlavorType(drag, row.item, row.index, &type), row.result)
            << row.item << "/" << row.index;
        EXPECT_EQ(type, row.type);
    }
    // Two of the flavours hold bytes, "abc" and "d". The 'hfs ' one was added with null data and
    // takes no block, which is why disposing frees two blocks and not three.
    const size_t blocks = com::LiveTaskBlocksForTesting();
    EXPECT_EQ(DisposeDrag(drag), 0);
    EXPECT_EQ(com::LiveTaskBlocksForTesting(), blocks - 2) << "the copies go with the drag";
}

TEST_F(DragManagerTest, FlavourDataFromAnOffset) {
    DragRef drag = MakeDrag();
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kTextFlavor, "0123456789", 10, 0), 0);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kFlavorTypeHFS, nullptr, 0, 0), 0);
    // The size is the room offered and comes back as the bytes copied: offset 4 of ten bytes with
    // room for 100 gives 6. An offset equal to the length, 10, is already an error, and on an
    // error the size keeps its old value. Offset 4000000000 would be negative as a signed 32-bit
    // number and slip under a signed comparison with 10.
    const struct {
        DragItemRef item;
        FlavorType type;
        uint32_t offset;
        Size size;
        OSErr result;
        Size sizeAfter;
        const char* bytes;
    } rows[] = {
        {1, kTextFlavor, 4, 100, 0, 6, "456789"},
        {1, kTextFlavor, 0, 3, 0, 3, "012"},
        {1, kTextFlavor, 9, 1, 0, 1, "9"},
        {1, kTextFlavor, 10, 100, kCantGetFlavorErr, 100, ""},
        {1, kTextFlavor, 4000000000u, 5, kCantGetFlavorErr, 5, ""},
        {1, kFlavorTypeHFS, 0, 5, kCantGetFlavorErr, 5, ""},
        {2, kTextFlavor, 0, 5, kBadDragItemErr, 5, ""},
        {1, 0x58585858, 0, 5, kBadDragFlavorErr, 5, ""},
    };
    for (const auto& row : rows) {
        // Filled with zeros so that a copied part ends as a C string, and so that a failed call,
        // which must write nothing, compares equal to "".
        char buffer[128] = {};
        Size size = row.size;
        EXPECT_EQ(GetFlavorData(drag, row.item, row.type, buffer, &size, row.offset), row.result)
            << row.offset;
        EXPECT_EQ(size, row.sizeAfter) << row.offset;
        EXPECT_STREQ(buffer, row.bytes) << row.offset;
    }
    // GetFlavorData needs an allocation even when the caller supplies the buffer, so it answers
    // -108, out of memory, while the allocator is off. It is switched on again before later calls
    // that may need it.
    com::SetTaskAllocatorUnavailableForTesting(true);
    Size size = 4;
    char buffer[4];
    EXPECT_EQ(GetFlavorData(drag, 1, kTextFlavor, buffer, &size, 0), -108);
    com::SetTaskAllocatorUnavailableForTesting(false);
    DisposeDrag(drag);
}

TEST_F(DragManagerTest, HandlersRegisterTheWindowOnceAndRevokeItWithTheLast) {
    EXPECT_EQ(RemoveTrackingHandler(RecordTracking, owner_), kHandlerNotFoundErr);
    EXPECT_EQ(InstallTrackingHandler(RecordTracking, owner_, &g_dragCalls), 0);
    EXPECT_EQ(InstallTrackingHandler(RecordTracking, owner_, &g_dragCalls), kDuplicateHandlerErr);
    EXPECT_EQ(InstallReceiveHandler(RecordReceive, owner_, nullptr), 0);
    EXPECT_EQ(InstallReceiveHandler(RecordReceive, owner_, nullptr), kDuplicateHandlerErr);
    EXPECT_NE(owner_->dropReceiver, nullptr);
    // Takes off the tracking handler without naming it. The window stays registered because the
    // receive handler still needs it.
    EXPECT_EQ(RemoveTrackingHandler(nullptr, owner_), 0);
    EXPECT_EQ(RemoveTrackingHandler(nullptr, owner_), kHandlerNotFoundErr);
    // Revoking behind the Drag Manager's back succeeds once, which proves the registration was
    // still there. It also clears the record's receiver, so the removal on the next line finds no
    // handler.
    EXPECT_EQ(com::RevokeDragDrop(parent_), com::kSOk) << "still registered for the receive handler";
    EXPECT_EQ(RemoveReceiveHandler(nullptr, owner_), kHandlerNotFoundErr) << "the revoke comes back";
    EXPECT_EQ(owner_->dropReceiver, nullptr);
    // A Win32 window registered already for another record, and a record without a Win32 window.
    const Rect bounds{0, 0, 50, 50};
    // A second record is pointed at the fixture's Win32 window. Registration belongs to the Win32
    // window, so once sharing has it, owner_ is turned away as a duplicate though it has no
    // handler of its own.
    WindowPtr sharing = NewCWindow(nullptr, &bounds, nullptr, 0, 0, nullptr, 0, 0);
    ASSERT_NE(sharing, nullptr);
    (*sharing->port.colour.portPixMap)->window = parent_;
    EXPECT_EQ(InstallTrackingHandler(RecordTracking, sharing, nullptr), 0);
    EXPECT_EQ(InstallTrackingHandler(RecordTracking, owner_, nullptr), kDuplicateHandlerErr);
    EXPECT_EQ(owner_->dropReceiver, nullptr);
    // The handler goes while the record still names parent_, so the registration can be revoked.
    // The window handle is cleared after that, so disposing the record does not involve the
    // fixture's window.
    EXPECT_EQ(RemoveTrackingHandler(nullptr, sharing), 0);
    (*sharing->port.colour.portPixMap)->window = 0;
    DisposeWindow(sharing);
    WindowPtr bare = NewCWindow(nullptr, &bounds, nullptr, 0, 0, nullptr, 0, 0);
    ASSERT_NE(bare, nullptr);
    // Without a Win32 window there is nothing to register, so the call answers -50 and must leave
    // no receiver on the record.
    EXPECT_EQ(InstallReceiveHandler(RecordReceive, bare, nullptr), -50);
    EXPECT_EQ(bare->dropReceiver, nullptr);
    DisposeWindow(bare);
    EXPECT_EQ(InstallReceiveHandler(RecordReceive, nullptr, nullptr), -50);
}

TEST_F(DragManagerTest, ALocalDragMeetsTheWindowsHandlersAndDrawsItsOutline) {
    ASSERT_EQ(InstallTrackingHandler(RecordTracking, owner_, &g_dragCalls), 0);
    ASSERT_EQ(InstallReceiveHandler(RecordReceive, owner_, nullptr), 0);
    DragRef drag = MakeDrag(); // the cursor is over the window: it is the drag's source window
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kTextFlavor, "moved", 5, 0), 0);
    ASSERT_EQ(SetDragDrawingProc(drag, RecordDrawing, nullptr), 0);
    RgnHandle region = NewRgn();
    // Left 20, top 10, right 30, bottom 20, which BoxText writes as "10,20,20,30".
    _SetRectRgn(region, 20, 10, 30, 20);
    EventRecord event{};
    // Point stores v before h, so this is h 20, v 10, the same place as the first script entry.
    // The outline therefore first shows unmoved.
    event.where = Point{10, 20};
    // Entering gives messages 1 and 2, and each held step after it gives message 3. The move from
    // 20,10 to 25,12 shifts the outline by 5 across and 2 down, from "10,20,20,30" to
    // "12,25,22,35". The third entry repeats the position: the handler is asked again, but nothing
    // is redrawn. The last entry lets go of the button and causes the receive.
    com::SetDragScriptForTesting({{{20, 10}, com::kMkLButton},
                                  {{25, 12}, com::kMkLButton},
                                  {{25, 12}, com::kMkLButton},
                                  {{25, 12}, 0}});
    EXPECT_EQ(TrackDrag(drag, &event, region), 0);
    const std::vector<std::string> expected{
        "draw 1",
        "draw 2 show 10,20,20,30",
        "track 1 attr 6",
        "track 2 attr 6",
        "track 3 attr 6",
        "draw 2 show 12,25,22,35 hide 10,20,20,30",
        "track 3 attr 6",
        "draw 4",
        "receive at 25,12",
        "draw 4",
        "draw 3 hide 12,25,22,35",
        "draw 5",
    };
    EXPECT_EQ(g_dragCalls, expected);
    EXPECT_EQ(g_received, drag) << "the receiver found the sender's own drag";
    // Starts at 1,1 so that reading 0 shows the call wrote the position.
    Point mouse{1, 1};
    GetDragMouse(drag, &mouse, nullptr);
    EXPECT_EQ(mouse.h, 0) << "positions start again when the outline ends";
    DisposeRgn(region);
    DisposeDrag(drag);
}

TEST_F(DragManagerTest, LeavingTheWindowTellsTheHandlerAndMarksTheDrag) {
    ASSERT_EQ(InstallTrackingHandler(RecordTracking, owner_, &g_dragCalls), 0);
    DragRef drag = MakeDrag();
    ASSERT_NE(drag, nullptr);
    EventRecord event{};
    // The second position lies outside the window, which brings messages 4 and 5. With no region
    // passed and no drawing procedure set, tracking texts are the only ones recorded.
    com::SetDragScriptForTesting(
        {{{20, 10}, com::kMkLButton}, {{900, 900}, com::kMkLButton}, {{900, 900}, 0}});
    EXPECT_EQ(TrackDrag(drag, &event, nullptr), 0);
    const std::vector<std::string> expected{"track 1 attr 6", "track 2 attr 6", "track 4 attr 6",
                                            "track 5 attr 6"};
    EXPECT_EQ(g_dragCalls, expected);
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    // Both leave messages still carry the attributes from inside the window. The mark for having
    // left is read after the drag, and by then the bits that made up 6 are gone.
    EXPECT_EQ(attributes, kDragHasLeftSenderWindow);
    DisposeDrag(drag);
}

TEST_F(DragManagerTest, TrackDragResults) {
    // No handler is installed here, so the first row also shows that a drop nobody takes counts as
    // success. Escape and an unexpected failure both read as a cancel, lack of memory gives -108
    // and other failures -50.
    const struct {
        com::HRESULT failure; // 0: the script runs
        bool escape;
        OSErr result;
    } rows[] = {{0, false, 0},
                {0, true, kUserCanceledErr},
                {com::kEUnexpected, false, kUserCanceledErr},
                {com::kEOutOfMemory, false, -108},
                {com::kEFail, false, -50}};
    for (const auto& row : rows) {
        DragRef drag = MakeDrag();
        ASSERT_NE(drag, nullptr);
        ASSERT_EQ(SetDragDrawingProc(drag, RecordDrawing, nullptr), 0);
        RgnHandle region = NewRgn();
        _SetRectRgn(region, 0, 0, 4, 4);
        if (row.failure != 0) com::FailNextDragForTesting(row.failure);
        com::SetDragScriptForTesting({{{20, 10}, com::kMkLButton, row.escape}, {{20, 10}, 0}});
        EventRecord event{};
        // Setting the drawing procedure is outside what is checked, so the list starts empty just
        // before TrackDrag.
        g_dragCalls.clear();
        EXPECT_EQ(TrackDrag(drag, &event, region), row.result) << row.failure << " " << row.escape;
        ASSERT_FALSE(g_dragCalls.empty());
        EXPECT_EQ(g_dragCalls.back(), "draw 5") << "the outline is ended whatever the result";
        DisposeRgn(region);
        DisposeDrag(drag);
    }
    EXPECT_EQ(TrackDrag(nullptr, nullptr, nullptr), -50);
}

TEST_F(DragManagerTest, FilesDroppedByTheShellBecomeHfsItems) {
    ASSERT_EQ(InstallReceiveHandler(KeepItems, owner_, nullptr), 0);
    MakeFile("notes.txt", "text");
    // The explicit length of 8 keeps the zero bytes, at which a plain C string would end. The file
    // has no extension, so its type has to come from the contents: the RIFX opening and the four
    // letters at offset 8.
    MakeFile("show", std::string("RIFX\0\0\0\x10", 8) + "Egg!" + "rest");
    MakeFile("plain", "neither");
    // A folder named like a text file: it must get the folder type, so being a folder outranks the
    // extension.
    std::filesystem::create_directories(folder_ / "drop" / "sub.txt");
    DropFiles({Path("notes.txt"), Path("show"), Path("sub.txt"), Path("plain")});
    ASSERT_EQ(g_items.size(), 4u);
    const int32_t folder = GetDirectoryID("P:\\drop");
    // The location is the File Manager's: the volume number it gives the drive, never 0.
    const int16_t volume = elvast::toolbox::VolumeNumberOfPath("P:\\drop");
    ASSERT_NE(volume, 0);
    const struct {
        const char* name;
        OSType type;
    } rows[] = {{"notes.txt", 0x54455854}, {"show", 0x45676750}, {"sub.txt", 0x666F6C64}, {"plain", 0}};
    for (size_t n = 0; n < 4; ++n) {
        const DroppedItem& item = g_items[n];
        // Reference numbers follow the order of the dropped paths and start at 1.
        EXPECT_EQ(item.reference, n + 1);
        EXPECT_EQ(item.flavors, 1);
        ASSERT_EQ(item.hfs.size(), kHFSFlavorSize) << rows[n].name;
        OSType type = 0;
        std::memcpy(&type, item.hfs.data(), 4);
        EXPECT_EQ(type, rows[n].type) << rows[n].name;
        EXPECT_EQ(std::vector<uint8_t>(item.hfs.begin() + 4, item.hfs.begin() + 10),
                  std::vector<uint8_t>(6, 0));
        FSSpec spec;
        std::memcpy(&spec, item.hfs.data() + kHFSFlavorSpecOffset, sizeof spec);
        // The checks take their arguments by reference, and a packed field may not be aligned for
        // one, so the fields are copied to locals first.
        const int32_t parent = spec.parID; // the record is packed
        const int16_t specVolume = spec.vRefNum;
        EXPECT_EQ(specVolume, volume) << rows[n].name;
        EXPECT_EQ(parent, folder);
        // Whatever lies behind the file record up to the flavour's full size has to be zero, not
        // left-over memory.
        EXPECT_EQ(std::vector<uint8_t>(item.hfs.begin() + kHFSFlavorSpecOffset + sizeof spec, item.hfs.end()),
                  std::vector<uint8_t>(kHFSFlavorSize - kHFSFlavorSpecOffset - sizeof spec, 0));
        // A Pascal string: the first byte is the length and the text starts at the second, so
        // "notes.txt" is stored as 9 and nine characters.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name) + 1, spec.name[0]), rows[n].name);
    }
    // Four files make one drop, hence one call with four items.
    EXPECT_EQ(g_dragCalls, std::vector<std::string>{"receive at 60,55"});
}

// A dropped shortcut stands for its target; a shortcut whose target has gone is refused.
TEST_F(DragManagerTest, DroppedShortcutsAreFollowed) {
    ASSERT_EQ(InstallReceiveHandler(KeepItems, owner_, nullptr), 0);
    MakeFile("target.mov", "movie");
    MakeFile("lost.txt", "gone soon");
    // A failed ASSERT inside the lambda leaves just the lambda; the test goes on and fails later,
    // on the missing item.
    const auto shortcut = [](const char* target, const char16_t* file) {
        win32::ShellLink link;
        ASSERT_EQ(link.SetPath(target), win32::kSOk);
        ASSERT_EQ(link.Save(file, false), win32::kSOk);
    };
    shortcut("P:\\drop\\target.mov", u"P:\\drop\\Movie.LNK");
    shortcut("P:\\drop\\lost.txt", u"P:\\drop\\lost.lnk");
    // The target goes after the shortcut is saved, so the shortcut itself is well formed and just
    // its target is missing.
    std::filesystem::remove(folder_ / "drop" / "lost.txt");
    // The extension is in capitals here and in small letters for the other shortcut, so both
    // spellings have to be recognized.
    DropFiles({Path("Movie.LNK")});
    ASSERT_EQ(g_items.size(), 1u);
    ASSERT_EQ(g_items[0].hfs.size(), kHFSFlavorSize);
    OSType type = 0;
    std::memcpy(&type, g_items[0].hfs.data(), 4);
    EXPECT_EQ(type, 0x4D6F6F56u); // 'MooV'
    FSSpec spec;
    std::memcpy(&spec, g_items[0].hfs.data() + kHFSFlavorSpecOffset, sizeof spec);
    // The record names the target, and its type comes from the target's .mov ending, not from the
    // shortcut's.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name) + 1, spec.name[0]), "target.mov");
    const int16_t specVolume = spec.vRefNum;
    const int32_t parent = spec.parID;
    EXPECT_EQ(specVolume, elvast::toolbox::VolumeNumberOfPath("P:\\drop\\target.mov"));
    EXPECT_EQ(parent, GetDirectoryID("P:\\drop"));
    g_items.clear();
    g_dragCalls.clear();
    DropFiles({Path("lost.lnk")});
    EXPECT_TRUE(g_items.empty());
    EXPECT_TRUE(g_dragCalls.empty());
}

// A drop the receiver cannot build (a name over 259 characters, a name longer than the file record
// holds, a file that cannot be read for its signature) reaches no handler; nothing is left behind.
TEST_F(DragManagerTest, UnbuildableDropsReachNoHandler) {
    // Installed so that even an enter message would be recorded: these drops must be turned away
    // before tracking starts.
    ASSERT_EQ(InstallTrackingHandler(RecordTracking, owner_, &g_dragCalls), 0);
    ASSERT_EQ(InstallReceiveHandler(KeepItems, owner_, nullptr), 0);
    MakeFile("fine.txt", "x");
    // With ".txt" this makes a name of 74 characters, and the full path stays far below 259, so it
    // is the file record's limit that refuses it.
    const std::string longLeaf(70, 'n');
    MakeFile(longLeaf + ".txt", "x");
    // The first row pairs a good file with a path that is too long: one bad path refuses the whole
    // drop, and the good file is not delivered alone.
    const std::vector<std::vector<std::string>> rows{
        {Path("fine.txt"), "P:\\" + std::string(300, 'a') + ".txt"},
        {Path(longLeaf + ".txt")},
        {Path("missing")},
    };
    const size_t blocks = com::LiveTaskBlocksForTesting();
    for (const auto& paths : rows) {
        g_dragCalls.clear();
        DropFiles(paths);
        EXPECT_TRUE(g_dragCalls.empty()) << paths.back().substr(0, 40);
        EXPECT_TRUE(g_items.empty());
    }
    // Equal to the count before the loop, so blocks taken for a partly built drag were given back
    // as well.
    EXPECT_EQ(com::LiveTaskBlocksForTesting(), blocks);
}

// A handler answering non-zero stops its step: a refused drop runs the leave steps; a refused enter
// lets the drag go at once (each step asks the refusing window again; no enter-window, leave or
// receive follows). Either way only the caller's reference is left: a receiver that kept one would
// leave a leak behind.
TEST_F(DragManagerTest, AHandlerAnsweringNonZeroStopsItsStep) {
    ASSERT_EQ(InstallTrackingHandler(RecordTracking, owner_, &g_dragCalls), 0);
    ASSERT_EQ(InstallReceiveHandler(RecordReceive, owner_, nullptr), 0);
    const struct {
        OSErr tracking;
        OSErr receive;
        std::vector<std::string> calls;
    } rows[] = {
        {0,
         -1,
         {"track 1 attr 6", "track 2 attr 6", "track 3 attr 6", "receive at 21,10", "track 4 attr 6",
          "track 5 attr 6"}},
        {-1, 0, {"track 1 attr 6", "track 1 attr 6"}},
    };
    for (const auto& row : rows) {
        // Both answers are set in every pass, so a refusal from the row before does not carry
        // over.
        g_trackingAnswer = row.tracking;
        g_receiveAnswer = row.receive;
        g_dragCalls.clear();
        DragRef drag = MakeDrag();
        ASSERT_NE(drag, nullptr);
        EventRecord event{};
        com::SetDragScriptForTesting(
            {{{20, 10}, com::kMkLButton}, {{21, 10}, com::kMkLButton}, {{21, 10}, 0}});
        // The sender is not told of a refusal: TrackDrag answers 0 in both rows, and the
        // difference shows in the calls.
        EXPECT_EQ(TrackDrag(drag, &event, nullptr), 0);
        EXPECT_EQ(g_dragCalls, row.calls) << row.tracking << " " << row.receive;
        DisposeDrag(drag);
    }
}

TEST_F(DragManagerTest, HiliteAndScrollCallsAnswerZero) {
    // Null drags are accepted: these calls answer 0 without needing a drag or a region.
    EXPECT_EQ(ShowDragHilite(nullptr, nullptr, 1), 0);
    EXPECT_EQ(DragPreScroll(nullptr, 1, 2), 0);
    EXPECT_EQ(HideDragHilite(nullptr), 0);
    EXPECT_EQ(DragPostScroll(nullptr), 0);
    EXPECT_EQ(UpdateDragHilite(nullptr, nullptr), 0);
    EXPECT_EQ(RefreshDrag(nullptr), 0);
}

} // namespace
