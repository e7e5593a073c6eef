#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Holds the references handed over by `Ref::autorelease` until the director
// drains it once per frame. Only the engine thread uses it.
class AutoreleasePool {
public:
    static AutoreleasePool& current();

    void add(Ref* object);
    // Releases every object added so far, including any that a release adds
    // while draining (a destructor that autoreleases).
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

} // namespace engine
