#!/usr/bin/python3
"""Draws the table's art from the DejaVu fonts and simple shapes and writes it
under data/: the card atlas (faces' background, the normal and gold backs,
rank glyphs, small and large suit signs, coloured suit icons) with a JSON
description of its rectangles, the card mesh whose five sub-meshes sample
those rectangles, and the felt, seat area, glow and deck images.

The rank and suit rectangles are the ones the rank and suit assets under
data/Cards name (tools/gen_card_data.py); the face and back rectangles are the
fixed ones of the card data. Glyphs are white so that the card's colour
material tints them red, black, gold or bronze.

Texture coordinates put v = 0 at the bottom of an image and repeat outside
0..1 (the fixed face and back rectangles start above 1).

Usage: tools/gen_art.py   (needs python3-pil and fonts-dejavu-core)
"""
import json
import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
FONTS = "/usr/share/fonts/truetype/dejavu"
ATLAS = 1024

CARD_W = 1.42875
CARD_H = 1.798812

RANKS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]
SUITS = ["C", "D", "H", "S"]
SUIT_GLYPH = {"C": "\u2663", "D": "\u2666", "H": "\u2665", "S": "\u2660"}
RED = (204, 20, 30, 255)
BLACK = (24, 24, 30, 255)

# Fixed atlas rectangles of the face and the backs: (scale x, scale y, offset x, offset y).
FRONT = (0.266, 0.524, 1.276, 1.06)
BACK = (0.266, 0.524, 1.5, 1.075)
BACK_GOLD = (0.266, 0.524, 1.736, 1.075)
# The part of those rectangles the card's face and back sample: the normal and
# gold backs overlap each other and the face, so each samples a sub-rectangle
# that is free of its neighbours, with the card's own aspect on a square atlas.
SUB_U = (0.0, 0.8)
SUB_V = (0.2, 0.2 + 0.8 * 0.266 / 0.524 * CARD_H / CARD_W)
# Rank and small-suit cells are 1/16 x 1/8, large-suit cells 1/8 x 1/4; the
# glyphs sit in the square middle of their cell.
SQUARE_V = (0.25, 0.75)


def font(name, size):
    return ImageFont.truetype(os.path.join(FONTS, name), size)


def rect_px(scale_x, scale_y, off_x, off_y, sub_u=(0.0, 1.0), sub_v=(0.0, 1.0)):
    """Pixel box (left, top, right, bottom) of a repeated-UV sub-rectangle."""
    u0 = (off_x + scale_x * sub_u[0]) % 1.0
    u1 = u0 + scale_x * (sub_u[1] - sub_u[0])
    v0 = (off_y + scale_y * sub_v[0]) % 1.0
    v1 = v0 + scale_y * (sub_v[1] - sub_v[0])
    return (round(u0 * ATLAS), round((1.0 - v1) * ATLAS), round(u1 * ATLAS),
            round((1.0 - v0) * ATLAS))


def rounded(size, radius, fill, outline=None, width=0, ss=4):
    """An antialiased rounded rectangle image of the given size."""
    w, h = size
    big = Image.new("RGBA", (w * ss, h * ss), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((0, 0, w * ss - 1, h * ss - 1), radius * ss, fill=fill,
                        outline=outline, width=width * ss)
    return big.resize((w, h), Image.LANCZOS)


def glyph(text, box, fnt_name, color=(255, 255, 255, 255), fill_ratio=0.86):
    """Text centred in a box of (w, h) pixels, as large as fits."""
    w, h = box
    size = h * 2
    while size > 4:
        f = font(fnt_name, size)
        l, t, r, b = f.getbbox(text)
        if r - l <= w * fill_ratio and b - t <= h * fill_ratio:
            break
        size -= 1
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    l, t, r, b = f.getbbox(text)
    d.text(((w - (r - l)) / 2 - l, (h - (b - t)) / 2 - t), text, font=f, fill=color)
    return img


def card_back(size, base, edge, line, emblem, rim):
    w, h = size
    img = rounded(size, int(w * 0.07), rim)
    inner = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    pad = int(w * 0.06)
    body = rounded((w - 2 * pad, h - 2 * pad), int(w * 0.04), base)
    # Diamond lattice over the body.
    lattice = Image.new("RGBA", body.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(lattice)
    step = max(8, w // 12)
    for k in range(-h, w + h, step):
        d.line([(k, 0), (k + body.size[1], body.size[1])], fill=line, width=2)
        d.line([(k, 0), (k - body.size[1], body.size[1])], fill=line, width=2)
    body.alpha_composite(Image.composite(lattice, Image.new("RGBA", body.size, (0, 0, 0, 0)),
                                         body.split()[3]))
    frame = ImageDraw.Draw(body)
    frame.rounded_rectangle((3, 3, body.size[0] - 4, body.size[1] - 4), int(w * 0.035),
                            outline=edge, width=3)
    inner.alpha_composite(body, (pad, pad))
    img.alpha_composite(inner)
    # Centre emblem: a heart in a ring.
    r = int(w * 0.2)
    cx, cy = w // 2, h // 2
    ring = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    rd = ImageDraw.Draw(ring)
    rd.ellipse((cx - r, cy - r, cx + r, cy + r), fill=base, outline=edge, width=4)
    img.alpha_composite(ring)
    heart = glyph(SUIT_GLYPH["H"], (int(r * 1.3), int(r * 1.3)), "DejaVuSans.ttf", emblem)
    img.alpha_composite(heart, (cx - heart.size[0] // 2, cy - heart.size[1] // 2))
    return img


def gold_gradient(size):
    w, h = size
    img = Image.new("RGBA", size)
    px = img.load()
    for y in range(h):
        for x in range(w):
            t = 0.5 + 0.5 * math.sin((x + y) / (w + h) * math.pi * 3.0)
            px[x, y] = (int(200 + 45 * t), int(150 + 50 * t), int(40 + 40 * t), 255)
    return img


def build_atlas():
    atlas = Image.new("RGBA", (ATLAS, ATLAS), (0, 0, 0, 0))
    rects = {}

    # Face background: white card with a soft grey rim.
    l, t, r, b = rect_px(*FRONT, SUB_U, SUB_V)
    face = rounded((r - l, b - t), int((r - l) * 0.08), (255, 255, 255, 255),
                   outline=(196, 196, 204, 255), width=2)
    atlas.alpha_composite(face, (l, t))
    rects["front"] = dict(zip(("offsetScaleX", "offsetScaleY", "offsetX", "offsetY"), FRONT))

    l, t, r, b = rect_px(*BACK, SUB_U, SUB_V)
    back = card_back((r - l, b - t), (22, 62, 140, 255), (235, 240, 255, 255),
                     (60, 105, 190, 255), (235, 240, 255, 255), (250, 250, 252, 255))
    atlas.alpha_composite(back, (l, t))
    rects["backNormal"] = dict(zip(("offsetScaleX", "offsetScaleY", "offsetX", "offsetY"), BACK))

    l, t, r, b = rect_px(*BACK_GOLD, SUB_U, SUB_V)
    size = (r - l, b - t)
    gold = card_back(size, (196, 146, 36, 255), (255, 240, 190, 255), (235, 190, 80, 255),
                     (150, 30, 30, 255), (255, 236, 170, 255))
    shine = gold_gradient(size)
    shine.putalpha(Image.eval(gold.split()[3], lambda a: a * 70 // 255))
    gold.alpha_composite(shine)
    atlas.alpha_composite(gold, (l, t))
    rects["backGold"] = dict(
        zip(("offsetScaleX", "offsetScaleY", "offsetX", "offsetY"), BACK_GOLD))

    def cell(col, row, cols, rows):
        return {"offsetScaleX": 1.0 / cols, "offsetScaleY": 1.0 / rows,
                "offsetX": col / cols, "offsetY": row / rows}

    def paste_square(img, c):
        l, t, r, b = rect_px(c["offsetScaleX"], c["offsetScaleY"], c["offsetX"], c["offsetY"],
                             (0.0, 1.0), SQUARE_V)
        atlas.alpha_composite(img.resize((r - l, b - t), Image.LANCZOS), (l, t))

    rects["ranks"] = {}
    for i, rank in enumerate(RANKS):
        c = cell(i, 0, 16, 8)
        text = rank
        img = glyph(text, (256, 256), "DejaVuSansCondensed-Bold.ttf", fill_ratio=0.9)
        paste_square(img, c)
        rects["ranks"][rank] = c
    rects["suitsSmall"] = {}
    rects["suitsLarge"] = {}
    for i, suit in enumerate(SUITS):
        small = cell(i, 1, 16, 8)
        paste_square(glyph(SUIT_GLYPH[suit], (256, 256), "DejaVuSans.ttf", fill_ratio=0.86),
                     small)
        rects["suitsSmall"][suit] = small
        large = cell(i, 2, 8, 4)
        paste_square(glyph(SUIT_GLYPH[suit], (512, 512), "DejaVuSans.ttf", fill_ratio=0.9),
                     large)
        rects["suitsLarge"][suit] = large
    # Coloured suit icons for the screens, along the top of the atlas.
    rects["suitIcons"] = {}
    icons = {}
    for i, suit in enumerate(SUITS):
        color = RED if suit in ("D", "H") else BLACK
        icon = glyph(SUIT_GLYPH[suit], (128, 128), "DejaVuSans.ttf", color, fill_ratio=0.86)
        icons[suit] = icon
        atlas.alpha_composite(icon, (128 * i, 0))
        rects["suitIcons"][suit] = {"offsetScaleX": 0.125, "offsetScaleY": 0.125,
                                    "offsetX": i * 0.125, "offsetY": 0.875}
    return atlas, rects, icons


def check_card_assets(rects):
    """The rank and suit assets must name the rectangles drawn here."""
    ok = True
    for rank, c in rects["ranks"].items():
        with open(os.path.join(ROOT, "Cards", "Ranks", rank + ".json")) as f:
            data = json.load(f)["uvData"]
        ok &= all(abs(data[k] - c[k]) < 1e-6 for k in c)
    for suit in SUITS:
        with open(os.path.join(ROOT, "Cards", "Suits", suit + ".json")) as f:
            data = json.load(f)
        ok &= all(abs(data["uvDataSmall"][k] - rects["suitsSmall"][suit][k]) < 1e-6
                  for k in rects["suitsSmall"][suit])
        ok &= all(abs(data["uvDataLarge"][k] - rects["suitsLarge"][suit][k]) < 1e-6
                  for k in rects["suitsLarge"][suit])
    return ok


class MeshBuilder:
    def __init__(self):
        self.vertices = []
        self.uv = []
        self.submeshes = []

    def grid(self, y, front, cells, u_range, v_range, mirror_u=False):
        """A card-sized grid in the XZ plane; its front faces +y when front is
        set, -y otherwise. Subdivided so that the affine texture mapping of
        the 2D drawer stays close to perspective-correct."""
        base = len(self.vertices)
        n = cells
        for j in range(n + 1):
            for i in range(n + 1):
                fx, fz = i / n, j / n
                self.vertices.append([(fx - 0.5) * CARD_W, y, (fz - 0.5) * CARD_H])
                u = (1.0 - fx) if mirror_u else fx
                self.uv.append([u_range[0] + (u_range[1] - u_range[0]) * u,
                                v_range[0] + (v_range[1] - v_range[0]) * fz])
        tris = []
        for j in range(n):
            for i in range(n):
                a = base + j * (n + 1) + i
                b = a + 1
                c = a + (n + 1)
                d = c + 1
                # Right-hand normal +y: a, then toward +z, then toward +x.
                if front:
                    tris += [a, c, b, b, c, d]
                else:
                    tris += [a, b, c, b, d, c]
        return tris

    def quad(self, cx, cz, w, h, y, v_range, rotated=False):
        """A face-up quad centred at (cx, cz); rotated turns it half a turn."""
        base = len(self.vertices)
        corners = [(-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5), (0.5, 0.5)]
        for fx, fz in corners:
            self.vertices.append([cx + fx * w, y, cz + fz * h])
            u, v = fx + 0.5, fz + 0.5
            if rotated:
                u, v = 1.0 - u, 1.0 - v
            self.uv.append([u, v_range[0] + (v_range[1] - v_range[0]) * v])
        a, b, c, d = base, base + 1, base + 2, base + 3
        return [a, c, b, b, c, d]


def build_card_mesh():
    m = MeshBuilder()
    front = m.grid(0.0, True, 4, SUB_U, SUB_V)
    back = m.grid(0.0, False, 4, SUB_U, SUB_V, mirror_u=True)
    hw, hh = CARD_W / 2, CARD_H / 2
    # The corner index (rank over small suit) must stay readable where the
    # next card of the human's row overlaps the card: it fits in the
    # narrowest gap of that row (0.35), measured from the card's left edge.
    rank_size = 0.30
    suit_size = 0.24
    margin = 0.03
    rank_x = -hw + margin + rank_size / 2
    rank_z = hh - margin - rank_size / 2
    suit_z = rank_z - rank_size / 2 - suit_size / 2
    small = m.quad(rank_x, suit_z, suit_size, suit_size, 0.0, SQUARE_V)
    small += m.quad(-rank_x, -suit_z, suit_size, suit_size, 0.0, SQUARE_V, rotated=True)
    large = m.quad(0.0, 0.0, 0.82, 0.82, 0.0, SQUARE_V)
    rank = m.quad(rank_x, rank_z, rank_size, rank_size, 0.0, SQUARE_V)
    rank += m.quad(-rank_x, -rank_z, rank_size, rank_size, 0.0, SQUARE_V, rotated=True)
    r4 = lambda v: [round(x, 5) for x in v]
    return {"vertices": [r4(v) for v in m.vertices], "uv": [r4(v) for v in m.uv],
            "submeshes": [front, back, small, large, rank]}


def felt(size):
    w, h = size
    rng = random.Random(7)
    img = Image.new("RGBA", size, (30, 110, 62, 255))
    px = img.load()
    for y in range(h):
        for x in range(w):
            n = rng.randint(-7, 7)
            dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
            vignette = 1.0 - 0.35 * min(1.0, (dx * dx + dy * dy) ** 0.5 * 0.8)
            px[x, y] = (max(0, int((26 + n) * vignette)), max(0, int((112 + n) * vignette)),
                        max(0, int((60 + n) * vignette)), 255)
    img = img.filter(ImageFilter.GaussianBlur(0.6))
    # A gold-lined rim around the playing area.
    d = ImageDraw.Draw(img)
    inset = int(w * 0.04)
    d.rounded_rectangle((inset, inset, w - inset, h - inset), int(w * 0.08),
                        outline=(196, 160, 70, 200), width=3)
    return img


def seat_area(size):
    w, h = size
    img = rounded(size, int(min(w, h) * 0.28), (0, 40, 20, 90),
                  outline=(230, 210, 140, 150), width=4)
    return img


def glow(size):
    w, h = size
    img = Image.new("RGBA", size, (255, 255, 255, 0))
    px = img.load()
    for y in range(h):
        for x in range(w):
            dx = max(0.0, abs(x - w / 2 + 0.5) / (w / 2) - 0.72) / 0.28
            dy = max(0.0, abs(y - h / 2 + 0.5) / (h / 2) - 0.78) / 0.22
            dist = min(1.0, (dx * dx + dy * dy) ** 0.5)
            px[x, y] = (255, 255, 255, int(255 * (1.0 - dist) ** 2))
    return img


def deck_stack(size):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    shadow = rounded((w - 12, h - 12), int(w * 0.08), (0, 0, 0, 110))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(4)), (8, 8))
    return img


def save(img, rel):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def write_json(data, rel, indent=2):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=indent)
        f.write("\n")


def main():
    atlas, rects, icons = build_atlas()
    if not check_card_assets(rects):
        print("the rank and suit assets under data/Cards name other rectangles; "
              "run tools/gen_card_data.py", file=sys.stderr)
        return 1
    save(atlas, "Textures/CardAtlas.png")
    rects["faceSampling"] = {"u": list(SUB_U), "v": list(SUB_V)}
    rects["glyphSampling"] = {"v": list(SQUARE_V)}
    write_json(rects, "Textures/CardAtlas.json")
    for suit, icon in icons.items():
        save(icon, f"Textures/SuitIcons/{suit}.png")
    mesh = build_card_mesh()
    path = os.path.join(ROOT, "Meshes", "Card.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("{\n")
        for key in ("vertices", "uv", "submeshes"):
            f.write(f'  "{key}": [\n')
            rows = [json.dumps(v) for v in mesh[key]]
            f.write(",\n".join("    " + r for r in rows))
            f.write("\n  ]" + (",\n" if key != "submeshes" else "\n"))
        f.write("}\n")
    save(felt((512, 640)), "Textures/TableFelt.png")
    save(seat_area((256, 160)), "Textures/SeatArea.png")
    save(glow((144, 180)), "Textures/CardGlow.png")
    save(deck_stack((144, 180)), "Textures/DeckStack.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
