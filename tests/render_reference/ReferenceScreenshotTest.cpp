// The look of a whole frame: Korean text in every font the game names,
// pictures from the generated asset set, a dimmed popup and a turned busy
// spinner, drawn headless into the 720 x 1280 game frame and compared with
// the committed reference picture.
//
// When the look changes on purpose, write a new reference and look at it
// before committing it:
//
//     BRIGHTLEAF_UPDATE_REFERENCE=1 ctest -R ReferenceScreenshot
//
// On a mismatch the frame as drawn is written next to the test binary.
#include "widgets/KDPopup.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/draw/SceneRenderer.h"
#include "engine/image/Image.h"
#include "engine/image/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace engine;

namespace {

const std::string kReferencePath = std::string(BRIGHTLEAF_REFERENCE_DIR) + "/popup_scene.png";
const std::string kActualPath = std::string(BRIGHTLEAF_ACTUAL_DIR) + "/popup_scene.actual.png";

// A channel may differ by this much before its pixel counts as different
// (anti-aliased edges move with the font library's version), and this share
// of the frame may differ before the frame does.
constexpr int kChannelTolerance = 16;
constexpr double kDifferingShare = 0.0002; // 0.02 %: 184 of the 921,600 pixels

struct Comparison {
    size_t differing = 0;
    int largestDifference = 0;
};

Comparison compare(const Image& actual, const Image& expected)
{
    Comparison result;
    const auto& a = actual.pixels();
    const auto& b = expected.pixels();
    for (size_t i = 0; i < a.size(); ++i) {
        int largest = 0;
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(
                largest, std::abs(static_cast<int>((a[i] >> shift) & 0xff) - static_cast<int>((b[i] >> shift) & 0xff)));
        result.largestDifference = std::max(result.largestDifference, largest);
        if (largest > kChannelTolerance)
            ++result.differing;
    }
    return result;
}

Label* fontSample(const std::string& fontFile, const std::string& caption, float y)
{
    auto* label = Label::create(caption + "  초성 퀴즈 ㄱㄴㄷ 가나다 12", fontFile, 36);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(40, y);
    label->setTextColor(Color4B(40, 40, 60, 255));
    return label;
}

Sprite* picture(const std::string& path, float x, float y)
{
    Sprite* sprite = Sprite::create(path);
    EXPECT_GT(sprite->getContentSize().width, 0) << path << " is missing from the asset set";
    sprite->setPosition(x, y);
    return sprite;
}

// Everything drawn, back to front.
Scene* buildScene()
{
    Scene* scene = Scene::create();
    scene->addChild(picture("images/stage/stage_bg.png", 360, 640));
    auto* coins = Label::create("1,234", "", 30);
    coins->setAnchorPoint(Vec2(0, 0.5f));
    coins->setPosition(90, 1226);
    scene->addChild(coins);

    scene->addChild(fontSample("fonts/BMJUA_ttf.ttf", "주아", 1110));
    scene->addChild(fontSample("fonts/BM-HANNA.ttf", "한나", 1055));
    scene->addChild(fontSample("fonts/TmonMonsori.ttf", "몬소리", 1000));
    scene->addChild(fontSample("", "시스템", 945));
    auto* outlined = Label::create("테두리 글씨", "fonts/BM-HANNA.ttf", 44);
    outlined->setAnchorPoint(Vec2(0, 0.5f));
    outlined->setTextColor(Color4B(255, 220, 60, 255));
    outlined->enableOutline(Color4B(120, 40, 0, 255), 2);
    outlined->setPosition(40, 880);
    scene->addChild(outlined);

    scene->addChild(picture("images/stage/stage_btn1_n.png", 130, 250));
    scene->addChild(picture("images/stage/stage_btn2_n.png", 360, 250));
    Sprite* faded = picture("images/stage/stage_btn1_n.png", 590, 250);
    faded->setOpacity(128);
    scene->addChild(faded);
    scene->addChild(picture("images/game/game_hint_btn_n.png", 200, 90));
    scene->addChild(picture("images/game/game_answer_btn_n.png", 520, 90));

    KDPopup* popup = KDPopup::create();
    popup->show("힌트 보기",
                "코인 10개를 사용해서 힌트를 볼까요? 긴 문장은 너비 456에서 줄이 바뀌고 가운데에 놓입니다.", "취소",
                "확인", nullptr, 8002);
    scene->addChild(popup, 1000);

    // The busy indicator sits above everything, as the wait overlay does.
    Sprite* spinner = picture("images/progress_img.png", 630, 890);
    spinner->setRotation(130);
    scene->addChild(spinner, 2000);
    return scene;
}

class ReferenceScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        Director::getInstance().reset();
        FileUtils::getInstance().setAssetRoot(BRIGHTLEAF_TEST_ASSET_DIR);
    }
    void TearDown() override
    {
        Director::getInstance().reset();
        AutoreleasePool::current().drain();
        TextureCache::getInstance().removeAllTextures();
    }
};

TEST_F(ReferenceScreenshot, PopupSceneLooksAsCommitted)
{
    Director::getInstance().runWithScene(buildScene());
    Renderer renderer;
    ASSERT_TRUE(SceneRenderer(renderer).render(Director::getInstance().getRunningScene()));
    const Image actual = renderer.frame().toImage();

    if (std::getenv("BRIGHTLEAF_UPDATE_REFERENCE")) {
        ASSERT_TRUE(actual.savePng(kReferencePath));
        GTEST_SKIP() << "wrote the reference " << kReferencePath << "; look at it before committing it";
    }

    const std::optional<Image> expected = Image::fromFile(kReferencePath);
    ASSERT_TRUE(expected.has_value()) << "no reference picture at " << kReferencePath
                                      << "; write one with BRIGHTLEAF_UPDATE_REFERENCE=1";
    ASSERT_EQ(expected->width(), actual.width());
    ASSERT_EQ(expected->height(), actual.height());

    const Comparison result = compare(actual, *expected);
    const size_t allowed = static_cast<size_t>(kDifferingShare * static_cast<double>(actual.pixels().size()));
    if (result.differing <= allowed) {
        std::remove(kActualPath.c_str()); // left by an earlier failure
        return;
    }
    actual.savePng(kActualPath);
    ADD_FAILURE() << result.differing << " pixels differ by more than " << kChannelTolerance
                  << " in some channel (at most " << allowed << " may; the largest difference is "
                  << result.largestDifference << ").\n  reference: " << kReferencePath
                  << "\n  drawn:     " << kActualPath
                  << "\nIf the change is meant, refresh the reference with BRIGHTLEAF_UPDATE_REFERENCE=1.";
}

} // namespace
