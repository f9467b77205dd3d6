package com.nuvikworks.desktop;

import java.io.IOException;
import java.io.RandomAccessFile;

// The length of an Ogg Vorbis file in seconds: the last page's granule position (the number of
// the last sample) over the sample rate of the identification header. Only the first and the
// last pages are read; 0 for anything that is not such a file.
public final class OggDuration {
    private OggDuration() {}

    public static float seconds(String path) {
        try (RandomAccessFile f = new RandomAccessFile(path, "r")) {
            long rate = sampleRate(f);
            long granule = lastGranule(f);
            if (rate <= 0 || granule <= 0) return 0f;
            return (float) ((double) granule / (double) rate);
        } catch (IOException | RuntimeException e) {
            return 0f;
        }
    }

    private static long sampleRate(RandomAccessFile f) throws IOException {
        byte[] head = new byte[27 + 255 + 30];
        f.seek(0);
        int n = f.read(head);
        if (n < 28 || !isCapture(head, 0)) return 0;
        int segments = head[26] & 0xff;
        int p = 27 + segments;  // first packet: 0x01 "vorbis" version(4) channels(1) rate(4)
        if (n < p + 16 || head[p] != 1 || head[p + 1] != 'v' || head[p + 6] != 's') return 0;
        return le(head, p + 12, 4);
    }

    private static long lastGranule(RandomAccessFile f) throws IOException {
        long size = f.length();
        int window = (int) Math.min(size, 65536 + 27);
        byte[] tail = new byte[window];
        f.seek(size - window);
        f.readFully(tail);
        for (int i = window - 27; i >= 0; i--) {
            if (isCapture(tail, i)) {
                long g = le(tail, i + 6, 8);
                if (g > 0) return g;
            }
        }
        return 0;
    }

    private static boolean isCapture(byte[] b, int i) {
        return b[i] == 'O' && b[i + 1] == 'g' && b[i + 2] == 'g' && b[i + 3] == 'S';
    }

    private static long le(byte[] b, int off, int len) {
        long v = 0;
        for (int k = len - 1; k >= 0; k--) v = (v << 8) | (b[off + k] & 0xff);
        return v;
    }
}
