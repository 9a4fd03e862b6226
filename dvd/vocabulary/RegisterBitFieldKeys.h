// Key definitions of the command-editor settings and general-register bit fields, and their message.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

class TesmarMessage;

// "CMD": the command-editor settings (DravelCore::CMDEditorBase).
namespace DravelCore::CMDKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey GPRMBitFields;
extern const AVTreeKey gprmNames;
extern NameRecord GPRMBitFieldsElement; // "bf"
extern const KeyGroup kGroup;
} // namespace DravelCore::CMDKeys

// "GPRMBitField": a named bit field of a general parameter register (DravelCore::GPRMBitFieldEditorBase).
namespace DravelCore::GPRMBitFieldKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey BitOffset;
extern const AVTreeKey GPRM;
extern const AVTreeKey MaxValue;
extern const KeyGroup kGroup;
} // namespace DravelCore::GPRMBitFieldKeys

namespace DravelCore {
// 'DVer' -54000 "Illegal GPRM Index": part of the domain's messages; nothing raises it.
extern const TesmarMessage kIllegalGPRMIndex;
} // namespace DravelCore
