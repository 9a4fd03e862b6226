// The surface operations behind the exports: characters, faces, fragments and the painter exports' common
// steps, with their trace lines.
#include "title/glyphs/Surface.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "title/glyphs/Script.h"
#include "title/glyphs/Trace.h"

namespace glyphs {

namespace {

// The current character's record, or null outside an open character.
CCharacter* Current(CSurface* surface) {
    return surface != nullptr ? surface->character.get() : nullptr;
}

// The script that records the surface's exports, or null.
CScript* Recording(CSurface* surface) {
    // Accepts a null surface, so the operations can look for a script before they have checked the
    // surface itself.
    return surface != nullptr ? surface->script : nullptr;
}

int32_t TruncToInt32(double v) {
    // Written so that NaN fails it too; the cast is reached only with values whose truncation
    // fits.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

} // namespace

CSurface* CreateSurface(const GRSurfaceRecord* record) {
    if (record == nullptr) return nullptr;
    // The caller owns the surface until CloseSurface frees it. The record is copied but its pixel
    // block is not, so the pixels must outlive the surface.
    auto* surface = new CSurface;
    surface->record = *record;
    // Only the surface's copy is changed; the caller's record keeps its 0.0. The trace below shows
    // the replacement, 1.11.
    if (surface->record.aspectRatio == 0.0) surface->record.aspectRatio = kDefaultAspectRatio;
    Trace("\n%p Create Surface      (data* %p W %4d H %4d   Pixel Ratio %6.2f)\n",
          static_cast<void*>(surface), surface->record.pixels, surface->record.width, surface->record.height,
          surface->record.aspectRatio);
    return surface;
}

bool Executes(const CSurface* surface) {
    // False for a null surface, so the code after a passed check may use the pointer without
    // testing it again.
    return surface != nullptr && surface->execute != 0;
}

void NewCharacter(CSurface* surface, void* context, uint32_t flags, int32_t scale, GROutlineCallback callback,
                  int32_t code) {
    // Recording comes before the execute check, here and in the other recorded operations: a
    // surface with execute 0 still fills its script while its own state is left alone.
    if (CScript* script = Recording(surface))
        script->RecordNewCharacter(context, flags, scale, callback, code);
    if (!Executes(surface)) return;
    // The painters pointer refers into the old character's face, so it is cleared together with
    // it. Should an allocation below throw, the surface is left without a character and without a
    // dangling pointer.
    surface->outlineSource.reset();
    surface->character.reset();
    surface->painters = nullptr;
    auto character = std::make_unique<CCharacter>();
    character->face = std::make_unique<CFace>();
    // The face keeps the address of a member of the heap-allocated character. Moving the
    // unique_ptr below does not move the object, so the address holds as long as the character
    // does.
    character->face->renderer = &character->renderer;
    // This choice is read later by SetFragment and SetBevel, which widen what they add when it is
    // set.
    if ((flags & kFlagMitredJoins) != 0) character->renderer.mitredJoins = 1;
    // Shear does not carry over from one character to the next, so SetCharacterShear has to follow
    // this call. The surface's face, in contrast, is left as it was.
    surface->extraShear[0] = surface->extraShear[1] = 0.0;
    // Read before the move below, after which the local pointer is empty.
    surface->painters = character->face->painters;
    surface->character = std::move(character);
    surface->context = context;
    surface->scale = scale;
    surface->callback = callback;
    surface->code = code;
    surface->flags = flags;
    Trace("  %p NewChCbk %3d '%c' \n", static_cast<void*>(surface), code, char(code));
}

void AddCharacterFlags(CSurface* surface, uint32_t bits) {
    // Bits can only be added here; a new character starts again from its default options.
    if (CCharacter* character = Current(surface)) character->options |= bits;
}

double RoundToSixteenth(double v) {
    // For example 3.3 × 16 + 0.5 is 53.3, truncated to 53, which gives 3.3125.
    return double(TruncToInt32(v * 16.0 + 0.5)) / 16.0;
}

void SetFace(CSurface* surface, GRFaceRecord* face) {
    if (surface == nullptr || face == nullptr) return;
    // The rounding precedes both the recording and the execute check, so the script stores the
    // rounded origin and the caller's record is changed even on a surface that only records.
    face->originX = RoundToSixteenth(face->originX);
    face->originY = RoundToSixteenth(face->originY);
    if (CScript* script = Recording(surface)) script->RecordFace(*face);
    if (!Executes(surface)) return;
    surface->face = *face;
    surface->wholeOriginX = face->originX;
    surface->wholeOriginY = face->originY;
    // Taking the floor keeps the fraction in 0 up to but not including 1 for negative origins too:
    // 7.3125 leaves 0.3125, and -2.25 leaves 0.75 because its floor is -3. The full origin stays
    // in wholeOriginX and wholeOriginY.
    surface->face.originX = face->originX - std::floor(face->originX);
    surface->face.originY = face->originY - std::floor(face->originY);
    Trace("  %p SetFace  Sz %6.2f  H %6.3f  W %6.3f\n", static_cast<void*>(surface), face->size,
          face->verticalScale, face->horizontalScale);
}

int32_t FoldFragmentKind(int32_t kind, double width, double offset) {
    // The width is tested first because its result can feed the offset test: kind 4 with width 0
    // becomes 3, and with offset 0 as well that is dropped as -1. Kind 4 with width 2 and offset 0
    // becomes 1. Kinds not named here pass through unchanged.
    if (width == 0.0) {
        if (kind == 1 || kind == 2 || kind == 6 || kind == 7) return -1;
        if (kind == 4 || kind == 5) kind = 3;
    }
    if (offset == 0.0) {
        if (kind == 3) return -1;
        if (kind == 4) kind = 1;
        if (kind == 5) kind = 2;
        if (kind == 8) kind = 6;
        if (kind == 9) kind = 7;
    }
    return kind;
}

void SetFragment(CSurface* surface, const uint8_t* ids, int32_t kind, double width, double angle,
                 double offset) {
    // The script gets the arguments as given, before folding; a replay comes through here and
    // folds them again.
    if (CScript* script = Recording(surface)) script->RecordFragment(ids, kind, width, angle, offset);
    if (!Executes(surface)) return;
    CCharacter* character = Current(surface);
    if (character == nullptr) return;
    const int32_t folded = FoldFragmentKind(kind, width, offset);
    // A fragment that would add nothing is left out of the list without a trace line.
    if (folded < 0) return;
    CFragment fragment;
    if (ids != nullptr) {
        std::memcpy(fragment.ids, ids, sizeof fragment.ids);
        fragment.skip = 0;
    } else {
        fragment.skip = 1;
    }
    fragment.kind = folded;
    fragment.angle = angle;
    fragment.width = width;
    fragment.offset = offset;
    character->fragments.push_back(fragment);
    // The folded kind decides: kind 4 with width 0 has become 3 by now and gets no twin. A width
    // of 10 gives a twin of 14.2 with the same angle and offset, placed directly after its
    // fragment and given no ids.
    if (character->renderer.mitredJoins != 0 && (folded == 1 || folded == 2 || folded == 4 || folded == 5)) {
        CFragment twin;
        twin.kind = folded;
        twin.angle = angle;
        twin.width = width * kMitreWidthFactor;
        twin.offset = offset;
        character->fragments.push_back(twin);
    }
    Trace(ids != nullptr ? ".    %p (--) SetFragment %s %6.2f %6.2f %6.2f\n"
                         : ".    %p (00) SetFragment %s %6.2f %6.2f %6.2f\n",
          static_cast<void*>(surface), FragmentKindName(folded), width, angle, offset);
}

void SetOpacity(CSurface* surface, double factor) {
    // The factor replaces the earlier one instead of multiplying it, and without an open character
    // it is dropped.
    if (Current(surface) != nullptr && surface->painters != nullptr) surface->painters->scaleFactor = factor;
}

void SetCharacterShear(CSurface* surface, double a, double b) {
    if (surface == nullptr) return;
    surface->extraShear[0] = a;
    surface->extraShear[1] = b;
}

// The painter set of the open character, or null.
static CPainter* OpenPainters(CSurface* surface) {
    // The painter operations call this after recording, so a painter set while no character is
    // open still reaches the script but changes nothing on the surface.
    if (!Executes(surface) || Current(surface) == nullptr) return nullptr;
    return surface->painters;
}

void SetNullColor(CSurface* surface, int32_t slot) {
    if (CScript* script = Recording(surface)) script->RecordNullColor(slot);
    CPainter* set = OpenPainters(surface);
    if (set == nullptr) return;
    set->InstallNull(slot);
    Trace("     %p  %2X SetNullColor \n", static_cast<void*>(surface), unsigned(slot));
}

void SetColor(CSurface* surface, int32_t slot, uint32_t colour) {
    if (CScript* script = Recording(surface)) script->RecordColor(slot, colour);
    CPainter* set = OpenPainters(surface);
    if (set == nullptr) return;
    set->InstallColour(slot, colour);
    Trace("     %p  %2X SetColor  \n", static_cast<void*>(surface), unsigned(slot));
}

void SetStackPainter(CSurface* surface, int32_t slot, int32_t depthSort) {
    // A replay paints a stack painter as a null colour: its shaders are not recorded.
    if (CScript* script = Recording(surface)) script->RecordNullColor(slot);
    CPainter* set = OpenPainters(surface);
    if (set == nullptr) return;
    set->InstallStack(slot, depthSort != 0);
    Trace("     %p  %2X SetNullColor \n", static_cast<void*>(surface), unsigned(slot));
}

void SetRamp(CSurface* surface, int32_t slot, const GRRampRecord* ramp, GRTextureCallback callback,
             const uint8_t* mixing, void* context, CColorApplicator** made) {
    // The recorder takes the ramp by reference, so a null one cannot be recorded.
    // SetClassicPainter differs: there a null ramp or texture is a valid argument and is recorded
    // as such.
    if (CScript* script = Recording(surface); script != nullptr && ramp != nullptr)
        script->RecordRamp(slot, *ramp, callback, mixing, context);
    CPainter* set = OpenPainters(surface);
    // On this path the caller's applicator pointer is not written, so the caller has to initialise
    // it beforehand, as the script commands do.
    if (set == nullptr || ramp == nullptr) return;
    *made = set->InstallRamp(slot, *ramp, callback, mixing, context);
}

void SetClassicPainter(CSurface* surface, int32_t slot, const GRClassicRampRecord* ramp,
                       const GRTextureRecord* texture, const uint8_t* mixing, CColorApplicator** made) {
    if (CScript* script = Recording(surface)) script->RecordClassicPainter(slot, ramp, texture, mixing);
    CPainter* set = OpenPainters(surface);
    if (set == nullptr) return;
    *made = set->InstallClassic(slot, ramp, texture, mixing);
}

void SetRectangleForPainter(CSurface* surface, int32_t slot, double cx, double cy, double hw, double hh,
                            double angle) {
    if (CScript* script = Recording(surface)) script->RecordRectangle(slot, cx, cy, hw, hh, angle);
    if (CPainter* set = OpenPainters(surface)) set->SetOwnBox(slot, cx, cy, hw, hh, angle);
}

int32_t AddPainterShader(CSurface* surface, int32_t slot, CShaderMixer* shader) {
    // The call takes over the caller's reference to the shader whatever the outcome: either the
    // painter set accepts it or it is released below.
    CPainter* set = OpenPainters(surface);
    const int32_t at = set != nullptr && slot <= 16 ? set->AddShader(slot, shader) : -1;
    // A shader nobody took is released here: it would be lost otherwise.
    if (at < 0 && shader != nullptr) shader->Release();
    // A slot above 16 is never offered to the painter set and comes back as the result: 20 returns
    // 20. For the other slots a failure is reported as 0, for instance slot 3 with no character
    // open.
    if (slot > 16) return slot;
    return at < 0 ? 0 : at;
}

int32_t SetPainterParameters(CSurface* surface, int32_t slot, int32_t block, const uint8_t* parameters) {
    CPainter* set = OpenPainters(surface);
    // As with the shaders, a missing painter set or a refused block comes out as 0 and not as a
    // negative value.
    const int32_t at = set != nullptr ? set->SetParameterBlock(slot, block, parameters) : -1;
    return at < 0 ? 0 : at;
}

const char* BevelKindName(int32_t kind) {
    switch (kind) {
    case 0:
        return "eFlatOut";
    case 2:
        return "eGlow";
    case 3:
        return "eFlatIn";
    case 5:
        return "ePipe";
    default:
        return "error **";
    }
}

void SetBevel(CSurface* surface, int32_t slot, const GRBevelRecord* bevel, GRTextureCallback callback,
              const uint8_t* mixing, void* context) {
    if (CScript* script = Recording(surface); script != nullptr && bevel != nullptr)
        script->RecordBevel(slot, *bevel, callback, mixing, context);
    if (!Executes(surface) || bevel == nullptr) return;
    // The painter set is used below without a check of its own; NewCharacter sets it together with
    // the character, so this test covers both.
    CCharacter* character = Current(surface);
    if (character == nullptr) return;
    // The trace at the end still shows the size from the record: with mitred joins a size of 10 is
    // traced as 10 but passed on as 14.2.
    const double width = character->renderer.mitredJoins != 0 ? bevel->size * kMitreWidthFactor : bevel->size;
    SetFragment(surface, nullptr, kFragmentOutlineOut, width, 0.0, 0.0);
    surface->painters->InstallBevel(slot, *bevel, callback, mixing, context);
    Trace("     %p  %2X SetBevel \n", static_cast<void*>(surface), unsigned(slot));
    Trace("          %s  %08X %08X  Balance %6.2f Size %6.2f\n", BevelKindName(bevel->kind), bevel->colourA,
          bevel->colourB, bevel->balance, bevel->size);
}

double SoftShadowSoftness(double s, double size) {
    // A negative softness is the one case that gets below the floor of 1.0 applied at the end.
    if (s < 0.0) return 0.0;
    // With size 16 the bracket is 2/120 + 4/60, about 0.0833. A softness of 120 then gives 40 ×
    // 0.0833, about 3.33, while 30 gives 0.83 and is raised to 1.0.
    const double r = s * 0.3333333333333333 *
                     (std::pow(size, 0.25) * 0.008333333333333333 + std::sqrt(size) * 0.016666666666666666);
    // A face size below 0 gives no number: it is floored like a small softness.
    return r >= 1.0 ? r : 1.0;
}

// The soft-shadow painter goes into slot 16 with the softness for the face size and floored offsets.
void SetSoftShadowColor(CSurface* surface, int32_t slot, double softness, uint32_t colour, double offsetX,
                        double offsetY, int32_t i1, int32_t i2) {
    if (CScript* script = Recording(surface))
        script->RecordSoftShadow(slot, softness, colour, offsetX, offsetY, i1, i2);
    CPainter* set = OpenPainters(surface);
    if (set == nullptr) return;
    // The softness depends on the size of the face kept by the surface, so SetFace has to come
    // first. The script holds the raw softness and offsets, and a replay derives these values
    // anew. Floor moves negative offsets away from zero: -2.5 becomes -3, while 2.5 becomes 2.
    set->InstallSoftShadow(uint8_t(slot), SoftShadowSoftness(softness, surface->face.size), colour,
                           std::floor(offsetX), float(std::floor(offsetY)));
    Trace("     %p  %2X SetSoftShadowColor  \n", static_cast<void*>(surface), unsigned(slot));
}

} // namespace glyphs
