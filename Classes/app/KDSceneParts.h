#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/ui/MenuItem.h"

#include <string>
#include <vector>

namespace engine {
class Label;
class Sprite;
} // namespace engine

class StageInfoItem;

// Pieces the scenes share: the coin display of the top bar, its two coin
// buttons, the busy spinner, safe reads of the question catalogue, and text
// from the server kept inside its area.
namespace KDSceneParts {

inline constexpr const char* kClickSound = "sounds/sound_btn_click.mp3";
inline constexpr const char* kGameFont = "fonts/BMJUA_ttf.ttf";
// Overlays that must cover everything, the coin layers among them.
inline constexpr int kTopMostZOrder = 2147483647;

// MemberInfo::Coin with thousands separators.
std::string coinText();
// The top bar's coin label, right-aligned against the coin buttons.
engine::Label* createCoinLabel(float winWidth, float winHeight);

// The free-coin button at the top right, and the shop button to its left.
engine::MenuItemImage* createFreeCoinButton(float winWidth, float winHeight, engine::MenuItem::Callback callback);
engine::MenuItemImage* createShopButton(const engine::MenuItemImage* freeButton, float winHeight,
                                        engine::MenuItem::Callback callback);

// The hidden spinner shown while a server call runs.
engine::Sprite* createProgressSprite(float winWidth, float winHeight);

// The catalogue entry of a 1-based stage number, or null past either end.
StageInfoItem* stageItem(int stage);
// Entry `index` of a list of the catalogue, or an empty text when the list is short.
const std::string& entryOf(const std::vector<std::string>& list, int index);

} // namespace KDSceneParts
