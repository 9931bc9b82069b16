#!/usr/bin/env python3
"""Completes the browser build's page folder after the link: the page's own files, the icons, the
recorded wins a page can replay (?replay=NAME), the build's list of files with their sizes and
digests (page.js checks each download against it) and the service worker, which caches exactly
those files under the build's own name, so that a new build replaces the cached one.
Usage: make-page.py --page BUILD/page --source SOURCE-FOLDER"""
import argparse
import hashlib
import json
import shutil
import subprocess
import sys
from pathlib import Path

PAGE_FILES = ("index.html", "page.js", "page.css", "manifest.webmanifest")
GAME_FILES = ("formshift-web.js", "formshift-web.wasm", "formshift-web.data")


def copy_if_changed(source, target):
    if not target.exists() or target.read_bytes() != source.read_bytes():
        shutil.copyfile(source, target)


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True, type=Path)
    parser.add_argument("--source", required=True, type=Path)
    args = parser.parse_args()
    page, web = args.page, args.source / "web"

    for name in PAGE_FILES:
        copy_if_changed(web / name, page / name)
    subprocess.run([sys.executable, str(web / "make-icons.py"), str(page / "icons")], check=True)
    (page / "replays").mkdir(exist_ok=True)
    replays = sorted((args.source / "tests/scenarios/replays").glob("win_*.json"))
    for replay in replays:
        copy_if_changed(replay, page / "replays" / replay.name)

    files = {name: {"size": (page / name).stat().st_size, "sha256": digest(page / name)} for name in GAME_FILES}
    cached = ["./", "build-info.json", *PAGE_FILES, *GAME_FILES, "icons/icon-192.png", "icons/icon-512.png",
              *(f"replays/{r.name}" for r in replays)]
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()
                           + b"".join((page / n).read_bytes() for n in PAGE_FILES)).hexdigest()[:16]
    info = {"build": build, "files": files}
    (page / "build-info.json").write_text(json.dumps(info, indent=1) + "\n")
    worker = (web / "service-worker.js").read_text()
    worker = worker.replace("__BUILD__", build).replace("__FILES__", json.dumps(cached))
    (page / "service-worker.js").write_text(worker)


if __name__ == "__main__":
    main()
