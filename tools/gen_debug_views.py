#!/usr/bin/env python3
"""Writes the developer menu's view templates into data/Views/.

Plain panels, buttons, labels, toggles, sliders and dropdowns on the
720x1280 portrait reference; run it again after changing a layout here.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
VIEWS = os.path.join(ROOT, "data", "Views")
FONT = "Fonts/DejaVuSans"
BOLD = "Fonts/DejaVuSans-Bold"
SORTING_ORDER = 90  # over every screen and popup, under the loading screen


def rect(pos, size, anchor=(0.5, 1.0), pivot=None):
    fields = {"anchorMin": list(anchor), "anchorMax": list(anchor),
              "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot is not None:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


def stretch():
    return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}}


def text_component(value, size=26, color="#FFFFFF", align="MiddleCenter", bold=False, cid=None):
    c = {"type": "Text", "fields": {"text": value, "fontSize": size, "alignment": align,
                                    "color": color, "raycastTarget": False,
                                    "font": BOLD if bold else FONT}}
    if cid:
        c["id"] = cid
    return c


def label(name, value, pos, size, cid=None, font_size=26, align="MiddleCenter", bold=False,
          color="#FFFFFF", wrap=False):
    t = text_component(value, font_size, color, align, bold, cid)
    if wrap:
        t["fields"]["wrap"] = True
    return {"name": name, "components": [rect(pos, size), t]}


def button(name, caption, pos, size, bid, font_size=26, color="#3C5A8C"):
    return {"name": name, "components": [
        rect(pos, size),
        {"type": "Image", "id": bid + "Image", "fields": {"color": color}},
        {"type": "Button", "id": bid, "fields": {"targetGraphic": {"$ref": bid + "Image"},
                                                 "pressedColor": "#B0B0B0FF",
                                                 "disabledColor": "#606060FF"}}],
        "children": [{"name": "Caption", "components": [stretch(), text_component(caption, font_size)]}]}


def toggle(name, caption, pos, tid, width=320):
    return {"name": name, "components": [
        rect(pos, (width, 56)),
        {"type": "Image", "id": tid + "Back", "fields": {"color": "#00000000"}},
        {"type": "Toggle", "id": tid, "fields": {"targetGraphic": {"$ref": tid + "Back"},
                                                 "graphic": {"$ref": tid + "Check"}}}],
        "children": [
            {"name": "Box", "components": [rect((28, 0), (44, 44), anchor=(0, 0.5)),
                                           {"type": "Image", "fields": {"color": "#DDDDDD"}}],
             "children": [{"name": "Check", "components": [
                 rect((0, 0), (30, 30), anchor=(0.5, 0.5)),
                 {"type": "Image", "id": tid + "Check", "fields": {"color": "#2E8B57"}}]}]},
            {"name": "Label", "components": [rect((60, 0), (width - 70, 56), anchor=(0, 0.5),
                                                  pivot=(0, 0.5)),
                                             text_component(caption, 24, align="MiddleLeft")]}]}


def slider(name, caption, pos, sid, value_id):
    return {"name": name, "components": [
        rect(pos, (660, 70)),
        {"type": "DebugSliderValue", "fields": {"slider": ref(sid), "text": ref(value_id)}}],
        "children": [
        {"name": "Label", "components": [rect((0, 0), (250, 70), anchor=(0, 0.5), pivot=(0, 0.5)),
                                         text_component(caption, 22, align="MiddleLeft")]},
        {"name": "Track", "components": [
            rect((260, 0), (300, 40), anchor=(0, 0.5), pivot=(0, 0.5)),
            {"type": "Image", "id": sid + "Track", "fields": {"color": "#444444"}},
            {"type": "Slider", "id": sid, "fields": {
                "targetGraphic": {"$ref": sid + "Track"}, "fillRect": {"$ref": sid + "Fill"},
                "minValue": 0, "maxValue": 1}}],
         "children": [{"name": "Fill", "components": [
             {"type": "RectTransform", "id": sid + "Fill",
              "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 1],
                         "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}},
             {"type": "Image", "fields": {"color": "#5C8FD6", "raycastTarget": False}}]}]},
        {"name": "Value", "components": [rect((-45, 0), (90, 70), anchor=(1, 0.5)),
                                         text_component("0.00", 22, cid=value_id)]}]}


def dropdown(name, pos, size, did, options=None):
    fields = {"captionText": {"$ref": did + "Caption"}, "template": {"$ref": did + "List"},
              "itemHeight": 56}
    if options is not None:
        fields["options"] = options
    return {"name": name, "components": [
        rect(pos, size),
        {"type": "Image", "id": did + "Back", "fields": {"color": "#2A2A2A"}},
        dict({"type": "Dropdown", "id": did}, fields=dict(fields, targetGraphic={"$ref": did + "Back"}))],
        "children": [
            {"name": "Caption", "components": [stretch(), text_component("", 22, cid=did + "Caption")]},
            {"name": "Template", "active": False, "components": [
                {"type": "RectTransform", "id": did + "List",
                 "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1],
                            "anchoredPosition": [0, 0], "sizeDelta": [0, 200]}},
                {"type": "Image", "fields": {"color": "#1E1E1EF0"}}]}]}


def view(name, view_type, fields, children, title):
    root = {"name": name, "components": [
        {"type": "Canvas", "fields": {"sortingOrder": SORTING_ORDER, "scaleMode": "ScaleWithScreenSize",
                                      "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5}},
        {"type": view_type, "fields": fields}],
        "children": [
            {"name": "Panel", "components": [stretch(), {"type": "Image", "fields": {"color": "#101820E6"}}]},
            label("Title", title, (0, -50), (680, 70), font_size=36, bold=True)] + children}
    return root


def ref(i):
    return {"$ref": i}


MENU_BUTTONS = [
    ("gameButton", "Game"), ("backendButton", "Back end"), ("adButton", "Ads"),
    ("popupButton", "Popups"), ("prizeBoxButton", "Prize boxes"), ("commandsButton", "Commands"),
    ("cardAnimationsButton", "Card animations"), ("souvenirsButton", "Souvenirs"),
    ("aiButton", "AI tree"), ("iapButton", "Stores"), ("goalsButton", "Goals"),
]


def menu_view():
    # The menu is a strip along the bottom of the screen, so a screen shown
    # above it stays in view; two rows of buttons and a close button.
    children = []
    fields = {}
    for i, (field, caption) in enumerate(MENU_BUTTONS):
        col, row = i % 4, i // 4
        children.append(button(field[0].upper() + field[1:], caption,
                               (-264 + col * 176, 40 + (2 - row) * 76), (168, 64), field, 22))
        fields[field] = ref(field)
    children.append(button("CloseButton", "Close", (264, 40), (168, 64), "closeButton", 22,
                           color="#8C3C3C"))
    fields["closeButton"] = ref("closeButton")
    for c in children:
        c["components"][0]["fields"]["anchorMin"] = [0.5, 0]
        c["components"][0]["fields"]["anchorMax"] = [0.5, 0]
    root = {"name": "DebugStateView", "components": [
        {"type": "Canvas", "fields": {"sortingOrder": SORTING_ORDER + 1, "scaleMode": "ScaleWithScreenSize",
                                      "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5}},
        {"type": "DebugStateMachineView", "fields": fields}],
        "children": [
            {"name": "Strip", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0],
                                                     "pivot": [0.5, 0], "anchoredPosition": [0, 0],
                                                     "sizeDelta": [0, 260]}},
                {"type": "Image", "fields": {"color": "#000000D0"}}]}] + children}
    return root


def screen_view(name, view_type, fields, children, title):
    # A screen fills the space above the menu's strip.
    return {"name": name, "components": [
        {"type": "Canvas", "fields": {"sortingOrder": SORTING_ORDER, "scaleMode": "ScaleWithScreenSize",
                                      "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5}},
        {"type": view_type, "fields": fields}],
        "children": [
            {"name": "Panel", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                     "anchoredPosition": [0, 130],
                                                     "sizeDelta": [0, -260]}},
                {"type": "Image", "fields": {"color": "#101820E0"}}]},
            label("Title", title, (0, -45), (680, 60), font_size=34, bold=True)] + children}


def load_game_view():
    fields = {"debugDropdown": ref("debugDropdown"), "launchButton": ref("launchButton"),
              "launchTutorialButton": ref("launchTutorialButton"),
              "launchAutoButton": ref("launchAutoButton"), "deleteButton": ref("deleteButton"),
              "disabledText": ref("disabledText"),
              "gameOneHeartsData": "Databases/GameSetups/TutorialOne",
              "autoGameHeartsData": "Databases/GameSetups/Auto"}
    children = [
        label("LogsLabel", "Logged games", (0, -120), (640, 40), font_size=24, align="MiddleLeft"),
        dropdown("Logs", (0, -180), (640, 64), "debugDropdown"),
        label("NoLogs", "No logged games: place hearts_debuglog_* files in the data folder",
              (0, -260), (640, 80), cid="disabledText", font_size=22, color="#F0C060", wrap=True),
        button("Launch", "Launch logged game", (0, -350), (640, 72), "launchButton"),
        button("LaunchTutorial", "Launch tutorial game one", (0, -440), (640, 72),
               "launchTutorialButton"),
        button("LaunchAuto", "Launch AI-only game", (0, -530), (640, 72), "launchAutoButton"),
        button("Delete", "Delete logged games", (0, -620), (640, 72), "deleteButton",
               color="#8C3C3C"),
    ]
    return screen_view("DebugLoadGameStateView", "DebugLoadGameStateView", fields, children, "Game")


def commands_view():
    fields = {k: ref(k) for k in ("gameStateText", "currentPlayerText", "jsonText", "undoButton",
                                  "redoButton", "resumeButton", "redoToNextUndoPointButton",
                                  "undoToNextUndoPointButton")}
    children = [
        label("GameState", "GameState:", (0, -110), (660, 40), cid="gameStateText", font_size=24,
              align="MiddleLeft"),
        label("CurrentPlayer", "Current Player:", (0, -150), (660, 40), cid="currentPlayerText",
              font_size=24, align="MiddleLeft"),
        button("Undo", "Undo", (-170, -220), (320, 64), "undoButton"),
        button("Redo", "Redo", (170, -220), (320, 64), "redoButton"),
        button("UndoToTurn", "Undo to turn start", (-170, -295), (320, 64),
               "undoToNextUndoPointButton", 22),
        button("RedoToTurn", "Redo to turn start", (170, -295), (320, 64),
               "redoToNextUndoPointButton", 22),
        button("Resume", "Resume", (0, -370), (660, 64), "resumeButton", color="#2E7D4F"),
        {"name": "Json", "components": [
            rect((0, -420), (660, 580), pivot=(0.5, 1)),
            {"type": "Image", "fields": {"color": "#00000080", "raycastTarget": False}},
            {"type": "UiMask"}],
         "children": [{"name": "Text", "components": [
             {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                  "anchoredPosition": [0, 0], "sizeDelta": [-16, -16]}},
             dict(text_component("", 14, align="UpperLeft", cid="jsonText"),
                  fields={"text": "", "fontSize": 14, "alignment": "UpperLeft", "color": "#D0E0D0",
                          "raycastTarget": False, "font": FONT, "wrap": True})]}]},
    ]
    return screen_view("DebugCommandsStateView", "DebugCommandsStateView", fields, children,
                       "Commands")


def card_animations_view():
    moves = [("dealButton", "Deal"), ("trickWonButton", "Trick won"), ("sendPassButton", "Send pass"),
             ("receivePassButton", "Receive pass"), ("localPlayButton", "Local play"),
             ("opponentPlayButton", "Opponent play")]
    fields = {}
    children = []
    for i, (field, caption) in enumerate(moves):
        col, row = i % 3, i // 3
        children.append(button(field[0].upper() + field[1:], caption, (-220 + col * 220, -105 - row * 66),
                               (210, 58), field, 22))
        fields[field] = ref(field)
    children.append(label("Selected", "", (0, -232), (660, 40), cid="currentSettingsValue",
                          font_size=26, bold=True, color="#F0C060"))
    fields["currentSettingsValue"] = ref("currentSettingsValue")
    toggles = [("reverseOrderToggle", "Reverse order"), ("autoUpdatePositionToggle", "Auto update position"),
               ("useAnimationToggle", "Use animation"), ("skipAllAnimationsToggle", "Skip all animations")]
    for i, (field, caption) in enumerate(toggles):
        col, row = i % 2, i // 2
        children.append(toggle(field[0].upper() + field[1:], caption, (-170 + col * 340, -285 - row * 60),
                               field))
        fields[field] = ref(field)
    sliders = [("totalMovementTimeSlider", "Movement time"), ("moveCardDelaySlider", "Move delay"),
               ("totalRotationTimeSlider", "Rotation time"), ("rotateCardDelaySlider", "Rotate delay"),
               ("animationSpeedSlider", "Animation speed")]
    for i, (field, caption) in enumerate(sliders):
        children.append(slider(field[0].upper() + field[1:], caption, (0, -410 - i * 70), field,
                               field + "Value"))
        fields[field] = ref(field)
    files = [("saveButton", "Save"), ("loadButton", "Load"), ("saveAllButton", "Save all"),
             ("loadAllButton", "Load all")]
    for i, (field, caption) in enumerate(files):
        children.append(button(field[0].upper() + field[1:], caption, (-249 + i * 166, -780), (156, 58),
                               field, 22, color="#4F6D3C"))
        fields[field] = ref(field)
    children.append(label("SelectionLabel", "Card selection", (-170, -860), (320, 56), font_size=24,
                          align="MiddleLeft"))
    children.append(dropdown("CardSelection", (170, -860), (320, 56), "cardSelectionDropdown",
                             options=["Single tap", "Double tap"]))
    fields["cardSelectionDropdown"] = ref("cardSelectionDropdown")
    return screen_view("DebugCardAnimationsStateView", "DebugCardAnimationsStateView", fields,
                       children, "Card animations")


def ai_tree_view():
    fields = {"playerIDSelection": ref("playerIDSelection"), "nodePrefab": "Views/DebugTreeNode",
              "nodeParent": ref("nodeParent"), "strategyText": ref("strategyText"),
              "variantText": ref("variantText")}
    columns = [{"name": "Level%d" % level, "components": [
        rect((-264 + level * 132, 0), (124, 660), pivot=(0.5, 1))]} for level in range(5)]
    children = [
        label("SeatLabel", "Seat", (-250, -110), (140, 56), font_size=24, align="MiddleLeft"),
        dropdown("Seat", (-60, -110), (240, 56), "playerIDSelection"),
        label("Strategy", "", (0, -175), (660, 40), cid="strategyText", font_size=24,
              color="#F0C060"),
        label("Variant", "", (0, -215), (660, 40), cid="variantText", font_size=22),
        {"name": "Columns", "components": [
            {"type": "RectTransform", "id": "nodeParent",
             "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                        "anchoredPosition": [0, -250], "sizeDelta": [660, 660]}}],
         "children": columns},
    ]
    return screen_view("DebugPlayerMemoryLogsStateView", "DebugPlayerControllerLogsStateView", fields,
                       children, "AI tree")


def tree_node():
    return {"name": "DebugTreeNode", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                             "pivot": [0.5, 1], "anchoredPosition": [0, 0],
                                             "sizeDelta": [120, 42]}},
        {"type": "Image", "id": "back", "fields": {"color": "#3C5A8C"}},
        {"type": "Button", "id": "button", "fields": {"targetGraphic": ref("back"),
                                                      "pressedColor": "#B0B0B0FF"}},
        {"type": "DebugTreeNode", "fields": {"button": ref("button"), "cardIDLabel": ref("label"),
                                             "selectedImage": ref("selected")}}],
        "children": [
            {"name": "Selected", "active": False, "components": [
                stretch(), {"type": "Image", "id": "selected",
                            "fields": {"color": "#B85C10", "raycastTarget": False}}]},
            {"name": "Label", "components": [stretch(), text_component("", 22, cid="label",
                                                                       color="#FFFFFF")]}]}


TEMPLATES = {
    "DebugStateView": menu_view,
    "DebugLoadGameStateView": load_game_view,
    "DebugCommandsStateView": commands_view,
    "DebugCardAnimationsStateView": card_animations_view,
    "DebugPlayerMemoryLogsStateView": ai_tree_view,
    "DebugTreeNode": tree_node,
}


def main():
    for name, make in TEMPLATES.items():
        path = os.path.join(VIEWS, name + ".json")
        with open(path, "w") as f:
            json.dump(make(), f, indent=2)
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
