// Key definitions of the DVD text data units and their text items.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "TextData": one language unit of text data (DravelCore::TextDataEditorBase).
namespace DravelCore::TextDataKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CHRS;
extern const AVTreeKey TXTDT_LCD;
extern const AVTreeKey TXTDT_LU_SRP;
extern NameRecord TXTDT_LU_SRPElement; // "srp"
extern const KeyGroup kGroup;
} // namespace DravelCore::TextDataKeys

// "TextDataSRP": one text item of a text data unit (DravelCore::TextDataSRPEditorBase).
namespace DravelCore::TextDataSRPKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ByteText;
extern const AVTreeKey IDCD;
extern const AVTreeKey text;
extern const KeyGroup kGroup;
} // namespace DravelCore::TextDataSRPKeys
