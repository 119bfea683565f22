package jp.purumabecchi.game;

/**
 * Desktop stand-in for the app's host activity: every static method that the
 * game's bridges call, each printing one trace line (see JavaConsole) and
 * never throwing, and the two native methods that report back to the game.
 *
 * System properties (passed by the host as -D options; a bad value is told on
 * standard error and read as the default, see GameProperties):
 *   game.apiLevel       the API level getApiLevel() gives, 1 or more (default 30)
 *   game.videoReady     true or false: whether a rewarded video is ready (default false)
 *   game.autoCallbacks  true or false: whether a share pop-up and a video "close" at
 *                       once and report it through the native methods (default true)
 *
 * A report is made from a separate Java thread and waited for, as a phone's
 * UI thread would make it: the game queues it to its game thread and it takes
 * effect at the next frame, always before the next frame after the call.
 */
public class AppActivity {
    public static native void postShareNotification();

    public static native void postVideoNotification();

    public static void loadIntersAd() {
        JavaConsole.call("loadIntersAd");
    }

    public static boolean showCanShowVideoAdfurikun() {
        JavaConsole.call("showCanShowVideoAdfurikun");
        return videoReady();
    }

    public static void showRewardedVideoAdfurikun() {
        JavaConsole.call("showRewardedVideoAdfurikun");
        report(AppActivity::postVideoNotification, "postVideoNotification");
    }

    public static boolean showCanShowVideo() {
        JavaConsole.call("showCanShowVideo");
        return videoReady();
    }

    public static void showRewardedVideo() {
        JavaConsole.call("showRewardedVideo");
        report(AppActivity::postVideoNotification, "postVideoNotification");
    }

    public static void showShareDialogJava(String text, String app) {
        JavaConsole.call("showShareDialogJava", text, app);
        report(AppActivity::postShareNotification, "postShareNotification");
    }

    public static void showShareCharaDialogJava(String text, String app, String imagePath) {
        JavaConsole.call("showShareCharaDialogJava", text, app, imagePath);
        report(AppActivity::postShareNotification, "postShareNotification");
    }

    public static void trackView(String screenName) {
        JavaConsole.call("trackView", screenName);
    }

    public static void trackEvent(String category, String action, String label) {
        JavaConsole.call("trackEvent", category, action, label);
    }

    public static void presentRanking() {
        JavaConsole.call("presentRanking");
    }

    public static void sendRanking(String rateName, String tapName, long rate, long taps) {
        JavaConsole.call("sendRanking", rateName, tapName, rate, taps);
    }

    public static void sendReincarnationRanking(String name, long count) {
        JavaConsole.call("sendReincarnationRanking", name, count);
    }

    public static void showLocalNotification(String message, int seconds, int id) {
        JavaConsole.call("showLocalNotification", message, seconds, id);
    }

    public static void cancelLocalNotification(int id) {
        JavaConsole.call("cancelLocalNotification", id);
    }

    public static void showOpenUrl(String url) {
        JavaConsole.call("showOpenUrl", url);
    }

    public static int getApiLevel() {
        JavaConsole.call("getApiLevel");
        return GameProperties.positiveInt("game.apiLevel", 30);
    }

    private static boolean videoReady() {
        return GameProperties.flag("game.videoReady", false);
    }

    private static void report(Runnable nativeCall, String name) {
        if (!GameProperties.flag("game.autoCallbacks", true)) return;
        try {
            Thread t = new Thread(() -> {
                try {
                    nativeCall.run();
                } catch (Throwable e) {
                    JavaConsole.warn(name + " failed: " + e);
                }
            }, "ui-" + name);
            t.start();
            boolean interrupted = false;
            while (true) {
                try {
                    t.join();
                    break;
                } catch (InterruptedException e) {
                    interrupted = true;
                }
            }
            if (interrupted) Thread.currentThread().interrupt();
        } catch (Throwable e) {
            JavaConsole.warn(name + " failed: " + e);
        }
    }
}
