#!/usr/bin/python3
"""Writes the image test data to tests/data/images/.

Run with Debian's /usr/bin/python3 on a machine with imagemagick, webp,
etc1tool and python3-pil installed (apt-get install imagemagick webp etc1tool
python3-pil). The output is committed; the build never runs this script.

PNG, PVR, KTX, DDS, PKM-in-PVR, TGA, the containers and every hand-made
compressed block are written here byte by byte. JPEG and TIFF come from PIL,
the big-endian TIFF and the interlaced PNG from ImageMagick, WebP from cwebp,
and the ETC1 files (and their reference decoding) from etc1tool.

damaged/ holds files that must fail to load: cut-off files, huge sizes, bad
level counts, lengths that pass the end, runs that pass the end.
"""
import gzip
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "images")
DAMAGED = os.path.join(OUT, "damaged")
TMP = tempfile.mkdtemp(prefix="image-fixtures-")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
    return data


def damaged(name, data):
    with open(os.path.join(DAMAGED, name), "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


# ---------------------------------------------------------------- PNG


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, color_type, bit_depth, rows, extra=b""):
    """rows: the raw bytes of each row, without the filter byte."""
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 0)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra + png_chunk(b"IDAT", zlib.compress(raw)) +
            png_chunk(b"IEND", b""))


# RGBA, 4 x 3: opaque, half and fully transparent pixels.
RGBA_PIXELS = [
    [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)],
    [(200, 100, 50, 128), (255, 255, 255, 0), (10, 20, 30, 64), (255, 128, 0, 255)],
    [(0, 0, 0, 255), (1, 2, 3, 4), (250, 250, 250, 250), (128, 128, 128, 128)],
]


def flat(rows):
    return [bytes(c for px in row for c in px) for row in rows]


def make_png():
    rgba = write("rgba.png", png(4, 3, 6, 8, flat(RGBA_PIXELS)))
    # RGB, 3 x 2 (9 bytes a row).
    write("rgb.png", png(3, 2, 2, 8, [bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]),
                                      bytes([10, 20, 30, 40, 50, 60, 70, 80, 90])]))
    # Grey, 4 x 2.
    write("grey.png", png(4, 2, 0, 8, [bytes([0, 85, 170, 255]), bytes([1, 2, 3, 4])]))
    # Grey 1-bit, 8 x 2: 10110010 and 01001101.
    write("grey1.png", png(8, 2, 0, 1, [bytes([0xB2]), bytes([0x4D])]))
    # Grey with alpha, 3 x 2.
    write("grey_alpha.png", png(3, 2, 4, 8, [bytes([10, 255, 20, 128, 30, 0]), bytes([40, 64, 50, 255, 60, 1])]))
    # Palette of 3 colours with transparency for the first two, 4 x 1.
    plte = png_chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
    trns = png_chunk(b"tRNS", bytes([0, 128]))
    write("palette_trns.png", png(4, 1, 3, 8, [bytes([0, 1, 2, 1])], plte + trns))
    # RGB 16-bit, 2 x 1: the high bytes survive.
    write("rgb16.png", png(2, 1, 2, 16, [struct.pack(">6H", 0x12FF, 0x3400, 0x56AA, 0xFFFF, 0x0001, 0x8080)]))
    # Interlaced RGB, 8 x 8, through ImageMagick.
    pixels = [bytes(c for x in range(8) for c in (x * 32, y * 32, (x + y) * 16)) for y in range(8)]
    src = os.path.join(TMP, "plain8.png")
    with open(src, "wb") as f:
        f.write(png(8, 8, 2, 8, pixels))
    run("convert", src, "-strip", "-interlace", "PNG", "PNG24:" + os.path.join(OUT, "interlaced.png"))
    write("rgb8x8.rgb", b"".join(pixels))

    # Gzip-wrapped and container-wrapped copies.
    write("rgba.png.gz", gzip.compress(rgba, mtime=0))
    return rgba


def gez(payload, version=2):
    return b"GEZ!" + struct.pack(">HHII", 0, version, 0, len(payload)) + zlib.compress(payload)


# ---------------------------------------------------------------- JPEG, TIFF, WebP


def make_jpeg_tiff_webp():
    # Two flat 8 x 8 blocks side by side.
    img = Image.new("RGB", (16, 8))
    for y in range(8):
        for x in range(16):
            img.putpixel((x, y), (200, 40, 40) if x < 8 else (40, 40, 200))
    img.save(os.path.join(OUT, "rgb.jpg"), quality=95, subsampling=0)
    Image.new("L", (8, 8), 100).save(os.path.join(OUT, "grey.jpg"), quality=95)

    # TIFF with straight alpha (PIL writes unassociated alpha): little-endian.
    tif = Image.new("RGBA", (3, 2))
    tif.putdata([(255, 0, 0, 255), (0, 255, 0, 0), (0, 0, 255, 128), (10, 20, 30, 255), (40, 50, 60, 255),
                 (70, 80, 90, 255)])
    tif.save(os.path.join(OUT, "rgba.tif"))
    # Big-endian RGB through ImageMagick.
    src = os.path.join(TMP, "rgb.png")
    Image.open(os.path.join(OUT, "rgb.png")).save(src)
    run("convert", src, "-define", "tiff:endian=msb", "-type", "TrueColor", "-compress", "None",
        os.path.join(OUT, "rgb_mm.tif"))

    # Lossless WebP of the RGBA picture, hidden colours kept.
    run("cwebp", "-quiet", "-lossless", "-exact", os.path.join(OUT, "rgba.png"), "-o", os.path.join(OUT, "rgba.webp"))


# ---------------------------------------------------------------- ETC1


def make_etc1():
    rnd = random.Random(7)
    results = {}
    for name, (w, h) in {"etc1_8x8": (8, 8), "etc1_5x3": (5, 3)}.items():
        img = Image.new("RGB", (w, h))
        img.putdata([(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(w * h)])
        src = os.path.join(TMP, name + ".png")
        img.save(src)
        pkm = os.path.join(OUT, name + ".pkm")
        run("etc1tool", src, "--encode", "-o", pkm)
        run("etc1tool", pkm, "--decode", "-o", os.path.join(OUT, name + "_decoded.png"))
        results[name] = read(pkm)
    return results


# ---------------------------------------------------------------- PVR


def pvr2(width, height, pixel_type, data, bpp, levels=1):
    header = struct.pack("<11I", 52, height, width, levels - 1, pixel_type | (0x100 if levels > 1 else 0), len(data),
                         bpp, 0, 0, 0, 0) + b"PVR!" + struct.pack("<I", 1)
    return header + data


def pvr3(width, height, pixel_format, data, levels=1, flags=0, metadata=b""):
    header = struct.pack("<IIQIIIIIIIII", 0x03525650, flags, pixel_format, 0, 0, height, width, 1, 1, 1, levels,
                         len(metadata))
    return header + metadata + data


def pvrtc_word(modulation, colour_a, colour_b, mode=0):
    """colour_a: the 15 bits of colour A with its opaque flag (bits 1-15),
    colour_b: the 16 bits of colour B; mode: the modulation mode bit."""
    return struct.pack("<II", modulation, (colour_b << 16) | colour_a | mode)


# Opaque colour A red (5-5-4), opaque colour B blue (5-5-5).
PVRTC_RED_A = 0x8000 | (31 << 10)
PVRTC_BLUE_B = 0x8000 | 31


def make_pvr(etc_pkm):
    # Version 2 RGBA8888 4 x 2 with levels 4 x 2, 2 x 1, 1 x 1 (32 + 8 + 4 bytes).
    levels = bytes(range(32)) + bytes(range(100, 108)) + bytes([200, 201, 202, 203])
    v2_rgba = write("v2_rgba8888_mips.pvr", pvr2(4, 2, 0x12, levels, 32, levels=3))
    # Version 2 in the other plain types, 2 x 2 each.
    write("v2_rgb565.pvr", pvr2(2, 2, 0x13, struct.pack("<4H", 0xF800, 0x07E0, 0x001F, 0xFFFF), 16))
    write("v2_rgba4444.pvr", pvr2(2, 2, 0x10, struct.pack("<4H", 0xF00F, 0x0F0F, 0x00FF, 0x1234), 16))
    write("v2_i8.pvr", pvr2(2, 2, 0x16, bytes([0, 50, 100, 255]), 8))
    write("v2_ai88.pvr", pvr2(2, 2, 0x17, bytes([10, 20, 30, 40, 50, 60, 70, 80]), 16))
    write("v2_a8.pvr", pvr2(2, 2, 0x1B, bytes([1, 2, 3, 4]), 8))
    # Version 2 PVRTC 4 bpp, 8 x 8 (2 x 2 words): every word red A, blue B;
    # each word's modulation rows hold the values 0 1 2 3, 3 2 1 0, 0 0 0 0, 3 3 3 3.
    mod = 0
    for i, v in enumerate([0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 0, 3, 3, 3, 3]):
        mod |= v << (2 * i)
    words = pvrtc_word(mod, PVRTC_RED_A, PVRTC_BLUE_B) * 4
    # A second level of 4 x 4 (2 x 2 words again), punch-through mode.
    words2 = pvrtc_word(mod, PVRTC_RED_A, PVRTC_BLUE_B, mode=1) * 4
    write("v2_pvrtc4.pvr", pvr2(8, 8, 0x19, words + words2, 4, levels=2))
    # Version 3 PVRTC 4 bpp RGBA, 8 x 8, four words of different colour A
    # (stored in twiddled order) and modulation 0, so that each word's centre
    # pixel shows its own colour A.
    colours = [0x8000 | (31 << 10), 0x8000 | (31 << 5), 0x8000 | (15 << 1), 0x8000 | (16 << 10) | (16 << 5) | (8 << 1)]
    write("v3_pvrtc4_words.pvr", pvr3(8, 8, 3, b"".join(pvrtc_word(0, c, PVRTC_BLUE_B) for c in colours)))
    # Version 3 PVRTC 2 bpp RGB, 16 x 8 (2 x 2 words), one bit a pixel: rows 0
    # and 2 of every word show colour A, rows 1 and 3 colour B.
    write("v3_pvrtc2.pvr", pvr3(16, 8, 0, pvrtc_word(0xFF00FF00, PVRTC_RED_A, PVRTC_BLUE_B) * 4))
    # Version 3 RGBA8888 2 x 2, premultiplied flag, 8 bytes of metadata, two levels.
    v3_data = bytes([10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 1, 2, 3, 4]) + bytes([9, 8, 7, 6])
    write("v3_rgba8888.pvr", pvr3(2, 2, 0x0808080861626772, v3_data, levels=2, flags=2, metadata=b"META1234"))
    write("v3_rgba8888_straight.pvr", pvr3(2, 2, 0x0808080861626772, v3_data, levels=2))
    # Version 3 ETC1 8 x 8: the blocks of the PKM file.
    write("v3_etc1.pvr", pvr3(8, 8, 6, etc_pkm["etc1_8x8"][16:]))
    # The container and gzip wrappings of the version 2 file.
    write("v2_rgba8888_mips.pvr.gez", gez(v2_rgba))
    return v2_rgba


# ---------------------------------------------------------------- S3TC (DDS) and ATITC (KTX)


def dds(width, height, fourcc, data, count):
    header = struct.pack("<7I", 124, 0x1007 | (0x20000 if count > 1 else 0), height, width, 0, 0, count)
    header += b"\0" * 44
    header += struct.pack("<2I", 32, 4) + fourcc + b"\0" * 20
    header += struct.pack("<5I", 0x1000 | (0x400008 if count > 1 else 0), 0, 0, 0, 0)
    assert len(header) == 124
    return b"DDS " + header + data


def c565(r, g, b):
    return (r << 11) | (g << 5) | b


# DXT1 blocks with known results: four-colour, three-colour with a
# transparent index 3, and the two extreme alpha tables of DXT5.
DXT1_FOUR = struct.pack("<HHI", c565(31, 0, 0), c565(0, 0, 31), 0xE4E4E4E4)  # rows: 0 1 2 3
DXT1_THREE = struct.pack("<HHI", c565(0, 63, 0), c565(31, 63, 31), 0xE4E4E4E4)
DXT5_DOWN = bytes([255, 0]) + (0xFAC688FAC688).to_bytes(6, "little")  # indices 0..7 twice
DXT5_UP = bytes([0, 255]) + (0xFAC688FAC688).to_bytes(6, "little")
DXT3_ALPHA = (0xFEDCBA9876543210).to_bytes(8, "little")  # 0, 17, ... 255


def make_dds():
    rnd = random.Random(11)

    def rand_bytes(n):
        return bytes(rnd.randrange(256) for _ in range(n))

    # DXT1 8 x 8 with levels 8, 4, 2, 1: hand-made blocks, then random ones.
    level0 = DXT1_FOUR + DXT1_THREE + rand_bytes(16)
    write("dxt1_mips.dds", dds(8, 8, b"DXT1", level0 + rand_bytes(8) * 3, 4))
    write("dxt1_count0.dds", dds(4, 4, b"DXT1", DXT1_FOUR, 0))
    write("dxt3.dds", dds(8, 4, b"DXT3", DXT3_ALPHA + DXT1_FOUR + rand_bytes(16), 1))
    write("dxt5.dds", dds(8, 4, b"DXT5", DXT5_DOWN + DXT1_FOUR + DXT5_UP + DXT1_FOUR, 1))
    # Random blocks, 16 x 16, to compare with the GL driver's decoding.
    for kind, size in ((b"DXT1", 8), (b"DXT3", 16), (b"DXT5", 16)):
        write("random_%s.dds" % kind.decode().lower(), dds(16, 16, kind, rand_bytes(16 * size), 1))


def ktx(width, height, gl_format, levels, key_values=b""):
    header = b"\xabKTX 11\xbb\r\n\x1a\n" + struct.pack("<13I", 0x04030201, 0, 1, 0, gl_format, 0x1908, width, height,
                                                     0, 0, 1, len(levels), len(key_values))
    body = b"".join(struct.pack("<I", len(level)) + level for level in levels)
    return header + key_values + body


# ATC colour blocks: mode 0 red -> blue with rows of indices 0 1 2 3; mode 1
# (bit 15) the same colours.
ATC_MODE0 = struct.pack("<HHI", 31 << 10, c565(0, 0, 31), 0xE4E4E4E4)
ATC_MODE1 = struct.pack("<HHI", 0x8000 | (31 << 10), c565(0, 0, 31), 0xE4E4E4E4)


def make_ktx():
    write("atc_rgb.ktx", ktx(8, 4, 0x8C92, [ATC_MODE0 + ATC_MODE1], key_values=b"\x08\0\0\0key\0val\0"))
    write("atc_explicit.ktx", ktx(4, 4, 0x8C93, [DXT3_ALPHA + ATC_MODE0]))
    # Two levels: 4 x 4, then 2 x 2 (one block that writes nothing).
    write("atc_interpolated.ktx", ktx(4, 4, 0x87EE, [DXT5_DOWN + ATC_MODE1, DXT5_UP + ATC_MODE0]))


# ---------------------------------------------------------------- TGA


def tga(image_type, width, height, depth, data, descriptor=0):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, width, height, depth, descriptor) + data


def make_tga():
    # 24-bit, 2 x 2, bottom-left origin: the file's first row is the bottom one.
    write("rgb24.tga", tga(2, 2, 2, 24, bytes([0x10, 0x20, 0x30, 1, 2, 3, 4, 5, 6, 7, 8, 9])))
    # 32-bit, 2 x 1, top-left origin.
    write("rgba32.tga", tga(2, 2, 1, 32, bytes([1, 2, 3, 4, 5, 6, 7, 8]), descriptor=0x28))
    # 16-bit A1R5G5B5, 2 x 1, one alpha bit, top-left: pure red opaque, pure blue clear.
    write("rgb16.tga", tga(2, 2, 1, 16, struct.pack("<2H", 0x8000 | (31 << 10), 31), descriptor=0x21))
    # Grey, 3 x 1.
    write("grey8.tga", tga(3, 3, 1, 8, bytes([0, 128, 255]), descriptor=0x20))
    # Run-length 24-bit, 8 x 1: a run of four, then four raw pixels.
    rle = bytes([0x83, 1, 2, 3, 0x03]) + bytes(range(10, 22))
    write("rle24.tga", tga(10, 8, 1, 24, rle, descriptor=0x20))
    # Run-length 32-bit, 3 x 1, whose one run of 128 passes the pixels.
    write("rle_long_run.tga", tga(10, 3, 1, 32, bytes([0xFF, 9, 8, 7, 6]), descriptor=0x20))


# ---------------------------------------------------------------- damaged files


def make_damaged(rgba_png, v2_rgba):
    # Cut-off files of every kind.
    for name in ["rgba.png", "rgb.jpg", "rgba.tif", "rgba.webp", "v2_pvrtc4.pvr", "v3_rgba8888.pvr", "etc1_8x8.pkm",
                 "dxt1_mips.dds", "atc_interpolated.ktx", "rgb24.tga", "rle24.tga", "rgba.png.gz",
                 "v2_rgba8888_mips.pvr.gez"]:
        data = read(os.path.join(OUT, name))
        damaged("cut_half_" + name, data[:len(data) // 2])
        if not name.startswith("rgba.png"):  # a PNG's last byte is its end chunk's checksum
            damaged("cut_last_" + name, data[:-1])

    # Huge sizes.
    ihdr = struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)
    damaged("huge.png", b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IEND", b""))
    jpg = bytearray(read(os.path.join(OUT, "grey.jpg")))
    sof = jpg.index(b"\xff\xc0")
    jpg[sof + 5:sof + 9] = struct.pack(">HH", 65000, 65000)
    damaged("huge.jpg", bytes(jpg))
    damaged("huge_v2.pvr", pvr2(0x7FFFFFFF, 0x7FFFFFFF, 0x12, bytes(64), 32))
    damaged("huge_v3.pvr", pvr3(1 << 20, 1 << 20, 0x0808080861626772, bytes(64)))
    damaged("huge_pvrtc.pvr", pvr3(1 << 16, 1 << 16, 3, bytes(64)))
    damaged("huge.dds", dds(1 << 16, 1 << 16, b"DXT1", bytes(64), 1))
    damaged("huge_short.dds", dds(16384, 16384, b"DXT5", bytes(64), 1))
    damaged("huge.ktx", ktx(1 << 16, 1 << 16, 0x8C92, [bytes(64)]))
    damaged("huge.tga", tga(2, 32767, 32767, 32, bytes(64)))
    damaged("huge_rle.tga", tga(10, 32767, 32767, 32, bytes([0xFF, 1, 2, 3, 4]) * 4))
    damaged("huge_pkm.pkm", b"PKM 10" + struct.pack(">5H", 0, 65532, 65532, 65530, 65530) + bytes(64))

    # Zero and negative sizes.
    damaged("zero_v2.pvr", pvr2(0, 4, 0x12, bytes(64), 32))
    damaged("zero.dds", dds(0, 4, b"DXT1", bytes(64), 1))
    damaged("negative.tga", tga(2, 0xFFFE, 2, 24, bytes(64)))
    damaged("negative_height.tga", tga(10, 2, 0x8000, 24, bytes(64)))

    # Level counts and lengths that pass the data.
    damaged("count0_v3.pvr", pvr3(2, 2, 0x0808080861626772, bytes(16), levels=0))
    damaged("count17_v3.pvr", pvr3(1, 1, 0x0808080861626772, bytes(4 * 17), levels=17))
    damaged("count_huge_v3.pvr", pvr3(2, 2, 0x0808080861626772, bytes(16), levels=0xFFFFFFFF))
    damaged("levels_pass_end_v3.pvr", pvr3(4, 4, 0x0808080861626772, bytes(64 + 16), levels=3))
    damaged("metadata_huge_v3.pvr", pvr3(2, 2, 0x0808080861626772, bytes(16), metadata=b"")[:48] +
            struct.pack("<I", 0xFFFFFFF0) + bytes(16))
    v2 = bytearray(v2_rgba)
    v2[20:24] = struct.pack("<I", len(v2_rgba))
    damaged("datalength_huge_v2.pvr", bytes(v2))
    damaged("levels17_v2.pvr", pvr2(1, 1, 0x12, bytes(4 * 17), 32, levels=17))
    damaged("v2_no_data.pvr", pvr2(2, 2, 0x12, b"", 32))
    damaged("pvrtc_not_pot.pvr", pvr3(12, 8, 3, bytes(pvrtc_len(12, 8))))
    damaged("dxt1_in.pvr", pvr3(4, 4, 7, bytes(8)))
    damaged("unknown_v2.pvr", pvr2(2, 2, 0x30, bytes(16), 32))
    damaged("count17.dds", dds(4, 4, b"DXT1", bytes(64), 17))
    damaged("count_huge.dds", dds(4, 4, b"DXT1", bytes(64), 0xFFFFFFFF))
    damaged("short_levels.dds", dds(8, 8, b"DXT1", bytes(32 + 8), 3))
    damaged("short_header.dds", b"DDS " + bytes(100))
    damaged("unknown_code.dds", dds(4, 4, b"DXT2", bytes(16), 1))
    damaged("count0.ktx", ktx(4, 4, 0x8C92, []))
    damaged("count17.ktx", ktx(4, 4, 0x8C92, [bytes(8)] * 17))
    damaged("short_levels.ktx", ktx(8, 8, 0x8C92, [bytes(32), bytes(8)])[:-4])
    kv = bytearray(ktx(4, 4, 0x8C92, [bytes(8)]))
    kv[60:64] = struct.pack("<I", 0xFFFFFFF0)
    damaged("keyvalue_huge.ktx", bytes(kv))
    damaged("unknown_format.ktx", ktx(4, 4, 0x83F0, [bytes(8)]))
    damaged("short_blocks.pkm", read(os.path.join(OUT, "etc1_8x8.pkm"))[:16 + 24])

    # TGA: runs and raw packets that pass the end, unsupported kinds.
    damaged("rle_run_cut.tga", tga(10, 8, 1, 24, bytes([0x83, 1, 2, 3, 0x83, 4])))
    damaged("rle_raw_cut.tga", tga(10, 8, 1, 24, bytes([0x07, 1, 2, 3])))
    damaged("colour_mapped.tga", tga(1, 2, 2, 8, bytes(4)))
    damaged("grey16.tga", tga(3, 2, 2, 16, bytes(8)))
    damaged("depth15.tga", tga(2, 2, 2, 15, bytes(8)))
    damaged("rle_grey.tga", tga(11, 2, 2, 8, bytes(8)))
    damaged("header17.tga", bytes(17))

    # Containers that fail to unwrap.
    damaged("bad_payload.gez", b"GEZ!" + struct.pack(">HHII", 0, 2, 0, 100) + b"not a zlib stream")
    damaged("bad_version.gez", gez(rgba_png, version=3))
    damaged("bad.gz", b"\x1f\x8b" + bytes(30))
    # A container of nothing an image can be.
    damaged("gez_of_text.gez", gez(b"This is no image at all, just some words."))


def pvrtc_len(width, height):
    return max(width // 4, 2) * max(height // 4, 2) * 8


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(DAMAGED)
    try:
        rgba = make_png()
        make_jpeg_tiff_webp()
        pkm = make_etc1()
        v2_rgba = make_pvr(pkm)
        make_dds()
        make_ktx()
        make_tga()
        make_damaged(rgba, v2_rgba)
    finally:
        shutil.rmtree(TMP, ignore_errors=True)
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(OUT) for f in fs)
    print("wrote %s (%d bytes)" % (OUT, total))


if __name__ == "__main__":
    sys.exit(main())
