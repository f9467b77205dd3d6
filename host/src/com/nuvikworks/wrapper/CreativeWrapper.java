package com.nuvikworks.wrapper;

import com.nuvikworks.desktop.Host;
import com.nuvikworks.desktop.OggDuration;
import java.io.File;
import java.io.InputStream;
import java.net.InetAddress;
import java.net.NetworkInterface;
import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.time.Duration;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import java.util.UUID;

// The utility services of the host, answered for a desktop computer.
public final class CreativeWrapper {
    private static final int MAX_PAGE_BYTES = 1 << 20;

    private CreativeWrapper() {}

    private static String packageName() { return Host.setting("kb.package", "com.nuvikworks.kiprabendera"); }

    public static void showMore() {
        Host.print("CreativeWrapper.showMore()");
        Host.open(Host.setting("kb.page.more", "https://www.nuvikworks.com/"));
    }

    public static void showRate() {
        Host.print("CreativeWrapper.showRate()");
        Host.open(Host.setting("kb.store.prefix", "https://play.google.com/store/apps/details?id=") + packageName());
    }

    public static void showMail() {
        Host.print("CreativeWrapper.showMail()");
        Host.open("mailto:" + Host.setting("kb.mail", "info@nuvikworks.com"));
    }

    // A desktop is not a tablet.
    public static boolean isTablet() { return false; }

    // Desktops have screens for the high-resolution pictures.
    public static int getDeviceCapabilityCode() { return 2; }

    public static String getPackageName() { return packageName(); }

    // Not an Android system: no SDK level.
    public static int getVersionSDK() { return 0; }

    // Some network interface other than loopback is up and has an address.
    public static boolean hasInternetAccess() {
        try {
            for (NetworkInterface i : Collections.list(NetworkInterface.getNetworkInterfaces())) {
                if (!i.isUp() || i.isLoopback()) continue;
                for (InetAddress a : Collections.list(i.getInetAddresses())) {
                    if (!a.isLoopbackAddress() && !a.isLinkLocalAddress()) return true;
                }
            }
        } catch (Exception e) {
            Host.print("hasInternetAccess: " + e.getMessage());
        }
        return false;
    }

    // Made once and kept in the writable folder, so every run of this user reports the same one.
    public static synchronized String getUUID() {
        Path file = Paths.get(Host.setting("kb.dataDir", System.getProperty("user.home")), "host-uuid");
        try {
            if (Files.isRegularFile(file)) {
                String kept = Files.readString(file, StandardCharsets.US_ASCII).trim();
                if (kept.matches("[0-9a-f-]{36}")) return kept;
            }
            String id = UUID.randomUUID().toString();
            Files.createDirectories(file.toAbsolutePath().getParent());
            Path tmp = Files.createTempFile(file.toAbsolutePath().getParent(), "host-uuid", ".tmp");
            Files.writeString(tmp, id, StandardCharsets.US_ASCII);
            Files.move(tmp, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            return id;
        } catch (Exception e) {
            Host.print("getUUID: " + e.getMessage());
            return "";
        }
    }

    public static String getCountry() { return Locale.getDefault().getCountry(); }

    public static void showToast(String text, int duration) {
        Host.print("toast (" + duration + "): " + text);
    }

    public static void openOtherApp(String pkg) {
        Host.print("CreativeWrapper.openOtherApp(" + Host.show(pkg) + ")");
        if (pkg == null || !pkg.matches("[A-Za-z0-9_.]+")) {
            Host.print("refused: not a package name");
            return;
        }
        Host.open(Host.setting("kb.store.prefix", "https://play.google.com/store/apps/details?id=") + pkg);
    }

    // The body of an http or https page, at most 1 MiB; empty text on any failure.
    public static String getStringFromURL(String url) {
        try {
            URI uri = new URI(url);
            String scheme = uri.getScheme() == null ? "" : uri.getScheme().toLowerCase(Locale.ROOT);
            if (!scheme.equals("http") && !scheme.equals("https")) return "";
            HttpClient client = HttpClient.newBuilder()
                                    .connectTimeout(Duration.ofSeconds(10))
                                    .followRedirects(HttpClient.Redirect.NORMAL)
                                    .build();
            HttpRequest req = HttpRequest.newBuilder(uri).timeout(Duration.ofSeconds(20)).GET().build();
            HttpResponse<InputStream> resp = client.send(req, HttpResponse.BodyHandlers.ofInputStream());
            try (InputStream in = resp.body()) {
                if (resp.statusCode() != 200) return "";
                byte[] body = in.readNBytes(MAX_PAGE_BYTES + 1);
                if (body.length > MAX_PAGE_BYTES) return "";
                return new String(body, StandardCharsets.UTF_8);
            }
        } catch (Exception e) {
            Host.print("getStringFromURL: " + e);
            return "";
        }
    }

    // Other apps of the store are not installed on a desktop.
    public static boolean isAppInstalled(String pkg) { return false; }

    public static void showLoadingDialog(String title, String message) {
        Host.print("loading dialog: " + title + " / " + message);
    }

    public static void hideLoadingDialog() { Host.print("loading dialog hidden"); }

    // Memory the system can still hand out, in megabytes.
    public static float getAvailableMemory() {
        try {
            List<String> lines = Files.readAllLines(Paths.get("/proc/meminfo"), StandardCharsets.US_ASCII);
            for (String l : lines) {
                if (l.startsWith("MemAvailable:")) {
                    String kb = l.substring("MemAvailable:".length()).trim().split("\\s+")[0];
                    return Long.parseLong(kb) / 1024f;
                }
            }
        } catch (Exception e) {
            Host.print("getAvailableMemory: " + e.getMessage());
        }
        return (float) (Runtime.getRuntime().freeMemory() / (1024.0 * 1024.0));
    }

    public static void showDialogUpdate(boolean force) { Host.print("update dialog (force " + force + ")"); }

    // Copies the file into the user's pictures folder under its own file name (no folder part
    // of `name` is used), then tells the native side where it went.
    public static void copyFileToSD(String path, String name) {
        try {
            String base = new File(name == null ? "" : name).getName();
            if (base.isEmpty() || base.equals(".") || base.equals("..")) base = new File(path).getName();
            Path dir = picturesFolder();
            Files.createDirectories(dir);
            Path target = dir.resolve(base);
            Files.copy(Paths.get(path), target, StandardCopyOption.REPLACE_EXISTING);
            Host.print("copied " + path + " to " + target);
            onCopyFileToSDSuccess(target.toString());
        } catch (Exception e) {
            Host.print("copyFileToSD: " + e);
        }
    }

    private static Path picturesFolder() {
        String set = System.getProperty("kb.picturesDir");
        if (set != null && !set.isEmpty()) return Paths.get(set);
        String home = System.getProperty("user.home");
        // The XDG user-dirs file names the pictures folder when the user has one.
        Path dirs = Paths.get(home, ".config", "user-dirs.dirs");
        try {
            for (String l : Files.readAllLines(dirs, StandardCharsets.UTF_8)) {
                if (l.startsWith("XDG_PICTURES_DIR=")) {
                    String v = l.substring("XDG_PICTURES_DIR=".length()).replace("\"", "").replace("$HOME", home);
                    if (!v.isEmpty()) return Paths.get(v);
                }
            }
        } catch (Exception e) {
            // No such file: the usual folder.
        }
        return Paths.get(home, "Pictures");
    }

    // The game ends through its own director (jniExitApp); ending the VM from inside a native
    // call would run the native exit handlers while that call is still on the stack.
    public static void exit() { Host.print("CreativeWrapper.exit() (the game ends through its director)"); }

    public static void shareText(String text) { Host.print("share: " + text); }

    // Sound paths are relative to the asset root unless absolute.
    public static float getSoundDuration(String path) {
        if (path == null) return 0f;
        File f = new File(path);
        if (!f.isAbsolute()) f = new File(Host.setting("kb.assets", "."), path);
        return OggDuration.seconds(f.getPath());
    }

    public static native void onAppPaused();
    public static native void onAppResumed();
    public static native void onCopyFileToSDSuccess(String path);
}
