// Check of an MPEG video elementary stream for a sequence header before every group of pictures.
#pragma once

#include <cstdint>

class rt_stream;

// How far after the first GOP header (bytes) the walk looks for the next sequence or GOP header.
inline constexpr uint64_t kSequenceHeaderWindow = 1715000;

// Walks the start codes of the stream (not owned; read from its read position) from its first group
// of pictures: false when the next GOP header comes before any sequence header, true when a sequence
// header comes first, when there is no GOP at all, or when neither comes within kSequenceHeaderWindow
// bytes of the first GOP. Only that window is read. Throws KV_X 'DVer' -19021 when the stream cannot
// be read.
bool HasSequenceHeaderBeforeGOPs(rt_stream& stream);
