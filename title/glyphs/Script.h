// Character scripts: the recorded exports of a surface kept as commands (copies of their arguments),
// which can be edited, copied and replayed into another pixel block. A script is an in-process object,
// owned by the caller, used by one thread at a time; closing its surface locks it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "title/glyphs/GlyphRecords.h"

namespace glyphs {

class CSurface;

// The 512-byte context area of a command: the first context-size bytes of the caller's texture context
// record, and from byte 256 the NUL-terminated name its first word points to.
inline constexpr size_t kContextAreaBytes = 512;
inline constexpr size_t kContextNameAt = 256;

// One recorded export.
class CFunction {
public:
    virtual ~CFunction() = default;
    // Runs the export on the surface; its result (0 for exports without one).
    virtual int64_t Execute(CSurface* surface) = 0;
    virtual int32_t GetCommandType() const = 0;
    virtual std::unique_ptr<CFunction> Clone() const = 0;
};

// The commands clone themselves as their own class.
template <typename T> class Command : public CFunction {
public:
    std::unique_ptr<CFunction> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

// A face: its record as recorded (edits move its origin), and the shifts the edits add up, which the
// prepare callback receives.
class CSetFace final : public Command<CSetFace> {
public:
    explicit CSetFace(const GRFaceRecord& f) : face(f) {}
    int64_t Execute(CSurface* s) override;
    int32_t GetCommandType() const override { return 3; }
    GRFaceRecord face;
    int32_t xShift = 0, yShift = 0;
};

// The commands whose painters read a texture context: the context area and whether it holds one.
class CContextCommand {
public:
    virtual ~CContextCommand() = default;
    virtual bool HasContext() const = 0;
    uint8_t area[kContextAreaBytes] = {};
};

// A ramp painter with its record (edits change the shine and the ramp angle) and context area.
class CSetRamp final : public Command<CSetRamp>, public CContextCommand {
public:
    int64_t Execute(CSurface* s) override;
    int32_t GetCommandType() const override { return 11; }
    bool HasContext() const override { return context != nullptr; }
    int32_t slot = 0;
    GRRampRecord ramp;
    GRTextureCallback callback = nullptr;
    uint8_t mixing[32] = {};
    const void* context = nullptr; // as given: a has-context flag
};

class CScript {
public:
    explicit CScript(const GRScriptRecord& record);

    // The recorders, called by the exports with their arguments; nothing while locked.
    void RecordNewCharacter(void* context, uint32_t flags, int32_t scale, GROutlineCallback callback,
                            int32_t code);
    void RecordFace(const GRFaceRecord& face);
    void RecordFragment(const uint8_t* ids, int32_t kind, double width, double angle, double offset);
    void RecordFinish(int32_t mode, int32_t behind, int32_t layerKey, int32_t shadowKey);
    void RecordRectangle(int32_t slot, double cx, double cy, double hw, double hh, double angle);
    void RecordNullColor(int32_t slot);
    void RecordClassicPainter(int32_t slot, const GRClassicRampRecord* ramp, const GRTextureRecord* texture,
                              const uint8_t* mixing);
    void RecordColor(int32_t slot, uint32_t colour);
    void RecordSoftShadow(int32_t slot, double softness, uint32_t colour, double offsetX, double offsetY,
                          int32_t i1, int32_t i2);
    void RecordRamp(int32_t slot, const GRRampRecord& ramp, GRTextureCallback callback, const uint8_t* mixing,
                    void* context);
    void RecordBevel(int32_t slot, const GRBevelRecord& bevel, GRTextureCallback callback,
                     const uint8_t* mixing, void* context);
    void Lock() { locked = 1; }

    // A locked script with a clone of every command.
    std::unique_ptr<CScript> Copy() const;
    // Replays into a new surface over the record's pixels (the argument −1 counts as 0), with the
    // prepare callback before and the release callback after, for every command with a context.
    void Replay(const GRSurfaceRecord* record, int32_t argument);
    // Edits the commands: 0 spread the faces by v, 1 shine width × v, 2 shine angle + v, 3 ramp angle + v
    // of every ramp, 4 and 5 move every face by v along x or y; other codes nothing.
    void Edit(int32_t operation, double v);

    std::vector<std::unique_ptr<CFunction>> commands;
    uint8_t locked = 0;
    GRScriptPrepare prepare = nullptr;
    GRScriptRelease release = nullptr;
    int32_t contextSize = 0; // 0..256
    int32_t replayArgument = 0;

private:
    void Append(std::unique_ptr<CFunction> command);
};

} // namespace glyphs
