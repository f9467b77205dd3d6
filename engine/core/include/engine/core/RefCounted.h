#pragma once
// Intrusive reference counting. An object starts with a count of 1 held by the autorelease
// pool (see create helpers): unless someone retains it (a parent, a running action, a Ref<T>)
// before the end of the frame, the pool's release deletes it. retain/release are main-thread
// only, like everything that touches nodes.
namespace eng {

class RefCounted {
  public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted();

    void retain();
    void release();
    // Hands the creation reference to the autorelease pool, which releases it at frame end.
    RefCounted* autorelease();
    int referenceCount() const { return refs_; }

  private:
    int refs_ = 1;
};

}  // namespace eng
