// A scoped object that deletes a file when it dies.
#include "dvd/transcode/FileDeleter.h"

#include "dvd/files/FileSpec.h"

FileDeleter::~FileDeleter() {
    if (path_.empty()) return;
    try {
        (void)FileSpec(path_).Remove();
    } catch (...) {
    }
}
