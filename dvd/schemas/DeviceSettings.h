// The audio and video device settings of the preferences ("AVSetup"): descriptors of their four
// node types, which give the subtree its child factory.
#pragma once

#include "dvd/tree/editors/SchemaEditor.h"

namespace GrenwickPrefs {

// "IOSetup": the child "AVSetup" of the preferences root. Its rows lead "AVSetupParams",
// "InputPatchParams" and "OutputPatchParams" to the three descriptors below, which have no tree
// keys. No editor class exists for these nodes and no prototype is ever registered, so the
// factory answers null for every path; the engine binds none of them to its key table.
extern const SchemaClass kIOSetupSchema;
// "AVSetupIOParams": the device parameters (child "AVSetupParams").
extern const SchemaClass kAVSetupIOParamsSchema;
// "IpPatchMapParams": the patch map of the input lines (child "InputPatchParams").
extern const SchemaClass kIpPatchMapParamsSchema;
// "OpPatchMapParams": the patch map of the output channels (child "OutputPatchParams").
extern const SchemaClass kOpPatchMapParamsSchema;

} // namespace GrenwickPrefs
