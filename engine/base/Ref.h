#pragma once

namespace engine {

// Intrusive reference count shared by every engine object. An object starts
// with one reference owned by whoever made it; `autorelease` hands that
// reference to the current pool, which drops it at the end of the frame.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();

    unsigned referenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;

private:
    unsigned m_referenceCount = 1;
};

// Keeps one reference on `object` (which may be null) and drops the one held
// before. The usual way to store a retained member: `assignRetained(m_texture, texture);`
template <typename T>
void assignRetained(T*& slot, T* object)
{
    if (slot == object)
        return;
    if (object)
        object->retain();
    if (slot)
        slot->release();
    slot = object;
}

} // namespace engine
