// Bounded name copies into callers' buffers and the layer's ANSI code-page conversion (private to the layer).
#pragma once

#include <cstdint>
#include <string>

// Copies at most capacity - 1 characters of the text (up to its first zero) and zero-fills the
// buffer up to and including position capacity - 1. Nothing for a null buffer or capacity 0.
void FsCopyName(char* buffer, uint32_t capacity, const std::string& text);
void FsCopyName(char16_t* buffer, uint32_t capacity, const std::u16string& text);

// An 8-bit text of the ANSI code page as 16-bit text (the platform's conversion, and its
// byte-by-byte fall-back when that fails); empty when both fail.
std::u16string FsAnsiToWide(const char* text);
