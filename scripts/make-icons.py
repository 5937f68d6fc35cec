#!/usr/bin/env python3
"""Draws the icons of the profile catalogue into data/icons (standard library only).

Group icons are 24 x 24 (the chooser's group rows), profile icons 48 x 48 (its profile
rows): a rounded tile in the group's colour with a pictogram of the kind of output and a
short label in a 3 x 5 pixel font. "general video_16.bmp" is the chooser button's 16 x 16
picture, a 24-bit BMP on white (white is drawn transparent). Each picture also comes drawn
at twice its size, named with "@2x" before the extension, for screens scaled by 2 or more.
Run from the repository root: python3 scripts/make-icons.py
"""
import os
import struct
import zlib

FONT = {  # 3 x 5 glyphs, rows top to bottom, bit 2 = left column
    "A": "25755", "B": "65656", "C": "34443", "D": "65556", "E": "74647", "F": "74644",
    "G": "34553", "H": "55755", "I": "72227", "J": "11152", "K": "55655", "L": "44447",
    "M": "57755", "N": "65555", "O": "25552", "P": "65644", "Q": "25573", "R": "65655",
    "S": "34216", "T": "72222", "U": "55557", "V": "55552", "W": "55775", "X": "55255",
    "Y": "55222", "Z": "71247", "0": "75557", "1": "26222", "2": "61247", "3": "61216",
    "4": "55711", "5": "74616", "6": "34757", "7": "71122", "8": "75757", "9": "75711",
    "-": "00700", ".": "00002", " ": "00000",
}

GROUPS = {  # group -> (tile colour, pictogram)
    "common": ((52, 120, 200), "film"),
    "uhd": ((30, 90, 160), "screen"),
    "apple": ((120, 120, 130), "tablet"),
    "mobile": ((60, 160, 90), "phone"),
    "tv": ((70, 70, 150), "screen"),
    "players": ((200, 90, 50), "gamepad"),
    "web": ((40, 150, 170), "globe"),
    "disc": ((150, 80, 170), "disc"),
    "legacy": ((120, 110, 100), "globe"),
    "realmedia": ((190, 50, 70), "film"),
    "audio": ((220, 150, 30), "note"),
}

PROFILES = {  # icon name -> (group, label, corner tag)
    "divx_movie": ("common", "DIVX", ""), "xvid": ("common", "XVID", ""), "mp4_h264": ("common", "H264", "MP4"),
    "mp4_mpeg4": ("common", "MP4", ""), "mp4_hevc": ("common", "HEVC", "MP4"), "mkv_h264": ("common", "MKV", ""),
    "mov_h264": ("common", "MOV", ""), "mp4_av1": ("common", "AV1", "MP4"), "wmv": ("common", "WMV", ""), "mpeg1": ("common", "MPG", "1"),
    "mpeg2": ("common", "MPG", "2"),
    "h264_2160p": ("uhd", "4K", "H264"), "hevc_2160p": ("uhd", "4K", "HEVC"), "h264_1440p": ("uhd", "1440", "H264"),
    "hevc_1440p": ("uhd", "1440", "HEVC"),
    "iphone_h264_1080p": ("apple", "1080", "H264"), "iphone_hevc_1080p": ("apple", "1080", "HEVC"),
    "iphone_h264_4k": ("apple", "4K", "H264"), "iphone_hevc_4k": ("apple", "4K", "HEVC"),
    "ipod": ("apple", "IPOD", ""), "iphone": ("apple", "IPHON", ""), "ipad": ("apple", "IPAD", ""),
    "appletv": ("apple", "TV", ""),
    "android_1080p": ("mobile", "ANDR", "1080"), "android_phone": ("mobile", "ANDR", ""), "android_tablet": ("mobile", "TAB", ""),
    "3gp_h263": ("mobile", "3GP", "H263"), "3gp_mpeg4": ("mobile", "3GP", "MP4"), "3g2": ("mobile", "3G2", ""),
    "smart_tv": ("tv", "TV", "1080"), "console": ("tv", "GAME", "1080"),
    "psp": ("players", "PSP", "MP4"), "psp_h264": ("players", "PSP", "H264"), "ps3": ("players", "PS3", ""),
    "xbox360": ("players", "360", ""), "dpg": ("players", "DPG", ""), "dpg_long": ("players", "DPG", "15"),
    "media_player": ("players", "PMP", ""),
    "upload_1080p": ("web", "UPLD", "1080"), "vertical_1080p": ("web", "VERT", "9-16"),
    "webm_vp8": ("web", "VP8", ""), "webm_vp9": ("web", "VP9", ""), "webm_av1": ("web", "AV1", "WEBM"),
    "ogv": ("web", "OGV", ""),
    "flv": ("legacy", "FLV", ""), "flv_h264": ("legacy", "FLV", "H264"),
    "dvd_pal": ("disc", "DVD", "PAL"), "dvd_ntsc": ("disc", "DVD", "NTSC"), "svcd_pal": ("disc", "SVCD", "PAL"),
    "svcd_ntsc": ("disc", "SVCD", "NTSC"), "vcd_pal": ("disc", "VCD", "PAL"), "vcd_ntsc": ("disc", "VCD", "NTSC"),
    "rmvb": ("realmedia", "RMVB", ""), "rm": ("realmedia", "RM", ""),
    "mp3": ("audio", "MP3", ""), "m4a": ("audio", "M4A", ""), "wma": ("audio", "WMA", ""), "ogg": ("audio", "OGG", ""),
    "opus": ("audio", "OPUS", ""), "flac": ("audio", "FLAC", ""), "wav": ("audio", "WAV", ""), "ac3": ("audio", "AC3", ""),
}


class Canvas:
    """A square picture of size x size units drawn k device pixels to the unit."""

    def __init__(self, size, k=1):
        self.k = k
        self.size = size * k
        self.px = [[(0, 0, 0, 0)] * self.size for _ in range(self.size)]

    def put(self, x, y, rgba):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = rgba

    def rect(self, x0, y0, x1, y1, rgba):
        k = self.k
        for y in range(int(y0 * k), int(y1 * k)):
            for x in range(int(x0 * k), int(x1 * k)):
                self.put(x, y, rgba)

    def rounded(self, x0, y0, x1, y1, r, rgba):
        k = self.k
        x0, y0, x1, y1, r = int(x0 * k), int(y0 * k), int(x1 * k), int(y1 * k), r * k
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = max(x0 + r - x - 0.5, 0, x - (x1 - r) + 0.5)
                dy = max(y0 + r - y - 0.5, 0, y - (y1 - r) + 0.5)
                if dx * dx + dy * dy <= r * r:
                    self.put(x, y, rgba)

    def circle(self, cx, cy, r, rgba, inner=0):
        k = self.k
        for y in range(self.size):
            for x in range(self.size):
                d = ((x + 0.5) / k - cx) ** 2 + ((y + 0.5) / k - cy) ** 2
                if inner * inner <= d <= r * r:
                    self.put(x, y, rgba)

    def text(self, x, y, s, scale, rgba):
        for ch in s:
            rows = FONT[ch]
            for ry, bits in enumerate(rows):
                for rx in range(3):
                    if int(bits) & (4 >> rx):
                        self.rect(x + rx * scale, y + ry * scale, x + (rx + 1) * scale, y + (ry + 1) * scale, rgba)
            x += 4 * scale

    def png(self):
        raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *p) for p in row) for row in self.px)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


WHITE = (255, 255, 255, 255)


def pictogram(c, kind, x, y, s, fg, bg):
    """Draws the kind's pictogram into the square (x, y, s)."""
    u = s / 12.0

    def r(a, b, cc, d, col=fg):
        c.rect(x + a * u, y + b * u, x + cc * u, y + d * u, col)

    if kind == "film":
        r(1, 2, 11, 10)
        for i in range(4):
            r(2 + i * 2.5, 2.6, 3.2 + i * 2.5, 3.6, bg)
            r(2 + i * 2.5, 8.4, 3.2 + i * 2.5, 9.4, bg)
        r(2, 4.4, 10, 7.6, bg)
        r(5, 5, 7.5, 7, fg)
    elif kind == "tablet":
        r(2.5, 1, 9.5, 11)
        r(3.5, 2, 8.5, 9.5, bg)
        r(5.5, 10, 6.5, 10.6, bg)
    elif kind == "phone":
        r(3.5, 1, 8.5, 11)
        r(4.3, 2.2, 7.7, 8.5, bg)
        r(5.4, 9.3, 6.6, 10.2, bg)
    elif kind == "gamepad":
        c.rounded(x + 1 * u, y + 3.5 * u, x + 11 * u, y + 9 * u, max(1, 2 * u), fg)
        r(2.8, 5.8, 5.2, 6.6, bg)
        r(3.6, 5, 4.4, 7.4, bg)
        r(7.6, 5, 8.4, 5.8, bg)
        r(8.6, 6.4, 9.4, 7.2, bg)
    elif kind == "globe":
        c.circle(x + 6 * u, y + 6 * u, 5 * u, fg)
        c.circle(x + 6 * u, y + 6 * u, 4 * u, bg, inner=3.2 * u)
        r(1.5, 5.6, 10.5, 6.4, bg)
        r(5.6, 1.5, 6.4, 10.5, bg)
    elif kind == "disc":
        c.circle(x + 6 * u, y + 6 * u, 5 * u, fg)
        c.circle(x + 6 * u, y + 6 * u, 1.4 * u, bg)
    elif kind == "screen":
        r(1, 2, 11, 8.6)
        r(2, 3, 10, 7.6, bg)
        r(5.4, 8.6, 6.6, 10)
        r(3.5, 10, 8.5, 10.8)
    elif kind == "note":
        c.circle(x + 4 * u, y + 9 * u, 2 * u, fg)
        r(5.2, 2, 6.2, 9)
        r(5.2, 2, 9.5, 3.2)
        r(8.5, 2, 9.5, 4.5)


def group_icon(name, k):
    colour, kind = GROUPS[name]
    c = Canvas(24, k)
    c.rounded(0, 0, 24, 24, 5, colour + (255,))
    pictogram(c, kind, 2, 2, 20, WHITE, colour + (255,))
    return c


def profile_icon(group, label, tag, k):
    colour, kind = GROUPS[group]
    c = Canvas(48, k)
    c.rounded(1, 1, 47, 47, 8, colour + (255,))
    pictogram(c, kind, 8, 3, 24, WHITE, colour + (255,))
    scale = 2 if len(label) <= 5 else 1
    width = len(label) * 4 * scale - scale
    c.rect(3, 31, 45, 44, (255, 255, 255, 235))
    c.text((48 - width) // 2, 33, label, scale, colour + (255,))
    if tag:
        tw = len(tag) * 4 - 1
        c.rect(46 - tw - 3, 2, 46, 9, (40, 40, 40, 220))
        c.text(46 - tw - 1, 3, tag, 1, WHITE)
    return c


def bmp_16(c):
    """24-bit bottom-up BMP, transparent pixels written white."""
    rows = []
    for row in reversed(c.px):
        line = b""
        for (r, g, b, a) in row:
            line += bytes((b, g, r)) if a else b"\xff\xff\xff"
        rows.append(line + b"\x00" * ((4 - len(line) % 4) % 4))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, c.size, c.size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "icons")
    os.makedirs(out, exist_ok=True)
    for k, suffix in ((1, ""), (2, "@2x")):
        for name in GROUPS:
            with open(os.path.join(out, "group_" + name + suffix + ".png"), "wb") as f:
                f.write(group_icon(name, k).png())
        for name, (group, label, tag) in PROFILES.items():
            with open(os.path.join(out, name + suffix + ".png"), "wb") as f:
                f.write(profile_icon(group, label, tag, k).png())
        small = Canvas(16, k)
        pictogram(small, "film", 0, 0, 16, (52, 120, 200, 255), (0, 0, 0, 0))
        with open(os.path.join(out, "general video_16" + suffix + ".bmp"), "wb") as f:
            f.write(bmp_16(small))


if __name__ == "__main__":
    main()
