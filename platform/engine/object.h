#pragma once
// Base of scene objects and components: a name, an id, and a life token that
// weak references watch, so a stale reference reads as null instead of
// dangling.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Object {
public:
    explicit Object(std::string name = {});
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t InstanceId() const { return id_; }

    // Watched by WeakRef; expires when the object is destroyed.
    std::weak_ptr<void> LifeToken() const { return life_; }

private:
    std::string name_;
    std::uint64_t id_;
    std::shared_ptr<void> life_;
};

// A non-owning reference that reads null once its object is gone.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) {  // NOLINT: implicit on purpose, like a pointer
        if (object != nullptr) {
            ptr_ = object;
            token_ = object->LifeToken();
        }
    }
    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const WeakRef& o) const { return Get() == o.Get(); }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};

}  // namespace platform
