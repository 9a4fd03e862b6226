// The exception that unwinds an operation the user cancelled.
#pragma once

#include <exception>

// Thrown by status adapters when the user asked to stop; status reports made with deferred cancel
// on swallow it (TesmarStatus). The message is a text the exception does not own (null when the
// thrower gave none); copies share it.
class CancelException : public std::exception {
public:
    explicit CancelException(const char* message = nullptr) noexcept : message_(message) {}
    CancelException(const CancelException& other) noexcept = default;
    CancelException& operator=(const CancelException& other) noexcept = default;
    ~CancelException() override;

    // "Operation cancelled by user".
    const char* what() const noexcept override;
    const char* GetMessage() const noexcept { return message_; }

private:
    const char* message_;
};
