#!/usr/bin/env python3
"""Writes the card data assets under data/Cards: ranks, suits, the 52 cards,
the deck and the hand sorting order. Atlas rectangles follow the card atlas
layout (one row of rank glyphs, one row of suit symbols)."""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Cards")

RANKS = [("2", "Two"), ("3", "Three"), ("4", "Four"), ("5", "Five"), ("6", "Six"),
         ("7", "Seven"), ("8", "Eight"), ("9", "Nine"), ("10", "Ten"), ("J", "Jack"),
         ("Q", "Queen"), ("K", "King"), ("A", "Ace")]
SUITS = [("C", "Clubs"), ("D", "Diamonds"), ("H", "Hearts"), ("S", "Spades")]
# Hands are laid out alternating colours: clubs, diamonds, spades, hearts.
SORT_SUITS = ["C", "D", "S", "H"]


def write(rel, data):
    path = os.path.join(ROOT, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def uv(col, row, cols, rows):
    return {"offsetScaleX": 1.0 / cols, "offsetScaleY": 1.0 / rows,
            "offsetX": col / cols, "offsetY": row / rows}


def main():
    for i, (rid, name) in enumerate(RANKS):
        write(f"Ranks/{rid}", {"id": rid, "name": name, "uvData": uv(i, 0, 16, 8)})
    for i, (sid, name) in enumerate(SUITS):
        write(f"Suits/{sid}", {"id": sid, "name": name,
                               "uvDataSmall": uv(i, 1, 16, 8), "uvDataLarge": uv(i, 2, 8, 4)})
    deck = []
    for sid, _ in SUITS:
        for rid, _ in RANKS:
            cid = rid + sid
            write(f"Cards/{cid}", {"rank": f"Cards/Ranks/{rid}", "suit": f"Cards/Suits/{sid}",
                                   "id": "", "name": ""})
            deck.append(f"Cards/Cards/{cid}")
    write("Deck", {"cards": deck})
    write("Sorting", {"suitData": [f"Cards/Suits/{s}" for s in SORT_SUITS],
                      "rankData": [f"Cards/Ranks/{r}" for r, _ in RANKS]})
    return 0


if __name__ == "__main__":
    sys.exit(main())
