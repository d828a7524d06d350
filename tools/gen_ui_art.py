#!/usr/bin/python3
"""Draws the art of the screens around the table and writes it under
data/Textures: the lobby's location pictures, skies and table felts, the
buttons, panels, bars, toggles and icons of the menus and popups, the in-game
HUD pieces, and the meta-game pictures (souvenirs, prize boxes, calendar,
goals, store).

One flat style throughout: flat fills from the palette below, rounded
corners, and at most one step of shading (a darker lip under buttons and
panels, a darker lower half on objects). Everything is drawn at four times
its size and scaled down, which gives clean anti-aliased edges.

Images meant to be stretched (buttons, panels, bars, ribbons) are listed with
their nine-slice borders in data/Textures/UI/slices.json: per file name, the
unstretched margin in pixels on each side ("left", "top", "right", "bottom").

Utility glyphs (settings, close, play, pause) are white so the UI can tint
them; object icons carry their own colours.

Every random choice comes from a fixed seed, so a rerun writes the same files.

Usage: tools/gen_ui_art.py [group...]   groups: lobby game meta (default all);
       tools/gen_ui_art.py --sheet out.png   draws a contact sheet of the
       generated images on a phone-sized page instead (not committed).
(needs python3-pil and fonts-dejavu-core)
"""
import json
import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Textures")
FONTS = "/usr/share/fonts/truetype/dejavu"
SS = 4

# ---- palette ----------------------------------------------------------------
NAVY = (30, 40, 74)
NAVY_DARK = (20, 27, 52)
NAVY_LIGHT = (52, 66, 112)
CREAM = (250, 245, 233)
CREAM_DARK = (222, 211, 190)
WHITE = (255, 255, 255)
INK = (36, 38, 52)
GREEN = (68, 186, 98)
GREEN_DARK = (44, 146, 74)
BLUE = (64, 136, 232)
BLUE_DARK = (42, 100, 190)
GOLD = (255, 196, 50)
GOLD_DARK = (222, 150, 28)
SILVER = (206, 214, 226)
SILVER_DARK = (150, 162, 182)
BRONZE = (214, 138, 78)
BRONZE_DARK = (166, 96, 50)
RED = (226, 62, 74)
RED_DARK = (176, 36, 52)
PURPLE = (142, 94, 228)
PURPLE_DARK = (104, 64, 184)
CYAN = (70, 212, 240)
CYAN_DARK = (36, 156, 206)
GREY = (168, 172, 186)
GREY_DARK = (120, 126, 142)


def shade(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3])


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


# ---- drawing helpers ------------------------------------------------------------
class Art:
    """A canvas drawn at SS times its size; coordinates are final pixels."""

    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), bg)
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def s(v):
        return [round(x * SS) for x in v]

    def rect(self, box, fill, r=0):
        if r > 0:
            self.d.rounded_rectangle(self.s(box), round(r * SS), fill=rgba(fill) if len(fill) == 3 else fill)
        else:
            self.d.rectangle(self.s(box), fill=rgba(fill) if len(fill) == 3 else fill)

    def ellipse(self, box, fill):
        self.d.ellipse(self.s(box), fill=rgba(fill) if len(fill) == 3 else fill)

    def circle(self, cx, cy, r, fill):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill)

    def poly(self, pts, fill):
        self.d.polygon([(x * SS, y * SS) for x, y in pts], fill=rgba(fill) if len(fill) == 3 else fill)

    def line(self, pts, fill, width):
        self.d.line([(x * SS, y * SS) for x, y in pts], fill=rgba(fill) if len(fill) == 3 else fill,
                    width=round(width * SS), joint="curve")
        for x, y in (pts[0], pts[-1]):
            self.circle(x, y, width / 2, fill)

    def arc(self, box, start, end, fill, width):
        self.d.arc(self.s(box), start, end, fill=rgba(fill), width=round(width * SS))

    def pieslice(self, box, start, end, fill):
        self.d.pieslice(self.s(box), start, end, fill=rgba(fill))

    def text(self, cx, cy, txt, size, fill, fnt="DejaVuSans-Bold.ttf"):
        f = ImageFont.truetype(os.path.join(FONTS, fnt), round(size * SS))
        l, t, r, b = f.getbbox(txt)
        self.d.text((cx * SS - (r - l) / 2 - l, cy * SS - (b - t) / 2 - t), txt, font=f,
                    fill=rgba(fill))

    def paste(self, other, x, y):
        """Composites another Art (at its drawing scale) with its top left at (x, y)."""
        self.img.alpha_composite(other.img, (round(x * SS), round(y * SS)))

    def final(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_points(cx, cy, size, steps=60):
    """A heart centred on (cx, cy), about size wide."""
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 34, cy - y * size / 34 - size * 0.04))
    return pts


def lipped(a, box, r, top, lip, lip_h):
    """A flat shape with a darker lip showing under it: the one-step shading."""
    l, t, rr, b = box
    a.rect((l, t, rr, b), lip, r)
    a.rect((l, t, rr, b - lip_h), top, r)


SAVED = []
SLICES = {}


def save(img, rel, border=None):
    if isinstance(img, Art):
        img = img.final()
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    SAVED.append(rel)
    if border is not None:
        l, t, r, b = border
        SLICES[os.path.basename(rel)] = {"left": l, "top": t, "right": r, "bottom": b}


# ---- locations --------------------------------------------------------------------
# In seed order. Each has a sky (top, bottom), a sun, far and near silhouette
# colours and a felt colour.
LOCATIONS = [
    {"id": "Paris", "sky": ((255, 170, 160), (255, 214, 170)), "sun": (255, 244, 214),
     "far": (214, 118, 140), "near": (120, 58, 100), "felt": (128, 36, 64)},
    {"id": "Venice", "sky": ((110, 206, 214), (196, 240, 226)), "sun": (255, 250, 220),
     "far": (70, 158, 170), "near": (26, 92, 116), "felt": (22, 104, 112)},
    {"id": "Kyoto", "sky": ((255, 198, 214), (255, 236, 230)), "sun": (232, 64, 74),
     "far": (196, 130, 160), "near": (92, 44, 70), "felt": (40, 112, 66)},
    {"id": "Havana", "sky": ((255, 150, 84), (255, 214, 120)), "sun": (255, 246, 190),
     "far": (232, 112, 76), "near": (130, 50, 46), "felt": (34, 84, 150)},
    {"id": "Cairo", "sky": ((124, 112, 204), (250, 190, 140)), "sun": (255, 226, 150),
     "far": (196, 136, 120), "near": (92, 58, 84), "felt": (150, 90, 40)},
]


def building_row(a, rng, base, top_min, top_max, fill, x0=0, x1=512, wmin=30, wmax=64,
                 roof=None):
    x = x0
    while x < x1:
        w = rng.randint(wmin, wmax)
        h = rng.randint(top_min, top_max)
        a.rect((x, base - h, x + w + 1, base + 1), fill)
        kind = roof or rng.choice(["flat", "peak", "dome"])
        if kind == "peak":
            a.poly([(x, base - h), (x + w / 2, base - h - w * 0.45), (x + w + 1, base - h)], fill)
        elif kind == "dome":
            a.pieslice((x + 2, base - h - w / 2 + 2, x + w - 1, base - h + w / 2), 180, 360, fill)
        x += w - 2


def windows(a, rng, x0, x1, y0, y1, fill, step=16, p=0.45):
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            if rng.random() < p:
                a.rect((x, y, x + 6, y + 8), fill, 1)


def eiffel(a, cx, base, h, fill):
    w = h * 0.42
    a.poly([(cx - w / 2, base), (cx - w * 0.08, base - h * 0.62), (cx - w * 0.04, base - h * 0.93),
            (cx, base - h), (cx + w * 0.04, base - h * 0.93), (cx + w * 0.08, base - h * 0.62),
            (cx + w / 2, base)], fill)
    a.rect((cx - w * 0.3, base - h * 0.36, cx + w * 0.3, base - h * 0.32), fill)
    a.rect((cx - w * 0.16, base - h * 0.64, cx + w * 0.16, base - h * 0.6), fill)


def draw_location(n, loc):
    rng = random.Random(100 + n)
    a = Art(512, 512)
    top, bottom = loc["sky"]
    # The picture is a rounded card: the sky in three flat bands.
    a.rect((0, 0, 511, 511), bottom, 56)
    a.rect((0, 0, 511, 300), top, 56)
    a.rect((0, 150, 511, 300), tuple((t + b) // 2 for t, b in zip(top, bottom)))
    sun = loc["sun"]
    a.circle(360, 190, 70, sun)
    far, near = loc["far"], loc["near"]
    base = 470
    mask = Art(512, 512)
    mask.rect((0, 0, 511, 511), WHITE, 56)
    ident = loc["id"]
    if ident == "Paris":
        building_row(a, rng, 420, 70, 140, far, roof="peak")
        eiffel(a, 300, 430, 330, near)
        building_row(a, rng, base, 60, 110, near, roof="flat")
        windows(a, rng, 10, 500, 380, 450, shade(near, 1.5), 18, 0.3)
    elif ident == "Venice":
        a.rect((60, 180, 100, 420), far)
        a.poly([(56, 180), (80, 130), (104, 180)], far)
        building_row(a, rng, 420, 60, 110, far, roof="dome")
        # The basilica's domes and the water with a gondola.
        a.rect((230, 320, 470, 430), near)
        for cx, r in ((270, 40), (350, 56), (430, 40)):
            a.pieslice((cx - r, 320 - r, cx + r, 320 + r), 180, 360, near)
            a.rect((cx - 3, 320 - r - 22, cx + 3, 320 - r), near)
        a.rect((0, 430, 511, 511), shade(top, 0.8))
        a.rect((0, 452, 511, 462), shade(top, 0.92))
        a.poly([(90, 470), (260, 470), (280, 452), (250, 462), (100, 462), (70, 448)], near)
        a.line([(200, 462), (230, 400)], near, 5)
    elif ident == "Kyoto":
        building_row(a, rng, 430, 40, 80, far, roof="peak", wmin=40, wmax=70)
        # A five-storey pagoda and a gate.
        cx = 330
        y = 440
        for k in range(5):
            w = 150 - k * 20
            a.rect((cx - w * 0.32, y - 44, cx + w * 0.32, y), near)
            a.poly([(cx - w / 2 - 14, y - 40), (cx + w / 2 + 14, y - 40),
                    (cx + w * 0.3, y - 62), (cx - w * 0.3, y - 62)], near)
            y -= 58
        a.rect((cx - 3, y - 50, cx + 3, y + 4), near)
        a.rect((60, 330, 76, 470), near)
        a.rect((164, 330, 180, 470), near)
        a.poly([(30, 318), (210, 318), (220, 300), (20, 300)], near)
        a.rect((44, 340, 196, 352), near)
        a.rect((0, 466, 511, 511), near)
    elif ident == "Havana":
        building_row(a, rng, 430, 50, 100, far, roof="flat", wmin=40, wmax=70)
        # The capitol dome, colonial fronts and palms.
        a.rect((180, 300, 340, 440), near)
        a.pieslice((200, 210, 320, 330), 180, 360, near)
        a.rect((250, 160, 270, 214), near)
        a.rect((60, 360, 180, 470), near)
        a.rect((340, 370, 470, 470), near)
        windows(a, rng, 70, 460, 380, 450, shade(far, 1.15), 20, 0.5)
        for px, ph in ((40, 230), (470, 200)):
            a.line([(px, 470), (px + 14, 470 - ph)], near, 10)
            for ang in (200, 240, 290, 330, 20):
                r = 60
                tx = px + 14 + r * math.cos(math.radians(ang))
                ty = 470 - ph + r * 0.6 * math.sin(math.radians(ang)) + 18
                a.line([(px + 14, 470 - ph), ((px + 14 + tx) / 2, 470 - ph - 12), (tx, ty)], near, 9)
        a.rect((0, 466, 511, 511), near)
    elif ident == "Cairo":
        a.poly([(120, 420), (250, 230), (380, 420)], far)
        a.poly([(300, 420), (400, 280), (500, 420)], far)
        a.poly([(250, 230), (380, 420), (300, 420)], shade(far, 0.88))
        a.poly([(400, 280), (500, 420), (440, 420)], shade(far, 0.88))
        building_row(a, rng, base, 40, 80, near, x0=0, x1=260, roof="dome")
        a.rect((80, 250, 100, 440), near)
        a.pieslice((74, 236, 106, 268), 180, 360, near)
        a.rect((88, 210, 92, 244), near)
        a.rect((0, 440, 511, 511), near)
    out = a.final()
    m = mask.final().split()[3]
    alpha = Image.composite(out.split()[3], Image.new("L", out.size, 0), m)
    out.putalpha(alpha)
    return out


def draw_sky(n, loc):
    """A portrait sky in flat bands with a few flat clouds, for behind the lobby."""
    rng = random.Random(200 + n)
    w, h = 256, 512
    a = Art(w, h)
    top, bottom = loc["sky"]
    bands = 5
    for i in range(bands):
        t = i / (bands - 1)
        c = tuple(round(tc + (bc - tc) * t) for tc, bc in zip(top, bottom))
        a.rect((0, h * i / bands, w, h * (i + 1) / bands + 1), c)
    # Drawing replaces pixels rather than blending, so the clouds' softness is
    # mixed into their colour.
    cloud = tuple(round(255 * 0.55 + c * 0.45) for c in bottom)
    for _ in range(4):
        cx, cy = rng.randint(20, w - 20), rng.randint(40, h - 160)
        r = rng.randint(14, 24)
        for dx, dr in ((-1.2, 0.7), (0, 1.0), (1.1, 0.8)):
            a.circle(cx + dx * r, cy, r * dr, cloud)
        a.rect((cx - 1.8 * r, cy, cx + 1.8 * r, cy + r * 0.7), cloud, r * 0.35)
    return a.final()


def draw_table(n, loc):
    """Felt in the location's colour: a faint fixed-seed grain, flat otherwise."""
    rng = random.Random(300 + n)
    w = h = 256
    img = Image.new("RGBA", (w, h), rgba(loc["felt"]))
    px = img.load()
    base = loc["felt"]
    for y in range(h):
        for x in range(w):
            k = rng.randint(-6, 6)
            px[x, y] = (max(0, min(255, base[0] + k)), max(0, min(255, base[1] + k)),
                        max(0, min(255, base[2] + k)), 255)
    return img


# ---- UI basics ---------------------------------------------------------------------
def button(top, lip, w=240, h=104, r=32, lip_h=10):
    a = Art(w, h)
    lipped(a, (0, 0, w - 1, h - 1), r, top, lip, lip_h)
    # A pale band along the top: the one highlight step.
    a.rect((r * 0.7, 8, w - r * 0.7, 16), shade(top, 1.14) + (255,), 4)
    return a


def round_button():
    a = Art(128, 128)
    a.circle(64, 68, 60, BLUE_DARK)
    a.circle(64, 60, 60, BLUE)
    return a


def panel(fill, lip, w=128, h=128, r=32, lip_h=8, rim=None):
    a = Art(w, h)
    lipped(a, (0, 0, w - 1, h - 1), r, fill, lip, lip_h)
    if rim:
        a.rect((0, 0, w - 1, h - 1 - lip_h), rim, r)
        a.rect((6, 6, w - 7, h - 7 - lip_h), fill, r - 5)
    return a


def bar(fill, w=64, h=32, band=None):
    a = Art(w, h)
    a.rect((0, 0, w - 1, h - 1), fill, h / 2)
    if band:
        a.rect((h / 4, 4, w - h / 4, h * 0.36), band, h * 0.16)
    return a


def toggle(on):
    a = Art(128, 64)
    a.rect((0, 0, 127, 63), GREEN if on else GREY_DARK, 32)
    x = 96 if on else 32
    a.circle(x, 34, 26, shade(GREEN_DARK if on else GREY_DARK, 0.85))
    a.circle(x, 31, 26, WHITE)
    return a


def loading_bg():
    w, h = 720, 1280
    a = Art(w, h)
    a.rect((0, 0, w, h), NAVY)
    a.rect((0, h * 0.62, w, h), NAVY_DARK)
    # A sparse lattice of the four suits, one step lighter than the ground.
    glyphs = ["\u2665", "\u2660", "\u2666", "\u2663"]
    k = 0
    for row in range(11):
        for col in range(6):
            x = 60 + col * 120 + (60 if row % 2 else 0)
            y = 60 + row * 120
            c = shade(NAVY if y < h * 0.62 else NAVY_DARK, 1.28)
            a.text(x, y, glyphs[k % 4], 44, c, "DejaVuSans.ttf")
            k += 1
    return a


def logo():
    w, h = 640, 320
    a = Art(w, h)
    a.rect((30, 70, w - 30, 250), RED_DARK, 60)
    a.rect((30, 60, w - 30, 238), RED, 60)
    a.text(w / 2 + 2, 156, "HEARTS", 116, RED_DARK)
    a.text(w / 2, 150, "HEARTS", 116, WHITE)
    a.poly(heart_points(w / 2, 44, 110), WHITE)
    a.poly(heart_points(w / 2, 44, 84), RED)
    for i, (g, col) in enumerate(((u"\u2660", INK), (u"\u2666", RED), (u"\u2663", INK))):
        x = w / 2 - 90 + i * 90
        a.circle(x, 272, 30, CREAM)
        a.text(x, 272, g, 38, col, "DejaVuSans.ttf")
    return a


# ---- icons --------------------------------------------------------------------------
def icon_diamond(size=128):
    a = Art(size, size)
    s = size / 128
    top, mid, bot = 26 * s, 52 * s, 112 * s
    l, r = 10 * s, 118 * s
    a.poly([(l, mid), (34 * s, top), (94 * s, top), (r, mid), (64 * s, bot)], CYAN_DARK)
    a.poly([(l, mid), (34 * s, top), (94 * s, top), (r, mid)], CYAN)
    a.poly([(44 * s, mid), (64 * s, top), (84 * s, mid)], shade(CYAN, 1.15))
    a.poly([(44 * s, mid), (84 * s, mid), (64 * s, bot)], CYAN)
    return a


def icon_xp():
    a = Art(128, 128)
    a.circle(64, 68, 58, PURPLE_DARK)
    a.circle(64, 62, 58, PURPLE)
    a.poly(star_points(64, 62, 50, 22), shade(PURPLE, 1.18))
    a.text(64, 64, "XP", 42, WHITE)
    return a


def card_shape(a, cx, cy, w, h, angle, fill, edge):
    ang = math.radians(angle)
    ca, sa = math.cos(ang), math.sin(ang)

    def pt(x, y):
        return (cx + x * ca - y * sa, cy + x * sa + y * ca)

    a.poly([pt(-w / 2, -h / 2), pt(w / 2, -h / 2), pt(w / 2, h / 2), pt(-w / 2, h / 2)], edge)
    m = 5
    a.poly([pt(-w / 2 + m, -h / 2 + m), pt(w / 2 - m, -h / 2 + m), pt(w / 2 - m, h / 2 - m),
            pt(-w / 2 + m, h / 2 - m)], fill)
    return pt


def icon_golden_hand():
    a = Art(128, 128)
    for angle, dx in ((-24, -22), (0, 0), (24, 22)):
        pt = card_shape(a, 64 + dx, 70, 54, 76, angle, GOLD, GOLD_DARK)
    cx, cy = pt(0, 0)
    a.poly(heart_points(cx, cy, 30), RED)
    a.poly(star_points(102, 22, 16, 7), WHITE)
    return a


def shield(a, cx, cy, w, h, fill):
    """A shield: straight top and sides, then curving in to a point."""
    l, t, r = cx - w / 2, cy - h / 2, cx + w / 2
    mid = cy + h * 0.05
    pts = [(l, t), (r, t), (r, mid)]
    for i in range(1, 16):
        k = i / 16
        pts.append((r - (w / 2) * k ** 1.6, mid + (cy + h / 2 - mid) * math.sin(k * math.pi / 2)))
    pts.append((cx, cy + h / 2))
    for i in range(15, 0, -1):
        k = i / 16
        pts.append((l + (w / 2) * k ** 1.6, mid + (cy + h / 2 - mid) * math.sin(k * math.pi / 2)))
    pts.append((l, mid))
    a.poly(pts, fill)


def icon_points_blocker():
    a = Art(128, 128)
    shield(a, 64, 66, 100, 112, BLUE_DARK)
    shield(a, 64, 60, 100, 108, BLUE)
    a.poly(heart_points(64, 58, 52), WHITE)
    a.line([(36, 88), (92, 30)], RED, 12)
    return a


def icon_undo():
    a = Art(128, 128)
    a.circle(64, 68, 58, GREEN_DARK)
    a.circle(64, 62, 58, GREEN)
    cx, cy, r = 64, 64, 30
    a.arc((cx - r, cy - r, cx + r, cy + r), 270, 200 + 360, WHITE, 12)
    # The head at the arc's start, pointing back round the circle.
    th = math.radians(270)
    px, py = cx + (r - 6) * math.cos(th), cy + (r - 6) * math.sin(th) + 2
    tx, ty = math.sin(th), -math.cos(th)
    nx, ny = math.cos(th), math.sin(th)
    a.poly([(px + tx * 22, py + ty * 22), (px + nx * 18 - tx * 4, py + ny * 18 - ty * 4),
            (px - nx * 18 - tx * 4, py - ny * 18 - ty * 4)], WHITE)
    return a


def icon_lock():
    a = Art(128, 128)
    a.arc((30, 8, 98, 76), 180, 360, GREY_DARK, 14)
    a.rect((30, 40, 44, 62), GREY_DARK)
    a.rect((84, 40, 98, 62), GREY_DARK)
    a.rect((18, 56, 110, 122), GOLD_DARK, 16)
    a.rect((18, 56, 110, 114), GOLD, 16)
    a.circle(64, 82, 11, NAVY_DARK)
    a.poly([(58, 84), (70, 84), (74, 104), (54, 104)], NAVY_DARK)
    return a


def icon_settings(fill=WHITE):
    a = Art(128, 128)
    for k in range(8):
        ang = math.radians(k * 45)
        c, s = math.cos(ang), math.sin(ang)
        pts = []
        for dx, dy in ((-11, 38), (11, 38), (9, 56), (-9, 56)):
            pts.append((64 + dx * c - dy * s, 64 + dx * s + dy * c))
        a.poly(pts, fill)
    a.circle(64, 64, 42, fill)
    a.circle(64, 64, 17, (0, 0, 0, 0))
    return a


def icon_close(fill=WHITE):
    a = Art(128, 128)
    a.line([(30, 30), (98, 98)], fill, 22)
    a.line([(98, 30), (30, 98)], fill, 22)
    return a


def icon_star():
    a = Art(128, 128)
    a.poly(star_points(64, 68, 60, 26), GOLD_DARK)
    a.poly(star_points(64, 64, 60, 26), GOLD)
    return a


def icon_play(fill=WHITE):
    a = Art(128, 128)
    a.line([(40, 24), (104, 64), (40, 104), (40, 24)], fill, 14)
    a.poly([(40, 24), (104, 64), (40, 104)], fill)
    return a


def icon_pause(fill=WHITE):
    a = Art(128, 128)
    a.rect((28, 22, 54, 106), fill, 8)
    a.rect((74, 22, 100, 106), fill, 8)
    return a


def build_lobby():
    for n, loc in enumerate(LOCATIONS, 1):
        save(draw_location(n, loc), f"Locations/location_{n}.png")
        save(draw_sky(n, loc), f"Locations/sky_{n}.png")
        save(draw_table(n, loc), f"Locations/table_{n}.png")
    save(button(GREEN, GREEN_DARK), "UI/button_primary.png", (40, 36, 40, 44))
    save(button(BLUE, BLUE_DARK), "UI/button_secondary.png", (40, 36, 40, 44))
    save(round_button(), "UI/button_round.png", (56, 56, 56, 60))
    save(panel(NAVY, NAVY_DARK), "UI/panel.png", (40, 40, 40, 48))
    save(panel(CREAM, CREAM_DARK, 160, 160, 40, 10), "UI/panel_popup.png", (48, 48, 48, 58))
    save(loading_bg(), "UI/loading_bg.png")
    save(bar(NAVY_DARK), "UI/progress_bar_bg.png", (16, 16, 16, 16))
    save(bar(GOLD, band=shade(GOLD, 1.1) + (255,)), "UI/progress_bar_fill.png", (16, 16, 16, 16))
    save(toggle(True), "UI/toggle_on.png")
    save(toggle(False), "UI/toggle_off.png")
    save(icon_diamond(), "UI/icon_diamond.png")
    save(icon_xp(), "UI/icon_xp.png")
    save(icon_golden_hand(), "UI/icon_golden_hand.png")
    save(icon_points_blocker(), "UI/icon_points_blocker.png")
    save(icon_undo(), "UI/icon_undo.png")
    save(icon_lock(), "UI/icon_lock.png")
    save(icon_settings(), "UI/icon_settings.png")
    save(icon_close(), "UI/icon_close.png")
    save(icon_star(), "UI/icon_star.png")
    save(icon_play(), "UI/icon_play.png")
    save(logo(), "UI/logo.png")


# ---- in-game screens ------------------------------------------------------------------
def crown(top, low):
    a = Art(128, 128)
    base_pts = [(14, 40), (40, 70), (64, 28), (88, 70), (114, 40), (104, 100), (24, 100)]
    a.poly(base_pts, top)
    a.rect((22, 84, 106, 108), low, 6)
    for x, y in ((14, 38), (64, 24), (114, 38)):
        a.circle(x, y, 10, top)
    a.circle(64, 96, 7, WHITE)
    a.circle(38, 96, 5, shade(top, 1.1))
    a.circle(90, 96, 5, shade(top, 1.1))
    return a


def ribbon(top, low, w=512, h=128):
    """A banner ribbon: a flat band with folded, notched tails behind it."""
    a = Art(w, h)
    tail = h * 0.34
    y0, y1 = h * 0.26, h * 0.96
    for side in (-1, 1):
        x_in = w / 2 + side * (w / 2 - tail * 2.2)
        x_out = w / 2 + side * (w / 2 - 1)
        a.poly([(x_in, y0), (x_out, y0), (x_out - side * tail * 0.7, (y0 + y1) / 2), (x_out, y1),
                (x_in, y1)], low)
        # The fold: a darker triangle where the band turns under.
        x_fold = w / 2 + side * (w / 2 - tail * 2.2)
        a.poly([(x_fold, y1 - h * 0.12), (x_fold + side * tail, y1 - h * 0.12),
                (x_fold + side * tail, y1)], shade(low, 0.75))
    a.rect((tail * 1.2, 2, w - tail * 1.2, h * 0.84), top, h * 0.12)
    a.rect((tail * 1.2 + 12, h * 0.1, w - tail * 1.2 - 12, h * 0.16), shade(top, 1.12), 3)
    return a


def badge():
    """The praise badge behind "Good", "Great" and "Amazing": a gold burst."""
    a = Art(256, 256)
    a.poly(star_points(128, 134, 124, 100, 16, -90), GOLD_DARK)
    a.poly(star_points(128, 128, 124, 100, 16, -90), GOLD)
    a.circle(128, 128, 88, shade(GOLD, 1.1))
    a.circle(128, 128, 78, GOLD)
    return a


def count_badge():
    a = Art(56, 56)
    a.circle(28, 28, 28, WHITE)
    a.circle(28, 28, 22, RED)
    return a


def hearts_broken():
    a = Art(256, 256)
    heart = Art(256, 256)
    heart.poly(heart_points(128, 140, 184), RED_DARK)
    heart.poly(heart_points(128, 132, 184), RED)
    img = heart.final()
    # Split along a zigzag and push the halves apart and tilt them.
    zig = [(128, 20), (112, 80), (140, 120), (116, 170), (132, 250)]
    left_mask = Art(256, 256)
    left_mask.poly([(0, 0)] + zig + [(0, 256)], WHITE)
    lm = left_mask.final().split()[3]
    empty = Image.new("RGBA", img.size, (0, 0, 0, 0))
    left = Image.composite(img, empty, lm)
    right = Image.composite(empty, img, lm)
    out = Image.new("RGBA", img.size, (0, 0, 0, 0))
    out.alpha_composite(left.rotate(8, Image.BICUBIC, center=(128, 230)), (-12, 0))
    out.alpha_composite(right.rotate(-8, Image.BICUBIC, center=(128, 230)), (12, 0))
    return out


def moon():
    a = Art(256, 256)
    a.circle(128, 128, 120, (255, 232, 160))
    a.pieslice((8, 8, 248, 248), 0, 180, (246, 212, 124))
    a.circle(128, 128, 104, (255, 232, 160))
    a.pieslice((24, 24, 232, 232), 0, 180, (250, 222, 140))
    for cx, cy, r in ((90, 90, 22), (160, 70, 14), (170, 150, 28), (96, 170, 16), (130, 120, 9)):
        a.circle(cx, cy, r, (236, 196, 110))
    return a


def finger():
    """A pointing hand, its fingertip at the top: the tip is at (0.42, 0.04)
    of the image."""
    a = Art(192, 192)
    skin, edge, cuff = (255, 226, 196), (214, 160, 120), BLUE
    for fill, grow in ((edge, 5), (skin, 0)):
        g = grow
        a.rect((64 - g, 8 - g, 98 + g, 120), fill, 17 + g)
        a.rect((96 - g, 70 - g, 128 + g, 130), fill, 16 + g)
        a.rect((124 - g, 78 - g, 154 + g, 136), fill, 15 + g)
        a.rect((148 - g, 90 - g, 176 + g, 140), fill, 14 + g)
        a.rect((60 - g, 96 - g, 176 + g, 172 + g), fill, 34 + g)
        # The thumb folded across the palm.
        a.poly([(40 - g, 112 - g), (70, 96 - g), (96, 140), (72 + g, 150 + g)], fill)
        a.circle(46, 118, 14 + g, fill)
    a.rect((66, 14, 96, 30), (255, 244, 232), 8)
    a.rect((70, 162, 176, 190), cuff, 10)
    a.rect((70, 162, 176, 172), shade(cuff, 1.15), 6)
    return a


def particle():
    """A soft white star for the fireworks; the particle system tints it."""
    size = 64
    img = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    px = img.load()
    for y in range(size):
        for x in range(size):
            dx, dy = (x - size / 2 + 0.5) / (size / 2), (y - size / 2 + 0.5) / (size / 2)
            r = math.hypot(dx, dy)
            core = max(0.0, 1.0 - r / 0.35)
            rays = max(0.0, 1.0 - abs(dx) / 0.08) * max(0.0, 1.0 - abs(dy)) + \
                max(0.0, 1.0 - abs(dy) / 0.08) * max(0.0, 1.0 - abs(dx))
            glow = max(0.0, 1.0 - r) ** 2 * 0.45
            px[x, y] = (255, 255, 255, round(255 * min(1.0, core + rays + glow)))
    return img


def build_game():
    save(panel(NAVY, NAVY_DARK, 128, 128, 28, 6), "UI/hud_panel.png", (36, 36, 36, 42))
    save(panel(NAVY, NAVY_DARK, 160, 112, 28, 6), "UI/score_panel.png", (36, 36, 36, 42))
    save(panel(NAVY_LIGHT, NAVY_DARK, 160, 112, 28, 6, rim=GOLD), "UI/score_panel_active.png",
         (36, 36, 36, 42))
    save(badge(), "UI/badge.png")
    save(ribbon(RED, RED_DARK, 640, 160), "UI/banner.png", (150, 60, 150, 60))
    save(panel(NAVY, NAVY_DARK, 192, 192, 44, 10, rim=shade(NAVY_LIGHT, 1.1)), "UI/board_panel.png",
         (56, 56, 56, 66))
    save(crown(GOLD, GOLD_DARK), "UI/crown_gold.png")
    save(crown(SILVER, SILVER_DARK), "UI/crown_silver.png")
    save(crown(BRONZE, BRONZE_DARK), "UI/crown_bronze.png")
    for k, (top, low) in enumerate(((GOLD, GOLD_DARK), (SILVER, SILVER_DARK),
                                    (BRONZE, BRONZE_DARK), (BLUE, BLUE_DARK)), 1):
        save(ribbon(top, low), f"UI/placement_{k}.png", (124, 48, 124, 48))
    save(button(PURPLE, PURPLE_DARK, 144, 144, 36, 10), "UI/powerup_button.png", (44, 40, 44, 50))
    save(count_badge(), "UI/count_badge.png", (27, 27, 27, 27))
    save(hearts_broken(), "UI/hearts_broken.png")
    save(moon(), "UI/moon.png")
    save(finger(), "UI/finger.png")
    save(panel(CREAM, CREAM_DARK, 192, 192, 44, 10), "UI/pause_panel.png", (56, 56, 56, 66))
    save(icon_pause(), "UI/icon_pause.png")
    save(particle(), "UI/firework_particle.png")


GROUPS = {"lobby": build_lobby, "game": build_game}


def write_slices():
    path = os.path.join(ROOT, "UI", "slices.json")
    data = {}
    if os.path.exists(path):
        with open(path) as f:
            data = json.load(f)
    data.update(SLICES)
    with open(path, "w") as f:
        json.dump(dict(sorted(data.items())), f, indent=2)
        f.write("\n")


def contact_sheet(out):
    """Every generated image on 720-wide pages side by side, over a mid grey
    and a dark check so that white glyphs and soft edges show."""
    files = []
    for dirpath, _, names in os.walk(ROOT):
        for n in sorted(names):
            rel = os.path.relpath(os.path.join(dirpath, n), ROOT)
            if n.endswith(".png") and rel.split(os.sep)[0] in ("UI", "Locations", "Souvenirs",
                                                               "PrizeBoxes"):
                files.append(rel)
    files.sort()
    cell = 180
    cols = 8
    rows = (len(files) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * cell, rows * (cell + 16)), (96, 100, 112, 255))
    d = ImageDraw.Draw(sheet)
    f = ImageFont.truetype(os.path.join(FONTS, "DejaVuSans.ttf"), 10)
    for i, rel in enumerate(files):
        img = Image.open(os.path.join(ROOT, rel)).convert("RGBA")
        # Phone scale: the reference screen is 720 wide and these are drawn
        # for it, so show them at half size like a 360-point phone does.
        scale = min(0.5, (cell - 12) / max(img.size))
        img = img.resize((max(1, round(img.size[0] * scale)), max(1, round(img.size[1] * scale))),
                         Image.LANCZOS)
        x, y = (i % cols) * cell, (i // cols) * (cell + 16)
        if (i // cols + i % cols) % 2:
            d.rectangle((x, y, x + cell - 1, y + cell + 15), fill=(60, 64, 76, 255))
        sheet.alpha_composite(img, (x + (cell - img.size[0]) // 2, y + (cell - img.size[1]) // 2))
        d.text((x + 4, y + cell), rel[-30:], font=f, fill=(255, 255, 255, 255))
    sheet.save(out)
    print(f"{len(files)} images on {out}")


def main(argv):
    if len(argv) >= 2 and argv[0] == "--sheet":
        contact_sheet(argv[1])
        return 0
    groups = argv or list(GROUPS)
    for g in groups:
        if g not in GROUPS:
            print(f"unknown group {g}; groups: {' '.join(GROUPS)}", file=sys.stderr)
            return 1
        GROUPS[g]()
    write_slices()
    print(f"{len(SAVED)} images")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
