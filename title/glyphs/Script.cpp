// Recording, copying, editing and replaying character scripts. Commands hold copies of what they
// recorded; the pointers a caller handed (callbacks, contexts of outline callbacks, bevel tables) are
// kept as given and must stay valid while the script may be replayed.
#include "title/glyphs/Script.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "title/glyphs/Surface.h"

namespace glyphs {

namespace {

// Conversion toward zero to a 32-bit integer; what lies beyond it (or is not a number) gives INT32_MIN,
// as the processor's conversion does.
int32_t Trunc32(double v) {
    // The negated test also catches NaN, for which both comparisons are false. The limits are
    // exclusive so that fractions next to the range still convert: -2147483648.7 gives INT32_MIN
    // and 2147483647.9 gives 2147483647. Beyond them the cast below would be undefined.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// A context area filled from the caller's context record: size bytes of it, and the name its first word
// points to (at most 255 characters).
void CopyContext(uint8_t* area, const void* context, int32_t size) {
    // Everything not copied below stays zero. A null context therefore gives an all-zero area, and
    // the name always ends in a NUL: at most 255 characters go to byte 256 onward, so byte 511 is
    // never written.
    std::memset(area, 0, kContextAreaBytes);
    if (context == nullptr) return;
    // The callers pass the script's contextSize, which is clamped to 0..256, so this copy cannot
    // run into the name half of the area.
    std::memcpy(area, context, size_t(size));
    const char* name = nullptr;
    // The pointer is read from the caller's record, not from the area, so the name is found even
    // when size is 0. A non-null context must therefore have at least one pointer's worth of
    // readable bytes.
    std::memcpy(&name, context, sizeof name);
    if (name == nullptr) return;
    const size_t length = strnlen(name, kContextAreaBytes - kContextNameAt - 1);
    std::memcpy(area + kContextNameAt, name, length);
}

// Points the area's first word at its name copy.
void LinkName(uint8_t* area) {
    // The address belongs to this particular area. A clone copies the bytes of the area, pointer
    // included, so the link has to be set again in the object that is about to be replayed.
    const uint8_t* name = area + kContextNameAt;
    std::memcpy(area, &name, sizeof name);
}

void CopyMixing(uint8_t* to, const uint8_t* mixing) {
    // Null is not remembered: a command recorded without mixing hands 32 zero bytes to the
    // operation when it runs.
    if (mixing != nullptr)
        std::memcpy(to, mixing, 32);
    else
        std::memset(to, 0, 32);
}

// Opens the character that the commands after it work on, up to the next one of this class, so its
// position in the command list matters.
class CNewCharacterCallBack final : public Command<CNewCharacterCallBack> {
public:
    CNewCharacterCallBack(void* c, uint32_t f, int32_t s, GROutlineCallback cb, int32_t k)
        : context(c), flags(f), scale(s), callback(cb), code(k) {}
    int64_t Execute(CSurface* s) override {
        NewCharacter(s, context, flags, scale, callback, code);
        return 0;
    }
    int32_t GetCommandType() const override { return 2; }
    void* context;
    uint32_t flags;
    int32_t scale;
    GROutlineCallback callback;
    int32_t code;
};

// The ids are held by value, so noIds is what tells a null argument from 16 bytes that happen to
// be zero. SetFragment treats the two differently: null marks the fragment as skipped.
class CSetFragment final : public Command<CSetFragment> {
public:
    int64_t Execute(CSurface* s) override {
        SetFragment(s, noIds != 0 ? nullptr : ids, kind, width, angle, offset);
        return 0;
    }
    int32_t GetCommandType() const override { return 4; }
    uint8_t noIds = 0;
    uint8_t ids[16] = {};
    int32_t kind = 0;
    double width = 0, angle = 0, offset = 0;
};

class CFinishCharacter final : public Command<CFinishCharacter> {
public:
    CFinishCharacter(int32_t m, int32_t b, int32_t l, int32_t k)
        : mode(m), behind(b), layerKey(l), shadowKey(k) {}
    // Returns the plan index, which Replay discards; the plan itself stays with the surface until
    // it is closed.
    int64_t Execute(CSurface* s) override { return FinishCharacter(s, mode, behind, layerKey, shadowKey); }
    int32_t GetCommandType() const override { return 5; }
    int32_t mode, behind, layerKey, shadowKey;
};

class CSetRectangleForPainter final : public Command<CSetRectangleForPainter> {
public:
    int64_t Execute(CSurface* s) override {
        SetRectangleForPainter(s, slot, cx, cy, hw, hh, angle);
        return 0;
    }
    int32_t GetCommandType() const override { return 6; }
    int32_t slot = 0;
    double cx = 0, cy = 0, hw = 0, hh = 0, angle = 0;
};

class CSetNullColor final : public Command<CSetNullColor> {
public:
    explicit CSetNullColor(int32_t s) : slot(s) {}
    int64_t Execute(CSurface* s) override {
        SetNullColor(s, slot);
        return 0;
    }
    int32_t GetCommandType() const override { return 7; }
    int32_t slot;
};

// The records are held by value, with noRamp and noTexture standing for null arguments. Cloning
// copies the area along with the other fields, so a clone shares no context storage with its
// source.
class CSetClassicPainter final : public Command<CSetClassicPainter>, public CContextCommand {
public:
    int64_t Execute(CSurface* s) override {
        CColorApplicator* made = nullptr;
        // Done at each run, because the recorded value is the caller's pointer and a cloned value
        // may point into another command's area.
        if (noTexture == 0) texture.user = area; // zero-filled when no context was recorded
        SetClassicPainter(s, slot, noRamp != 0 ? nullptr : &ramp, noTexture != 0 ? nullptr : &texture, mixing,
                          &made);
        return 0;
    }
    int32_t GetCommandType() const override { return 8; }
    // True for every recorded texture, even one whose user pointer was null. Such a command still
    // gets its area linked, prepared and released in a replay.
    bool HasContext() const override { return noTexture == 0; }
    int32_t slot = 0;
    GRClassicRampRecord ramp;
    GRTextureRecord texture;
    uint8_t mixing[32] = {};
    uint8_t noRamp = 0, noTexture = 0;
};

class CSetColor final : public Command<CSetColor> {
public:
    CSetColor(int32_t s, uint32_t c) : slot(s), colour(c) {}
    int64_t Execute(CSurface* s) override {
        SetColor(s, slot, colour);
        return 0;
    }
    int32_t GetCommandType() const override { return 9; }
    int32_t slot;
    uint32_t colour;
};

class CSetSoftShadowColor final : public Command<CSetSoftShadowColor> {
public:
    int64_t Execute(CSurface* s) override {
        SetSoftShadowColor(s, slot, softness, colour, offsetX, offsetY, i1, i2);
        return 0;
    }
    int32_t GetCommandType() const override { return 10; }
    int32_t slot = 0;
    double softness = 0;
    uint32_t colour = 0;
    double offsetX = 0, offsetY = 0;
    int32_t i1 = 0, i2 = 0;
};

class CSetBevel final : public Command<CSetBevel>, public CContextCommand {
public:
    int64_t Execute(CSurface* s) override {
        // The recorded context pointer is only tested for null here; what the painter receives is
        // the command's own area, as linked and prepared by Replay.
        SetBevel(s, slot, &bevel, callback, mixing, context != nullptr ? area : nullptr);
        return 0;
    }
    int32_t GetCommandType() const override { return 12; }
    bool HasContext() const override { return context != nullptr; }
    int32_t slot = 0;
    GRBevelRecord bevel;
    GRTextureCallback callback = nullptr;
    uint8_t mixing[32] = {};
    const void* context = nullptr;
};

} // namespace

int64_t CSetFace::Execute(CSurface* s) {
    // SetFace rounds the origin in the record it is given, which here is the command's own. After
    // an edit the rounding is thus written back: an origin x of 10.03 is 10.0 once the command has
    // run.
    SetFace(s, &face);
    return 0;
}

int64_t CSetRamp::Execute(CSurface* s) {
    CColorApplicator* made = nullptr;
    // The operation writes the applicator it made through its last argument, so a place for it is
    // needed although a replay has no use for it.
    SetRamp(s, slot, &ramp, callback, mixing, context != nullptr ? area : nullptr, &made);
    return 0;
}

// The clamp keeps the copied context bytes within the first half of the 512-byte area: a size of
// 300 becomes 256, and -4 becomes 0.
CScript::CScript(const GRScriptRecord& record)
    : prepare(record.prepare), release(record.release),
      contextSize(record.contextSize < 0     ? 0
                  : record.contextSize > 256 ? 256
                                             : record.contextSize) {}

void CScript::Append(std::unique_ptr<CFunction> command) {
    // On a locked script the command is not stored and is destroyed when this function returns;
    // the caller gets no sign of it.
    if (locked == 0) commands.push_back(std::move(command));
}

void CScript::RecordNewCharacter(void* context, uint32_t flags, int32_t scale, GROutlineCallback callback,
                                 int32_t code) {
    Append(std::make_unique<CNewCharacterCallBack>(context, flags, scale, callback, code));
}

void CScript::RecordFace(const GRFaceRecord& face) {
    Append(std::make_unique<CSetFace>(face));
}

void CScript::RecordFragment(const uint8_t* ids, int32_t kind, double width, double angle, double offset) {
    auto c = std::make_unique<CSetFragment>();
    if (ids == nullptr)
        c->noIds = 1;
    else
        std::memcpy(c->ids, ids, 16);
    c->kind = kind;
    c->width = width;
    c->angle = angle;
    c->offset = offset;
    Append(std::move(c));
}

void CScript::RecordFinish(int32_t mode, int32_t behind, int32_t layerKey, int32_t shadowKey) {
    Append(std::make_unique<CFinishCharacter>(mode, behind, layerKey, shadowKey));
}

void CScript::RecordRectangle(int32_t slot, double cx, double cy, double hw, double hh, double angle) {
    auto c = std::make_unique<CSetRectangleForPainter>();
    c->slot = slot;
    c->cx = cx;
    c->cy = cy;
    c->hw = hw;
    c->hh = hh;
    c->angle = angle;
    Append(std::move(c));
}

void CScript::RecordNullColor(int32_t slot) {
    Append(std::make_unique<CSetNullColor>(slot));
}

void CScript::RecordClassicPainter(int32_t slot, const GRClassicRampRecord* ramp,
                                   const GRTextureRecord* texture, const uint8_t* mixing) {
    // Append would drop the command as well, but leaving here keeps a locked script from reading
    // the caller's context and name at all. The ramp and bevel recorders do the same.
    if (locked != 0) return;
    auto c = std::make_unique<CSetClassicPainter>();
    c->slot = slot;
    CopyMixing(c->mixing, mixing);
    if (ramp != nullptr)
        c->ramp = *ramp;
    else
        c->noRamp = 1;
    if (texture != nullptr) {
        c->texture = *texture;
        // Taken now, while the caller's context is readable. Pointers inside the copied bytes,
        // other than the name, still refer to the caller's data.
        CopyContext(c->area, texture->user, contextSize);
    } else {
        c->noTexture = 1;
    }
    Append(std::move(c));
}

void CScript::RecordColor(int32_t slot, uint32_t colour) {
    Append(std::make_unique<CSetColor>(slot, colour));
}

void CScript::RecordSoftShadow(int32_t slot, double softness, uint32_t colour, double offsetX, double offsetY,
                               int32_t i1, int32_t i2) {
    auto c = std::make_unique<CSetSoftShadowColor>();
    c->slot = slot;
    c->softness = softness;
    c->colour = colour;
    c->offsetX = offsetX;
    c->offsetY = offsetY;
    c->i1 = i1;
    c->i2 = i2;
    Append(std::move(c));
}

void CScript::RecordRamp(int32_t slot, const GRRampRecord& ramp, GRTextureCallback callback,
                         const uint8_t* mixing, void* context) {
    if (locked != 0) return;
    auto c = std::make_unique<CSetRamp>();
    c->slot = slot;
    c->ramp = ramp;
    c->callback = callback;
    CopyMixing(c->mixing, mixing);
    // Serves as the has-context flag only. The record behind it is copied into the area on the
    // next line and not read through this pointer afterwards.
    c->context = context;
    CopyContext(c->area, context, contextSize);
    Append(std::move(c));
}

void CScript::RecordBevel(int32_t slot, const GRBevelRecord& bevel, GRTextureCallback callback,
                          const uint8_t* mixing, void* context) {
    if (locked != 0) return;
    auto c = std::make_unique<CSetBevel>();
    c->slot = slot;
    c->bevel = bevel;
    c->callback = callback;
    CopyMixing(c->mixing, mixing);
    c->context = context;
    CopyContext(c->area, context, contextSize);
    Append(std::move(c));
}

std::unique_ptr<CScript> CScript::Copy() const {
    GRScriptRecord record{prepare, release, contextSize};
    auto copy = std::make_unique<CScript>(record);
    // Clones carry the edits made so far, with their shifts and areas, and later edits of one
    // script do not reach the other. They go straight into the list, not through Append. Locking
    // stops recording only: the copy can still be edited and replayed.
    for (const auto& command : commands) copy->commands.push_back(command->Clone());
    copy->locked = 1;
    return copy;
}

void CScript::Replay(const GRSurfaceRecord* record, int32_t argument) {
    replayArgument = argument == -1 ? 0 : argument;
    std::vector<CContextCommand*> prepared;
    // The shifts passed to prepare are those of the nearest face before the command in the list,
    // or 0 when no face comes first. With a face shifted by 12, a ramp and then an unshifted face
    // and a second ramp, the first ramp gets 12 and the second 0.
    int32_t xShift = 0, yShift = 0;
    for (const auto& command : commands) {
        if (auto* face = dynamic_cast<CSetFace*>(command.get())) {
            xShift = face->xShift;
            yShift = face->yShift;
            continue;
        }
        // CContextCommand is a separate base, unrelated to CFunction, so only a dynamic_cast can
        // cross over to it; commands without an area give null.
        auto* withContext = dynamic_cast<CContextCommand*>(command.get());
        if (withContext == nullptr || !withContext->HasContext()) continue;
        // Must come before prepare, which is handed the area and may follow its first word to the
        // name.
        LinkName(withContext->area);
        if (prepare != nullptr) prepare(withContext->area, xShift, yShift, replayArgument);
        prepared.push_back(withContext);
    }
    // The new surface has no script attached and executes by default, so running the commands
    // records nothing. Were this script attached to it, the loop would append to the list it is
    // iterating.
    if (CSurface* surface = CreateSurface(record)) {
        for (const auto& command : commands) static_cast<void>(command->Execute(surface));
        CloseSurface(surface);
    }
    // Plans are painted only in CloseSurface, so the painters may read their areas until then.
    // Release also runs when no surface was created, which gives each prepared area its matching
    // call.
    if (release != nullptr)
        for (CContextCommand* c : prepared) release(c->area);
}

void CScript::Edit(int32_t operation, double v) {
    // These pointers live for this call only and refer to commands the script owns. The edits
    // change those commands in place, so they add up over repeated calls and show in the next
    // replay.
    std::vector<CSetFace*> faces;
    std::vector<CSetRamp*> ramps;
    for (const auto& command : commands) {
        if (auto* face = dynamic_cast<CSetFace*>(command.get())) faces.push_back(face);
        if (auto* ramp = dynamic_cast<CSetRamp*>(command.get())) ramps.push_back(ramp);
    }
    switch (operation) {
    case 0: {
        // The step below divides by the number of faces less one, so a single face cannot be
        // spread.
        if (faces.size() < 2) return;
        // By origin x, ascending; equal origins keep their order (each step swaps neighbours only when
        // the left one is larger).
        for (size_t i = 1; i < faces.size(); ++i)
            for (size_t j = i; j > 0 && faces[j - 1]->face.originX > faces[j]->face.originX; --j)
                std::swap(faces[j - 1], faces[j]);
        // The leftmost face stays and the rightmost moves by the whole v: with v = 12 and four
        // faces, d is 4 and they move by 0, 4, 8 and 12. Only the local pointers were sorted, so
        // the commands keep their order in the script.
        const double d = v / double(faces.size() - 1);
        for (size_t j = 0; j < faces.size(); ++j) {
            faces[j]->face.originX += d * double(j);
            faces[j]->xShift = Trunc32(faces[j]->xShift + d * double(j));
        }
        return;
    }
    case 1:
        for (CSetRamp* r : ramps) r->ramp.shineWidth *= v;
        return;
    case 2:
        for (CSetRamp* r : ramps) r->ramp.shineAngle += v;
        return;
    case 3:
        for (CSetRamp* r : ramps) r->ramp.angle += v;
        return;
    case 4:
        for (CSetFace* f : faces) {
            f->face.originX += v;
            // The origin takes the exact v, while the shift is an integer truncated at each edit:
            // from 0, a move of 2.7 adds 2.7 to the origin and makes the shift 2.
            f->xShift = Trunc32(f->xShift + v);
        }
        return;
    case 5:
        for (CSetFace* f : faces) {
            f->face.originY += v;
            f->yShift = Trunc32(f->yShift + v);
        }
        return;
    default:
        return;
    }
}

} // namespace glyphs
