// Tests of Hesker's layer records through its exports: creation, clipping, references and deletion,
// access records with their counts and hooks, notifications per thread, and layer overlap.
#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

#include "title/layers/hesker/Hesker.h"

namespace {

// Compares the four edges exactly. Right and bottom lie one past the last pixel: a root of 4 by 3
// pixels has the rectangle 0, 0, 4, 3, so a width is right minus left.
bool RectIs(const CompositRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

// Checks the order of the fields, not their exact offsets. Two swapped fields fail here, while a
// new field or padding between two listed ones passes. Code that reads these records by position
// depends on the order.
TEST(HeskerLayerRecord, FieldsKeepTheirDocumentedOrder) {
    const size_t order[] = {
        offsetof(CompositLayer, pixels),         offsetof(CompositLayer, width),
        offsetof(CompositLayer, height),         offsetof(CompositLayer, stride),
        offsetof(CompositLayer, overrides),      offsetof(CompositLayer, beginAccessHook),
        offsetof(CompositLayer, endAccessHook),  offsetof(CompositLayer, destroyHook),
        offsetof(CompositLayer, refreshHandler), offsetof(CompositLayer, updateHandler),
        offsetof(CompositLayer, refCount),       offsetof(CompositLayer, kind),
        offsetof(CompositLayer, accessCount),    offsetof(CompositLayer, root),
        offsetof(CompositLayer, parent),         offsetof(CompositLayer, firstChild),
        offsetof(CompositLayer, prevSibling),    offsetof(CompositLayer, nextSibling),
        offsetof(CompositLayer, reserved1),      offsetof(CompositLayer, reserved3),
        offsetof(CompositLayer, visibleRel),     offsetof(CompositLayer, absRect),
        offsetof(CompositLayer, clipRect),       offsetof(CompositLayer, visibleAbs),
    };
    // Starts at 1 because each entry is compared with the one before it. The index printed on
    // failure belongs to the later field of the pair.
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
    const size_t access[] = {
        offsetof(CompositLayerAccess, width),   offsetof(CompositLayerAccess, height),
        offsetof(CompositLayerAccess, rect),    offsetof(CompositLayerAccess, layerA),
        offsetof(CompositLayerAccess, originA), offsetof(CompositLayerAccess, firstA),
        offsetof(CompositLayerAccess, strideA), offsetof(CompositLayerAccess, rectA),
        offsetof(CompositLayerAccess, layerB),  offsetof(CompositLayerAccess, originB),
        offsetof(CompositLayerAccess, firstB),  offsetof(CompositLayerAccess, strideB),
        offsetof(CompositLayerAccess, rectB),
    };
    for (size_t i = 1; i < std::size(access); ++i) EXPECT_LT(access[i - 1], access[i]) << i;
}

// The third argument multiplies the size of the buffer: 4 × 3 pixels × 4 bytes × 2 gives the 96
// bytes checked below. A product that does not fit a positive 32-bit size has to be refused before
// anything is allocated.
TEST(HeskerLayers, CreationRefusesBadSizesAndMakesAZeroedBuffer) {
    // Zero and negative values are tried in each of the three positions. The last row fits by its
    // picture alone (16384 × 16384 × 4 = 2^30 bytes) and reaches 2^32 only through the third
    // argument, so that factor must take part in the size check too.
    const int32_t refused[][3] = {{0, 3, 1},         {4, 0, 1},  {4, 3, 0},        {-4, 3, 1},
                                  {4, -3, 1},        {4, 3, -2}, {65536, 8192, 1}, // 2^31 bytes
                                  {32768, 32768, 1},                               // 2^32 bytes: 0 in 32 bits
                                  {16384, 16384, 4}};
    for (const auto& r : refused)
        EXPECT_EQ(CreateLayer(r[0], r[1], r[2]), nullptr) << r[0] << " " << r[1] << " " << r[2];
    CompositLayer* layer = CreateLayer(4, 3, 2);
    ASSERT_NE(layer, nullptr);
    // The stride is 4 pixels × 4 bytes = 16. The third argument lengthens the buffer and leaves
    // width, height and stride alone.
    EXPECT_TRUE(layer->width == 4 && layer->height == 3 && layer->stride == 16);
    EXPECT_EQ(layer->kind, 16);
    EXPECT_EQ(layer->refCount, 1);
    // A layer with a buffer of its own is its own root. For a clipped layer this field leads to
    // the layer whose buffer it shares.
    EXPECT_EQ(layer->root, layer);
    EXPECT_TRUE(RectIs(layer->absRect, 0, 0, 4, 3));
    for (int i = 0; i < 96; ++i) EXPECT_EQ(layer->pixels[i], 0) << i; // all 96 bytes are the layer's
    // Writes over the same 96 bytes before the deletion, so a buffer allocated too short can show
    // up in a run with memory checking.
    for (int i = 0; i < 96; ++i) layer->pixels[i] = uint8_t(i);
    EXPECT_EQ(DeleteLayer(layer), 1);
    EXPECT_EQ(DeleteLayer(nullptr), 0);
    EXPECT_EQ(AddRefCountLayer(nullptr), 0);
}

// Hooks are plain function pointers and cannot carry state, so what they saw is kept in these
// globals. The fixture below resets them before each of its tests.
int g_beginHooks = 0;
int g_endHooks = 0;
CompositLayer* g_endHookLayer = nullptr;
int32_t g_endHookAnswer = 1;
// Counts the call and answers the new count, which is non-zero from the first call on.
int32_t CountBegin(CompositLayer*, CompositLayer*) {
    return ++g_beginHooks;
}
// Keeps the second argument, the layer the access was begun on, and answers what the test has set.
// A test puts 0 into g_endHookAnswer to make the end of an access stop halfway.
int32_t CountEnd(CompositLayer*, CompositLayer* layer) {
    ++g_endHooks;
    g_endHookLayer = layer;
    return g_endHookAnswer;
}

class HeskerAccess : public ::testing::Test {
protected:
    // The globals outlive a test, so without this reset the expected hook counts would depend on
    // which tests ran before.
    void SetUp() override {
        g_beginHooks = g_endHooks = 0;
        g_endHookLayer = nullptr;
        g_endHookAnswer = 1;
    }
};

// An access on a root goes through a temporary clipped layer that holds a reference on the root.
// Ending the access must give that reference back, or the root could not be freed by its creator's
// single DeleteLayer.
TEST_F(HeskerAccess, ARootIsAccessedThroughATemporaryClippedLayer) {
    CompositLayer* root = CreateLayer(8, 6, 1);
    root->beginAccessHook = &CountBegin;
    root->endAccessHook = &CountEnd;
    CompositLayerAccess access;
    ASSERT_EQ(BeginLayerAccess(&access, root, nullptr), 1);
    ASSERT_NE(access.layerA, root);
    EXPECT_EQ(access.layerA->kind, 3);
    EXPECT_EQ(access.layerA->parent, root);
    // One reference is the creator's, the other belongs to the temporary layer.
    EXPECT_EQ(root->refCount, 2);
    EXPECT_EQ(root->accessCount, 1);
    EXPECT_EQ(g_beginHooks, 1);
    EXPECT_TRUE(access.width == 8 && access.height == 6);
    // The temporary layer covers the whole root, so the first pixel is the start of the buffer,
    // and the stride is the root's 8 × 4 = 32 bytes.
    EXPECT_EQ(access.firstA, root->pixels);
    EXPECT_EQ(access.strideA, 32);
    EXPECT_EQ(access.layerB, nullptr);
    EXPECT_EQ(access.firstB, nullptr);
    // Without a second layer rectB still gets a value, the rectangle of the first layer. A null
    // layerB or firstB is what tells that there is no second layer.
    EXPECT_TRUE(RectIs(access.rectB, 0, 0, 8, 6));
    // A second access needs a record of its own, since the record holds the temporary layer to be
    // released. The root's count goes 1 → 2 here and back to 1 at the nested end, so the end hook
    // waits until the outer end brings it to 0.
    CompositLayerAccess nested;
    ASSERT_EQ(BeginLayerAccess(&nested, root, nullptr), 1);
    EXPECT_EQ(g_beginHooks, 1); // only the first open access
    EXPECT_EQ(EndLayerAccess(&nested), 1);
    EXPECT_EQ(g_endHooks, 0);
    EXPECT_EQ(EndLayerAccess(&access), 1);
    EXPECT_EQ(g_endHooks, 1);
    // The hook is told the root that was passed to BeginLayerAccess, not the temporary layer used
    // in between.
    EXPECT_EQ(g_endHookLayer, root);
    EXPECT_EQ(root->refCount, 1);
    EXPECT_EQ(root->accessCount, 0);
    EXPECT_EQ(DeleteLayer(root), 1);
}

// A begin that finds nothing visible answers 0 but leaves its count on the first root. The caller
// therefore has to call EndLayerAccess even after such a failure, or the root would stay marked as
// accessed.
TEST_F(HeskerAccess, AnEndAfterAFailedBeginUndoesTheCountsAndCallsTheEndHook) {
    CompositLayer* root = CreateLayer(10, 10, 1);
    CompositLayer* other = CreateLayer(10, 10, 1);
    root->endAccessHook = &CountEnd;
    other->endAccessHook = &CountEnd;
    CompositLayer* outside = CreateClippedLayer(root);
    // The clip is accepted although it lies wholly outside the root of 10 by 10 pixels. It is the
    // access that fails, because no pixel is visible.
    EXPECT_EQ(ClipLayerXYWH(outside, 100, 100, 5, 5), 1);
    // Keeps the count of the second root at 1. If the failed access wrongly took one off, the
    // count would fall to 0 and the end hook would run a second time; both would be noticed below.
    CompositLayerAccess held; // another access open on the second root
    ASSERT_EQ(BeginLayerAccess(&held, other, nullptr), 1);
    CompositLayerAccess access;
    EXPECT_EQ(BeginLayerAccess(&access, outside, other), 0);
    EXPECT_EQ(root->accessCount, 1);
    EXPECT_EQ(EndLayerAccess(&access), 1);
    EXPECT_EQ(root->accessCount, 0);
    // The single call belongs to the first root, whose count went 1 → 0. It names the clipped
    // layer the access was begun on, not that layer's root.
    EXPECT_EQ(g_endHooks, 1);
    EXPECT_EQ(g_endHookLayer, outside);
    EXPECT_EQ(other->accessCount, 1); // the failed access never counted on the second root
    EXPECT_EQ(EndLayerAccess(&held), 1);
    EXPECT_EQ(DeleteLayer(outside), 1);
    EXPECT_EQ(root->refCount, 1);
    EXPECT_EQ(DeleteLayer(root), 1);
    EXPECT_EQ(DeleteLayer(other), 1);
    // The record has no values of its own before the begin. Ending it after a begin without layers
    // answers 0, as a null record does.
    CompositLayerAccess none;
    EXPECT_EQ(BeginLayerAccess(&none, nullptr, nullptr), 0);
    EXPECT_EQ(EndLayerAccess(&none), 0);
    EXPECT_EQ(BeginLayerAccess(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(EndLayerAccess(nullptr), 0);
}

// An end works through the first layer, then the second. A hook answering 0 stops it between the
// two, and the record remembers how far it came, so that a second call can finish the work.
TEST_F(HeskerAccess, AnEndHookAnsweringZeroLeavesTheSecondLayerUnreleased) {
    CompositLayer* first = CreateLayer(4, 4, 1);
    CompositLayer* second = CreateLayer(4, 4, 1);
    first->endAccessHook = &CountEnd;
    CompositLayerAccess access;
    ASSERT_EQ(BeginLayerAccess(&access, first, second), 1);
    EXPECT_EQ(second->refCount, 2); // its temporary layer
    g_endHookAnswer = 0;
    EXPECT_EQ(EndLayerAccess(&access), 0);
    // The first layer's temporary is already gone, while the second still has its temporary's
    // reference and an open access.
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(second->refCount, 2);
    EXPECT_EQ(second->accessCount, 1);
    // The record now names the caller's layer instead of the temporary one. The next end thus does
    // not release the temporary a second time.
    EXPECT_EQ(access.layerA, first);
    // g_endHookAnswer is still 0 here, so the answer 1 shows that the first layer's hook no longer
    // decides the result.
    EXPECT_EQ(EndLayerAccess(&access), 1); // the first is done; now the second ends
    EXPECT_EQ(second->refCount, 1);
    EXPECT_EQ(second->accessCount, 0);
    DeleteLayer(first);
    DeleteLayer(second);
}

// Two layers are laid over each other with their own top left corners together, wherever each lies
// in its root. The access covers what both show in these shared coordinates.
TEST_F(HeskerAccess, LayersAlignAtTheirOrigins) {
    CompositLayer* a = CreateLayer(10, 10, 1);
    CompositLayer* big = CreateLayer(20, 20, 1);
    CompositLayer* b = CreateClippedLayer(big);
    ClipLayerXYWH(b, 5, 5, 10, 10);
    CompositLayerAccess access;
    ASSERT_EQ(BeginLayerAccess(&access, a, b), 1);
    EXPECT_TRUE(access.width == 10 && access.height == 10);
    // The big root has a stride of 20 × 4 = 80 bytes. The clip starts at pixel 5, 5, so the first
    // pixel lies 5 × 80 + 5 × 4 = 420 bytes into its buffer.
    EXPECT_EQ(access.firstB, big->pixels + 5 * 80 + 5 * 4);
    EXPECT_EQ(b->width, 10); // a clipped layer's size is its visible size after an access
    EndLayerAccess(&access);

    // Visible rectangles that do not meet relative to their origins: the second is dropped.
    CompositLayer* small = CreateClippedLayer(a);
    ClipLayerXYWH(small, 0, 0, 4, 4);
    // The clip spans -10 to 2 on the big root, of which 0 to 2 exists. Counted from the clip's own
    // corner that is 10 to 12, while the small layer shows 0 to 4, so they share no pixel.
    ClipLayerXYWH(b, -10, -10, 12, 12);
    ASSERT_EQ(BeginLayerAccess(&access, small, b), 1);
    EXPECT_TRUE(RectIs(b->visibleRel, 10, 10, 12, 12));
    // The begin still answers 1 and goes on with the first layer alone. Callers must therefore
    // look at firstB before reading the second layer, even after a successful begin.
    EXPECT_EQ(access.firstB, nullptr);
    EXPECT_EQ(access.originB, nullptr);
    EXPECT_TRUE(RectIs(access.rect, 0, 0, 4, 4));
    EXPECT_TRUE(RectIs(access.rectB, 0, 0, 4, 4));
    EndLayerAccess(&access);
    // Both roots come back to a count of 0, also the one whose layer was dropped from the access.
    EXPECT_EQ(a->accessCount + big->accessCount, 0);
    DeleteLayer(small);
    DeleteLayer(b);
    DeleteLayer(a);
    DeleteLayer(big);
}

// A child's clip is given relative to its parent, while absRect is relative to the root. Moving a
// parent must therefore recompute absRect down the whole tree, or deeper layers would keep
// pointing at the old place.
TEST(HeskerClipping, ReclippingAParentMovesEveryDescendant) {
    CompositLayer* root = CreateLayer(100, 100, 1);
    CompositLayer* parent = CreateClippedLayer(root);
    const CompositRect p{10, 10, 50, 50};
    ASSERT_EQ(ClipLayer(parent, &p), 1);
    CompositLayer* child = CreateClippedLayer(parent);
    CompositLayer* sibling = CreateClippedLayer(parent);
    // ClipLayerXYWH takes a position and a size, ClipLayer two corners. This child gets 15, 15,
    // 30, 30 on the root: the parent's 10 plus 5, then 15 wide and high.
    ClipLayerXYWH(child, 5, 5, 15, 15);
    ClipLayerXYWH(sibling, 0, 20, 10, 10);
    CompositLayer* grandchild = CreateClippedLayer(child);
    ClipLayerXYWH(grandchild, 1, 1, 2, 2);
    EXPECT_EQ(parent->firstChild, sibling); // new children go to the head
    // The offsets add up along the chain: 10 + 5 + 1 = 16.
    EXPECT_TRUE(RectIs(grandchild->absRect, 16, 16, 18, 18));
    // The parent moves by 10 across and 20 down and keeps its size, so the descendants shift by
    // the same amount: the grandchild goes from 16, 16 to 26, 36.
    const CompositRect moved{20, 30, 60, 70};
    ASSERT_EQ(ClipLayer(parent, &moved), 1);
    EXPECT_TRUE(RectIs(parent->absRect, 20, 30, 60, 70));
    EXPECT_TRUE(RectIs(child->absRect, 25, 35, 40, 50));
    EXPECT_TRUE(RectIs(sibling->absRect, 20, 50, 30, 60));
    EXPECT_TRUE(RectIs(grandchild->absRect, 26, 36, 28, 38));
    EXPECT_EQ(ClipLayer(root, &moved), 0); // a root is not clipped
    // Unlike ClipLayer, this call answers 1 for a root, yet leaves its rectangle as it was. The
    // answer does not tell whether a clip took place.
    EXPECT_EQ(ClipLayerXYWH(root, 1, 2, 3, 4), 1);
    EXPECT_TRUE(RectIs(root->absRect, 0, 0, 100, 100));
    EXPECT_EQ(ClipLayer(parent, nullptr), 0);
    // The creator's reference plus one for each of the four clipped layers. The grandchild counts
    // on the root as well, not on its parent.
    EXPECT_EQ(root->refCount, 5);
    // Deletes children before their parents, so no layer has to be moved to another parent on the
    // way.
    for (CompositLayer* layer : {grandchild, sibling, child, parent}) EXPECT_EQ(DeleteLayer(layer), 1);
    EXPECT_EQ(DeleteLayer(root), 1);
}

// Despite its name the call gives the area the two layers share, measured from the first layer's
// corner. On the root they share 30, 10, 50, 40; less the corner 10, 10 of the first this is 20,
// 0, 40, 30.
TEST(HeskerClipping, UnionRectangleOfTwoLayersOfOneRoot) {
    CompositLayer* root = CreateLayer(100, 100, 1);
    CompositLayer* other = CreateLayer(100, 100, 1);
    CompositLayer* a = CreateClippedLayer(root);
    CompositLayer* b = CreateClippedLayer(root);
    const CompositRect ra{10, 10, 50, 50}, rb{30, 0, 80, 40};
    ClipLayer(a, &ra);
    ClipLayer(b, &rb);
    CompositRect out;
    ASSERT_EQ(GetUnionRectRef(a, b, &out), 1);
    EXPECT_TRUE(RectIs(out, 20, 0, 40, 30));
    // Layers of different roots have no common coordinates, so the answer is 0.
    EXPECT_EQ(GetUnionRectRef(a, other, &out), 0);
    EXPECT_EQ(GetUnionRectRef(a, b, nullptr), 0);
    DeleteLayer(a);
    DeleteLayer(b);
    DeleteLayer(root);
    DeleteLayer(other);
}

// A reference taken on a clipped layer is counted on the layer and on its root. The root's buffer
// thus outlives its creator's DeleteLayer for as long as a clipped layer still uses it.
// DeleteLayer answers 1 when the layer's last reference goes and 0 while some remain.
TEST(HeskerDeletion, ReferencesOfClippedLayersAreHeldOnTheRoot) {
    CompositLayer* root = CreateLayer(10, 10, 1);
    CompositLayer* clipped = CreateClippedLayer(root);
    EXPECT_EQ(AddRefCountLayer(clipped), 1);
    EXPECT_EQ(clipped->refCount, 2);
    // The creator's reference, the clipped layer's first one and the one just added.
    EXPECT_EQ(root->refCount, 3);
    EXPECT_EQ(DeleteLayer(clipped), 0);
    EXPECT_EQ(root->refCount, 2);
    EXPECT_EQ(root->firstChild, clipped); // still linked
    EXPECT_EQ(DeleteLayer(root), 0);      // the creator's reference; the child keeps the root
    EXPECT_EQ(DeleteLayer(clipped), 1);   // and the root goes with its last child
}

// A parent deleted before its clipped child: the child moves to the parent's parent, so later
// accesses and clips read no freed record.
TEST(HeskerDeletion, ChildrenOfADeletedLayerMoveToItsParent) {
    // The parent lies at 10, 10 and the child at 5, 5 inside it, so the child covers 15, 15, 25,
    // 25 on the root. It must stay there when the parent goes.
    CompositLayer* root = CreateLayer(40, 40, 1);
    CompositLayer* parent = CreateClippedLayer(root);
    ClipLayerXYWH(parent, 10, 10, 20, 20);
    CompositLayer* child = CreateClippedLayer(parent);
    ClipLayerXYWH(child, 5, 5, 10, 10);
    EXPECT_EQ(DeleteLayer(parent), 1);
    EXPECT_EQ(child->parent, root);
    EXPECT_EQ(root->firstChild, child);
    CompositLayerAccess access;
    ASSERT_EQ(BeginLayerAccess(&access, child, nullptr), 1);
    EXPECT_TRUE(RectIs(child->visibleAbs, 15, 15, 25, 25));
    // The stride is 40 × 4 = 160 bytes, and the child still starts at pixel 15, 15 of the root.
    EXPECT_EQ(access.firstA, root->pixels + 15 * 160 + 15 * 4);
    EndLayerAccess(&access);
    // The clip now counts from the root's corner. Under the deleted parent the same numbers would
    // have given 11, 11, 13, 13.
    EXPECT_EQ(ClipLayerXYWH(child, 1, 1, 2, 2), 1);
    EXPECT_TRUE(RectIs(child->absRect, 1, 1, 3, 3));
    // Takes the creator's reference only. The child's deletion on the next line drops the last
    // one.
    EXPECT_EQ(DeleteLayer(root), 0);
    EXPECT_EQ(DeleteLayer(child), 1);
}

// The destroy hook gets no argument for data of its own, so the list reaches it through this
// global. The vector must live until the DeleteLayer call that runs the hook has returned.
std::vector<CompositLayer*>* g_alsoDelete = nullptr;
// Runs inside a DeleteLayer call and calls DeleteLayer again on the same thread. Its answer 0 does
// not stop the outer deletion, which the test expects to answer 1.
int32_t DeleteOthersOnDestroy(CompositLayer*, CompositLayer*) {
    for (CompositLayer* layer : *g_alsoDelete) DeleteLayer(layer);
    return 0;
}

TEST(HeskerDeletion, ADestroyHookMayDeleteFurtherLayers) {
    std::vector<CompositLayer*> others{CreateLayer(2, 2, 1), CreateLayer(3, 3, 1)};
    g_alsoDelete = &others;
    CompositLayer* layer = CreateLayer(4, 4, 1);
    layer->destroyHook = &DeleteOthersOnDestroy;
    EXPECT_EQ(DeleteLayer(layer), 1); // would never return on a lock that cannot be re-entered
    // Threads deleting trees of their own at once go through the one lock.
    auto churn = [] {
        // The root is deleted first, which only drops a reference; deleting the clipped layer then
        // frees both. No answers are compared: the threads pass by finishing without a crash or a
        // hang.
        for (int i = 0; i < 200; ++i) {
            CompositLayer* root = CreateLayer(4, 4, 1);
            CompositLayer* clipped = CreateClippedLayer(root);
            DeleteLayer(root);
            DeleteLayer(clipped);
        }
    };
    std::thread one(churn), two(churn);
    // Both threads must be joined before their objects go out of scope, since destroying a
    // joinable std::thread ends the program.
    one.join();
    two.join();
}

struct CountingHandler {
    // Must stay the first member: CountCall gets a pointer to this base and casts it back to the
    // whole record.
    LayerNotifyHandler base;
    int calls = 0;
    CompositLayer* layer = nullptr;
};
// Answers 5 so that the test can tell the handler's answer from that of RefreshLayerEx, which is 1
// whatever the handler says.
int32_t CountCall(CompositLayer* layer, LayerNotifyHandler* handler) {
    auto* h = reinterpret_cast<CountingHandler*>(handler);
    ++h->calls;
    h->layer = layer;
    return 5;
}

// The search climbs from the given layer through its parents and stops at the first layer with a
// handler of the wanted kind. Refresh and update handlers are looked up separately.
TEST(HeskerNotifications, TheNearestHandlerIsCalledWithTheLayerTheSearchStartedOn) {
    CompositLayer* root = CreateLayer(10, 10, 1);
    CompositLayer* child = CreateClippedLayer(root);
    CompositLayer* grandchild = CreateClippedLayer(child);
    CountingHandler near{{&CountCall}}, far{{&CountCall}};
    root->refreshHandler = &far.base;
    // Neither the grandchild nor the child has a handler yet, so the root's is used. It is told
    // the grandchild, where the search began, not the root that owns it.
    EXPECT_EQ(RefreshLayerEx(grandchild), 1);
    EXPECT_EQ(far.calls, 1);
    EXPECT_EQ(far.layer, grandchild);
    child->refreshHandler = &near.base;
    EXPECT_EQ(RefreshLayerEx(grandchild), 1);
    EXPECT_EQ(near.calls, 1);
    EXPECT_EQ(far.calls, 1);                 // only the nearest
    EXPECT_EQ(UpdateLayerEx(grandchild), 0); // no update handler on the chain
    // A handler record with a null routine still ends the search, but nothing is called. The
    // answer 1 sets it apart from the 0 for a chain without any handler.
    LayerNotifyHandler empty{nullptr};
    grandchild->updateHandler = &empty;
    EXPECT_EQ(UpdateLayerEx(grandchild), 1); // a record without routine answers 1
    EXPECT_EQ(RefreshLayerEx(nullptr), 0);
    DeleteLayer(grandchild);
    DeleteLayer(child);
    DeleteLayer(root);
}

// Operations notify only on the thread inside RefreshLayerEx or UpdateLayerEx.
struct ThreadHandler {
    // First member for the same reason as in CountingHandler: the handler pointer is cast back to
    // this record.
    LayerNotifyHandler base;
    int calls = 0;
    // Starts at -1, so the expected 0 can only come from the other thread having run.
    int otherThreadAnswer = -1;
};
int32_t CopyOnAnotherThread(CompositLayer* layer, LayerNotifyHandler* handler) {
    auto* h = reinterpret_cast<ThreadHandler*>(handler);
    ++h->calls;
    // The copy further down calls this handler again on the same thread. Working on the first call
    // alone keeps that from recursing without end.
    if (h->calls == 1) {
        // The other thread's own layers, with a handler that counts too.
        std::thread other([h] {
            CompositLayer* source = CreateLayer(2, 2, 1);
            CompositLayer* destination = CreateLayer(2, 2, 1);
            // Both layers of the copy carry the counting handler, so a notification for either
            // side would raise the count.
            source->refreshHandler = &h->base;
            destination->updateHandler = &h->base;
            CopyLayer(destination, source);
            h->otherThreadAnswer = UpdateLayerEx(nullptr);
            DeleteLayer(source);
            DeleteLayer(destination);
        });
        // Waits while this thread is still inside RefreshLayerEx, which is the situation under
        // test. It also means that the two threads do not touch the record at the same time.
        other.join();
        // This thread is inside RefreshLayerEx: its operations' refreshes arrive.
        CompositLayer* mine = CreateLayer(2, 2, 1);
        mine->refreshHandler = handler;
        CompositLayer* target = CreateLayer(2, 2, 1);
        // The refresh of the source reaches the handler and takes the count from 1 to 2.
        CopyLayer(target, mine);
        DeleteLayer(mine);
        DeleteLayer(target);
    }
    (void)layer;
    return 1;
}

// Being inside RefreshLayerEx is a state of one thread. Were it shared by the process, the copy on
// the other thread would notify as well and the count would exceed 2.
TEST(HeskerNotifications, AnotherThreadsOperationsNotifyNobody) {
    CompositLayer* layer = CreateLayer(2, 2, 1);
    ThreadHandler handler{{&CopyOnAnotherThread}};
    layer->refreshHandler = &handler.base;
    EXPECT_EQ(RefreshLayerEx(layer), 1);
    EXPECT_EQ(handler.otherThreadAnswer, 0);
    EXPECT_EQ(handler.calls, 2); // this call and the copy's refresh on this thread, none from the other
    CompositLayer* a = CreateLayer(2, 2, 1);
    CompositLayer* b = CreateLayer(2, 2, 1);
    // Same arrangement as the copy that did notify, now outside RefreshLayerEx, so the count has
    // to stay at 2.
    a->refreshHandler = &handler.base;
    CopyLayer(b, a); // outside RefreshLayerEx: nobody is told
    EXPECT_EQ(handler.calls, 2);
    DeleteLayer(a);
    DeleteLayer(b);
    DeleteLayer(layer);
}

} // namespace
