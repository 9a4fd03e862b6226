// Schema descriptors of a stream file's alternate versions: "Alternates" and its "alt" elements.
#pragma once

#include "dvd/tree/editors/SchemaEditor.h"

namespace Stream {

// "Alternates" (the child of a stream file): the array "AlternatesArray" of "alt" elements. A
// descriptor without an editor class; no prototype is registered for it nor for its array, so
// its factory answers null for its own path and for "AlternatesArray" alone.
struct AlternatesSchema {
    static const SchemaClass kSchema;
};

// "alt": one alternate version: its file ("AlternateFile", a file reference), the audio and video
// encoder parameters it was made with ("AudioEncodeParams", "MPEGEncodeParams"), the time range it
// covers ("StartTime", "EndTime", seconds), "Generation" and "ModDate". No editor class and no
// prototype: paths below it reach the file-reference and encoder-parameter classes.
struct altSchema {
    static const SchemaClass kSchema;
};

} // namespace Stream
