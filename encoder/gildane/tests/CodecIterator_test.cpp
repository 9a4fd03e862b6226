// Tests of the plug-in's entry and codec iterator, and of the module as the framework finds it: its
// dynamic symbols, its property list byte for byte, and the codec loader reading a codecs folder.
#include "encoder/gildane/plugin/CodecIterator.h"
#include "encoder/gildane/tests/GildaneModuleTest.h"
#include "encoder/gildane/tests/GildaneTestServices.h"
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/CodecLoader.h"
#include "outside/encoder-framework/tests/CodecsFolderHost.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

// C linkage keeps the symbol's plain name, the same one the module exports and its property list
// carries. The parameter types are not part of that name, so a change to the entry's signature has
// to be repeated here by hand.
extern "C" Tondrel::VResult VGetCodecIterator(Tondrel::IVCodecIterator** iterator,
                                              Tondrel::IVServicesManager* services,
                                              Tondrel::IVUnknown* registry);

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace fs = std::filesystem;

class CodecIteratorTest : public GildaneTest {};

TEST_F(CodecIteratorTest, EntryRefusesANullSlotAndLeavesTheMemorySlotAlone) {
    EXPECT_EQ(VGetCodecIterator(nullptr, services_, nullptr), kVErrNullPointer);
    // The Memory Service slot was not cleared: the plug-in still allocates.
    void* block = Allocate(8);
    EXPECT_NE(block, nullptr);
    FreeBuffer(block);
}

TEST_F(CodecIteratorTest, EntryWithoutServicesHasNoMemory) {
    IVCodecIterator* untouched = reinterpret_cast<IVCodecIterator*>(uintptr_t{0x1234});
    // A call with a slot but no services fails and also takes the Memory Service away: the
    // Allocate below gets nothing, unlike after the null slot in the test above. The slot keeps
    // its marker 0x1234.
    EXPECT_EQ(VGetCodecIterator(&untouched, nullptr, nullptr), kVErrNoMemory);
    EXPECT_EQ(untouched, reinterpret_cast<IVCodecIterator*>(uintptr_t{0x1234}));
    EXPECT_EQ(Allocate(8), nullptr);
}

TEST_F(CodecIteratorTest, AnnouncesOneVideoCodec) {
    CountedUnknown registry;
    IVCodecIterator* iterator = nullptr;
    ASSERT_EQ(VGetCodecIterator(&iterator, services_, &registry), kVOk);
    // The registry starts with the test's one reference; the iterator adds the second and gives it
    // back when it is freed.
    EXPECT_EQ(registry.references, 2);
    uint32_t type = 0;
    EXPECT_EQ(iterator->GetMediaType(&type), kVOk);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(iterator->GetMediaType(nullptr), kVErrNullPointer);
    uint32_t length = 0;
    EXPECT_EQ(iterator->GetMediaTypeName(0, nullptr, &length), kVOk);
    // Five letters and the terminator make 6, counted in characters. The list properties count
    // bytes without a terminator, so a length from one kind of call does not fit the other.
    EXPECT_EQ(length, 6u);
    char16_t name[6] = {};
    EXPECT_EQ(iterator->GetMediaTypeName(0, name, &length), kVOk);
    EXPECT_EQ(std::u16string(name), u"Video");
    EXPECT_EQ(iterator->GetMediaTypeName(1, name, &length), kVErrOutOfRange);
    EXPECT_EQ(iterator->GetMediaTypeName(0, name, nullptr), kVErrNullPointer);
    uint32_t count = 0;
    EXPECT_EQ(iterator->GetCodecCount(&count), kVOk);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(iterator->Reserved5(nullptr), kVOk);
    EXPECT_EQ(iterator->Reserved6(nullptr, nullptr, nullptr), kVOk);
    IVUnknown* codec = nullptr;
    EXPECT_EQ(iterator->CreateCodec(1, &codec), kVErrOutOfRange);
    EXPECT_EQ(iterator->CreateCodec(0, nullptr), kVErrNullPointer);
    void* out = nullptr;
    EXPECT_EQ(iterator->QueryInterface(kIID_IVCodecInfo, &out), kVNoInterface);
    EXPECT_EQ(out, nullptr);
    // The query returns the same object with one more reference, which is why the first Release
    // below answers 1 and the second 0.
    ASSERT_EQ(iterator->QueryInterface(kIID_IVUnknown, &out), kVOk);
    EXPECT_EQ(out, iterator);
    EXPECT_EQ(iterator->Release(), 1u);
    EXPECT_EQ(iterator->Release(), 0u);
    EXPECT_EQ(registry.references, 1);
}

TEST_F(CodecIteratorTest, CodecObjectsHoldTheirOwnReferencesAndOutliveTheIterator) {
    CountedUnknown registry;
    IVCodecIterator* iterator = nullptr;
    ASSERT_EQ(VGetCodecIterator(&iterator, services_, &registry), kVOk);
    IVUnknown* made = nullptr;
    ASSERT_EQ(iterator->CreateCodec(0, &made), kVOk);
    // There are three holders now: the test, the iterator and the codec object. Releasing the
    // iterator takes one away, and what follows works on the codec alone.
    EXPECT_EQ(registry.references, 3);
    iterator->Release();
    EXPECT_EQ(registry.references, 2);
    void* out = nullptr;
    ASSERT_EQ(made->QueryInterface(kIID_IVCodecInfo, &out), kVOk);
    auto* codec = static_cast<IVCodecInfo*>(out);
    IVUnknown* root = nullptr;
    ASSERT_EQ(codec->GetSettingsRoot(&root), kVOk);
    ASSERT_EQ(root->QueryInterface(kIID_IVPropertyCollection, &out), kVOk);
    auto* collection = static_cast<IVPropertyCollection*>(out);
    uint32_t length = 0;
    collection->GetVersion(nullptr, &length);
    EXPECT_EQ(length, 3u);
    // Four references were taken, by CreateCodec, the two queries and GetSettingsRoot, and each
    // needs its own Release. The last one, on made, has to reach 0 for the registry reference to
    // come back.
    collection->Release();
    root->Release();
    codec->Release();
    EXPECT_EQ(made->Release(), 0u);
    EXPECT_EQ(registry.references, 1);
}

// Allocation order: the iterator, the codec object, then what its initialisation makes. A part
// that cannot be made fails the initialisation: that status comes back and the object is freed
// with everything it had made.
TEST_F(CodecIteratorTest, AFailingInitialisationIsReturnedAndTheCodecReleased) {
    CountedUnknown registry;
    IVCodecIterator* iterator = nullptr;
    // Two allocations succeed, the iterator and the codec object; the third, the first one asked
    // for by the initialisation, is refused.
    FailAllocationsAfter(2);
    ASSERT_EQ(VGetCodecIterator(&iterator, services_, &registry), kVOk);
    const uint32_t withIterator = LiveFrameworkAllocations();
    // The count restarts so that it covers CreateCodec alone: at least one attempt for the object
    // and one for the refused part.
    g_allocationAttempts = 0;
    IVUnknown* codec = reinterpret_cast<IVUnknown*>(uintptr_t{0x99});
    EXPECT_EQ(iterator->CreateCodec(0, &codec), kVErrNoMemory);
    EXPECT_EQ(codec, reinterpret_cast<IVUnknown*>(uintptr_t{0x99}));
    EXPECT_GE(g_allocationAttempts, 2) << "the codec object was made, a part of it was refused";
    EXPECT_EQ(LiveFrameworkAllocations(), withIterator);
    EXPECT_EQ(registry.references, 2);
    // Without memory for the object itself.
    EXPECT_EQ(iterator->CreateCodec(0, &codec), kVErrNoMemory);
    iterator->Release();
    EXPECT_EQ(registry.references, 1);
}

// A host without a codecs folder gives the codec no language file: its creation is refused with
// that status and no codec object is kept.
TEST_F(CodecIteratorTest, AnEmptyCodecsFolderKeepsNoCodec) {
    g_testCodecsFolder.clear();
    IVCodecIterator* iterator = nullptr;
    ASSERT_EQ(VGetCodecIterator(&iterator, services_, nullptr), kVOk);
    // The baseline is taken while the iterator is alive, so an equal count afterwards means that
    // the refused codec left no block.
    const uint32_t withIterator = LiveFrameworkAllocations();
    IVUnknown* codec = nullptr;
    EXPECT_EQ(iterator->CreateCodec(0, &codec), 0xc00c0009u);
    EXPECT_EQ(codec, nullptr);
    EXPECT_EQ(LiveFrameworkAllocations(), withIterator);
    iterator->Release();
}

// The second call's services manager gives the Memory Service from then on: the first one's, told
// to fail, is no longer asked.
TEST_F(CodecIteratorTest, CallingTheEntryAgainReplacesTheMemoryService) {
    IVCodecIterator* first = nullptr;
    ASSERT_EQ(VGetCodecIterator(&first, services_, nullptr), kVOk);
    IVServicesManager* other = CreateServicesManager(nullptr);
    IVCodecIterator* second = nullptr;
    ASSERT_EQ(VGetCodecIterator(&second, other, nullptr), kVOk);
    FailAllocationsAfter(0);
    void* block = Allocate(16);
    EXPECT_NE(block, nullptr);
    FreeBuffer(block);
    second->Release();
    first->Release();
    other->Release();
}

TEST_F(GildaneModuleTest, ShowsTheEntryAmongItsDynamicSymbols) {
    FILE* pipe = popen("nm -D --defined-only '" GILDANE_FILE "'", "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) listing += line;
    // The exit status tells a failing nm apart from a module that really lacks the entry.
    ASSERT_EQ(pclose(pipe), 0) << "nm could not read the module";
    // T marks a global symbol in the code section, and the line end after the name keeps a longer
    // name from matching. C++ symbols carry their namespace inside the mangled name, so the search
    // for gildane below catches them.
    EXPECT_NE(listing.find(" T VGetCodecIterator\n"), std::string::npos) << listing;
    // No symbol of the plug-in's own code besides the entry.
    EXPECT_EQ(listing.find("gildane"), std::string::npos) << listing;
}

void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}
void PutText(std::vector<uint8_t>& bytes, const char* text) {
    bytes.insert(bytes.end(), text, text + std::strlen(text));
}
// A property row: vendor 'Y4RB', the key, identifier 0, the length, then data (already padded).
void PutProperty(std::vector<uint8_t>& bytes, const char key[5], uint32_t length,
                 const std::vector<uint8_t>& data) {
    // The code is packed with its first letter in the high byte and then written low byte first,
    // so "kind" is stored as dnik. Vendor, key, identifier and length take 16 bytes in front of
    // the data.
    for (const char* code : {"Y4RB", key})
        PutLe32(bytes, uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                           uint32_t(uint8_t(code[2])) << 8 | uint8_t(code[3]));
    PutLe32(bytes, 0);
    // The length is not compared with data.size(), so the caller has to pass the padded size.
    PutLe32(bytes, length);
    bytes.insert(bytes.end(), data.begin(), data.end());
}
// Makes a length byte, the text and zero padding up to size: "MPEG1" in 8 gives 5, five letters
// and two zeros. The resize cuts a text that has no room, so size must be at least the text's
// length plus one.
std::vector<uint8_t> Counted(const char* text, size_t size) {
    std::vector<uint8_t> data = {uint8_t(std::strlen(text))};
    PutText(data, text);
    data.resize(size, 0);
    return data;
}

TEST_F(GildaneModuleTest, CodecLoaderFindsTheModuleByItsPropertyList) {
    CountedUnknown registry;
    {
        // The inner block ends the loader's life before the registry is counted, so the references
        // taken through it are given back by then.
        CCodecLoader loader(hosted_, &registry);
        ASSERT_EQ(loader.LoadAll(), kVOk);
        ASSERT_EQ(loader.Codecs().size(), 1u) << (loader.Skipped().empty() ? "" : loader.Skipped()[0].reason);
        const LoadedCodec& codec = loader.Codecs()[0];
        EXPECT_EQ(codec.name, "ViveZudadev MPEG Video Codec");
        uint32_t length = 0;
        EXPECT_EQ(codec.iterator->GetMediaTypeName(0, nullptr, &length), kVOk);
        EXPECT_EQ(length, 6u);
        IVUnknown* made = nullptr;
        ASSERT_EQ(codec.iterator->CreateCodec(0, &made), kVOk);
        made->Release();

        // The list as its table lays it out: the bytes of every code stand reversed.
        std::vector<uint8_t> expected = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};
        std::vector<uint8_t> kind;
        // PutText reverses nothing, so this code, which is data here and not a key, is written out
        // already reversed.
        PutText(kind, "cdCv");
        PutProperty(expected, "kind", 4, kind);
        PutProperty(expected, "name", 32, Counted("ViveZudadev MPEG Video Codec", 32));
        PutProperty(expected, "catg", 16, Counted("Codec Info jyx", 16));
        PutProperty(expected, "vers", 4, {0x00, 0x00, 0x01, 0x00});
        PutProperty(expected, "vnNA", 32, Counted("ViveZudadev MPEG Video Codec", 32));
        PutProperty(expected, "vCdI", 4, {0x83, 0x40, 0x00, 0x00});
        std::vector<uint8_t> formats;
        for (const auto& [name, size] : {std::pair{"MPEG1", 8},
                                         {"MPEG1-VCD", 12},
                                         {"MPEG2", 8},
                                         {"MPEG2-SVCD", 12},
                                         {"MPEG2-DVD", 12}}) {
            const std::vector<uint8_t> one = Counted(name, size_t(size));
            formats.insert(formats.end(), one.begin(), one.end());
        }
        ASSERT_EQ(formats.size(), 52u);
        PutProperty(expected, "vCdF", 52, formats);
        std::vector<uint8_t> entry;
        // The entry name has no length byte in front: 17 letters and three zeros fill the 20
        // bytes, so the zeros end the string.
        PutText(entry, "VGetCodecIterator");
        entry.resize(20, 0);
        PutProperty(expected, "wx86", 20, entry);
        // Ten bytes stand before the first property, then come eight rows of 16 bytes and 164
        // bytes of data: 10 + 128 + 164 = 302.
        ASSERT_EQ(expected.size(), 302u);

        const win32::HRSRC list =
            win32::FindResourceA(codec.module, win32::MakeIntResourceA(16001), kPropertyListType);
        ASSERT_NE(list, nullptr);
        const auto* bytes = static_cast<const uint8_t*>(win32::LoadResource(codec.module, list));
        // The size has to be settled first, because the comparison below reads 302 bytes from the
        // resource.
        ASSERT_EQ(win32::SizeofResource(codec.module, list), 302u);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 302), expected);
        EXPECT_EQ(std::string(bytes + 14, bytes + 18), "dnik");

        // Every data length is a multiple of 4, so each property starts 4-aligned from the first.
        size_t at = 10;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ((at - 10) % 4, 0u) << i;
            // The length field lies 12 bytes into a row. Its two low bytes are enough, as the
            // longest data here is 52 bytes.
            const uint32_t size = uint32_t(bytes[at + 12]) | uint32_t(bytes[at + 13]) << 8;
            // The first row leads from 10 to 10 + 16 + 4 = 30, and the eighth has to end exactly
            // at the list's size.
            at += 16 + size;
        }
        EXPECT_EQ(at, 302u);
    }
    EXPECT_EQ(registry.references, 1);
}

} // namespace
} // namespace gildane
