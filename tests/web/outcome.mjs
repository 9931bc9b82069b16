// How a run of the game ended, as a player sees it, read from a dump of its last frame.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const native = path.resolve(root, process.env.FORMSHIFT_NATIVE ?? "build/test/formshift");

export function outcome(dumpFile) {
    const dump = JSON.parse(readFileSync(dumpFile, "utf8"));
    const active = (p) => dump.objects.find((o) => o.path === p)?.activeSelf ?? false;
    const hero = dump.objects.find((o) => o.path === "Hero");
    const health = hero?.components.find((c) => "currentHealth" in (c.fields ?? {}))?.fields.currentHealth;
    const stars = [0, 1, 2].filter((i) => active(`Canvas/LevelCompletePanel/Star${i}`)).length;
    return { levelComplete: active("Canvas/LevelCompletePanel"), gameOver: active("Canvas/GameOverPanel"), stars, health };
}

// The native game's end of a recording.
export function nativeEnd(recording) {
    const dir = mkdtempSync(path.join(tmpdir(), "formshift-native-"));
    try {
        const dump = path.join(dir, "end.json");
        const run = spawnSync(native, ["--replay", recording, "--dump", dump],
                              { encoding: "utf8", env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" } });
        if (run.status !== 0) throw new Error(`the native replay failed: ${run.stderr}`);
        return outcome(dump);
    } finally {
        rmSync(dir, { recursive: true, force: true });
    }
}
