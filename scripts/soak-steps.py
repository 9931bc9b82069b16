#!/usr/bin/env python3
"""Prints the random scenario of one soak run (scripts/soak.sh) as a JSON array of steps.

    scripts/soak-steps.py SECONDS SEED DUMP_FILE

Steps: axes, buttons, presses and clicks on the level's widgets, the form slider, then a dump of the
scene to DUMP_FILE one second before the end. A scenario holds at most 100,000 steps (the data files'
array limit): a run too long for one step every 0.78 s on average spreads its steps further apart, so
that a run of any length (up to --seconds' 1,000,000) stays within the limit and has input to its end.
"""

import json
import random
import sys

# The data files' array limit, less room for the last step and the closing half of a pair.
MAX_STEPS = 100_000 - 3
# Steps per draw on average (some kinds add a second step), and the seconds between draws on average.
STEPS_PER_DRAW = 1.45
SECONDS_PER_DRAW = 0.775


def main():
    seconds, seed, dump = float(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    # Aimed at 90% of the limit, so that chance rarely brings the hard stop below into play.
    expected = seconds / SECONDS_PER_DRAW * STEPS_PER_DRAW
    spread = max(1.0, expected / (0.9 * MAX_STEPS))
    axes = ["Horizontal", "Vertical", "Mouse X", "Mouse Y"]
    buttons = ["Weapon %d" % i for i in range(1, 10)]
    # Home and next level leave the level scene for good, so they are not pressed: a soak of a level
    # must play that level for all of its time (the replay button reloads the same scene).
    widgets = ["BeamButton", "BombButton", "UpButton", "DownButton", "PauseButton", "ResumeButton",
               "ReplayButton"]
    steps, t = [], 0.0
    while len(steps) + 2 <= MAX_STEPS:
        t += rng.uniform(0.05, 1.5) * spread
        if t >= seconds:
            break
        kind = rng.random()
        at = round(t, 3)
        if kind < 0.4:
            steps.append({"time": at, "axis": rng.choice(axes), "value": round(rng.uniform(-1, 1), 2)})
        elif kind < 0.6:
            button = rng.choice(buttons)
            steps.append({"time": at, "pressButton": button})
            steps.append({"time": round(at + rng.uniform(0.05, 0.8), 3), "releaseButton": button})
        elif kind < 0.75:
            # Pause and home stop the run's level for a while; resume comes often enough to keep playing.
            steps.append({"time": at, "click": rng.choice(widgets)})
            steps.append({"time": round(at + 0.2, 3), "click": "ResumeButton"})
        elif kind < 0.9:
            steps.append({"time": at, "slide": "PlayerSlider", "value": rng.choice([0, 0.5, 1])})
        else:
            steps.append({"time": at, "press": "Joystick"})
            steps.append({"time": round(at + rng.uniform(0.1, 2), 3), "release": "Joystick"})
    # The last moment is dumped, so that the soak sees the run still in the level scene.
    steps.append({"time": round(max(seconds - 1.0, 0.0), 3), "dump": dump})
    print(json.dumps(steps))


if __name__ == "__main__":
    main()
