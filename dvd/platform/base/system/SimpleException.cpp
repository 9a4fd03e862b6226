// The encoder's exception with message, source file and line.
#include "dvd/platform/base/system/SimpleException.h"

simple_exception::simple_exception(const char* message, const char* sourceFile, int32_t line)
    : message_(message != nullptr ? message : ""), file_(sourceFile != nullptr ? sourceFile : ""),
      line_(line) {}

simple_exception::~simple_exception() = default;

const char* simple_exception::what() const noexcept {
    return message_.c_str();
}

const char* simple_exception::GetFile() const {
    return file_.c_str();
}

int32_t simple_exception::GetLine() const {
    return line_;
}
