#!/usr/bin/env python3
"""Writes the local back-end service's content under data/backend: the title
(its id, primary catalog and currencies with their initial balances), the
catalog and the stores; the prize boxes, their drop tables and the power-up
packs come from tools/gen_meta_data.py and are kept. Title data lives beside them in
data/backend/TitleData and is authored by hand, apart from the grant policy
("GrantPolicy"), which is written here from the same tables as the catalog.

Progression is made of virtual currencies and stores: a player level is an
item sold for "PX" whose bundle raises "PL" and pays diamonds; a location
level is an item sold for the location's own experience currency whose bundle
holds the unlock token naming the store of souvenir choices for that level."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "backend")

TITLE_ID = "A7C3"
CATALOG = "Hearts_1.0"
PLAYER_STORE = "PlayerProgression.Default"
LOCATION_STORE = "LocationProgression.{0}.Default"
SOUVENIR_STORE = "Souvenirs.{0}.{1}"
ITEM_STORE = "ItemStore"

# id, display name, experience currency, player level that unlocks it
LOCATIONS = [
    ("Paris", "Paris", "LP", 1),
    ("Venice", "Venice", "LV", 3),
    ("Kyoto", "Kyoto", "LK", 6),
    ("Havana", "Havana", "LH", 10),
    ("Cairo", "Cairo", "LC", 15),
]
# One souvenir per level, shown in slots 1 to 7 of the location scene.
LOCATION_LEVELS = 7
# Location experience price of each level; level 1 is bought at the unlock.
LOCATION_PRICES = [0, 60, 100, 150, 220, 300, 400]
PLAYER_LEVELS = 25
AD_PRICE = 1

SOUVENIR_NAMES = {
    "Paris": ["Beret", "Baguette", "Postcard", "Croissant", "Easel", "Perfume", "Lamp Post",
              "Scarf", "Macaron Box", "Accordion", "Bicycle", "Bookstall", "Cafe Table",
              "Carousel", "Street Sign", "Flower Cart", "Painter's Palette", "Music Box",
              "Snow Globe", "Tower Model", "Opera Mask"],
    "Venice": ["Gondola", "Carnival Mask", "Glass Vase", "Lace Fan", "Oar", "Lantern",
               "Bridge Model", "Striped Shirt", "Mandolin", "Mosaic Tile", "Bell", "Lion Statue",
               "Pigeon Feeder", "Canal Map", "Straw Hat", "Bead Necklace", "Fresco",
               "Quill Pen", "Harbour Flag", "Clock Face", "Palazzo Key"],
    "Kyoto": ["Paper Lantern", "Folding Fan", "Tea Set", "Bonsai", "Kimono", "Lucky Cat",
              "Temple Bell", "Origami Crane", "Wind Chime", "Calligraphy Brush", "Koi Kite",
              "Torii Model", "Sake Cup", "Parasol", "Zen Garden", "Cherry Branch", "Drum",
              "Wooden Sandals", "Maple Leaf", "Inkstone", "Moss Bowl"],
    "Havana": ["Fedora", "Maracas", "Vintage Car", "Guitar", "Palm Fan", "Cigar Box",
               "Dominoes", "Sunglasses", "Conga Drum", "Mural", "Rocking Chair", "Trumpet",
               "Coffee Pot", "Parrot", "Seashell", "Straw Basket", "Dance Shoes", "Radio",
               "Harbour Postcard", "Sugar Cane", "Lighthouse"],
    "Cairo": ["Pyramid Model", "Scarab", "Papyrus", "Camel", "Lantern", "Spice Jar",
              "Hookah", "Carpet", "Sphinx Statue", "Ankh", "Brass Tray", "Obelisk",
              "Felucca", "Cartouche", "Sand Bottle", "Mask", "Incense Burner", "Oud",
              "Palm Basket", "Star Map", "Lotus Bowl"],
}

CURRENCIES = [
    ("HC", "Diamonds", 50),
    ("PX", "Player Experience", 0),
    ("PL", "Player Level", 1),
    # Rewarded-video souvenirs are priced in "AD", which nothing credits: the
    # account starts with more than every such souvenir together costs.
    ("AD", "Rewarded Video", 1000),
] + [(code, name + " Experience", 0) for (_, name, code, _) in LOCATIONS]

CONSUMABLES = [
    ("Consumable.GoldenHand", "Golden Hand", "Deals you a hand without the worst cards."),
    ("Consumable.PointBlocker", "Points Blocker", "Keeps the points of one trick off your score."),
    ("Consumable.Undo", "Undo", "Takes back your last card."),
]



def player_level_price(level):
    """Experience from level - 1 to level: a couple of games at first, many later."""
    if level <= 1:
        return 0
    raw = 60 * (level - 1) ** 1.35 + 40
    return int(round(raw / 5.0)) * 5


def player_level_reward(level):
    return 0 if level <= 1 else 10 + 2 * level


def item(item_id, item_class, name, description="", custom=None, bundle=None, container=None,
         consumable=None, tags=None):
    out = {"ItemId": item_id, "ItemClass": item_class, "DisplayName": name,
           "Description": description}
    out["CustomData"] = json.dumps(custom, separators=(",", ":")) if custom is not None else ""
    if tags:
        out["Tags"] = tags
    if bundle is not None:
        out["Bundle"] = bundle
    if container is not None:
        out["Container"] = container
    if consumable is not None:
        out["Consumable"] = consumable
    return out


def bundle(items=(), currencies=None, tables=()):
    out = {"BundledItems": list(items)}
    if tables:
        out["BundledResultTables"] = list(tables)
    out["BundledVirtualCurrencies"] = currencies or {}
    return out


def souvenir_id(loc, level, option):
    return "{0}.{1}.{2}".format(loc, level, "ABC"[option])


def build():
    catalog = []
    stores = []

    player_store = []
    for level in range(1, PLAYER_LEVELS + 1):
        item_id = "PlayerLevel.{0}".format(level)
        catalog.append(item(item_id, "PlayerLevel", "Level {0}".format(level),
                            custom={"Level": level},
                            bundle=bundle(currencies=({"HC": 0} if level == 1 else
                                                      {"PL": 1, "HC": player_level_reward(level)}))))
        player_store.append({"ItemId": item_id,
                             "VirtualCurrencyPrices": {"PX": player_level_price(level)}})
    stores.append({"StoreId": PLAYER_STORE, "CatalogVersion": CATALOG, "Store": player_store})

    for loc, name, code, _ in LOCATIONS:
        names = SOUVENIR_NAMES[loc]
        level_store = []
        for level in range(1, LOCATION_LEVELS + 1):
            level_id = "LocationLevel.{0}.{1}".format(loc, level)
            token_id = "SouvenirUnlock.{0}.{1}".format(loc, level)
            store_id = SOUVENIR_STORE.format(loc, level)
            catalog.append(item(level_id, "LocationLevel", "{0} Level {1}".format(name, level),
                                custom={"Location": name, "LocationID": loc, "Level": level},
                                bundle=bundle(items=[token_id])))
            catalog.append(item(token_id, "SouvenirUnlockToken",
                                "{0} Souvenir Choice {1}".format(name, level),
                                custom={"Location": name, "LocationID": loc, "Level": level,
                                        "StoreId": store_id}))
            level_store.append({"ItemId": level_id,
                                "VirtualCurrencyPrices": {code: LOCATION_PRICES[level - 1]}})
            choices = []
            for option in range(3):
                sid = souvenir_id(loc, level, option)
                item_id = "Souvenir." + sid
                catalog.append(item(item_id, "Souvenir", names[(level - 1) * 3 + option],
                                    "A souvenir of {0}.".format(name),
                                    custom={"Location": name, "LocationID": loc, "Id": sid}))
                if option == 0:
                    price = {"HC": 0}
                elif option == 1:
                    price = {"AD": AD_PRICE}
                else:
                    price = {"HC": 10 + 5 * level}
                choices.append({"ItemId": item_id, "VirtualCurrencyPrices": price})
            stores.append({"StoreId": store_id, "CatalogVersion": CATALOG, "Store": choices})
        stores.append({"StoreId": LOCATION_STORE.format(loc), "CatalogVersion": CATALOG,
                       "Store": level_store})

    for item_id, name, description in CONSUMABLES:
        catalog.append(item(item_id, "Consumable", name, description, consumable={"UsageCount": 1}))
    drop_tables = []
    return catalog, drop_tables, stores


# What the server scripts may move at the client's asking, one call at a time.
# Player experience comes in game-end gains (a placement's table value with
# its modifiers); location experience in trick and moon-shot gains and the
# debug level-up (at most the dearest level); diamonds in the lobby's video
# reward and the debug grant. The player level, "AD" and anything bought in a
# store are never granted directly.
MAX_PLAYER_XP_GAIN = 500
MAX_DIAMOND_GAIN = 1000
MAX_TAKE = 10000
# Power-ups by level-up (a few at a time) and prize boxes, one box per grant.
MAX_POWERUP_GRANT = 5
MAX_ITEMS_PER_GRANT = 10


def grant_policy(catalog):
    currencies = {
        "PX": {"Min": 0, "Max": MAX_PLAYER_XP_GAIN},
        "HC": {"Min": -MAX_TAKE, "Max": MAX_DIAMOND_GAIN},
    }
    for (_, _, code, _) in LOCATIONS:
        currencies[code] = {"Min": -MAX_TAKE, "Max": max(LOCATION_PRICES)}
    items = {cid: MAX_POWERUP_GRANT for (cid, _, _) in CONSUMABLES}
    for entry in catalog:
        if entry["ItemClass"] == "PrizeBox":
            items[entry["ItemId"]] = 1
    return {
        "modifyCurrency": {"Currencies": currencies},
        "grantItems": {"MaxItems": MAX_ITEMS_PER_GRANT, "Items": items},
        "revokeItems": {"MaxItems": 100, "ItemClasses": ["Souvenir", "SouvenirUnlockToken"]},
    }


# Entries that tools/gen_meta_data.py makes and merges into the same files.
META_CLASSES = {"PrizeBox", "PrizeBoxReward", "ConsumablePack"}
META_TABLE_PREFIX = "Drops."
META_STORES = {ITEM_STORE}


def kept_meta_entries():
    """The meta progression's entries already written, so that a new run keeps them."""
    try:
        with open(os.path.join(ROOT, "Catalog.json")) as f:
            catalog = json.load(f)
        with open(os.path.join(ROOT, "Stores.json")) as f:
            stores = json.load(f)
    except (OSError, ValueError):
        return [], [], []
    return ([e for e in catalog["Catalog"] if e.get("ItemClass") in META_CLASSES],
            [t for t in catalog.get("DropTables", []) if t["TableId"].startswith(META_TABLE_PREFIX)],
            [s for s in stores["Stores"] if s["StoreId"] in META_STORES])


def write(name, data):
    path = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def main():
    catalog, drop_tables, stores = build()
    meta_items, meta_tables, meta_stores = kept_meta_entries()
    catalog += meta_items
    drop_tables += meta_tables
    stores += meta_stores
    write("Title.json", {
        "TitleId": TITLE_ID,
        "PrimaryCatalogVersion": CATALOG,
        "Currencies": [{"CurrencyCode": c, "DisplayName": n, "InitialDeposit": d}
                       for c, n, d in CURRENCIES],
    })
    write("Catalog.json", {"CatalogVersion": CATALOG, "Catalog": catalog,
                           "DropTables": drop_tables})
    write("Stores.json", {"Stores": stores})
    write(os.path.join("TitleData", "GrantPolicy.json"), grant_policy(catalog))


if __name__ == "__main__":
    main()
