// What one effect's build of the framework does differently: one row per deliverable, handed to the
// framework by the deliverable's entry source before its effect is made, so that the framework's
// library is compiled once for every effect.
#pragma once

namespace audio {

struct FrameworkVariant {
    // The plug-in base's effect hooks createDsp, beforeProcess and afterProcess.
    bool effectHooks = false;
    // Parameter records with a host-visible name of their own.
    bool localizedNames = false;
    // The skin font value -11 selects font 10.
    bool fontCodeMinus11 = false;
    // The editor's skin-resource record of eight numbers.
    bool eightNumberSkinRecord = false;
    // The tooltip is redrawn on every parameter update.
    bool tooltipRedrawOnUpdate = false;
    // The range map's constructor that sets up its ranges at once.
    bool rangeConstructor = false;
    // Double-precision channel buffers.
    bool doubleChannelBuffers = false;
    // The earlier plug-in library (2003.3.3.0), fixed tooltip colours, no click note.
    bool earlyLibrary = false;
};

// The plain framework, as the noise-reduction effect carries it.
inline constexpr FrameworkVariant kPlainFramework{};

// Each deliverable's row; its entry source hands it to the framework.
inline constexpr FrameworkVariant kSolvaneFramework = kPlainFramework;
inline constexpr FrameworkVariant kTavrinFramework{.effectHooks = true,
                                                   .localizedNames = true,
                                                   .fontCodeMinus11 = true,
                                                   .eightNumberSkinRecord = true,
                                                   .tooltipRedrawOnUpdate = true,
                                                   .rangeConstructor = true};
inline constexpr FrameworkVariant kUmbrelFramework{.effectHooks = true,
                                                   .localizedNames = true,
                                                   .fontCodeMinus11 = true,
                                                   .eightNumberSkinRecord = true,
                                                   .tooltipRedrawOnUpdate = true};
inline constexpr FrameworkVariant kYarnelFramework{
    .effectHooks = true, .rangeConstructor = true, .doubleChannelBuffers = true};
inline constexpr FrameworkVariant kBrevaneFramework{.effectHooks = true, .rangeConstructor = true};
inline constexpr FrameworkVariant kClovaneFramework{.effectHooks = true, .earlyLibrary = true};

// The row the framework follows; the plain framework until a deliverable hands its own.
const FrameworkVariant& CurrentFrameworkVariant();
// Called by a deliverable's entry source before it makes its effect; the row must outlive the module.
void UseFrameworkVariant(const FrameworkVariant& variant);

} // namespace audio
