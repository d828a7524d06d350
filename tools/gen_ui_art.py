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
       tools/gen_ui_art.py --sheet out.png [path-prefix...]   draws a contact
       sheet of the generated images instead (not committed), e.g.
       --sheet /tmp/sheet.png Souvenirs/Paris PrizeBoxes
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
# colours, the colour of its souvenir medals and a felt colour.
LOCATIONS = [
    {"id": "Paris", "sky": ((255, 170, 160), (255, 214, 170)), "sun": (255, 244, 214),
     "far": (214, 118, 140), "near": (120, 58, 100), "medal": (118, 78, 186),
     "felt": (128, 36, 64)},
    {"id": "Venice", "sky": ((110, 206, 214), (196, 240, 226)), "sun": (255, 250, 220),
     "far": (70, 158, 170), "near": (26, 92, 116), "medal": (24, 128, 146),
     "felt": (22, 104, 112)},
    {"id": "Kyoto", "sky": ((255, 198, 214), (255, 236, 230)), "sun": (232, 64, 74),
     "far": (196, 130, 160), "near": (92, 44, 70), "medal": (196, 44, 64),
     "felt": (40, 112, 66)},
    {"id": "Havana", "sky": ((255, 150, 84), (255, 214, 120)), "sun": (255, 246, 190),
     "far": (232, 112, 76), "near": (130, 50, 46), "medal": (232, 122, 40),
     "felt": (34, 84, 150)},
    {"id": "Cairo", "sky": ((124, 112, 204), (250, 190, 140)), "sun": (255, 226, 150),
     "far": (196, 136, 120), "near": (92, 58, 84), "medal": (176, 136, 58),
     "felt": (150, 90, 40)},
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
    # A light frame, so the picture reads as a card over its own sky.
    a.d.rounded_rectangle(a.s((0, 0, 511, 511)), 56 * SS, outline=rgba(WHITE), width=12 * SS)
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
        cx, cy = rng.randint(48, w - 48), rng.randint(40, h - 160)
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


def icon_star_empty():
    # The unearned star of a row: the same shape, hollowed and greyed.
    a = Art(128, 128)
    a.poly(star_points(64, 68, 60, 26), GREY_DARK)
    a.poly(star_points(64, 64, 60, 26), shade(GREY_DARK, 1.35))
    a.poly(star_points(64, 64, 44, 19), shade(GREY_DARK, 0.85))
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
    save(icon_star_empty(), "UI/icon_star_empty.png")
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


def reinforcement(word, size, ribbon_fill):
    """The praise badge with its word on a band across it."""
    a = badge()
    a.rect((6, 104, 250, 156), shade(ribbon_fill, 0.7), 14)
    a.rect((6, 98, 250, 150), ribbon_fill, 14)
    a.text(129, 126, word, size, shade(ribbon_fill, 0.45))
    a.text(128, 124, word, size, WHITE)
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


def guide():
    """The tutorial's guide, a smiling face in a round frame."""
    a = Art(192, 192)
    skin, hair, hair_dark = (255, 222, 196), PURPLE, PURPLE_DARK
    a.circle(96, 96, 92, GOLD_DARK)
    a.circle(96, 96, 86, CYAN)
    # Hair behind the face, then the face, then the fringe.
    a.ellipse((30, 34, 162, 170), hair_dark)
    a.ellipse((46, 52, 146, 160), skin)
    a.pieslice((40, 30, 152, 124), 180, 360, hair)
    a.ellipse((112, 40, 150, 82), hair)
    for x in (76, 116):
        a.ellipse((x - 8, 98, x + 8, 118), INK)
        a.circle(x + 3, 103, 3, WHITE)
    for x in (64, 128):
        a.ellipse((x - 11, 120, x + 11, 132), (255, 170, 170))
    a.arc((78, 112, 114, 144), 20, 160, RED_DARK, 4)
    a.circle(146, 62, 10, RED)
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
    for word, size, fill in (("GOOD!", 46, BLUE), ("GREAT!", 44, PURPLE), ("AMAZING!", 34, RED)):
        save(reinforcement(word, size, fill), f"UI/reinforcement_{word.strip('!').lower()}.png")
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
    save(guide(), "UI/guide.png")
    save(panel(CREAM, CREAM_DARK, 192, 192, 44, 10), "UI/pause_panel.png", (56, 56, 56, 66))
    save(icon_pause(), "UI/icon_pause.png")
    save(particle(), "UI/firework_particle.png")


# ---- meta screens ---------------------------------------------------------------------
# Souvenir pictograms, drawn around (96, 96) inside a disc of radius 66. Each
# takes the canvas, a main colour and its darker step.
def p_hat(a, c, k):
    a.ellipse((30, 100, 162, 136), k)
    a.ellipse((30, 96, 162, 128), c)
    a.rect((58, 52, 134, 114), c, 24)
    a.rect((58, 92, 134, 106), k)


def p_bread(a, c, k):
    a.rect((26, 72, 166, 124), k, 26)
    a.rect((26, 66, 166, 116), c, 26)
    for x in (60, 92, 124):
        a.line([(x - 8, 104), (x + 10, 78)], shade(c, 1.2), 6)


def p_card(a, c, k, mark="lines"):
    a.rect((34, 56, 158, 144), k, 10)
    a.rect((34, 50, 158, 136), CREAM, 10)
    if mark == "lines":
        a.rect((44, 60, 100, 126), c, 6)
        for y in (70, 90, 110):
            a.rect((108, y, 148, y + 6), GREY, 3)
    elif mark == "map":
        a.line([(48, 120), (76, 84), (110, 104), (146, 64)], c, 8)
        a.circle(146, 64, 10, RED)
    elif mark == "star":
        a.rect((42, 58, 150, 128), NAVY, 6)
        a.poly(star_points(96, 93, 26, 11), GOLD)
        for x, y in ((60, 72), (130, 110), (136, 70), (62, 114)):
            a.circle(x, y, 3, WHITE)
    elif mark == "picture":
        a.rect((44, 60, 148, 126), shade(c, 1.3), 6)
        a.poly([(44, 126), (84, 80), (112, 110), (126, 96), (148, 126)], c)
        a.circle(124, 76, 9, GOLD)


def p_frame(a, c, k):
    a.rect((36, 44, 156, 148), k, 8)
    a.rect((36, 40, 156, 140), c, 8)
    a.rect((50, 54, 142, 126), CREAM, 4)
    a.poly([(50, 126), (84, 84), (110, 112), (124, 98), (142, 126)], shade(c, 1.15))
    a.circle(122, 74, 8, GOLD)


def p_easel(a, c, k):
    a.line([(70, 70), (50, 160)], k, 8)
    a.line([(122, 70), (142, 160)], k, 8)
    a.line([(96, 40), (96, 150)], k, 8)
    a.rect((52, 46, 140, 118), CREAM, 6)
    a.poly([(58, 112), (86, 80), (106, 100), (118, 90), (134, 112)], c)


def p_bottle(a, c, k):
    a.rect((80, 32, 112, 56), GOLD, 6)
    a.rect((86, 50, 106, 70), shade(c, 1.2), 2)
    a.rect((52, 66, 140, 156), k, 30)
    a.rect((52, 66, 140, 148), c, 30)
    a.rect((66, 80, 80, 128), shade(c, 1.2), 7)


def p_vase(a, c, k):
    a.rect((74, 36, 118, 52), k, 6)
    a.poly([(80, 50), (112, 50), (118, 70), (74, 70)], c)
    a.ellipse((44, 64, 148, 156), k)
    a.ellipse((44, 62, 148, 150), c)
    a.rect((50, 96, 142, 108), shade(c, 1.2))


def p_tall(a, c, k, kind="lamp"):
    if kind == "lamp":
        a.rect((90, 60, 102, 156), k, 4)
        a.rect((70, 148, 122, 160), k, 4)
        a.poly([(72, 64), (120, 64), (110, 32), (82, 32)], c)
        a.rect((78, 44, 114, 60), GOLD, 2)
    elif kind == "lighthouse":
        a.poly([(74, 160), (118, 160), (110, 56), (82, 56)], CREAM)
        for y in (78, 118):
            a.poly([(82 - (y - 56) * 0.08, y), (110 + (y - 56) * 0.08, y),
                    (110 + (y + 18 - 56) * 0.08, y + 18), (82 - (y + 18 - 56) * 0.08, y + 18)], c)
        a.rect((80, 36, 112, 58), GOLD, 4)
        a.poly([(76, 38), (116, 38), (96, 20)], k)
    elif kind == "obelisk":
        a.poly([(80, 156), (112, 156), (104, 50), (88, 50)], c)
        a.poly([(88, 50), (104, 50), (96, 34)], GOLD)
        a.poly([(96, 50), (104, 50), (112, 156), (96, 156)], k)
        a.rect((66, 152, 126, 164), k, 3)
    elif kind == "tower":
        eiffel(a, 96, 160, 128, c)
        a.rect((70, 156, 122, 164), k, 3)


def p_shirt(a, c, k, stripes=True):
    a.poly([(66, 40), (126, 40), (166, 66), (148, 92), (130, 82), (130, 156), (62, 156), (62, 82),
            (44, 92), (26, 66)], c)
    if stripes:
        for y in (60, 84, 108, 132):
            a.rect((62, y, 130, y + 10), WHITE)
    a.poly([(80, 40), (112, 40), (96, 58)], k)


def p_box(a, c, k, ribbon=True):
    a.rect((38, 70, 154, 152), k, 8)
    a.rect((34, 52, 158, 80), c, 8)
    a.rect((42, 80, 150, 144), shade(c, 1.08), 4)
    if ribbon:
        a.rect((88, 52, 104, 144), GOLD)
        a.circle(84, 46, 12, GOLD)
        a.circle(108, 46, 12, GOLD)


def p_dominoes(a, c, k):
    for i, (x, ang) in enumerate(((62, -12), (110, 10))):
        pt = card_shape(a, x, 98, 46, 86, ang, CREAM, INK)
        for dx, dy in ((-10, -24), (10, -14), (0, 18), (-10, 28), (10, 28)):
            if i == 0 or dy > 0:
                cx, cy = pt(dx, dy)
                a.circle(cx, cy, 5, INK)
        x0, y0 = pt(-19, 0)
        x1, y1 = pt(19, 0)
        a.line([(x0, y0), (x1, y1)], INK, 3)


def p_guitar(a, c, k):
    a.rect((90, 22, 102, 100), BRONZE_DARK, 4)
    a.rect((84, 18, 108, 38), INK, 5)
    a.circle(96, 136, 36, k)
    a.circle(96, 100, 26, k)
    a.circle(96, 132, 34, c)
    a.circle(96, 98, 24, c)
    a.circle(96, 118, 10, INK)
    a.rect((82, 146, 110, 152), INK, 2)


def p_wheels(a, c, k, kind="car"):
    if kind == "car":
        a.rect((24, 92, 168, 136), c, 20)
        a.poly([(56, 94), (72, 58), (124, 58), (142, 94)], c)
        a.poly([(66, 92), (78, 66), (94, 66), (94, 92)], CREAM)
        a.poly([(102, 92), (102, 66), (118, 66), (132, 92)], CREAM)
        a.rect((24, 118, 168, 136), k, 12)
        for x in (58, 134):
            a.circle(x, 138, 18, INK)
            a.circle(x, 138, 7, GREY)
    else:
        for x in (52, 140):
            a.circle(x, 124, 30, INK)
            a.circle(x, 124, 22, (0, 0, 0, 0))
        a.line([(52, 124), (86, 76), (122, 76), (140, 124)], c, 7)
        a.line([(86, 76), (96, 124), (122, 76)], c, 7)
        a.line([(52, 124), (96, 124)], c, 7)
        a.line([(80, 62), (98, 62)], INK, 7)
        a.line([(122, 76), (118, 58), (130, 56)], INK, 6)


def p_book(a, c, k):
    a.rect((34, 60, 158, 142), k, 8)
    a.rect((40, 52, 96, 134), CREAM, 4)
    a.rect((96, 52, 152, 134), CREAM, 4)
    a.rect((92, 52, 100, 140), c)
    for y in (68, 84, 100, 116):
        a.rect((50, y, 86, y + 5), GREY, 2)
        a.rect((106, y, 142, y + 5), GREY, 2)


def p_table(a, c, k, kind="table"):
    if kind == "table":
        a.ellipse((30, 60, 162, 92), k)
        a.ellipse((30, 56, 162, 86), c)
        a.rect((90, 84, 102, 148), INK, 3)
        a.rect((62, 144, 130, 156), INK, 5)
        a.rect((84, 36, 108, 66), WHITE, 6)
    else:
        a.line([(62, 40), (62, 130)], c, 12)
        a.line([(62, 96), (128, 96), (128, 130)], c, 12)
        a.line([(62, 60), (114, 60)], c, 10)
        a.arc((30, 120, 160, 168), 200, 340, k, 10)


def p_plant(a, c, k, kind="flower"):
    if kind == "flower":
        a.rect((60, 120, 132, 160), BRONZE, 10)
        a.line([(96, 120), (96, 80)], GREEN_DARK, 8)
        for ang in range(0, 360, 60):
            x = 96 + 22 * math.cos(math.radians(ang))
            y = 62 + 22 * math.sin(math.radians(ang))
            a.circle(x, y, 16, c)
        a.circle(96, 62, 12, GOLD)
    elif kind == "branch":
        a.line([(36, 150), (96, 100), (150, 52)], BRONZE_DARK, 8)
        a.line([(96, 100), (120, 120)], BRONZE_DARK, 6)
        for x, y in ((150, 52), (120, 122), (100, 82), (64, 124), (132, 76)):
            for ang in range(0, 360, 72):
                a.circle(x + 9 * math.cos(math.radians(ang)), y + 9 * math.sin(math.radians(ang)),
                         7, (255, 182, 206))
            a.circle(x, y, 4, WHITE)
    elif kind == "leaf":
        a.poly(star_points(96, 88, 64, 26, 5, -90), c)
        a.line([(96, 92), (96, 164)], k, 8)
    elif kind == "tree":
        a.rect((54, 136, 138, 162), BRONZE, 8)
        a.line([(96, 138), (86, 106), (108, 80)], BRONZE_DARK, 10)
        for x, y, r in ((70, 80, 26), (118, 70, 30), (96, 52, 24)):
            a.circle(x, y, r, GREEN)
        a.circle(118, 76, 22, GREEN_DARK)
    elif kind == "cane":
        for x in (74, 96, 118):
            a.line([(x, 156), (x + 6, 40)], (156, 196, 90), 12)
            for y in (70, 104, 138):
                a.line([(x - 4, y), (x + 10, y - 2)], GREEN_DARK, 4)


def p_palette(a, c, k):
    a.ellipse((26, 48, 166, 148), CREAM_DARK)
    a.ellipse((26, 44, 166, 142), CREAM)
    a.circle(118, 112, 14, (0, 0, 0, 0))
    for (x, y), col in zip(((60, 80), (90, 64), (124, 70), (60, 112)), (RED, GOLD, BLUE, GREEN)):
        a.circle(x, y, 12, col)


def p_globe(a, c, k):
    a.rect((50, 134, 142, 162), BRONZE, 10)
    a.circle(96, 88, 54, (200, 236, 250))
    a.pieslice((42, 34, 150, 142), 0, 180, (150, 210, 236))
    a.rect((84, 80, 108, 130), WHITE, 4)
    for x, y in ((66, 70), (120, 60), (100, 48), (78, 100), (130, 96)):
        a.circle(x, y, 4, WHITE)


def p_mask(a, c, k):
    a.poly([(24, 72), (96, 60), (168, 72), (160, 112), (124, 124), (96, 106), (68, 124),
            (32, 112)], c)
    a.ellipse((50, 78, 82, 100), INK)
    a.ellipse((110, 78, 142, 100), INK)
    a.line([(150, 72), (166, 30)], GOLD, 8)
    a.poly(star_points(166, 30, 16, 7), GOLD)
    a.rect((24, 94, 168, 100), k)


def p_boat(a, c, k, sail=False):
    a.rect((0, 132, 192, 150), shade(BLUE, 1.3) + (255,), 8)
    a.poly([(20, 104), (60, 128), (132, 128), (172, 100), (164, 134), (34, 134)], c)
    if sail:
        a.line([(100, 128), (100, 30)], INK, 6)
        a.poly([(104, 36), (150, 112), (104, 112)], CREAM)
    else:
        a.line([(140, 128), (112, 40)], INK, 5)
        a.rect((76, 108, 104, 128), k, 4)


def p_fan(a, c, k):
    a.pieslice((20, 30, 172, 182), 200, 340, k)
    a.pieslice((20, 26, 172, 178), 200, 340, c)
    for ang in range(200, 341, 20):
        r = math.radians(ang)
        a.line([(96, 102), (96 + 72 * math.cos(r), 102 + 72 * math.sin(r))], shade(c, 1.2), 3)
    a.pieslice((60, 66, 132, 138), 180, 360, CREAM)
    a.circle(96, 104, 10, INK)


def p_stick(a, c, k, kind="oar"):
    if kind == "oar":
        a.line([(46, 154), (130, 58)], BRONZE, 10)
        a.ellipse((116, 22, 162, 84), k)
    elif kind == "brush":
        a.line([(48, 152), (128, 56)], c, 12)
        a.poly([(122, 50), (150, 24), (146, 58), (134, 66)], INK)
        a.rect((108, 64, 126, 80), GOLD, 3)
    elif kind == "quill":
        a.poly([(48, 156), (118, 40), (150, 28), (136, 72)], c)
        a.line([(48, 156), (124, 58)], k, 4)
        a.rect((130, 130, 166, 158), INK, 6)


def p_lantern(a, c, k, kind="paper"):
    a.rect((90, 24, 102, 40), INK, 3)
    if kind == "paper":
        a.ellipse((44, 36, 148, 160), k)
        a.ellipse((44, 34, 148, 154), c)
        for y in (64, 94, 124):
            a.rect((50, y, 142, y + 4), k)
        a.rect((74, 34, 118, 44), INK, 3)
        a.rect((74, 150, 118, 162), INK, 3)
    else:
        a.poly([(66, 52), (126, 52), (138, 80), (126, 142), (66, 142), (54, 80)], k)
        a.poly([(72, 62), (120, 62), (128, 82), (118, 132), (74, 132), (64, 82)], GOLD)
        a.circle(96, 100, 14, WHITE)
        a.poly([(70, 40), (122, 40), (130, 54), (62, 54)], c)
        a.rect((68, 140, 124, 154), c, 4)


def p_bridge(a, c, k):
    a.rect((0, 128, 192, 150), shade(BLUE, 1.3) + (255,), 8)
    a.pieslice((22, 70, 170, 210), 180, 360, c)
    a.pieslice((50, 104, 142, 196), 180, 360, shade(BLUE, 1.3))
    a.rect((22, 80, 170, 88), k, 3)
    for x in range(32, 170, 18):
        a.rect((x, 66, x + 6, 84), k, 2)


def p_tile(a, c, k, kind="mosaic"):
    a.rect((30, 38, 162, 158), k, 12)
    a.rect((30, 34, 162, 150), c, 12)
    if kind == "mosaic":
        cols = (GOLD, WHITE, shade(c, 1.3))
        for j in range(4):
            for i in range(4):
                if (i + j) % 2 == 0:
                    a.rect((42 + i * 28, 46 + j * 26, 62 + i * 28, 66 + j * 26), cols[(i + j) % 3], 3)
    elif kind == "garden":
        a.rect((40, 44, 152, 140), (236, 226, 204), 8)
        for r in (16, 28, 40):
            a.arc((110 - r, 74 - r, 110 + r, 74 + r), 0, 360, CREAM_DARK, 3)
        a.circle(110, 74, 10, GREY_DARK)
        a.circle(64, 116, 14, GREY_DARK)
    elif kind == "carpet":
        a.rect((44, 48, 148, 136), RED, 6)
        a.poly([(96, 56), (136, 92), (96, 128), (56, 92)], GOLD)
        a.poly([(96, 76), (116, 92), (96, 108), (76, 92)], NAVY)
    elif kind == "ink":
        a.rect((44, 48, 148, 136), INK, 20)
        a.ellipse((60, 58, 132, 104), shade(INK, 1.8))
    elif kind == "cartouche":
        a.rect((60, 30, 132, 156), GOLD, 36)
        a.rect((70, 40, 122, 140), CREAM, 28)
        a.circle(96, 64, 8, RED)
        a.line([(84, 88), (108, 88)], INK, 6)
        a.poly([(84, 128), (96, 104), (108, 128)], BLUE)
        a.rect((52, 148, 140, 158), GOLD_DARK, 4)


def p_bell(a, c, k):
    a.rect((90, 26, 102, 42), k, 3)
    a.pieslice((50, 36, 142, 128), 180, 360, c)
    a.poly([(50, 82), (142, 82), (160, 138), (32, 138)], c)
    a.rect((28, 128, 164, 146), k, 8)
    a.circle(96, 152, 12, k)


def p_chime(a, c, k):
    a.rect((40, 34, 152, 48), BRONZE_DARK, 6)
    for i, (x, h) in enumerate(((56, 70), (82, 96), (110, 84), (136, 60))):
        a.line([(x, 48), (x, 60)], INK, 2)
        a.rect((x - 7, 60, x + 7, 60 + h), c if i % 2 else shade(c, 1.2), 6)
    a.line([(96, 48), (96, 150)], INK, 2)
    a.rect((84, 148, 108, 168), CREAM, 4)


def p_statue(a, c, k, kind="lion"):
    a.rect((42, 132, 150, 162), GREY_DARK, 6)
    a.rect((52, 122, 140, 136), GREY, 4)
    if kind == "lion":
        a.rect((56, 88, 140, 124), c, 18)
        a.circle(70, 74, 28, k)
        a.circle(70, 74, 18, c)
        a.line([(138, 96), (156, 70)], c, 8)
    elif kind == "sphinx":
        a.rect((50, 96, 146, 124), c, 12)
        a.poly([(56, 96), (62, 54), (94, 54), (100, 96)], k)
        a.circle(78, 66, 15, c)
    elif kind == "cat":
        a.rect((60, 76, 132, 124), WHITE, 24)
        a.circle(96, 62, 30, WHITE)
        a.poly([(70, 48), (74, 22), (92, 38)], WHITE)
        a.poly([(122, 48), (118, 22), (100, 38)], WHITE)
        a.line([(128, 56), (142, 26)], WHITE, 12)
        a.circle(84, 60, 4, INK)
        a.circle(108, 60, 4, INK)
        a.rect((78, 92, 114, 100), RED, 4)
        a.circle(96, 104, 7, GOLD)
    elif kind == "camel":
        a.line([(64, 104), (60, 130)], c, 9)
        a.line([(124, 104), (128, 130)], c, 9)
        a.ellipse((52, 76, 136, 112), c)
        a.circle(80, 76, 18, c)
        a.circle(110, 78, 16, c)
        a.line([(128, 92), (148, 62), (162, 64)], c, 12)
        a.rect((70, 70, 120, 84), RED, 4)


def p_bird(a, c, k, kind="bird"):
    if kind == "crane":
        a.poly([(20, 110), (96, 84), (172, 110), (96, 124)], c)
        a.poly([(96, 84), (140, 28), (112, 96)], shade(c, 1.15))
        a.poly([(96, 84), (52, 40), (80, 96)], k)
        a.poly([(160, 104), (176, 68), (168, 106)], c)
    else:
        a.ellipse((46, 72, 136, 136), c)
        a.circle(126, 68, 26, c)
        a.poly([(148, 64), (172, 72), (148, 80)], GOLD)
        a.circle(130, 62, 5, INK)
        a.poly([(56, 90), (112, 96), (76, 124)], k)
        a.poly([(50, 116), (20, 140), (60, 130)], k)
        a.line([(88, 136), (84, 156)], GOLD_DARK, 5)
        a.line([(104, 136), (108, 156)], GOLD_DARK, 5)


def p_necklace(a, c, k):
    for i in range(15):
        t = math.radians(20 + i * 10)
        a.circle(96 + 62 * math.cos(t), 58 + 80 * math.sin(t), 9,
                 (c, GOLD, shade(c, 1.3))[i % 3])


def p_clock(a, c, k):
    a.circle(96, 100, 64, k)
    a.circle(96, 96, 64, c)
    a.circle(96, 96, 52, CREAM)
    for h in range(12):
        t = math.radians(h * 30)
        a.circle(96 + 44 * math.cos(t), 96 + 44 * math.sin(t), 3, INK)
    a.line([(96, 96), (96, 60)], INK, 6)
    a.line([(96, 96), (122, 110)], INK, 6)


def p_key(a, c, k):
    a.circle(60, 70, 34, c)
    a.circle(60, 70, 16, (0, 0, 0, 0))
    a.line([(84, 94), (152, 158)], c, 14)
    a.line([(126, 134), (142, 118)], c, 12)
    a.line([(142, 150), (156, 136)], c, 12)


def p_teapot(a, c, k, coffee=False):
    if coffee:
        a.poly([(64, 50), (128, 50), (142, 150), (50, 150)], c)
        a.poly([(128, 70), (160, 54), (140, 96)], c)
        a.arc((26, 70, 74, 130), 90, 270, k, 10)
        a.rect((58, 38, 134, 54), k, 6)
        a.rect((50, 140, 142, 156), k, 6)
    else:
        a.ellipse((40, 64, 144, 150), k)
        a.ellipse((40, 60, 144, 144), c)
        a.poly([(136, 100), (172, 70), (166, 84), (140, 120)], c)
        a.arc((20, 74, 66, 126), 90, 270, k, 10)
        a.rect((70, 46, 114, 66), k, 8)
        a.circle(92, 42, 8, k)
        a.rect((44, 98, 140, 106), shade(c, 1.2))


def p_cup(a, c, k, kind="bowl"):
    if kind == "bowl":
        a.pieslice((30, 36, 162, 160), 0, 180, k)
        a.pieslice((30, 30, 162, 154), 0, 180, c)
        a.ellipse((30, 80, 162, 104), shade(c, 1.25))
        a.ellipse((40, 84, 152, 100), GREEN)
        a.rect((72, 148, 120, 158), k, 4)
    elif kind == "cup":
        a.ellipse((42, 124, 150, 156), k)
        a.poly([(48, 62), (144, 62), (126, 138), (66, 138)], c)
        a.ellipse((48, 52, 144, 72), shade(c, 1.25))
        a.ellipse((56, 56, 136, 68), CREAM)
    elif kind == "lotus":
        a.pieslice((36, 40, 156, 150), 0, 180, c)
        for x, r in ((66, 20), (126, 20), (96, 28)):
            a.poly([(x - r, 96), (x, 96 - r * 2.2), (x + r, 96)], (255, 170, 200))
        a.rect((36, 92, 156, 100), k, 3)
    elif kind == "tray":
        a.ellipse((24, 70, 168, 146), k)
        a.ellipse((24, 64, 168, 138), c)
        a.ellipse((44, 76, 148, 126), shade(c, 1.15))
        a.poly(star_points(96, 101, 24, 10, 8), k)


def p_umbrella(a, c, k, kind="parasol"):
    a.line([(96, 60), (96, 152)], INK, 6)
    a.arc((84, 136, 108, 164), 0, 180, INK, 6)
    a.pieslice((22, 28, 170, 146), 180, 360, c)
    for x in (47, 96, 145):
        a.pieslice((x - 25, 72, x + 25, 102), 180, 360, shade(c, 0.85) if kind == "parasol" else GOLD)
    a.circle(96, 26, 6, INK)


def p_drum(a, c, k, tall=False):
    top, bot = (38, 150) if tall else (60, 140)
    w = 46 if tall else 64
    a.rect((96 - w, top + 10, 96 + w, bot), c, 12)
    for i in range(5):
        x = 96 - w + (2 * w) * i / 4
        a.line([(x, top + 14), (x + (2 * w / 8 if i < 4 else 0), bot - 6)], k, 4)
    a.ellipse((96 - w, top, 96 + w, top + 28), CREAM)
    a.rect((96 - w, bot - 12, 96 + w, bot), k, 6)


def p_maracas(a, c, k):
    for x0, x1, col in ((70, 40, c), (122, 152, RED)):
        a.line([(x0, 100), (x0 + (x0 - x1) * 0.3, 160)], BRONZE, 12)
        a.ellipse((x1 + (x0 - x1) * 0.5 - 34 + 8, 34, x1 + (x0 - x1) * 0.5 + 34 + 8, 110), col)
        a.rect((x1 + (x0 - x1) * 0.5 - 14, 64, x1 + (x0 - x1) * 0.5 + 26, 72), GOLD, 3)


def p_glasses(a, c, k):
    a.line([(20, 78), (172, 78)], INK, 8)
    for x in (56, 136):
        a.rect((x - 38, 72, x + 38, 124), INK, 20)
        a.rect((x - 30, 78, x + 30, 116), c, 16)
        a.rect((x - 20, 84, x - 6, 96), shade(c, 1.4), 5)


def p_trumpet(a, c, k):
    a.poly([(126, 96), (170, 54), (170, 138)], c)
    a.rect((24, 88, 132, 104), c, 6)
    a.rect((20, 82, 32, 110), k, 4)
    for x in (64, 84, 104):
        a.rect((x - 5, 60, x + 5, 90), k, 3)
        a.circle(x, 58, 8, k)
    a.arc((52, 90, 116, 138), 0, 180, c, 10)


def p_shell(a, c, k):
    a.pieslice((24, 28, 168, 172), 180, 360, c)
    a.poly([(24, 100), (168, 100), (116, 142), (76, 142)], c)
    for ang in range(200, 341, 28):
        r = math.radians(ang)
        a.line([(96, 136), (96 + 68 * math.cos(r), 100 + 68 * math.sin(r))], k, 5)
    a.rect((76, 130, 116, 146), k, 6)


def p_basket(a, c, k):
    a.arc((48, 20, 144, 116), 180, 360, BRONZE_DARK, 8)
    a.poly([(28, 70), (164, 70), (146, 154), (46, 154)], BRONZE)
    for y in (86, 108, 130):
        a.line([(36, y), (156, y)], BRONZE_DARK, 5)
    a.rect((24, 62, 168, 76), BRONZE_DARK, 6)
    a.circle(78, 58, 14, c)
    a.circle(110, 56, 12, GREEN)


def p_sandal(a, c, k):
    for dx in (-36, 36):
        a.rect((96 + dx - 28, 36, 96 + dx + 28, 160), BRONZE_DARK, 22)
        a.rect((96 + dx - 24, 36, 96 + dx + 24, 152), BRONZE, 20)
        a.line([(96 + dx - 22, 80), (96 + dx, 60), (96 + dx + 22, 80)], c, 9)


def p_shoe(a, c, k):
    a.poly([(24, 130), (24, 92), (60, 82), (110, 108), (168, 118), (168, 140), (24, 140)], c)
    a.rect((24, 134, 168, 148), INK, 4)
    a.line([(150, 148), (154, 168)], INK, 8)
    a.line([(60, 90), (64, 76)], k, 6)


def p_radio(a, c, k):
    a.line([(130, 56), (160, 22)], INK, 5)
    a.rect((30, 58, 162, 152), k, 14)
    a.rect((30, 54, 162, 146), c, 14)
    a.circle(72, 100, 28, CREAM)
    for r in (10, 20):
        a.arc((72 - r, 100 - r, 72 + r, 100 + r), 0, 360, CREAM_DARK, 3)
    a.rect((112, 76, 150, 92), CREAM, 4)
    a.circle(122, 122, 9, GOLD)
    a.circle(142, 122, 9, GOLD)


def p_pyramid(a, c, k):
    a.poly([(22, 150), (96, 36), (170, 150)], c)
    a.poly([(96, 36), (170, 150), (112, 150)], k)
    a.rect((14, 148, 178, 160), GOLD_DARK, 4)


def p_scarab(a, c, k):
    for s in (-1, 1):
        for y, dx in ((84, 50), (108, 56), (132, 48)):
            a.line([(96, y), (96 + s * dx, y + 6), (96 + s * (dx + 10), y + 20)], INK, 5)
    a.circle(96, 48, 18, k)
    a.ellipse((58, 58, 134, 156), c)
    a.line([(96, 68), (96, 150)], k, 4)
    a.circle(72, 84, 8, shade(c, 1.3))


def p_scroll(a, c, k):
    a.rect((50, 40, 142, 152), CREAM, 4)
    a.rect((40, 32, 152, 50), k, 9)
    a.rect((40, 144, 152, 162), k, 9)
    a.poly([(66, 70), (84, 62), (96, 84), (78, 94)], c)
    a.line([(70, 110), (126, 110)], GREY_DARK, 4)
    a.line([(70, 124), (116, 124)], GREY_DARK, 4)
    a.line([(108, 62), (126, 92)], GREEN_DARK, 5)


def p_ankh(a, c, k):
    a.arc((66, 20, 126, 94), 0, 360, c, 16)
    a.rect((88, 86, 104, 164), c, 4)
    a.rect((46, 84, 146, 100), c, 4)
    a.rect((96, 86, 104, 164), k)


def p_flag(a, c, k):
    a.line([(46, 30), (46, 164)], INK, 8)
    a.poly([(50, 36), (162, 36), (142, 70), (162, 104), (50, 104)], c)
    a.poly(star_points(94, 70, 20, 9), WHITE)


def p_fish(a, c, k):
    a.ellipse((30, 60, 140, 130), c)
    a.poly([(126, 95), (168, 60), (158, 96), (168, 130)], k)
    a.circle(56, 86, 7, INK)
    for x, y in ((80, 78), (98, 104), (110, 80)):
        a.circle(x, y, 9, WHITE)
    a.line([(20, 150), (60, 124)], INK, 3)


def p_torii(a, c, k):
    a.rect((50, 62, 66, 160), c, 3)
    a.rect((126, 62, 142, 160), c, 3)
    a.poly([(18, 44), (174, 44), (164, 62), (28, 62)], c)
    a.rect((30, 32, 162, 46), INK, 4)
    a.rect((40, 80, 152, 92), c, 2)
    a.rect((88, 60, 104, 84), k)


def p_carousel(a, c, k):
    a.rect((90, 40, 102, 140), GOLD, 3)
    a.poly([(28, 68), (96, 22), (164, 68)], c)
    a.rect((28, 64, 164, 78), k, 4)
    for x in (56, 136):
        a.line([(x, 78), (x, 120)], GOLD, 4)
    a.ellipse((40, 110, 72, 130), WHITE)
    a.ellipse((120, 114, 152, 134), WHITE)
    a.rect((28, 136, 164, 152), k, 6)


def p_accordion(a, c, k):
    a.rect((28, 50, 58, 150), c, 6)
    a.rect((134, 50, 164, 150), c, 6)
    for i in range(6):
        x = 60 + i * 12
        a.poly([(x, 56), (x + 12, 50), (x + 12, 150), (x, 144)], CREAM if i % 2 else CREAM_DARK)
    for y in range(62, 144, 16):
        a.circle(43, y, 4, WHITE)
    a.rect((138, 60, 160, 140), shade(c, 1.2), 4)


def p_scarf(a, c, k):
    a.rect((34, 48, 158, 84), c, 18)
    a.poly([(110, 70), (146, 70), (134, 160), (104, 160)], k)
    for y in (96, 120, 144):
        a.rect((106, y, 142, y + 8), WHITE, 3)
    a.rect((34, 60, 158, 68), WHITE, 3)


def p_hookah(a, c, k):
    a.ellipse((54, 104, 138, 164), c)
    a.rect((88, 48, 104, 110), GOLD, 4)
    a.pieslice((72, 26, 120, 70), 180, 360, GOLD_DARK)
    a.rect((72, 62, 120, 70), GOLD_DARK, 3)
    a.arc((100, 72, 176, 148), 270, 60, INK, 5)


def p_incense(a, c, k):
    for x, ph in ((80, 0.0), (112, 1.6)):
        pts = [(x + 10 * math.sin(ph + y / 14), y) for y in range(24, 92, 6)]
        a.line(pts, GREY, 6)
    p_cup(a, c, k, "tray")
    a.pieslice((46, 56, 146, 156), 0, 180, c)
    a.rect((46, 100, 146, 110), k, 4)
    a.rect((70, 150, 122, 162), k, 4)


def p_sign(a, c, k):
    a.rect((90, 86, 102, 166), INK, 4)
    a.rect((20, 40, 172, 96), k, 10)
    a.rect((26, 46, 166, 90), c, 8)
    a.rect((44, 62, 148, 74), WHITE, 5)


def p_music_box(a, c, k):
    p_box(a, c, k, ribbon=False)
    a.line([(140, 100), (166, 100)], GOLD, 8)
    a.line([(166, 92), (166, 112)], GOLD, 8)
    a.poly(star_points(96, 112, 22, 9), GOLD)


def p_macarons(a, c, k):
    a.rect((22, 84, 170, 150), CREAM_DARK, 10)
    for i, col in enumerate(((255, 170, 190), GREEN, GOLD, PURPLE)):
        x = 44 + i * 35
        a.ellipse((x - 18, 76, x + 18, 100), col)
        a.rect((x - 16, 96, x + 16, 104), CREAM)
        a.ellipse((x - 18, 100, x + 18, 124), col)


def p_croissant(a, c, k):
    a.arc((26, 40, 166, 180), 200, 340, k, 40)
    a.arc((30, 40, 162, 172), 200, 340, c, 34)
    for ang in (230, 270, 310):
        r = math.radians(ang)
        x, y = 96 + 66 * math.cos(r), 108 + 66 * math.sin(r)
        a.line([(x - 6, y - 14), (x + 6, y + 14)], k, 5)


SOUVENIR_ART = {
    "Beret": lambda a, c, k: (a.ellipse((28, 76, 164, 132), k), a.ellipse((28, 70, 164, 124), c),
                              a.line([(96, 72), (104, 50)], k, 8)),
    "Baguette": p_bread, "Postcard": p_card, "Croissant": p_croissant, "Easel": p_easel,
    "Perfume": p_bottle, "Lamp Post": lambda a, c, k: p_tall(a, c, k, "lamp"), "Scarf": p_scarf,
    "Macaron Box": p_macarons, "Accordion": p_accordion,
    "Bicycle": lambda a, c, k: p_wheels(a, c, k, "bike"), "Bookstall": p_book,
    "Cafe Table": p_table, "Carousel": p_carousel, "Street Sign": p_sign,
    "Flower Cart": p_plant, "Painter's Palette": p_palette, "Music Box": p_music_box,
    "Snow Globe": p_globe, "Tower Model": lambda a, c, k: p_tall(a, c, k, "tower"),
    "Opera Mask": p_mask,
    "Gondola": p_boat, "Carnival Mask": p_mask, "Glass Vase": p_vase, "Lace Fan": p_fan,
    "Oar": p_stick, "Lantern": lambda a, c, k: p_lantern(a, c, k, "metal"),
    "Bridge Model": p_bridge, "Striped Shirt": p_shirt, "Mandolin": p_guitar,
    "Mosaic Tile": p_tile, "Bell": p_bell, "Lion Statue": p_statue,
    "Pigeon Feeder": p_bird, "Canal Map": lambda a, c, k: p_card(a, c, k, "map"),
    "Straw Hat": p_hat, "Bead Necklace": p_necklace, "Fresco": p_frame,
    "Quill Pen": lambda a, c, k: p_stick(a, c, k, "quill"), "Harbour Flag": p_flag,
    "Clock Face": p_clock, "Palazzo Key": p_key,
    "Paper Lantern": p_lantern, "Folding Fan": p_fan, "Tea Set": p_teapot,
    "Bonsai": lambda a, c, k: p_plant(a, c, k, "tree"),
    "Kimono": lambda a, c, k: p_shirt(a, c, k, False),
    "Lucky Cat": lambda a, c, k: p_statue(a, c, k, "cat"), "Temple Bell": p_bell,
    "Origami Crane": lambda a, c, k: p_bird(a, c, k, "crane"), "Wind Chime": p_chime,
    "Calligraphy Brush": lambda a, c, k: p_stick(a, c, k, "brush"), "Koi Kite": p_fish,
    "Torii Model": p_torii, "Sake Cup": lambda a, c, k: p_cup(a, c, k, "cup"),
    "Parasol": p_umbrella, "Zen Garden": lambda a, c, k: p_tile(a, c, k, "garden"),
    "Cherry Branch": lambda a, c, k: p_plant(a, c, k, "branch"), "Drum": p_drum,
    "Wooden Sandals": p_sandal, "Maple Leaf": lambda a, c, k: p_plant(a, c, k, "leaf"),
    "Inkstone": lambda a, c, k: p_tile(a, c, k, "ink"),
    "Moss Bowl": lambda a, c, k: p_cup(a, c, k, "bowl"),
    "Fedora": p_hat, "Maracas": p_maracas, "Vintage Car": p_wheels, "Guitar": p_guitar,
    "Palm Fan": p_fan, "Cigar Box": p_box, "Dominoes": p_dominoes, "Sunglasses": p_glasses,
    "Conga Drum": lambda a, c, k: p_drum(a, c, k, True), "Mural": p_frame,
    "Rocking Chair": lambda a, c, k: p_table(a, c, k, "chair"), "Trumpet": p_trumpet,
    "Coffee Pot": lambda a, c, k: p_teapot(a, c, k, True), "Parrot": p_bird,
    "Seashell": p_shell, "Straw Basket": p_basket, "Dance Shoes": p_shoe, "Radio": p_radio,
    "Harbour Postcard": lambda a, c, k: p_card(a, c, k, "picture"),
    "Sugar Cane": lambda a, c, k: p_plant(a, c, k, "cane"),
    "Lighthouse": lambda a, c, k: p_tall(a, c, k, "lighthouse"),
    "Pyramid Model": p_pyramid, "Scarab": p_scarab, "Papyrus": p_scroll,
    "Camel": lambda a, c, k: p_statue(a, c, k, "camel"), "Spice Jar": p_vase,
    "Hookah": p_hookah, "Carpet": lambda a, c, k: p_tile(a, c, k, "carpet"),
    "Sphinx Statue": lambda a, c, k: p_statue(a, c, k, "sphinx"), "Ankh": p_ankh,
    "Brass Tray": lambda a, c, k: p_cup(a, c, k, "tray"),
    "Obelisk": lambda a, c, k: p_tall(a, c, k, "obelisk"),
    "Felucca": lambda a, c, k: p_boat(a, c, k, True),
    "Cartouche": lambda a, c, k: p_tile(a, c, k, "cartouche"), "Sand Bottle": p_bottle,
    "Mask": p_mask, "Incense Burner": p_incense,
    "Oud": p_guitar, "Palm Basket": p_basket,
    "Star Map": lambda a, c, k: p_card(a, c, k, "star"),
    "Lotus Bowl": lambda a, c, k: p_cup(a, c, k, "lotus"),
}
# The objects' own colours cycle through the palette; a few keep a natural one.
OBJECT_COLOURS = [(RED, RED_DARK), (BLUE, BLUE_DARK), (GOLD, GOLD_DARK), (GREEN, GREEN_DARK),
                  (PURPLE, PURPLE_DARK), (CYAN, CYAN_DARK), (BRONZE, BRONZE_DARK)]
NATURAL = {"Baguette": (BRONZE, BRONZE_DARK), "Croissant": (BRONZE, BRONZE_DARK),
           "Oar": (BRONZE, BRONZE_DARK), "Maple Leaf": (RED, RED_DARK),
           "Pyramid Model": (GOLD, GOLD_DARK), "Camel": (BRONZE, BRONZE_DARK),
           "Sphinx Statue": (GOLD, GOLD_DARK), "Brass Tray": (GOLD, GOLD_DARK),
           "Obelisk": (GOLD, GOLD_DARK), "Lion Statue": (GOLD, GOLD_DARK),
           "Straw Hat": (GOLD, GOLD_DARK), "Palm Fan": (GREEN, GREEN_DARK)}


def souvenir(loc, index, name):
    """A round medal in the location's colours with the object on it."""
    a = Art(192, 192)
    medal = loc["medal"]
    a.circle(96, 100, 92, shade(medal, 0.8))
    a.circle(96, 96, 92, medal)
    a.circle(96, 96, 80, tuple(round(255 * 0.8 + m * 0.2) for m in medal))
    c, k = NATURAL.get(name, OBJECT_COLOURS[index % len(OBJECT_COLOURS)])
    obj = Art(192, 192)
    SOUVENIR_ART[name](obj, c, k)
    # Scaled in a little so every object keeps clear of the rim.
    inner = obj.img.resize((round(192 * SS * 0.82), round(192 * SS * 0.82)), Image.LANCZOS)
    off = round(192 * SS * 0.09)
    a.img.alpha_composite(inner, (off, off))
    return a


def seed_souvenirs():
    """(location index, souvenir id, display name) in the seed content's order:
    locations as the app metadata lists them, souvenirs as the catalog does."""
    backend = os.path.join(ROOT, "..", "backend")
    with open(os.path.join(backend, "TitleData", "AppMeta_1.0.json")) as f:
        order = [l["LocationID"] for l in json.load(f)["Locations"]["default"]]
    ours = [l["id"] for l in LOCATIONS]
    if order != ours:
        raise SystemExit(f"the seed locations are {order}; this generator draws {ours}")
    with open(os.path.join(backend, "Catalog.json")) as f:
        catalog = json.load(f)["Catalog"]
    out = []
    for item in catalog:
        if item.get("ItemClass") != "Souvenir":
            continue
        custom = json.loads(item["CustomData"])
        out.append((order.index(custom["LocationID"]), custom["Id"], item["DisplayName"]))
    return out


RARITIES = [("Rarity_01", (GREY, GREY_DARK)), ("Rarity_02", (GREEN, GREEN_DARK)),
            ("Rarity_03", (BLUE, BLUE_DARK)), ("Rarity_04", (PURPLE, PURPLE_DARK)),
            ("Rarity_05", (GOLD, GOLD_DARK))]


def prize_box(c, k, rank, opened):
    """A chest-like box; rarer boxes wear more gold. Open, its lid is lifted
    and tipped back and light comes out."""
    a = Art(256, 256)
    trim = RED if rank == 4 else GOLD if rank >= 2 else shade(c, 1.25)
    if opened:
        for i in range(9):
            ang = math.radians(200 + i * 17.5)
            a.poly([(128, 150), (128 + 150 * math.cos(ang - 0.06), 150 + 150 * math.sin(ang - 0.06)),
                    (128 + 150 * math.cos(ang + 0.06), 150 + 150 * math.sin(ang + 0.06))],
                   (255, 244, 190, 255))
    # Body.
    a.rect((36, 120, 220, 236), k, 16)
    a.rect((36, 120, 220, 226), c, 16)
    a.rect((36, 120, 220, 140), shade(k, 0.9), 0)
    a.rect((116, 120, 140, 236), trim)
    if rank >= 3:
        for x in (36, 204):
            a.rect((x, 140, x + 16, 236), trim, 4)
    if opened:
        a.ellipse((44, 108, 212, 140), (255, 250, 220))
        a.poly(star_points(100, 96, 16, 6), WHITE)
        a.poly(star_points(160, 80, 12, 5), WHITE)
        # The lid, tipped back behind the box.
        a.poly([(40, 110), (216, 110), (236, 58), (60, 40)], k)
        a.poly([(46, 104), (210, 104), (228, 62), (64, 46)], c)
        a.poly([(118, 104), (142, 104), (150, 52), (128, 50)], trim)
    else:
        a.rect((26, 74, 230, 132), k, 14)
        a.rect((26, 70, 230, 124), c, 14)
        a.rect((116, 70, 140, 132), trim)
        plate, plate_low = (CREAM, CREAM_DARK) if rank == 4 else (GOLD, GOLD_DARK)
        a.rect((108, 112, 148, 150), plate_low, 8)
        a.rect((108, 110, 148, 144), plate, 8)
        a.circle(128, 124, 6, NAVY_DARK)
        if rank >= 4:
            a.poly(star_points(128, 40, 26, 11), GOLD)
    return a


def calendar_tile(kind):
    a = Art(160, 192)
    if kind == "today":
        lipped(a, (0, 0, 159, 191), 26, GOLD, GOLD_DARK, 8)
        a.rect((8, 8, 151, 175), CREAM, 20)
    elif kind == "done":
        lipped(a, (0, 0, 159, 191), 26, CREAM_DARK, shade(CREAM_DARK, 0.85), 8)
        a.rect((8, 8, 151, 175), shade(CREAM_DARK, 1.04), 20)
    else:
        lipped(a, (0, 0, 159, 191), 26, CREAM, CREAM_DARK, 8)
    # A band across the top for the day's label.
    band = {"today": GOLD, "done": GREY_DARK}.get(kind, BLUE)
    a.rect((8, 8, 151, 48), band, 20)
    a.rect((8, 30, 151, 48), band)
    if kind == "done":
        a.circle(126, 152, 24, GREEN)
        a.line([(114, 152), (123, 162), (139, 142)], WHITE, 7)
    return a


def icon_goal():
    a = Art(128, 128)
    for r, col in ((60, RED_DARK), (58, RED), (44, WHITE), (30, RED), (16, WHITE)):
        a.circle(64, 66 if col == RED_DARK else 64, r, col)
    a.line([(64, 64), (112, 16)], INK, 7)
    a.poly([(100, 14), (120, 8), (114, 28)], GOLD)
    a.circle(64, 64, 7, INK)
    return a


def icon_grand_prize():
    a = Art(128, 128)
    a.arc((8, 22, 52, 74), 90, 270, GOLD_DARK, 9)
    a.arc((76, 22, 120, 74), 270, 90, GOLD_DARK, 9)
    a.pieslice((26, -20, 102, 92), 0, 180, GOLD)
    a.rect((26, 14, 102, 36), GOLD)
    a.rect((56, 88, 72, 104), GOLD_DARK)
    a.rect((36, 100, 92, 122), GOLD_DARK, 6)
    a.rect((36, 100, 92, 114), GOLD, 6)
    a.poly(star_points(64, 46, 20, 8), WHITE)
    return a


def build_meta():
    for loc_index, sid, name in seed_souvenirs():
        index = sum(ord(ch) for ch in sid)
        save(souvenir(LOCATIONS[loc_index], index, name), f"Souvenirs/{sid}.png")
    for rank, (rarity, (c, k)) in enumerate(RARITIES):
        save(prize_box(c, k, rank, False), f"PrizeBoxes/box_{rarity}.png")
        save(prize_box(c, k, rank, True), f"PrizeBoxes/open_box_{rarity}.png")
    save(calendar_tile("normal"), "UI/calendar_tile.png")
    save(calendar_tile("today"), "UI/calendar_tile_today.png")
    save(calendar_tile("done"), "UI/calendar_tile_done.png")
    goal = Art(192, 112)
    lipped(goal, (0, 0, 191, 111), 26, CREAM, CREAM_DARK, 8)
    goal.rect((0, 0, 40, 103), BLUE, 26)
    goal.rect((20, 0, 40, 103), BLUE)
    save(goal, "UI/goal_panel.png", (48, 34, 34, 42))
    save(icon_goal(), "UI/icon_goal.png")
    save(icon_grand_prize(), "UI/icon_grand_prize.png")
    bundle = Art(240, 320)
    lipped(bundle, (0, 0, 239, 319), 32, CREAM, CREAM_DARK, 10)
    bundle.rect((0, 0, 239, 72), PURPLE, 32)
    bundle.rect((0, 40, 239, 72), PURPLE)
    bundle.rect((0, 64, 239, 72), PURPLE_DARK)
    save(bundle, "UI/store_bundle.png", (40, 84, 40, 50))


GROUPS = {"lobby": build_lobby, "game": build_game, "meta": build_meta}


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


def contact_sheet(out, only=()):
    """The generated images (those whose path starts with one of `only`, or
    all) side by side at phone scale, over a mid grey and a dark check so that
    white glyphs and soft edges show."""
    files = []
    for dirpath, _, names in os.walk(ROOT):
        for n in sorted(names):
            rel = os.path.relpath(os.path.join(dirpath, n), ROOT)
            if n.endswith(".png") and rel.split(os.sep)[0] in ("UI", "Locations", "Souvenirs",
                                                               "PrizeBoxes"):
                files.append(rel)
    files = sorted(f for f in files if not only or any(f.startswith(o) for o in only))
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
        contact_sheet(argv[1], argv[2:])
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
