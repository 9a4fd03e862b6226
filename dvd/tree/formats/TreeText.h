// The tree text format of preference and settings files: reading a tree and writing a root.
// The writers of single nodes are the nodes' own WriteText and AVTreeRef::WriteNamed (dvd/tree/AVTree.h).
#pragma once

#include <cstdint>
#include <iosfwd>

class AVTreeBase;

// Containers ("{" or "[") may be open inside one another at most this deep; deeper text is refused.
inline constexpr uint32_t kMaxTreeTextNesting = 10000;

// Parses one node, the root, from the stream, reading it one character at a time; text after the root
// is not read (the stream stands just after it). Returns the new root with a count of 0: the caller
// takes it with a NodePtr. Any bytes give a tree or an error: malformed text raises std::runtime_error
// "Error parsing AVTree: line <n>; <message>" (lines counted from 0; messages "unexpected EOF", "bad
// token", "identifier required", "equals sign required", "comma expected", "nesting too deep") or
// "Urecognized node at line <n>", and a tree member named twice raises the tree's already-exists error.
// Nothing built is kept after an error. The stream's eofbit is set when the parser met the end.
[[nodiscard]] AVTreeBase* ParseAVTreeText(std::istream& in);

// Writes a root: its name line ("name = " when named) and its value at indentation 0, lines ending in
// a line feed but the last. Nothing is written when the stream is not good; stream failures are left
// in the stream's state.
std::ostream& operator<<(std::ostream& out, const AVTreeBase& root);
