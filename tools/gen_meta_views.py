#!/usr/bin/env python3
"""Writes the view templates and animator controllers of the daily goals,
login calendar and prize-box screens (data/Views). The five box views and the
seven calendar tiles differ only in a few values, so they are written from one
description each instead of being kept in step by hand.

Usage: tools/gen_meta_views.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Views")
FONT = "Fonts/DejaVuSans-Bold"
INK = "#3A2A10"
RARITIES = ["Rarity_01", "Rarity_02", "Rarity_03", "Rarity_04", "Rarity_05"]
BOX_ICONS = [{"prizeBoxType": r, "sprite": f"Textures/PrizeBoxes/box_{r}"} for r in RARITIES]
ITEM_ICONS = [{"iconID": name, "sprite": f"Textures/UI/{sprite}"} for name, sprite in [
    ("DiamondsSmall", "icon_diamond"), ("DiamondsMedium", "icon_diamond"),
    ("DiamondsLarge", "icon_diamond"), ("DiamondsPile", "icon_diamond"),
    ("GoldenHandSmall", "icon_golden_hand"), ("GoldenHandMedium", "icon_golden_hand"),
    ("PointsBlockerSmall", "icon_points_blocker"), ("PointsBlockerMedium", "icon_points_blocker"),
    ("UndoSmall", "icon_undo"), ("UndoMedium", "icon_undo"), ("XP", "icon_xp")]]


def audio(clip):
    return {"volume": 0.8, "delay": 0, "loop": False, "audioMixerGroup": "UIX",
            "audioClips": [clip]}


def ref(i):
    return {"$ref": i}


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    f = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        f["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": f}


def stretch():
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def node(name, comps, children=None, active=True, id=None):
    n = {"name": name, "components": comps}
    if id:
        n["id"] = id
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def image(sprite=None, id=None, raycast=False, color=None, **extra):
    f = {"raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    if color:
        f["color"] = color
    f.update(extra)
    c = {"type": "Image", "fields": f}
    if id:
        c["id"] = id
    return c


def text(value, size, id=None, color=INK, align="MiddleCenter"):
    c = {"type": "Text", "fields": {"text": value, "fontSize": size, "alignment": align,
                                    "color": color, "raycastTarget": False, "font": FONT}}
    if id:
        c["id"] = id
    return c


def button(name, id, label, pos, size, sprite="Textures/UI/button_primary", active=True,
           font_size=32):
    return node(name, [rect(pos, size), image(sprite, id=id + "Image", raycast=True),
                       {"type": "Button", "id": id,
                        "fields": {"targetGraphic": ref(id + "Image"), "pressedColor": "#B0B0B0FF"}}],
                [node(name + "Label", [stretch(), text(label, font_size, color="#FFFFFF")])],
                active=active)


def canvas(order):
    return {"type": "Canvas", "fields": {"sortingOrder": order, "scaleMode": "ScaleWithScreenSize",
                                         "referenceResolution": [720, 1280],
                                         "matchWidthOrHeight": 0.5}}


def animator(controller, id="animator"):
    return {"type": "Animator", "id": id, "fields": {"controller": f"Views/Controllers/{controller}"}}


# ---- controllers ------------------------------------------------------------------------
def key(t, v):
    return [t, v, 0, 0]


def track(path, prop, *keys):
    return {"path": path, "property": prop, "curve": [key(t, v) for t, v in keys]}


def scale(path, *keys):
    return [track(path, "localScale.x", *keys), track(path, "localScale.y", *keys)]


def state(name, length=None, tracks=None, events=None, loop=False):
    s = {"name": name}
    if length is not None:
        s["clip"] = {"length": length, "loop": loop, "tracks": tracks or []}
        if events:
            s["clip"]["events"] = [{"time": t, "function": f} for t, f in events]
    return s


def after(a, b):
    return {"from": a, "to": b, "hasExitTime": True, "exitTime": 1}


def on(trigger, to, frm="Any"):
    return {"from": frm, "to": to, "conditions": [{"parameter": trigger, "mode": "If"}]}


def controller(params, entry, states, transitions):
    return {"parameters": [{"name": p, "type": "Trigger"} for p in params], "entry": entry,
            "states": states, "transitions": transitions}


def move_in_out(path, out_cue, in_cue=None, out_sound=None):
    in_events = [(0, in_cue)] if in_cue else None
    out_events = ([(0, out_sound)] if out_sound else []) + [(0.2, out_cue)]
    return controller(
        ["MoveOut"], "MoveIn",
        [state("MoveIn", 0.25, scale(path, (0, 0.85), (0.25, 1)), in_events), state("Idle"),
         state("MoveOut", 0.2, scale(path, (0, 1), (0.2, 0.85)), out_events), state("Gone")],
        [after("MoveIn", "Idle"), on("MoveOut", "MoveOut"), after("MoveOut", "Gone")])


CONTROLLERS = {
    "DailyGoals": move_in_out("Panel", "OnExitAnimationFinished"),
    "DailyLogin": move_in_out("Panel", "OnMovedOut", "OnAnimationPlayIntroAudio",
                              "OnAnimationPlayOutroAudio"),
    # A box that can be collected wobbles; collecting gives it a pop.
    "GoalPrizeBox": controller(
        ["CanCollect", "Collect"], "Idle",
        [state("Idle", 0.05, [track("Icon", "localEulerAngles.z", (0, 0), (0.05, 0))] +
               scale("Icon", (0, 1), (0.05, 1))),
         state("CanCollect", 0.8, [track("Icon", "localEulerAngles.z", (0, 0), (0.2, 8), (0.6, -8),
                                         (0.8, 0))], loop=True),
         state("Collect", 0.3, scale("Icon", (0, 1), (0.15, 1.25), (0.3, 1)))],
        [on("CanCollect", "CanCollect"), on("Collect", "Collect"), after("Collect", "Idle")]),
    "DailyLoginDay": controller(
        ["AlreadyCollected", "Collect"], "Idle",
        # Every entry starts from the boxed pose: the clips below leave their
        # pictures switched, and the animator restores nothing by itself.
        [state("Idle", 0.05, [track("Done", "active", (0, 0), (0.05, 0)),
                              track("Today", "active", (0, 0), (0.05, 0)),
                              track("Box", "active", (0, 1), (0.05, 1))] +
               scale("Box", (0, 1), (0.05, 1))),
         state("AlreadyCollected", 0.05, [track("Done", "active", (0, 1), (0.05, 1)),
                                          track("Box", "active", (0, 0), (0.05, 0))]),
         state("Collect", 0.9,
               [track("Today", "active", (0, 1), (0.9, 1))] +
               scale("Box", (0, 1), (0.3, 1.3), (0.6, 0.9), (0.9, 1)),
               [(0.9, "OnCollectAnimationFinished")]),
         state("Today", 0.05, [track("Today", "active", (0, 1), (0.05, 1))])],
        [on("AlreadyCollected", "AlreadyCollected"), on("Collect", "Collect"),
         after("Collect", "Today")]),
    "PrizeBoxMachine": controller(
        ["Open", "Collect"], "Idle",
        [state("Idle", 0.05, scale("Collect", (0, 1), (0.05, 1))),
         state("Open", 0.3, scale("Collect", (0, 0.6), (0.3, 1))),
         state("Shown"),
         state("Collect", 0.3, scale("Collect", (0, 1), (0.3, 0.6)),
               [(0.3, "OnCollectAnimationFinished")]),
         state("Collected")],
        [on("Open", "Open"), after("Open", "Shown"), on("Collect", "Collect"),
         after("Collect", "Collected")]),
    "PrizeBox": controller(
        ["Open", "Collect"], "Closed",
        [state("Closed", 1.0, [track("Box/Closed", "localEulerAngles.z", (0, 0), (0.25, 4),
                                     (0.75, -4), (1.0, 0)),
                               track("Box/Closed", "active", (0, 1), (1.0, 1)),
                               track("Box/Opened", "active", (0, 0), (1.0, 0))] +
               scale("Box", (0, 1), (1.0, 1)) + scale("Reward", (0, 1), (1.0, 1)), loop=True),
         state("Open", 0.4, [track("Box/Closed", "active", (0, 0), (0.4, 0)),
                             track("Box/Opened", "active", (0, 1), (0.4, 1))] +
               scale("Reward", (0, 0.2), (0.4, 1))),
         state("Opened"),
         state("Collect", 0.3, scale("Reward", (0, 1), (0.3, 0.2)) + scale("Box", (0, 1), (0.3, 0.8))),
         state("Collected")],
        [on("Open", "Open"), after("Open", "Opened"), on("Collect", "Collect"),
         after("Collect", "Collected")]),
}


# ---- daily goals ------------------------------------------------------------------------
def goal_row(i, y):
    g = f"goal{i}"
    desc = lambda pid: node("Description", [rect((0, 42), (430, 84)), text("", 26, id=pid)])
    return node(f"Goal{i + 1}", [rect((0, y), (660, 200)), image("Textures/UI/goal_panel"),
                                 {"type": "UIGoal", "id": g, "fields": {
                                     "stateInProgress": ref(g + "InProgress"),
                                     "stateAchieved": ref(g + "Achieved"),
                                     "stateGetNewGoal": ref(g + "GetNewGoal"),
                                     "stateCollected": ref(g + "Collected"),
                                     "progressBar": ref(g + "Fill"),
                                     "progressText": ref(g + "ProgressText"),
                                     "inProgressDescriptionText": ref(g + "DescIn"),
                                     "achievedDescriptionText": ref(g + "DescDone"),
                                     "collectButton": ref(g + "Collect"),
                                     "getNewGoalButton": ref(g + "NewGoal"),
                                     "prizeBox": ref(g + "Box"),
                                     "prizeBoxIcon": ref(g + "BoxIcon"),
                                     "prizeBoxAnimator": ref(g + "BoxAnimator"),
                                     "prizeBoxIconsData": BOX_ICONS}}], [
        node("PrizeBox", [rect((-238, 0), (140, 140)), animator("GoalPrizeBox", g + "BoxAnimator")],
             [node("Icon", [rect((0, 0), (140, 140)), image(id=g + "BoxIcon", preserveAspect=True)])],
             id=g + "Box"),
        node("InProgress", [rect((72, 0), (440, 180))], [
            desc(g + "DescIn"),
            node("Bar", [rect((0, -42), (420, 44)), image("Textures/UI/progress_bar_bg")], [
                node("Fill", [stretch(), image("Textures/UI/progress_bar_fill", id=g + "Fill",
                                               type="Filled", fillMethod="Horizontal",
                                               fillAmount=0.025)]),
                node("ProgressText", [stretch(), text("0/0", 26, id=g + "ProgressText",
                                                      color="#FFFFFF")])])], id=g + "InProgress"),
        node("Achieved", [rect((72, 0), (440, 180))], [
            desc(g + "DescDone"),
            button("CollectButton", g + "Collect", "COLLECT", (0, -42), (260, 72))],
             active=False, id=g + "Achieved"),
        node("GetNewGoal", [rect((72, 0), (440, 180))], [
            node("Offer", [rect((0, 42), (430, 84)), text("Watch a video for a new goal", 26)]),
            button("NewGoalButton", g + "NewGoal", "NEW GOAL", (0, -42), (300, 72),
                   "Textures/UI/button_secondary")], active=False, id=g + "GetNewGoal"),
        node("Collected", [rect((72, 0), (440, 180))], [
            node("Done", [rect((0, 20), (430, 60)), text("Collected!", 34, color="#2E8B3A")]),
            node("Next", [rect((0, -36), (430, 50)), text("New goals at midnight", 24)])],
             active=False, id=g + "Collected"),
    ])


def grand_prize_row(y):
    stars = [node(f"Star{i + 1}", [rect((-160 + 80 * i, 0), (68, 68)),
                                   image("Textures/UI/icon_star_empty", id=f"star{i}")])
             for i in range(5)]
    return node("GrandPrize", [rect((0, y), (660, 230)), image("Textures/UI/goal_panel"),
                               {"type": "UIGrandPrizeGoal", "id": "grandPrize", "fields": {
                                   "stars": [ref(f"star{i}") for i in range(5)],
                                   "starEmptySprite": "Textures/UI/icon_star_empty",
                                   "starFullSprite": "Textures/UI/icon_star",
                                   "descriptionText": ref("grandDesc"),
                                   "collectButton": ref("grandCollect"),
                                   "collectedButton": ref("grandCollected"),
                                   "progressContainer": ref("grandProgress"),
                                   "prizeBoxAnimator": ref("grandBoxAnimator")}}], [
        node("Heading", [rect((72, 78), (440, 44)), text("GRAND PRIZE", 30, color="#C8102E")]),
        node("PrizeBox", [rect((-238, 0), (150, 150)), animator("GoalPrizeBox", "grandBoxAnimator")],
             [node("Icon", [rect((0, 0), (150, 150)), image("Textures/UI/icon_grand_prize")])]),
        node("Description", [rect((72, 28), (440, 56)), text("", 26, id="grandDesc")]),
        node("Progress", [rect((72, -52), (440, 80))], stars, id="grandProgress"),
        button("CollectButton", "grandCollect", "COLLECT", (72, -52), (260, 72), active=False),
        node("Collected", [rect((72, -52), (260, 72)), image("Textures/UI/button_secondary",
                                                          color=[0.7, 0.7, 0.7, 1])],
             [node("Label", [stretch(), text("COLLECTED", 30, color="#FFFFFF")])],
             active=False, id="grandCollected"),
    ])


def daily_goals_view():
    return {"name": "DailyGoalsStateView", "components": [
        canvas(15), animator("DailyGoals"),
        {"type": "DailyGoalsStateView", "fields": {
            "dailyGoals": [ref(f"goal{i}") for i in range(3)], "grandPrizeGoal": ref("grandPrize"),
            "timerText": ref("timer"), "animator": ref("animator"), "exitButton": ref("exit")}}],
        "children": [
            node("Shade", [stretch(), image(color=[0.05, 0.07, 0.16, 0.88], raycast=True)]),
            node("Panel", [stretch()], [
                node("Title", [rect((0, -110), (640, 80), (0.5, 1)),
                               text("DAILY GOALS", 56, color="#FFFFFF")]),
                node("TimerLabel", [rect((-95, -180), (300, 50), (0.5, 1)),
                                    text("New goals in", 30, color="#FFEB04", align="MiddleRight")]),
                node("Timer", [rect((160, -180), (180, 50), (0.5, 1)),
                               text("00:00:00", 32, id="timer", color="#FFFFFF",
                                    align="MiddleLeft")]),
                goal_row(0, 330), goal_row(1, 115), goal_row(2, -100), grand_prize_row(-335),
                button("Exit", "exit", "CLOSE", (0, 95), (300, 96), "Textures/UI/button_secondary",
                       font_size=36) | {"components": [
                           rect((0, 95), (300, 96), (0.5, 0)),
                           image("Textures/UI/button_secondary", id="exitImage", raycast=True),
                           {"type": "Button", "id": "exit",
                            "fields": {"targetGraphic": ref("exitImage"),
                                       "pressedColor": "#B0B0B0FF"}}]},
            ])]}


# ---- login calendar ---------------------------------------------------------------------
def day_tile(i):
    col, row = (i % 4, 0) if i < 4 else (i - 4, 1)
    x = -255 + 170 * col if row == 0 else -170 + 170 * col
    y = 150 if row == 0 else -70
    d = f"day{i}"
    return node(f"Day{i + 1}", [rect((x, y), (156, 188)), animator("DailyLoginDay", d + "Animator"),
                                {"type": "DailyLoginDayView", "id": d, "fields": {
                                    "animator": ref(d + "Animator"),
                                    "prizeBoxIcon": ref(d + "Icon")}}], [
        node("Bg", [stretch(), image("Textures/UI/calendar_tile")]),
        node("Today", [stretch(), image("Textures/UI/calendar_tile_today")], active=False),
        node("Done", [stretch(), image("Textures/UI/calendar_tile_done")], active=False),
        node("Box", [rect((0, -20), (110, 110))], [
            node("Icon", [stretch(), image(id=d + "Icon", preserveAspect=True)])]),
        node("Label", [rect((0, 72), (150, 36)), text(f"DAY {i + 1}", 24, color="#FFFFFF")]),
    ])


def daily_login_view():
    return {"name": "DailyLoginMenuStateView", "components": [
        canvas(16), animator("DailyLogin"),
        {"type": "DailyLoginMenuStateView", "fields": {
            "animator": ref("animator"), "cancelButton": ref("cancel"),
            "dayViews": [ref(f"day{i}") for i in range(7)], "prizeBoxIcons": BOX_ICONS,
            "cancelButtonClickedAudio": audio("ui_popup_close"),
            "introAudio": audio("ui_popup_open"), "outroAudio": audio("ui_popup_close")}}],
        "children": [
            node("Shade", [stretch(), image(color=[0, 0, 0, 0.6], raycast=True)]),
            node("Panel", [rect((0, 0), (700, 860)), image("Textures/UI/panel_popup")], [
                node("Title", [rect((0, -75), (620, 80), (0.5, 1)), text("DAILY REWARDS", 48)]),
                node("Subtitle", [rect((0, -135), (620, 44), (0.5, 1)),
                                  text("A prize box for every day you play", 26)]),
                *[day_tile(i) for i in range(7)],
                node("Cancel", [rect((0, 90), (300, 96), (0.5, 0)),
                                image("Textures/UI/button_secondary", id="cancelImage", raycast=True),
                                {"type": "Button", "id": "cancel",
                                 "fields": {"targetGraphic": ref("cancelImage"),
                                            "pressedColor": "#B0B0B0FF"}}],
                     [node("Label", [stretch(), text("CLOSE", 36, color="#FFFFFF")])]),
            ])]}


# ---- prize boxes ------------------------------------------------------------------------
def prize_box_machine_view():
    return {"name": "PrizeBoxStateMachineView", "components": [
        canvas(45), animator("PrizeBoxMachine"),
        {"type": "PrizeBoxStateMachineView", "fields": {
            "animator": ref("animator"), "collectButton": ref("collect"),
            "collectButtonClickedAudio": audio("ui_click")}}],
        "children": [
            node("Shade", [stretch(), image(color=[0.03, 0.04, 0.12, 0.96], raycast=True)]),
            node("Title", [rect((0, -160), (640, 90), (0.5, 1)),
                           text("PRIZE BOX", 60, color="#FFEB04")]),
            node("Collect", [rect((0, 170), (340, 110), (0.5, 0)),
                             image("Textures/UI/button_primary", id="collectImage", raycast=True),
                             {"type": "Button", "id": "collect",
                              "fields": {"targetGraphic": ref("collectImage"),
                                         "pressedColor": "#B0B0B0FF"}}],
                 [node("Label", [stretch(), text("COLLECT", 40, color="#FFFFFF")])], active=False),
        ]}


def prize_box_view(n):
    r = RARITIES[n]
    name = f"PrizeBoxRarity0{n + 1}StateView"
    return name, {"name": name, "components": [
        canvas(46), animator("PrizeBox"),
        {"type": "PrizeBoxStateView", "fields": {
            "animator": ref("animator"), "rewardImage": ref("rewardIcon"),
            "rewardAmountText": ref("rewardAmount"), "icons": ITEM_ICONS}}],
        "children": [
            node("Box", [rect((0, -90), (420, 420))], [
                node("Closed", [stretch(), image(f"Textures/PrizeBoxes/box_{r}", preserveAspect=True)]),
                node("Opened", [stretch(), image(f"Textures/PrizeBoxes/open_box_{r}",
                                                 preserveAspect=True)], active=False)]),
            node("Reward", [rect((0, 250), (300, 330))], [
                node("Icon", [rect((0, 50), (220, 220)), image(id="rewardIcon", preserveAspect=True)],
                     active=False),
                node("Amount", [rect((0, -110), (300, 80)),
                                text("", 60, id="rewardAmount", color="#FFFFFF")])]),
        ]}


def write(rel, data):
    path = os.path.join(ROOT, rel + ".json")
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def main():
    for name, data in CONTROLLERS.items():
        write("Controllers/" + name, data)
    write("DailyGoalsStateView", daily_goals_view())
    write("DailyLoginMenuStateView", daily_login_view())
    write("PrizeBoxStateMachineView", prize_box_machine_view())
    for n in range(5):
        name, data = prize_box_view(n)
        write(name, data)
    print("meta views written")


if __name__ == "__main__":
    main()
