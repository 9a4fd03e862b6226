// The project copy's test of whether two files lie in one folder.
#include "dvd/sessions/SameFolder.h"

#include "dvd/files/FileSpec.h"

bool IsSameFolder(const FileSpec& a, const FileSpec& b) {
    return a.GetParentPath() == b.GetParentPath();
}
