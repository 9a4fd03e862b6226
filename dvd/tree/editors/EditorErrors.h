// The errors the editors raise for misuse: an editor without a node, and a name missing from an array.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Use of an editor that has no node (never bound, or its node died), or of a node of the wrong
// kind. The message is "Use of invalid editor : " followed by the text given (a class name or a
// fixed text such as "Using an array as a tree.").
class BadEditorExcept : public std::runtime_error {
public:
    explicit BadEditorExcept(std::string_view text);
};

// A name looked up in an array editor is not there. The message is "Item " followed by the name
// and " not found in array.".
class NamedItemNotFound : public std::runtime_error {
public:
    explicit NamedItemNotFound(std::string_view name);
};
