#pragma once

#include "engine/base/Ref.h"

#include <cassert>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace engine {

// A map from keys to Ref-derived pointers that holds one reference on each
// value while it is in the map. Ordered by key, so iteration is repeatable.
template <typename Key, typename T>
class RefMap {
public:
    using const_iterator = typename std::map<Key, T*>::const_iterator;

    RefMap() = default;
    RefMap(const RefMap& other)
        : m_objects(other.m_objects)
    {
        for (auto& entry : m_objects)
            entry.second->retain();
    }
    RefMap(RefMap&& other) noexcept
        : m_objects(std::move(other.m_objects))
    {
        other.m_objects.clear();
    }
    RefMap& operator=(const RefMap& other)
    {
        if (this != &other) {
            RefMap copy(other);
            swap(copy);
        }
        return *this;
    }
    RefMap& operator=(RefMap&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_objects.swap(other.m_objects);
        }
        return *this;
    }
    ~RefMap() { clear(); }

    size_t size() const { return m_objects.size(); }
    bool empty() const { return m_objects.empty(); }
    const_iterator begin() const { return m_objects.begin(); }
    const_iterator end() const { return m_objects.end(); }

    // Null when the key is absent.
    T* at(const Key& key) const
    {
        auto it = m_objects.find(key);
        return it == m_objects.end() ? nullptr : it->second;
    }
    bool contains(const Key& key) const { return m_objects.count(key) != 0; }

    std::vector<Key> keys() const
    {
        std::vector<Key> result;
        result.reserve(m_objects.size());
        for (auto& entry : m_objects)
            result.push_back(entry.first);
        return result;
    }

    // Stores `object` under `key`, dropping what was there before.
    void insert(const Key& key, T* object)
    {
        assert(object && "RefMap holds no null pointers");
        object->retain();
        auto [it, inserted] = m_objects.emplace(key, object);
        if (!inserted) {
            T* previous = it->second;
            it->second = object;
            previous->release();
        }
    }
    // False when the key was absent.
    bool erase(const Key& key)
    {
        auto it = m_objects.find(key);
        if (it == m_objects.end())
            return false;
        T* object = it->second;
        m_objects.erase(it);
        object->release();
        return true;
    }
    void clear()
    {
        // Emptied before the releases run, so a destructor that reaches back
        // into this map finds it empty.
        std::map<Key, T*> dropped = std::move(m_objects);
        m_objects.clear();
        for (auto& entry : dropped)
            entry.second->release();
    }
    void swap(RefMap& other) noexcept { m_objects.swap(other.m_objects); }

private:
    std::map<Key, T*> m_objects;
};

} // namespace engine
