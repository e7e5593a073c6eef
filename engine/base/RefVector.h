#pragma once

#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace engine {

// A vector of Ref-derived pointers that holds one reference on each element
// for as long as the element is in it. Copies retain again; moves hand the
// references over. Elements are never null.
template <typename T>
class RefVector {
public:
    using const_iterator = typename std::vector<T*>::const_iterator;

    RefVector() = default;
    RefVector(std::initializer_list<T*> objects)
    {
        for (T* object : objects)
            pushBack(object);
    }
    RefVector(const RefVector& other)
        : m_objects(other.m_objects)
    {
        retainAll();
    }
    RefVector(RefVector&& other) noexcept
        : m_objects(std::move(other.m_objects))
    {
        other.m_objects.clear();
    }
    RefVector& operator=(const RefVector& other)
    {
        if (this != &other) {
            RefVector copy(other);
            swap(copy);
        }
        return *this;
    }
    RefVector& operator=(RefVector&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_objects.swap(other.m_objects);
        }
        return *this;
    }
    ~RefVector() { clear(); }

    size_t size() const { return m_objects.size(); }
    bool empty() const { return m_objects.empty(); }
    void reserve(size_t count) { m_objects.reserve(count); }

    T* at(size_t index) const
    {
        assert(index < m_objects.size());
        return m_objects[index];
    }
    T* operator[](size_t index) const { return at(index); }
    T* front() const { return at(0); }
    T* back() const { return at(m_objects.size() - 1); }

    const_iterator begin() const { return m_objects.begin(); }
    const_iterator end() const { return m_objects.end(); }

    bool contains(const T* object) const { return std::find(begin(), end(), object) != end(); }
    // The index of `object`, or -1 when it is not in the vector.
    long indexOf(const T* object) const
    {
        auto it = std::find(begin(), end(), object);
        return it == end() ? -1 : static_cast<long>(it - begin());
    }

    void pushBack(T* object)
    {
        assert(object && "RefVector holds no null pointers");
        object->retain();
        m_objects.push_back(object);
    }
    void insert(size_t index, T* object)
    {
        assert(object && index <= m_objects.size());
        object->retain();
        m_objects.insert(m_objects.begin() + static_cast<long>(index), object);
    }
    // Drops the element at `index`; it may be freed at once.
    void erase(size_t index)
    {
        assert(index < m_objects.size());
        T* object = m_objects[index];
        m_objects.erase(m_objects.begin() + static_cast<long>(index));
        object->release();
    }
    // Drops the first occurrence of `object`; false when it was not there.
    bool eraseObject(const T* object)
    {
        const long index = indexOf(object);
        if (index < 0)
            return false;
        erase(static_cast<size_t>(index));
        return true;
    }
    void clear()
    {
        // Swapped out first: a destructor run by the release may look at this vector.
        std::vector<T*> dropped;
        dropped.swap(m_objects);
        for (T* object : dropped)
            object->release();
    }
    void swap(RefVector& other) noexcept { m_objects.swap(other.m_objects); }

    // Reorders the elements in place; references are unchanged.
    template <typename Less>
    void stableSort(Less less)
    {
        std::stable_sort(m_objects.begin(), m_objects.end(), less);
    }

    const std::vector<T*>& data() const { return m_objects; }

private:
    void retainAll()
    {
        for (T* object : m_objects)
            object->retain();
    }

    std::vector<T*> m_objects;
};

} // namespace engine
