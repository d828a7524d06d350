#!/usr/bin/env bash
# Generates every sound clip of the game into data/Audio/Clips (OGG Vorbis,
# 22.05 kHz mono) with sox, from simple synthesis: plucks, chimes, filtered
# noise for card flicks and whooshes, and short seamless loops for the
# ambience and the music. The output is committed; rerun after changing a
# recipe:   tools/gen_sounds.sh [output-folder]
#
# sox runs in repeatable mode (-R), so the noise, and with it the files, come
# out the same on every run. Every note starts with a few milliseconds of
# fade-in and decays to silence, so nothing clicks; loops are closed by
# cross-fading their overhang into their start.
set -euo pipefail

OUT=${1:-"$(cd "$(dirname "$0")/.." && pwd)/data/Audio/Clips"}
mkdir -p "$OUT"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

RATE=22050
# Work files are 32-bit float so that quiet parts keep their detail until the
# final level is set.
WF=(-r "$RATE" -c 1 -b 32 -e floating-point)

S() { sox "-V${SOX_VERBOSITY:-1}" -R "$@"; }
gen() {  # out synth-and-effects...
    local out=$1
    shift
    S -n "${WF[@]}" "$out" "$@"
}
f() { awk -v m="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((m - 69) / 12) }'; }
mul() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a * b }'; }
# Mixes "file@seconds[@volume]" items into one file, unscaled.
place() {
    local out=$1
    shift
    local args=() i=0 item file at vol
    for item in "$@"; do
        IFS=@ read -r file at vol <<<"$item"
        S "$file" "${WF[@]}" "$T/_pl$i.wav" pad "$at" 0 vol "${vol:-1}"
        args+=(-v 1 "$T/_pl$i.wav")
        i=$((i + 1))
    done
    if [ "$i" -eq 1 ]; then
        cp "$T/_pl0.wav" "$out"
    else
        S -m "${args[@]}" "${WF[@]}" "$out"
    fi
    rm -f "$T"/_pl*.wav
}
# Copies of one short event at many times (one channel each, delayed, summed).
scatter() {  # out event "t1 t2 ..." volume
    local out=$1 event=$2 times=$3 vol=$4 n k ts remix=()
    read -r -a ts <<<"$times"
    n=${#ts[@]}
    for ((k = 0; k < n; k++)); do remix+=("1v$vol"); done
    S "$event" -r "$RATE" -c "$n" -b 32 -e floating-point "$out.multi.wav" remix "${remix[@]}" \
        delay "${ts[@]}"
    S "$out.multi.wav" "${WF[@]}" "$out" remix -m "1-$n"
    rm -f "$out.multi.wav"
}
# Several waveforms at once, one channel each, mixed down with the given weights.
multi() {  # out dur mixdown wave freq [wave freq]...
    local out=$1 dur=$2 mixdown=$3
    shift 3
    S -n -r "$RATE" -c $(($# / 2)) -b 32 -e floating-point "$T/multi.wav" synth "$dur" "$@"
    S "$T/multi.wav" "${WF[@]}" "$out" remix -m "$mixdown"
}
fx() {  # in out effects...
    local in=$1 out=$2
    shift 2
    S "$in" "${WF[@]}" "$out" "$@"
}
# Times from a seeded generator: count times in [0, span).
randtimes() { awk -v n="$1" -v s="$2" -v seed="$3" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%.3f ", rand() * s }'; }

# ---- instruments ----------------------------------------------------------
# A chime: the fundamental rings, the upper partials die quickly.
chime() {  # out midi dur [gain]
    local fr partials=() p
    fr=$(f "$2")
    gen "$T/c1.wav" synth "$3" sine "$fr" fade q 0.004 fade l 0 "$3" "$3" gain "${4:--18}"
    # Partials above 10 kHz would fold back below the 11 kHz limit as off-key tones.
    for p in 2 3.01; do
        if awk -v f="$fr" -v p="$p" 'BEGIN { exit !(f * p < 10000) }'; then
            partials+=(sine "$(mul "$fr" "$p")")
        fi
    done
    if [ ${#partials[@]} -eq 0 ]; then
        cp "$T/c1.wav" "$1"
        return
    fi
    local n=$((${#partials[@]} / 2))
    S -n -r "$RATE" -c "$n" -b 32 -e floating-point "$T/c2m.wav" synth "$3" "${partials[@]}"
    S "$T/c2m.wav" "${WF[@]}" "$T/c2.wav" remix -m "$([ "$n" -eq 2 ] && echo 1v0.7,2v0.3 || echo 1)" \
        fade q 0.002 fade l 0 "$3" "$(mul "$3" 0.35)" gain "${4:--18}" vol 0.3
    S -m -v 1 "$T/c1.wav" -v 1 "$T/c2.wav" "${WF[@]}" "$1"
}
pluck() {  # out midi dur [gain]
    gen "$1" synth "$3" pluck "$(f "$2")" fade q 0.003 fade l 0 "$3" "$3" lowpass 3800 \
        gain "${4:--16}"
}
soft() {  # out midi dur [gain]: a rounded triangle note
    gen "$1" synth "$3" triangle "$(f "$2")" lowpass 1600 fade q 0.01 fade h 0 "$3" "$(mul "$3" 0.7)" \
        gain "${4:--18}"
}
pad() {  # out dur gain midi...
    local out=$1 dur=$2 gain=$3
    shift 3
    local parts=() m
    for m in "$@"; do parts+=(triangle "$(f "$m")"); done
    local mixdown
    mixdown=$(awk -v n=$# 'BEGIN { for (i = 1; i <= n; i++) printf "%s%dv%.4f", (i > 1 ? "," : ""), i, 0.5 / n }')
    S -n -r "$RATE" -c $# -b 32 -e floating-point "$T/pad.wav" synth "$dur" "${parts[@]}"
    S "$T/pad.wav" "${WF[@]}" "$out" remix -m "$mixdown" lowpass 1400 \
        fade q "$(mul "$dur" 0.3)" "$dur" "$(mul "$dur" 0.45)" gain "$gain"
}
bass() {  # out midi dur [gain]
    local fr
    fr=$(f "$2")
    S -n -r "$RATE" -c 2 -b 32 -e floating-point "$T/bass.wav" synth "$3" sine "$fr" sine "$(mul "$fr" 2)"
    S "$T/bass.wav" "${WF[@]}" "$1" remix -m 1v0.8,2v0.2 fade q 0.01 fade l 0 "$3" "$3" \
        gain "${4:--14}"
}
# Paper on felt: a bright snap, a short swish and a faint thump.
flick() {  # out band-centre length thump-hz [gain]
    gen "$T/snap.wav" synth 0.012 whitenoise gain -6 bandpass 3800 1o fade l 0 0.012 0.012
    gen "$T/swish.wav" synth "$3" pinknoise bandpass "$2" 1.3o fade q 0.004 fade l 0 "$3" "$3" gain -4
    gen "$T/thump.wav" synth 0.05 sine "$4" fade q 0.002 fade l 0 0.05 0.05 gain -12
    place "$T/fl.wav" "$T/snap.wav@0" "$T/swish.wav@0.002" "$T/thump.wav@0.004"
    S "$T/fl.wav" "${WF[@]}" "$1" pad 0 0.05 reverb 12 60 30 gain "${5:-0}"
}
whoosh() {  # out dur band-centre cents [gain]
    gen "$1" synth "$2" pinknoise bandpass "$3" 1.2o bend 0.01,"$4","$(mul "$2" 0.9)" \
        fade q "$(mul "$2" 0.55)" "$2" "$(mul "$2" 0.45)" reverb 20 50 40 gain "${5:--3}"
}
sizzle() {  # out dur [gain]: kept well under the whoosh it rides on
    gen "$1" synth "$2" whitenoise gain "${3:--31}" highpass 4000 lowpass 9000 tremolo 37 60 \
        fade q "$(mul "$2" 0.4)" "$2" "$(mul "$2" 0.5)"
}
sparkle() {  # out dur seed [count]
    local n=${4:-8} notes=(96 98 100 103 105 108) items=() t i=0
    for t in $(randtimes "$n" "$(mul "$2" 0.7)" "$3"); do
        chime "$T/sp$i.wav" "${notes[$(((i * 7 + $3) % 6))]}" 0.5 -24
        items+=("$T/sp$i.wav@$t")
        i=$((i + 1))
    done
    place "$1" "${items[@]}"
}
# Notes one after another: out step dur instrument midi...
arp() {
    local out=$1 step=$2 dur=$3 inst=$4
    shift 4
    local items=() i=0 m
    for m in "$@"; do
        "$inst" "$T/a$i.wav" "$m" "$dur"
        items+=("$T/a$i.wav@$(mul "$i" "$step")")
        i=$((i + 1))
    done
    place "$out" "${items[@]}"
}
wet() { S "$1" "${WF[@]}" "$2" pad 0 "${3:-0.8}" reverb 45 50 70 60; }

# ---- output ---------------------------------------------------------------
# A one-shot: peak at `peak` dBFS, a final few milliseconds of fade.
emit() {  # work-file name peak
    S "$1" -r "$RATE" -c 1 -C "${SHOT_QUALITY:-2}" "$OUT/$2.ogg" gain -n "$3" fade q 0.002 -0 0.02
    echo "  $2"
}
# A loop of `len` seconds from a work file at least len + x long: the
# overhang fades out over the start while the start fades in.
emit_loop() {  # work-file name len x peak
    local in=$1 len=$3 x=$4
    S "$in" "${WF[@]}" "$T/head.wav" trim 0 "$x" fade q "$x"
    S "$in" "${WF[@]}" "$T/tail.wav" trim "$len" "$x" fade q 0 "$x" "$x"
    S -m -v 1 "$T/head.wav" -v 1 "$T/tail.wav" "${WF[@]}" "$T/join.wav"
    S "$in" "${WF[@]}" "$T/body.wav" trim "$x" "$(awk -v l="$len" -v x="$x" 'BEGIN { print l - x }')"
    S "$T/join.wav" "$T/body.wav" -r "$RATE" -c 1 -C "${LOOP_QUALITY:-2}" "$OUT/$2.ogg" gain -n "$5"
    echo "  $2 (loop)"
}

echo "cards"
flicks=(1500:0.07:150 1700:0.08:170 1900:0.065:140 2100:0.075:160 1600:0.09:180
        2300:0.06:155 1800:0.085:135 2000:0.07:190 1650:0.075:145 2200:0.08:165)
for i in $(seq 1 10); do
    IFS=: read -r band len thump <<<"${flicks[$((i - 1))]}"
    flick "$T/w.wav" "$band" "$len" "$thump"
    emit "$T/w.wav" "$(printf 'SFX_gameplay_cards_play%02d' "$i")" -4
done
flick "$T/d1.wav" 1300 0.11 0 -3
gen "$T/d0.wav" synth 0.12 pinknoise bandpass 1100 1.5o fade q 0.06 0.12 0.06 gain -10
place "$T/w.wav" "$T/d0.wav@0" "$T/d1.wav@0.07"
emit "$T/w.wav" SFX_gameplay_cards_deal -6
gen "$T/slide.wav" synth 0.4 pinknoise bandpass 1200 1.5o fade q 0.12 0.4 0.28 gain -8
flick "$T/land.wav" 1000 0.08 120 -4
place "$T/w.wav" "$T/slide.wav@0" "$T/land.wav@0.3"
emit "$T/w.wav" SFX_gameplay_cards_end_of_trick -5
flick "$T/f1.wav" 1800 0.07 150
flick "$T/f2.wav" 2000 0.07 160
flick "$T/f3.wav" 1700 0.08 140
place "$T/w.wav" "$T/f1.wav@0" "$T/f2.wav@0.09@0.9" "$T/f3.wav@0.18@0.8"
emit "$T/w.wav" SFX_gameplay_cards_pass_cards -5
flick "$T/f1.wav" 1300 0.08 130
flick "$T/f2.wav" 1400 0.08 140
flick "$T/f3.wav" 1250 0.09 125
place "$T/w.wav" "$T/f1.wav@0" "$T/f2.wav@0.11@0.9" "$T/f3.wav@0.22@0.8"
emit "$T/w.wav" SFX_gameplay_cards_get_cards_passed -7
for i in 1 2 3; do
    notes=(84 88 91)
    pluck "$T/n.wav" "${notes[$((i - 1))]}" 0.35 -14
    flick "$T/t.wav" 2400 0.03 0 -8
    place "$T/w.wav" "$T/t.wav@0" "$T/n.wav@0.005"
    emit "$T/w.wav" "SFX_gameplay_cards_select_to_pass0$i" -8
done

echo "table moments"
# Applause: many short claps at seeded times under a swell.
for i in 1 2 3; do
    len=$(awk -v i="$i" 'BEGIN { print 2.0 + 0.5 * i }')
    gen "$T/clap.wav" synth 0.03 pinknoise bandpass "$((1400 + 200 * i))" 1.2o fade q 0.002 fade l 0 0.03 0.03
    scatter "$T/claps.wav" "$T/clap.wav" "$(randtimes $((90 + 30 * i)) "$len" $((10 + i)))" 0.12
    S "$T/claps.wav" "${WF[@]}" "$T/w.wav" fade q 0.25 "$(mul "$len" 1.1)" 0.9 pad 0 0.8 \
        reverb 40 50 60
    emit "$T/w.wav" "SFX_gameplay_crowd_cheer0$i" -6
done
# Fireworks: a soft whistle, a muffled bloom and crackles.
gen "$T/whistle.wav" synth 0.7 sine 900:2000 fade q 0.1 0.7 0.2 gain -26
gen "$T/boom.wav" synth 0.9 brownnoise lowpass 700 fade q 0.005 fade l 0 0.9 0.9 gain -2
gen "$T/crk.wav" synth 0.01 whitenoise gain -12 highpass 2500 fade l 0 0.01 0.01
scatter "$T/crackle.wav" "$T/crk.wav" "$(randtimes 40 1.2 3)" 0.5
place "$T/w.wav" "$T/whistle.wav@0" "$T/boom.wav@0.7" "$T/crackle.wav@0.85"
wet "$T/w.wav" "$T/w2.wav" 1.0
emit "$T/w2.wav" SFX_gameplay_fireworks_start -4
items=()
k=0
for t in 0.4 1.6 2.5 3.9 5.0 6.1; do
    gen "$T/b$k.wav" synth 0.8 brownnoise lowpass $((400 + 80 * k)) fade q 0.005 fade l 0 0.8 0.8 gain -4
    scatter "$T/c$k.wav" "$T/crk.wav" "$(randtimes 18 0.9 $((20 + k)))" 0.35
    items+=("$T/b$k.wav@$t@0.$((5 + k % 4))" "$T/c$k.wav@$(mul "$t" 1.0)")
    k=$((k + 1))
done
place "$T/w.wav" "${items[@]}"
S "$T/w.wav" "${WF[@]}" "$T/w2.wav" pad 0 3 reverb 60 50 80 70 trim 0 8.5
emit_loop "$T/w2.wav" SFX_gameplay_fireworks_loop 7 1.5 -8
# Results.
arp "$T/a.wav" 0.12 1.6 chime 72 76 79 84
pad "$T/p.wav" 1.8 -20 72 76 79 84
sparkle "$T/s.wav" 1.2 5
place "$T/w.wav" "$T/a.wav@0" "$T/p.wav@0.45" "$T/s.wav@0.5"
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_gameplay_game_won -3
arp "$T/w.wav" 0.32 0.9 soft 67 66 65 64
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_gameplay_game_lost -5
arp "$T/w.wav" 0.28 0.9 soft 64 60
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_gameplay_game_forfeit -6
# Hearts broken: a glassy cluster over a little crack.
gen "$T/crack.wav" synth 0.02 whitenoise gain -8 highpass 3000 fade l 0 0.02 0.02
arp "$T/g.wav" 0.03 1.0 chime 88 92 95 100
place "$T/w.wav" "$T/crack.wav@0" "$T/g.wav@0.01"
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_gameplay_hearts_broken -4
# Points taken: bright and rising for an opponent, soft and falling for the player.
up=(76 79 83 88)
down=(64 62 60 57)
letters=(A B C D)
for n in 1 2 3 4; do
    arp "$T/w.wav" 0.08 0.6 pluck "${up[@]:0:$n}"
    wet "$T/w.wav" "$T/w2.wav" 0.5
    emit "$T/w2.wav" "SFX_gameplay_hearts_opponent_take${letters[$((n - 1))]}" -6
    arp "$T/w.wav" 0.11 0.7 soft "${down[@]:$((4 - n)):$n}"
    wet "$T/w.wav" "$T/w2.wav" 0.5
    emit "$T/w2.wav" "SFX_gameplay_hearts_player_take${letters[$((n - 1))]}" -6
done
# The queen of spades: a dark minor swell and a low bell.
pad "$T/p.wav" 1.8 -16 45 48 52 57
chime "$T/b.wav" 45 2.0 -14
place "$T/w.wav" "$T/p.wav@0" "$T/b.wav@0.05"
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_gameplay_hearts_queen_of_spades -5
arp "$T/w.wav" 0.1 0.8 chime 79 84
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_gameplay_post_round_ranking_up -6
arp "$T/w.wav" 0.12 0.8 soft 76 72
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_gameplay_post_round_ranking_down -7
arp "$T/w.wav" 0.09 1.0 chime 72 76 79
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_gameplay_round_reinforcement_GOOD -5
arp "$T/a.wav" 0.08 1.1 chime 72 76 79 84
sparkle "$T/s.wav" 0.8 7 6
place "$T/w.wav" "$T/a.wav@0" "$T/s.wav@0.3"
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_gameplay_round_reinforcement_GREAT -4
arp "$T/a.wav" 0.07 1.3 chime 72 76 79 84 88
sparkle "$T/s.wav" 1.2 9 10
gen "$T/clap.wav" synth 0.03 pinknoise bandpass 1600 1.2o fade q 0.002 fade l 0 0.03 0.03
scatter "$T/claps.wav" "$T/clap.wav" "$(randtimes 60 1.2 31)" 0.08
S "$T/claps.wav" "${WF[@]}" "$T/cl.wav" fade q 0.2 1.3 0.6
place "$T/w.wav" "$T/a.wav@0" "$T/s.wav@0.35" "$T/cl.wav@0.3@0.7"
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_gameplay_round_reinforcement_AMAZING -3
gen "$T/rise.wav" synth 1.0 sine 330:880 tremolo 10 25 fade q 0.05 1.0 0.3 gain -18
chime "$T/d.wav" 88 0.8 -18
place "$T/w.wav" "$T/rise.wav@0" "$T/d.wav@0.95"
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_gameplay_SP_bar_fill -6

echo "meta game"
sparkle "$T/w.wav" 0.9 11 7
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_metagame_gems_awarded -6
arp "$T/a.wav" 0.06 0.9 chime 84 88 91 96
sparkle "$T/s.wav" 0.8 13 6
place "$T/w.wav" "$T/a.wav@0" "$T/s.wav@0.15"
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_metagame_gems_purchased -5
arp "$T/w.wav" 0.09 0.6 chime 96 91
wet "$T/w.wav" "$T/w2.wav" 0.4
emit "$T/w2.wav" SFX_metagame_gems_spent -7
arp "$T/w.wav" 0.02 1.6 chime 79 83 86
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_metagame_level_up_01_start_chime -4
whoosh "$T/w.wav" 0.6 1400 -900
emit "$T/w.wav" SFX_metagame_level_up_02_portrait_descend_woosh -6
chime "$T/b.wav" 72 2.2 -16
pad "$T/p.wav" 2.4 -14 60 64 67 72
S "$T/p.wav" "${WF[@]}" "$T/aah.wav" bandpass 800 1.5o chorus 0.6 0.9 50 0.4 0.25 2 -t
place "$T/w.wav" "$T/b.wav@0" "$T/aah.wav@0.02"
wet "$T/w.wav" "$T/w2.wav" 1.0
emit "$T/w2.wav" SFX_metagame_level_up_03_main_chime_choir_aah -3
whoosh "$T/wh.wav" 0.9 1800 700
sizzle "$T/sz.wav" 0.9
sparkle "$T/s.wav" 0.9 17 6
place "$T/w.wav" "$T/wh.wav@0" "$T/sz.wav@0.05" "$T/s.wav@0.3"
emit "$T/w.wav" SFX_metagame_level_up_04_sparkle_arc_sizzle_woosh -5
arp "$T/w.wav" 0.07 0.8 chime 72 74 76 79 81 84
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_metagame_level_up_05_portrait_meter_fill_chime -5
whoosh "$T/wh.wav" 1.4 900 500
S "$T/wh.wav" "${WF[@]}" "$T/w.wav" phaser 0.8 0.74 3 0.4 0.5 -t
emit "$T/w.wav" SFX_metagame_level_up_06_blue_swirling_circle_movement -6
whoosh "$T/wh.wav" 0.8 2100 600
sizzle "$T/sz.wav" 0.8
sparkle "$T/s.wav" 0.8 19 6
place "$T/w.wav" "$T/wh.wav@0" "$T/sz.wav@0.05" "$T/s.wav@0.25"
emit "$T/w.wav" SFX_metagame_level_up_07_sparkle_arc_sizzle_wooshB -5
whoosh "$T/w.wav" 0.6 1000 900
emit "$T/w.wav" SFX_metagame_level_up_08_portrait_rise_woosh -6
arp "$T/a.wav" 0.11 1.6 chime 72 79 84 88
pad "$T/p.wav" 2.2 -18 60 67 72 76
place "$T/w.wav" "$T/a.wav@0" "$T/p.wav@0.3"
wet "$T/w.wav" "$T/w2.wav" 1.0
emit "$T/w2.wav" SFX_metagame_location_unlocked -3
sparkle "$T/s.wav" 0.6 23 6
arp "$T/a.wav" 0.03 1.4 chime 74 78 81
place "$T/w.wav" "$T/s.wav@0" "$T/a.wav@0.25"
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_metagame_powerup_recieved -4
arp "$T/w.wav" 0.05 0.9 pluck 72 74 76 79 81 84 86 88
wet "$T/w.wav" "$T/w2.wav" 0.6
emit "$T/w2.wav" SFX_metagame_souvenir_options_appear -6
gen "$T/th.wav" synth 0.25 sine 120 fade q 0.003 fade l 0 0.25 0.25 gain -10
chime "$T/c.wav" 88 0.9 -20
place "$T/w.wav" "$T/th.wav@0" "$T/c.wav@0.04"
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_metagame_souvenir_select_and_place -5
arp "$T/a.wav" 0.04 1.8 chime 76 80 83 88
sparkle "$T/s.wav" 1.0 29 8
place "$T/w.wav" "$T/a.wav@0" "$T/s.wav@0.2"
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_metagame_souvenir_unlock -3
whoosh "$T/wh.wav" 1.2 1500 800
sizzle "$T/sz.wav" 1.2 -29
place "$T/w.wav" "$T/wh.wav@0" "$T/sz.wav@0"
emit "$T/w.wav" SFX_metagame_souvenir_unlocking_sizzle_woosh -6
arp "$T/w.wav" 0.06 0.25 pluck 79 83 86 91
wet "$T/w.wav" "$T/w2.wav" 0.4
emit "$T/w2.wav" SFX_metagame_XP_awarded -7

echo "power-ups"
arp "$T/w.wav" 0.1 1.0 chime 76 81
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_powerups_generic_complete -5
gen "$T/w.wav" synth 0.2 sine 300:900 fade q 0.005 fade l 0 0.2 0.2 gain -12
wet "$T/w.wav" "$T/w2.wav" 0.3
emit "$T/w2.wav" SFX_powerups_generic_use -6
gen "$T/rise.wav" synth 1.0 sine 500:1000 tremolo 14 30 fade q 0.2 1.0 0.3 gain -22
sizzle "$T/sz.wav" 1.0 -29
place "$T/w.wav" "$T/rise.wav@0" "$T/sz.wav@0"
emit "$T/w.wav" SFX_powerups_golden_hand_01_bar_sizzle -6
arp "$T/a.wav" 0.09 1.0 chime 84 88 91 96
sparkle "$T/s.wav" 1.0 37 8
place "$T/w.wav" "$T/a.wav@0" "$T/s.wav@0.1"
wet "$T/w.wav" "$T/w2.wav"
emit "$T/w2.wav" SFX_powerups_golden_hand_02_cards_turn_gold -4
whoosh "$T/wh.wav" 0.5 1200 -400 -6
flick "$T/f1.wav" 1700 0.07 150
flick "$T/f2.wav" 1900 0.07 160
place "$T/w.wav" "$T/wh.wav@0" "$T/f1.wav@0.35" "$T/f2.wav@0.45@0.8"
emit "$T/w.wav" SFX_powerups_golden_hand_03_cards_returned_to_hand -5
sparkle "$T/w.wav" 0.8 41 8
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_powerups_points_blocker_01_start_sparkle -6
gen "$T/th.wav" synth 0.4 sine 90 fade q 0.003 fade l 0 0.4 0.4 gain -8
multi "$T/clm.wav" 0.3 1v0.5,2v0.3,3v0.2 sine 410 sine 1130 sine 2070
fx "$T/clm.wav" "$T/cl.wav" fade q 0.001 fade l 0 0.3 0.3 gain -12
place "$T/w.wav" "$T/th.wav@0" "$T/cl.wav@0.01"
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" SFX_powerups_points_blocker_02_lockdown -4
gen "$T/w.wav" synth 0.25 sine 700:450 fade q 0.005 fade l 0 0.25 0.25 gain -14
wet "$T/w.wav" "$T/w2.wav" 0.3
emit "$T/w2.wav" SFX_powerups_undo_01_start -7
# Rewind: a chime chord played backwards, then a falling whoosh.
arp "$T/a.wav" 0.02 1.0 chime 76 79 84
S "$T/a.wav" "${WF[@]}" "$T/rev.wav" reverse
whoosh "$T/wh.wav" 0.5 1500 -700 -8
place "$T/w.wav" "$T/rev.wav@0" "$T/wh.wav@0.85"
emit "$T/w.wav" SFX_powerups_undo_02_rewind -5

echo "interface"
gen "$T/w.wav" synth 0.04 sine 1400 fade q 0.002 fade l 0 0.04 0.04 gain -10
emit "$T/w.wav" SFX_ui_click_generic -8
arp "$T/w.wav" 0.11 0.14 soft 57 55
emit "$T/w.wav" SFX_ui_click_incorrect -8
gen "$T/w.wav" synth 0.06 sine 350 lowpass 1000 fade q 0.002 fade l 0 0.06 0.06 gain -10
emit "$T/w.wav" SFX_ui_click_unselectable -10
whoosh "$T/w.wav" 0.3 1600 300 -6
emit "$T/w.wav" SFX_ui_generic_text_movement -10
whoosh "$T/w.wav" 0.35 1300 500
emit "$T/w.wav" SFX_ui_lobby_city_swipe -7
arp "$T/w.wav" 0.07 1.0 chime 67 72 76 79
wet "$T/w.wav" "$T/w2.wav" 0.6
emit "$T/w2.wav" SFX_ui_lobby_open -6
arp "$T/w.wav" 0.09 0.5 pluck 84 79
emit "$T/w.wav" SFX_ui_pause -8
arp "$T/w.wav" 0.09 0.5 pluck 79 84
emit "$T/w.wav" SFX_ui_pause_resume -8
whoosh "$T/wh.wav" 0.4 1400 600 -6
chime "$T/c.wav" 84 0.9 -18
place "$T/w.wav" "$T/wh.wav@0" "$T/c.wav@0.3"
emit "$T/w.wav" SFX_ui_round_start_text -6
whoosh "$T/wh.wav" 0.35 1200 -500 -6
gen "$T/th.wav" synth 0.2 sine 110 fade q 0.003 fade l 0 0.2 0.2 gain -10
place "$T/w.wav" "$T/wh.wav@0" "$T/th.wav@0.3"
emit "$T/w.wav" SFX_ui_summary_drop -6
whoosh "$T/w.wav" 0.4 1100 600
emit "$T/w.wav" SFX_ui_summary_rise -7
arp "$T/w.wav" 0.08 1.2 chime 76 80 83
wet "$T/w.wav" "$T/w2.wav" 0.6
emit "$T/w2.wav" FTUE_prompt_appear_chimes -6
whoosh "$T/w.wav" 0.45 1500 500
emit "$T/w.wav" FTUE_UI_woosh -7
# The loading screen: two slow chords, round and round.
pad "$T/p1.wav" 4.6 -14 60 64 67 71
pad "$T/p2.wav" 4.6 -14 57 60 64 67
place "$T/w.wav" "$T/p1.wav@0" "$T/p2.wav@4" "$T/p1.wav@8"
S "$T/w.wav" "${WF[@]}" "$T/w2.wav" chorus 0.7 0.9 55 0.4 0.25 2 -t reverb 50 50 80 trim 0 9.5
emit_loop "$T/w2.wav" SFX_ui_loadscreen_loop 8 1.5 -9

echo "ambience"
AMB=10
AX=1.5
AL=$(awk -v l="$AMB" -v x="$AX" 'BEGIN { print l + x }')
# Layers of the city: a distant rumble, the air, and scattered events.
rumble() { gen "$1" synth "$AL" brownnoise lowpass "${3:-220}" gain "$2"; }
air() { gen "$1" synth "$AL" pinknoise highpass 400 lowpass 3000 tremolo 0.15 40 gain "$2"; }
murmur() { gen "$1" synth "$AL" brownnoise bandpass 500 1o tremolo 3.3 45 tremolo 0.4 30 gain "$2"; }
chirp() {  # out seed count
    gen "$T/ch.wav" synth 0.07 sine 3400:4300 fade q 0.01 0.07 0.04 gain -6
    S "$T/ch.wav" "${WF[@]}" "$T/ch2.wav" pad 0 0.05 repeat 1
    scatter "$1" "$T/ch2.wav" "$(randtimes "$3" "$AMB" "$2")" 0.18
}
crickets() { gen "$1" synth "$AL" sine 4600 tremolo 29 100 tremolo 0.9 85 gain "$2"; }
chimes() {  # out seed count: wind chimes in a pentatonic scale
    local notes=(86 88 91 93 96) items=() i=0 t
    for t in $(randtimes "$3" "$AMB" "$2"); do
        chime "$T/wc$i.wav" "${notes[$((i % 5))]}" 1.6 -26
        items+=("$T/wc$i.wav@$t")
        i=$((i + 1))
    done
    place "$1" "${items[@]}"
}
clinks() {  # out seed count: cups and glasses
    multi "$T/ckm.wav" 0.3 1v0.6,2v0.4 sine 2800 sine 4100
    fx "$T/ckm.wav" "$T/ck.wav" fade q 0.001 fade l 0 0.3 0.3 gain -8
    scatter "$1" "$T/ck.wav" "$(randtimes "$3" "$AMB" "$2")" 0.3
}
passing() { gen "$1" synth 4 pinknoise bandpass 600 1.5o fade q 2 4 2 gain "$2"; }
ambience() {  # name peak layer-files...
    local name=$1 peak=$2 items=() l
    shift 2
    for l in "$@"; do items+=("$l@0@0.3"); done
    place "$T/amb.wav" "${items[@]}"
    # The brown noise wanders below hearing; the high-pass keeps the loop centred.
    S "$T/amb.wav" "${WF[@]}" "$T/amb2.wav" highpass 35 reverb 30 50 60 trim 0 "$AL"
    emit_loop "$T/amb2.wav" "$name" "$AMB" "$AX" "$peak"
}
for level in 1 2 3; do
    rumble "$T/r.wav" -10
    air "$T/a.wav" -24
    murmur "$T/m.wav" $((-34 + 6 * level))
    chirp "$T/c.wav" $((50 + level)) $((4 + 3 * level))
    ambience "AMB_city_level${level}_day" -12 "$T/r.wav" "$T/a.wav" "$T/m.wav" "$T/c.wav"
    rumble "$T/r.wav" -14 180
    crickets "$T/k.wav" $((-40 + 2 * level))
    murmur "$T/m.wav" $((-40 + 5 * level))
    ambience "AMB_city_level${level}_night" -15 "$T/r.wav" "$T/k.wav" "$T/m.wav"
done
rumble "$T/r.wav" -12
gen "$T/rain.wav" synth "$AL" pinknoise highpass 1500 lowpass 7000 tremolo 0.2 20 gain -26
chime "$T/bell.wav" 64 3.0 -22
S "$T/bell.wav" "${WF[@]}" "$T/bells.wav" pad 5 0
ambience AMB_london_loop_01 -12 "$T/r.wav" "$T/rain.wav" "$T/bells.wav"
rumble "$T/r.wav" -8 260
murmur "$T/m.wav" -26
passing "$T/p1.wav" -22
S "$T/p1.wav" "${WF[@]}" "$T/p2.wav" pad 6.5 0
ambience AMB_newyork_loop_01 -11 "$T/r.wav" "$T/m.wav" "$T/p1.wav" "$T/p2.wav"
rumble "$T/r.wav" -14
murmur "$T/m.wav" -22
clinks "$T/k.wav" 61 7
ambience AMB_paris_loop_01 -12 "$T/r.wav" "$T/m.wav" "$T/k.wav"
rumble "$T/r.wav" -12
air "$T/a.wav" -22
chimes "$T/c.wav" 71 9
ambience AMB_tokyo_loop_01 -12 "$T/r.wav" "$T/a.wav" "$T/c.wav"
# Souvenirs.
multi "$T/humm.wav" "$AL" 1v0.7,2v0.3 sine 68 sine 136
fx "$T/humm.wav" "$T/hum.wav" tremolo 5.5 30 lowpass 400 gain -14
rumble "$T/r.wav" -18 300
ambience AMB_souvenir_blimp_loop -12 "$T/hum.wav" "$T/r.wav"
fountain_bands=(5000 3800 6500)
for i in 1 2 3; do
    gen "$T/water.wav" synth "$AL" whitenoise gain -20 highpass 700 \
        lowpass "${fountain_bands[$((i - 1))]}" tremolo 7.3 25 tremolo 11.1 20
    gen "$T/splash.wav" synth "$AL" brownnoise lowpass 500 tremolo 2.1 30 gain -16
    ambience "AMB_souvenir_fountain0$i" -12 "$T/water.wav" "$T/splash.wav"
done
gen "$T/chop.wav" synth "$AL" brownnoise lowpass 350 tremolo 10.5 85 gain -8
gen "$T/whine.wav" synth "$AL" sine 1150 tremolo 0.3 30 gain -40
ambience AMB_souvenir_helicopter_loop -12 "$T/chop.wav" "$T/whine.wav"
opera_chords=("60 64 67 72" "57 60 64 69" "53 57 60 65" "55 59 62 67")
for i in 1 2 3 4; do
    read -r -a chord <<<"${opera_chords[$((i - 1))]}"
    pad "$T/o1.wav" 6.5 -16 "${chord[@]}"
    pad "$T/o2.wav" 6.5 -18 "${chord[@]}"
    place "$T/o.wav" "$T/o1.wav@0" "$T/o2.wav@6"
    S "$T/o.wav" "${WF[@]}" "$T/choir.wav" bandpass 700 1.8o chorus 0.6 0.9 50 0.4 0.25 2 -t gain -4
    murmur "$T/m.wav" -28
    ambience "AMB_souvenir_operahouse0$i" -14 "$T/choir.wav" "$T/m.wav"
done

echo "music"
# A track: bars of chords, each with a pad, a bass on beats one and three,
# an arpeggio of plucks and, every other bar, a chime on the top note.
track() {  # out bpm beats arp-pattern chord...
    local out=$1 bpm=$2 beats=$3 pattern=$4
    shift 4
    local beat bar items=() b=0 chord notes
    beat=$(awk -v b="$bpm" 'BEGIN { print 60 / b }')
    bar=$(mul "$beat" "$beats")
    for chord in "$@"; do
        read -r -a notes <<<"$chord"
        local start
        start=$(mul "$b" "$bar")
        pad "$T/tp$b.wav" "$(mul "$bar" 1.2)" -22 "${notes[@]}"
        bass "$T/tb$b.wav" $((notes[0] - 12)) "$(mul "$beat" 2)" -13
        items+=("$T/tp$b.wav@$start" "$T/tb$b.wav@$start")
        if [ "$beats" -ge 4 ]; then
            cp "$T/tb$b.wav" "$T/tc$b.wav"
            items+=("$T/tc$b.wav@$(awk -v s="$start" -v b="$beat" 'BEGIN { print s + 2 * b }')@0.8")
        fi
        local k=0 idx
        for idx in $pattern; do
            if [ "$idx" != "-" ]; then
                local m=$((notes[idx % ${#notes[@]}] + 12 * (idx / ${#notes[@]})))
                pluck "$T/ta$b-$k.wav" "$m" 0.9 -20
                items+=("$T/ta$b-$k.wav@$(awk -v s="$start" -v b="$beat" -v k="$k" 'BEGIN { print s + k * b / 2 }')@0.8")
            fi
            k=$((k + 1))
        done
        if [ $((b % 2)) -eq 1 ]; then
            chime "$T/tm$b.wav" $((notes[${#notes[@]} - 1] + 12)) 1.8 -24
            items+=("$T/tm$b.wav@$start")
        fi
        b=$((b + 1))
    done
    place "$T/track.wav" "${items[@]}"
    S "$T/track.wav" "${WF[@]}" "$out" pad 0 3 highpass 35 reverb 35 50 70
}
# name bpm beats pattern chords...: each track loops over its chords.
music() {
    local name=$1 bpm=$2 beats=$3 pattern=$4
    shift 4
    local len
    track "$T/m.wav" "$bpm" "$beats" "$pattern" "$@"
    len=$(awk -v b="$bpm" -v n="$beats" -v c=$# 'BEGIN { printf "%.4f", 60 / b * n * c }')
    emit_loop "$T/m.wav" "$name" "$len" 1.5 -7
    # Locked: the same tune as if heard through a closed door.
    S "$T/m.wav" "${WF[@]}" "$T/ml.wav" lowpass 650 lowpass 900
    emit_loop "$T/ml.wav" "${name}_locked" "$len" 1.5 -11
}
music MUS_london_loop_01 92 4 "0 1 2 3 2 1 0 1" \
    "60 64 67 72" "57 60 64 69" "53 57 60 65" "55 59 62 67" "60 64 67 72" "53 57 60 65"
music MUS_newyork_loop_01 96 4 "0 2 1 3 0 2 1 3" \
    "55 58 62 65" "48 52 55 58" "53 57 60 64" "50 53 57 60" "55 58 62 65" "48 52 55 58"
music MUS_newyork_loop_02 100 4 "0 1 2 3 4 3 2 1" \
    "62 65 69 72" "55 59 62 65" "60 64 67 71" "57 60 64 67" "62 65 69 72" "55 59 62 65"
music MUS_newyork_loop_03 88 4 "0 - 2 1 3 - 2 1" \
    "57 60 64 67" "50 53 57 60" "55 59 62 65" "48 52 55 59" "57 60 64 67" "52 55 59 62"
music MUS_paris_loop_01 120 3 "0 1 2 1 2 1" \
    "57 60 64" "62 65 69" "55 59 62" "60 64 67" "53 57 60" "62 65 69" "52 56 59" "57 60 64" \
    "57 60 64" "62 65 69"
music MUS_tokyo_loop_01 84 4 "0 2 3 4 3 2 1 2" \
    "62 66 69 71" "59 62 66 69" "55 59 62 66" "57 62 64 69" "62 66 69 71"

echo "lobby and popups"
pluck "$T/n.wav" 91 0.09 -12
gen "$T/t.wav" synth 0.012 whitenoise gain -14 highpass 3000 fade l 0 0.012 0.012
place "$T/w.wav" "$T/t.wav@0" "$T/n.wav@0.002"
emit "$T/w.wav" ui_click -8
whoosh "$T/wh.wav" 0.25 1700 500 -8
arp "$T/a.wav" 0.06 0.4 pluck 79 86
place "$T/w.wav" "$T/wh.wav@0" "$T/a.wav@0.12"
wet "$T/w.wav" "$T/w2.wav" 0.3
emit "$T/w2.wav" ui_popup_open -8
whoosh "$T/wh.wav" 0.22 1400 -500 -8
arp "$T/a.wav" 0.06 0.35 pluck 86 79
place "$T/w.wav" "$T/a.wav@0" "$T/wh.wav@0.03"
emit "$T/w.wav" ui_popup_close -9
arp "$T/a.wav" 0.09 1.4 chime 72 76 79 84 88
pad "$T/p.wav" 2.0 -18 60 64 67 72
sparkle "$T/s.wav" 1.0 43 8
place "$T/w.wav" "$T/a.wav@0" "$T/p.wav@0.4" "$T/s.wav@0.45"
wet "$T/w.wav" "$T/w2.wav" 0.8
emit "$T/w2.wav" level_up -3
pluck "$T/w.wav" 96 0.06 -14
emit "$T/w.wav" xp_tick -12
gen "$T/th.wav" synth 0.12 sine 140 fade q 0.002 fade l 0 0.12 0.12 gain -10
gen "$T/ck.wav" synth 0.02 whitenoise gain -10 bandpass 2500 1o fade l 0 0.02 0.02
arp "$T/a.wav" 0.08 1.2 chime 79 84 91
place "$T/w.wav" "$T/ck.wav@0" "$T/th.wav@0.005" "$T/a.wav@0.15"
wet "$T/w.wav" "$T/w2.wav" 0.6
emit "$T/w2.wav" unlock -4
whoosh "$T/w.wav" 0.3 1250 450 -6
emit "$T/w.wav" carousel_slide -8
sparkle "$T/s.wav" 0.7 47 7
arp "$T/a.wav" 0.05 0.8 chime 91 96 100
place "$T/w.wav" "$T/a.wav@0" "$T/s.wav@0.08"
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" diamonds -6

echo "in-game screens"
whoosh "$T/wh.wav" 0.45 1500 700 -6
arp "$T/a.wav" 0.07 0.9 chime 79 84
place "$T/w.wav" "$T/wh.wav@0" "$T/a.wav@0.3"
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" round_banner -5
arp "$T/a.wav" 0.12 1.0 soft 72 67 72 76
gen "$T/th.wav" synth 0.2 sine 110 fade q 0.003 fade l 0 0.2 0.2 gain -12
place "$T/w.wav" "$T/th.wav@0" "$T/a.wav@0.02"
wet "$T/w.wav" "$T/w2.wav" 0.6
emit "$T/w2.wav" round_end -6
arp "$T/a.wav" 0.11 1.6 chime 72 76 79 84 88
pad "$T/p.wav" 2.4 -18 60 64 67 72 76
sparkle "$T/s.wav" 1.6 53 10
place "$T/w.wav" "$T/a.wav@0" "$T/p.wav@0.5" "$T/s.wav@0.55"
wet "$T/w.wav" "$T/w2.wav" 1.0
emit "$T/w2.wav" game_win -3
arp "$T/a.wav" 0.3 1.0 soft 69 68 67 63
pad "$T/p.wav" 2.0 -22 51 55 58
place "$T/w.wav" "$T/a.wav@0" "$T/p.wav@0.9"
wet "$T/w.wav" "$T/w2.wav" 0.8
emit "$T/w2.wav" game_lose -5
gen "$T/rise.wav" synth 1.1 sine 220:1320 fade q 0.05 1.1 0.2 gain -16
arp "$T/a.wav" 0.06 1.6 chime 84 88 91 96 100
sparkle "$T/s.wav" 1.2 59 9
place "$T/w.wav" "$T/rise.wav@0" "$T/a.wav@1.0" "$T/s.wav@1.05"
wet "$T/w.wav" "$T/w2.wav" 1.0
emit "$T/w2.wav" moon_shot -3
gen "$T/crack.wav" synth 0.03 whitenoise gain -6 highpass 2500 fade l 0 0.03 0.03
gen "$T/crack2.wav" synth 0.02 whitenoise gain -9 highpass 3500 fade l 0 0.02 0.02
arp "$T/g.wav" 0.05 1.0 chime 86 81 77
place "$T/w.wav" "$T/crack.wav@0" "$T/crack2.wav@0.07" "$T/g.wav@0.02"
wet "$T/w.wav" "$T/w2.wav" 0.7
emit "$T/w2.wav" hearts_broken -4
gen "$T/up.wav" synth 0.25 sine 400:1200 fade q 0.005 fade l 0 0.25 0.25 gain -12
sparkle "$T/s.wav" 0.5 61 5
place "$T/w.wav" "$T/up.wav@0" "$T/s.wav@0.12"
wet "$T/w.wav" "$T/w2.wav" 0.4
emit "$T/w2.wav" powerup_use -5
flick "$T/f1.wav" 1900 0.06 150
flick "$T/f2.wav" 2100 0.06 160
pluck "$T/n.wav" 88 0.2 -16
place "$T/w.wav" "$T/n.wav@0" "$T/f1.wav@0.02" "$T/f2.wav@0.1@0.85"
emit "$T/w.wav" button_pass -6

echo "meta screens"
gen "$T/th.wav" synth 0.15 sine 130 fade q 0.002 fade l 0 0.15 0.15 gain -10
gen "$T/ck.wav" synth 0.02 whitenoise gain -10 bandpass 2200 1o fade l 0 0.02 0.02
whoosh "$T/wh.wav" 0.5 1800 900 -6
arp "$T/a.wav" 0.06 1.4 chime 79 83 86 91 95
sparkle "$T/s.wav" 1.2 67 10
place "$T/w.wav" "$T/ck.wav@0" "$T/th.wav@0.01" "$T/wh.wav@0.08" "$T/a.wav@0.35" "$T/s.wav@0.4"
wet "$T/w.wav" "$T/w2.wav" 0.8
emit "$T/w2.wav" prize_box_open -3
arp "$T/a.wav" 0.08 1.0 chime 84 88 91
sparkle "$T/s.wav" 0.6 71 5
place "$T/w.wav" "$T/a.wav@0" "$T/s.wav@0.15"
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" reward -5
arp "$T/a.wav" 0.1 1.2 chime 72 79 84
pad "$T/p.wav" 1.4 -20 60 67 72
place "$T/w.wav" "$T/a.wav@0" "$T/p.wav@0.2"
wet "$T/w.wav" "$T/w2.wav" 0.6
emit "$T/w2.wav" goal_complete -4
whoosh "$T/wh.wav" 0.7 1500 800 -7
arp "$T/a.wav" 0.05 1.6 chime 76 81 85 88 93
sparkle "$T/s.wav" 1.0 73 8
place "$T/w.wav" "$T/wh.wav@0" "$T/a.wav@0.5" "$T/s.wav@0.55"
wet "$T/w.wav" "$T/w2.wav" 1.0
emit "$T/w2.wav" souvenir_unlock -3
gen "$T/ck.wav" synth 0.015 whitenoise gain -10 bandpass 3000 1o fade l 0 0.015 0.015
arp "$T/a.wav" 0.07 0.9 chime 88 91 96
multi "$T/rgm.wav" 0.4 1v0.6,2v0.4 sine 2600 sine 3900
fx "$T/rgm.wav" "$T/rg.wav" fade q 0.001 fade l 0 0.4 0.4 gain -16
place "$T/w.wav" "$T/ck.wav@0" "$T/rg.wav@0.02" "$T/a.wav@0.12"
wet "$T/w.wav" "$T/w2.wav" 0.5
emit "$T/w2.wav" purchase -5

echo "done: $(find "$OUT" -name '*.ogg' | wc -l) clips, $(du -sh "$OUT" | cut -f1)"
