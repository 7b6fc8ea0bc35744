#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Base of everything that lives in a scene (game objects and their components). Each object
// owns a slot in the object registry; safe references (Ref<T>) name that slot together with a
// generation, so they read as none once the object is destroyed, even if the slot is reused.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the whole run; never reused.
    std::uint64_t GetInstanceId() const { return _instanceId; }
    // Slot in the registry; used by Ref<T>.
    std::uint32_t RegistrySlot() const { return _slot; }
    std::uint32_t RegistryGeneration() const;
    // True once Destroy was requested; references read as none from that moment.
    bool IsDestroyRequested() const { return _destroyRequested; }

protected:
    friend class World;
    void MarkDestroyRequested();

private:
    std::uint64_t _instanceId;
    std::uint32_t _slot;
    bool _destroyRequested = false;
};

// Slot table behind safe references. Single-threaded like the rest of the engine.
class ObjectRegistry {
public:
    static std::uint32_t Add(Object* object);
    static void Remove(std::uint32_t slot);
    // Marks the slot dead without freeing it: references read none, the object stays valid
    // until it is really destroyed at the end of the frame.
    static void Invalidate(std::uint32_t slot);
    static Object* Resolve(std::uint32_t slot, std::uint32_t generation);
    static std::uint32_t Generation(std::uint32_t slot);
    static std::size_t LiveCount();
};

// Untyped part of a safe reference; the field visitor and the scene loader work with it.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* object) { Set(object); }

    Object* GetObject() const {
        return _generation == 0 ? nullptr : ObjectRegistry::Resolve(_slot, _generation);
    }
    void Set(const Object* object);
    void Reset() { _slot = 0; _generation = 0; }
    // True when the reference was never set (as opposed to set to an object now destroyed).
    bool IsUnset() const { return _generation == 0; }

    friend bool operator==(const RefBase& a, const RefBase& b) {
        return a.GetObject() == b.GetObject();
    }

private:
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

// A reference to a scene object or component that reads as none once its target is destroyed.
// Components hold these across frames instead of raw pointers.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* object) : RefBase(AsObject(object)) {}

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return GetObject() != nullptr; }
    bool IsNone() const { return GetObject() == nullptr; }

    Ref& operator=(const T* object) {
        Set(AsObject(object));
        return *this;
    }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    static const Object* AsObject(const T* object) { return object; }
};

}  // namespace engine
