package org.brightleaf.quiz;

/**
 * The Java side of the game's bridge: the static methods the native core calls by name and JNI
 * signature, and the native methods it exports. Plain Java, so that the Android app and the
 * desktop's JVM test compile the same file; what the methods do on a phone is the job of
 * {@link Services}, which the Android activity implements and installs.
 *
 * <p>Threads: the native core calls these methods on its engine thread (the surface's render
 * thread). A service that answers later (a dialog, a purchase) calls the native callback from
 * whichever thread it is on; the native side posts it to the engine thread.
 */
public final class BrightleafActivity {
    /** What the platform does for the game. Every method may be called on the engine thread. */
    public interface Services {
        void androidMAuthority();
        boolean androidInit();
        String memberId();
        String version();
        String packageName();
        void showAlertDialog(String title, String message, String confirm, String cancel, int tag);
        void appExit();
        void showAndroidMarket(String packageName);
        void showAndroidMarketLinkUrl(String url);
        void showNoticeWeb();
        void showAdBanner(boolean shown);
        void admobInterstitialLoad();
        void showFullBanner();
        void showOffer(int kind);
        void offerWallPointCheck();
        void showInApp(int pack);
        void installCheck(String packageName);
        void installAppStart(String packageName);
    }

    private static volatile Services services;

    private BrightleafActivity() {}

    public static void setServices(Services s) {
        services = s;
    }

    // --- Called by the native core ---

    public static void JniAndroid_M_Authority() {
        Services s = services;
        if (s != null) s.androidMAuthority();
    }

    public static boolean JniAndroidInit() {
        Services s = services;
        return s != null && s.androidInit();
    }

    public static String JniGetMemberID() {
        Services s = services;
        return s == null ? "" : s.memberId();
    }

    public static String JniGetVersion() {
        Services s = services;
        return s == null ? "" : s.version();
    }

    public static String JniGetPackageName() {
        Services s = services;
        return s == null ? "" : s.packageName();
    }

    public static void JniShowAlertDialog(String title, String message, String confirm, String cancel, int tag) {
        Services s = services;
        if (s != null) s.showAlertDialog(title, message, confirm, cancel, tag);
    }

    public static void JniAppExit() {
        Services s = services;
        if (s != null) s.appExit();
    }

    public static void JniShowAndroidMarket(String packageName) {
        Services s = services;
        if (s != null) s.showAndroidMarket(packageName);
    }

    public static void JniShowAndroidMarketLinkUrl(String url) {
        Services s = services;
        if (s != null) s.showAndroidMarketLinkUrl(url);
    }

    public static void JniShowNoticeWeb() {
        Services s = services;
        if (s != null) s.showNoticeWeb();
    }

    public static void JniShowAdBanner(boolean shown) {
        Services s = services;
        if (s != null) s.showAdBanner(shown);
    }

    public static void JniAdmobInterstitialLoad() {
        Services s = services;
        if (s != null) s.admobInterstitialLoad();
    }

    public static void JniShowFullBanner() {
        Services s = services;
        if (s != null) s.showFullBanner();
    }

    public static void JniShowOffer(int kind) {
        Services s = services;
        if (s != null) s.showOffer(kind);
    }

    public static void JniOfferWallPointCheck() {
        Services s = services;
        if (s != null) s.offerWallPointCheck();
    }

    public static void JniShowInApp(int pack) {
        Services s = services;
        if (s != null) s.showInApp(pack);
    }

    public static void JniInstallCheck(String packageName) {
        Services s = services;
        if (s != null) s.installCheck(packageName);
    }

    public static void JniInstallAppStart(String packageName) {
        Services s = services;
        if (s != null) s.installAppStart(packageName);
    }

    // --- The native core's callbacks; any thread ---

    public static native void NativeJniGameStart();
    public static native void NativeJniAlertDialogDone(int tag);
    public static native void NativeJniAlertDialogCancel(int tag);
    public static native void NativeJniOfferCoinUpdate(int coins, String message);
    public static native void NativeJniInAppCoinUpdate(String productId);
    public static native void NativeJniInAppShowProgress();
    public static native void NativeJniInAppHideProgress();
    public static native void NativeJniOnBackPressed();
    public static native void NativeJniInstallCheckCoinUpdate();

    // --- The shell: the render thread runs the engine ---

    /** Sets the engine up and shows the loading scene; on the render thread. */
    public static native void nativeStart(String assetRoot, String writablePath, String server,
                                          String realtimeA, String realtimeB);
    /** One frame of `seconds`; false once the game ended its loop. On the render thread. */
    public static native boolean nativeFrame(float seconds);
    /** Takes the engine down; on the render thread. */
    public static native void nativeStop();
    /** The tag of the scene showing (1000 loading, 1001 main menu, ...); on the render thread. */
    public static native int nativeSceneTag();

    public static native void nativeSurfaceSize(int width, int height);
    /** phase: 0 began, 1 moved, 2 ended, 3 cancelled; x and y in surface pixels. */
    public static native void nativeTouch(int phase, int id, float x, float y);
    public static native void nativeBackKey();
    public static native void nativePause();
    public static native void nativeResume();
}
