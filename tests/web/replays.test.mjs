// The recorded wins played back by the wasm build in node end as they do natively: the level complete,
// the same stars, the same health left, and the world's hash the same every 300 frames on the way (both
// builds use the same math functions and no fused multiply-adds, so the simulation is bit-identical).
//   FORMSHIFT_NATIVE=build/test/formshift FORMSHIFT_WEB=build/web node --test tests/web/replays.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { native, outcome } from "./outcome.mjs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const wasm = path.resolve(root, process.env.FORMSHIFT_WEB ?? "build/web", "formshift.js");
const replays = path.join(root, "tests/scenarios/replays");

function replay(command, args, recording, dir, name) {
    const dump = path.join(dir, `${name}.json`);
    const run = spawnSync(command, [...args, "--replay", recording, "--hash-every", "300", "--dump", dump], {
        encoding: "utf8",
        env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" },
        maxBuffer: 64 * 1024 * 1024,
    });
    assert.equal(run.status, 0, `${name} run failed: ${run.stderr}`);
    assert.doesNotMatch(run.stdout, /error: /, `${name} run wrote an error line`);
    const hashes = run.stdout.split("\n").filter((line) => line.startsWith("[hash]"));
    return { ...outcome(dump), hashes };
}

for (const file of readdirSync(replays).filter((f) => /^win_.*\.json$/.test(f))) {
    test(`${file} replays in wasm to the native end`, () => {
        const dir = mkdtempSync(path.join(tmpdir(), "formshift-web-replay-"));
        try {
            const recording = path.join(replays, file);
            const natively = replay(native, [], recording, dir, "native");
            const inWasm = replay(process.execPath, ["--no-experimental-fetch", wasm], recording, dir, "wasm");
            assert.equal(natively.levelComplete, true, "the native run does not end won");
            const { hashes: nativeHashes, ...nativeEnd } = natively;
            const { hashes: wasmHashes, ...wasmEnd } = inWasm;
            assert.deepEqual(wasmEnd, nativeEnd);
            assert.ok(nativeHashes.length > 1, `the native run printed ${nativeHashes.length} hash lines`);
            const same = nativeHashes.filter((line, i) => line === wasmHashes[i]).length;
            const firstDifferent = nativeHashes.find((line, i) => line !== wasmHashes[i]);
            assert.deepEqual(wasmHashes, nativeHashes,
                             `${same} of ${nativeHashes.length} hash lines as natively; first differing: ${firstDifferent}`);
        } finally {
            rmSync(dir, { recursive: true, force: true });
        }
    });
}
