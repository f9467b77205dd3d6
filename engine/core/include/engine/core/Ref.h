/*
 * Counts change only in the constructors and the destructor; assignment and reset merely swap
 * pointers with a temporary that then dies.
 */
#pragma once
// A strong handle to an intrusively counted object: retains on copy, releases on destruction.
#include <cstddef>
#include <utility>

namespace eng {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Adds its own count instead of adopting the creation one, so a fresh object goes from 1 to 2.
    Ref(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& o) : Ref(o.get()) {}
    ~Ref() {
        if (p_) p_->release();
    }
    // The by-value `o` carries the old pointer away and releases it last, so self-assignment
    // cannot drop the count to zero.
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const Ref& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { *this = Ref(); }

  private:
    T* p_ = nullptr;
};

}  // namespace eng
