#pragma once

#include "app/KDEnvironmentAlertDelegate.h"
#include "net/Sp_Apps.h"
#include "net/Sp_AppsADS.h"
#include "net/Sp_AppsADSDialog.h"
#include "net/Sp_AppsNum.h"
#include "net/Sp_Info.h"
#include "net/Sp_MemberInfo.h"
#include "net/Sp_QList.h"
#include "net/Sp_Start.h"

#include "engine/base/TaskOwner.h"
#include "engine/scene/Layer.h"

#include <memory>

namespace engine {
class ProgressTimer;
class Scene;
class Sprite;
} // namespace engine

// The loading scene: the title picture, the permission hand-shake with the
// Java activity, then the start-up chain of eight server calls with its
// progress bar, the sound preload on a worker thread, the forced update
// check, and on to the main menu.
//
// Sections: layout; the chain (Do steps and the call replies); the end of
// the chain (sounds, update check, leaving); popups.
class IntroScene : public engine::Layer,
                   public KDEnvironmentAlertDelegate,
                   public Sp_AppsNumDelegate,
                   public Sp_AppsDelegate,
                   public Sp_MemberInfoDelegate,
                   public Sp_InfoDelegate,
                   public Sp_StartDelegate,
                   public Sp_AppsADSDelegate,
                   public Sp_AppsADSDialogDelegate,
                   public Sp_QListDelegate {
public:
    static constexpr int kTag = 1000;
    static constexpr int kFailPopupTag = 0;
    static constexpr int kUpdatePopupTag = 1;

    // A scene holding the layer under tag 1000.
    static engine::Scene* createScene();
    static IntroScene* create();

    bool init() override;

    // The Java activity is ready (NativeJniGameStart): spinner on, chain on.
    void initStart();

    void DoAndroidInit();
    void DoAppsNum();
    void DoApps();
    void DoMemberInfo();
    void DoInfo();
    void DoStart();
    void DoAppsADS();
    void DoAppsADSDialog();
    void DoQList();

    void progressLadingPercentage();
    void fail();
    void loadSound();
    void directUpdateCheck();
    void callMainScene();

    void onSp_AppsNumSuccess() override;
    void onSp_AppsNumFail(int code) override;
    void onSp_AppsSuccess() override;
    void onSp_AppsFail(int code) override;
    void onSp_MemberInfoSuccess() override;
    void onSp_MemberInfoFail(int code) override;
    void onSp_InfoSuccess() override;
    void onSp_InfoFail(int code) override;
    void onSp_StartSuccess() override;
    void onSp_StartFail(int code) override;
    void onSp_AppsADSSuccess() override;
    void onSp_AppsADSFail(int code) override;
    void onSp_AppsADSDialogSuccess() override;
    void onSp_AppsADSDialogFail(int code) override;
    void onSp_QListSuccess() override;
    void onSp_QListFail(int code) override;

    void onKDEnvironmentAlertDone(int tag) override;
    void onKDEnvironmentAlertCancel(int tag) override;

    int getStep() const { return m_step; }
    engine::ProgressTimer* getProgressBar() const { return m_progressBar; }
    engine::Sprite* getSpinner() const { return m_spinner; }

    ~IntroScene() override;

protected:
    IntroScene() = default;

private:
    // Every fail operation of the chain: only "no usable answer" shows the
    // popup; a refusal stops the chain where it is.
    void chainCallFailed(int code);

    int m_step = 0;
    engine::Sprite* m_spinner = nullptr;            // not owned; a child of this layer
    engine::ProgressTimer* m_progressBar = nullptr; // not owned; a child of this layer

    std::unique_ptr<Sp_AppsNum> m_spAppsNum;
    std::unique_ptr<Sp_Apps> m_spApps;
    std::unique_ptr<Sp_MemberInfo> m_spMemberInfo;
    std::unique_ptr<Sp_Info> m_spInfo;
    std::unique_ptr<Sp_Start> m_spStart;
    std::unique_ptr<Sp_AppsADS> m_spAppsADS;
    std::unique_ptr<Sp_AppsADSDialog> m_spAppsADSDialog;
    std::unique_ptr<Sp_QList> m_spQList;
    // The sound preloader's answer is dropped when the layer is gone by then.
    engine::TaskOwner m_tasks;
};
