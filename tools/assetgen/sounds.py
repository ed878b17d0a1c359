"""The logo jingle and the looping background tune, synthesised sample by sample."""

import math
import random
import struct
import wave

RATE = 22050


def _midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def _tone(buf, start, dur, freq, vol, kind="sine", decay=3.0):
    """Adds one note; it starts and ends at silence so nothing clicks, and stays in its slot."""
    n0, n = int(start * RATE), int(dur * RATE)
    attack, release = int(0.005 * RATE), int(min(0.03, dur / 3) * RATE)
    for i in range(n):
        t = i / RATE
        ph = freq * t
        if kind == "sine":
            s = math.sin(2 * math.pi * ph)
        elif kind == "bell":
            s = math.sin(2 * math.pi * ph + 1.2 * math.sin(2 * math.pi * 2 * ph) * math.exp(-6 * t))
            s += 0.25 * math.sin(2 * math.pi * 3 * ph)
        elif kind == "triangle":
            s = 4 * abs((ph % 1) - 0.5) - 1
        elif kind == "pulse":
            s = 0.6 if (ph % 1) < 0.25 else -0.2
        else:
            raise ValueError(kind)
        env = math.exp(-decay * t)
        if i < attack:
            env *= i / attack
        if i > n - release:
            env *= max(0.0, (n - i) / release)
        j = n0 + i
        if j < len(buf):
            buf[j] += s * env * vol


def _noise(buf, start, dur, vol, rng):
    n0, n = int(start * RATE), int(dur * RATE)
    prev = 0.0
    for i in range(n):
        x = rng.uniform(-1, 1)
        s, prev = x - prev, x  # crude high-pass: a hat, not a rumble
        j = n0 + i
        if j < len(buf):
            buf[j] += s * vol * (1 - i / n) ** 3


def _wav(path, buf, peak=0.85):
    m = max(1e-9, max(abs(v) for v in buf))
    k = peak / m
    data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v * k)) * 32767)) for v in buf)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def logo_jingle(path):
    """A rising bell arpeggio that rings out: about 1.8 seconds."""
    buf = [0.0] * int(1.8 * RATE)
    for i, n in enumerate((72, 76, 79, 84)):
        _tone(buf, i * 0.12, 1.8 - i * 0.12, _midi(n), 0.5, "bell", decay=2.2)
    for n in (60, 67):
        _tone(buf, 0.36, 1.44, _midi(n), 0.25, "sine", decay=2.0)
    _wav(path, buf)


# Eight bars of 4/4 at 120 beats per minute: 16 seconds, then it loops.
BEAT = 0.5
CHORDS = [[60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62], [60, 64, 67], [57, 60, 64],
          ([50, 53, 57], [55, 59, 62]), [60, 64, 67]]
MELODY = [  # (midi note or None, length in eighths), two bars a line
    (67, 2), (72, 2), (76, 2), (79, 2), (81, 3), (79, 1), (76, 2), (72, 2),
    (77, 2), (81, 2), (84, 2), (81, 2), (79, 4), (74, 2), (71, 2),
    (76, 2), (79, 2), (84, 3), (83, 1), (81, 2), (76, 2), (72, 2), (76, 2),
    (74, 2), (77, 2), (79, 2), (83, 2), (84, 4), (None, 4),
]


def background_tune(path):
    bars = len(CHORDS)
    buf = [0.0] * int(bars * 4 * BEAT * RATE)
    eighth = BEAT / 2
    rng = random.Random(7)
    for bar, chord in enumerate(CHORDS):
        halves = chord if isinstance(chord, tuple) else (chord, chord)
        t0 = bar * 4 * BEAT
        for half, triad in enumerate(halves):
            th = t0 + half * 2 * BEAT
            _tone(buf, th, 2 * BEAT, _midi(triad[0] - 24), 0.55, "triangle", decay=1.5)
            for k, idx in enumerate((0, 1, 2, 1)):
                _tone(buf, th + k * eighth, eighth, _midi(triad[idx]), 0.12, "pulse", decay=6.0)
        for k in range(8):
            if k % 2 == 1:
                _noise(buf, t0 + k * eighth, 0.04, 0.08, rng)
    t = 0.0
    for note, length in MELODY:
        if note is not None:
            _tone(buf, t, length * eighth, _midi(note), 0.35, "triangle", decay=1.2)
        t += length * eighth
    assert abs(t - bars * 4 * BEAT) < 1e-9, "the tune must fill its bars exactly to loop"
    _wav(path, buf)


# In numbering order: (name, file, writer).
SOUNDS = [
    ("sfxLogo", "sounds/sfxLogo.wav", logo_jingle),
    ("BGM", "sounds/BGM.wav", background_tune),
]
