// A recording table in place of Valdric's exports: every call becomes one line of text (doubles with
// six significant digits, colours in hex), shaders are made-up non-null handles, and surfaces are
// numbered from 1. Installing it hands back Valdric's table at the end of the scope.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "title/document/rendering/GlyphCalls.h"
#include "title/glyphs/Valdric.h"

namespace document_test {

// The recording lambdas capture nothing, so they reach the record through this function. Its
// static is shared by the files that include the header and is built on first use. Nothing locks
// it, so calls must come from one thread at a time.
inline std::vector<std::string>& RecordedCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// %g drops trailing zeros, so 65.0 is recorded as 65 and 0.4 as 0.4. Differences past the sixth
// digit vanish, which lets computed values be compared as text. The longest result, such as
// -1.23457e+308, fits the buffer.
inline std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Padded to eight upper-case digits, so a colour with alpha 0 keeps its leading zeros.
inline std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

inline void Record(std::string line) {
    RecordedCalls().push_back(std::move(line));
}

// The first handle is 0x1010 and later ones follow in steps of 16, so they are non-null and
// distinct. Nothing here dereferences them or writes them into the record.
inline GRShader NextShader() {
    static uintptr_t next = 0x1000;
    return reinterpret_cast<GRShader>(next += 16);
}

inline std::string S(GRSurface surface) {
    return std::to_string(reinterpret_cast<uintptr_t>(surface));
}

// The tests compare whole lines, so the wording and the order of the numbers in each lambda are a
// contract with their expected strings. The table starts value-initialised, so an entry that gets
// no lambda holds no stray value.
inline restrel::GlyphRasteriserCalls RecordingCalls() {
    restrel::GlyphRasteriserCalls c{};
    c.createSurface = [](const GRSurfaceRecord* r) {
        // This counter is not reset by a new recorder, so the first surface of a later test need
        // not be number 1.
        static uintptr_t next = 0;
        Record("createSurface " + std::to_string(r->width) + " " + std::to_string(r->height));
        return reinterpret_cast<GRSurface>(++next);
    };
    c.destroySurface = [](GRSurface s) { Record("destroySurface " + S(s)); };
    // The surface, the pointer and the callback are left out of the line, since their addresses
    // would differ from run to run. The callback is not called.
    c.newCharacter = [](GRSurface, void*, uint32_t flags, int32_t size, GROutlineCallback, int32_t code) {
        Record("newCharacter " + Hex(flags) + " " + std::to_string(size) + " " + std::to_string(code));
    };
    c.setFace = [](GRSurface, GRFaceRecord* f) {
        Record("setFace " + Num(f->size) + " " + Num(f->verticalScale) + " " + Num(f->horizontalScale) + " " +
               Num(f->shearX) + " " + Num(f->shearY) + " " + Num(f->rotation) + " " + Num(f->originX) + " " +
               Num(f->originY) + " " + Num(f->perspectiveA) + " " + Num(f->perspectiveB));
    };
    c.addCharacterFlags = [](GRSurface, uint32_t flags) { Record("addCharacterFlags " + Hex(flags)); };
    c.setOpacity = [](GRSurface, double o) { Record("setOpacity " + Num(o)); };
    // The mix must have 16 readable bytes. to_string promotes each byte to int, so it appears as a
    // number and not as a character. The word kind marks where the mix ends.
    c.setFragment = [](GRSurface, const uint8_t* mix, int32_t kind, double size, double angle,
                       double offset) {
        std::string line = "setFragment";
        for (int i = 0; i < 16; ++i) line += " " + std::to_string(mix[i]);
        Record(line + " kind " + std::to_string(kind) + " " + Num(size) + " " + Num(angle) + " " +
               Num(offset));
    };
    // Returns 0 without drawing anything.
    c.finishCharacter = [](GRSurface, int32_t mode, int32_t behind, int32_t pass, int32_t shadow) {
        Record("finishCharacter " + std::to_string(mode) + " " + std::to_string(behind) + " " +
               std::to_string(pass) + " " + std::to_string(shadow));
        return 0;
    };
    c.setNullColor = [](GRSurface, int32_t n) { Record("setNullColor " + std::to_string(n)); };
    // The low word is written in decimal and the high word in hex, so a pair of 0 and 0x3FF00000
    // reads as 0 3FF00000.
    c.setSoftShadowColor = [](GRSurface, int32_t n, double softness, uint32_t colour, double dx, double dy,
                              int32_t low, int32_t high) {
        Record("setSoftShadowColor " + std::to_string(n) + " " + Num(softness) + " " + Hex(colour) + " " +
               Num(dx) + " " + Num(dy) + " " + std::to_string(low) + " " + Hex(uint32_t(high)));
    };
    c.setStackPainter = [](GRSurface, int32_t n, int32_t flag) {
        Record("setStackPainter " + std::to_string(n) + " " + std::to_string(flag));
    };
    // The shader handle is not recorded, so a painter with two shaders gives two identical lines.
    // Which shader is meant has to be read from the create calls before them.
    c.addPainterShader = [](GRSurface, int32_t n, GRShader) {
        Record("addPainterShader " + std::to_string(n));
        return 0;
    };
    // Reads 24 bytes from data, so the block must be at least that long: a word, four bytes up to
    // the next double, and two doubles.
    c.setPainterParameters = [](GRSurface, int32_t n, int32_t block, const uint8_t* data) {
        std::string line = "setPainterParameters " + std::to_string(n) + " " + std::to_string(block);
        for (int i = 0; i < 24; ++i) line += " " + std::to_string(data[i]);
        Record(line);
        return 0;
    };
    c.createSetRGBA = [](int32_t slot, double r, double g, double b, double a) {
        Record("createSetRGBA " + std::to_string(slot) + " " + Num(r) + " " + Num(g) + " " + Num(b) + " " +
               Num(a));
        return NextShader();
    };
    c.createFourCornerRamp = [](int32_t slot, int32_t geometry, double x0, double y0, uint32_t c0, double x1,
                                double y1, uint32_t c1, double x2, double y2, uint32_t c2, double x3,
                                double y3, uint32_t c3) {
        Record("createFourCornerRamp " + std::to_string(slot) + " " + std::to_string(geometry) + " " +
               Num(x0) + " " + Num(y0) + " " + Hex(c0) + " " + Num(x1) + " " + Num(y1) + " " + Hex(c1) + " " +
               Num(x2) + " " + Num(y2) + " " + Hex(c2) + " " + Num(x3) + " " + Num(y3) + " " + Hex(c3));
        return NextShader();
    };
    c.createShine = [](int32_t slot, int32_t input, int32_t geometry, double size, double x1, double y1,
                       double x2, double y2, double r, double g, double b, double a) {
        Record("createShine " + std::to_string(slot) + " " + std::to_string(input) + " " +
               std::to_string(geometry) + " " + Num(size) + " " + Num(x1) + " " + Num(y1) + " " + Num(x2) +
               " " + Num(y2) + " " + Num(r) + " " + Num(g) + " " + Num(b) + " " + Num(a));
        return NextShader();
    };
    c.createLinearRamp = [](int32_t slot, int32_t geometry, int32_t cycle, double length, double x1,
                            double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
        Record("createLinearRamp " + std::to_string(slot) + " " + std::to_string(geometry) + " " +
               std::to_string(cycle) + " " + Num(length) + " " + Num(x1) + " " + Num(y1) + " " + Num(x2) +
               " " + Num(y2) + " " + Hex(c1) + " " + Hex(c2));
        return NextShader();
    };
    c.createRadialRamp = [](int32_t slot, int32_t geometry, int32_t cycle, double cx, double cy, double r1,
                            double r2, uint32_t c1, uint32_t c2) {
        Record("createRadialRamp " + std::to_string(slot) + " " + std::to_string(geometry) + " " +
               std::to_string(cycle) + " " + Num(cx) + " " + Num(cy) + " " + Num(r1) + " " + Num(r2) + " " +
               Hex(c1) + " " + Hex(c2));
        return NextShader();
    };
    // The callback and its argument are dropped, so no texture pixel is fetched through this
    // table.
    c.createTexture = [](int32_t slot, GRTextureCallback, void*) {
        Record("createTexture " + std::to_string(slot));
        return NextShader();
    };
    // The two input slots keep the order of the call, so swapped inputs show in the line; the
    // weight comes last.
    c.createMixKeyKey = [](int32_t slot, int32_t a, int32_t b, double w) {
        Record("createMixKeyKey " + std::to_string(slot) + " " + std::to_string(a) + " " + std::to_string(b) +
               " " + Num(w));
        return NextShader();
    };
    c.createMixAlphaAlpha = [](int32_t slot, int32_t a, int32_t b, double w) {
        Record("createMixAlphaAlpha " + std::to_string(slot) + " " + std::to_string(a) + " " +
               std::to_string(b) + " " + Num(w));
        return NextShader();
    };
    c.createMixAlphaKey = [](int32_t slot, int32_t a, int32_t b, double w) {
        Record("createMixAlphaKey " + std::to_string(slot) + " " + std::to_string(a) + " " +
               std::to_string(b) + " " + Num(w));
        return NextShader();
    };
    c.createDepthBevel = [](int32_t slot, int32_t geometry, double shape, double balance, int32_t pipe,
                            uint32_t c1, uint32_t c2) {
        Record("createDepthBevel " + std::to_string(slot) + " " + std::to_string(geometry) + " " +
               Num(shape) + " " + Num(balance) + " " + std::to_string(pipe) + " " + Hex(c1) + " " + Hex(c2));
        return NextShader();
    };
    // shining stands between balance and pipe, as in 1.5 0.25 0.75 1; the unlit bevel goes
    // straight from balance to pipe.
    c.createDepthLightBevel = [](int32_t slot, int32_t geometry, double shape, double balance, double shining,
                                 int32_t pipe, uint32_t c1, uint32_t c2) {
        Record("createDepthLightBevel " + std::to_string(slot) + " " + std::to_string(geometry) + " " +
               Num(shape) + " " + Num(balance) + " " + Num(shining) + " " + std::to_string(pipe) + " " +
               Hex(c1) + " " + Hex(c2));
        return NextShader();
    };
    // A purge also reaches Valdric: the key table frees the owner key, and a later graphic given the same
    // key must not find the glyph drawn for this one still in Valdric's caches.
    c.purgeCharacters = [](uint32_t flags, int32_t code) {
        // Recorded before it is passed on. The other entries stop at the record.
        Record("purgeCharacters " + Hex(flags) + " " + std::to_string(code));
        GRPurgeCharacters(flags, code);
    };
    return c;
}

// The recorder in force for a scope, with an empty record to start.
class RecordingGlyphCalls {
public:
    // The table is swapped before the record is cleared. There is one record for the whole
    // process, so a recorder made inside another's scope also wipes the outer one's lines.
    RecordingGlyphCalls() : previous_(restrel::SetGlyphCalls(RecordingCalls())) { RecordedCalls().clear(); }
    // Recorders must end in the reverse order of their making, or an older table would be put back
    // too early.
    ~RecordingGlyphCalls() { restrel::SetGlyphCalls(previous_); }
    // A copy would put the previous table back a second time, at the end of its own life.
    RecordingGlyphCalls(const RecordingGlyphCalls&) = delete;
    RecordingGlyphCalls& operator=(const RecordingGlyphCalls&) = delete;
    // A moved-from vector is valid but its contents are unspecified, so clear() is what guarantees
    // that the next Take starts from an empty record.
    std::vector<std::string> Take() {
        std::vector<std::string> calls = std::move(RecordedCalls());
        RecordedCalls().clear();
        return calls;
    }

private:
    restrel::GlyphRasteriserCalls previous_;
};

} // namespace document_test
