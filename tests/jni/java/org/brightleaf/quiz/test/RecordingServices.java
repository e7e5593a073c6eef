package org.brightleaf.quiz.test;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.function.Predicate;
import org.brightleaf.quiz.BrightleafActivity;

/**
 * The Java activity's services as a test sees them: every call the native core makes, with its
 * arguments as Java received them; answers as a phone would give them. What a phone does later
 * (granting permissions) comes back from the "UI thread", a thread of its own.
 */
final class RecordingServices implements BrightleafActivity.Services {
    static final class Call {
        final String method;
        final List<Object> args;

        Call(String method, Object... args) {
            this.method = method;
            this.args = Arrays.asList(args);
        }

        @Override
        public String toString() {
            return method + args;
        }
    }

    private final List<Call> calls = new ArrayList<>();
    private final ExecutorService uiThread;
    private final String packageName;

    RecordingServices(ExecutorService uiThread, String packageName) {
        this.uiThread = uiThread;
        this.packageName = packageName;
    }

    synchronized List<Call> calls() {
        return new ArrayList<>(calls);
    }

    synchronized void clear() {
        calls.clear();
    }

    /** The first call that matches, waiting up to `seconds`; null when none came. */
    Call waitFor(Predicate<Call> matches, double seconds) throws InterruptedException {
        long deadline = System.nanoTime() + (long) (seconds * 1e9);
        synchronized (this) {
            while (true) {
                for (Call call : calls)
                    if (matches.test(call)) return call;
                long left = deadline - System.nanoTime();
                if (left <= 0) return null;
                wait(Math.max(1, left / 1_000_000));
            }
        }
    }

    private synchronized void record(String method, Object... args) {
        calls.add(new Call(method, args));
        notifyAll();
    }

    @Override
    public void androidMAuthority() {
        record("JniAndroid_M_Authority");
        // Permissions granted: the activity starts the game from its UI thread.
        uiThread.execute(BrightleafActivity::NativeJniGameStart);
    }

    @Override
    public boolean androidInit() {
        record("JniAndroidInit");
        return true;
    }

    @Override
    public String memberId() {
        record("JniGetMemberID");
        return "jvm-member-1";
    }

    @Override
    public String version() {
        record("JniGetVersion");
        return "1";
    }

    @Override
    public String packageName() {
        record("JniGetPackageName");
        return packageName;
    }

    @Override
    public void showAlertDialog(String title, String message, String confirm, String cancel, int tag) {
        record("JniShowAlertDialog", title, message, confirm, cancel, tag);
    }

    @Override
    public void appExit() {
        record("JniAppExit");
    }

    @Override
    public void showAndroidMarket(String packageName) {
        record("JniShowAndroidMarket", packageName);
    }

    @Override
    public void showAndroidMarketLinkUrl(String url) {
        record("JniShowAndroidMarketLinkUrl", url);
    }

    @Override
    public void showNoticeWeb() {
        record("JniShowNoticeWeb");
    }

    @Override
    public void showAdBanner(boolean shown) {
        record("JniShowAdBanner", shown);
    }

    @Override
    public void admobInterstitialLoad() {
        record("JniAdmobInterstitialLoad");
    }

    @Override
    public void showFullBanner() {
        record("JniShowFullBanner");
    }

    @Override
    public void showOffer(int kind) {
        record("JniShowOffer", kind);
    }

    @Override
    public void offerWallPointCheck() {
        record("JniOfferWallPointCheck");
    }

    @Override
    public void showInApp(int pack) {
        record("JniShowInApp", pack);
    }

    @Override
    public void installCheck(String packageName) {
        record("JniInstallCheck", packageName);
    }

    @Override
    public void installAppStart(String packageName) {
        record("JniInstallAppStart", packageName);
    }
}
