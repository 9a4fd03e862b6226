// Tests of Hesker's whole-layer operations: which layers each refreshes and updates (in order), what
// they write, the owner's overrides, and that every access they begin is ended.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "title/layers/hesker/Hesker.h"

namespace {

// The arguments are shifted without masking, so a value above 255 would spill into the next
// channel. OpArgb(128, 200, 100, 50) gives 0x80C86432.
constexpr uint32_t OpArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Reads the stored pixel directly, with no library access, so looking at a result neither logs a
// notification nor changes accessCount. There is no bounds check: x and y must lie inside the
// layer.
uint32_t PixelOf(const CompositLayer* root, int32_t x, int32_t y) {
    uint32_t p;
    std::memcpy(&p, root->pixels + y * root->stride + x * 4, 4);
    return p;
}

// Writes past the library on purpose: no handler is called and no override is asked, so a test can
// reset pixels without disturbing its log.
void FillRoot(CompositLayer* root, uint32_t value) {
    for (int32_t y = 0; y < root->height; ++y)
        for (int32_t x = 0; x < root->width; ++x)
            std::memcpy(root->pixels + y * root->stride + x * 4, &value, 4);
}

// A handler record that logs "<what> <name>" and the layer it was called with.
struct NamedHandler {
    // Must stay the first member: the library hands back a pointer to this base, and
    // LogNotification casts that pointer to the whole record.
    LayerNotifyHandler base;
    const char* what;
    const char* name;
    std::vector<std::string>* log;
    CompositLayer* lastLayer = nullptr;
};
int32_t LogNotification(CompositLayer* layer, LayerNotifyHandler* handler) {
    auto* h = reinterpret_cast<NamedHandler*>(handler);
    h->log->push_back(std::string(h->what) + " " + h->name);
    h->lastLayer = layer;
    return 1;
}

// Runs an operation inside RefreshLayerEx or UpdateLayerEx of a driver layer of its own.
struct DriverHandler {
    // First member for the same reason as in NamedHandler: RunOperation casts the base pointer
    // back to the record.
    LayerNotifyHandler base;
    std::function<void()> operation;
};
int32_t RunOperation(CompositLayer*, LayerNotifyHandler* handler) {
    reinterpret_cast<DriverHandler*>(handler)->operation();
    return 1;
}

class HeskerOps : public ::testing::Test {
protected:
    // The handlers are attached before the fills, which is harmless because FillRoot sends no
    // notifications. output_ keeps the pixels it was created with, and later tests rely on those
    // being 0.
    void SetUp() override {
        top_ = Named(CreateLayer(4, 4, 1), "top");
        bottom_ = Named(CreateLayer(4, 4, 1), "bottom");
        output_ = Named(CreateLayer(4, 4, 1), "output");
        FillRoot(top_, OpArgb(128, 200, 100, 50));
        FillRoot(bottom_, OpArgb(255, 10, 20, 30));
    }
    // Deletes what Named registered, so a test that deletes such a layer itself must first take it
    // out of made_. The handler records are fixture members and outlive these deletions.
    void TearDown() override {
        for (CompositLayer* layer : made_) EXPECT_EQ(DeleteLayer(layer), 1);
    }
    // Gives the layer a refresh and an update handler that write to the shared log, and hands the
    // layer to TearDown for deletion. The layers keep raw pointers to the records, so each record
    // has its own heap allocation: growth of handlers_ moves the owning pointers but not the
    // records.
    CompositLayer* Named(CompositLayer* layer, const char* name) {
        handlers_.push_back(
            std::make_unique<NamedHandler>(NamedHandler{{&LogNotification}, "refresh", name, &log_}));
        layer->refreshHandler = &handlers_.back()->base;
        handlers_.push_back(
            std::make_unique<NamedHandler>(NamedHandler{{&LogNotification}, "update", name, &log_}));
        layer->updateHandler = &handlers_.back()->base;
        made_.push_back(layer);
        return layer;
    }
    // The notifications an operation sends: once inside a refresh, once inside an update.
    std::vector<std::string> Notifications(const std::function<void()>& operation) {
        log_.clear();
        // The driver has no NamedHandler, so its own refresh and update leave no entry in the log.
        // Its handler record is a local, which is why the driver is deleted before returning.
        CompositLayer* driver = CreateLayer(1, 1, 1);
        DriverHandler handler{{&RunOperation}, operation};
        driver->refreshHandler = &handler.base;
        driver->updateHandler = &handler.base;
        // The operation runs twice, once from each call, yet the expected lists name each
        // notification once: CompositOnTopLayer leaves two entries, not four. An operation passed
        // in must therefore tolerate being repeated; a flip, for instance, undoes itself.
        RefreshLayerEx(driver);
        UpdateLayerEx(driver);
        DeleteLayer(driver);
        return log_;
    }
    // At rest a layer has no open access and just the reference of its maker. This sees the layers
    // registered through Named; a layer a test creates directly has to be checked there.
    bool AllClosed() const {
        for (const CompositLayer* layer : made_)
            if (layer->accessCount != 0 || layer->refCount != 1) return false;
        return true;
    }

    std::vector<std::string> log_;
    std::vector<std::unique_ptr<NamedHandler>> handlers_;
    std::vector<CompositLayer*> made_;
    CompositLayer* top_ = nullptr;
    CompositLayer* bottom_ = nullptr;
    CompositLayer* output_ = nullptr;
};

// The rows share the fixture's layers and run in order, so later operations see pixels changed by
// earlier ones. That does no harm here because the test compares notifications and closed
// accesses, not pixels.
TEST_F(HeskerOps, RefreshAndUpdateColumns) {
    using Strings = std::vector<std::string>;
    const Strings bottomTop{"refresh bottom", "update top"};
    const Strings bottomBottom{"refresh bottom", "update bottom"};
    // Two qualifying entries, yet the CompositMany row expects a refresh of the first entry's
    // layer alone. The three-layer row likewise expects no notifications at all.
    const CompositManyEntry entries[2] = {{top_, 255, {}}, {bottom_, 128, {}}};
    struct Row {
        const char* name;
        std::function<void()> operation;
        Strings expected;
    } rows[] = {
        {"CompositOnTopLayer", [&] { CompositOnTopLayer(top_, bottom_); }, bottomTop},
        {"CompositOnTopLayerCorrect", [&] { CompositOnTopLayerCorrect(top_, bottom_); }, bottomTop},
        {"CompositOnBottomLayer", [&] { CompositOnBottomLayer(top_, bottom_); }, bottomBottom},
        {"CompositOnBottomLayerCorrect", [&] { CompositOnBottomLayerCorrect(top_, bottom_); }, bottomBottom},
        {"CompositOnTopLayerEx",
         [&] { CompositOnTopLayerEx(top_, bottom_, 99); },
         {"refresh bottom", "refresh top", "update top"}},
        {"CompositOnBottomLayerEx",
         [&] { CompositOnBottomLayerEx(top_, bottom_, 99); },
         {"refresh bottom", "refresh top", "update bottom"}},
        {"CompositOnOutputLayer",
         [&] { CompositOnOutputLayer(top_, bottom_, output_); },
         {"refresh top", "refresh bottom", "update output"}},
        {"CompositOnOutputLayerCorrect",
         [&] { CompositOnOutputLayerCorrect(top_, bottom_, output_); },
         {"refresh top", "refresh bottom", "update output"}},
        {"TwoLayerComposit",
         [&] { TwoLayerComposit(output_, top_, bottom_); },
         {"refresh top", "refresh bottom", "update output"}},
        {"ThreeLayerComposit", [&] { ThreeLayerComposit(output_, bottom_, top_, top_, 77); }, {}},
        {"CompositMany", [&] { CompositMany(output_, entries, 2); }, {"refresh top", "update output"}},
        {"CopyLayer", [&] { CopyLayer(top_, bottom_); }, bottomTop},
        {"CopyWithOpacityLayer", [&] { CopyWithOpacityLayer(top_, bottom_, 9); }, bottomTop},
        {"ClearLayer", [&] { ClearLayer(top_); }, {"update top"}},
        {"SetLayer", [&] { SetLayer(top_, 5); }, {"update top"}},
        {"SetAlphaLayer", [&] { SetAlphaLayer(top_, 5); }, {"update top"}},
        {"FlipHorzLayer", [&] { FlipHorzLayer(top_); }, {"refresh top", "update top"}},
        {"FlipVertLayer", [&] { FlipVertLayer(top_); }, {"refresh top", "update top"}},
        {"ClipToAlphaLayer", [&] { ClipToAlphaLayer(top_); }, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Notifications(row.operation), row.expected) << row.name;
        EXPECT_TRUE(AllClosed()) << row.name;
    }
    // Handlers receive the layer the access held: a temporary clipped layer of the root.
    Notifications([&] { CompositOnTopLayer(top_, bottom_); });
    // The cast relies on base being the record's first member. The logged layer was temporary, so
    // its address is compared but never dereferenced.
    const auto* handler = reinterpret_cast<NamedHandler*>(bottom_->refreshHandler);
    ASSERT_NE(handler->lastLayer, nullptr);
    EXPECT_NE(handler->lastLayer, bottom_);
}

// Missing overlap is found after the refresh: the source is still told to refresh, but no update
// follows and the destination keeps its pixels.
TEST_F(HeskerOps, LayersThatDoNotOverlapAreRefreshedButNotWritten) {
    CompositLayer* big = CreateLayer(20, 20, 1);
    FillRoot(big, OpArgb(255, 1, 2, 3));
    // The clip runs from -10 to 2 in the big layer, whose pixels start at 0. What remains is two
    // columns and two rows, numbered 10 and 11 from the clip's corner, while the top ends at 3.
    CompositLayer* away = Named(CreateClippedLayer(big), "away");
    ClipLayerXYWH(away, -10, -10, 12, 12); // visible at (10, 10) from its origin: past the top's 4 x 4
    int32_t result = 0;
    EXPECT_EQ(Notifications([&] { result = CompositOnTopLayer(top_, away); }),
              std::vector<std::string>{"refresh away"});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(PixelOf(top_, 0, 0), OpArgb(128, 200, 100, 50));
    // Unlike the two-layer call above, which answers 1 when nothing overlaps, this one answers 0.
    EXPECT_EQ(ThreeLayerComposit(output_, away, top_, top_, 255), 0);
    EXPECT_EQ(PixelOf(output_, 0, 0), 0u);
    // Taken out of made_ before deletion, or AllClosed would read a deleted layer and TearDown
    // would delete it again. The clipped layer goes before the layer it looks into.
    std::erase(made_, away);
    EXPECT_EQ(DeleteLayer(away), 1);
    EXPECT_EQ(DeleteLayer(big), 1);
    EXPECT_TRUE(AllClosed());
}

TEST_F(HeskerOps, CompositesWriteTheTableOver) {
    // An opaque top hides the bottom completely, so the result must equal the top's pixel exactly,
    // with no rounding loss.
    FillRoot(top_, OpArgb(255, 9, 8, 7));
    EXPECT_EQ(CompositOnBottomLayerCorrect(top_, bottom_), 1);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelOf(bottom_, x, y), OpArgb(255, 9, 8, 7));
    FillRoot(top_, OpArgb(128, 255, 0, 0));
    FillRoot(bottom_, OpArgb(128, 0, 0, 255));
    EXPECT_EQ(CompositOnOutputLayer(top_, bottom_, output_), 1);
    // Alpha is 128 + 128 × 127 / 255 = 191.75, kept as 191. Colours are weighted by their share of
    // that alpha: red 255 × 128 / 191 = 170.9 gives 171, and blue 255 × 63 / 191 = 84.1 gives 84.
    EXPECT_EQ(PixelOf(output_, 3, 3), OpArgb(191, 171, 0, 84));
    EXPECT_EQ(CompositOnTopLayer(top_, bottom_), 1);
    EXPECT_EQ(PixelOf(top_, 2, 1), OpArgb(191, 171, 0, 84));
    FillRoot(output_, 0);
    // The half-transparent bottom arrives with its alpha of 128 intact, which shows a plain copy
    // and not a blend with the output.
    EXPECT_EQ(CompositOnOutputLayer(nullptr, bottom_, output_), 1); // no top: the bottom is copied
    EXPECT_EQ(PixelOf(output_, 1, 2), OpArgb(128, 0, 0, 255));
    // Computed at this point because top_ now holds the composite written by CompositOnTopLayer,
    // not the red it was filled with.
    const uint32_t topOverBottom = CompositPel(PixelOf(top_, 0, 0), PixelOf(bottom_, 0, 0));
    EXPECT_EQ(ThreeLayerComposit(output_, bottom_, bottom_, top_, 0), 1); // the middle scaled away
    EXPECT_EQ(PixelOf(output_, 0, 0), topOverBottom);
    EXPECT_TRUE(AllClosed());
}

// A size mismatch and a missing layer are told apart by the answer: a middle layer one row short
// gives 1 with nothing written, a null top gives 0. The non-zero fill distinguishes an untouched
// output from a cleared one.
TEST_F(HeskerOps, ThreeLayerCompositWritesNothingForLayersOfDifferentSizes) {
    CompositLayer* shorter = CreateLayer(4, 3, 1);
    FillRoot(output_, OpArgb(1, 1, 1, 1));
    EXPECT_EQ(ThreeLayerComposit(output_, bottom_, shorter, top_, 255), 1);
    EXPECT_EQ(PixelOf(output_, 0, 0), OpArgb(1, 1, 1, 1));
    EXPECT_EQ(ThreeLayerComposit(output_, bottom_, top_, nullptr, 255), 0); // no top to overlap
    DeleteLayer(shorter);
    EXPECT_TRUE(AllClosed());
}

// Two sources with a gap between them, then two that overlap. Output pixels that neither source
// covers must keep the marker, so the output is not cleared first.
TEST_F(HeskerOps, TwoLayerCompositWalksOnlyTheBandsAndColumnsEachSourceCovers) {
    constexpr uint32_t kMarker = OpArgb(0, 0xAB, 0xCD, 0xEF); // transparent: any covering source replaces it
    CompositLayer* output = CreateLayer(10, 30, 1);
    FillRoot(output, kMarker);
    CompositLayer* rowsAbove = CreateLayer(10, 10, 1); // output rows 0-9
    FillRoot(rowsAbove, OpArgb(255, 255, 0, 0));
    CompositLayer* lowRoot = CreateLayer(10, 30, 1); // its rows 20-29 seen through a clipped chain
    FillRoot(lowRoot, OpArgb(255, 0, 255, 0));
    // The window shows rows 20-29 of the root. The second clip starts 20 rows above the window, so
    // row 20 of rowsBelow is row 0 of the window and row 20 of the root: its origin lines up with
    // the output, but it has pixels in its last ten rows alone.
    CompositLayer* window = CreateClippedLayer(lowRoot);
    ClipLayerXYWH(window, 0, 20, 10, 10);
    CompositLayer* rowsBelow = CreateClippedLayer(window);
    ClipLayerXYWH(rowsBelow, 0, -20, 10, 30);
    EXPECT_EQ(TwoLayerComposit(output, rowsAbove, rowsBelow), 1);
    for (int32_t y = 0; y < 30; ++y) {
        const uint32_t expected = y < 10 ? OpArgb(255, 255, 0, 0) : y < 20 ? kMarker : OpArgb(255, 0, 255, 0);
        for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(PixelOf(output, x, y), expected) << x << ", " << y;
    }

    // Columns: the first covers 0-4, the second 3-9; where both cover, the first lies nearer.
    FillRoot(output, kMarker);
    CompositLayer* left = CreateLayer(5, 30, 1);
    FillRoot(left, OpArgb(255, 255, 0, 0));
    // The same pair of clips, now for columns: the window starts at column 3 and rowsBelow begins
    // 3 columns before it, so its column 3 is the root's column 3 and columns 0-2 have no pixels.
    ClipLayerXYWH(window, 3, 0, 7, 30);
    ClipLayerXYWH(rowsBelow, -3, 0, 10, 30);
    FillRoot(lowRoot, OpArgb(128, 0, 0, 255));
    EXPECT_EQ(TwoLayerComposit(output, left, rowsBelow), 1);
    // Columns 3 and 4 are the telling ones: the opaque red of the first source must hide the
    // half-transparent blue. With the order reversed they would show a mixture.
    for (int32_t x = 0; x < 10; ++x)
        EXPECT_EQ(PixelOf(output, x, 7), x < 5 ? OpArgb(255, 255, 0, 0) : OpArgb(128, 0, 0, 255)) << x;
    // Clipped layers are deleted before the layers they look into: rowsBelow, then window, then
    // lowRoot.
    for (CompositLayer* layer : {rowsBelow, window, lowRoot, rowsAbove, left, output})
        EXPECT_EQ(DeleteLayer(layer), 1);
    EXPECT_TRUE(AllClosed());
}

TEST_F(HeskerOps, CompositManyCopiesTheFirstAndLaysTheRestOver) {
    EXPECT_EQ(CompositMany(output_, nullptr, 2), 0);
    // Neither entry can contribute, one for its opacity of 0 and the other for its null layer. A
    // count of 0 is refused with 0, whereas a list with nothing usable still succeeds and clears
    // the output.
    const CompositManyEntry none[2] = {{top_, 0, {}}, {nullptr, 255, {}}};
    EXPECT_EQ(CompositMany(output_, none, 0), 0);
    FillRoot(output_, 0x11223344u);
    EXPECT_EQ(CompositMany(output_, none, 2), 1); // nothing qualifies: cleared
    EXPECT_EQ(PixelOf(output_, 2, 2), 0u);
    FillRoot(top_, OpArgb(255, 10, 20, 30));
    FillRoot(bottom_, OpArgb(200, 250, 0, 0));
    const CompositManyEntry two[2] = {{top_, 255, {}}, {bottom_, 128, {}}};
    EXPECT_EQ(CompositMany(output_, two, 2), 1);
    // Alpha 200 reduced to floor(128 × 200 / 255) = 100, laid over the copy of the first.
    EXPECT_EQ(PixelOf(output_, 1, 3), CompositPel(OpArgb(100, 250, 0, 0), OpArgb(255, 10, 20, 30)));
    EXPECT_TRUE(AllClosed());
}

// The override functions receive layers and a colour but no context pointer, so their log and
// answer live in globals. A test must point this at a live vector before it installs an override.
std::vector<std::string>* g_overrideLog = nullptr;
// 1 means the owner has done the work and the library must stop; 0 declines, and the library
// carries on itself.
int32_t g_overrideAnswer = 0;
int32_t LogClear(CompositLayer*) {
    g_overrideLog->push_back("clear");
    return g_overrideAnswer;
}
int32_t LogFill(CompositLayer*, uint32_t colour) {
    g_overrideLog->push_back("fill " + std::to_string(colour));
    return g_overrideAnswer;
}
// Declines whatever g_overrideAnswer says, so that CopyLayer goes on to ask the source's table and
// the order of the two questions can be seen.
int32_t LogCopyDestination(CompositLayer*, CompositLayer*) {
    g_overrideLog->push_back("copy at destination");
    return 0;
}
int32_t LogCopySource(CompositLayer*, CompositLayer*) {
    g_overrideLog->push_back("copy at source");
    return g_overrideAnswer;
}

TEST_F(HeskerOps, OwnersOverridesAreAskedFirst) {
    std::vector<std::string> overrides;
    g_overrideLog = &overrides;
    // The last three slots are clear, fill and copy. The two tables differ in their copy function,
    // which lets the log show whose table was asked.
    LayerOverrides atDestination{nullptr, nullptr, &LogClear, &LogFill, &LogCopyDestination};
    LayerOverrides atSource{nullptr, nullptr, nullptr, nullptr, &LogCopySource};
    top_->overrides = &atDestination;
    bottom_->overrides = &atSource;
    CompositLayer* clipped = CreateClippedLayer(top_); // only the root's table counts
    g_overrideAnswer = 1;
    // The destination's owner is asked first and declines, then the source's owner accepts. top_
    // keeping its old colour proves that the library did not copy as well.
    EXPECT_EQ(CopyLayer(clipped, bottom_), 1);
    EXPECT_EQ(overrides, (std::vector<std::string>{"copy at destination", "copy at source"}));
    EXPECT_EQ(PixelOf(top_, 0, 0), OpArgb(128, 200, 100, 50)); // the owner did the copy
    overrides.clear();
    EXPECT_EQ(Notifications([&] { SetLayer(top_, 7); }), std::vector<std::string>{}); // no update
    EXPECT_EQ(PixelOf(top_, 0, 0), OpArgb(128, 200, 100, 50));
    EXPECT_EQ(overrides, (std::vector<std::string>{"fill 7", "fill 7"})); // once in each notification pass
    overrides.clear();
    EXPECT_EQ(ClearLayer(clipped), 1);
    EXPECT_EQ(overrides, (std::vector<std::string>{"clear"}));
    g_overrideAnswer = 0; // declined: the library does the work
    // The fill is still offered to the owner, but with the answer 0 the library writes the pixels.
    // The copy below likewise falls through both tables.
    EXPECT_EQ(SetLayer(top_, 7), 1);
    EXPECT_EQ(PixelOf(top_, 3, 3), 7u);
    EXPECT_EQ(CopyLayer(top_, bottom_), 1);
    EXPECT_EQ(PixelOf(top_, 3, 3), OpArgb(255, 10, 20, 30));
    EXPECT_EQ(CopyLayer(nullptr, bottom_), 0);
    EXPECT_EQ(CopyLayer(top_, nullptr), 0);
    EXPECT_EQ(ClearLayer(nullptr), 0);
    EXPECT_EQ(SetLayer(nullptr, 1), 0);
    // The tables are locals of this test, while the layers live until TearDown. Detaching them
    // leaves no pointer to a dead table when the layers are deleted.
    top_->overrides = nullptr;
    bottom_->overrides = nullptr;
    DeleteLayer(clipped);
    EXPECT_TRUE(AllClosed());
}

TEST_F(HeskerOps, FlipsAndAlphaTrimming) {
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            // Each pixel holds its own index, so a moved pixel tells where it came from.
            const uint32_t p = uint32_t(y * 4 + x);
            std::memcpy(top_->pixels + y * top_->stride + x * 4, &p, 4);
        }
    EXPECT_EQ(FlipHorzLayer(top_), 1);
    // Row 1 held 4, 5, 6, 7, so its mirrored first pixel is 7. After the vertical flip, (0, 0)
    // holds what began at (3, 3), which is 15.
    EXPECT_EQ(PixelOf(top_, 0, 1), 7u);
    EXPECT_EQ(FlipVertLayer(top_), 1);
    EXPECT_EQ(PixelOf(top_, 0, 0), 15u);
    FlipVertLayer(top_);
    FlipHorzLayer(top_);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(PixelOf(top_, i % 4, i / 4), uint32_t(i));
    CompositLayer* column = Named(CreateLayer(1, 3, 1), "column");
    // One column has nothing to swap: the layer is refreshed, but no update is sent because
    // nothing was written.
    EXPECT_EQ(Notifications([&] { FlipHorzLayer(column); }), std::vector<std::string>{"refresh column"});
    // Just the low byte of the alpha argument counts: 0x1C0 becomes 0xC0. The colour bits below
    // it, here 1, stay as they were.
    EXPECT_EQ(SetAlphaLayer(top_, 0x1C0), 1);
    EXPECT_EQ(PixelOf(top_, 1, 0), 0xC0000001u);

    CompositLayer* sheet = CreateLayer(12, 12, 1);
    // Alpha 1 on black is the faintest pixel that must still count as visible. The box is half
    // open, so a lone pixel at (5, 7) gives right 6 and bottom 8, with width and height 1.
    const uint32_t seen = OpArgb(1, 0, 0, 0);
    std::memcpy(sheet->pixels + 7 * sheet->stride + 5 * 4, &seen, 4);
    int32_t x = -1, y = -1, w = -1, h = -1;
    CompositLayer* trimmed = ClipToAlphaLayerEx(sheet, &x, &y, &w, &h);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_TRUE(trimmed->clipRect.left == 5 && trimmed->clipRect.top == 7 && trimmed->clipRect.right == 6 &&
                trimmed->clipRect.bottom == 8);
    EXPECT_TRUE(x == 5 && y == 7 && w == 1 && h == 1);
    EXPECT_EQ(sheet->accessCount, 0);
    EXPECT_EQ(ClipToAlphaLayerEx(nullptr, &x, &y, &w, &h), nullptr);
    DeleteLayer(trimmed);
    DeleteLayer(sheet);
    EXPECT_TRUE(AllClosed());
}

} // namespace

namespace {

// Missing layers and records: the documented answers, and nothing touched.
TEST(HeskerBadInput, MissingLayersGiveTheDocumentedAnswers) {
    CompositLayer* layer = CreateLayer(3, 3, 1);
    // The calls run while this table is being initialised; the loop below merely compares the
    // answers they left. Most operations treat a missing layer as nothing to do and answer 1,
    // while the last four rows answer 0.
    struct Row {
        const char* name;
        int32_t result, expected;
    } rows[] = {
        {"CompositOnTopLayer", CompositOnTopLayer(nullptr, layer), 1},
        {"CompositOnBottomLayerEx", CompositOnBottomLayerEx(layer, nullptr, 9), 1},
        {"CompositOnOutputLayer", CompositOnOutputLayer(layer, layer, nullptr), 1},
        {"TwoLayerComposit", TwoLayerComposit(nullptr, layer, layer), 1},
        {"ThreeLayerComposit", ThreeLayerComposit(nullptr, layer, layer, layer, 1), 1},
        {"CopyWithOpacityLayer", CopyWithOpacityLayer(nullptr, layer, 1), 1},
        {"SetAlphaLayer", SetAlphaLayer(nullptr, 1), 1},
        {"FlipHorzLayer", FlipHorzLayer(nullptr), 1},
        {"FlipVertLayer", FlipVertLayer(nullptr), 1},
        {"ClipToAlphaLayer", ClipToAlphaLayer(nullptr), 1},
        {"ClipLayerXYWH", ClipLayerXYWH(nullptr, 0, 0, 1, 1), 1},
        {"CompositMany", CompositMany(nullptr, nullptr, 1), 0},
        {"GetUnionRectRef", GetUnionRectRef(layer, nullptr, nullptr), 0},
        {"RefreshLayerEx", RefreshLayerEx(nullptr), 0},
        {"UpdateLayerEx", UpdateLayerEx(nullptr), 0},
    };
    for (const Row& row : rows) EXPECT_EQ(row.result, row.expected) << row.name;
    EXPECT_EQ(CreateClippedLayer(nullptr), nullptr);
    // A count of zero or less means no pixels. A negative count must not be taken for a huge
    // unsigned one, which would run far past these two elements.
    uint32_t run[2] = {1, 2};
    CompositPels(run, run, run, -3);
    CompositPelsMMXOnly(run, run, run, 0);
    CompositOnTopEx(run, run, -1, 255);
    CompositAgainstColour(run, 0xFF000000u, 0);
    EXPECT_TRUE(run[0] == 1 && run[1] == 2);
    // The real layer was passed beside null partners many times, so an early return that left an
    // access open or kept a reference would show here.
    EXPECT_EQ(layer->accessCount, 0);
    EXPECT_EQ(layer->refCount, 1);
    EXPECT_EQ(DeleteLayer(layer), 1);
}

// Sources smaller than the output are read only where their accesses grant pixels (the buffers
// end there: AddressSanitizer sees any read past them).
TEST(HeskerBadInput, SourcesSmallerThanTheOutputAreReadOnlyWhereGranted) {
    CompositLayer* output = CreateLayer(4, 4, 1);
    CompositLayer* top = CreateLayer(4, 4, 1);
    CompositLayer* row = CreateLayer(4, 1, 1);
    FillRoot(top, OpArgb(128, 255, 0, 0));
    FillRoot(row, OpArgb(255, 0, 0, 255));
    EXPECT_EQ(CompositOnOutputLayer(top, row, output), 1);
    EXPECT_EQ(PixelOf(output, 2, 0), CompositPel(OpArgb(128, 255, 0, 0), OpArgb(255, 0, 0, 255)));
    // The output operation writes where both sources have pixels. Row 1 lies past the single-row
    // source, so it keeps its initial 0 even though the top covers it.
    EXPECT_EQ(PixelOf(output, 2, 1), 0u);
    FillRoot(output, 0);
    const CompositManyEntry entries[2] = {{top, 255, {}}, {row, 255, {}}};
    EXPECT_EQ(CompositMany(output, entries, 2), 1);
    // CompositMany treats the short source differently: the opaque row covers row 0, and the rows
    // below keep the copy of the first entry, alpha 128 included.
    EXPECT_EQ(PixelOf(output, 1, 0), OpArgb(255, 0, 0, 255));
    EXPECT_EQ(PixelOf(output, 1, 3), OpArgb(128, 255, 0, 0));
    for (CompositLayer* layer : {output, top, row}) {
        EXPECT_EQ(layer->accessCount, 0);
        EXPECT_EQ(DeleteLayer(layer), 1);
    }
}

} // namespace
