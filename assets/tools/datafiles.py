"""The data files of internal/data/.

- aadt.nuvik + abdt.nuvik: two pieces that join into a small zip; the first bytes of its first
  two entries make the key of the protected settings store. Settings already written on a
  device can only be read back with the same key, so the pieces are kept as committed bytes
  under assets/data/ and copied, never regenerated.
- log_xs.bdc: the second piece of the resource archive's password (committed text, no newline).
- nuvik.app: a password-protected zip of a Resources/ tree with the marker spliced in, so that
  it does not look like a zip until the marker is taken out again.
"""

import hashlib
import io
import os
import shutil
import struct
import subprocess
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_DIR = os.path.join(os.path.dirname(HERE), "data")
# The resource root the unpacker points at must be the top folder of every entry.
TOP = "Resources"
MARKER_LIMIT = 20000  # the reader only looks for the marker below this offset


def reveal(data, marker):
    """What the reader does: drop the first occurrence of the marker that starts below
    MARKER_LIMIT, or the first six bytes if there is none."""
    p = data.find(marker, 0, MARKER_LIMIT + len(marker) - 1)
    if 0 <= p < MARKER_LIMIT:
        return data[:p] + data[p + len(marker):]
    return data[len(marker):]


def disguise(zip_bytes, marker):
    """Splices the marker in right after the first two bytes, so the file no longer starts
    with a zip signature and every offset in it is off; if taking it out again there would
    not give back exactly the zip, the next offset that does is used."""
    start = 2
    for p in list(range(start, min(len(zip_bytes), MARKER_LIMIT))) + list(range(0, start)):
        out = zip_bytes[:p] + marker + zip_bytes[p:]
        if reveal(out, marker) == zip_bytes:
            return out, p
    raise RuntimeError("no place for the marker in the archive")


def _crc_table():
    table = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
        table.append(c)
    return table


_CRC = _crc_table()


class _ZipCrypto:
    """The traditional zip encryption's key stream (PKWARE APPNOTE 6.1)."""

    def __init__(self, password):
        self.k = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self._update(b)

    def _update(self, b):
        k = self.k
        k[0] = _CRC[(k[0] ^ b) & 0xFF] ^ (k[0] >> 8)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = _CRC[(k[2] ^ (k[1] >> 24)) & 0xFF] ^ (k[2] >> 8)

    def _byte(self):
        t = (self.k[2] | 2) & 0xFFFF
        return ((t * (t ^ 1)) >> 8) & 0xFF

    def decrypt(self, data):
        out = bytearray()
        for c in data:
            p = c ^ self._byte()
            self._update(p)
            out.append(p)
        return bytes(out)

    def encrypt(self, data):
        out = bytearray()
        for p in data:
            out.append(p ^ self._byte())
            self._update(p)
        return bytes(out)


def fixed_encryption_headers(zip_bytes, password):
    """Info-ZIP starts every encrypted entry with 11 random bytes, so the same tree gives another
    archive at every build. Each entry is decrypted and encrypted again with those bytes taken
    from a hash of the password, the entry's name and its data: the archive keeps its layout and
    size, and the same input gives the same bytes."""
    out = bytearray(zip_bytes)
    for info in zipfile.ZipFile(io.BytesIO(zip_bytes)).infolist():
        if not info.flag_bits & 1:
            continue
        o = info.header_offset
        name_len, extra_len = struct.unpack("<HH", zip_bytes[o + 26:o + 30])
        start = o + 30 + name_len + extra_len
        end = start + info.compress_size
        plain = _ZipCrypto(password).decrypt(zip_bytes[start:end])
        head = hashlib.sha256(password + info.filename.encode() + plain[12:]).digest()[:11] + plain[11:12]
        out[start:end] = _ZipCrypto(password).encrypt(head + plain[12:])
    return bytes(out)


def _stage_resources(stage):
    """The tree the archive carries. Its content is fixed text, so the archive keeps the same
    size from build to build: a changed size would make every installation prepare again."""
    root = os.path.join(stage, TOP)
    for sub in ("gfx", "sfx", "fonts", "internal"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    with open(os.path.join(root, "internal", "prepared.txt"), "w") as f:
        f.write("Kipra Bendera resources, preparation revision 17\n")
    # fixed times: the zip stores them, and identical input should give identical output
    for dirpath, dirnames, filenames in os.walk(stage):
        for name in dirnames + filenames:
            os.utime(os.path.join(dirpath, name), (1577836800, 1577836800))
    os.utime(root, (1577836800, 1577836800))


def build(out_dir, work_dir, password_piece_file, marker_file):
    data_out = os.path.join(out_dir, "internal", "data")
    os.makedirs(data_out, exist_ok=True)
    made = {}
    for name in ("aadt.nuvik", "abdt.nuvik", "log_xs.bdc"):
        shutil.copyfile(os.path.join(DATA_DIR, name), os.path.join(data_out, name))
        made["internal/data/" + name] = os.path.join(data_out, name)

    with open(password_piece_file, "rb") as f:
        piece = f.read()
    with open(marker_file, "rb") as f:
        marker = f.read()
    with open(os.path.join(DATA_DIR, "log_xs.bdc"), "rb") as f:
        second = f.read()
    if len(piece) != 16 or len(marker) != 6:
        raise ValueError("the archive password piece must be 16 characters and the marker 6")

    stage = os.path.join(work_dir, "archive_stage")
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(stage)
    _stage_resources(stage)
    plain_zip = os.path.join(work_dir, "archive.zip")
    if os.path.exists(plain_zip):
        os.remove(plain_zip)
    # -X: no extra attributes (owner ids, extended times), -D would drop folder entries, which
    # the unpacker creates as folders, so they stay; the password never reaches the log.
    # zip writes the files' times as local time: in UTC the fixed times above are the same
    # bytes in every time zone. The entries are named in sorted order on its standard input
    # rather than found by -r, which takes them in the order the file system lists them.
    names = []
    for dirpath, dirnames, filenames in os.walk(os.path.join(stage, TOP)):
        rel = os.path.relpath(dirpath, stage)
        names.append(rel + "/")
        names += [os.path.join(rel, f) for f in filenames]
    subprocess.run(["zip", "-q", "-X", "-9", "-P", (piece + second).decode("ascii"), plain_zip, "-@"],
                   cwd=stage, check=True, env=dict(os.environ, TZ="UTC"),
                   input="\n".join(sorted(names)) + "\n", text=True)
    with open(plain_zip, "rb") as f:
        zip_bytes = fixed_encryption_headers(f.read(), piece + second)
    disguised, _ = disguise(zip_bytes, marker)
    target = os.path.join(data_out, "nuvik.app")
    with open(target, "wb") as f:
        f.write(disguised)
    made["internal/data/nuvik.app"] = target
    return made
