// Key definitions of the DVD-Audio still-video set: palette, still-video units, pictures and streams.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "ASVS": the audio still video set (DravelCore::ASVSEditorBase).
namespace DravelCore::ASVSKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ASVOBS_SP_PLT;
extern const AVTreeKey ASVU;
extern const AVTreeKey copyrights;
extern const AVTreeKey css;
extern const AVTreeKey isCopyrighted;
extern NameRecord ASVOBS_SP_PLTElement; // "plt"
extern NameRecord ASVUElement;          // "asvu"
extern const KeyGroup kGroup;
} // namespace DravelCore::ASVSKeys

// "SPPaletteEntry": one colour of the set's subpicture palette (DravelCore::SPPaletteEntryEditorBase).
namespace DravelCore::SPPaletteEntryKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Cb;
extern const AVTreeKey Cr;
extern const AVTreeKey Luminance;
extern const KeyGroup kGroup;
} // namespace DravelCore::SPPaletteEntryKeys

// "ASVU": a still-video unit (DravelCore::ASVUEditorBase).
namespace DravelCore::ASVUKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ASV;
extern const AVTreeKey displayMode;
extern NameRecord ASVElement; // "asv"
extern const KeyGroup kGroup;
} // namespace DravelCore::ASVUKeys

// "ASV": one still picture with its buttons and streams (DravelCore::ASVEditorBase).
namespace DravelCore::ASVKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ButtonEvent;
extern const AVTreeKey stream;
extern NameRecord ButtonEventElement; // "btn"
extern NameRecord streamElement;      // "asvsm"
extern const KeyGroup kGroup;
} // namespace DravelCore::ASVKeys

// "ASVStream": a stream of a still picture (DravelCore::ASVStreamEditorBase).
namespace DravelCore::ASVStreamKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey decodeType;
extern const AVTreeKey sfReference;
extern const AVTreeKey streamFilePath;
extern const AVTreeKey streamID;
extern const KeyGroup kGroup;
} // namespace DravelCore::ASVStreamKeys
