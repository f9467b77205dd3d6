package com.nuvikworks.desktop;

import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

// A banner that "arrives" a moment after each show, on a host thread, as a real network
// banner does. Hiding never calls back: the native side answers a late banner with a hide, and
// a callback from inside the hide would loop.
public final class DesktopBanner {
    private static final ScheduledExecutorService timer = Executors.newSingleThreadScheduledExecutor(r -> {
        Thread t = new Thread(r, "desktop-banner");
        t.setDaemon(true);
        return t;
    });

    private DesktopBanner() {}

    public static long delayMillis() {
        try {
            return Long.parseLong(Host.setting("kb.bannerDelayMillis", "300"));
        } catch (NumberFormatException e) {
            return 300;
        }
    }

    // Waits until every banner that has arrived so far has been handled (tests).
    public static void drain() {
        try {
            timer.schedule(() -> {}, 0, TimeUnit.MILLISECONDS).get();
        } catch (Exception e) {
            Host.print("drain: " + e);
        }
    }

    // No banner arrives any more: the native side is going away (process exit).
    public static void shutdown() {
        timer.shutdownNow();
        try {
            timer.awaitTermination(1, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    public static void arriveLater(String name, Runnable loaded) {
        try {
            timer.schedule(() -> {
                Host.print(name + " banner loaded");
                loaded.run();
            }, delayMillis(), TimeUnit.MILLISECONDS);
        } catch (java.util.concurrent.RejectedExecutionException e) {
            // Shut down: the process is ending.
        }
    }
}
