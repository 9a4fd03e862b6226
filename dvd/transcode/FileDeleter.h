// A scoped object that deletes a file when it dies.
#pragma once

#include <string>

class FileDeleter {
public:
    explicit FileDeleter(std::string path) : path_(std::move(path)) {}
    FileDeleter(const FileDeleter&) = delete;
    FileDeleter& operator=(const FileDeleter&) = delete;
    // Deletes the file at the engine path when the path is not empty; every error is swallowed.
    virtual ~FileDeleter();

private:
    std::string path_;
};
