// Timecode texts in the engine's timecode modes (TCMode) converted to seconds, and the timecode side-file
// header of audio streams.
#pragma once

#include <cstdint>
#include <string_view>

// A timecode format. Modes used by the engine's streams:
//   1 decimal seconds; 2 "30 NDF"; 3 "29.97 DF" (h;m;s;f drop frame); 4 and 24 h:m:s:f at 75
//   frames per second; 5 film (24); 6 "PAL" (25); 7 audio samples at 48000/1.001 per second,
//   "n" with an optional "s" or "S" suffix; 8 to 15, 21, 22 feet and frames; 19 "29.97 NDF";
//   20 "30 DF". Modes 0 and 23 stand for "the global mode" and are read as 19 with a warning.
using TCMode = int32_t;

inline constexpr TCMode kTCModeDecimalSeconds = 1;
inline constexpr TCMode kTCMode30NDF = 2;
inline constexpr TCMode kTCMode2997DF = 3;
inline constexpr TCMode kTCModePAL = 6;
inline constexpr TCMode kTCModeSamples = 7;
inline constexpr TCMode kTCMode2997NDF = 19;
inline constexpr TCMode kTCMode30DF = 20;

// Result codes of the conversions.
inline constexpr int32_t kTimecodeBadModeOrRange =
    -1; // unsupported mode, result outside 0..90000 s, unknown header
inline constexpr int32_t kTimecodeNotHmsfMode = -4800; // the mode has no hours-minutes-seconds-frames form
inline constexpr int32_t kTimecodeDroppedLabel =
    -4801; // frame 0 or 1 of a second that drop-frame counting skips
inline constexpr int32_t kTimecodeFrameTooHigh = -4802; // frame number above the mode's highest
inline constexpr int32_t kTimecodeNoText = -4803;
inline constexpr int32_t kTimecodeSyntax =
    -4804; // separators out of order or number, too many fields, too long
inline constexpr int32_t kTimecodeNegativeField = -4805;

// Longest timecode text TCString2Seconds takes, in bytes; a longer one fails with kTimecodeSyntax.
inline constexpr size_t kMaxTimecodeText = 255;

// Converts a timecode text (8-bit, zero-terminated; at most kMaxTimecodeText bytes are looked at
// before it is refused) in the given mode to seconds, rounded to whole frames (of 25 per second in
// mode 6, 29.97 otherwise), plus half a frame when the text holds a "*" (the second field of a
// frame; the text's last character is then dropped). A leading "-" negates the result. In mode 3
// every ":" is read as ";", in every other mode every ";" as ":".
// On failure "TCString2Seconds: TC <text>" goes to the debug output; then, without an ok flag,
// KV_X ('DVer', the failure code, "TCString2Seconds:Error performing conversion") is thrown; with
// one, *ok becomes false and the result is made from the value the conversion left (0 when none;
// the clamped frame for kTimecodeDroppedLabel and kTimecodeFrameTooHigh). *ok is true on success.
// Answers seconds.
double* TCString2Seconds(double* seconds, const char* text, TCMode mode, bool* ok);

// Reads a timecode side file: a first line "PAL", "30 DF", "30 NDF", "29.97 DF" or "29.97 NDF"
// (modes 6, 20, 2, 3, 19), ended by a line feed or carriage return, then a timecode text in that
// mode. The text ends at its first zero byte or at the end of the view, whichever comes first.
// *mode becomes 0, then the header's mode; *seconds the unrounded conversion of the rest (no
// separator exchange, sign or range check). Answers 0, kTimecodeBadModeOrRange when there is no
// line end or the first line is none of the five, or the conversion's failure code.
int32_t ParseTimecodeHeader(std::string_view text, double* seconds, TCMode* mode);
