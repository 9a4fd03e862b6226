// A holder of one reference to a framework object, released when the holder goes, so that every
// object taken on a chain of calls is released on every path.
#pragma once

namespace sarnel {

template <typename T> class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Held(Held&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Held& operator=(Held&&) = delete;
    ~Held() {
        if (object_ != nullptr) object_->Release();
    }
    // Where a call stores the object (the holder must be empty).
    T** Out() { return &object_; }
    // The same, for calls that store through a void**.
    void** OutVoid() { return reinterpret_cast<void**>(&object_); }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

} // namespace sarnel
