/*
 * Gives the coin tests a known player and catalogue, opens a host scene and finds things in its
 * node tree. Overlays are looked up afresh on each query, so a closed one reads as null rather
 * than as a stale pointer. Posted forms are read back from the recorded requests, with their
 * values still encoded.
 */
#pragma once

#include "single/SingleSceneTest.h"

#include "app/KDBase64.h"
#include "app/KDEnvironment.h"
#include "app/NativeCallbacks.h"
#include "coins/InAppLayer.h"
#include "coins/KDOfferwallLayer.h"
#include "coins/OfferLayer.h"
#include "net/MemberInfo.h"
#include "single/GameScene.h"
#include "single/StageScene.h"

#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

#include <map>
#include <string>

// The coin scene tests: a stage map or a question scene with its coin
// buttons, and readers for the coin overlays and the forms they post.
class CoinSceneTest : public SingleSceneTest {
protected:
    static constexpr const char* kFreeButton = "images/game/game_free_btn_n.png";
    static constexpr const char* kShopButton = "images/game/game_inapp_btn_n.png";

    // Sets the shared player state before a host is opened; a test that needs another price or
    // balance overrides it first.
    CoinSceneTest()
    {
        StoreFixtures::fillCatalogue(3);
        MemberInfo::CurStage = 2;
        MemberInfo::KDOfferwallPrice = 300;
        MemberInfo::MemberTable = "BL_QUIZ_MEMBER";
    }

    // The scene layer that the coin buttons live on: the stage map (2001) or
    // the question scene of stage 1 (3001).
    engine::Node* openHost(int sceneTag)
    {
        if (sceneTag == StageScene::kTag)
            run(StageScene::createScene(StageScene::kEntryPlain));
        else
            run(GameScene::createScene(1));
        return hostLayer(sceneTag);
    }
    engine::Node* hostLayer(int sceneTag) const { return h.layer<engine::Node>(sceneTag); }

    // Searches depth first, the node itself before its children, and returns the first match. A
    // null root or no match gives null.
    static engine::Node* findByImage(engine::Node* root, const std::string& image)
    {
        if (!root)
            return nullptr;
        if (root->getImagePath() == image)
            return root;
        for (engine::Node* child : root->getChildren())
            if (engine::Node* found = findByImage(child, image))
                return found;
        return nullptr;
    }
    template <typename T>
    static T* overlayOf(engine::Node* host, const char* className)
    {
        // A missing host gives null, so a query for an overlay also works when its scene is not
        // running.
        if (!host)
            return nullptr;
        // Looks at direct children only, since the overlays are added to the host itself.
        for (engine::Node* child : host->getChildren())
            if (child->getClassName() == className)
                return dynamic_cast<T*>(child);
        return nullptr;
    }
    OfferLayer* offerLayer(int sceneTag) const { return overlayOf<OfferLayer>(hostLayer(sceneTag), "OfferLayer"); }
    InAppLayer* shop(int sceneTag) const { return overlayOf<InAppLayer>(hostLayer(sceneTag), "InAppLayer"); }

    // Menu item `index` of a coin overlay's menu, in the order it was built.
    static engine::MenuItem* item(engine::Menu* menu, size_t index)
    {
        return dynamic_cast<engine::MenuItem*>(menu->getChildren().at(index));
    }

    static int screen() { return KDEnvironment::getInstance()->getCurSceneScreen(); }
    static std::string b64(const std::string& text) { return KDBase64::getInstance()->Base64Encode(text); }

    // The form fields of the newest request to `pathSuffix`, by name, and their order.
    struct Form {
        // Values as sent, so compare them with b64(); a name sent twice keeps its last value.
        std::map<std::string, std::string> fields;
        // Names as they appeared in the body, repeats included.
        std::vector<std::string> order;
    };
    // Walks the requests from the newest back and parses the first whose URL ends in the suffix.
    // With no such request the form comes back empty.
    Form lastForm(const std::string& pathSuffix) const
    {
        Form form;
        const auto requests = const_cast<SceneHarness&>(h).http().requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            // The length test must come first, because the unsigned subtraction would wrap for a
            // URL shorter than the suffix.
            if (it->url.size() < pathSuffix.size()
                || it->url.compare(it->url.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) != 0)
                continue;
            const std::string body = it->bodyText();
            size_t start = 0;
            // For "A=1&B=2" the pairs start at 0 and 4. The last end is the size, 7, so start
            // becomes 8 and the loop stops.
            while (start <= body.size()) {
                size_t end = body.find('&', start);
                if (end == std::string::npos)
                    end = body.size();
                const std::string pair = body.substr(start, end - start);
                // Splits at the first equals sign, so Base64 padding stays in the value:
                // "Coin=MTAwMA==" gives "MTAwMA==".
                const size_t eq = pair.find('=');
                if (eq != std::string::npos) {
                    form.fields[pair.substr(0, eq)] = pair.substr(eq + 1);
                    form.order.push_back(pair.substr(0, eq));
                }
                start = end + 1;
            }
            break;
        }
        return form;
    }
    // Counts every recorded request whose URL ends in the suffix, by the same test as lastForm().
    int requestCount(const std::string& pathSuffix) const
    {
        int n = 0;
        for (const auto& request : const_cast<SceneHarness&>(h).http().requests())
            n += request.url.size() >= pathSuffix.size()
                && request.url.compare(request.url.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0;
        return n;
    }

    // Needs a host that is not null. A question scene hands over its label directly; a stage map
    // is searched, and gives an empty string if no label matches.
    static std::string coinLabelText(engine::Node* host)
    {
        if (auto* game = dynamic_cast<GameScene*>(host))
            return game->getCoinLabel()->getString();
        // The stage map's coin label is its only label in the top bar's font size.
        for (engine::Node* child : host->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                if (label->getFontSize() == 38)
                    return label->getString();
        return {};
    }
};
