// The audio and video device settings of the preferences: descriptors of the "AVSetup" subtree.
#include "dvd/schemas/DeviceSettings.h"

#include <iterator>

#include "dvd/vocabulary/AVSetupKeys.h"

// clang-format off
namespace GrenwickPrefs {

namespace {

constinit const SchemaChild kIOSetupChildren[] = {
    {&IOSetupKeys::AVSetupParams, SchemaChildKind::Tree, &kAVSetupIOParamsSchema, nullptr},
    {&IOSetupKeys::InputPatchParams, SchemaChildKind::Tree, &kIpPatchMapParamsSchema, nullptr},
    {&IOSetupKeys::OutputPatchParams, SchemaChildKind::Tree, &kOpPatchMapParamsSchema, nullptr},
};

} // namespace

constinit const SchemaClass kIOSetupSchema{"GrenwickPrefs::IOSetup", &IOSetupKeys::kGroup,
    std::begin(kIOSetupChildren), std::end(kIOSetupChildren)};
constinit const SchemaClass kAVSetupIOParamsSchema{"GrenwickPrefs::AVSetupIOParams", &AVSetupIOParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kIpPatchMapParamsSchema{"GrenwickPrefs::IpPatchMapParams", &IpPatchMapParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass kOpPatchMapParamsSchema{"GrenwickPrefs::OpPatchMapParams", &OpPatchMapParamsKeys::kGroup, nullptr, nullptr};

} // namespace GrenwickPrefs
// clang-format on
