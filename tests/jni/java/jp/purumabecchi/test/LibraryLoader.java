package jp.purumabecchi.test;

import jp.purumabecchi.game.AppActivity;

/**
 * Loads the game's shared library the way the app's activity does and calls
 * the host activity's two natives, as the share pop-up and the video do when
 * they close.
 */
public class LibraryLoader {
    public static void load(String path) {
        System.load(path);
    }

    /** postShareNotification, then postVideoNotification, on the calling thread. */
    public static void callBoth() {
        AppActivity.postShareNotification();
        AppActivity.postVideoNotification();
    }

    /** The same from a new Java thread (as a phone's UI thread would), waited for. */
    public static void callBothFromThread() throws InterruptedException {
        Thread t = new Thread(LibraryLoader::callBoth, "test-ui");
        t.start();
        t.join();
    }
}
