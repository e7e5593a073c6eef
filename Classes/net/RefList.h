#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

// An ordered list that shares ownership of its reference-counted items: an
// item stays alive while a list holds it. What the game data stores keep
// their items in.
template <typename T>
class RefList {
public:
    using const_iterator = typename std::vector<T*>::const_iterator;

    RefList() = default;
    RefList(const RefList& other) : m_items(other.m_items) { retainAll(); }
    RefList& operator=(const RefList& other)
    {
        if (this != &other) {
            RefList copy(other);
            std::swap(m_items, copy.m_items);
        }
        return *this;
    }
    ~RefList() { clear(); }

    void pushBack(T* item)
    {
        item->retain();
        m_items.push_back(item);
    }
    void erase(size_t index)
    {
        T* item = m_items.at(index);
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        item->release();
    }
    void clear()
    {
        // Released after the list is empty, so a destructor that looks at the
        // list sees a consistent one.
        std::vector<T*> items;
        std::swap(items, m_items);
        for (T* item : items)
            item->release();
    }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // Null past the end, so that a reader never walks off the list.
    T* at(size_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    void retainAll()
    {
        for (T* item : m_items)
            item->retain();
    }

    std::vector<T*> m_items;
};

// A map from text keys to reference-counted items, sharing their ownership.
template <typename T>
class RefMap {
public:
    using const_iterator = typename std::map<std::string, T*>::const_iterator;

    RefMap() = default;
    RefMap(const RefMap&) = delete;
    RefMap& operator=(const RefMap&) = delete;
    ~RefMap() { clear(); }

    // Replaces the item under `key`, if any.
    void insert(const std::string& key, T* item)
    {
        item->retain();
        auto [it, inserted] = m_items.try_emplace(key, item);
        if (!inserted) {
            T* previous = it->second;
            it->second = item;
            previous->release();
        }
    }
    void erase(const std::string& key)
    {
        auto it = m_items.find(key);
        if (it == m_items.end())
            return;
        T* item = it->second;
        m_items.erase(it);
        item->release();
    }
    void clear()
    {
        std::map<std::string, T*> items;
        std::swap(items, m_items);
        for (auto& entry : items)
            entry.second->release();
    }

    // Null when there is no such key.
    T* at(const std::string& key) const
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : it->second;
    }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    std::map<std::string, T*> m_items;
};
