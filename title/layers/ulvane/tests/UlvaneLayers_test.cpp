// Tests of Ulvane's layers through its exports: references, creation limits, access records, clipped
// layers and change observers.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "title/layers/ulvane/PixelLayer.h"
#include "title/layers/ulvane/Ulvane.h"

namespace {

// Reads the count through the implementation class, as the C interface has no call that answers
// it. The layer must still be alive, so each test asks only while some reference is held.
int32_t RefsOf(PLLayer layer) {
    return static_cast<ulvane::LayerCommon*>(ulvane::Interface(layer))->ReferenceCount();
}

// Compares origin and size, not far edges: (2, 1, 4, 4) means columns 2 to 5 and rows 1 to 4.
bool SameRect(const LayerRect& r, int32_t x, int32_t y, int32_t w, int32_t h) {
    return r.x == x && r.y == y && r.width == w && r.height == h;
}

// Checks order rather than exact offsets, because the records hold pointers and their offsets
// change with the pointer size.
TEST(UlvaneLayers, AccessRecordsKeepTheirFieldOrder) {
    const size_t one[] = {offsetof(LayerAccess, address), offsetof(LayerAccess, stride),
                          offsetof(LayerAccess, x),       offsetof(LayerAccess, y),
                          offsetof(LayerAccess, width),   offsetof(LayerAccess, height),
                          offsetof(LayerAccess, layer),   offsetof(LayerAccess, token)};
    for (size_t i = 1; i < std::size(one); ++i) EXPECT_LT(one[i - 1], one[i]) << i;
    // The common size comes first, then the two records in argument order, although the second
    // layer's access is the one begun first.
    EXPECT_EQ(offsetof(TwoLayerAccess, width), 0u);
    EXPECT_LT(offsetof(TwoLayerAccess, height), offsetof(TwoLayerAccess, first));
    EXPECT_LT(offsetof(TwoLayerAccess, first), offsetof(TwoLayerAccess, second));
}

// Follows the parent's count through each kind of holder: the creator, an open access, a clipped
// child and an explicit extra reference. Every begin is matched by an end before the next count is
// taken.
TEST(UlvaneLayers, AccessesAndClippedChildrenHoldReferences) {
    PLLayer parent = PLCreateLayer(8, 6);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(RefsOf(parent), 1);
    LayerAccess access;
    ASSERT_EQ(PLBeginLayerAccess(&access, parent), 1);
    EXPECT_EQ(RefsOf(parent), 2);
    EXPECT_EQ(access.layer, parent);
    // The stride is in bytes: 8 pixels of 4 bytes each.
    EXPECT_EQ(access.stride, 32);
    EXPECT_TRUE(access.width == 8 && access.height == 6);
    ASSERT_EQ(PLEndLayerAccess(&access), 1);
    EXPECT_EQ(RefsOf(parent), 1);

    PLLayer child = PLCreateClippedLayer(parent);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(RefsOf(parent), 2);
    EXPECT_EQ(PLAddRefLayer(parent), parent);
    EXPECT_EQ(RefsOf(parent), 3);
    // The count goes from 3 to 2 here and to 1 on the next line.
    PLReleaseLayer(parent);
    PLReleaseLayer(parent); // the creator's reference: the child keeps the parent alive
    EXPECT_EQ(RefsOf(parent), 1);
    const LayerRect clip{2, 1, 4, 4};
    ASSERT_EQ(PLSetClipRect(child, &clip), 1);
    EXPECT_EQ(PLSetClipRect(parent, &clip), 0); // not a clipped layer
    LayerAccess inChild;
    ASSERT_EQ(PLBeginLayerAccess(&inChild, child), 1);
    // The child's pixel (0, 0) is the parent's (2, 1), reached through the parent's buffer.
    uint8_t* parentPixels = nullptr;
    int32_t stride = 0;
    ulvane::Interface(parent)->GetPixels(&parentPixels, &stride);
    // One row of 32 bytes plus two pixels of 4 bytes puts the address 40 bytes into the parent's
    // buffer, so the child has no pixels of its own.
    EXPECT_EQ(inChild.address, parentPixels + 1 * 32 + 2 * 4);
    // The access record holds the child it was opened on, so the child's own count rises from 1 to
    // 2.
    EXPECT_EQ(RefsOf(child), 2);
    EXPECT_EQ(PLEndLayerAccess(&inChild), 1);
    PLReleaseLayer(child); // frees the child, then the parent with it (ASan sees a leak otherwise)
    EXPECT_EQ(PLAddRefLayer(nullptr), nullptr);
    PLReleaseLayer(nullptr);
}

// The release callbacks are plain function pointers, so they reach the event list and the saved
// storage routine through these globals. All three must be set before the last reference goes.
std::vector<std::string>* g_lifeEvents = nullptr;
LayerDestroyProc g_storageFree = nullptr;
void* g_storageArgument = nullptr;

// The argument is logged as a number, so 7 gives "pixels 7". The array form of delete matches the
// test's new uint32_t[12].
void RecordPixelRelease(void* pixels, void* argument) {
    g_lifeEvents->push_back("pixels " + std::to_string(reinterpret_cast<uintptr_t>(argument)));
    delete[] static_cast<uint32_t*>(pixels);
}

void RecordDestroy(void* object, void* argument) {
    g_lifeEvents->push_back(std::string("object ") + static_cast<const char*>(argument));
    g_lifeEvents->push_back(object != nullptr ? "address" : "null");
    // Hands the object to the routine saved earlier, with that routine's own argument and not this
    // one's tag; otherwise the storage would leak.
    g_storageFree(object, g_storageArgument);
}

TEST(UlvaneLayers, ReleaseFreesThePixelsThenTheObjectStorage) {
    std::vector<std::string> events;
    g_lifeEvents = &events;
    // 12 pixels cover 4 × 3, and the stride of 16 bytes is 4 pixels of 4 bytes.
    auto* pixels = new uint32_t[12]();
    PLLayer layer = PLCreateLayerOnBuffer(pixels, 4, 3, 16, &RecordPixelRelease, reinterpret_cast<void*>(7));
    ASSERT_NE(layer, nullptr);
    ulvane::LayerInterface* object = ulvane::Interface(layer);
    // The current destroy routine has to be read before it is replaced below, since RecordDestroy
    // calls it to free the storage.
    object->GetDestroyCallback(&g_storageFree, &g_storageArgument);
    ASSERT_NE(g_storageFree, nullptr);
    static char tag[] = "tag";
    object->SetDestroyCallback(&RecordDestroy, tag);
    PLReleaseLayer(layer);
    EXPECT_EQ(events, (std::vector<std::string>{"pixels 7", "object tag", "address"}));
    EXPECT_EQ(PLCreateLayerOnBuffer(nullptr, 4, 3, 16, nullptr, nullptr), nullptr);
}

// 46341 × 46341 × 4 is 8589953124, which cut to 32 bits leaves 18532. That would pass as a small
// valid size, so the limit has to be tested on the full product.
TEST(UlvaneLayers, CreationRefusesEmptyNegativeAndOversizedLayers) {
    struct Case {
        int32_t width, height;
        bool made;
    } cases[] = {
        {0, 5, false},         {5, 0, false},        {-1, 5, false},
        {5, -3, false},        {65536, 8192, false}, // 2^31 bytes: one past INT32_MAX
        {46341, 46341, false},                       // the 32-bit product would wrap
        {1, 1, true},          {3, 2, true},
    };
    for (const Case& c : cases) {
        PLLayer layer = PLCreateLayer(c.width, c.height);
        PLLayer uncleared = PLCreateUnclearedLayer(c.width, c.height);
        EXPECT_EQ(layer != nullptr, c.made) << c.width << " x " << c.height;
        EXPECT_EQ(uncleared != nullptr, c.made) << c.width << " x " << c.height;
        // For the refused sizes both handles are null, which PLReleaseLayer accepts.
        PLReleaseLayer(layer);
        PLReleaseLayer(uncleared);
    }
    PLLayer layer = PLCreateLayer(3, 2);
    LayerAccess access;
    ASSERT_EQ(PLBeginLayerAccess(&access, layer), 1);
    // Here x counts bytes, not pixels: 3 pixels make 12 bytes a row, and rows are reached by the
    // stride.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(access.address[y * access.stride + x], 0);
    PLEndLayerAccess(&access);
    PLLayer similar = PLCreateSimilarLayer(layer);
    int32_t w = 0, h = 0;
    EXPECT_EQ(PLGetLayerSize(similar, &w, &h), 1);
    EXPECT_TRUE(w == 3 && h == 2);
    // A null layer also clears the outputs, which held 3 and 2 from the call before.
    EXPECT_EQ(PLGetLayerSize(nullptr, &w, &h), 0);
    EXPECT_TRUE(w == 0 && h == 0);
    PLReleaseLayer(similar);
    PLReleaseLayer(layer);
}

TEST(UlvaneLayers, AnAccessWhollyOutsideIsGrantedEmptyAndHoldsAReference) {
    PLLayer layer = PLCreateLayer(10, 10);
    LayerAccess access;
    const LayerRect outside{100, 100, 5, 5};
    ASSERT_EQ(PLBeginLayerAccessRect(&access, layer, &outside), 1);
    EXPECT_TRUE(access.x == 0 && access.y == 0 && access.width == 0 && access.height == 0);
    uint8_t* pixels = nullptr;
    int32_t stride = 0;
    ulvane::Interface(layer)->GetPixels(&pixels, &stride);
    // An empty grant still carries an address, that of pixel (0, 0), but with a width and height
    // of 0 nothing may be read through it.
    EXPECT_EQ(access.address, pixels);
    // An empty access must be ended like any other, or its reference keeps the layer alive.
    EXPECT_EQ(RefsOf(layer), 2);
    EXPECT_EQ(PLEndLayerAccess(&access), 1);
    EXPECT_EQ(RefsOf(layer), 1);
    // A null rectangle is refused, not taken as the whole layer; PLBeginLayerAccess is the call
    // for that.
    EXPECT_EQ(PLBeginLayerAccessRect(&access, layer, nullptr), 0);
    EXPECT_EQ(PLEndLayerAccess(nullptr), 0);
    PLReleaseLayer(layer);
}

// One observer call. The rectangle is copied, as the observer is given only a pointer to it.
struct Told {
    std::string who;
    LayerRect rect;
};
// Must point at the running test's own list before any notification, because both observers write
// through it unchecked.
std::vector<Told>* g_told = nullptr;
int32_t g_answer = 1;

int32_t TellObserver(Lumaret::StubLayer*, const LayerRect* rect, void* argument) {
    g_told->push_back({static_cast<const char*>(argument), *rect});
    return g_answer;
}
// A second routine, so that entries sharing an argument can still be told apart by their routine.
int32_t OtherObserver(Lumaret::StubLayer*, const LayerRect* rect, void* argument) {
    g_told->push_back({std::string("other ") + static_cast<const char*>(argument), *rect});
    return 1;
}

TEST(UlvaneLayers, ChangesClimbFromAClippedLayerAndStopWhenTheyPassItsValidRectangle) {
    std::vector<Told> told;
    g_told = &told;
    PLLayer parent = PLCreateLayer(10, 10);
    PLLayer child = PLCreateClippedLayer(parent);
    static char parentName[] = "parent", childName[] = "child";
    ASSERT_EQ(PLAddLayerObserver(parent, &TellObserver, parentName), 1);
    ASSERT_EQ(PLAddLayerObserver(child, &TellObserver, childName), 1);
    const LayerRect past{5, 5, 10, 10};
    ASSERT_EQ(PLSetClipRect(child, &past), 1);
    LayerRect r;
    ASSERT_EQ(PLGetLayerBounds(child, &r), 1);
    // The bounds keep the full clip size in the child's own coordinates. The valid rectangle is
    // only 5 × 5, because the clip starts at (5, 5) and the parent ends at 10.
    EXPECT_TRUE(SameRect(r, 0, 0, 10, 10));
    ASSERT_EQ(PLGetLayerRect(child, &r), 1);
    EXPECT_TRUE(SameRect(r, 0, 0, 5, 5));
    // Null stands for the whole 10 × 10 bounds, which pass the 5 × 5 valid rectangle, so not even
    // the child's own observer is told.
    EXPECT_EQ(PLNotifyLayerChanged(child, nullptr), 0);
    EXPECT_TRUE(told.empty());

    const LayerRect inside{1, 2, 3, 3};
    EXPECT_EQ(PLNotifyLayerChanged(child, &inside), 1);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].who, "child");
    EXPECT_TRUE(SameRect(told[0].rect, 1, 2, 3, 3));
    EXPECT_EQ(told[1].who, "parent");
    // Each step up adds the clip's origin: (1, 2) in the child is (6, 7) in the parent, with the
    // size unchanged.
    EXPECT_TRUE(SameRect(told[1].rect, 6, 7, 3, 3));
    // An answer of 0 turns the result to 0 but does not stop the climb: both observers are told
    // again, making four records.
    g_answer = 0;
    EXPECT_EQ(PLNotifyLayerChanged(child, &inside), 0); // told, but not handled
    g_answer = 1;
    EXPECT_EQ(told.size(), 4u);
    EXPECT_EQ(PLNotifyLayerChanged(nullptr, &inside), 0);
    PLReleaseLayer(child);
    PLReleaseLayer(parent);
}

TEST(UlvaneLayers, AddingAnObserverPairAgainMovesItToTheEnd) {
    std::vector<Told> told;
    g_told = &told;
    PLLayer layer = PLCreateLayer(2, 2);
    static char a[] = "a", b[] = "b";
    EXPECT_EQ(PLAddLayerObserver(layer, &TellObserver, a), 1);
    EXPECT_EQ(PLAddLayerObserver(layer, &OtherObserver, a), 1);
    EXPECT_EQ(PLAddLayerObserver(layer, &TellObserver, b), 1);
    // This pair is already first in the list. It leaves that place and goes to the end, so three
    // entries remain and "a" is told once, last.
    EXPECT_EQ(PLAddLayerObserver(layer, &TellObserver, a), 1);
    EXPECT_EQ(PLAddLayerObserver(layer, nullptr, a), 0);
    EXPECT_EQ(PLAddLayerObserver(nullptr, &TellObserver, a), 0);
    EXPECT_EQ(PLNotifyLayerChanged(layer, nullptr), 1);
    std::vector<std::string> order;
    for (const Told& t : told) order.push_back(t.who);
    EXPECT_EQ(order, (std::vector<std::string>{"other a", "b", "a"}));
    // Routine and argument must match together: OtherObserver was added only with a, and b only
    // with TellObserver.
    EXPECT_EQ(PLRemoveLayerObserver(layer, &OtherObserver, b), 0); // never added
    EXPECT_EQ(PLRemoveLayerObserver(layer, &OtherObserver, a), 1);
    EXPECT_EQ(PLRemoveLayerObserver(layer, &OtherObserver, a), 0);
    PLReleaseLayer(layer);
}

TEST(UlvaneLayers, TwoLayerAccessCoversTheCommonRectangleAndEndsOnlyWhenBothEnd) {
    PLLayer first = PLCreateLayer(6, 4);
    PLLayer second = PLCreateLayer(3, 8);
    TwoLayerAccess access;
    ASSERT_EQ(PLBeginTwoLayerAccess(&access, first, second), 1);
    // The common part of 6 × 4 and 3 × 8 takes the smaller of each side.
    EXPECT_TRUE(access.width == 3 && access.height == 4);
    EXPECT_EQ(access.first.layer, first);
    EXPECT_EQ(access.second.layer, second);
    EXPECT_EQ(RefsOf(first), 2);
    EXPECT_EQ(RefsOf(second), 2);
    // The second layer refuses its token: the first ends, the second keeps its reference.
    const int32_t token = access.second.token;
    // The real token was saved above, as the open access can be ended only with it.
    access.second.token = 0;
    EXPECT_EQ(PLEndTwoLayerAccess(&access), 0);
    EXPECT_EQ(RefsOf(first), 1);
    EXPECT_EQ(RefsOf(second), 2);
    access.second.token = token;
    // Only the second record is ended here, since the first gave up its reference in the failed
    // call.
    EXPECT_EQ(PLEndLayerAccess(&access.second), 1);
    EXPECT_EQ(RefsOf(second), 1);

    const LayerRect empty{0, 0, 0, 5};
    const LayerRect apart{10, 10, 2, 2};
    // Unlike a single access, a pair is not granted empty: a zero width fails, and so does a
    // rectangle outside both layers.
    EXPECT_EQ(PLBeginTwoLayerAccessRect(&access, first, second, &empty), 0);
    EXPECT_EQ(PLBeginTwoLayerAccessRect(&access, first, second, &apart), 0);
    // The failed begins left no reference behind on either layer.
    EXPECT_EQ(RefsOf(first), 1);
    EXPECT_EQ(RefsOf(second), 1);
    PLReleaseLayer(first);
    PLReleaseLayer(second);
}

} // namespace

namespace {

TEST(UlvaneBadInput, NullHandlesAndRecordsAnswerZeroOrNull) {
    PLLayer layer = PLCreateLayer(2, 2);
    LayerAccess access;
    TwoLayerAccess two;
    LayerRect rect{0, 0, 1, 1};
    EXPECT_EQ(PLCreateClippedLayer(nullptr), nullptr);
    EXPECT_EQ(PLCreateSimilarLayer(nullptr), nullptr);
    EXPECT_EQ(PLSetClipRect(nullptr, &rect), 0);
    EXPECT_EQ(PLGetLayerBounds(nullptr, &rect), 0);
    EXPECT_EQ(PLGetLayerBounds(layer, nullptr), 0);
    EXPECT_EQ(PLGetLayerRect(nullptr, &rect), 0);
    EXPECT_EQ(PLBeginLayerAccess(nullptr, layer), 0);
    EXPECT_EQ(PLBeginLayerAccess(&access, nullptr), 0);
    EXPECT_EQ(PLBeginTwoLayerAccess(&two, layer, nullptr), 0);
    // The rectangle form needs its rectangle even when both layers are valid.
    EXPECT_EQ(PLBeginTwoLayerAccessRect(&two, layer, layer, nullptr), 0);
    EXPECT_EQ(PLEndTwoLayerAccess(nullptr), 0);
    EXPECT_EQ(PLRemoveLayerObserver(nullptr, nullptr, nullptr), 0);
    // A real clipped layer, so that the 0 below comes from the null rectangle and not from the
    // kind of layer.
    PLLayer child = PLCreateClippedLayer(layer);
    EXPECT_EQ(PLSetClipRect(child, nullptr), 0);
    PLReleaseLayer(child);
    // After all the refused calls and the child's release, only the creator's reference is left.
    EXPECT_EQ(static_cast<ulvane::LayerCommon*>(ulvane::Interface(layer))->ReferenceCount(), 1);
    PLReleaseLayer(layer);
}

} // namespace
