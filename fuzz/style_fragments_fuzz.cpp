// libFuzzer target of the style layering over fragment lists another program may have written: the
// input is cut into fragment records of 50 bytes each (type, flags, annotation, place-holder shader
// index, painter mix, size, offset and angle, little-endian), stored as a style whose painters name
// solid shaders, read back by LoadStyle, stored again by StoreStyle and read once more. No input may
// crash or hang; every reading keeps the inner count within the twelve embellishments, and storing a
// style that was read keeps its id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "title/document/Restrel.h"
#include "title/editing/StyleLayering.h"

namespace {

using namespace Lumaret::Implementation;

constexpr size_t kFragmentBytes = 50;
constexpr size_t kMostFragments = 64;

uint32_t Word(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

double Real(const uint8_t* p) {
    const uint64_t bits = uint64_t(Word(p)) | uint64_t(Word(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

restrel::FragmentRecord Fragment(const uint8_t* p) {
    restrel::FragmentRecord f;
    FragmentDefaults(&f);
    f.eFragmentType = p[0] % 10;
    f.isExtendedShadowFragment = p[1] & 1;
    f.fragmentOff = (p[1] >> 1) & 1;
    f.placeHolder = (p[1] >> 2) & 1;
    f.annotation = int32_t(Word(p + 2));
    f.placeHolderShaderIndex = Word(p + 6);
    std::memcpy(f.painterMix, p + 10, 16);
    f.size = Real(p + 26);
    f.offset = Real(p + 34);
    f.angle = Real(p + 42);
    return f;
}

void Check(LDLayout layout, uint32_t style) {
    StyleData data;
    StyleDataDefaults(&data);
    if (!LoadStyle(layout, style, &data)) std::abort();
    if (data.innerCount > kEmbellishmentCount) std::abort();
    if (StoreStyle(data, layout, style) != style) std::abort();
    StyleDataDefaults(&data);
    if (!LoadStyle(layout, style, &data) || data.innerCount > kEmbellishmentCount) std::abort();
}

} // namespace

// The system font configuration keeps its caches for the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (LDInitialize() != 0) return 1;
    std::atexit([] { LDTerminate(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LDLayout layout = LDCreateLayoutSized(720, 486, 1.0);
    if (layout == nullptr) return 0;
    const uint32_t style = LDCreateStyle(layout, 0);
    for (size_t i = 0; i < kMostFragments && (i + 1) * kFragmentBytes <= size; ++i) {
        const restrel::FragmentRecord f = Fragment(data + i * kFragmentBytes);
        static_cast<void>(LDSetFragment(layout, style, uint32_t(i), &f));
    }
    for (int32_t painter : {-1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1000, 1007, 1015}) {
        const uint32_t shader = LDCreateShader(layout, 0);
        static_cast<void>(LDSetShaderRef(layout, style, painter, shader));
    }
    Check(layout, style);
    LDDestroyLayout(layout);
    return 0;
}
