package com.nuvikworks.testing;

import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// What the test doubles saw, and what they answer. Native tests drive it over JNI: they set
// answers per "class.method", take the recorded calls as text, and fire native callbacks from
// Java (on the calling thread or on a fresh Java thread).
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();

    private Recorder() {}

    // A string argument as Java received it: its UTF-16 units, printable ASCII as is.
    public static String show(Object o) {
        if (o == null) return "null";
        if (!(o instanceof String)) return String.valueOf(o);
        String s = (String) o;
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') b.append(c);
            else b.append(String.format("\\u%04x", (int) c));
        }
        return b.append('"').toString();
    }

    // Records "class method sig [args]" and returns the answer set for "class.method" ("" when
    // none). The answer "!throw" makes the double throw instead.
    public static synchronized String call(String cls, String method, String sig, Object... args) {
        StringBuilder b = new StringBuilder(cls).append(' ').append(method).append(' ').append(sig).append(" [");
        for (int i = 0; i < args.length; i++) {
            if (i > 0) b.append(',');
            b.append(show(args[i]));
        }
        calls.add(b.append(']').toString());
        String simple = cls.substring(cls.lastIndexOf('/') + 1);
        String a = answers.getOrDefault(simple + "." + method, "");
        if (a.equals("!throw")) throw new IllegalStateException(simple + "." + method + " failed on purpose");
        return a;
    }

    public static boolean asBoolean(String a) { return Boolean.parseBoolean(a); }
    public static int asInt(String a) { return a.isEmpty() ? 0 : Integer.parseInt(a); }
    public static float asFloat(String a) { return a.isEmpty() ? 0f : Float.parseFloat(a); }
    public static String asString(String a) { return a.equals("!null") ? null : a; }

    // Test control.
    public static synchronized void answer(String key, String value) { answers.put(key, value); }
    public static synchronized void clear() { calls.clear(); answers.clear(); }
    // Every call since the last take, one a line.
    public static synchronized String take() {
        String s = String.join("\n", calls);
        calls.clear();
        return s;
    }

    // Calls the static native method `method` of class `cls` (dotted or slashed name), with the
    // one string argument when `arg` is not null. Returns "" or the exception's text.
    public static String fire(String cls, String method, String arg) {
        try {
            Class<?> c = Class.forName(cls.replace('/', '.'));
            if (arg == null) {
                Method m = c.getMethod(method);
                m.invoke(null);
            } else {
                Method m = c.getMethod(method, String.class);
                m.invoke(null, arg);
            }
            return "";
        } catch (Throwable t) {
            Throwable cause = t.getCause() != null ? t.getCause() : t;
            return cause.toString();
        }
    }

    // The same on a new Java thread (the host's own threads), waiting for it to finish. The
    // thread ends by handing over to the native side, so that native code sees the end of the
    // callback through its own synchronisation too, not only through this join (which happens
    // inside the VM, where a native race checker cannot see it).
    public static String fireOnThread(String cls, String method, String arg) throws InterruptedException {
        final String[] result = {"not run"};
        Thread t = new Thread(() -> {
            result[0] = fire(cls, method, arg);
            try {
                handOver();
            } catch (UnsatisfiedLinkError e) {
                // No native side registered it: the join alone orders the callback.
            }
        }, "host-callback");
        t.start();
        t.join();
        return result[0];
    }

    private static native void handOver();
}
