#!/usr/bin/env python3
"""Writes the view templates and animator controllers of the souvenir and
power-up screens (data/Views: the souvenir unlock screen, the points bar over
the table, the power-up unlock popup and the quick store) and the location
scene objects with their seven souvenir slots (data/Locations: one object per
location, the shared souvenir object and the slots' unlock animation).

The art comes from tools/gen_ui_art.py (data/Textures/UI) and the souvenir
pictures from data/Textures/Souvenirs; the locations are those of the back
end's app metadata (data/backend/TitleData/AppMeta_1.0.json)."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
VIEWS = os.path.join(DATA, "Views")
CONTROLLERS = os.path.join(VIEWS, "Controllers")
LOCATIONS = os.path.join(DATA, "Locations")

REF_W, REF_H = 720, 1280
BOLD = "Fonts/DejaVuSans-Bold"
INK = "#3A2A10"
WHITE = "#FFFFFF"
SLOTS = 7


# ---- building blocks ------------------------------------------------------------


def ref(id_):
    return {"$ref": id_}


def audio(clip, volume=0.8, group="UIX"):
    return {"volume": volume, "delay": 0, "loop": False, "audioMixerGroup": group,
            "audioClips": [clip]}


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), anchor_max=None, pivot=None):
    fields = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
              "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot is not None:
        fields["pivot"] = list(pivot)
    return {"type": "RectTransform", "fields": fields}


def stretch():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def node(name, components, children=None, id_=None, active=True):
    n = {"name": name}
    if id_:
        n["id"] = id_
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = children
    return n


def image(sprite=None, color=None, id_=None, raycast=False, **extra):
    fields = {"raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
    if color:
        fields["color"] = color
    fields.update(extra)
    c = {"type": "Image", "fields": fields}
    if id_:
        c["id"] = id_
    return c


def text(value, size=30, color=INK, bold=False, id_=None, align="MiddleCenter"):
    fields = {"text": value, "fontSize": size, "alignment": align, "color": color,
              "raycastTarget": False}
    if bold:
        fields["font"] = BOLD
    c = {"type": "Text", "fields": fields}
    if id_:
        c["id"] = id_
    return c


def label(name, value, anchor, pos, size, font=30, color=INK, bold=False, id_=None,
          active=True):
    return node(name, [rect(anchor, pos, size), text(value, font, color, bold, id_)],
                active=active)


def picture(name, sprite, anchor, pos, size, id_=None, active=True, **extra):
    return node(name, [rect(anchor, pos, size), image(sprite, **extra)], id_=id_, active=active)


def button(name, id_, sprite, anchor, pos, size, caption=None, font=32, children=None,
           active=True, node_id=None):
    kids = []
    if caption is not None:
        kids.append(node(name + "Label", [stretch(), text(caption, font, WHITE, True)]))
    kids.extend(children or [])
    return node(name, [rect(anchor, pos, size),
                       image(sprite, id_=id_ + "Image", raycast=True),
                       {"type": "Button", "id": id_,
                        "fields": {"targetGraphic": ref(id_ + "Image"),
                                   "pressedColor": "#B0B0B0FF"}}],
                kids, id_=node_id, active=active)


def canvas(order, match=0.5):
    return {"type": "Canvas", "fields": {"sortingOrder": order, "scaleMode": "ScaleWithScreenSize",
                                         "referenceResolution": [REF_W, REF_H],
                                         "matchWidthOrHeight": match}}


def animator(controller, id_="animator", enabled=True):
    c = {"type": "Animator", "id": id_, "fields": {"controller": controller}}
    if not enabled:
        c["enabled"] = False
    return c


def curve(*keys):
    return [[t, v, 0, 0] for t, v in keys]


def track(path, prop, *keys):
    return {"path": path, "property": prop, "curve": curve(*keys)}


def clip(length, tracks=(), events=(), loop=False):
    c = {"length": length, "loop": loop, "tracks": list(tracks)}
    if events:
        c["events"] = [{"time": t, "function": f} for t, f in events]
    return c


def pop_in(path, length=0.25):
    return [track(path, "localScale.x", (0, 0.6), (length, 1)),
            track(path, "localScale.y", (0, 0.6), (length, 1))]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


# ---- the souvenir points bar --------------------------------------------------------

BAR_W = 420


def points_bar(id_="bar", caption=True):
    """The bar: track, fill, knob between two handles, two trails, and the
    full badge; its animator runs the feedback and the intro and outro."""
    half = BAR_W / 2
    children = [
        picture("Track", "Textures/UI/progress_bar_bg", (0.5, 0.5), (0, 0), (BAR_W, 34)),
        node("Fill", [rect((0.5, 0.5), (0, 0), (BAR_W - 8, 26)),
                      image("Textures/UI/progress_bar_fill", id_=id_ + "Fill", type="Filled",
                            fillMethod="Horizontal", fillAmount=0)]),
        node("HandleLeft", [rect((0.5, 0.5), (-half + 4, 0), (2, 2))], id_=id_ + "Left"),
        node("HandleRight", [rect((0.5, 0.5), (half - 4, 0), (2, 2))], id_=id_ + "Right"),
        node("Knob", [rect((0.5, 0.5), (-half + 4, 0), (54, 54)),
                      image("Textures/UI/icon_star")], id_=id_ + "Knob"),
        picture("Icon", "Textures/UI/badge", (0.5, 0.5), (-half - 40, 0), (70, 70)),
        node("TrailRegular", [rect((0.5, 0.5), (0, -60), (40, 40)),
                              image("Textures/UI/firework_particle")],
             id_=id_ + "Trail0", active=False),
        node("TrailEscalating", [rect((0.5, 0.5), (0, -60), (64, 64)),
                                 image("Textures/UI/firework_particle")],
             id_=id_ + "Trail1", active=False),
    ]
    if caption:
        children.append(label("Caption", "Souvenir points", (0.5, 0.5), (0, 40), (BAR_W, 36), 24,
                              WHITE, True))
    return node("SouvenirPointsBar", [
        rect((0.5, 0.5), (0, 0), (BAR_W, 60)),
        animator("Views/Controllers/SouvenirPointsBar", id_ + "Animator"),
        {"type": "GameSouvenirPointsBarUI", "id": id_,
         "fields": {"animator": ref(id_ + "Animator"), "fillImage": ref(id_ + "Fill"),
                    "handleLeft": ref(id_ + "Left"), "handleRight": ref(id_ + "Right"),
                    "handleKnob": ref(id_ + "Knob"),
                    "movingTrails": [ref(id_ + "Trail0"), ref(id_ + "Trail1")],
                    "stayEnabledObjects": [],
                    "barFillAnimationTime": 2.0, "barFillWaitTime": 1.1,
                    "barFillingAudio": audio("SFX_gameplay_SP_bar_fill", 0.7, "SFX"),
                    "souvenirUnlockedAudio": audio("SFX_metagame_souvenir_unlock", 0.8, "SFX")}},
    ], children)


def points_bar_controller():
    feedback = lambda length, scale: clip(length, [
        track("Knob", "localScale.x", (0, 1), (length / 2, scale), (length, 1)),
        track("Knob", "localScale.y", (0, 1), (length / 2, scale), (length, 1)),
        track("TrailRegular", "anchoredPosition.y", (0, -60), (length, 0)),
        track("TrailEscalating", "anchoredPosition.y", (0, -60), (length, 0)),
    ], [(0.05, "PlayBarFillingAudio"), (length, "OnFeedbackAnimationEnd")])
    return {
        "parameters": [{"name": "RegularFeedback", "type": "Trigger"},
                       {"name": "EscalatingFeedback", "type": "Trigger"},
                       {"name": "IsFull", "type": "Bool"}],
        "entry": "Idle",
        "states": [
            {"name": "Idle"},
            {"name": "Intro", "clip": clip(0.3, pop_in("Track", 0.3))},
            {"name": "Outro", "clip": clip(0.5, [
                track("Knob", "localScale.x", (0, 1), (0.25, 1.5), (0.5, 1)),
                track("Knob", "localScale.y", (0, 1), (0.25, 1.5), (0.5, 1))],
                [(0.25, "PlayHitsFullAudio")])},
            {"name": "RegularFeedback", "clip": feedback(0.5, 1.25)},
            {"name": "EscalatingFeedback", "clip": feedback(0.8, 1.6)},
        ],
        "transitions": [
            {"from": "Any", "to": "RegularFeedback",
             "conditions": [{"parameter": "RegularFeedback", "mode": "If"}]},
            {"from": "Any", "to": "EscalatingFeedback",
             "conditions": [{"parameter": "EscalatingFeedback", "mode": "If"}]},
            {"from": "RegularFeedback", "to": "Idle", "hasExitTime": True, "exitTime": 1},
            {"from": "EscalatingFeedback", "to": "Idle", "hasExitTime": True, "exitTime": 1},
            {"from": "Intro", "to": "Idle", "hasExitTime": True, "exitTime": 1},
        ],
    }


def game_points_bar_view():
    # Over the table, in the band above the location's skyline.
    bar = points_bar("gameBar", caption=False)
    bar["components"][0] = rect((0.5, 1), (30, -33), (BAR_W, 60))
    return node("GameSouvenirPointsBarView", [
        canvas(12),
        {"type": "GameSouvenirPointsBarView", "fields": {"gameSouvenirPointsBarUI": ref("gameBar")}},
    ], [bar])


# ---- the souvenir unlock screen ------------------------------------------------------

CHOICE_W, CHOICE_H = 210, 330


def choice(i, x):
    p = "c%d" % i
    premium_kids = [
        node("PriceRow", [rect((0.5, 0.5), (0, 0), (180, 60))], [
            node("Diamond", [rect((0.5, 0.5), (-50, 0), (44, 44)),
                             image("Textures/UI/icon_diamond")], id_=p + "Diamonds"),
            node("Price", [rect((0.5, 0.5), (22, 0), (100, 56)),
                           text("50", 34, WHITE, True, p + "PriceText")]),
            node("Free", [rect((0.5, 0.5), (0, 0), (180, 56)), text("Free", 34, WHITE, True)],
                 id_=p + "PriceFree"),
        ]),
    ]
    return node("Choice%d" % (i + 1), [
        rect((0.5, 0.5), (x, -40), (CHOICE_W, CHOICE_H)),
        {"type": "SouvenirUnlockButtonView", "id": p,
         "fields": {"souvenirPreview": ref(p + "Preview"), "freeButton": ref(p + "Free"),
                    "adButton": ref(p + "Ad"), "premiumButton": ref(p + "Premium"),
                    "premiumPriceDiamonds": ref(p + "Diamonds"),
                    "premiumPriceText": ref(p + "PriceText"),
                    "premiumPriceFree": ref(p + "PriceFree"),
                    "saleOrigPriceObject": ref(p + "SaleOrig"),
                    "saleOrigPriceText": ref(p + "SaleOrigText"), "saleImage": ref(p + "Sale"),
                    "foregroundDarken": ref(p + "Darken")}},
    ], [
        picture("Card", "Textures/UI/panel_popup", (0.5, 0.5), (0, 0), (CHOICE_W, CHOICE_H)),
        node("Preview", [rect((0.5, 1), (0, -105), (170, 170)),
                         image(None, id_=p + "Preview", preserveAspect=True)]),
        button("Free", p + "Free", "Textures/UI/button_primary", (0.5, 0), (0, 55),
               (180, 76), "Free"),
        button("Ad", p + "Ad", "Textures/UI/button_secondary", (0.5, 0), (0, 55), (180, 76),
               None, children=[
                   node("AdIcon", [rect((0.5, 0.5), (-52, 0), (42, 42)),
                                   image("Textures/UI/icon_play")]),
                   node("AdLabel", [rect((0.5, 0.5), (20, 0), (110, 56)),
                                    text("Watch", 30, WHITE, True)])]),
        button("Premium", p + "Premium", "Textures/UI/button_primary", (0.5, 0), (0, 55),
               (180, 76), None, children=premium_kids),
        node("Sale", [rect((1, 1), (-20, -20), (96, 56)), image("Textures/UI/count_badge")],
             [node("SaleLabel", [stretch(), text("SALE", 22, WHITE, True)])],
             id_=p + "Sale", active=False),
        node("SaleOrig", [rect((0.5, 0), (0, 115), (150, 36))], [
            node("Was", [stretch(), text("100", 26, "#A02020", True, p + "SaleOrigText")]),
            node("Strike", [rect((0.5, 0.5), (0, 0), (70, 3)), image(None, color="#A02020")]),
        ], id_=p + "SaleOrig", active=False),
        node("Darken", [stretch(), image(None, color=[0, 0, 0, 0.55], raycast=True)],
             id_=p + "Darken", active=False),
    ])


def souvenir_unlock_view():
    bar = points_bar("unlockBar")
    bar["components"][0] = rect((0.5, 0.5), (20, 230), (BAR_W, 60))
    choices = [choice(i, x) for i, x in enumerate((-230, 0, 230))]
    return node("SouvenirUnlockStateView", [
        canvas(30),
        animator("Views/Controllers/SouvenirUnlock", "unlockAnimator", enabled=False),
        {"type": "SouvenirUnlockStateView",
         "fields": {"hardCurrencyText": ref("diamondsText"),
                    "hardCurrencyButton": ref("diamondCounter"),
                    "souvenirChoices": [ref("c0"), ref("c1"), ref("c2")],
                    "souvenirSlotArrow": ref("arrow"),
                    "gameSouvenirPointsBarUI": ref("unlockBar"),
                    "unlockStateAnimator": ref("unlockAnimator"),
                    "souvenirButtonClickedAudio": audio("SFX_ui_click_generic"),
                    "souvenirParticleWooshAudio":
                        audio("SFX_metagame_souvenir_unlocking_sizzle_woosh", 0.8, "SFX"),
                    "souvenirFreeRevealAudio":
                        audio("SFX_metagame_souvenir_select_and_place", 0.8, "SFX"),
                    "souvenirRewardedVideoRevealAudio":
                        audio("SFX_metagame_souvenir_select_and_place", 0.8, "SFX"),
                    "souvenirPremiumRevealAudio": audio("SFX_metagame_gems_spent", 0.8, "SFX")}},
    ], [
        node("Shade", [stretch(), image(None, color=[0, 0, 0, 0.55], raycast=True)]),
        node("Content", [rect((0.5, 0.5), (0, 0), (REF_W, REF_H))], [
            node("Banner", [rect((0.5, 0.5), (0, 330), (600, 110)),
                            image("Textures/UI/banner")],
                 [node("Title", [stretch(), text("Choose a souvenir!", 38, WHITE, True)])]),
            bar,
            node("Choices", [rect((0.5, 0.5), (0, -40), (REF_W, CHOICE_H))], choices),
        ]),
        # Points up at the slot from below the skyline.
        dict(node("Arrow", [rect((0.5, 1), (0, -245), (60, 60)), image("Textures/UI/icon_play")],
                  id_="arrow"), rotation=[0, 0, 90]),
        node("DiamondCounter", [rect((1, 1), (-110, -60), (180, 64)),
                                image("Textures/UI/count_badge")], [
            node("Diamond", [rect((0, 0.5), (30, 0), (44, 44)), image("Textures/UI/icon_diamond")]),
            node("Amount", [rect((0.5, 0.5), (20, 0), (110, 56)),
                            text("0", 32, WHITE, True, "diamondsText")]),
        ], id_="diamondCounter"),
    ])


def souvenir_unlock_controller():
    return {
        "parameters": [],
        "entry": "Idle",
        "states": [
            {"name": "Idle"},
            {"name": "Intro", "clip": clip(0.5, pop_in("Content", 0.4), [
                (0.0, "PlaySouvenirPointsBarIntro"), (0.5, "OnIntroEnded")])},
            {"name": "Outtro", "clip": clip(1.0, [
                track("Content/Choices", "localScale.x", (0, 1), (0.4, 0.01)),
                track("Content/Choices", "localScale.y", (0, 1), (0.4, 0.01))], [
                (0.0, "PlaySouvenirPointsBarOutro"),
                (0.1, "OnAnimationPlaySouvenirParticleWooshAudio"),
                (0.5, "OnAnimationPlaySouvenirFreeRevealAudio"),
                (1.0, "OnOuttroEnded")])},
            {"name": "Done"},
        ],
        "transitions": [
            {"from": "Intro", "to": "Idle", "hasExitTime": True, "exitTime": 1},
            {"from": "Outtro", "to": "Done", "hasExitTime": True, "exitTime": 1},
        ],
    }


# ---- the power-up unlock popup ------------------------------------------------------


def unlock_powerup_view():
    return node("UnlockPowerUpStateView", [
        canvas(55),
        animator("Views/Controllers/UnlockPowerUp"),
        {"type": "UnlockPowerUpStateView",
         "fields": {"headerText": ref("header"), "bodyText": ref("body"),
                    "countText": ref("count"), "tutorialMessageText": ref("tutorial"),
                    "goldenHandIcon": ref("goldenHandIcon"),
                    "pointsBlockerIcon": ref("pointsBlockerIcon"),
                    "continueButton": ref("continue"),
                    "powerUpReceivedAudio": audio("SFX_metagame_powerup_recieved"),
                    "continueClickedAudio": audio("SFX_ui_click_generic")}},
    ], [
        node("Shade", [stretch(), image(None, color=[0, 0, 0, 0.6], raycast=True)]),
        node("Panel", [rect((0.5, 0.5), (0, 0), (620, 760)),
                       image("Textures/UI/panel_popup")], [
            label("Header", "Power Up", (0.5, 1), (0, -80), (560, 70), 44, INK, True, "header"),
            picture("GoldenHand", "Textures/UI/icon_golden_hand", (0.5, 1), (0, -250),
                    (200, 200), id_="goldenHandIcon", preserveAspect=True),
            picture("PointsBlocker", "Textures/UI/icon_points_blocker", (0.5, 1), (0, -250),
                    (200, 200), id_="pointsBlockerIcon", active=False, preserveAspect=True),
            node("CountBadge", [rect((0.5, 1), (110, -330), (110, 60)),
                                image("Textures/UI/count_badge")],
                 [node("Count", [stretch(), text("x 1", 32, WHITE, True, "count")])]),
            label("Body", "", (0.5, 0.5), (0, -60), (540, 100), 32, INK, False, "body"),
            label("Tutorial", "", (0.5, 0.5), (0, -160), (540, 90), 26, "#6A4A20", False,
                  "tutorial"),
            button("Continue", "continue", "Textures/UI/button_primary", (0.5, 0), (0, 90),
                   (300, 96), "Continue", 34),
        ]),
    ])


def unlock_powerup_controller():
    return {
        "parameters": [],
        "entry": "MoveIn",
        "states": [
            {"name": "MoveIn", "clip": clip(0.3, pop_in("Panel", 0.3), [(0.05, "PlayIntroAudio")])},
            {"name": "Idle"},
        ],
        "transitions": [{"from": "MoveIn", "to": "Idle", "hasExitTime": True, "exitTime": 1}],
    }


# ---- the power-up quick store -------------------------------------------------------

ICONS = [
    ("DiamondsSmall", "Textures/UI/icon_diamond"), ("DiamondsMedium", "Textures/UI/icon_diamond"),
    ("DiamondsLarge", "Textures/UI/icon_diamond"), ("DiamondsPile", "Textures/UI/icon_diamond"),
    ("GoldenHandSmall", "Textures/UI/icon_golden_hand"),
    ("GoldenHandMedium", "Textures/UI/icon_golden_hand"),
    ("PointsBlockerSmall", "Textures/UI/icon_points_blocker"),
    ("PointsBlockerMedium", "Textures/UI/icon_points_blocker"),
    ("UndoSmall", "Textures/UI/icon_undo"), ("UndoMedium", "Textures/UI/icon_undo"),
    ("XP", "Textures/UI/icon_xp"),
]


def store_view():
    result = node("ResultWindow", [rect((0.5, 0.5), (0, 0), (REF_W, REF_H))], [
        node("ResultShade", [stretch(), image(None, color=[0, 0, 0, 0.5], raycast=True)]),
        node("ResultPanel", [rect((0.5, 0.5), (0, 0), (560, 560)),
                             image("Textures/UI/panel_popup")], [
            label("SuccessTitle", "Thank you!", (0.5, 1), (0, -80), (500, 60), 40, INK, True),
            label("FailureTitle", "Oops!", (0.5, 1), (0, -80), (500, 60), 40, INK, True),
            node("ResultIcon", [rect((0.5, 0.5), (-40, 40), (150, 150)),
                                image(None, id_="resultIcon", preserveAspect=True)]),
            node("ResultAmount", [rect((0.5, 0.5), (90, 20), (120, 60)),
                                  text("x 3", 36, INK, True, "resultAmount")]),
            label("SuccessMessage", "Your power-ups are ready!", (0.5, 0.5), (0, -90),
                  (500, 60), 28),
            node("FailureMessage", [rect((0.5, 0.5), (0, -90), (500, 60)),
                                    text("Not enough diamonds!", 30, "#A02020", True,
                                         "failureMessageText")]),
            button("Continue", "continue", "Textures/UI/button_primary", (0.5, 0), (0, 75),
                   (280, 90), "Continue", 32),
        ]),
    ], id_="resultWindow", active=False)
    # Ids of the result's toggled lines.
    panel_kids = result["children"][1]["children"]
    for kid, id_ in zip(panel_kids, ("successTitle", "failureTitle")):
        kid["id"] = id_
    panel_kids[4]["id"] = "successMessage"
    panel_kids[5]["id"] = "failureMessage"
    return node("PowerUpStoreStateView", [
        canvas(52),
        animator("Views/Controllers/PowerUpStore"),
        {"type": "PowerUpStoreStateView",
         "fields": {"animator": ref("animator"), "closeButton": ref("close"),
                    "diamondsText": ref("diamondsText"), "bundleTitleText": ref("bundleTitle"),
                    "bundleItemIcon": ref("bundleIcon"), "bundleItemAmountText": ref("bundleAmount"),
                    "buyButton": ref("buy"), "buyPriceText": ref("buyPrice"),
                    "continueWindowParent": ref("resultWindow"), "continueButton": ref("continue"),
                    "resultIcon": ref("resultIcon"), "resultAmountText": ref("resultAmount"),
                    "successTitle": ref("successTitle"), "successMessage": ref("successMessage"),
                    "failureTitle": ref("failureTitle"), "failureMessage": ref("failureMessage"),
                    "failureMessageText": ref("failureMessageText"),
                    "icons": [{"iconID": i, "sprite": s} for i, s in ICONS],
                    "purchaseClickedAudio": audio("SFX_ui_click_generic"),
                    "closeClickedAudio": audio("ui_popup_close"),
                    "continueClickedAudio": audio("SFX_ui_click_generic"),
                    "boughtSomethingAudio": audio("SFX_metagame_gems_spent")}},
    ], [
        node("Shade", [stretch(), image(None, color=[0, 0, 0, 0.6], raycast=True)]),
        node("Panel", [rect((0.5, 0.5), (0, 0), (600, 700)),
                       image("Textures/UI/panel_popup")], [
            node("Balance", [rect((0.5, 1), (0, -70), (200, 64)),
                             image("Textures/UI/count_badge")], [
                node("Diamond", [rect((0, 0.5), (30, 0), (44, 44)),
                                 image("Textures/UI/icon_diamond")]),
                node("Amount", [rect((0.5, 0.5), (20, 0), (120, 56)),
                                text("0", 32, WHITE, True, "diamondsText")]),
            ]),
            button("Close", "close", "Textures/UI/icon_close", (1, 1), (-50, -50), (70, 70)),
            node("Bundle", [rect((0.5, 0.5), (0, -10), (460, 420)),
                            image("Textures/UI/store_bundle")], [
                node("BundleTitle", [rect((0.5, 1), (0, -50), (420, 60)),
                                     text("", 34, INK, True, "bundleTitle")]),
                node("BundleIcon", [rect((0.5, 0.5), (-50, 20), (170, 170)),
                                    image(None, id_="bundleIcon", preserveAspect=True)]),
                node("BundleAmount", [rect((0.5, 0.5), (100, 0), (130, 60)),
                                      text("", 38, INK, True, "bundleAmount")]),
                button("Buy", "buy", "Textures/UI/button_primary", (0.5, 0), (0, 70),
                       (260, 90), None, children=[
                           node("BuyDiamond", [rect((0.5, 0.5), (-50, 0), (44, 44)),
                                               image("Textures/UI/icon_diamond")]),
                           node("BuyPrice", [rect((0.5, 0.5), (25, 0), (120, 56)),
                                             text("", 34, WHITE, True, "buyPrice")])]),
            ]),
        ]),
        result,
    ])


def store_controller():
    return {
        "parameters": [],
        "entry": "MoveIn",
        "states": [
            {"name": "MoveIn", "clip": clip(0.25, pop_in("Panel"))},
            {"name": "Idle"},
            {"name": "OnPurchaseFinished", "clip": clip(0.3, pop_in("ResultWindow/ResultPanel", 0.3),
                                                        [(0.1, "PlayBoughtSomethingAudio")])},
            {"name": "Result"},
        ],
        "transitions": [
            {"from": "MoveIn", "to": "Idle", "hasExitTime": True, "exitTime": 1},
            {"from": "OnPurchaseFinished", "to": "Result", "hasExitTime": True, "exitTime": 1},
        ],
    }


# ---- the location scene objects ------------------------------------------------------

SHELF_Y = -140
# The slots stand on the shelf and stop short of the HUD's pause button above
# the first one, so every souvenir stays in sight during play.
SLOT_SIZE = 86
SLOT_BOTTOM = 20


def location_object(index, location_id, name):
    n = index + 1
    slots = []
    step = (REF_W - 40) / SLOTS
    for s in range(SLOTS):
        x = -REF_W / 2 + 20 + step * (s + 0.5)
        slots.append(node("Slot%d" % (s + 1), [
            rect((0.5, 0.5), (x, 0), (SLOT_SIZE, SLOT_SIZE)),
            animator("Locations/Controllers/SouvenirSlot", "slot%dAnimator" % (s + 1),
                     enabled=False),
            {"type": "SouvenirSlot", "id": "slot%d" % (s + 1),
             "fields": {"animator": ref("slot%dAnimator" % (s + 1))}},
        ], [node("Plinth", [rect((0.5, 0), (0, -8), (SLOT_SIZE - 10, 16)),
                            image(None, color=[0.18, 0.12, 0.06, 0.55])])]))
    # The backdrop lies over the table, whose camera keeps its height on every
    # screen: scaled by the height as well, it stays clear of the north seat.
    return node(location_id, [
        canvas(5, match=1.0),
        {"type": "Location", "fields": {"slots": [ref("slot%d" % (s + 1)) for s in range(SLOTS)]}},
    ], [
        node("Skyline", [rect((0.5, 1), (0, SHELF_Y), (REF_W, 150)),
                         image("Textures/Locations/sky_%d" % n, color=[1, 1, 1, 0.85])], [
            label("Name", name, (1, 1), (-80, -18), (160, 30), 20, WHITE, True),
            node("Shelf", [rect((0.5, 0), (0, 8), (REF_W - 20, 12)),
                           image(None, color=[0.35, 0.22, 0.1, 0.9])]),
            node("Slots", [rect((0.5, 0), (0, SLOT_BOTTOM + SLOT_SIZE / 2), (REF_W, SLOT_SIZE))],
                 slots),
        ]),
    ])


def souvenir_object():
    return node("Souvenir", [
        rect((0.5, 0.5), (0, 0), (SLOT_SIZE - 6, SLOT_SIZE - 6)),
        image(None, preserveAspect=True),
        {"type": "Souvenir"},
    ])


def slot_controller():
    return {
        "parameters": [],
        "entry": "Idle",
        "states": [
            {"name": "Idle"},
            {"name": "Unlock", "clip": clip(1.2, [
                track("", "localScale.x", (0, 1), (0.5, 1.35), (1.2, 1)),
                track("", "localScale.y", (0, 1), (0.5, 1.35), (1.2, 1))], [
                (0.1, "OnAnimationPlayUnlockAudio"), (0.5, "OnShowSouvenirTrigger"),
                (1.2, "OnUnlockFinished")])},
        ],
        "transitions": [],
    }


def main():
    write(os.path.join(VIEWS, "GameSouvenirPointsBarView.json"), game_points_bar_view())
    write(os.path.join(CONTROLLERS, "SouvenirPointsBar.json"), points_bar_controller())
    write(os.path.join(VIEWS, "SouvenirUnlockStateView.json"), souvenir_unlock_view())
    write(os.path.join(CONTROLLERS, "SouvenirUnlock.json"), souvenir_unlock_controller())
    write(os.path.join(VIEWS, "UnlockPowerUpStateView.json"), unlock_powerup_view())
    write(os.path.join(CONTROLLERS, "UnlockPowerUp.json"), unlock_powerup_controller())
    write(os.path.join(VIEWS, "PowerUpStoreStateView.json"), store_view())
    write(os.path.join(CONTROLLERS, "PowerUpStore.json"), store_controller())
    with open(os.path.join(DATA, "backend", "TitleData", "AppMeta_1.0.json")) as f:
        meta = json.load(f)
    rows = next(iter(meta["Locations"].values())) if isinstance(meta["Locations"], dict) \
        else meta["Locations"]
    for i, row in enumerate(rows):
        write(os.path.join(LOCATIONS, row["LocationID"] + ".json"),
              location_object(i, row["LocationID"], row.get("LocationName", row["LocationID"])))
    write(os.path.join(LOCATIONS, "Souvenir.json"), souvenir_object())
    write(os.path.join(LOCATIONS, "Controllers", "SouvenirSlot.json"), slot_controller())


if __name__ == "__main__":
    main()
