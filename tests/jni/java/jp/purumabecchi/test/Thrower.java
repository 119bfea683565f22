package jp.purumabecchi.test;

/** Every bridge method with its signature, each throwing. */
public class Thrower {
    private static RuntimeException boom(String name) { return new IllegalStateException("boom " + name); }

    public static void loadIntersAd() { throw boom("loadIntersAd"); }
    public static boolean showCanShowVideoAdfurikun() { throw boom("showCanShowVideoAdfurikun"); }
    public static void showRewardedVideoAdfurikun() { throw boom("showRewardedVideoAdfurikun"); }
    public static boolean showCanShowVideo() { throw boom("showCanShowVideo"); }
    public static void showRewardedVideo() { throw boom("showRewardedVideo"); }
    public static void showShareDialogJava(String text, String app) { throw boom("showShareDialogJava"); }
    public static void showShareCharaDialogJava(String text, String app, String path) {
        throw boom("showShareCharaDialogJava");
    }
    public static void trackView(String name) { throw boom("trackView"); }
    public static void trackEvent(String category, String action, String label) { throw boom("trackEvent"); }
    public static void presentRanking() { throw boom("presentRanking"); }
    public static void sendRanking(String a, String b, long rate, long taps) { throw boom("sendRanking"); }
    public static void sendReincarnationRanking(String a, long count) { throw boom("sendReincarnationRanking"); }
    public static void showLocalNotification(String message, int seconds, int id) {
        throw boom("showLocalNotification");
    }
    public static void cancelLocalNotification(int id) { throw boom("cancelLocalNotification"); }
    public static void showOpenUrl(String url) { throw boom("showOpenUrl"); }
    public static int getApiLevel() { throw boom("getApiLevel"); }
    public static String getVersionNo() { throw boom("getVersionNo"); }
    public static String getUniqueId() { throw boom("getUniqueId"); }
}
