package kb.probe;

// Static methods of every signature kind the native bridge uses. Each records how it was
// called, with the exact UTF-16 units of its string arguments, so the native test can see
// what crossed.
public final class Probe {
    private static String last = "";
    private static String answer = "";
    private static int calls = 0;

    private Probe() {}

    private static String show(String s) {
        if (s == null) return "null";
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') b.append(c);
            else b.append(String.format("\\u%04x", (int) c));
        }
        return b.append('"').toString();
    }

    private static void rec(String text) {
        last = text;
        calls++;
    }

    // Test control.
    public static void setAnswer(String a) { answer = a; }
    public static String last() { String s = last; last = ""; return s; }
    public static int calls() { return calls; }

    public static void v() { rec("v()"); }
    public static boolean z() { rec("z()"); return Boolean.parseBoolean(answer); }
    public static int i() { rec("i()"); return Integer.parseInt(answer); }
    public static float f() { rec("f()"); return Float.parseFloat(answer); }
    public static String s() { rec("s()"); return answer.equals("<null>") ? null : answer; }
    public static void sv(String a) { rec("sv(" + show(a) + ")"); }
    public static void si(String a, int n) { rec("si(" + show(a) + "," + n + ")"); }
    public static void ss(String a, String b) { rec("ss(" + show(a) + "," + show(b) + ")"); }
    public static void bz(boolean b) { rec("bz(" + b + ")"); }
    public static void is(int n, String a) { rec("is(" + n + "," + show(a) + ")"); }
    public static boolean sz(String a) { rec("sz(" + show(a) + ")"); return a != null && a.equals(answer); }
    public static int sI(String a) { rec("sI(" + show(a) + ")"); return a == null ? -1 : a.length(); }
    public static float sf(String a) { rec("sf(" + show(a) + ")"); return a == null ? -1f : a.length() / 4.0f; }
    public static String echo(String a) { rec("echo(" + show(a) + ")"); return a; }

    // A string made of the given UTF-16 units, written as hex numbers split by spaces.
    public static String fromUnits(String hex) {
        rec("fromUnits");
        StringBuilder b = new StringBuilder();
        for (String part : hex.trim().split("\\s+")) {
            if (!part.isEmpty()) b.append((char) Integer.parseInt(part, 16));
        }
        return b.toString();
    }

    public static void boom() { rec("boom()"); throw new IllegalStateException("probe says no"); }
    public static int boomI() { rec("boomI()"); throw new IllegalStateException("probe says no"); }
    public static String boomS() { rec("boomS()"); throw new IllegalStateException("probe says no"); }
    public static boolean boomZ() { rec("boomZ()"); throw new IllegalStateException("probe says no"); }

    // Queued void calls: which thread ran each call, in what order, and a call that holds its
    // thread until the native side lets it go (or 10 s pass).
    private static final StringBuilder order = new StringBuilder();
    private static final java.util.concurrent.CountDownLatch gate = new java.util.concurrent.CountDownLatch(1);
    private static volatile String held = "";
    public static synchronized void note(int n) {
        order.append(n).append(Thread.currentThread().getName().equals("main") ? "m" : "q").append(' ');
    }
    public static synchronized String order() { String s = order.toString().trim(); order.setLength(0); return s; }
    public static void hold() {
        try {
            held = gate.await(10, java.util.concurrent.TimeUnit.SECONDS) ? "let go" : "timed out";
        } catch (InterruptedException e) {
            held = "interrupted";
        }
    }
    public static void letGo() { gate.countDown(); }
    public static String held() { return held; }

    // Registered from native code by the test.
    public static native int nativeAdd(int a, int b);
    public static int callNativeAdd(int a, int b) { return nativeAdd(a, b); }
}
