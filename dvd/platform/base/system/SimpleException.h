// The exception the built-in MPEG video encoder raises, carrying its source location.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class simple_exception : public std::exception {
public:
    // Null texts are taken as empty.
    simple_exception(const char* message, const char* sourceFile, int32_t line);
    simple_exception(const simple_exception& other) = default;
    simple_exception& operator=(const simple_exception& other) = default;
    ~simple_exception() override;

    // The message.
    const char* what() const noexcept override;
    virtual const char* GetFile() const;
    virtual int32_t GetLine() const;

private:
    std::string message_;
    std::string file_;
    int32_t line_;
};
