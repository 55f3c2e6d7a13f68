#!/usr/bin/env python3
"""Writes tests/data/save_files/scrambled.golden: the scrambler's output for
fixed texts under the save files' keys, computed here independently of the
game's code. The keys and the start constant must match model/SaveFiles.h and
base/ResourcePacker.h; they never change.

Format, one record a line (hex in lower case, "-" for no bytes):
  start <accumulator start>
  key <name> <key>
  case <key name> <plain hex> <scrambled hex>
  file <key name> <bytes of the save file of {"move": "1000"}>
"""
import pathlib
import struct

START = 0xEEEEEEEE
KEYS = [
    ("user", 0x7A3C91E5),
    ("game", 0x3E0B5D27),
    ("platform", 0xC4916F0B),
    ("server_cache", 0x58E2A3D9),
]
TEXTS = [b"", b"{", b"{}\n", b"abcd", b"abcde", b"abcdef", b"abcdefg",
         b'{\n\t"a":\t5,\n\t"b":\ttrue\n}', bytes(range(0, 64)) + b"\xff\xfe\xfd"]
MASK = 0xFFFFFFFF


def crypt_table():
    seed = 0x00100001
    table = [0] * 1280
    for index in range(256):
        at = index
        for _ in range(5):
            seed = (seed * 125 + 3) % 0x2AAAAB
            high = (seed & 0xFFFF) << 16
            seed = (seed * 125 + 3) % 0x2AAAAB
            low = seed & 0xFFFF
            table[at] = high | low
            at += 256
    return table


TABLE = crypt_table()
assert TABLE[0:3] == [0x55C636E2, 0x02BE0170, 0x584B71D4]  # the published table


def scramble(data, key):
    out = bytearray(data)
    acc = START
    for i in range(len(data) // 4):
        acc = (acc + TABLE[1024 + (key & 0xFF)]) & MASK
        plain = struct.unpack_from("<I", data, i * 4)[0]
        struct.pack_into("<I", out, i * 4, plain ^ ((key + acc) & MASK))
        key = ((((~key) << 21) & MASK) + 0x11111111 & MASK) | (key >> 11)
        acc = (plain + acc + (acc << 5) + 3) & MASK
    return bytes(out)


def hexed(data):
    return data.hex() if data else "-"


def main():
    lines = ["start %08x" % START]
    lines += ["key %s %08x" % (name, key) for name, key in KEYS]
    for name, key in KEYS:
        for text in TEXTS:
            lines.append("case %s %s %s" % (name, hexed(text), hexed(scramble(text, key))))
    # The whole save file of a one-member map: cJSON's formatted text, scrambled.
    user_key = dict(KEYS)["user"]
    lines.append("file user %s" % hexed(scramble(b'{\n\t"move":\t"1000"\n}', user_key)))
    root = pathlib.Path(__file__).resolve().parent.parent
    target = root / "tests" / "data" / "save_files" / "scrambled.golden"
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
