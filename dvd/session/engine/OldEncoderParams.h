// Brings the project-wide transcoding defaults of projects of version 8 and older to the current
// field types.
#pragma once

class DREditor;

// Re-reads every audio and video encoder field of the root's "TranscodeParams" through the older
// schema (where all are plain 32-bit numbers, two of them doubles) and writes it back through the
// current editors: a boolean becomes (number != 0), an enumeration or integer keeps the number, the
// older double "AudioSamplingRate" is truncated toward zero, "GOPTC" stays a double. Writes go through
// the field editors, so they are range-checked and logged for undo, and a default is not stored. A
// missing first static video item is appended (at "TIME" 0.0). A value the current editor refuses
// raises that editor's error; fields written before it keep their new values.
void ConvertOldEncoderParameters(DREditor& root);
