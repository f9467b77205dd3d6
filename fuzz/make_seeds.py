#!/usr/bin/env python3
"""Writes the small seed corpora under fuzz/corpus/. Run again after changing a seed here;
corpus files added by fuzzing runs (crashes turned into cases) are kept."""
import io
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def zip_bytes(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_DEFLATED if len(data) > 16 else zipfile.ZIP_STORED
            z.writestr(info, data)
    return buf.getvalue()


# Protected store: mode 0 = stored value, mode 1 = the two key files.
put("userdata", "value_text", b"\x00" + b"12a-5b33c0d")
put("userdata", "value_int", b"\x00" + b"2k3m-17p")
put("userdata", "value_long_token", b"\x00" + b"99999999999999999999x-1y")
put("userdata", "value_signs", b"\x00" + b"--1a-b-2-c")
key1 = zip_bytes([("a.bin", bytes(range(120)), 0o100644), ("b.bin", b"xyz", 0o100644)])
put("userdata", "keys_good", b"\x01" + bytes([128]) + key1)
put("userdata", "keys_short", b"\x01" + bytes([10]) + zip_bytes([("a", b"1", 0o100644)]))

# Melody file.
put("melody", "song", '{"song":[1,2,3,4,5,6,7,8]}')
put("melody", "mixed", '{"song":[1,"2",3.7,null,-4,1e30,[5]]}')
put("melody", "not_array", '{"song":{"a":1}}')
put("melody", "deep", "[" * 200 + "]" * 200)

# JSON reader.
for i, text in enumerate([
    '{"a":1,"b":[true,false,null],"c":{"d":"e\\u00e9"},"f":-0.5e10}',
    '[1e400, -1e-400, 12345678901234567890]',
    '"\\ud83d\\ude00"',
    '{"a":1,"a":2}',
    '[1,]',
    '\ufeff{}',
    '{"x":' * 50 + '0' + '}' * 50,
]):
    put("json", "doc%d" % i, text)

# Archive extraction.
put("unzip", "plain", zip_bytes([("gfx/a.png", b"picture-bytes" * 4, 0o100644), ("gfx/", b"", 0o40755),
                                 ("sfx/b.ogg", b"sound", 0o100644)]))
put("unzip", "dotdot", zip_bytes([("../escape.txt", b"x", 0o100644)]))
put("unzip", "dotdot_dir", zip_bytes([("../escape/", b"", 0o40755), ("../escape/f", b"x", 0o100644)]))
put("unzip", "absolute", zip_bytes([("/tmp/kb-abs.txt", b"x", 0o100644)]))
put("unzip", "link_then_file", zip_bytes([("l", b"../outside", 0o120777), ("l/f.txt", b"x", 0o100644)]))
put("unzip", "through_links", zip_bytes([("linked/new.txt", b"x", 0o100644), ("dangling", b"y", 0o100644)]))
put("unzip", "backslash", zip_bytes([("..\\win.txt", b"x", 0o100644)]))

# Texture-pack frame lists.
def plist(frames):
    body = "".join(
        "<key>%s</key><dict><key>frame</key><string>%s</string><key>rotated</key><%s/></dict>" % f
        for f in frames)
    return ('<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key>'
            "<dict>%s</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict>"
            "</dict></plist>" % body)

put("texture_pack", "two", plist([("a.png", "{{0,0},{16,16}}", "false"), ("b.png", "{{16,0},{8,24}}", "true")]))
put("texture_pack", "outside", plist([("c.png", "{{60,30},{100,100}}", "false")]))
put("texture_pack", "negative", plist([("d.png", "{{0,0},{-1,5}}", "false")]))
put("texture_pack", "texrect",
    '<plist><dict><key>frames</key><dict><key>e</key><dict><key>textureRect</key>'
    "<string>{{1,2},{3,4}}</string><key>textureRotated</key><true/></dict></dict></dict></plist>")

# Skeleton atlases.
put("skeleton_atlas", "one_page",
    "hero.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "head\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "arm\n  rotate: true\n  xy: 32, 0\n  size: 16, 32\n")
put("skeleton_atlas", "two_pages",
    "a.png\nsize: 8,8\nr1\n  bounds: 0,0,4,4\n\nb.png\nsize: 16,16\nr2\n  rotate: 90\n  bounds: 1,1,2,2\n")
put("skeleton_atlas", "numbers", "p.png\nsize: 1e30,-5\nr\n  xy: nan, inf\n  size: 99999999999, -1\n")

# Skeleton JSON against the fixed atlas (head, arm).
put("skeleton_json", "small",
    '{"skeleton":{"width":100,"height":200},"bones":[{"name":"root"},{"name":"neck","parent":"root",'
    '"length":10,"x":1,"y":2,"rotation":90}],"slots":[{"name":"s","bone":"neck","attachment":"head"}],'
    '"skins":{"default":{"s":{"head":{"x":3,"y":4,"width":32,"height":32}}}}}')
put("skeleton_json", "skin_list",
    '{"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"arm"}],'
    '"skins":[{"name":"default","attachments":{"s":{"arm":{"type":"region","path":"arm"}}}}]}')
put("skeleton_json", "bad_parent", '{"bones":[{"name":"a","parent":"b"}]}')
put("skeleton_json", "huge", '{"skeleton":{"width":1e300},"bones":[{"name":"r","x":1e300,"scaleX":-1e300}]}')

# Driver scripts.
put("driver_script", "all",
    "# comment\n\nwait 0.5\ntap 640 360\ndown 1 2\nup 1 2\nkey back\ndump\nscreenshot a.png\nquit\n")
put("driver_script", "bad", "wait -1\nwait nan\ntap 1\nkey home\nfly 1 2\nwait 1e999\n  \t\r\n")

# Promotion catalogue documents.
put("catalogue", "two_units",
    '{"ads":[{"id_unit":4,"name_unit":"icon_ads1","url_image":"http://127.0.0.1:1/a.png"},'
    '{"id_unit":5,"name_unit":"exit_ads_id","url_image":"https://x.example/b.png"}]}')
put("catalogue", "same_name", '{"ads":[{"id_unit":1,"name_unit":"icon_ads2"},{"id_unit":2,"name_unit":"icon_ads2"}]}')
put("catalogue", "hostile",
    '{"ads":[{"id_unit":9,"name_unit":"../../x","url_image":"http://a/b"},{"id_unit":1e30,"name_unit":"a/b",'
    '"url_image":"file:///etc/passwd"},{"name_unit":""}]}')
put("catalogue", "wrong_types", '{"ads":{"id_unit":1},"x":[1,2]}')
put("catalogue", "not_object", '[{"ads":[]}]')
put("catalogue", "big_ids",
    '{"ads":[{"id_unit":9223372036854775807,"name_unit":"a"},{"id_unit":-9223372036854775808,"name_unit":"b"},'
    '{"id_unit":18446744073709551615,"name_unit":"c"}]}')
