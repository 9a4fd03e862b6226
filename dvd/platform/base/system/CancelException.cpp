// The exception that unwinds an operation the user cancelled.
#include "dvd/platform/base/system/CancelException.h"

CancelException::~CancelException() = default;

const char* CancelException::what() const noexcept {
    return "Operation cancelled by user";
}
