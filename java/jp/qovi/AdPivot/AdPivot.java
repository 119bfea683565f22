package jp.qovi.AdPivot;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.UUID;

import jp.purumabecchi.game.JavaConsole;

/**
 * Desktop stand-in for the ad-configuration class: the app's version text and
 * a unique id that stays the same for one save directory.
 *
 * System properties:
 *   game.version   the version text (default "1.0.0")
 *   game.uniqueId  a fixed unique id (for reproducible runs)
 *   game.saveDir   the save directory; the id is kept there in the file
 *                  "java_unique_id". Without it the id lasts for the process.
 */
public class AdPivot {
    private static final String ID_FILE = "java_unique_id";
    private static String uniqueId;

    public static String getVersionNo() {
        JavaConsole.call("getVersionNo");
        try {
            return System.getProperty("game.version", "1.0.0");
        } catch (Throwable e) {
            return "1.0.0";
        }
    }

    public static synchronized String getUniqueId() {
        JavaConsole.call("getUniqueId");
        try {
            if (uniqueId == null) uniqueId = loadUniqueId();
        } catch (Throwable e) {
            JavaConsole.warn("unique id: " + e);
            uniqueId = UUID.randomUUID().toString();
        }
        return uniqueId;
    }

    private static String loadUniqueId() {
        String fixed = System.getProperty("game.uniqueId");
        if (fixed != null && !fixed.isEmpty()) return fixed;
        String dir = System.getProperty("game.saveDir");
        if (dir == null || dir.isEmpty()) return UUID.randomUUID().toString();
        File file = new File(dir, ID_FILE);
        try {
            if (file.isFile()) {
                String stored = new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8).trim();
                if (!stored.isEmpty()) return stored;
            }
        } catch (Throwable e) {
            JavaConsole.warn("cannot read " + file + ": " + e);
        }
        String id = UUID.randomUUID().toString();
        try {
            // Written aside and renamed, so a crash never leaves half an id.
            File tmp = new File(dir, ID_FILE + ".tmp");
            Files.write(tmp.toPath(), (id + "\n").getBytes(StandardCharsets.UTF_8));
            Files.move(tmp.toPath(), file.toPath(), StandardCopyOption.REPLACE_EXISTING,
                    StandardCopyOption.ATOMIC_MOVE);
        } catch (Throwable e) {
            JavaConsole.warn("cannot keep the unique id in " + file + ": " + e);
        }
        return id;
    }
}
