// How fast the browser build draws a level in Debian's headless chromium (software WebGL 2): serves
// build/web/page, opens it at 1280x720 with one device pixel per CSS pixel, starts a level at 60 fps,
// lets it settle, and records the animation frames for a while. Prints the distribution of the
// frame times (the gaps between animation frames), of the page's own work in each frame (the game's
// frame in wasm and its WebGL calls, as the browser's animation-frame callback spends it), the CPU
// time each chromium process spent per frame (the GPU process does the software rasterising), and
// the machine's load, which on a shared machine moves every figure. Run by hand:
//   node tests/web/frame-rate.mjs [--level N] [--seconds S] [--settle S] [--count-gl] [--floor] [--uncapped]
//                                 [--trace FILE] [--shot FILE] [--query "a=b&c=d"]
//   --level N     the level to play (0-based, as the game stores it; default 1, the harbour, the
//                 slowest to draw: the ship has more triangles, the harbour more pixels to shade)
//   --count-gl    also counts the WebGL calls of a frame (draws, triangles, state changes); their
//                 counting costs time, so it runs as a separate pass after the timed one
//   --uncapped    animation frames as fast as the browser can draw them, not at the display's 60 Hz:
//                 the game frames drawn a second then say what a frame costs, for comparing builds
//   --floor       also times a page that only clears its canvas: what the browser cannot go below
//   --trace FILE  writes a Chrome trace of the timed frames (open it in the browser's tracing tool)
//   --shot FILE   a picture of the page after the timed frames
//   --query Q     more page parameters
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { middle, widgetRect } from "./browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const pageDir = path.resolve(root, process.env.FORMSHIFT_WEB ?? "build/web", "page");

function option(name, fallback) {
    const at = process.argv.indexOf(name);
    return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const level = Number(option("--level", "1"));
const seconds = Number(option("--seconds", "10"));
const settle = Number(option("--settle", "6"));
const tracePath = option("--trace", "");
const shotPath = option("--shot", "");
const extraQuery = option("--query", "");
const countGl = process.argv.includes("--count-gl");
const floor = process.argv.includes("--floor");
const uncapped = process.argv.includes("--uncapped");

const load = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

function freePort() {
    return new Promise((resolve) => {
        const probe = createServer().listen(0, "127.0.0.1", () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// Each animation-frame callback timed from its start to its end, and the browser's frame stamps.
function timeAnimationFrames() {
    const frames = { stamps: [], work: [], drawn: 0, recording: false };
    window.formshiftFrames = frames;
    // A frame the game drew starts with a clear; an animation frame between game frames draws nothing.
    const clear = WebGL2RenderingContext.prototype.clear;
    WebGL2RenderingContext.prototype.clear = function (mask) {
        if (frames.recording) ++frames.drawn;
        return clear.call(this, mask);
    };
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((stamp) => {
        const start = performance.now();
        try {
            callback(stamp);
        } finally {
            if (frames.recording) {
                frames.stamps.push(stamp);
                frames.work.push(performance.now() - start);
            }
        }
    });
}

// Counts the WebGL calls made while recording: how many of each, and the triangles drawn.
function countWebGlCalls() {
    const counts = { calls: {}, triangles: 0, instances: 0, frames: 0, recording: false };
    window.formshiftGl = counts;
    const proto = WebGL2RenderingContext.prototype;
    for (const name of Object.getOwnPropertyNames(proto)) {
        const descriptor = Object.getOwnPropertyDescriptor(proto, name);
        if (typeof descriptor.value !== "function" || name === "constructor") continue;
        const original = descriptor.value;
        proto[name] = function (...args) {
            if (counts.recording) {
                counts.calls[name] = (counts.calls[name] ?? 0) + 1;
                if (name === "drawArrays") counts.triangles += args[2] / 3;
                if (name === "drawArraysInstanced") counts.triangles += (args[2] / 3) * args[3], counts.instances += args[3];
                if (name === "drawElements") counts.triangles += args[1] / 3;
                if (name === "drawElementsInstanced") counts.triangles += (args[1] / 3) * args[4], counts.instances += args[4];
            }
            return original.apply(this, args);
        };
    }
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((stamp) => {
        if (counts.recording) ++counts.frames;
        callback(stamp);
    });
}

// CPU seconds each chromium process has used so far, by its kind (browser, renderer, gpu-process...).
function processTimes(browserPid) {
    const ticks = Number(execFileSync("getconf", ["CLK_TCK"]).toString()) || 100;
    const children = new Map();
    for (const entry of readdirSync("/proc")) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
            const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
            children.set(Number(entry), { parent: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / ticks });
        } catch (e) { /* the process ended */ }
    }
    const ours = new Set([browserPid]);
    for (let grew = true; grew;) {
        grew = false;
        for (const [pid, info] of children)
            if (!ours.has(pid) && ours.has(info.parent)) ours.add(pid), grew = true;
    }
    const byKind = {};
    for (const pid of ours) {
        if (!children.has(pid)) continue;
        let kind = "browser";
        try {
            const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
            kind = /--type=([a-z-]+)/.exec(command)?.[1] ?? "browser";
            if (kind === "utility" && /NetworkService/.test(command)) kind = "network";
        } catch (e) { /* the process ended */ }
        byKind[kind] = (byKind[kind] ?? 0) + children.get(pid).cpu;
    }
    return byKind;
}

function quantile(sorted, q) {
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function distribution(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const f = (v) => v.toFixed(1).padStart(6);
    return `p50 ${f(quantile(sorted, 0.5))}  p90 ${f(quantile(sorted, 0.9))}  p99 ${f(quantile(sorted, 0.99))}  max ${f(sorted[sorted.length - 1])} ms`;
}

async function openLevel(browser, origin, instrument) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await page.evaluateOnNewDocument(instrument);
    page.on("pageerror", (error) => console.error("pageerror: " + error.message));
    const query = `?no-offline&windowed&scene=1&level=${level}&fps=60${extraQuery ? "&" + extraQuery : ""}`;
    await page.goto(`${origin}/${query}`);
    await page.waitForFunction(() => ["running", "problem"].includes(document.body.dataset.state), { timeout: 120000 });
    const state = await page.evaluate(() => document.body.dataset.state);
    if (state !== "running")
        throw new Error(await page.evaluate(() => document.getElementById("problem-text").textContent));
    await new Promise((r) => setTimeout(r, settle * 1000));
    await closeDialogues(page);
    return page;
}

// The level's opening dialogue waits for its Continue button; the measured frames are of play.
async function closeDialogues(page) {
    const button = "Canvas/DialogueBox/Panel/ContinueButton";
    for (let i = 0; i < 10; ++i) {
        const rect = await widgetRect(page, button);
        if (!rect) return;
        const at = middle(rect);
        await page.mouse.click(at.x, at.y);
        await new Promise((r) => setTimeout(r, 700));
    }
}

async function timedPass(browser, origin) {
    const page = await openLevel(browser, origin, timeAnimationFrames);
    const loadBefore = load();
    if (tracePath)
        await page.tracing.start({ path: tracePath, categories: ["devtools.timeline", "gpu", "viz", "toplevel", "blink", "v8"] });
    const cpuBefore = processTimes(browser.process().pid);
    await page.evaluate(() => { window.formshiftFrames.recording = true; });
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const frames = await page.evaluate(() => {
        window.formshiftFrames.recording = false;
        const { stamps, work, drawn } = window.formshiftFrames;
        return { stamps, work, drawn };
    });
    const cpuAfter = processTimes(browser.process().pid);
    if (tracePath) await page.tracing.stop();
    const loadAfter = load();
    if (shotPath) await page.screenshot({ path: shotPath });
    await page.close();

    const gaps = frames.stamps.slice(1).map((t, i) => t - frames.stamps[i]);
    const span = (frames.stamps[frames.stamps.length - 1] - frames.stamps[0]) / 1000;
    console.log(`level ${level} at 1280x720, ${frames.stamps.length} animation frames in ${span.toFixed(1)} s: ${(gaps.length / span).toFixed(1)} fps`);
    console.log(`  frame time      ${distribution(gaps)}   (game frames drawn: ${(frames.drawn / span).toFixed(1)} a second)`);
    console.log(`  page's own work ${distribution(frames.work)}   (the game's frame and its WebGL calls)`);
    const hitches = gaps.map((gap, i) => [gap, frames.stamps[i + 1] - frames.stamps[0]]).filter(([gap]) => gap > 100);
    if (hitches.length)
        console.log(`  hitches over 100 ms: ${hitches.map(([gap, at]) => `${gap.toFixed(0)} ms at ${(at / 1000).toFixed(1)} s`).join(", ")}`);
    const perFrame = Object.entries(cpuAfter).map(([kind, cpu]) =>
        `${kind} ${((1000 * (cpu - (cpuBefore[kind] ?? 0))) / Math.max(1, gaps.length)).toFixed(1)}`);
    console.log(`  CPU ms per frame by process: ${perFrame.join(", ")}`);
    console.log(`  load average: ${loadBefore} before, ${loadAfter} after`);
}

// The floor: a page that only clears a 1280x720 WebGL 2 canvas each animation frame.
async function clearOnlyPass(browser) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await page.setContent(`<canvas id="c" width="1280" height="720" style="position:fixed;inset:0"></canvas>`);
    const frames = await page.evaluate(async (ms) => {
        const gl = document.getElementById("c").getContext("webgl2");
        const stamps = [];
        await new Promise((done) => {
            const step = (stamp) => {
                gl.clearColor(0.5, 0.7, 0.9, 1);
                gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
                stamps.push(stamp);
                if (stamp - stamps[0] < ms) requestAnimationFrame(step); else done();
            };
            requestAnimationFrame(step);
        });
        return stamps;
    }, seconds * 1000);
    await page.close();
    const gaps = frames.slice(1).map((t, i) => t - frames[i]);
    console.log(`clear-only WebGL 2 page at 1280x720: ${(1000 * gaps.length / (frames[frames.length - 1] - frames[0])).toFixed(1)} fps, frame time ${distribution(gaps)}; load ${load()}`);
}

async function countingPass(browser, origin) {
    const page = await openLevel(browser, origin, countWebGlCalls);
    await page.evaluate(() => { window.formshiftGl.recording = true; });
    await new Promise((r) => setTimeout(r, 3000));
    const counts = await page.evaluate(() => {
        window.formshiftGl.recording = false;
        return window.formshiftGl;
    });
    await page.close();
    const frames = Math.max(1, counts.frames);
    const perFrame = Object.entries(counts.calls).sort((a, b) => b[1] - a[1])
        .map(([name, n]) => `${name} ${(n / frames).toFixed(1)}`);
    console.log(`  WebGL calls per frame (${counts.frames} frames): ${(counts.triangles / frames).toFixed(0)} triangles, ${(counts.instances / frames).toFixed(0)} instances; ${perFrame.join(", ")}`);
}

const port = await freePort();
const origin = `http://127.0.0.1:${port}`;
const server = spawn("python3", [path.join(root, "scripts/web-serve.py"), "--directory", pageDir, "--port", String(port)],
                     { stdio: "ignore" });
const profile = mkdtempSync(path.join(tmpdir(), "formshift-frame-rate-"));
let browser;
try {
    for (let i = 0; i < 50; ++i) {
        try {
            if ((await fetch(origin + "/")).ok) break;
        } catch (e) { /* not yet listening */ }
        await new Promise((r) => setTimeout(r, 100));
    }
    browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
        headless: "new",
        userDataDir: profile,
        args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=1280,720",
               ...(uncapped ? ["--disable-frame-rate-limit", "--disable-gpu-vsync"] : [])],
    });
    await timedPass(browser, origin);
    if (countGl) await countingPass(browser, origin);
    if (floor) await clearOnlyPass(browser);
} finally {
    await browser?.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
}
