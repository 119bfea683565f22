package jp.purumabecchi.test;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * Carries every Java method the bridges call, with its exact signature, and
 * records each call as one line: name(arg, ...), strings quoted with every
 * character outside printable ASCII written as a UTF-16 escape, so a test
 * sees exactly which units arrived. Results are set by the test.
 */
public class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static boolean videoReady;
    private static boolean adfurikunReady;
    private static int apiLevel;
    private static String version = "";
    private static String uniqueId = "";
    // One long-lived Java thread, as a phone's UI thread is.
    private static final ExecutorService worker = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "test-worker");
        t.setDaemon(true);
        return t;
    });

    public static native void postShareNotification();

    public static native void postVideoNotification();

    // Test controls.

    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static synchronized void setResults(boolean unity, boolean adfurikun, int api, String ver, String id) {
        videoReady = unity;
        adfurikunReady = adfurikun;
        apiLevel = api;
        version = ver;
        uniqueId = id;
    }

    /** Calls a native method (0 share, 1 video) from a new Java thread and waits for it. */
    public static void fireFromThread(int which) throws InterruptedException {
        Thread t = new Thread(() -> fireHere(which), "test-ui");
        t.start();
        t.join();
    }

    /** The same on the one worker thread: every call comes from the same Java thread. */
    public static void fireOnWorker(int which) throws Exception {
        worker.submit(() -> fireHere(which)).get();
    }

    public static void fireHere(int which) {
        if (which == 0) postShareNotification();
        else postVideoNotification();
    }

    public static int liveThreadsNamed(String name) {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet())
            if (t.getName().equals(name)) n++;
        return n;
    }

    // The bridges' methods.

    public static void loadIntersAd() { record("loadIntersAd"); }
    public static boolean showCanShowVideoAdfurikun() { record("showCanShowVideoAdfurikun"); return adfurikunReady; }
    public static void showRewardedVideoAdfurikun() { record("showRewardedVideoAdfurikun"); }
    public static boolean showCanShowVideo() { record("showCanShowVideo"); return videoReady; }
    public static void showRewardedVideo() { record("showRewardedVideo"); }
    public static void showShareDialogJava(String text, String app) { record("showShareDialogJava", text, app); }
    public static void showShareCharaDialogJava(String text, String app, String path) {
        record("showShareCharaDialogJava", text, app, path);
    }
    public static void trackView(String name) { record("trackView", name); }
    public static void trackEvent(String category, String action, String label) {
        record("trackEvent", category, action, label);
    }
    public static void presentRanking() { record("presentRanking"); }
    public static void sendRanking(String a, String b, long rate, long taps) { record("sendRanking", a, b, rate, taps); }
    public static void sendReincarnationRanking(String a, long count) { record("sendReincarnationRanking", a, count); }
    public static void showLocalNotification(String message, int seconds, int id) {
        record("showLocalNotification", message, seconds, id);
    }
    public static void cancelLocalNotification(int id) { record("cancelLocalNotification", id); }
    public static void showOpenUrl(String url) { record("showOpenUrl", url); }
    public static int getApiLevel() { record("getApiLevel"); return apiLevel; }
    public static String getVersionNo() { record("getVersionNo"); return version; }
    public static String getUniqueId() { record("getUniqueId"); return uniqueId; }

    private static String quote(String s) {
        if (s == null) return "null";
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') b.append(c);
            else b.append(String.format("\\u%04x", (int) c));
        }
        return b.append('"').toString();
    }

    private static synchronized void record(String name, Object... args) {
        StringBuilder b = new StringBuilder(name).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) b.append(", ");
            b.append(args[i] instanceof String || args[i] == null ? quote((String) args[i]) : String.valueOf(args[i]));
        }
        calls.add(b.append(')').toString());
    }
}
