// Tags: the handles on chunk-file nodes through which readers and writers get and set named values.
#pragma once

#include <cstdint>
#include <memory>

namespace panzoom {

class CFxNode;

// What callers hold: named strings, 32-bit integers, doubles and binary blocks, and child tags.
// Setters overwrite a value of the same type and answer non-zero on success.
class IFxTag {
public:
    virtual ~IFxTag() = default;
    // Size of the named value, 0 when missing.
    virtual uint32_t GetSize(const char* name) = 0;
    // The child tag of that name, made when missing; null when it cannot be.
    virtual std::unique_ptr<IFxTag> OpenTag(const char* name) = 0;
    // The bytes delivered (a longer text cut to bufferSize - 1 and terminated), else the fallback
    // copied and its length, else 0.
    virtual uint32_t GetString(const char* name, char* buffer, uint32_t bufferSize, const char* fallback) = 0;
    virtual int SetString(const char* name, const char* text) = 0;
    virtual int32_t GetInt(const char* name, int32_t fallback) = 0;
    virtual int SetInt(const char* name, int32_t value) = 0;
    virtual double GetDouble(const char* name, double fallback) = 0;
    virtual int SetDouble(const char* name, double value) = 0;
    // Non-zero only when exactly length bytes of a binary value were delivered.
    virtual int GetBinary(const char* name, void* buffer, uint32_t length) = 0;
    virtual int SetBinary(const char* name, const void* data, uint32_t length) = 0;
};

class CFxTag final : public IFxTag {
public:
    // Takes over one reference of node (which may be null: every read then gives its fallback).
    explicit CFxTag(CFxNode* node) : node_(node) {}
    CFxTag(const CFxTag&) = delete;
    CFxTag& operator=(const CFxTag&) = delete;
    // Releases the node.
    ~CFxTag() override;

    uint32_t GetSize(const char* name) override;
    std::unique_ptr<IFxTag> OpenTag(const char* name) override;
    uint32_t GetString(const char* name, char* buffer, uint32_t bufferSize, const char* fallback) override;
    int SetString(const char* name, const char* text) override;
    int32_t GetInt(const char* name, int32_t fallback) override;
    int SetInt(const char* name, int32_t value) override;
    double GetDouble(const char* name, double fallback) override;
    int SetDouble(const char* name, double value) override;
    int GetBinary(const char* name, void* buffer, uint32_t length) override;
    int SetBinary(const char* name, const void* data, uint32_t length) override;

    CFxNode* Node() const { return node_; }

private:
    int32_t Find(const char* name) const;

    CFxNode* node_;
};

} // namespace panzoom
