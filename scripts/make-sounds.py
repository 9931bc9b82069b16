#!/usr/bin/env python3
"""Writes the game's sounds (assets/sounds/*.wav): the short clips of the game's events and the two
music loops, synthesised from one description so that they can be changed and made again.

    scripts/make-sounds.py [--check]

The output is the same on every run (the noise comes from a fixed seed), so the committed files
are exactly what this script writes; --check only compares and exits 1 when a file differs. Each
clip is 16-bit mono at 22,050 Hz. The loops (the hum and the music) end where they begin, so they
repeat without a click. `clipLength` of an AudioSource is the clip's length in seconds: the
lengths are printed.
"""

import io
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "assets" / "sounds"


def seconds(n):
    return int(round(n * RATE))


class Noise:
    """White noise from a seeded generator, and the same through a one-pole low-pass."""

    def __init__(self, seed):
        self.random = random.Random(seed)
        self.low = 0.0

    def white(self):
        return self.random.uniform(-1.0, 1.0)

    def lowpass(self, cutoff):
        a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
        self.low += a * (self.white() - self.low)
        return self.low


def decay(t, rate):
    return math.exp(-t * rate)


def attack(t, length):
    return min(1.0, t / length) if length > 0 else 1.0


def step():
    noise = Noise(1)
    out = []
    for i in range(seconds(0.14)):
        t = i / RATE
        thump = math.sin(2 * math.pi * (90 - 200 * t) * t) * decay(t, 40)
        scuff = noise.lowpass(1800) * 2.5 * decay(t, 30)
        out.append(0.7 * thump + 0.5 * scuff)
    return out


def shot():
    noise = Noise(2)
    out = []
    phase = 0.0
    for i in range(seconds(0.22)):
        t = i / RATE
        phase += 2 * math.pi * (520 * decay(t, 14) + 70) / RATE
        crack = noise.white() * decay(t, 35)
        body = math.sin(phase) * decay(t, 18)
        out.append(0.55 * crack + 0.5 * body)
    return out


def launch():
    noise = Noise(3)
    out = []
    for i in range(seconds(0.45)):
        t = i / RATE
        cutoff = 600 + 3000 * t
        env = attack(t, 0.03) * decay(t, 6)
        out.append(noise.lowpass(cutoff) * 3.0 * env)
    return out


def beam():
    out = []
    for i in range(seconds(0.25)):
        t = i / RATE
        # A buzzing, slightly wavering tone; the tick overlaps the next one at four a second.
        f = 180 + 8 * math.sin(2 * math.pi * 9 * t)
        saw = 2 * ((f * t) % 1.0) - 1
        env = attack(t, 0.02) * min(1.0, (0.25 - t) / 0.05)
        out.append(0.35 * saw * env + 0.2 * math.sin(2 * math.pi * 2 * f * t) * env)
    return out


def explosion():
    noise = Noise(4)
    rumble = Noise(5)
    out = []
    for i in range(seconds(1.4)):
        t = i / RATE
        blast = noise.lowpass(2500 * decay(t, 3) + 120) * 3.0 * decay(t, 4)
        low = rumble.lowpass(90) * 9.0 * attack(t, 0.02) * decay(t, 2.2)
        boom = math.sin(2 * math.pi * (60 - 25 * t) * t) * decay(t, 5)
        out.append(0.6 * blast + 0.6 * low + 0.5 * boom)
    return out


def splash():
    noise = Noise(6)
    out = []
    for i in range(seconds(0.7)):
        t = i / RATE
        burst = noise.lowpass(2200 * decay(t, 2) + 300) * 3.0
        env = attack(t, 0.01) * decay(t, 5)
        bubble = math.sin(2 * math.pi * (400 + 900 * t) * t) * 0.25 * decay(max(t - 0.15, 0), 9) * (t > 0.15)
        out.append(0.7 * burst * env + bubble)
    return out


def buzz():
    out = []
    for i in range(seconds(0.6)):
        t = i / RATE
        f = 220 + 60 * t
        wing = 2 * ((f * t) % 1.0) - 1
        flutter = 0.6 + 0.4 * math.sin(2 * math.pi * 30 * t)
        env = attack(t, 0.05) * min(1.0, (0.6 - t) / 0.2)
        out.append(0.4 * wing * flutter * env)
    return out


def change():
    out = []
    phase = 0.0
    for i in range(seconds(0.45)):
        t = i / RATE
        phase += 2 * math.pi * (300 + 900 * t) / RATE
        env = attack(t, 0.02) * min(1.0, (0.45 - t) / 0.15)
        out.append(0.45 * math.sin(phase) * env + 0.15 * math.sin(2 * phase) * env)
    return out


def star():
    out = []
    for i in range(seconds(0.8)):
        t = i / RATE
        ring = sum(a * math.sin(2 * math.pi * f * t) * decay(t, d)
                   for f, a, d in ((1318.5, 0.5, 5), (1975.5, 0.3, 7), (2637.0, 0.2, 9)))
        out.append(ring * attack(t, 0.003))
    return out


def click():
    out = []
    for i in range(seconds(0.05)):
        t = i / RATE
        out.append(0.6 * math.sin(2 * math.pi * 1400 * t) * decay(t, 90))
    return out


def hit():
    # A short bright tick with a metallic ring, heard over the gun's own shot.
    out = []
    for i in range(seconds(0.09)):
        t = i / RATE
        tick = math.sin(2 * math.pi * 2400 * t) * decay(t, 60) + 0.5 * math.sin(2 * math.pi * 3700 * t) * decay(t, 80)
        out.append(tick * attack(t, 0.002))
    return out


def hum():
    # Two seconds that repeat: every partial makes a whole number of cycles in the loop.
    length = 2.0
    fade = seconds(0.1)
    noise = Noise(7)
    out = []
    for i in range(seconds(length) + fade):
        t = i / RATE
        drone = (0.35 * math.sin(2 * math.pi * 55 * t) + 0.2 * math.sin(2 * math.pi * 82.5 * t) +
                 0.1 * math.sin(2 * math.pi * 110 * t)) * (0.8 + 0.2 * math.sin(2 * math.pi * 0.5 * t))
        out.append(drone + 0.08 * noise.lowpass(300))
    # The noise does not repeat by itself: the extra tail is cross-faded into the start.
    for k in range(fade):
        w = k / fade
        out[k] = out[k] * w + out[-fade + k] * (1 - w)
    return out[:-fade]


NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def pitch(name):
    """'A4' is 440 Hz; 'C#5', 'Bb3'."""
    semis = NOTES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis, rest = semis + 1, rest[1:]
    elif rest.startswith("b"):
        semis, rest = semis - 1, rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


def music(bpm, chords, melody, bass_octave, lead_voice):
    """Chords (a list of note lists, one bar each, four beats), an arpeggio over them, a bass on
    each bar's root and a melody (note or None per half beat), all ending inside the loop."""
    beat = 60.0 / bpm
    bars = len(chords)
    length = bars * 4 * beat
    out = [0.0] * seconds(length)

    def add(freq, start, duration, gain, voice):
        first = seconds(start)
        count = seconds(duration)
        for k in range(count):
            i = first + k
            if i >= len(out):
                break
            t = k / RATE
            env = attack(t, 0.01) * min(1.0, (duration - t) / 0.04) * decay(t, 1.2 if voice == "pad" else 3.0)
            p = 2 * math.pi * freq * t
            if voice == "pad":
                s = math.sin(p) + 0.3 * math.sin(2 * p)
            elif voice == "pluck":
                s = math.sin(p) + 0.5 * math.sin(2 * p) * decay(t, 8) + 0.25 * math.sin(3 * p) * decay(t, 12)
            else:  # a soft square lead
                s = math.sin(p) + 0.3 * math.sin(3 * p) + 0.15 * math.sin(5 * p)
            out[i] += gain * env * s

    for bar, chord in enumerate(chords):
        start = bar * 4 * beat
        for note in chord:
            add(pitch(note), start, 4 * beat - 0.02, 0.07, "pad")
        root = chord[0][:-1] + str(bass_octave)
        add(pitch(root), start, 2 * beat - 0.02, 0.22, "pluck")
        add(pitch(root), start + 2 * beat, 2 * beat - 0.02, 0.18, "pluck")
        for k in range(8):
            note = chord[k % len(chord)]
            add(pitch(note) * 2, start + k * beat / 2, beat / 2 - 0.01, 0.05, "pluck")
    for k, note in enumerate(melody):
        if note:
            add(pitch(note), k * beat / 2, beat / 2 * 1.8, 0.09, lead_voice)
    return out


def menu_music():
    chords = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]]
    melody = ["E5", None, "G5", None, "E5", "D5", "C5", None, "A4", None, "C5", None, "E5", None, None, None,
              "F5", None, "E5", None, "C5", None, "A4", None, "B4", None, "D5", None, "G4", None, None, None]
    return music(96, chords, melody, 2, "pluck")


def level_music():
    chords = [["A3", "C4", "E4"], ["F3", "A3", "C4"], ["D3", "F3", "A3"], ["E3", "G#3", "B3"]] * 2
    melody = (["A4", "A4", "C5", None, "E5", None, "D5", "C5", "A4", None, None, None, "F4", "A4", "C5", None,
               "D5", None, "F5", "E5", "D5", None, "A4", None, "B4", None, "E5", None, "G#4", None, None, None]
              + [None] * 32)
    return music(120, chords, melody, 2, "lead")


CLIPS = {
    "step": step, "shot": shot, "launch": launch, "beam": beam, "explosion": explosion,
    "splash": splash, "buzz": buzz, "change": change, "star": star, "click": click, "hit": hit, "hum": hum,
    "menu-music": menu_music, "level-music": level_music,
}


def wav_bytes(samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    # Every clip is brought to the same peak; the scenes set how loud each one plays.
    scale = 0.89 / peak
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767))) for s in samples)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
    return buffer.getvalue()


def main():
    check = "--check" in sys.argv[1:]
    OUT.mkdir(parents=True, exist_ok=True)
    differs = []
    for name, make in CLIPS.items():
        samples = make()
        data = wav_bytes(samples)
        path = OUT / (name + ".wav")
        print(f"{name}: {len(samples) / RATE:.3f} s")
        if check:
            if not path.exists() or path.read_bytes() != data:
                differs.append(path.name)
        else:
            path.write_bytes(data)
    if differs:
        print("differs from scripts/make-sounds.py: " + ", ".join(differs), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
