#pragma once

#include "engine/scene/Node.h"

#include <string>

namespace engine {

class Texture;

// Shows a texture, or a rectangle of it. The content size is the size of the
// texture rectangle in pixels (one pixel = one design unit). A sprite whose
// picture cannot be read stays a valid, empty node of size 0. Anchored at its
// centre by default.
class Sprite : public Node {
public:
    // An empty sprite without texture.
    static Sprite* create();
    // `path` is relative to the asset root or absolute; loaded through the texture cache.
    static Sprite* create(const std::string& path);
    static Sprite* createWithTexture(Texture* texture);

    bool init() override;
    bool initWithFile(const std::string& path);
    bool initWithTexture(Texture* texture);
    ~Sprite() override;

    const char* typeName() const override { return "Sprite"; }
    // The path the picture was asked for by ("images/intro.png"), also when it could not be read.
    std::string getImagePath() const override { return m_imagePath; }

    // Shows the whole of `texture` (may be null) and takes its size.
    void setTexture(Texture* texture);
    // Loads `path` through the texture cache and shows the whole picture.
    void setTexture(const std::string& path);
    Texture* getTexture() const { return m_texture; }

    // The part of the texture shown, in pixels from the top left of the
    // picture; the content size follows it.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_textureRect; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }

    void draw(Canvas& canvas, const AffineTransform& nodeToWorld) const override;

protected:
    Sprite() = default;

private:
    Texture* m_texture = nullptr; // retained
    std::string m_imagePath;
    Rect m_textureRect;
    bool m_flippedX = false;
    bool m_flippedY = false;
};

} // namespace engine
