package com.nuvikworks.desktop;

import java.io.FileWriter;
import java.io.IOException;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.util.Locale;

// Shared pieces of the desktop host. Settings come as system properties from the native side:
// kb.assets (asset root), kb.dataDir (writable folder), kb.version, kb.package, kb.page.more,
// kb.store.prefix, kb.mail, kb.picturesDir, kb.logFile, kb.quiet, and kb.headless ("true": nothing is opened, only
// printed, as in tests and the scripted driver).
public final class Host {
    private Host() {}

    // The host's lines are routine: they go to the game's log file (kb.logFile) when it has one,
    // and to stderr unless kb.quiet is "true" (the driver owns stdout for its event stream).
    public static synchronized void print(String line) {
        String text = "[host] " + line;
        if (!"true".equals(System.getProperty("kb.quiet"))) {
            System.err.println(text);
            System.err.flush();
        }
        String logFile = System.getProperty("kb.logFile");
        if (logFile != null && !logFile.isEmpty()) {
            try (FileWriter w = new FileWriter(logFile, StandardCharsets.UTF_8, true)) {
                w.write(text + "\n");
            } catch (IOException e) {
                System.err.println("[host] cannot write " + logFile + ": " + e.getMessage());
            }
        }
    }

    // Called by the native side as the process ends: stops the host threads that call back.
    public static void shutdown() { DesktopBanner.shutdown(); }

    public static String show(Object o) {
        if (o instanceof String) return "\"" + o + "\"";
        return String.valueOf(o);
    }

    public static String setting(String name, String fallback) {
        String v = System.getProperty(name);
        return v == null || v.isEmpty() ? fallback : v;
    }

    public static boolean headless() { return !"false".equals(System.getProperty("kb.headless")); }

    // Opens a web or mail address with the system's opener, started without a shell and with the
    // address as its one argument. Anything but http, https and mailto is refused: the address
    // may come from downloaded data.
    public static boolean open(String address) {
        String scheme;
        try {
            scheme = new URI(address).getScheme();
        } catch (Exception e) {
            scheme = null;
        }
        if (scheme == null) {
            print("refused to open " + show(address) + " (not an address)");
            return false;
        }
        scheme = scheme.toLowerCase(Locale.ROOT);
        if (!scheme.equals("http") && !scheme.equals("https") && !scheme.equals("mailto")) {
            print("refused to open " + show(address) + " (scheme " + scheme + ")");
            return false;
        }
        if (headless()) {
            print("open " + address);
            return true;
        }
        try {
            new ProcessBuilder("xdg-open", address).inheritIO().start();
            print("open " + address);
            return true;
        } catch (IOException e) {
            print("could not open " + address + ": " + e.getMessage());
            return false;
        }
    }
}
