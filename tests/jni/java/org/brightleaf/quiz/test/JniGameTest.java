package org.brightleaf.quiz.test;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.brightleaf.quiz.BrightleafActivity;

/**
 * The game's native core in a Java virtual machine, through the same JNI calls an Android
 * runtime makes: a render thread runs the engine, a UI thread delivers the activity's callbacks,
 * and the real dev game server answers on a free port.
 *
 * <p>Usage: JniGameTest start|update ASSET_ROOT SERVER_DIR WORK_DIR
 */
public final class JniGameTest {
    /** Calls every method of the native bridge's table once; returns how many were found. */
    static native int probeBridge();

    /** The value the probe passes for each argument type. */
    static final String PROBE_TEXT = "값 \uD83C\uDF89";
    static final int PROBE_INT = 7;

    private static int failures = 0;

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAILED: " + what);
        } else {
            System.out.println("ok: " + what);
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 4) throw new IllegalArgumentException("usage: start|update ASSET_ROOT SERVER_DIR WORK_DIR");
        String mode = args[0];
        Path assets = Path.of(args[1]);
        Path serverDir = Path.of(args[2]);
        Path work = Files.createDirectories(Path.of(args[3]));
        System.loadLibrary("brightleaf_jni_test");

        ExecutorService uiThread = Executors.newSingleThreadExecutor(r -> new Thread(r, "ui"));
        // A Korean package name with a character outside the Basic Multilingual Plane: it crosses
        // JNI both ways in the update scenario.
        String packageName = mode.equals("update") ? "org.brightleaf.퀴즈\uD83C\uDF89" : "org.brightleaf.quiz";
        RecordingServices services = new RecordingServices(uiThread, packageName);
        BrightleafActivity.setServices(services);

        try (DevStack stack = DevStack.start(serverDir, work, mode.equals("update"))) {
            EngineLoop engine = new EngineLoop(assets, work.resolve("client/"), stack);
            engine.start();
            try {
                if (mode.equals("start")) playStart(engine, services, uiThread);
                else playUpdate(engine, services, uiThread);
            } finally {
                engine.finish();
            }
            check(engine.error == null, "the engine thread ran without a Java exception " + engine.error);
        } finally {
            uiThread.shutdownNow();
        }
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }

    private static void playStart(EngineLoop engine, RecordingServices services, ExecutorService uiThread)
            throws Exception {
        check(engine.waitForScreen(1001, 60), "the start-up chain reached the main menu");
        List<String> started = new ArrayList<>();
        for (RecordingServices.Call call : services.calls()) started.add(call.method);
        check(started.indexOf("JniAndroid_M_Authority") == 0, "permissions were asked first: " + started);
        check(started.contains("JniAndroidInit") && started.contains("JniGetMemberID"),
              "the chain asked the activity for its set-up and the member id: " + started);

        // Every method of the native table, called once from the engine thread: a name or signature
        // the Java class does not have is "not found" and missing here.
        services.clear();
        int found = engine.call(JniGameTest::probeBridge);
        List<RecordingServices.Call> probed = services.calls();
        check(found == 18, "all 18 methods of the table were found, got " + found + ": " + probed);
        check(probed.size() == 18, "each method was called once: " + probed);
        for (RecordingServices.Call call : probed) {
            for (Object arg : call.args) {
                boolean fits = arg.equals(PROBE_TEXT) || arg.equals(PROBE_INT) || arg.equals(Boolean.TRUE);
                check(fits, call.method + " received the probe's values as Java types: " + call.args);
            }
        }

        // Callbacks from another Java thread while frames run: each is posted to the engine thread.
        services.clear();
        Thread storm = new Thread(() -> {
            for (int i = 0; i < 300; i++) {
                BrightleafActivity.NativeJniInAppShowProgress();
                BrightleafActivity.NativeJniInAppHideProgress();
                BrightleafActivity.NativeJniAlertDialogCancel(-1);
            }
        }, "callbacks");
        storm.start();
        storm.join(30_000);
        check(!storm.isAlive(), "the callback thread finished");
        check(engine.waitForFrames(30, 10), "frames went on after the callbacks");
        check(engine.screen == 1001, "the main menu still shows");

        // The back key on the main menu asks the activity to exit.
        uiThread.execute(BrightleafActivity::nativeBackKey);
        check(services.waitFor(c -> c.method.equals("JniAppExit"), 10) != null, "the back key asked the activity to exit");
    }

    private static void playUpdate(EngineLoop engine, RecordingServices services, ExecutorService uiThread)
            throws Exception {
        RecordingServices.Call dialog = services.waitFor(c -> c.method.equals("JniShowAlertDialog"), 60);
        check(dialog != null, "the update check opened a native dialog");
        if (dialog == null) return;
        check(dialog.args.get(0).equals("업데이트"), "its title arrived as Java text: " + dialog.args.get(0));
        check(dialog.args.get(1).equals("최신버전으로 업데이트 해주세요.\n업데이트 후 이용이 가능합니다."),
              "its message arrived whole: " + dialog.args.get(1));
        check(dialog.args.get(2).equals("업데이트") && dialog.args.get(3).equals("취소"), "its buttons: " + dialog.args);
        int tag = (Integer) dialog.args.get(4);
        // The player taps "업데이트" on the UI thread.
        uiThread.execute(() -> BrightleafActivity.NativeJniAlertDialogDone(tag));
        RecordingServices.Call market = services.waitFor(c -> c.method.equals("JniShowAndroidMarket"), 10);
        check(market != null, "the store page was asked for");
        if (market != null)
            check(market.args.get(0).equals("org.brightleaf.퀴즈\uD83C\uDF89"),
                  "the package name came back unchanged through UTF-8: " + market.args.get(0));
        check(engine.waitForEnd(10), "the game then ended its loop");
    }

    /** The render thread: the engine's frames, and calls the test hands it between frames. */
    static final class EngineLoop extends Thread {
        private final Path assets;
        private final Path dataDir;
        private final DevStack stack;
        private final ConcurrentLinkedQueue<Runnable> tasks = new ConcurrentLinkedQueue<>();
        volatile int screen = 0;
        volatile long frames = 0;
        volatile boolean ended = false;
        volatile boolean stopping = false;
        volatile Throwable error = null;

        EngineLoop(Path assets, Path dataDir, DevStack stack) throws IOException {
            super("render");
            this.assets = assets;
            this.dataDir = Files.createDirectories(dataDir);
            this.stack = stack;
        }

        @Override
        public void run() {
            try {
                BrightleafActivity.nativeStart(assets.toString(), dataDir.toString() + "/", stack.gameUrl,
                                               stack.realtimeA, stack.realtimeB);
                BrightleafActivity.nativeSurfaceSize(1080, 1920);
                while (!stopping) {
                    Runnable task;
                    while ((task = tasks.poll()) != null) task.run();
                    if (!ended && !BrightleafActivity.nativeFrame(1 / 60f)) ended = true;
                    screen = BrightleafActivity.nativeSceneTag();
                    frames++;
                    Thread.sleep(1);
                }
            } catch (Throwable t) {
                error = t;
            } finally {
                BrightleafActivity.nativeStop();
            }
        }

        interface IntCall {
            int call();
        }

        int call(IntCall call) throws InterruptedException {
            int[] result = {-1};
            boolean[] done = {false};
            tasks.add(() -> {
                result[0] = call.call();
                synchronized (done) {
                    done[0] = true;
                    done.notifyAll();
                }
            });
            synchronized (done) {
                long deadline = System.currentTimeMillis() + 10_000;
                while (!done[0] && System.currentTimeMillis() < deadline) done.wait(100);
            }
            return result[0];
        }

        boolean waitForScreen(int code, double seconds) throws InterruptedException {
            long deadline = System.nanoTime() + (long) (seconds * 1e9);
            while (screen != code && System.nanoTime() < deadline && isAlive()) Thread.sleep(10);
            return screen == code;
        }

        boolean waitForFrames(long count, double seconds) throws InterruptedException {
            long target = frames + count;
            long deadline = System.nanoTime() + (long) (seconds * 1e9);
            while (frames < target && System.nanoTime() < deadline && isAlive()) Thread.sleep(5);
            return frames >= target;
        }

        boolean waitForEnd(double seconds) throws InterruptedException {
            long deadline = System.nanoTime() + (long) (seconds * 1e9);
            while (!ended && System.nanoTime() < deadline && isAlive()) Thread.sleep(10);
            return ended;
        }

        void finish() throws InterruptedException {
            stopping = true;
            join(20_000);
        }
    }

    /** The dev stack on free loopback ports, stopped when the test ends, however it ends. */
    static final class DevStack implements AutoCloseable {
        final Process process;
        final String gameUrl;
        final String realtimeA;
        final String realtimeB;

        private DevStack(Process process, String gameUrl, String realtimeA, String realtimeB) {
            this.process = process;
            this.gameUrl = gameUrl;
            this.realtimeA = realtimeA;
            this.realtimeB = realtimeB;
        }

        static DevStack start(Path serverDir, Path work, boolean forceUpdate) throws IOException {
            List<String> command = new ArrayList<>(List.of("node", serverDir.resolve("src/index.js").toString(),
                "--http-port", "0", "--realtime-a-port", "0", "--realtime-b-port", "0",
                "--data-dir", work.resolve("server").toString()));
            // The update scenario has the server ask for a newer version; the start scenario
            // leaves the start popups out, so that the back key on the main menu means exit.
            Path settings = work.resolve("dev-stack.settings.json");
            Files.writeString(settings, forceUpdate ? "{\"info\": {\"IsUpdateDirect\": 1, \"App_Version\": 5}}"
                                                    : "{\"start\": {\"IsShow\": 0}}");
            command.add("--settings");
            command.add(settings.toString());
            Process process = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT).start();
            BufferedReader out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            Pattern listening = Pattern.compile("^listening http=(\\d+) realtime-a=(\\d+) realtime-b=(\\d+)");
            String line;
            while ((line = out.readLine()) != null) {
                Matcher m = listening.matcher(line);
                if (m.find())
                    return new DevStack(process, "http://127.0.0.1:" + m.group(1) + "/", "http://127.0.0.1:" + m.group(2),
                                        "http://127.0.0.1:" + m.group(3));
            }
            process.destroyForcibly();
            throw new IOException("the dev stack did not start");
        }

        @Override
        public void close() throws InterruptedException {
            process.destroy();
            if (!process.waitFor(10, TimeUnit.SECONDS)) process.destroyForcibly().waitFor();
        }
    }
}
