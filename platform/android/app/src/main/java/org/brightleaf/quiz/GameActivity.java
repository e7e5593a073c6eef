package org.brightleaf.quiz;

import android.app.Activity;
import android.app.AlertDialog;
import android.content.Intent;
import android.net.Uri;
import android.os.Bundle;
import android.provider.Settings;
import android.view.MotionEvent;
import android.view.SurfaceHolder;
import android.view.SurfaceView;

/**
 * The thin Android activity: it hosts the surface, runs the native core on a render thread of
 * its own, hands touches, the back key and the lifecycle over, and does for the game what
 * {@link BrightleafActivity.Services} asks (dialogs, store pages, exit). The ad, offerwall and
 * store-purchase SDKs are not wired here.
 */
public final class GameActivity extends Activity implements BrightleafActivity.Services, SurfaceHolder.Callback {
    static {
        System.loadLibrary("brightleaf");
    }

    private static final String SERVER = "http://10.0.2.2:8080/";
    private static final String REALTIME_A = "http://10.0.2.2:3000";
    private static final String REALTIME_B = "http://10.0.2.2:3001";

    private Thread renderThread;
    private volatile boolean running;

    @Override
    protected void onCreate(Bundle saved) {
        super.onCreate(saved);
        SurfaceView view = new SurfaceView(this);
        view.getHolder().addCallback(this);
        view.setOnTouchListener((v, event) -> {
            int phase;
            switch (event.getActionMasked()) {
                case MotionEvent.ACTION_DOWN: phase = 0; break;
                case MotionEvent.ACTION_MOVE: phase = 1; break;
                case MotionEvent.ACTION_UP: phase = 2; break;
                case MotionEvent.ACTION_CANCEL: phase = 3; break;
                default: return true;
            }
            BrightleafActivity.nativeTouch(phase, event.getPointerId(0), event.getX(), event.getY());
            return true;
        });
        setContentView(view);
        BrightleafActivity.setServices(this);
    }

    @Override
    public void surfaceCreated(SurfaceHolder holder) {
        running = true;
        final String assets = getFilesDir().getAbsolutePath() + "/assets";
        final String writable = getFilesDir().getAbsolutePath() + "/";
        renderThread = new Thread(() -> {
            BrightleafActivity.nativeStart(assets, writable, SERVER, REALTIME_A, REALTIME_B);
            long last = System.nanoTime();
            while (running) {
                long now = System.nanoTime();
                float seconds = Math.min(0.1f, (now - last) / 1e9f);
                last = now;
                if (!BrightleafActivity.nativeFrame(seconds)) {
                    runOnUiThread(this::finish);
                    break;
                }
                try {
                    Thread.sleep(16);
                } catch (InterruptedException e) {
                    break;
                }
            }
            BrightleafActivity.nativeStop();
        }, "render");
        renderThread.start();
    }

    @Override
    public void surfaceChanged(SurfaceHolder holder, int format, int width, int height) {
        BrightleafActivity.nativeSurfaceSize(width, height);
    }

    @Override
    public void surfaceDestroyed(SurfaceHolder holder) {
        running = false;
        try {
            renderThread.join();
        } catch (InterruptedException ignored) {
            Thread.currentThread().interrupt();
        }
    }

    @Override
    protected void onPause() {
        super.onPause();
        BrightleafActivity.nativePause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        BrightleafActivity.nativeResume();
    }

    @Override
    public void onBackPressed() {
        BrightleafActivity.nativeBackKey();
    }

    // --- What the game asks of the platform (called on the render thread) ---

    @Override public void androidMAuthority() {
        // Nothing to ask for on this build: the game starts at once, from the UI thread.
        runOnUiThread(BrightleafActivity::NativeJniGameStart);
    }
    @Override public boolean androidInit() { return true; }
    @Override public String memberId() {
        return Settings.Secure.getString(getContentResolver(), Settings.Secure.ANDROID_ID);
    }
    @Override public String version() { return "1"; }
    @Override public String packageName() { return getPackageName(); }

    @Override
    public void showAlertDialog(String title, String message, String confirm, String cancel, int tag) {
        runOnUiThread(() -> {
            AlertDialog.Builder builder = new AlertDialog.Builder(this).setTitle(title).setMessage(message)
                .setCancelable(false)
                .setPositiveButton(confirm, (d, w) -> BrightleafActivity.NativeJniAlertDialogDone(tag));
            if (cancel != null && !cancel.isEmpty())
                builder.setNegativeButton(cancel, (d, w) -> BrightleafActivity.NativeJniAlertDialogCancel(tag));
            builder.show();
        });
    }

    @Override public void appExit() { runOnUiThread(this::finish); }
    @Override public void showAndroidMarket(String packageName) {
        openUri("market://details?id=" + packageName);
    }
    @Override public void showAndroidMarketLinkUrl(String url) { openUri(url); }
    @Override public void showNoticeWeb() {}
    @Override public void showAdBanner(boolean shown) {}
    @Override public void admobInterstitialLoad() {}
    @Override public void showFullBanner() {}
    @Override public void showOffer(int kind) {}
    @Override public void offerWallPointCheck() {}
    @Override public void showInApp(int pack) {}
    @Override public void installCheck(String packageName) {}
    @Override public void installAppStart(String packageName) {
        Intent launch = getPackageManager().getLaunchIntentForPackage(packageName);
        if (launch != null) runOnUiThread(() -> startActivity(launch));
    }

    private void openUri(String uri) {
        runOnUiThread(() -> startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(uri))));
    }
}
