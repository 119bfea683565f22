package jp.purumabecchi.game;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;

/**
 * The desktop Java side's trace: one line per call, "java: NAME(ARG, ...)",
 * written in UTF-8 straight to file descriptor 1 and flushed at once, so it
 * interleaves with the native host's standard output in call order.
 * Texts are quoted with \\, \", \n, \r and \t escaped, so a call is one line.
 */
public final class JavaConsole {
    private static final PrintStream OUT =
            new PrintStream(new FileOutputStream(FileDescriptor.out), false, StandardCharsets.UTF_8);

    private JavaConsole() {}

    public static String quote(String text) {
        if (text == null) return "null";
        StringBuilder b = new StringBuilder(text.length() + 2);
        b.append('"');
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            switch (c) {
                case '\\': b.append("\\\\"); break;
                case '"': b.append("\\\""); break;
                case '\n': b.append("\\n"); break;
                case '\r': b.append("\\r"); break;
                case '\t': b.append("\\t"); break;
                default: b.append(c);
            }
        }
        return b.append('"').toString();
    }

    /** Prints "java: name(a, b, ...)"; strings are quoted, other values as Java prints them. */
    public static void call(String name, Object... args) {
        try {
            StringBuilder b = new StringBuilder("java: ").append(name).append('(');
            for (int i = 0; i < args.length; i++) {
                if (i > 0) b.append(", ");
                Object a = args[i];
                b.append(a instanceof String || a == null ? quote((String) a) : String.valueOf(a));
            }
            b.append(")\n");
            synchronized (OUT) {
                OUT.print(b);
                OUT.flush();
            }
        } catch (Throwable ignored) {
            // Tracing must never disturb the call it traces.
        }
    }

    public static void warn(String text) {
        try {
            System.err.println("java: " + text);
        } catch (Throwable ignored) {
        }
    }
}
