#!/usr/bin/python3
"""Writes the view templates of the developer menu's meta and services
screens into data/Views: ads, back end, souvenirs, goals, prize boxes,
stores and popups.

Each screen is one flat panel above the menu's strip of buttons, with its
controls in rows: a row splits its width
evenly among its controls. Every control gets the id its view's field names,
so the view binds it by reference. Rerunning writes the same files.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
OUT = os.path.join(ROOT, "data", "Views")

FONT = "Fonts/DejaVuSans-Bold"
PANEL_WIDTH = 700
PANEL_HEIGHT = 1000
# The menu's strip of screen buttons takes the bottom 260 pixels.
PANEL_BOTTOM = 270
ROW_HEIGHT = 64
ROW_GAP = 12
SIDE = 20
TITLE_HEIGHT = 60
# Over the lobby and the table, under the popups, stores and prize boxes
# that these screens open, so what a button opens shows over its screen.
SORTING_ORDER = 32
# The back-end screen opens nothing over itself, and its skip-tutorial button
# must also reach over the tutorial's intro popup at the table.
SORTING_ORDERS = {"DebugBackendStateView": 57}

BUTTON = "#2E6DB4"
TOGGLE = "#35506E"
FIELD = "#1B2836"
TEXT = "#FFFFFF"
MUTED = "#C8D2DC"


def rect(anchor_min, anchor_max, pivot, position, size):
    return {"type": "RectTransform",
            "fields": {"anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
                       "anchoredPosition": position, "sizeDelta": size}}


def stretch(inset=0):
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-2 * inset, 0])


def label(name, text, size=22, align="MiddleCenter", color=TEXT, ident=None, inset=10):
    comp = {"type": "Text",
            "fields": {"text": text, "fontSize": size, "alignment": align, "color": color,
                       "raycastTarget": False, "font": FONT}}
    if ident:
        comp["id"] = ident
    return {"name": name, "components": [stretch(inset), comp]}


def place(x, y, w, h):
    # From the panel's top-left corner, in reference pixels.
    return rect([0, 1], [0, 1], [0, 1], [x, -y], [w, h])


def button(ident, text, x, y, w, h):
    return {"name": ident,
            "components": [place(x, y, w, h),
                           {"type": "Image", "id": ident + "Image", "fields": {"color": BUTTON}},
                           {"type": "Button", "id": ident,
                            "fields": {"targetGraphic": {"$ref": ident + "Image"},
                                       "pressedColor": "#B0B0B0FF",
                                       "disabledColor": "#808080A0"}}],
            "children": [label("Label", text)]}


def toggle(ident, text, x, y, w, h):
    box = h - 20
    return {"name": ident,
            "components": [place(x, y, w, h),
                           {"type": "Image", "id": ident + "Image", "fields": {"color": TOGGLE}},
                           {"type": "Toggle", "id": ident,
                            "fields": {"targetGraphic": {"$ref": ident + "Image"},
                                       "graphic": {"$ref": ident + "Check"},
                                       "pressedColor": "#B0B0B0FF"}}],
            "children": [
                {"name": "Box",
                 "components": [rect([0, 0.5], [0, 0.5], [0, 0.5], [10, 0], [box, box]),
                                {"type": "Image", "fields": {"color": FIELD,
                                                             "raycastTarget": False}}],
                 "children": [
                     {"name": "Check",
                      "components": [stretch(), {"type": "Image", "id": ident + "Check",
                                                 "fields": {"sprite": "Textures/UI/icon_star",
                                                            "raycastTarget": False}}]}]},
                {"name": "Label",
                 "components": [rect([0, 0], [1, 1], [0, 0.5], [box + 20, 0],
                                     [-(box + 30), 0]),
                                {"type": "Text",
                                 "fields": {"text": text, "fontSize": 22,
                                            "alignment": "MiddleLeft", "color": TEXT,
                                            "raycastTarget": False, "font": FONT}}]}]}


def dropdown(ident, text, x, y, w, h, options=None):
    fields = {"targetGraphic": {"$ref": ident + "Image"}, "captionText": {"$ref": ident + "Caption"},
              "itemHeight": 44, "pressedColor": "#B0B0B0FF", "disabledColor": "#808080A0"}
    if options is not None:
        fields["options"] = options
    return {"name": ident,
            "components": [place(x, y, w, h),
                           {"type": "Image", "id": ident + "Image", "fields": {"color": FIELD}},
                           {"type": "Dropdown", "id": ident, "fields": fields}],
            "children": [label("Caption", text, size=20, align="MiddleLeft", ident=ident + "Caption",
                               inset=14)]}


def text_field(ident, text, x, y, w, h, size=20, align="MiddleLeft"):
    node = label(ident, text, size=size, align=align, color=MUTED, ident=ident, inset=0)
    node["components"][0] = place(x, y, w, h)
    return node


def slider(ident, x, y, w, h, lo, hi, value):
    return {"name": ident,
            "components": [place(x, y, w, h),
                           {"type": "Image", "id": ident + "Image", "fields": {"color": FIELD}},
                           {"type": "Slider", "id": ident,
                            "fields": {"targetGraphic": {"$ref": ident + "Image"},
                                       "minValue": lo, "maxValue": hi, "wholeNumbers": True,
                                       "value": value, "fillRect": {"$ref": ident + "Fill"},
                                       "handleRect": {"$ref": ident + "Handle"}}}],
            "children": [
                {"name": "Fill", "id": ident + "Fill",
                 "components": [rect([0, 0], [0, 1], [0, 0.5], [0, 0], [0, 0]),
                                {"type": "Image", "fields": {"color": BUTTON,
                                                             "raycastTarget": False}}]},
                {"name": "Handle", "id": ident + "Handle",
                 "components": [rect([0, 0], [0, 1], [0.5, 0.5], [0, 0], [28, 0]),
                                {"type": "Image", "fields": {"color": TEXT,
                                                             "raycastTarget": False}}]}]}


def screen(view, title, rows, fields=None):
    """rows: lists of (kind, ident, text, extra) tuples, top to bottom."""
    children = [label("Title", title, size=30, align="MiddleCenter", inset=0)]
    children[0]["components"][0] = place(0, 0, PANEL_WIDTH, TITLE_HEIGHT)
    refs = dict(fields or {})
    y = TITLE_HEIGHT + ROW_GAP
    for row in rows:
        height = ROW_HEIGHT
        for control in row:
            if len(control) > 3 and isinstance(control[3], dict) and "height" in control[3]:
                height = control[3]["height"]
        inner = PANEL_WIDTH - 2 * SIDE
        width = (inner - ROW_GAP * (len(row) - 1)) / len(row)
        for i, control in enumerate(row):
            kind, ident, text = control[0], control[1], control[2]
            extra = control[3] if len(control) > 3 else {}
            x = SIDE + i * (width + ROW_GAP)
            if kind == "button":
                children.append(button(ident, text, x, y, width, height))
            elif kind == "toggle":
                children.append(toggle(ident, text, x, y, width, height))
            elif kind == "dropdown":
                children.append(dropdown(ident, text, x, y, width, height, extra.get("options")))
            elif kind == "text":
                children.append(text_field(ident, text, x, y, width, height,
                                           size=extra.get("size", 20),
                                           align=extra.get("align", "MiddleLeft")))
            elif kind == "slider":
                children.append(slider(ident, x, y, width, height, extra["min"], extra["max"],
                                       extra["value"]))
            if not extra.get("unbound"):
                refs.setdefault(ident, {"$ref": ident})
        y += height + ROW_GAP
    assert y <= PANEL_HEIGHT, (view, y)
    return {"name": view,
            "components": [
                {"type": "Canvas",
                 "fields": {"sortingOrder": SORTING_ORDERS.get(view, SORTING_ORDER),
                            "scaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5}},
                {"type": view, "fields": refs}],
            "children": [
                {"name": "Panel",
                 "components": [rect([0.5, 0], [0.5, 0], [0.5, 0], [0, PANEL_BOTTOM],
                                     [PANEL_WIDTH, PANEL_HEIGHT]),
                                {"type": "Image", "fields": {"color": [0.09, 0.12, 0.16, 0.97]}}],
                 "children": children}]}


SCREENS = {
    "DebugAdStateView": ("ADS", [
        [("toggle", "forceAdsOnToggle", "Force ads on"), ("toggle", "forceAdsOffToggle", "Force ads off")],
        [("button", "refreshButton", "Refresh")],
        [("button", "loadInterstitialButton", "Load interstitial"),
         ("button", "showInterstitialButton", "Show interstitial")],
        [("dropdown", "rewardedVideoLocationDropdown", "")],
        [("button", "showRewardedVideoButton", "Show rewarded video")],
    ]),
    "DebugBackendStateView": ("BACK END", [
        [("text", "userPlayfabIDText", "")],
        [("text", "userCustomIDText", "")],
        [("text", "aiDifficultyLabel", "AI difficulty", {"unbound": True}),
         ("text", "userAIDifficultyText", "", {"align": "MiddleCenter", "size": 24}),
         ("dropdown", "userAIDifficultyDropdown", "")],
        [("button", "refreshBackendDataButton", "Refresh"),
         ("toggle", "unlockParisToggle", "Local only")],
        [("button", "fakeGainXPButton", "Fake XP gain"), ("button", "fakeLevelUpButton", "Fake level-up")],
        [("button", "realLevelUpButton", "Real level-up"),
         ("button", "deleteAccountButton", "Delete account")],
        [("button", "unlockParisButton", "Unlock Paris"),
         ("button", "unlockNextLocation", "Unlock next location")],
        [("button", "grantPointsBlockerButton", "Grant Points Blocker"),
         ("button", "grantGoldenHandsButton", "Grant Golden Hands")],
        [("button", "grantUndosButton", "Grant Undos"), ("button", "skipTutorialButton", "Skip tutorial")],
        [("button", "newLoginRewardButton", "New login reward")],
    ]),
    "DebugSouvenirsStateView": ("SOUVENIRS", [
        [("button", "resetLocationButton", "Reset location"),
         ("button", "levelUpLocationButton", "Level up location")],
        [("button", "showMeTheDiamondsButton", "+1000 diamonds"),
         ("button", "clearDiamondsButton", "Clear diamonds")],
        [("button", "grant1111pointsButton", "Trick 1-1-1-1"),
         ("button", "grant13111pointsButton", "Trick 13-1-1-1")],
        [("button", "levelupPlayerButton", "Level up player"),
         ("button", "unlockAllSouvenirsButton", "Unlock all souvenirs")],
    ]),
    "DebugGoalsStateView": ("GOALS", [
        [("dropdown", "goalsDropdown", "")],
        [("text", "goalSizeLabel", "Size", {"unbound": True}),
         ("slider", "goalSizeSlider", "", {"min": 1, "max": 3, "value": 1}),
         ("text", "goalSizeText", "1", {"align": "MiddleCenter", "size": 26})],
        [("button", "addButton", "Add"), ("button", "generateButton", "Generate")],
        [("text", "toCreateGoal1", "", {"unbound": True})],
        [("text", "toCreateGoal2", "", {"unbound": True})],
        [("text", "toCreateGoal3", "", {"unbound": True})],
        [("dropdown", "currentGoalsDropdown", "",
          {"options": ["Daily goal 1", "Daily goal 2", "Daily goal 3", "Grand prize goal"]}),
         ("button", "completeGoalButton", "Complete")],
        [("button", "getRandomGoalsButton", "Random goals"),
         ("button", "resetGrandPrizeGoalButton", "Reset grand prize")],
        [("text", "logMsgText", "", {"align": "MiddleCenter"})],
    ], {"goalTable": "Databases/Goals/GoalTable",
        "toCreateGoalList": [{"$ref": "toCreateGoal1"}, {"$ref": "toCreateGoal2"},
                             {"$ref": "toCreateGoal3"}]}),
    "DebugPrizeBoxStateView": ("PRIZE BOXES", [
        [("dropdown", "openPrizeBoxDropdown", "")],
        [("button", "openPrizeBoxButton", "Open"), ("button", "fakeOpenPrizeBoxButton", "Fake open")],
        [("button", "getXPRewardButton", "XP"), ("button", "getUndoRewardButton", "Undo"),
         ("button", "getUndoBundleRewardButton", "Undo bundle")],
        [("button", "getSmallDiamondsRewardButton", "Diamonds S"),
         ("button", "getMediumDiamondsRewardButton", "Diamonds M")],
        [("button", "getLargeDiamondsRewardButton", "Diamonds L"),
         ("button", "getPileDiamondsRewardButton", "Diamond pile")],
    ]),
    "DebugIAPStateView": ("STORES", [
        [("button", "openGoldenHandStoreButton", "Golden Hand store")],
        [("button", "openPointsBlockerStoreButton", "Points Blocker store")],
        [("button", "openUndoStoreButton", "Undo store")],
    ]),
    "DebugPopupStateView": ("POPUPS", [
        [("button", "loadingButton", "Spinner"), ("button", "failButton", "Retrying")],
        [("button", "rateUsButton", "Rate us")],
        [("button", "unlockGoldenHandButton", "Unlock Golden Hand"),
         ("button", "unlockPointsBlockerButton", "Unlock Points Blocker")],
    ]),
}


def main():
    for view, spec in SCREENS.items():
        title, rows = spec[0], spec[1]
        fields = spec[2] if len(spec) > 2 else None
        tree = screen(view, title, rows, fields)
        with open(os.path.join(OUT, view + ".json"), "w") as f:
            json.dump(tree, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
