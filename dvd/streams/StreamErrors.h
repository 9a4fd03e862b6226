// Raising the stream and session message records of the media stream objects by code.
#pragma once

#include <cstdint>
#include <string>

// The 'DVer' stream/session message of that code (its default text); a code without a record
// raises ('DVer', code) without text.
[[noreturn]] void ThrowStreamMessage(int32_t code);
[[noreturn]] void ThrowStreamMessageWithContext(int32_t code, const std::string& context);
// The default text of the 'DVer' stream/session message of that code; empty when it has no record.
std::string StreamMessageText(int32_t code);

// Codes of the stream objects and sessions (domain 'DVer').
inline constexpr int32_t kStreamNotSupported = -19010;
// A file or stream type that an import does not take, or a media file without any stream.
inline constexpr int32_t kImportRefused = -19011;
inline constexpr int32_t kSessionFileError = -19013;
inline constexpr int32_t kSessionTooNew = -19015;
inline constexpr int32_t kStreamTypeInvalid = -19801;
inline constexpr int32_t kStreamDoesNotExist = -19803;
inline constexpr int32_t kSessionWrapperEmpty = -19811;
inline constexpr int32_t kSessionVersionInvalid = -19813;
inline constexpr int32_t kStreamEndReached = -19901;
inline constexpr int32_t kStreamNotEncoded = -19902;
inline constexpr int32_t kStreamNoLine21 = -19904;
inline constexpr int32_t kStreamFileNotLocated = -19911;
inline constexpr int32_t kStreamFileNotValidMPEG = -19921;
inline constexpr int32_t kStreamProxyUnsupported = -19915;
inline constexpr int32_t kStreamWrapperEmpty = -19926;
inline constexpr int32_t kStreamNotInitialized = -19930;
inline constexpr int32_t kSourceKindInvalid = -26003;
