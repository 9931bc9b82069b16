// The browser build in Debian's chromium (headless, WebGL 2 in software), driven as a player would:
// taps on the phone-shaped page, a recorded win played through the page, the progress kept across a
// reload, and a picture of the page.
//   FORMSHIFT_WEB=build/web node --test tests/web/page.test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { nativeEnd } from "./outcome.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const pageDir = path.resolve(root, process.env.FORMSHIFT_WEB ?? "build/web", "page");
const shots = process.env.FORMSHIFT_WEB_SHOTS ?? path.resolve(root, process.env.FORMSHIFT_WEB ?? "build/web");
// A 20:9 phone held sideways, at its pixel ratio; the long replay at one device pixel per CSS pixel,
// which software WebGL draws about four times as fast.
const phone = { width: 1040, height: 468, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
const quickPhone = { ...phone, deviceScaleFactor: 1 };

let server, browser, profile, origin;
const log = [];

function freePort() {
    return new Promise((resolve) => {
        const probe = createServer().listen(0, "127.0.0.1", () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

before(async () => {
    const port = await freePort();
    origin = `http://127.0.0.1:${port}`;
    server = spawn("python3", [path.join(root, "scripts/web-serve.py"), "--directory", pageDir, "--port", String(port)],
                   { stdio: "inherit" });
    for (let i = 0; i < 50; ++i) {
        try {
            if ((await fetch(origin + "/")).ok) break;
        } catch (e) { /* not yet listening */ }
        await new Promise((r) => setTimeout(r, 100));
    }
    profile = mkdtempSync(path.join(tmpdir(), "formshift-chromium-"));
    browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
        headless: "new",
        userDataDir: profile,
        args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required"],
    });
});

after(async () => {
    await browser?.close();
    server?.kill();
    if (profile) rmSync(profile, { recursive: true, force: true });
});

async function openPage(query = "", viewport = phone) {
    const page = await browser.newPage();
    await page.emulate({ viewport, userAgent: (await browser.userAgent()) + " Mobile" });
    page.on("console", (message) => log.push(message.text()));
    page.on("pageerror", (error) => log.push("pageerror: " + error.message));
    const started = Date.now();
    await page.goto(`${origin}/${query}`);
    await page.waitForFunction(() => ["running", "problem"].includes(document.body.dataset.state), { timeout: 60000 });
    const state = await page.evaluate(() => document.body.dataset.state);
    assert.equal(state, "running", `the page shows a problem: ${await page.evaluate(() => document.getElementById("problem-text").textContent)}`);
    return { page, startMs: Date.now() - started };
}

// Where a widget is, in CSS pixels, or null while it is not on the screen.
async function widgetRect(page, widget) {
    const text = await page.evaluate((w) => Module.ccall("formshift_widget_rect", "string", ["string"], [w]), widget);
    if (!text) return null;
    const [x, y, width, height] = text.split(" ").map(Number);
    return { x, y, width, height };
}

async function waitForWidget(page, widget, timeout = 30000) {
    const until = Date.now() + timeout;
    for (;;) {
        const rect = await widgetRect(page, widget);
        if (rect) return rect;
        if (Date.now() > until) throw new Error(`${widget} did not come up`);
        await new Promise((r) => setTimeout(r, 100));
    }
}

// A finger on the widget's middle, as a touch screen sends it.
async function tap(page, widget) {
    const rect = await waitForWidget(page, widget);
    await page.touchscreen.tap(rect.x + rect.width / 2, rect.y + rect.height / 2);
    await new Promise((r) => setTimeout(r, 300));
}

const setting = (page, key) => page.evaluate((k) => Module.ccall("formshift_setting", "number", ["string"], [k]), key);
const scene = (page) => page.evaluate(() => document.body.dataset.scene);

async function waitFor(page, what, check, timeout = 60000) {
    const until = Date.now() + timeout;
    while (!(await check())) {
        if (Date.now() > until) throw new Error(`timed out waiting for ${what}; the page said:\n${log.slice(-30).join("\n")}`);
        await new Promise((r) => setTimeout(r, 200));
    }
}

// The picture is not one flat colour: count the colours of a grid of its pixels, decoded by the browser.
async function distinctColours(page, png) {
    return page.evaluate(async (data) => {
        const image = new Image();
        image.src = "data:image/png;base64," + data;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, image.width, image.height).data;
        const colours = new Set();
        for (let y = 0; y < image.height; y += 8)
            for (let x = 0; x < image.width; x += 8) {
                const i = 4 * (y * image.width + x);
                colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
            }
        return colours.size;
    }, png.toString("base64"));
}

test("a tap on Play and on level 1 starts the level", async () => {
    const { page, startMs } = await openPage("?no-offline");
    console.log(`# navigation to the first picture: ${startMs} ms`);
    for (let i = 0; i < 3 && (await widgetRect(page, "Canvas/HelpPanel/NextButton")); ++i)
        await tap(page, "Canvas/HelpPanel/NextButton");
    await tap(page, "Canvas/MainPanel/StartButton");
    await tap(page, "Canvas/LevelSelectionPanel/LevelButtons/Level1");
    await waitFor(page, "the level's scene", async () => (await scene(page)) === "Level");
    // The level plays until the tab is hidden, which pauses it as a lost focus does.
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await widgetRect(page, "Canvas/PausePanel"), null, "the level starts paused");
    await page.evaluate(() => {
        Object.defineProperty(document, "hidden", { value: true, configurable: true });
        Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
    });
    await waitFor(page, "the pause after the tab was hidden", async () => !!(await widgetRect(page, "Canvas/PausePanel")), 10000);
    const shot = await page.screenshot({ path: path.join(shots, "web-level.png") });
    assert.ok((await distinctColours(page, shot)) > 20, "the level's picture is blank");
    await page.close();
});

test("a recorded win played through the page completes the level with its stars, and the progress survives a reload", async () => {
    const expected = nativeEnd(path.join(root, "tests/scenarios/replays/win_tutorial.json"));
    const { page } = await openPage("?no-offline&replay=win_tutorial", quickPhone);
    await waitFor(page, "the level complete panel", async () => !!(await widgetRect(page, "Canvas/LevelCompletePanel")), 240000);
    // The stars come in one a second of game time, which a loaded machine plays slower than real time;
    // once the recorded number is up, a little longer shows that no more come.
    const stars = async () => {
        let shown = 0;
        for (const star of [0, 1, 2]) if (await widgetRect(page, `Canvas/LevelCompletePanel/Star${star}`)) ++shown;
        return shown;
    };
    await waitFor(page, `${expected.stars} stars`, async () => (await stars()) >= expected.stars, 30000).catch(() => {});
    await new Promise((r) => setTimeout(r, 2000));
    assert.equal(await stars(), expected.stars);
    const shot = await page.screenshot({ path: path.join(shots, "web-level-complete.png") });
    assert.ok((await distinctColours(page, shot)) > 20, "the level-complete picture is blank");

    await tap(page, "Canvas/LevelCompletePanel/NextLevelButton");
    await waitFor(page, "the save", async () => log.some((line) => line === "[page] progress saved") &&
                                               (await setting(page, "LevelComplete")) === 1);
    const unlocked = await setting(page, "LevelsUnlocked");
    assert.ok(unlocked >= 1, `LevelsUnlocked is ${unlocked}`);
    // The save is written back after the frame that made it; give the write a moment to land.
    await new Promise((r) => setTimeout(r, 1000));

    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === "running", { timeout: 60000 });
    assert.equal(await setting(page, "LevelComplete"), 1);
    assert.equal(await setting(page, "LevelsUnlocked"), unlocked);
    await page.close();
});

test("the menu at 20:9 is drawn, not blank", async () => {
    const { page } = await openPage("?no-offline");
    await new Promise((r) => setTimeout(r, 1500));
    const shot = await page.screenshot({ path: path.join(shots, "web-menu.png") });
    assert.equal(shot.readUInt32BE(16) * 9, shot.readUInt32BE(20) * 20, "the picture is not 20:9");
    assert.ok((await distinctColours(page, shot)) > 20, "the menu's picture is blank");
    await page.close();
});

// Each failure the page can meet ends in one clear message that names it, never a blank page.
const failures = [
    { name: "a damaged data download", expect: /formshift-web\.data is damaged/,
      request: (url) => url.endsWith("/formshift-web.data") && { status: 200, body: Buffer.alloc(1000) } },
    { name: "a missing code download", expect: /formshift-web\.wasm could not be downloaded \(HTTP 404\)/,
      request: (url) => url.endsWith("/formshift-web.wasm") && { status: 404, body: "gone" } },
    { name: "a browser without WebGL 2", expect: /no WebGL 2/,
      setup: () => {
          const real = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
              return kind === "webgl2" ? null : real.call(this, kind, ...rest);
          };
      } },
];

for (const failure of failures) {
    test(`${failure.name} gives one clear message`, async () => {
        const page = await browser.newPage();
        await page.setViewport({ width: 800, height: 400 });
        if (failure.setup) await page.evaluateOnNewDocument(failure.setup);
        if (failure.request) {
            await page.setRequestInterception(true);
            page.on("request", (request) => {
                const answer = failure.request(request.url());
                if (answer) request.respond({ status: answer.status, contentType: "application/octet-stream", body: answer.body });
                else request.continue();
            });
        }
        await page.goto(`${origin}/?no-offline`);
        await page.waitForFunction(() => document.body.dataset.state === "problem", { timeout: 60000 });
        const text = await page.evaluate(() => document.getElementById("problem-text").textContent);
        assert.match(text, failure.expect);
        assert.equal(await page.evaluate(() => document.getElementById("problem").hidden), false);
        await page.close();
    });
}

test("storage the browser denies leaves the game playable and says progress is not kept", async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 400 });
    await page.evaluateOnNewDocument(() => {
        Object.defineProperty(window, "indexedDB", { get() { throw new DOMException("denied", "SecurityError"); } });
    });
    const lines = [];
    page.on("console", (message) => lines.push(message.text()));
    await page.goto(`${origin}/?no-offline`);
    await page.waitForFunction(() => ["running", "problem"].includes(document.body.dataset.state), { timeout: 60000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
    assert.match(await page.evaluate(() => document.getElementById("notice").textContent), /progress is not kept/);
    await page.close();
});

test("after one visit the page starts without a network", async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 400 });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.body.dataset.state === "running", { timeout: 60000 });
    // The worker has cached this build's files once it is in charge.
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active?.state === "activated" &&
                                         (await caches.keys()).some((name) => name.startsWith("formshift-")),
                               { timeout: 60000 });
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => ["running", "problem"].includes(document.body.dataset.state), { timeout: 60000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
    await page.setOfflineMode(false);
    await page.close();
});
