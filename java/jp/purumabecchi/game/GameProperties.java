package jp.purumabecchi.game;

import java.util.HashSet;
import java.util.Set;

/**
 * The desktop Java side's settings, read from system properties with the
 * same rules as the host's check of --java-option: a bad value is told once
 * on standard error ("java: game.apiLevel wants ...") and read as the
 * default, never taken silently.
 */
final class GameProperties {
    private static final Set<String> warned = new HashSet<>();

    private GameProperties() {}

    /** "true" or "false" in any case; anything else is the fallback. */
    static boolean flag(String name, boolean fallback) {
        String v = read(name);
        if (v == null) return fallback;
        if (v.equalsIgnoreCase("true")) return true;
        if (v.equalsIgnoreCase("false")) return false;
        warnOnce(name, v, "true or false", String.valueOf(fallback));
        return fallback;
    }

    /** Decimal digits from 1 to Integer.MAX_VALUE; anything else is the fallback. */
    static int positiveInt(String name, int fallback) {
        String v = read(name);
        if (v == null) return fallback;
        if (!v.isEmpty() && v.chars().allMatch(c -> c >= '0' && c <= '9')) {
            try {
                int n = Integer.parseInt(v);
                if (n >= 1) return n;
            } catch (NumberFormatException e) {
                // beyond the int range: told below
            }
        }
        warnOnce(name, v, "a whole number 1 to " + Integer.MAX_VALUE, String.valueOf(fallback));
        return fallback;
    }

    private static String read(String name) {
        try {
            return System.getProperty(name);
        } catch (Throwable e) {
            return null;
        }
    }

    private static void warnOnce(String name, String value, String wants, String used) {
        synchronized (warned) {
            if (!warned.add(name + "=" + value)) return;
        }
        JavaConsole.warn(name + " wants " + wants + ", got " + JavaConsole.quote(value) + ": " + used + " is used");
    }
}
