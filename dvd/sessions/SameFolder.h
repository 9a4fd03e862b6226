// The project copy's test of whether two files lie in one folder.
#pragma once

class FileSpec;

// True when the parent-folder paths of the two specifications are equal as texts, byte for byte
// (no case folding, no resolution of links). The file-layer errors of reading the paths pass on.
bool IsSameFolder(const FileSpec& a, const FileSpec& b);
