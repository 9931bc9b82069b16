// How long the page takes from navigation to the main menu's first picture, a few runs in fresh
// private contexts (a first visit), with where the time goes: the downloads, the code's compile,
// and the start up to the first frame (store, scene load, first picture).
//   FORMSHIFT_WEB=build/web node tests/web/start-time.mjs [RUNS]
import { loadavg } from "node:os";
import * as web from "./browser.mjs";

const runs = Number(process.argv[2] ?? 5);
const session = await web.openBrowser();
const figures = [];
try {
    for (let i = 0; i < runs; ++i) {
        const context = await session.browser.createIncognitoBrowserContext();
        const { page } = await web.openPage(session, "?no-offline", web.phone, context);
        figures.push(await page.evaluate(() => {
            const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
            const fetched = (file) => performance.getEntriesByType("resource").find((e) => e.name.endsWith(file));
            return {
                firstFrame: at("formshift-first-frame"),
                downloaded: at("formshift-downloaded"),
                compiled: at("formshift-compiled"),
                wasm: fetched("formshift-web.wasm")?.responseEnd,
                data: fetched("formshift-web.data")?.responseEnd,
            };
        }));
        await context.close();
    }
} finally {
    await session.close();
}
const sorted = (key) => figures.map((f) => f[key]).sort((a, b) => a - b);
const median = (key) => sorted(key)[Math.floor(runs / 2)];
const max = (key) => sorted(key)[runs - 1];
console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")}`);
for (const key of ["wasm", "data", "downloaded", "compiled", "firstFrame"])
    console.log(`${key.padEnd(11)} median ${median(key).toFixed(0)} ms, max ${max(key).toFixed(0)} ms  (${sorted(key).map((v) => v.toFixed(0)).join(" ")})`);
