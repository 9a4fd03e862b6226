// The class Gildane exports for the framework's named custom data: a name and a value, both wide
// texts owned by the object.
#pragma once

#include <cstdint>

namespace Tondrel {

// Two fields in this order, no virtual operations: the layout is part of the module's interface.
// Both texts live in the plug-in's Memory Service, so objects are used only while it is set.
// Objects are not copied by construction (that would share the texts); assignment copies them.
class __attribute__((visibility("default"))) VCustomData {
public:
    // Both texts absent.
    VCustomData();
    // Frees both texts.
    ~VCustomData();
    VCustomData(const VCustomData&) = delete;
    // Frees this object's texts and gives it its own copies of other's (absent stays absent).
    VCustomData& operator=(const VCustomData& other);

    // Frees the previous text and keeps a copy of text (which must not be null; null is taken as
    // ""). When memory is short the text is absent afterwards.
    void SetName(const char16_t* text);
    void SetData(const char16_t* text);
    // The length in characters without the terminator into *length when given; the text with its
    // terminator into buffer (length + 1 characters) when given. An absent text reads as "".
    void GetName(char16_t* buffer, uint32_t* length) const;
    void GetData(char16_t* buffer, uint32_t* length) const;

private:
    char16_t* name_;
    char16_t* data_;
};

} // namespace Tondrel
