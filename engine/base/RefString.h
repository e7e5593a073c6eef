#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <utility>

namespace engine {

// A text shared by reference count, for retaining lists of texts.
class RefString : public Ref {
public:
    // Autoreleased, like every `create`.
    static RefString* create(std::string text)
    {
        auto* object = new RefString(std::move(text));
        object->autorelease();
        return object;
    }

    const std::string& getString() const { return m_text; }

private:
    explicit RefString(std::string text)
        : m_text(std::move(text))
    {
    }

    std::string m_text;
};

} // namespace engine
