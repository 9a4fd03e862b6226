// The sets and maps of session-file reference texts that program chains, tracks and segments collect
// and remap.
#pragma once

#include <map>
#include <set>
#include <string>

// Session-file reference texts, in byte-wise order.
using SFReferenceSet = std::set<std::string>;
// Old session-file reference text to its replacement, keys in byte-wise order.
using SFReferenceMap = std::map<std::string, std::string>;
