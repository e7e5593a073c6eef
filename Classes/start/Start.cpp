/*
 * Runs the popups that greet the player: a text notice and an update alert, then a full-screen
 * notice image and after it a recommended app. start() raises the alerts and shows the image, or
 * closes at once if there is none; leaving the image goes through isMTPopup() to the
 * recommendation or to close(). The delegate hears when the image stage is over and again when
 * everything is, so it has to be set, and the node added to its parent, before start(). Counters
 * kept in UserDefault move both app lists on from one run to the next.
 */
#include "start/Start.h"

#include "app/KDEnvironment.h"
#include "app/KDUtils.h"
#include "net/AppsADSInfo.h"
#include "net/StartInfo.h"
#include "start/StartDelegate.h"
#include "widgets/KDButtonImageDown.h"
#include "widgets/KDPopup.h"
#include "widgets/KDSpriteImageDown.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/EditBox.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/services/UserDefault.h"

#include <algorithm>

namespace {

const char* const kClickSound = "sounds/sound_btn_click.mp3";

// The first two keys hold the rotation over ADSList, the two ending in 2 the one over
// ADSDialogList. The current package key links the stages: the image writes it and the
// recommendation reads and clears it.
const char* const kFirstPackageKey = "UDKey_MainPopup_FirstPKName";
const char* const kCountKey = "UDKey_MainPopup_CNT";
const char* const kCurrentPackageKey = "UDKey_MainPopup_CurPKName";
const char* const kFirstPackageKey2 = "UDKey_MainPopup_FirstPKName2";
const char* const kCountKey2 = "UDKey_MainPopup_CNT2";

constexpr float kNoticeImageWidth = 720;
constexpr float kNoticeImageHeight = 1200;
constexpr float kCloseButtonInset = 14;
constexpr float kIconSize = 108;
constexpr float kIconMargin = 13;
constexpr float kTitleFromTop = 40;
constexpr float kDescriptionWidth = 456;
constexpr float kDescriptionY = 180;

const engine::Color4B kBlack(0, 0, 0, 255);

// Where the rotation over `list` stands this start. It starts again from
// the first entry whenever the server's list begins with another app (and
// on the very first start); a stored count past the end wraps to 0.
int rotationIndex(const engine::RefVector<AppsADSInfoItem>& list, const char* firstKey, const char* countKey)
{
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    const int n = static_cast<int>(list.size());
    // Reads the first entry without asking, so callers have to rule out an empty list beforehand.
    const std::string first = list.at(0)->PackageName;

    // A copy from before the write below: on the very first start it is still empty, differs from
    // first and so leads to the reset to 0 as well.
    const std::string stored = settings.getStringForKey(firstKey, "");
    if (stored.empty())
        settings.setStringForKey(firstKey, first);
    // The callers store the shown index plus one. With three apps the stored values run 1, 2, 3,
    // and the 3 is read back as 0.
    int cnt = settings.getIntegerForKey(countKey, 0);
    // A settings file edited by hand may hold anything.
    if (cnt < 0 || cnt >= n)
        cnt = 0;
    // The new first app is remembered together with the reset, so the next start counts on from
    // there. Nothing is flushed here; the callers do that after writing their counter.
    if (first != stored) {
        cnt = 0;
        settings.setStringForKey(firstKey, first);
    }
    return cnt;
}

// Server text keeps to its area: a label too large for its room is scaled
// down, but not below a readable size; what still does not fit is cut at a
// character and ends in an ellipsis.
constexpr float kMinTextScale = 0.6f;
// More than this never fits a popup at the smallest scale; longer texts are
// cut here first, so the search below lays out little.
constexpr int kMaxFittedCharacters = 1000;

float scaleToFit(engine::Size size, float maxWidth, float maxHeight)
{
    // Starting from 1 means a label is never enlarged, and the tighter side decides: 900 by 100 in
    // a room of 600 by 50 gives min(0.67, 0.5) = 0.5.
    float scale = 1;
    if (size.width > maxWidth && size.width > 0)
        scale = std::min(scale, maxWidth / size.width);
    if (size.height > maxHeight && size.height > 0)
        scale = std::min(scale, maxHeight / size.height);
    return scale;
}

void fitLabel(engine::Label* label, float maxWidth, float maxHeight)
{
    float scale = scaleToFit(label->getContentSize(), maxWidth, maxHeight);
    if (scale < kMinTextScale) {
        // Kept as a copy, because the search keeps overwriting the label's own text.
        const std::string text = label->getString();
        int fits = 0;
        // A binary search for the longest cut that fits: fits counts characters known to fit (0 is
        // taken untested), tooLong is the lowest count taken not to. For 10 characters of which 7
        // fit, it tries 5, 8, 6 and 7 and ends with 7 and 8.
        int tooLong = static_cast<int>(std::min<size_t>(engine::utf8Length(text), kMaxFittedCharacters)) + 1;
        while (tooLong - fits > 1) {
            const int middle = fits + (tooLong - fits) / 2;
            // The ellipsis is measured along with the cut, so the text chosen in the end is
            // exactly one that was tried.
            label->setString(engine::truncateUtf8(text, middle) + "…");
            if (scaleToFit(label->getContentSize(), maxWidth, maxHeight) >= kMinTextScale)
                fits = middle;
            else
                tooLong = middle;
        }
        // The label still holds the last attempt, which may have been too long, so the best cut is
        // set again.
        label->setString(engine::truncateUtf8(text, fits) + "…");
        // If not even the bare ellipsis fits, it stays at the smallest scale instead of shrinking
        // further.
        scale = std::max(kMinTextScale, scaleToFit(label->getContentSize(), maxWidth, maxHeight));
    }
    label->setScale(scale);
}

// The two alerts' answers. The update alert may be answered after the
// popups are gone (with no notice image they close at once), and its
// "업데이트" must still open the store page, so the answers go to this
// object, which lives for the run.
void alertDone(int tag)
{
    // Confirming the notice alert only clicks; the update alert also opens this game's store page.
    if (tag == Start::kUpdateAlertTag)
        KDEnvironment::JniShowAndroidMarket(KDEnvironment::getInstance()->getPackageName().c_str());
    KDUtils::playEffect(kClickSound);
}

void alertCancel(int tag)
{
    // Only the update alert is given a caption for a second button, so only its refusal makes a
    // sound.
    if (tag == Start::kUpdateAlertTag)
        KDUtils::playEffect(kClickSound);
}

class StartAlertAnswers : public KDEnvironmentAlertDelegate {
public:
    void onKDEnvironmentAlertDone(int tag) override { alertDone(tag); }
    void onKDEnvironmentAlertCancel(int tag) override { alertCancel(tag); }
    ~StartAlertAnswers() override = default;
};

KDEnvironmentAlertDelegate* alertAnswers()
{
    // Built on the first call and kept from then on, so an alert can hold this pointer after the
    // Start node has gone.
    static StartAlertAnswers answers;
    return &answers;
}

} // namespace

Start* Start::create()
{
    auto* node = new Start();
    return engine::finishCreate(node, node->init());
}

bool Start::init()
{
    if (!engine::Node::init())
        return false;
    setClassName("Start");
    return true;
}

Start::~Start()
{
    // Each entry was retained when its popup was built; a stage that was not reached left its
    // pointer null.
    if (m_noticeEntry)
        m_noticeEntry->release();
    if (m_recommendedEntry)
        m_recommendedEntry->release();
}

void Start::start()
{
    // The image comes last because without one it closes this node, and the parent may free it
    // then; no member may be touched after that call.
    noticePopup();
    isUpdate();
    noticeImagePopup();
}

// --- The alerts ---

void Start::noticePopup()
{
    if (StartInfo::NoticeText.empty())
        return;
    KDEnvironment::getInstance()->showAlertView("공지사항", StartInfo::NoticeText.c_str(), "확인", "", kNoticeAlertTag,
                                                alertAnswers());
}

void Start::isUpdate()
{
    if (!StartInfo::IsUpdate)
        return;
    // The versions are compared as whole numbers: a server value of 13 alerts an installed 12,
    // while 12 or less stays quiet.
    if (StartInfo::AppVersion <= KDUtils::to_int(KDEnvironment::getInstance()->getVersion()))
        return;
    KDEnvironment::getInstance()->showAlertView("업데이트", "최신버전이 나왔습니다.\n최신버전으로 업데이트 해주세요.",
                                                "업데이트", "취소", kUpdateAlertTag, alertAnswers());
}

void Start::onKDEnvironmentAlertDone(int tag)
{
    // Gives the same answer as the shared object, which is the one the alerts above are handed.
    alertDone(tag);
}

void Start::onKDEnvironmentAlertCancel(int tag)
{
    alertCancel(tag);
}

// --- The notice image ---

void Start::noticeImagePopup()
{
    // Without an image the recommended app is skipped too, whatever IsMTShow says. The delegate
    // still hears both calls in their usual order, so the owner needs no special case.
    if (!StartInfo::IsShow || AppsADSInfo::ADSList.empty()) {
        m_fullADSClosed = true;
        if (m_delegate)
            m_delegate->onStartFullADSClose();
        close();
        return;
    }

    const engine::RefVector<AppsADSInfoItem>& list = AppsADSInfo::ADSList;
    const int cnt = rotationIndex(list, kFirstPackageKey, kCountKey);
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    AppsADSInfoItem* entry = list.at(static_cast<size_t>(cnt));
    // Left for isMTPopup(), which compares it with the app it is about to recommend.
    settings.setStringForKey(kCurrentPackageKey, entry->PackageName);

    buildNoticeImage(entry);

    // May equal the list's size after the last entry; rotationIndex() turns that into 0 on the
    // next start. The flush then saves this and the names written above.
    settings.setIntegerForKey(kCountKey, cnt + 1);
    settings.flush();
    KDEnvironment::getInstance()->setCurSceneScreen(kNoticeImageScreenCode);
}

void Start::buildNoticeImage(AppsADSInfoItem* entry)
{
    // Retained before the old one is released, so that passing the same entry again cannot free it
    // in between. Holding it keeps LinkUrl readable for as long as the image can be touched.
    entry->retain();
    if (m_noticeEntry)
        m_noticeEntry->release();
    m_noticeEntry = entry;

    const engine::Size win = engine::Director::getInstance().getWinSize();
    m_noticeImageLayer = engine::LayerColor::create(kBlack, win.width, win.height);
    m_noticeImageLayer->setPosition(0, 0);
    addChild(m_noticeImageLayer);
    const engine::Size layer = m_noticeImageLayer->getContentSize();

    m_noticeImage = KDButtonImageDown::create(entry->ImageUrl, kNoticeImageWidth, kNoticeImageHeight, kNoticeImageWidth,
                                              kNoticeImageHeight, true);
    m_noticeImage->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_noticeImage->setPosition(layer.width / 2, layer.height / 2);
    m_noticeImage->setDelegate(this);
    m_noticeImageLayer->addChild(m_noticeImage);

    // The close button sits in the picture's top right corner.
    auto* close = engine::MenuItemImage::create("images/notice_image_dialog_close_btn_n.png",
                                                "images/notice_image_dialog_close_btn_s.png",
                                                [this](engine::Ref* sender) { closeBtnCallBack(sender); });
    const engine::Size button = close->getContentSize();
    close->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Measured from the picture's corner, not the window's: in a window of 720 by 1280, a 60 by 60
    // button gets its centre at x 360 + 360 - 30 - 14 = 676 and y 640 + 600 - 30 - 14 = 1196.
    close->setPosition(layer.width / 2 + kNoticeImageWidth / 2 - button.width / 2 - kCloseButtonInset,
                       layer.height / 2 + kNoticeImageHeight / 2 - button.height / 2 - kCloseButtonInset);
    auto* menu = engine::Menu::create({close});
    menu->setPosition(0, 0);
    m_noticeImageLayer->addChild(menu);
}

void Start::onKDButtonImageDownTouchEvent(engine::Ref*, engine::Button::TouchEventType phase)
{
    if (phase != engine::Button::TouchEventType::Ended)
        return;
    KDUtils::playEffect(kClickSound);
    if (m_noticeEntry)
        KDEnvironment::JniShowAndroidMarketLinkUrl(m_noticeEntry->LinkUrl.c_str());
    // Following the link also ends the image stage. It goes last, since it may close this node,
    // and the entry is needed for the link before that.
    isMTPopup();
}

void Start::closeBtnCallBack(engine::Ref*)
{
    // Null once the image has been removed, so a late press has nothing to stop.
    if (m_noticeImage)
        m_noticeImage->stopResponseCallBack();
    KDUtils::playEffect(kClickSound);
    isMTPopup();
}

void Start::removeNoticeImage()
{
    // The image is a child of the layer, so its download is stopped and its pointer dropped before
    // the layer goes. Both pointers end as null, which makes a second call harmless.
    if (m_noticeImage)
        m_noticeImage->stopResponseCallBack();
    m_noticeImage = nullptr;
    if (m_noticeImageLayer)
        m_noticeImageLayer->removeFromParent();
    m_noticeImageLayer = nullptr;
}

// --- The recommended app ---

void Start::isMTPopup()
{
    // The notice image leaves once: a second close (the back key and the
    // button in one frame) finds it gone.
    if (m_fullADSClosed)
        return;
    // Set before the delegate is called, so that a call coming back in here returns at once.
    m_fullADSClosed = true;
    if (m_delegate)
        m_delegate->onStartFullADSClose();
    removeNoticeImage();

    if (!StartInfo::IsMTShow || AppsADSInfo::ADSDialogList.empty()) {
        close();
        return;
    }

    const engine::RefVector<AppsADSInfoItem>& list = AppsADSInfo::ADSDialogList;
    const int n = static_cast<int>(list.size());
    int cnt = rotationIndex(list, kFirstPackageKey2, kCountKey2);

    // Never recommend the app the notice image has just advertised.
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    const std::string shown = settings.getStringForKey(kCurrentPackageKey, "");
    // The two lists are separate, so the match is made by package name. A lone match closes
    // without a recommendation; otherwise the next entry is taken, and from the last of three that
    // is entry 0.
    if (!shown.empty() && shown == list.at(static_cast<size_t>(cnt))->PackageName) {
        if (n == 1) {
            close();
            return;
        }
        cnt = cnt + 1 == n ? 0 : cnt + 1;
    }

    buildRecommendedApp(list.at(static_cast<size_t>(cnt)));

    // Counts on from the app really shown, after any skip, so the next start goes to the one
    // behind it.
    settings.setIntegerForKey(kCountKey2, cnt + 1);
    // The name has done its work, and an empty one is not compared on a later run.
    settings.setStringForKey(kCurrentPackageKey, "");
    settings.flush();
    KDEnvironment::getInstance()->setCurSceneScreen(kRecommendedAppScreenCode);
}

void Start::buildRecommendedApp(AppsADSInfoItem* entry)
{
    entry->retain();
    if (m_recommendedEntry)
        m_recommendedEntry->release();
    m_recommendedEntry = entry;

    const engine::Size win = engine::Director::getInstance().getWinSize();
    // Partly transparent, unlike the notice image's black, so the menu shows through around the
    // panel.
    m_recommendedAppLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 190), win.width, win.height);
    m_recommendedAppLayer->setPosition(0, 0);
    addChild(m_recommendedAppLayer);
    const engine::Size layer = m_recommendedAppLayer->getContentSize();

    auto* background = engine::Sprite::create("images/popup_bg.png");
    background->setPosition(layer.width / 2, layer.height / 2);
    m_recommendedAppLayer->addChild(background);
    const engine::Size panel = background->getContentSize();

    m_recommendedAppIcon = KDSpriteImageDown::create(entry->IconUrl, kIconSize, kIconSize);
    m_recommendedAppIcon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const float iconX = kIconSize / 2 + kIconMargin;
    m_recommendedAppIcon->setPosition(iconX, panel.height - kIconSize / 2 - kIconMargin);
    background->addChild(m_recommendedAppIcon);

    auto* title = engine::Label::createWithSystemFont("추천앱:" + entry->Title, "", 33, engine::Size(),
                                                      engine::TextHAlignment::Left, engine::TextVAlignment::Top);
    title->setAnchorPoint(engine::Vec2(0, 1));
    title->setTextColor(kBlack);
    title->enableOutline(kBlack, 1);
    // Icon centre 54 + 13 = 67, plus half the icon and a margin, puts the title's left edge at
    // 134.
    const float titleX = iconX + kIconSize / 2 + kIconMargin;
    title->setPosition(titleX, panel.height - kTitleFromTop);
    // On a panel 500 wide the title has 500 - 134 - 13 = 353. One 706 wide would need a scale of
    // 0.5, below the limit, so it is cut until at most about 588 is left and shown at 0.6 or more.
    fitLabel(title, panel.width - titleX - kIconMargin, kIconSize);
    background->addChild(title);

    auto* left = engine::MenuItemImage::create("images/popup_btn_left_n.png", "images/popup_btn_left_s.png",
                                               [this](engine::Ref* sender) { leftBtnCallBack(sender); });
    const engine::Size leftSize = left->getContentSize();
    left->setPosition(leftSize.width / 2, leftSize.height / 2);
    auto* right = engine::MenuItemImage::create("images/popup_btn_right_n.png", "images/popup_btn_right_s.png",
                                                [this](engine::Ref* sender) { rightBtnCallBack(sender); });
    const engine::Size rightSize = right->getContentSize();
    right->setPosition(panel.width - rightSize.width / 2, rightSize.height / 2);

    // The description is centred at its height; it may grow as far as the
    // buttons below and the icon above allow, equally on both sides.
    auto* description =
        engine::Label::createWithSystemFont(entry->Content, "", 27, engine::Size(kDescriptionWidth, 0),
                                            engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    description->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    description->setTextColor(kBlack);
    description->setPosition(panel.width / 2, kDescriptionY);
    const float buttonsTop = std::max(leftSize.height, rightSize.height);
    const float iconBottom = panel.height - kIconSize - kIconMargin;
    // The smaller distance counts twice because the text grows both ways from its centre. With a
    // panel 400 high and buttons of 80 there is 100 below and 279 - 180 = 99 above, so the room is
    // 198.
    const float room = 2 * std::min(kDescriptionY - buttonsTop, iconBottom - kDescriptionY);
    // On a panel too low for this the room would be negative; taken as 0, it leaves a non-empty
    // text as a bare ellipsis.
    fitLabel(description, kDescriptionWidth, std::max(room, 0.0f));
    background->addChild(description);

    auto* menu = engine::Menu::create({left, right});
    menu->setPosition(0, 0);
    background->addChild(menu);
    KDPopup::addButtonCaption(left, "닫기");
    KDPopup::addButtonCaption(right, "다운로드");
}

void Start::leftBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    close();
}

void Start::rightBtnCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    // The link is opened before close(), after which this node and its entry may be gone.
    if (m_recommendedEntry)
        KDEnvironment::JniShowAndroidMarketLinkUrl(m_recommendedEntry->LinkUrl.c_str());
    close();
}

// --- Closing ---

void Start::close()
{
    if (m_recommendedAppIcon)
        m_recommendedAppIcon->stopResponseCallBack();
    m_recommendedAppIcon = nullptr;
    // The parent may free this node as it is removed: nothing of it is read after.
    StartDelegate* delegate = m_delegate;
    // Cleared before the call, so that a second close() cannot report the end twice.
    m_delegate = nullptr;
    if (delegate)
        delegate->onStartClose();
    // Comes after the delegate's call, so the owner hears of the end while this node is still its
    // child.
    removeFromParent();
}
