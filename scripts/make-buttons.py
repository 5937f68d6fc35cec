#!/usr/bin/env python3
"""Draws the window program's pictures as SVG into data/icons (standard library only).

- icons/buttons/NAME.svg: the button bar's four-state strips, 128 x 32: frames of 32 x 32
  for normal, mouse over, pressed and disabled, side by side. The disabled frame draws
  the same pictogram in greys (no filters: the toolkit's SVG renderer has none).
- icons/buttons/player_*.svg: the player panel's strips in the same layout (shown at
  24 x 24 a frame): play, pause, stop, sound on (speaker with waves), sound off (speaker
  without waves) and snapshot.
- devicepic/device.bmp: the player's still picture while no source is shown, 192 x 144,
  24-bit: a screen with a play sign on a dark gradient; device@2x.bmp the same drawn at
  twice the size, for screens scaled by 2 or more.
- icons/vidmill.svg: the program icon, 256 x 256.
- icons/about.svg: the about box's side picture, 93 x 223: a film strip on the icon's
  gradient with a play sign.

Run from the repository root: python3 scripts/make-buttons.py
"""
import math
import os

OUT = os.path.join("data", "icons")

COLOURS = {  # role -> (normal colour, disabled grey)
    "page": ("#ffffff", "#f4f4f4"),
    "page_line": ("#4a6d96", "#a8a8a8"),
    "page_fold": ("#d7e3f1", "#dedede"),
    "text": ("#9db4cf", "#c8c8c8"),
    "folder_back": ("#e7a92f", "#b9b9b9"),
    "folder_front": ("#f7cf5c", "#d3d3d3"),
    "folder_line": ("#b07a12", "#9a9a9a"),
    "plus": ("#2e9d46", "#a3a3a3"),
    "plus_light": ("#53c06a", "#bdbdbd"),
    "red": ("#d8413a", "#a5a5a5"),
    "red_light": ("#f0736b", "#c0c0c0"),
    "green": ("#2f9e44", "#a5a5a5"),
    "green_light": ("#5fd173", "#c0c0c0"),
    "amber": ("#e08a16", "#a5a5a5"),
    "amber_light": ("#f7b84b", "#c0c0c0"),
    "blue": ("#3b78c3", "#a5a5a5"),
    "blue_light": ("#79aee8", "#c0c0c0"),
    "gear": ("#5d6f86", "#a0a0a0"),
    "gear_light": ("#8fa2ba", "#c4c4c4"),
    "white": ("#ffffff", "#f2f2f2"),
    "outline": ("#00000040", "#00000020"),
    "media": ("#2f5f98", "#a5a5a5"),
    "media_light": ("#6f9fd8", "#c4c4c4"),
}


def colour(role, disabled):
    return COLOURS[role][1 if disabled else 0]


def gradient(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def badge_plus(d, uid):
    """A round green plus in the lower right corner."""
    return (f'<defs>{gradient("p" + uid, colour("plus_light", d), colour("plus", d))}</defs>'
            f'<circle cx="23" cy="23" r="7" fill="url(#p{uid})" stroke="{colour("plus", d)}" stroke-width="1"/>'
            f'<path d="M23 19.2v7.6M19.2 23h7.6" stroke="{colour("white", d)}" stroke-width="2.2" '
            f'stroke-linecap="round"/>')


def document(d):
    lines = "".join(
        f'<path d="M9.5 {y}h{w}" stroke="{colour("text", d)}" stroke-width="1.4" stroke-linecap="round"/>'
        for y, w in ((13, 10), (16.5, 10), (20, 6)))
    return (f'<path d="M6.5 3.5h11l6 6v17.5h-17z" fill="{colour("page", d)}" stroke="{colour("page_line", d)}" '
            f'stroke-width="1.3" stroke-linejoin="round"/>'
            f'<path d="M17.5 3.5v6h6" fill="{colour("page_fold", d)}" stroke="{colour("page_line", d)}" '
            f'stroke-width="1.3" stroke-linejoin="round"/>' + lines)


def folder(d, uid):
    return (f'<defs>{gradient("f" + uid, colour("folder_front", d), colour("folder_back", d))}</defs>'
            f'<path d="M3.5 8.5a1.5 1.5 0 0 1 1.5-1.5h6l2.5 2.5h11a1.5 1.5 0 0 1 1.5 1.5v13.5h-22.5z" '
            f'fill="{colour("folder_back", d)}" stroke="{colour("folder_line", d)}" stroke-width="1.2" '
            f'stroke-linejoin="round"/>'
            f'<path d="M3.5 25.5l2.6-11.2a1.5 1.5 0 0 1 1.5-1.2h19.4a1 1 0 0 1 1 1.2l-2.5 11.2z" '
            f'fill="url(#f{uid})" stroke="{colour("folder_line", d)}" stroke-width="1.2" stroke-linejoin="round"/>')


def disc(d, uid, role):
    return (f'<defs>{gradient("c" + uid, colour(role + "_light", d), colour(role, d))}</defs>'
            f'<circle cx="16" cy="16" r="12.5" fill="url(#c{uid})" stroke="{colour(role, d)}" stroke-width="1"/>'
            f'<path d="M7.5 12a9.5 7 0 0 1 17 0" fill="none" stroke="#ffffff" stroke-opacity="0.35" '
            f'stroke-width="2" stroke-linecap="round"/>')


def pictogram(name, d, uid):
    if name == "add_file":
        return document(d) + badge_plus(d, uid)
    if name == "add_dir":
        return folder(d, uid) + badge_plus(d, uid)
    if name == "delete":
        return (disc(d, uid, "red") +
                f'<path d="M11.2 11.2l9.6 9.6M20.8 11.2l-9.6 9.6" stroke="{colour("white", d)}" '
                f'stroke-width="3" stroke-linecap="round"/>')
    if name == "start":
        return disc(d, uid, "green") + f'<path d="M13 9.8l9 6.2-9 6.2z" fill="{colour("white", d)}" ' \
                                         f'stroke="{colour("white", d)}" stroke-width="1.2" stroke-linejoin="round"/>'
    if name == "pause":
        return disc(d, uid, "amber") + (f'<rect x="11.3" y="10" width="3.4" height="12" rx="1" fill="{colour("white", d)}"/>'
                                        f'<rect x="17.3" y="10" width="3.4" height="12" rx="1" fill="{colour("white", d)}"/>')
    if name == "stop":
        return disc(d, uid, "red") + f'<rect x="11" y="11" width="10" height="10" rx="1.5" fill="{colour("white", d)}"/>'
    if name == "options":
        return gear(d, uid)
    if name.startswith("player_"):
        return player_pictogram(name[len("player_"):], d, uid)
    raise ValueError(name)


def speaker(d, uid):
    return (f'<defs>{gradient("k" + uid, colour("media_light", d), colour("media", d))}</defs>'
            f'<path d="M5 12.5h5l7-6v19l-7-6h-5z" fill="url(#k{uid})" stroke="{colour("media", d)}" '
            f'stroke-width="1.2" stroke-linejoin="round"/>')


def player_pictogram(name, d, uid):
    """The player's pictograms: flat shapes in the media blue."""
    fill = f'fill="url(#m{uid})" stroke="{colour("media", d)}" stroke-width="1.2" stroke-linejoin="round"'
    defs = f'<defs>{gradient("m" + uid, colour("media_light", d), colour("media", d))}</defs>'
    if name == "play":
        return defs + f'<path d="M10 6.5l15 9.5-15 9.5z" {fill}/>'
    if name == "pause":
        return defs + f'<rect x="8.5" y="7" width="5.5" height="18" rx="1.2" {fill}/>' \
                      f'<rect x="18" y="7" width="5.5" height="18" rx="1.2" {fill}/>'
    if name == "stop":
        return defs + f'<rect x="8" y="8" width="16" height="16" rx="2" {fill}/>'
    if name == "sound":
        waves = "".join(
            f'<path d="M{x} {16 - r}a{r} {r} 0 0 1 0 {2 * r}" fill="none" stroke="{colour("media", d)}" '
            f'stroke-width="1.8" stroke-linecap="round"/>' for x, r in ((20, 4), (22.5, 7.5)))
        return speaker(d, uid) + waves
    if name == "mute":
        return speaker(d, uid)
    if name == "snap":
        return (defs + f'<path d="M4.5 11a2 2 0 0 1 2-2h4l2-3h7l2 3h4a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-19'
                       f'a2 2 0 0 1-2-2z" {fill}/>'
                       f'<circle cx="16" cy="16.5" r="5" fill="{colour("white", d)}" stroke="{colour("media", d)}" '
                       f'stroke-width="1.2"/><circle cx="16" cy="16.5" r="2.5" fill="{colour("media_light", d)}"/>')
    raise ValueError(name)


def gear(d, uid):
    teeth, outer, inner = 8, 12.5, 9.6
    points = []
    for i in range(teeth * 4):
        angle = math.pi * 2 * i / (teeth * 4) - math.pi / 2
        r = outer if i % 4 in (1, 2) else inner
        points.append(f"{16 + r * math.cos(angle):.2f},{16 + r * math.sin(angle):.2f}")
    return (f'<defs>{gradient("g" + uid, colour("gear_light", d), colour("gear", d))}</defs>'
            f'<polygon points="{" ".join(points)}" fill="url(#g{uid})" stroke="{colour("gear", d)}" '
            f'stroke-width="1" stroke-linejoin="round"/>'
            f'<circle cx="16" cy="16" r="4.2" fill="{colour("white", d)}" stroke="{colour("gear", d)}" stroke-width="1"/>')


def frame(name, index):
    """One 32 x 32 frame at x = 32 * index: normal, hot, pressed, disabled."""
    disabled = index == 3
    uid = f"{name}{index}"
    face = ""
    shift = 0
    if index == 1:
        face = (f'<defs>{gradient("h" + uid, "#ffffff", "#dcecfc")}</defs>'
                f'<rect x="0.5" y="0.5" width="31" height="31" rx="4" fill="url(#h{uid})" fill-opacity="0.85" '
                f'stroke="#6f9fd8" stroke-width="1"/>')
    elif index == 2:
        face = (f'<defs>{gradient("s" + uid, "#b7cfe9", "#d9e7f6")}</defs>'
                f'<rect x="0.5" y="0.5" width="31" height="31" rx="4" fill="url(#s{uid})" '
                f'stroke="#4f7fb8" stroke-width="1"/>')
        shift = 1
    return (f'<g transform="translate({32 * index},0)">{face}'
            f'<g transform="translate({shift},{shift})">{pictogram(name, disabled, uid)}</g></g>')


def strip(name):
    frames = "".join(frame(name, i) for i in range(4))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="32" viewBox="0 0 128 32">'
            f'{frames}</svg>\n')


def program_icon():
    holes = "".join(
        f'<rect x="{x}" y="{y}" width="14" height="12" rx="3" fill="#1d4f8c"/>'
        for x in range(58, 200, 28) for y in (70, 174))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
            '<defs>'
            '<linearGradient id="bg" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="#3d8ef0"/><stop offset="1" stop-color="#17a589"/></linearGradient>'
            '<linearGradient id="film" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#dce9f7"/></linearGradient>'
            '<linearGradient id="arrow" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#ffcf4d"/><stop offset="1" stop-color="#f29b12"/></linearGradient>'
            '</defs>'
            '<rect x="12" y="12" width="232" height="232" rx="48" fill="url(#bg)"/>'
            '<rect x="12" y="12" width="232" height="116" rx="48" fill="#ffffff" fill-opacity="0.10"/>'
            '<rect x="44" y="60" width="168" height="136" rx="14" fill="url(#film)"/>'
            f'{holes}'
            '<rect x="58" y="92" width="140" height="72" rx="6" fill="#2b6cb8"/>'
            '<path d="M110 104l40 24-40 24z" fill="#ffffff"/>'
            '<circle cx="196" cy="196" r="40" fill="url(#arrow)" stroke="#ffffff" stroke-width="6"/>'
            '<path d="M176 190h28l-9-10M216 202h-28l9 10" fill="none" stroke="#ffffff" stroke-width="8" '
            'stroke-linecap="round" stroke-linejoin="round"/>'
            '</svg>\n')


def about_picture():
    """The about box's side picture: a film strip running down the icon's gradient."""
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n',
             '<svg xmlns="http://www.w3.org/2000/svg" width="93" height="223" viewBox="0 0 93 223">',
             '<defs><linearGradient id="bg" x1="0" y1="0" x2="0.35" y2="1"><stop offset="0" stop-color="#3d8ef0"/>'
             '<stop offset="1" stop-color="#17a589"/></linearGradient>'
             '<linearGradient id="shine" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ffffff" stop-opacity="0.18"/>'
             '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient></defs>',
             '<rect width="93" height="223" fill="url(#bg)"/>',
             '<rect x="22" y="0" width="49" height="223" fill="#0d2f57" fill-opacity="0.35"/>']
    for y in range(4, 223, 13):
        parts.append(f'<rect x="25" y="{y}" width="6" height="7" rx="1.5" fill="#ffffff" fill-opacity="0.55"/>')
        parts.append(f'<rect x="62" y="{y}" width="6" height="7" rx="1.5" fill="#ffffff" fill-opacity="0.55"/>')
    for i, y in enumerate(range(10, 223, 44)):
        opacity = 0.22 + 0.1 * (i % 2)
        parts.append(f'<rect x="34" y="{y}" width="25" height="34" rx="2" fill="#ffffff" fill-opacity="{opacity:.2f}"/>')
    parts += ['<circle cx="46.5" cy="115" r="17" fill="#ffffff" fill-opacity="0.92"/>',
              '<path d="M41 106l14 9-14 9z" fill="#2b6cb8"/>',
              '<rect width="46" height="223" fill="url(#shine)"/>',
              '<rect x="92" y="0" width="1" height="223" fill="#0d2f57" fill-opacity="0.4"/>',
              '</svg>\n']
    return "".join(parts)


def device_picture(k=1, width=192, height=144):
    """A 24-bit BMP of width x height units, k pixels to the unit, bottom row first."""
    screen = (36, 24, width - 36, height - 40)
    play = [(width / 2 - 14, 46), (width / 2 - 14, 82), (width / 2 + 17, 64)]

    def inside_play(x, y):
        (ax, ay), (bx, by), (cx, cy) = play
        def side(px, py, qx, qy):
            return (qx - px) * (y - py) - (qy - py) * (x - px)
        s1, s2, s3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
        return (s1 <= 0 and s2 <= 0 and s3 <= 0) or (s1 >= 0 and s2 >= 0 and s3 >= 0)

    rows = []
    for py in range(height * k - 1, -1, -1):
        row = bytearray()
        y = py / k
        for px in range(width * k):
            x = px / k
            t = y / (height - 1)
            r, g, b = int(20 + 18 * t), int(34 + 30 * t), int(58 + 48 * t)
            left, top, right, bottom = screen
            if left - 3 <= x < right + 3 and top - 3 <= y < bottom + 3:
                r, g, b = 190, 200, 214
            if left <= x < right and top <= y < bottom:
                u = (y - top) / (bottom - top)
                r, g, b = int(40 + 30 * u), int(96 + 40 * u), int(170 + 40 * u)
                if inside_play(x, y):
                    r, g, b = 255, 255, 255
            if width / 2 - 22 <= x < width / 2 + 22 and bottom + 3 <= y < bottom + 14 and abs(x - width / 2) < 6 + (y - bottom) * 1.4:
                r, g, b = 160, 170, 186
            row += bytes((b, g, r))
        row += bytes((-len(row)) % 4)
        rows.append(bytes(row))
    image = b"".join(rows)
    header = b"BM" + (54 + len(image)).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + (width * k).to_bytes(4, "little") + (height * k).to_bytes(4, "little") + \
        (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4) + len(image).to_bytes(4, "little") + \
        (2835).to_bytes(4, "little") * 2 + bytes(8)
    return header + info + image


def main():
    os.makedirs(os.path.join(OUT, "buttons"), exist_ok=True)
    os.makedirs(os.path.join("data", "devicepic"), exist_ok=True)
    for k, suffix in ((1, ""), (2, "@2x")):
        with open(os.path.join("data", "devicepic", "device" + suffix + ".bmp"), "wb") as out:
            out.write(device_picture(k))
    for name in ("add_file", "add_dir", "delete", "start", "pause", "stop", "options", "player_play",
                 "player_pause", "player_stop", "player_sound", "player_mute", "player_snap"):
        with open(os.path.join(OUT, "buttons", name + ".svg"), "w", encoding="utf-8") as out:
            out.write(strip(name))
    with open(os.path.join(OUT, "vidmill.svg"), "w", encoding="utf-8") as out:
        out.write(program_icon())
    with open(os.path.join(OUT, "about.svg"), "w", encoding="utf-8") as out:
        out.write(about_picture())


if __name__ == "__main__":
    main()
