// The layout factory over the title document library: creation, layout XML in and out through data
// blocks (with damaged copies), copies, the rename passes and the older binary format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "title/framework/DataBlocks.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/tests/LayoutTesting.h"

namespace layout_tests {
namespace {

namespace fs = std::filesystem;
using Lumaret::Layout;
using Lumaret::Implementation::HasLayoutRec;
using Lumaret::Implementation::LayoutRecFactory;
using Lumaret::Implementation::LayoutRecInterface;

// Owns the layouts and blocks a test makes until the test ends, so an ASSERT that returns early
// leaves nothing unreleased. It shares its name with Lumaret::LayoutFactory, which is why that
// class is not among the using declarations above.
class LayoutFactory : public StartedLibrary {
protected:
    // The base class's TearDown comes last, so the layouts and blocks are released while what its
    // set-up started is still there.
    void TearDown() override {
        for (Layout* layout : kept_) layout->Release();
        for (HeapDataBlock* block : blocks_) block->Release();
        StartedLibrary::TearDown();
    }
    // Takes over the caller's reference and hands the pointer back, so a call can be chained. Null
    // is let through for a creation that failed. Keeping one layout twice would release it twice.
    Layout* Keep(Layout* layout) {
        if (layout != nullptr) kept_.push_back(layout);
        return layout;
    }
    // The fixture holds the block's reference; a test must not release it.
    HeapDataBlock* Block(uint32_t size) {
        blocks_.push_back(new HeapDataBlock(size));
        return blocks_.back();
    }
    // Expects a layout that was made: a null pointer stays null through dynamic_cast, and the
    // result is used unchecked.
    static LDLayout Rec(Layout* layout) { return dynamic_cast<HasLayoutRec*>(layout)->GetLayoutRec(); }
    // A still (or roll or crawl) with two rectangles, its XML in a block of exactly its size.
    HeapDataBlock* ExportedStill(Layout** made = nullptr, int32_t kind = 0) {
        Layout* layout = nullptr;
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so
        // cannot stand in a function that returns one.
        EXPECT_EQ(factory.Create(&layout, 160, 90, 1.0, kind), 0);
        Keep(layout);
        AddRectangle(Rec(layout), 10, 10, 40, 20);
        AddRectangle(Rec(layout), 80, 40, 30, 30);
        uint32_t size = 0;
        EXPECT_EQ(factory.GetExportSize(layout, &size), 0);
        // The block gets exactly the size the factory asked for. The test of too small blocks
        // depends on this when it takes one byte off.
        HeapDataBlock* const block = Block(size);
        EXPECT_EQ(factory.Export(layout, block), 0);
        if (made != nullptr) *made = layout;
        return block;
    }
    // Copies the content out, so it can be compared with == or altered without touching the block.
    std::vector<uint8_t> Bytes(HeapDataBlock* block) {
        std::vector<uint8_t> bytes(block->GetSize());
        block->Read(bytes.data(), uint32_t(bytes.size()));
        return bytes;
    }

    // Truncated and bit-flipped copies of good through Import and ImportInto: -30 (out untouched) or
    // -1, never a crash; a flip inside a value may leave readable XML.
    void ExpectDamagedCopiesRefused(const std::vector<uint8_t>& good);

    LayoutRecFactory factory;

private:
    std::vector<Layout*> kept_;
    std::vector<HeapDataBlock*> blocks_;
};

TEST_F(LayoutFactory, CreatesLayoutsOfTheAskedKindAndSize) {
    Layout* layout = nullptr;
    ASSERT_EQ(factory.CreateDefault(&layout), 0);
    Keep(layout);
    EXPECT_EQ(layout->GetWidth(), 720);
    EXPECT_EQ(layout->GetHeight(), 486);
    // Compared exactly, without a tolerance: the literal is the double nearest to 10/9.
    EXPECT_EQ(layout->GetScreenAspect(), 1.1111111111111112);
    EXPECT_EQ(layout->GetLayoutKind(), 0);
    Layout* roll = nullptr;
    ASSERT_EQ(factory.CreateRoll(&roll, 160, 90, 1.0), 0);
    EXPECT_EQ(Keep(roll)->GetLayoutKind(), 1);
    Layout* crawl = nullptr;
    ASSERT_EQ(factory.CreateCrawl(&crawl, 160, 90, 1.0), 0);
    EXPECT_EQ(Keep(crawl)->GetLayoutKind(), 2);
    // The two refusals differ: a null out pointer gives -30, while the unknown kind 7 below gives
    // -1 and leaves the out pointer null.
    EXPECT_EQ(factory.CreateStill(nullptr, 160, 90, 1.0), -30);
    Layout* odd = nullptr;
    EXPECT_EQ(factory.Create(&odd, 160, 90, 1.0, 7), -1); // a kind that does not read back
    EXPECT_EQ(odd, nullptr);
}

TEST_F(LayoutFactory, ExportedXmlComesBackAsTheSameLayout) {
    Layout* original = nullptr;
    HeapDataBlock* const block = ExportedStill(&original);
    Layout* imported = nullptr;
    ASSERT_EQ(factory.Import(block, &imported), 0);
    Keep(imported);
    EXPECT_EQ(imported->GetWidth(), 160);
    EXPECT_EQ(imported->GetLayoutKind(), 0);
    uint32_t again = 0;
    ASSERT_EQ(factory.GetExportSize(imported, &again), 0);
    // Only the sizes are compared here: a layout that lost or gained an object on the way would
    // need a different number of bytes.
    EXPECT_EQ(again, block->GetSize());
    // Into an existing layout: its listeners hear of the whole change.
    Layout* target = nullptr;
    // A roll of 32 × 32 differs from the exported still in kind and size, so the width of 160 at
    // the end can only come from the import.
    ASSERT_EQ(factory.CreateRoll(&target, 32, 32, 1.0), 0);
    Keep(target);
    int told = 0;
    // The comparison adds 1 for a null event and 0 for any other, so a count of 1 means exactly
    // one notice of a whole change; ordinary events would go uncounted.
    dynamic_cast<LayoutRecInterface*>(target)->AddEventListener(
        [](const Lumaret::LayoutEvent* event, void* user) { *static_cast<int*>(user) += event == nullptr; },
        &told);
    ASSERT_EQ(factory.ImportInto(block, target), 0);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(target->GetWidth(), 160);
}

TEST_F(LayoutFactory, ExportsRefuseABlockTooSmallWithoutWritingIt) {
    HeapDataBlock* const exact = ExportedStill();
    const uint32_t size = exact->GetSize();
    Layout* layout = nullptr;
    ASSERT_EQ(factory.Import(exact, &layout), 0);
    Keep(layout);
    // One byte short is the tightest case: a size check that is off by one would let this block
    // through.
    HeapDataBlock* const small = Block(size - 1);
    uint32_t stored = 0;
    EXPECT_EQ(factory.ExportWithSize(layout, small, &stored), -30);
    // The needed size is stored although the call fails, so a caller can make a block that fits
    // and try again.
    EXPECT_EQ(stored, size);
    // A new block is taken to hold zeros, so nothing but zeros after the refusal means that no
    // part of the XML was written. The same shortage gives -30 here and -1 from Export below.
    EXPECT_EQ(Bytes(small), std::vector<uint8_t>(size - 1, 0));
    EXPECT_EQ(factory.Export(layout, small), -1);
    EXPECT_EQ(Bytes(small), std::vector<uint8_t>(size - 1, 0));
    EXPECT_EQ(factory.Export(nullptr, small), -30);
    EXPECT_EQ(factory.GetExportSize(layout, nullptr), -30);
}

TEST_F(LayoutFactory, DamagedXmlIsRefusedAndLeavesTheOutPointer) {
    // A failed ASSERT inside the helper returns from the helper only, so the remaining kinds are
    // still tried.
    for (const int32_t kind : {0, 1, 2}) ExpectDamagedCopiesRefused(Bytes(ExportedStill(nullptr, kind)));
}

void LayoutFactory::ExpectDamagedCopiesRefused(const std::vector<uint8_t>& good) {
    std::vector<std::vector<uint8_t>> damaged = {{'n', 'o', 't', ' ', 'x', 'm', 'l'}};
    // Lengths from nothing up to all but the last nine bytes; the last cut loses only the end of
    // the document and must be refused all the same. The good copy has to be longer than nine
    // bytes, or the subtraction would wrap.
    for (const size_t cut : {size_t(0), good.size() / 3, good.size() / 2, good.size() - 9})
        damaged.emplace_back(good.begin(), good.begin() + ptrdiff_t(cut));
    // The step spreads at most 23 flips over the whole text: 2300 bytes give a step of 101 and the
    // positions 0, 101 and so on up to 2222.
    for (size_t at = 0; at < good.size(); at += good.size() / 23 + 1) {
        std::vector<uint8_t> flipped = good;
        // XOR with a value other than zero changes the byte in every case; '<' (0x3C), for
        // example, becomes 'f' (0x66) and the tag is broken.
        flipped[at] ^= 0x5A;
        damaged.push_back(flipped);
    }
    Layout* target = nullptr;
    ASSERT_EQ(factory.CreateStill(&target, 32, 32, 1.0), 0);
    Keep(target);
    int refused = 0;
    for (const std::vector<uint8_t>& bytes : damaged) {
        HeapDataBlock* const block = Block(uint32_t(bytes.size()));
        // The cut of length 0 yields an empty vector, whose data() may be null, so nothing is
        // written for it.
        if (!bytes.empty()) block->Write(bytes.data(), uint32_t(bytes.size()));
        Layout* out = reinterpret_cast<Layout*>(&refused); // a marker the import must not touch on failure
        const int32_t result = factory.Import(block, &out);
        if (result == 0) {
            Keep(out); // a flip inside a value can leave readable XML
        } else {
            EXPECT_EQ(result, -30);
            EXPECT_EQ(out, reinterpret_cast<Layout*>(&refused));
            ++refused;
        }
        // One target takes all the copies in turn, so a copy may meet a layout that an earlier
        // readable one has changed. Unreadable XML gives -1 here, where Import gives -30.
        const int32_t into = factory.ImportInto(block, target);
        EXPECT_TRUE(into == 0 || into == -1) << into;
    }
    // Five copies are sure to be refused, the plain text and the four cuts; how many of the flips
    // are refused depends on where they fall.
    EXPECT_GE(refused, 5);
    EXPECT_EQ(factory.Import(nullptr, &target), -30);
    EXPECT_EQ(factory.ImportInto(nullptr, target), -30);
}

TEST_F(LayoutFactory, CopiesGoThroughATemporaryDocument) {
    Layout* source = nullptr;
    ExportedStill(&source);
    // Source and destination may be the same layout, which must come out with its size intact.
    EXPECT_EQ(factory.Copy(source, source), 0);
    EXPECT_EQ(source->GetWidth(), 160);
    Layout* destination = nullptr;
    ASSERT_EQ(factory.CreateRoll(&destination, 80, 45, 2.0), 0);
    Keep(destination);
    // Runs before the plain Copy: the destination keeps its width of 80 and aspect of 2.0 here,
    // and Copy then replaces the width with the source's 160.
    EXPECT_EQ(factory.CopyKeepingSize(source, destination), 0);
    EXPECT_EQ(destination->GetWidth(), 80);
    EXPECT_EQ(destination->GetScreenAspect(), 2.0);
    EXPECT_EQ(factory.Copy(source, destination), 0);
    EXPECT_EQ(destination->GetWidth(), 160);
    EXPECT_EQ(factory.Copy(nullptr, destination), -30);
}

// A box chain with one line of text at (x, y); its first line's id.
uint16_t AddText(LDLayout layout, double x, double y, const std::u16string& text) {
    const uint16_t id = LDCreateObject(layout, 0, x, y, 100);
    restrel::TextCaret caret{id, 0, 0, 0};
    // The id 0 means that no object was made. Nothing is inserted then, and the text is missing
    // from what Texts returns later.
    if (id != 0) LDInsertText(layout, &caret, text.data(), uint32_t(text.size()), 0);
    return id;
}

// The texts of the layout's chains (first lines) in layer 0, in layer order.
std::vector<std::u16string> Texts(LDLayout layout) {
    std::vector<std::u16string> texts;
    uint16_t next = 0;
    for (uint16_t id = LDGetLayerFirstObject(layout, 0); id != 0; id = next) {
        if (LDIsTextObject(layout, id)) {
            // The buffer starts as 64 zeros and the text is taken through c_str(), which ends at
            // the first zero, so the padding does not get into the comparison. Texts longer than
            // the buffer are not meant for this helper.
            std::u16string text(64, u'\0');
            const int32_t n = LDGetChainText(layout, id, text.data(), uint32_t(text.size()));
            if (n > 0) texts.emplace_back(text.c_str());
        }
        // The walk ends when no next object can be had or when the next id is 0.
        if (LDGetNextObjectInLayer(layout, id, &next) == 0) break;
    }
    // Sorting lets the expected lists ignore the layer order, and std::unique needs it, as it
    // removes only equal neighbours. Two chains with equal texts count as one.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

// The destination's chains brought up to date from the source's, chain by chain: paired texts replaced,
// with flag 2 the chains the source lacks removed; no change notification either way.
TEST_F(LayoutFactory, UpdateFromBringsChainsUpToDateWithoutANotification) {
    for (const uint32_t flags : {0u, 2u}) {
        Layout *source = nullptr, *destination = nullptr;
        ASSERT_EQ(factory.CreateStill(&source, 160, 90, 1.0), 0);
        ASSERT_EQ(factory.CreateStill(&destination, 160, 90, 1.0), 0);
        Keep(source);
        Keep(destination);
        // "new" at (10, 10) is paired with "old" at (12, 10), while "extra" at (10, 60) has no
        // partner. With flags 0 the result is "extra" and "new"; with flag 2 "extra" goes and only
        // "new" stays.
        AddText(Rec(source), 10, 10, u"new");
        AddText(Rec(destination), 12, 10, u"old");
        AddText(Rec(destination), 10, 60, u"extra");
        int told = 0;
        // Unlike the listener in the import test, this one counts every event, null or not, so 0
        // means complete silence.
        dynamic_cast<LayoutRecInterface*>(destination)
            ->AddEventListener([](const Lumaret::LayoutEvent*, void* user) { ++*static_cast<int*>(user); },
                               &told);
        ASSERT_EQ(factory.UpdateFrom(source, destination, flags), 0);
        const std::vector<std::u16string> expected =
            flags == 2 ? std::vector<std::u16string>{u"new"} : std::vector<std::u16string>{u"extra", u"new"};
        EXPECT_EQ(Texts(Rec(destination)), expected) << flags;
        EXPECT_EQ(told, 0);
    }
    EXPECT_EQ(factory.UpdateFrom(nullptr, nullptr, 0), -30);
}

struct Asked {
    std::vector<std::u16string> names;
};
// Only calls with a null buffer are noted, so a later call that offers a buffer for the same name
// would not count twice. The answer 0 gives no new name and so keeps the old one.
int32_t KeepEveryName(const char16_t* old, char16_t* buffer, int32_t, void* user) {
    if (buffer == nullptr) static_cast<Asked*>(user)->names.emplace_back(old);
    return 0;
}

TEST_F(LayoutFactory, ARenameThatKeepsEveryNameChangesNothingAndAsksEachNameOnce) {
    Layout* layout = nullptr;
    ASSERT_EQ(factory.CreateStill(&layout, 160, 90, 1.0), 0);
    Keep(layout);
    const LDLayout document = Rec(layout);
    const uint32_t first = LDGetDefaultTextDescription(document);
    // Two duplicates make three descriptions with one font name, which would be asked for three
    // times if the pass did not merge equal names.
    ASSERT_NE(LDDuplicateTextDescription(document, first), 0u);
    ASSERT_NE(LDDuplicateTextDescription(document, first), 0u);
    uint32_t size = 0;
    ASSERT_EQ(factory.GetExportSize(layout, &size), 0);
    HeapDataBlock* const before = Block(size);
    ASSERT_EQ(factory.Export(layout, before), 0);
    Asked asked;
    factory.RemapFonts(layout, &KeepEveryName, &asked);
    factory.RemapFileReferences(layout, &KeepEveryName, &asked);
    ASSERT_EQ(asked.names.size(), 1u); // one font name in three descriptions, no file references
    // Made with the size measured before the passes: an export that had grown would not fit and
    // would fail, even before the bytes are compared.
    HeapDataBlock* const after = Block(size);
    ASSERT_EQ(factory.Export(layout, after), 0);
    EXPECT_EQ(Bytes(before), Bytes(after));
    // These calls return nothing to check; that the callback was not asked again shows in the
    // count, which stays at 1.
    factory.RemapFonts(nullptr, &KeepEveryName, &asked);
    factory.RemapFonts(layout, nullptr, &asked);
    EXPECT_EQ(asked.names.size(), 1u);
}

// Files of the older binary format: a sample imports; a file that cannot be opened is a failure, not
// a layout of the defaults; empty, truncated and overlong files give a result, never a crash.
TEST_F(LayoutFactory, LegacyFilesImportAndBadOnesGiveAResult) {
    const fs::path sample =
        fs::path(CORVANE_SOURCE_DIR) / "fuzz/corpus/legacy_layout_fuzz/draws_and_text.bin";
    std::ifstream in(sample, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A sample that cannot be read gives an empty vector; the test stops here instead of deriving
    // damaged files from nothing.
    ASSERT_GT(bytes.size(), 1000u) << sample;
    Layout* out = nullptr;
    ASSERT_EQ(factory.ImportLegacyFile(sample.c_str(), &out), 0);
    Keep(out);
    EXPECT_GE(out->GetLayoutKind(), 0);
    EXPECT_GT(out->GetWidth(), 0);

    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("title-legacy-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<uint8_t> overlong = bytes;
    // The whole sample stays in front and is followed by 0xEE bytes up to 261378 + 4096 = 265474
    // bytes.
    overlong.resize(261378 + 4096, 0xEE);
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"empty.lay", {}},
        {"truncated.lay", std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(bytes.size() / 3))},
        {"overlong.lay", overlong},
    };
    for (const auto& [name, content] : files) {
        const fs::path file = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the import opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
        Layout* layout = nullptr;
        const int32_t result = factory.ImportLegacyFileWithFlags(file.c_str(), 0, &layout);
        // Either result is accepted, since a damaged file may still hold enough for a layout; what
        // counts is that the call returns. A layout that was made has to be kept, or it would
        // leak.
        EXPECT_TRUE(result == 0 || result == -1) << name << " " << result;
        if (result == 0) Keep(layout);
    }
    std::error_code ignored;
    // The form with an error code does not throw, so a folder that cannot be removed does not fail
    // the test.
    fs::remove_all(folder, ignored);

    Layout* missing = nullptr;
    // The folder has just been removed, so this path cannot be opened. That gives -1 and leaves
    // the pointer null, while a null path or a null out pointer gives -30.
    EXPECT_EQ(factory.ImportLegacyFile((folder / "missing.lay").c_str(), &missing), -1);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(factory.ImportLegacyFile(nullptr, &missing), -30);
    EXPECT_EQ(factory.ImportLegacyFileWithFlags(sample.c_str(), 0, nullptr), -30);
}

} // namespace
} // namespace layout_tests
