// The binary tree format of project, session and formatter files: writing a root over a byte stream
// (always Huffman-coded) and reading a plain or Huffman-coded file back into a tree.
#pragma once

#include <cstdint>
#include <iosfwd>

class AVTreeBase;
class rt_stream;

// Trees and arrays may stand inside one another at most this deep (the root counts as one level).
// The reader refuses deeper files, and the writer refuses deeper trees rather than write a file
// that cannot be read back.
inline constexpr uint32_t kMaxTreeBinaryNesting = 10000;

// Writes the root and everything below it to the stream (not owned): the header, the built-in code
// table, then the coded name definitions and node records; then flushes the coder and the stream.
// Static containers write only their slots that differ from their keys' defaults.
//
// The whole tree is checked before the first byte is written; a tree that cannot be stored raises
// KV_X ('DVer', -19013) and leaves the stream untouched: a node of storage class 0 or 1 (search
// keys), a tree holding two members whose names are equal without regard to letter case, nesting
// deeper than kMaxTreeBinaryNesting, a string, name or container of 4 GiB or more, or more than
// 0xFFFFFF distinct names. A stream error raises KV_X ('TMer', the stream's code; -1 for a write
// that takes fewer bytes than asked), possibly after part of the file was written.
void WriteAVTreeBinary(rt_stream& out, const AVTreeBase& root);

// The same into a standard narrow output stream, which should be in binary mode, from the position
// where it stands. A failing output stream raises KV_X ('TMer', -1).
void WriteAVTreeBinaryShared(std::ostream& out, const AVTreeBase& root);

// Reads one root from the stream (not owned), plain or Huffman-coded, and leaves the stream after
// the root's last record (a coded file is read ahead in whole words). Returns the new tree, with
// dynamic containers only and a count of 0: the caller takes it with a NodePtr. Returns null, with
// no exception, when the stream does not begin with a valid 8-byte header or the code table of a
// coded file cannot be read.
//
// Any other bytes give a tree or one of these errors, and nothing built is kept after an error:
// - KV_X ('TMer', -16072) when the records end early, ('TMer', the stream's code) on a read error,
//   ('TMer', -1) for a record of kinds 9 to 15 in a coded file (the coder cannot skip);
// - KV_X ('DVer', -19013) when the children of a tree or array do not fill exactly its size word,
//   when nesting passes kMaxTreeBinaryNesting, when a tree holds two members of equal name (letter
//   case aside), or when a name or string buffer cannot be allocated;
// - std::runtime_error "Code has an error state." when the code table is not a complete prefix code.
// Lengths read from the file are never trusted for allocation: names and strings are read in
// pieces, so memory grows only with the bytes the stream actually delivers.
[[nodiscard]] AVTreeBase* ReadAVTreeBinary(rt_stream& in);
