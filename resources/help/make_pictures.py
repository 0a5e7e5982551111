#!/usr/bin/env python3
"""Draws the small pictures of the help pages (PNG, no outside libraries).
Run from resources/help/ after changing a picture: python3 make_pictures.py"""
import struct, zlib, math

def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)

CLEAR = (0, 0, 0, 0)
BLUE = (0, 64, 160, 255)
WHITE = (255, 255, 255, 255)

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)

def circle(size, inner):
    c = (size - 1) / 2.0
    def pixel(x, y):
        if math.hypot(x - c, y - c) > size / 2.0 - 0.5:
            return CLEAR
        return inner(x, y) or BLUE
    return pixel

# wp0: the introduction's badge, a blue disc with a white "%".
def percent(x, y):
    if seg_dist(x, y, 22, 8, 9, 23) < 1.6:
        return WHITE
    for cx, cy in ((10.5, 10.5), (20.5, 21.5)):
        if 2.0 < math.hypot(x - cx, y - cy) < 3.8:
            return WHITE
    return None
png("PA2007/wp0.png", 32, 32, circle(32, percent))

# wpinf: information, a blue disc with a white "i".
def info(x, y):
    if math.hypot(x - 11.5, y - 6.5) < 2.0:
        return WHITE
    if 10 <= x <= 13 and 10 <= y <= 18:
        return WHITE
    return None
png("PA2007/wpinf.png", 24, 24, circle(24, info))

# b_sigma: the adder's button, a dark sigma on light grey.
def sigma(x, y):
    lines = ((4, 3, 15, 3), (4, 3, 10, 10), (10, 10, 4, 17), (4, 17, 15, 17), (15, 3, 15, 5), (15, 17, 15, 15))
    if any(seg_dist(x, y, *l) < 1.2 for l in lines):
        return (0, 0, 96, 255)
    return (236, 236, 236, 255) if 0 < x < 19 and 0 < y < 19 else (128, 128, 128, 255)
png("CZYWIESZ/b_sigma.png", 20, 20, sigma)

# b_notatka: a note, a yellow sheet with a folded corner and lines of text.
def note(x, y):
    if x < 3 or x > 16 or y < 2 or y > 17:
        return CLEAR
    if x + (17 - y) > 28:
        return CLEAR
    if x + (17 - y) == 28 or x in (3, 16) or y in (2, 17):
        return (128, 96, 0, 255)
    if y in (6, 9, 12) and 5 <= x <= 14:
        return (96, 96, 96, 255)
    return (255, 240, 128, 255)
png("CZYWIESZ/b_notatka.png", 20, 20, note)
