// The house offerwall: layout, the list of offers, the row touches and the
// replies of its three server calls.
#include "coins/KDOfferwallLayer.h"

#include "app/KDEnvironment.h"
#include "app/KDSceneParts.h"
#include "app/KDUtils.h"
#include "coins/KDCoinRefresh.h"
#include "app/KDLabelFit.h"
#include "coins/KDOfferwallLayerDelegate.h"
#include "net/KDOfferwallInfo.h"
#include "net/MemberInfo.h"
#include "net/ReplyFields.h"
#include "widgets/KDSpriteImageDown.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

#include <cmath>

using KDSceneParts::kClickSound;
using KDSceneParts::kTopMostZOrder;

namespace {

constexpr const char* kCommFailMessage = "통신 중 오류가 발생하였습니다. 재시도 해주세요.";
constexpr float kIconSize = 118;

struct RowImages {
    const char* normal;
    const char* pressed;
    const char* disabled;
};
constexpr RowImages kGetImages{"images/kdoffer/kdoffer_get_btn_n.png", "images/kdoffer/kdoffer_get_btn_s.png",
                               "images/kdoffer/kdoffer_get_btn_n.png"};
constexpr RowImages kCheckImages{"images/kdoffer/kdoffer_check_btn_n.png", "images/kdoffer/kdoffer_check_btn_s.png",
                                 "images/kdoffer/kdoffer_check_btn_n.png"};

// The screen whose coin label shows again when the house offerwall closes.
int hostSceneTagFor(int restoredCode)
{
    // The code is the one the layer restores on closing, not the host's plain screen code: 3003
    // leads to the layer tagged 3001. With 0 refreshScene does nothing.
    switch (restoredCode) {
    case 2002:
        return 2001;
    case 3003:
        return 3001;
    case 6002:
        return 6001;
    case 7002:
        return 7001;
    default:
        return 0;
    }
}

// Gives null for an index outside the current list, so callers must check the result. The list can
// shrink between a tap and the reply to it, which makes a remembered index unreliable. The pointer
// refers to the list's own item and should not be used once that item has been erased.
KDOfferwallInfoItem* offerAt(int index)
{
    const auto& list = KDOfferwallInfo::KDOfferwallInfoList;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return nullptr;
    return list.at(static_cast<size_t>(index));
}

} // namespace

KDOfferwallLayer* KDOfferwallLayer::create()
{
    auto* layer = new KDOfferwallLayer();
    return engine::finishCreate(layer, layer->init());
}

bool KDOfferwallLayer::init()
{
    if (!engine::LayerColor::initWithColor({0, 0, 0, 255}))
        return false;
    setClassName("KDOfferwallLayer");
    const engine::Size win = engine::Director::getInstance().getWinSize();

    // Added first but with the topmost z-order, so it stays above the background and above the
    // list view that startInit adds later.
    m_spinner = KDSceneParts::createProgressSprite(win.width, win.height);
    addChild(m_spinner, kTopMostZOrder);

    engine::Sprite* background = engine::Sprite::create("images/kdoffer/kdoffer_bg.png");
    background->setPosition(win.width / 2, win.height / 2);
    addChild(background);

    auto* close = engine::MenuItemImage::create("images/kdoffer/kdoffer_close_btn_n.png",
                                                "images/kdoffer/kdoffer_close_btn_s.png",
                                                [this](engine::Ref* sender) { btnCloseCallBack(sender); });
    close->setAnchorPoint(engine::Vec2(0, 0));
    close->setPosition(633, 1190);

    m_retryButton = engine::MenuItemImage::create("images/refresh_img.png", "images/refresh_img.png",
                                                  [this](engine::Ref* sender) { reTryCallBack(sender); });
    m_retryButton->setPosition(win.width / 2, win.height / 2);
    m_retryButton->setScale(1.2f);
    // Stays hidden until loading the list fails; onSp_KDOfferwallListFail shows it and
    // reTryCallBack hides it again.
    m_retryButton->setVisible(false);

    m_menu = engine::Menu::create({close, m_retryButton});
    m_menu->setPosition(0, 0);
    // The menu is a child of the background, so the close and retry positions are measured from
    // the background's corner, whereas the header and separator below use the layer's own
    // coordinates.
    background->addChild(m_menu);

    engine::Label* header = engine::Label::createWithSystemFont(
        "아래 무료 어플을 설치&실행 후 코인을 받으세요. (최초 설치 시 지급)", "", 24, engine::Size(),
        engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    header->setAnchorPoint(engine::Vec2(0, 0.5f));
    header->setTextColor({0, 0, 0, 255});
    header->setPosition(8, win.height - 142);
    addChild(header);

    auto* separator = engine::LayerColor::create({101, 101, 101, 255}, win.width, 3);
    separator->setPosition(0, win.height - 164);
    addChild(separator);
    return true;
}

void KDOfferwallLayer::onEnter()
{
    // The list is requested on entering rather than in init, when the menu and spinner that
    // beginCall uses already exist. Entering again fetches the list again.
    engine::LayerColor::onEnter();
    DoKDOfferwallList();
}

// Common start of the three server calls: switches the menu off, shows the spinner and makes a
// fresh request that reports to this layer. The caller must go on to execute the returned request,
// because only a reply reaches endCall and undoes the waiting state. m_request keeps ownership of
// the returned pointer.
Sp_KDOfferwallList* KDOfferwallLayer::beginCall()
{
    // Destroys the previous request before the next is made; assigning alone would build the new
    // one while the old one still existed.
    m_request.reset();
    buttonDisable();
    m_spinner->setVisible(true);
    m_request = std::make_unique<Sp_KDOfferwallList>();
    m_request->setDelegate(this);
    return m_request.get();
}

// Both reply handlers run this first, before they look at the mode, so the waiting state ends
// whatever the outcome.
void KDOfferwallLayer::endCall()
{
    buttonEnable();
    m_spinner->setVisible(false);
}

void KDOfferwallLayer::DoKDOfferwallList()
{
    Sp_KDOfferwallList* request = beginCall();
    const std::string member = KDEnvironment::getInstance()->getMemberID();
    request->execute(member.c_str(), MemberInfo::MemberTable.c_str(), Sp_KDOfferwallList::kModeList);
}

void KDOfferwallLayer::DoKDOfferwallCheck(const std::string& imt)
{
    Sp_KDOfferwallList* request = beginCall();
    const std::string member = KDEnvironment::getInstance()->getMemberID();
    request->executeCheck(member.c_str(), MemberInfo::MemberTable.c_str(), imt.c_str(), Sp_KDOfferwallList::kModeCheck);
}

void KDOfferwallLayer::DoKDOfferwallCoinUpdate()
{
    // The row tapped last names the offer; a list that changed under it
    // since leaves nothing to credit.
    KDOfferwallInfoItem* item = offerAt(m_selectedIndex);
    // This has to come before beginCall: returning after it would leave the menu off and the
    // spinner showing with no reply to come.
    if (!item)
        return;
    // A copy, so the text passed to the request does not depend on the list item staying in place.
    const std::string imt = item->MemberTable;
    Sp_KDOfferwallList* request = beginCall();
    const std::string member = KDEnvironment::getInstance()->getMemberID();
    request->executeCoinUpdate(member.c_str(), MemberInfo::MemberTable.c_str(), MemberInfo::KDOfferwallPrice,
                               imt.c_str(), Sp_KDOfferwallList::kModeCoinUpdate);
}

void KDOfferwallLayer::removeList()
{
    if (m_listView) {
        // The icons are found through the list view, so their callbacks must be stopped while it
        // is still attached. The pointer is cleared afterwards because the other methods take null
        // to mean that no list is showing.
        stopIconDownloads();
        m_listView->removeFromParent();
        m_listView = nullptr;
    }
    removeChildByTag(kEmptyMessageTag, true);
}

// Rebuilds the whole list from KDOfferwallInfoList instead of patching single rows. Button tags
// are list indices, so after an offer is dropped the rows must be made again for taps to reach the
// right item. An empty list shows a message and leaves m_listView null.
void KDOfferwallLayer::startInit()
{
    removeList();
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const auto& list = KDOfferwallInfo::KDOfferwallInfoList;
    if (list.size() == 0) {
        engine::Label* empty = engine::Label::createWithSystemFont(
            "광고가 없습니다.\n최초 설치 가능한 앱만 표시됩니다.", "", 32, engine::Size(),
            engine::TextHAlignment::Center, engine::TextVAlignment::Center);
        empty->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        empty->setTextColor({0, 0, 0, 255});
        empty->setPosition(win.width / 2, win.height / 2);
        addChild(empty, 0, kEmptyMessageTag);
        return;
    }

    m_listView = engine::ScrollView::create();
    m_listView->setContentSize(engine::Size(win.width, kListHeight));
    m_listView->setPosition(0, kListY);
    m_listView->setDirection(engine::ScrollDirection::Vertical);
    m_listView->setScrollBarWidth(4);
    m_listView->setScrollBarPositionFromCorner(engine::Vec2(2, 2));
    m_listView->setScrollBarColor({255, 255, 255});
    m_listView->setScrollBarOpacity(200);
    m_listView->setBounceEnabled(true);
    m_listView->setInnerContainerSize(engine::Size(win.width, kListHeight));
    addChild(m_listView);

    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
        list.at(static_cast<size_t>(i))->RowX = 0;
        // RowY is the distance from the top of the content down to the row's baseline: one step
        // for the first row, two for the second, and so on.
        list.at(static_cast<size_t>(i))->RowY = static_cast<int>(kRowStep + kRowStep * static_cast<float>(i));
    }
    const float lastY = kRowStep + kRowStep * static_cast<float>(count - 1);
    // Leaves 153 units beneath the last baseline. The view may keep a larger height than asked
    // for, so the real one is read back before the rows are placed.
    m_listView->setInnerContainerSize(engine::Size(win.width, std::floor(lastY + 150 + 3)));
    // Rows hang from the top of the content as it really is: the view never
    // lets it be shorter than itself.
    const float innerHeight = m_listView->getInnerContainerSize().height;
    for (int i = 0; i < count; ++i)
        addRow(i, innerHeight - static_cast<float>(list.at(static_cast<size_t>(i))->RowY));
}

void KDOfferwallLayer::addRow(int index, float baseline)
{
    // The index must be valid and m_listView set; startInit calls this only from its loop over the
    // list.
    const KDOfferwallInfoItem* item = KDOfferwallInfo::KDOfferwallInfoList.at(static_cast<size_t>(index));
    const float listWidth = m_listView->getContentSize().width;

    engine::Sprite* line = engine::Sprite::create("images/kdoffer/kdoffer_line.png");
    line->setAnchorPoint(engine::Vec2(0.5f, 0));
    line->setPosition(listWidth / 2, baseline);
    m_listView->addChild(line);

    // Type 2 offers get the check images and no reward label; touchEvent uses the same value to
    // choose between the server call and the install check.
    const bool waitingForInstall = item->Type == 2;
    const RowImages& images = waitingForInstall ? kCheckImages : kGetImages;
    engine::Button* button = engine::Button::create(images.normal, images.pressed, images.disabled);
    button->setAnchorPoint(engine::Vec2(0, 0.5f));
    // The anchor is on the left edge, so the button's own width is subtracted to leave 12 units at
    // the right. In a list 720 wide, a button 150 wide starts at 558.
    button->setPosition(listWidth - button->getContentSize().width - 12, baseline + 78);
    button->setTag(index);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::Button::TouchEventType type) { touchEvent(sender, type); });
    m_listView->addChild(button);

    if (!waitingForInstall) {
        engine::Label* reward =
            engine::Label::create("+" + KDUtils::to_string(MemberInfo::KDOfferwallPrice), "fonts/BM-HANNA.ttf", 40,
                                  engine::Size(), engine::TextHAlignment::Right, engine::TextVAlignment::Center);
        reward->setAnchorPoint(engine::Vec2(0, 0.5f));
        reward->setTextColor({255, 255, 255, 255});
        reward->setPosition(72, 51);
        // Shares the button's index but is a child of the button, so the success handler finds the
        // button in the list view first and then this label inside it.
        reward->setTag(index);
        // The amount is the server's: a long one shrinks to stay on the button.
        KDLabelFit::shrinkToWidth(reward, button->getContentSize().width - 72 - 10);
        button->addChild(reward);
    }

    auto* icon = KDSpriteImageDown::create(item->IconUrl, kIconSize, kIconSize);
    icon->setAnchorPoint(engine::Vec2(0, 0.5f));
    icon->setPosition(22, baseline + 78);
    // The offset keeps icon tags apart from the button tags, which are plain indices in the same
    // list view.
    icon->setTag(kIconTagBase + index);
    m_listView->addChild(icon);

    // With an icon 118 wide the texts start at 22 + 118 + 10 = 150. The icon must be positioned
    // before this line, since both texts are placed from it.
    const float textX = icon->getPositionX() + icon->getContentSize().width + 10;
    // The server's texts end before the row's button.
    const float textWidth = button->getPositionX() - 10 - textX;
    engine::Label* title = engine::Label::createWithSystemFont(item->Title + " (설치형)", "", 26);
    title->setAnchorPoint(engine::Vec2(0, 0.5f));
    title->setTextColor({0, 0, 0, 255});
    title->setPosition(textX, icon->getPositionY() + 24);
    KDLabelFit::ellipsizeToWidth(title, textWidth);
    m_listView->addChild(title);

    engine::Label* content = engine::Label::createWithSystemFont(item->Content, "", 21);
    content->setAnchorPoint(engine::Vec2(0, 0.5f));
    content->setTextColor({0, 108, 255, 255});
    content->setPosition(textX, icon->getPositionY() - 26);
    KDLabelFit::ellipsizeToWidth(content, textWidth);
    m_listView->addChild(content);
}

void KDOfferwallLayer::stopIconDownloads()
{
    if (!m_listView)
        return;
    // Looks one index past the current count because a credited offer is erased before the rows
    // are rebuilt. With five rows and four offers left, i runs from 0 to 4 and still reaches the
    // last icon.
    const int count = static_cast<int>(KDOfferwallInfo::KDOfferwallInfoList.size());
    // The list may have shrunk since the rows were built; the rows' own tags
    // are what counts.
    for (int i = 0; i < count + 1; ++i)
        if (auto* icon = dynamic_cast<KDSpriteImageDown*>(m_listView->getChildByTag(kIconTagBase + i)))
            icon->stopResponseCallBack();
}

void KDOfferwallLayer::touchEvent(engine::Ref* sender, engine::Button::TouchEventType type)
{
    // Acts only when the touch ends on the button; the other phases of a touch are ignored.
    if (type != engine::Button::TouchEventType::Ended)
        return;
    KDUtils::playEffect(kClickSound);
    // Remembered beyond this call: the reply handler and DoKDOfferwallCoinUpdate both use it to
    // find the offer that was tapped.
    m_selectedIndex = static_cast<engine::Node*>(sender)->getTag();
    KDOfferwallInfoItem* item = offerAt(m_selectedIndex);
    if (!item)
        return;
    if (item->Type == 0)
        DoKDOfferwallCheck(item->MemberTable);
    else if (item->Type == 2)
        KDEnvironment::JniInstallCheck(item->PackageName.c_str());
}

void KDOfferwallLayer::btnCloseCallBack(engine::Ref*)
{
    // Repeats the menu's own check, so a direct call cannot close the layer while a server call
    // has the menu switched off.
    if (!m_menu->isEnabled())
        return;
    stopIconDownloads();
    KDUtils::playEffect(kClickSound);
    // The layer's tag doubles as the screen code to go back to, so whoever opens the layer must
    // set it. It is read before the removal below, which may free the layer.
    const int restoredCode = getTag();
    KDEnvironment::getInstance()->setCurSceneScreen(restoredCode);
    // Removing the layer may free it: the delegate is read first.
    KDOfferwallLayerDelegate* delegate = m_delegate;
    removeFromParent();
    // Runs once the layer is gone but before the delegate is told, so the host's coin label is
    // already up to date when its handler runs.
    KDCoinRefresh::refreshScene(hostSceneTagFor(restoredCode));
    if (delegate)
        delegate->onKDOfferwallLayerClose();
}

void KDOfferwallLayer::reTryCallBack(engine::Ref*)
{
    KDUtils::playEffect(kClickSound);
    m_retryButton->setVisible(false);
    DoKDOfferwallList();
}

void KDOfferwallLayer::onSp_KDOfferwallListSuccess(int mode)
{
    endCall();
    if (mode == Sp_KDOfferwallList::kModeList) {
        startInit();
    } else if (mode == Sp_KDOfferwallList::kModeCheck) {
        // The tapped row is changed in place, without a rebuild: its button takes the check images
        // and its reward label is hidden, matching what addRow makes for a type 2 offer.
        if (m_listView)
            if (auto* button = dynamic_cast<engine::Button*>(m_listView->getChildByTag(m_selectedIndex))) {
                button->loadTextures(kCheckImages.normal, kCheckImages.pressed, kCheckImages.disabled);
                if (engine::Node* reward = button->getChildByTag(m_selectedIndex))
                    reward->setVisible(false);
            }
        if (KDOfferwallInfoItem* item = offerAt(m_selectedIndex))
            KDEnvironment::JniShowAndroidMarket(item->PackageName.c_str());
    } else if (mode == Sp_KDOfferwallList::kModeCoinUpdate) {
        if (KDOfferwallInfoItem* item = offerAt(m_selectedIndex)) {
            // The package name is used before the erase, after which the item may be gone.
            KDEnvironment::JniInstallAppStart(item->PackageName.c_str());
            // Erased before startInit so that the new rows get matching indices: when offer 1 of
            // four is credited, the former offer 2 becomes row 1.
            KDOfferwallInfo::KDOfferwallInfoList.erase(static_cast<size_t>(m_selectedIndex));
        }
        startInit();
        const std::string message = "무료코인\n" + KDUtils::to_string(MemberInfo::KDOfferwallPrice) + "코인 획득.";
        KDEnvironment::getInstance()->showAlertView("", message.c_str(), "확인", "", 0, nullptr);
    }
}

void KDOfferwallLayer::onSp_KDOfferwallListFail(int code, int mode)
{
    endCall();
    if (mode == Sp_KDOfferwallList::kModeList) {
        KDUtils::showToast(kCommFailMessage, TOAST_BOTTOM);
        // Retry is offered for a failed list load only; a failed check or credit leaves the rows
        // up, to be tapped again.
        m_retryButton->setVisible(true);
        removeList();
    } else if (mode == Sp_KDOfferwallList::kModeCheck && code == Sp_KDOfferwallList::kNotFirstTimeUser) {
        // The call has already dropped the offer from the list.
        startInit();
        KDUtils::showToast("최초 사용자가 아닙니다.", TOAST_BOTTOM);
    } else {
        KDUtils::showToast(kCommFailMessage, TOAST_BOTTOM);
    }
}

// The menu holds just the close and retry items; the row buttons belong to the list view and are
// not switched here.
void KDOfferwallLayer::buttonEnable()
{
    m_menu->setEnabled(true);
}

void KDOfferwallLayer::buttonDisable()
{
    m_menu->setEnabled(false);
}
