package kb.bench;

// Static methods as cheap as a host method can be, so the benchmark measures the bridge.
public final class Target {
    private static int n = 0;

    private Target() {}

    public static void v() { n++; }
    public static boolean z() { return (n++ & 1) == 0; }
    public static String echo(String s) { return s; }
}
