#!/usr/bin/env python3
"""Lists the tones in raw audio (signed 16-bit, native order, mono) as SDL's
disk audio driver writes it: one line "FREQUENCY_HZ DURATION_MS" per stretch
of sound between silences.

    tones.py FILE [SAMPLE_RATE]
"""
import array
import sys

SILENCE_GAP = 200  # zero samples that end a tone


def tones(samples, rate):
    found, start, zeros = [], None, 0
    for i, value in enumerate(list(samples) + [0] * SILENCE_GAP):
        if value:
            if start is None:
                start = i
            zeros, end = 0, i
        elif start is not None:
            zeros += 1
            if zeros == SILENCE_GAP:
                found.append(samples[start:end + 1])
                start = None
    for tone in found:
        flips = sum(1 for a, b in zip(tone, tone[1:]) if (a > 0) != (b > 0))
        seconds = len(tone) / rate
        yield round(flips / 2 / seconds), round(seconds * 1000)


def main():
    samples = array.array("h")
    with open(sys.argv[1], "rb") as f:
        samples.frombytes(f.read())
    rate = int(sys.argv[2]) if len(sys.argv) > 2 else 48000
    for frequency, milliseconds in tones(samples, rate):
        print(frequency, milliseconds)


if __name__ == "__main__":
    main()
