// Key definitions of tape lists: tapes, chapter-mark names and times.
#pragma once

#include "dvd/vocabulary/KeyGroup.h"

// "TapeList": the tapes a recording was captured from (Stream::TapeListEditorBase).
namespace Stream::TapeListKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey Tapes;
extern const AVTreeKey TCFormat;
extern NameRecord TapesElement; // "Tape"
extern const KeyGroup kGroup;
} // namespace Stream::TapeListKeys

// "Tape": one tape with its time codes and chapter marks (Stream::TapeEditorBase).
namespace Stream::TapeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey CPLst;
extern const AVTreeKey CPNames;
extern const AVTreeKey CPTimes;
extern const AVTreeKey TapeEnd;
extern const AVTreeKey TapeName;
extern const AVTreeKey TapeStart;
extern NameRecord CPNamesElement; // "CPName"
extern NameRecord CPTimesElement; // "CPTime"
extern const KeyGroup kGroup;
} // namespace Stream::TapeKeys

// "CPName": the name of a chapter mark of a tape (no schema class).
namespace Stream::CPNameKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ChapterName;
extern const KeyGroup kGroup;
} // namespace Stream::CPNameKeys

// "CPTime": the time code of a chapter mark of a tape (no schema class).
namespace Stream::CPTimeKeys {
extern PrototypeSlot kPrototype;
extern NameRecord kNodeName;
extern const AVTreeKey ChapterTime;
extern const KeyGroup kGroup;
} // namespace Stream::CPTimeKeys
