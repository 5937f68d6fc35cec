#pragma once

#include "jobs/HelixSdk.h"

#include <utility>

namespace vidmill {

// Holds one reference to an SDK object and releases it when it goes.
template <typename T>
class HxtPtr {
public:
    HxtPtr() = default;
    ~HxtPtr() { Reset(); }
    HxtPtr(const HxtPtr&) = delete;
    HxtPtr& operator=(const HxtPtr&) = delete;
    HxtPtr(HxtPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    HxtPtr& operator=(HxtPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }

    // Where an SDK operation writes a new reference; what was held is released first.
    T** Out() {
        Reset();
        return &object_;
    }
    void Reset() {
        if (T* object = std::exchange(object_, nullptr)) {
            object->Release();
        }
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace vidmill
