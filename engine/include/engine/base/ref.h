// Intrusive reference counting for engine objects.
//
// Every node, action and listener derives from RefCounted. Ownership is
// expressed with Ref<T> (retains for its lifetime); Weak<T> observes an object
// and reads null once the object is destroyed. Raw pointers never own.
// Objects start with a count of 0; the first Ref<T> takes them to 1, and the
// object is deleted when the last Ref<T> lets go.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void retain() { ++count_; }
    void release() {
        assert(count_ > 0);
        if (--count_ == 0) delete this;
    }
    int referenceCount() const { return count_; }

protected:
    virtual ~RefCounted() {
        if (alive_) *alive_ = false;
    }

private:
    template <class T>
    friend class Weak;
    const std::shared_ptr<bool>& aliveFlag() {
        if (!alive_) alive_ = std::make_shared<bool>(true);
        return alive_;
    }

    int count_ = 0;
    std::shared_ptr<bool> alive_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}
    ~Ref() { reset(); }

    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        T* p = p_;
        p_ = nullptr;
        if (p) p->release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// Observes without owning; get() is null once the object is gone.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* p) { assign(p); }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    Weak(const Ref<U>& r) {
        assign(r.get());
    }
    Weak& operator=(T* p) {
        assign(p);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    Weak& operator=(const Ref<U>& r) {
        assign(r.get());
        return *this;
    }

    T* get() const { return (alive_ && *alive_) ? p_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    Ref<T> lock() const { return Ref<T>(get()); }
    void reset() { assign(nullptr); }

private:
    void assign(T* p) {
        p_ = p;
        alive_ = p ? static_cast<RefCounted*>(p)->aliveFlag() : nullptr;
    }
    T* p_ = nullptr;
    std::shared_ptr<bool> alive_;
};

}  // namespace engine
