#!/usr/bin/env python3
"""Writes the meta progression's content for the local back-end service and
the client: the title-data records of goals, prize boxes, the login calendar,
power-up unlocks and the Golden Hand (data/backend/TitleData), the reward-icon
thresholds of the app metadata, the prize-box containers with their drop
tables and the three power-up packs of the quick stores (merged into
data/backend/Catalog.json and Stores.json, replacing only the entries made
here), and the goal templates (data/Databases/Goals/GoalTable.json).

Run it after tools/gen_backend_data.py, which keeps the entries made here."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
BACKEND = os.path.join(DATA, "backend")
TITLE = os.path.join(BACKEND, "TitleData")
CATALOG_VERSION = "Hearts_1.0"
ITEM_STORE = "ItemStore"

GH, PB, UN = "Consumable.GoldenHand", "Consumable.PointBlocker", "Consumable.Undo"
CONSUMABLE_NAMES = {GH: "Golden Hand", PB: "Points Blocker", UN: "Undo"}

# The catalog classes and drop tables this script owns.
OWNED_CLASSES = {"PrizeBox", "PrizeBoxReward", "ConsumablePack"}
OWNED_TABLE_PREFIX = "Drops."

# pack id, consumable, count, diamond price: the quick stores' bundles.
PACKS = [
    ("Consumable.Pack.GoldenHand", GH, 3, 30),
    ("Consumable.Pack.PointBlocker", PB, 3, 25),
    ("Consumable.Pack.Undo", UN, 5, 20),
]

# ---- goals ---------------------------------------------------------------------

# id, text with {0} for the target, conditions, weight, targets (Small, Medium, Large; None: no target)
GOALS = [
    ("G025", "Play {0} games", [{"$type": "GoalConditionPlayGame"}], 10, (2, 3, 5)),
    ("G003", "Let others take {0} hearts",
     [{"$type": "GoalConditionAvoidSuit", "suitID": "H"}], 8, (30, 90, 150)),
    ("G005", "Dodge the Queen of Spades {0} times",
     [{"$type": "GoalConditionAvoidCards", "cardIDs": ["QS"]}], 8, (6, 12, 18)),
    ("G001", "Win {0} tricks", [{"$type": "GoalConditionTakeTrick"}], 8, (10, 25, 50)),
    ("G002", "Let others win {0} tricks", [{"$type": "GoalConditionAvoidTrick"}], 6, (15, 35, 70)),
    ("G004", "Collect {0} clubs", [{"$type": "GoalConditionCollectSuit", "suitID": "C"}], 5,
     (8, 20, 40)),
    ("G006", "Take the Jack of Diamonds {0} times",
     [{"$type": "GoalConditionCollectCards", "cardIDs": ["JD"]}], 4, (2, 4, 8)),
    ("G007", "Play {0} tricks", [{"$type": "GoalConditionPlayTrick"}], 6, (30, 60, 120)),
    ("G008", "Play {0} rounds", [{"$type": "GoalConditionPlayRound"}], 8, (4, 8, 15)),
    ("G009", "Finish {0} rounds without points",
     [{"$type": "GoalConditionCollectZeroPointsInRound"}], 5, (2, 4, 8)),
    ("G010", "Win {0} games", [{"$type": "GoalConditionWinGame"}], 5, (1, 2, 4)),
    ("G011", "Win {0} games in a row", [{"$type": "GoalConditionWinInARow"}], 2, (None, 2, 3)),
    ("G012", "Finish first or second in {0} games",
     [{"$type": "GoalConditionPlaceAtLeastSecond"}], 5, (1, 3, 5)),
    ("G013", "Break hearts {0} times", [{"$type": "GoalConditionBreakHeart"}], 4, (2, 5, 10)),
    ("G014", "Shoot the moon {0} times", [{"$type": "GoalConditionShootTheMoon"}], 1,
     (None, None, 1)),
    ("G015", "Use Undo {0} times",
     [{"$type": "GoalConditionUsePowerUp", "powerupID": "Undo"}], 3, (1, 3, 5)),
    ("G016", "Use the Golden Hand {0} times",
     [{"$type": "GoalConditionUsePowerUp", "powerupID": "GoldenHand"}], 3, (1, 2, 4)),
    ("G017", "Win {0} tricks",
     [{"$type": "GoalConditionTakeTrick"}, {"$type": "GoalConditionAtRandomLocation"}], 4,
     (8, 20, 40)),
]


def goal_pool_tsv():
    rows = ["Goals\t\t\t\t\t\t",
            "Id\tDescription\tWeight\tNotes\tSmall\tMedium\tLarge",
            "\t\t\t\tsize 1\tsize 2\tsize 3",
            "\t\t\t\t\t\t"]
    for goal_id, text, _, weight, targets in GOALS:
        cells = ["-" if t is None else str(t) for t in targets]
        rows.append("\t".join([goal_id, text.format("N"), str(weight), ""] + cells))
    return "\r\n".join(rows)


def goals_data():
    return {
        "goalListData": {"Default": goal_pool_tsv()},
        "grandPrizeGoalVariants": {"Default": {"Target": 5, "Resets": False}},
        "dailyGoalSizesVariants": {"Default": {"Small": 1, "Medium": 2, "Large": 3}},
        "dailyGoalPrizeBoxVariants": {"Default": {"Small": "Rarity_01", "Medium": "Rarity_02",
                                                  "Large": "Rarity_03"}},
    }


def goal_table():
    return {"goals": [{"id": g, "goalText": text, "conditions": conds}
                      for g, text, conds, _, _ in GOALS]}


# ---- prize boxes -----------------------------------------------------------------


def catalog_item(item_id, item_class, name, description="", bundle=None, container=None):
    out = {"ItemId": item_id, "ItemClass": item_class, "DisplayName": name,
           "Description": description, "CustomData": ""}
    if bundle is not None:
        out["Bundle"] = bundle
    if container is not None:
        out["Container"] = container
    return out


def bundle(items=(), currencies=None):
    return {"BundledItems": list(items), "BundledVirtualCurrencies": currencies or {}}


def prize_boxes():
    rewards = {}

    def reward(reward_id, name, items=(), hc=0, px=0):
        if reward_id not in rewards:
            currencies = {}
            if hc:
                currencies["HC"] = hc
            if px:
                currencies["PX"] = px
            rewards[reward_id] = catalog_item(reward_id, "PrizeBoxReward", name,
                                              bundle=bundle(items, currencies))
        return reward_id

    def diamonds(n):
        return reward("Reward.Diamonds.{0}".format(n), "{0} Diamonds".format(n), hc=n)

    def xp(n):
        return reward("Reward.XP.{0}".format(n), "{0} XP".format(n), px=n)

    def uses(consumable_id, n, hc=0):
        short = consumable_id.split(".")[1]
        rid = "Reward.{0}.{1}".format(short, n) + (".Diamonds.{0}".format(hc) if hc else "")
        label = "{0} x{1}".format(CONSUMABLE_NAMES[consumable_id], n) + (
            " and {0} Diamonds".format(hc) if hc else "")
        return reward(rid, label, items=[consumable_id] * n, hc=hc)

    tiers = [
        [(diamonds(5), 30), (xp(25), 30), (uses(UN, 1), 25), (uses(PB, 1), 15)],
        [(diamonds(10), 30), (xp(50), 25), (uses(UN, 2), 20), (uses(PB, 1), 15),
         (uses(GH, 1), 10)],
        [(diamonds(20), 30), (xp(100), 20), (uses(UN, 2, 10), 20), (uses(PB, 2), 15),
         (uses(GH, 1), 15)],
        [(diamonds(40), 30), (xp(200), 20), (uses(UN, 3, 20), 20), (uses(PB, 3), 15),
         (uses(GH, 2), 15)],
        [(diamonds(80), 30), (xp(400), 20), (uses(UN, 5, 40), 20), (uses(PB, 5), 15),
         (uses(GH, 3, 40), 15)],
    ]
    items, tables, awarding = [], [], {}
    for rarity, nodes in enumerate(tiers, start=1):
        name = "Rarity_{0:02d}".format(rarity)
        table_id = OWNED_TABLE_PREFIX + name
        tables.append({"TableId": table_id, "Nodes": [
            {"ResultItemType": "ItemId", "ResultItem": rid, "Weight": w} for rid, w in nodes]})
        items.append(catalog_item("PrizeBox." + name, "PrizeBox", "Prize Box {0}".format(rarity),
                                  container={"ResultTableContents": [table_id]}))
        awarding[name] = {"defaultContainerItemId": "PrizeBox." + name,
                          "minimumClosedIdleTime": 0.5 + 0.5 * rarity}
    # The first box of each of the two lowest types always holds power-ups, so
    # that a new player meets them early.
    items.append(catalog_item("PrizeBox.Rarity_01.First", "PrizeBox", "Prize Box 1",
                              container={"ItemContents": [uses(UN, 2, 10)]}))
    items.append(catalog_item("PrizeBox.Rarity_02.First", "PrizeBox", "Prize Box 2",
                              container={"ItemContents": [uses(GH, 1)]}))
    awarding["Rarity_01"]["customDropsContainerIds"] = {"1": "PrizeBox.Rarity_01.First"}
    awarding["Rarity_02"]["customDropsContainerIds"] = {"1": "PrizeBox.Rarity_02.First"}
    items.extend(rewards[k] for k in sorted(rewards))
    return items, tables, {"awardingData": {"default": awarding}}


def packs():
    items, store = [], []
    for pack_id, consumable_id, count, price in PACKS:
        name = CONSUMABLE_NAMES[consumable_id]
        items.append(catalog_item(pack_id, "ConsumablePack", "{0} x{1}".format(name, count),
                                  "{0} uses of {1}.".format(count, name),
                                  bundle=bundle([consumable_id] * count)))
        store.append({"ItemId": pack_id, "VirtualCurrencyPrices": {"HC": price}})
    return items, store


# ---- the rest of the title data -----------------------------------------------------

DAILY_LOGIN = {"rewardData": {"default": ["Rarity_01", "Rarity_01", "Rarity_02", "Rarity_02",
                                          "Rarity_03", "Rarity_03", "Rarity_04"]}}

POWER_UP_UNLOCKS = {"PowerUpItemData": {"default": [
    {"ID": "Undo", "UnlockLevel": 2, "InitialCount": 3},
    {"ID": "GoldenHand", "UnlockLevel": 3, "InitialCount": 2},
    {"ID": "PointsBlocker", "UnlockLevel": 4, "InitialCount": 2},
]}}

# Power-ups have two icon sizes: the one threshold splits them.
ICON_THRESHOLDS = {"default": {"Diamonds": [10, 50, 100], "PowerUp": [3]}}

RANKS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]
HAND_TYPES = ["LowCards", "NoHearts", "NoSpadesHigh"]


def golden_hand_cell(hand_type, rank_index, suit):
    """YES for a card always dealt, else its weight; every type leaves at
    least 13 cards with a chance and marks at most 13 YES."""
    if hand_type == "LowCards":
        if rank_index < 2 and suit != "H":
            return "YES"
        return str(max(0, 7 - rank_index))
    if hand_type == "NoHearts":
        if suit == "H":
            return "0"
        if suit == "S" and rank_index >= 10:
            return "0"
        return "YES" if rank_index < 2 and suit != "S" else str(max(1, 8 - rank_index))
    # NoSpadesHigh
    if suit == "S" and rank_index >= 10:
        return "0"
    return "YES" if rank_index == 0 else str(max(1, 9 - rank_index))


def golden_hand():
    types = ["Row\tMinLevel\t" + "\t".join(HAND_TYPES),
             "1\t1\t60\t25\t15", "2\t10\t45\t30\t25", "3\t20\t34\t33\t33"]
    cards = ["CardID\t" + "\t".join(HAND_TYPES)]
    for suit in "CDHS":
        for i, rank in enumerate(RANKS):
            cards.append("\t".join([rank + suit] + [golden_hand_cell(t, i, suit)
                                                    for t in HAND_TYPES]))
    for column, name in enumerate(HAND_TYPES, start=1):
        cells = [row.split("\t")[column] for row in cards[1:]]
        yes = sum(c == "YES" for c in cells)
        eligible = sum(c == "YES" or int(c) > 0 for c in cells)
        assert yes <= 13 <= eligible, name
    return {"typeProbabilityTSV": "\r\n".join(types), "cardProbabilityTSV": "\r\n".join(cards)}


# ---- writing ----------------------------------------------------------------------------


def read(path):
    with open(path) as f:
        return json.load(f)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def is_owned(entry):
    return entry.get("ItemClass") in OWNED_CLASSES


def merge_catalog(items, tables):
    path = os.path.join(BACKEND, "Catalog.json")
    catalog = read(path)
    catalog["Catalog"] = [e for e in catalog["Catalog"] if not is_owned(e)] + items
    catalog["DropTables"] = [t for t in catalog.get("DropTables", [])
                             if not t["TableId"].startswith(OWNED_TABLE_PREFIX)] + tables
    write(path, catalog)


def merge_stores(item_store):
    path = os.path.join(BACKEND, "Stores.json")
    stores = read(path)
    stores["Stores"] = [s for s in stores["Stores"] if s["StoreId"] != ITEM_STORE] + [
        {"StoreId": ITEM_STORE, "CatalogVersion": CATALOG_VERSION, "Store": item_store}]
    write(path, stores)


def main():
    box_items, tables, awarding = prize_boxes()
    pack_items, item_store = packs()
    merge_catalog(box_items + pack_items, tables)
    merge_stores(item_store)
    write(os.path.join(TITLE, "GoalsData_1.0.json"), goals_data())
    write(os.path.join(TITLE, "PrizeBoxAwardingData.json"), awarding)
    write(os.path.join(TITLE, "DailyLoginRewardData.json"), DAILY_LOGIN)
    write(os.path.join(TITLE, "PowerUpUnlockData.json"), POWER_UP_UNLOCKS)
    write(os.path.join(TITLE, "GoldenHand.json"), golden_hand())
    app_meta_path = os.path.join(TITLE, "AppMeta_1.0.json")
    app_meta = read(app_meta_path)
    app_meta["IconThresholds"] = ICON_THRESHOLDS
    write(app_meta_path, app_meta)
    write(os.path.join(DATA, "Databases", "Goals", "GoalTable.json"), goal_table())


if __name__ == "__main__":
    main()
