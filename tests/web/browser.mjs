// The served page in Debian's headless chromium, and the reads and taps the page's tests share.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const pageDir = path.resolve(root, process.env.FORMSHIFT_WEB ?? "build/web", "page");
// A 20:9 phone held sideways, at its pixel ratio; long runs at one device pixel per CSS pixel,
// which software WebGL draws about four times as fast.
export const phone = { width: 1040, height: 468, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
export const quickPhone = { ...phone, deviceScaleFactor: 1 };

function freePort() {
    return new Promise((resolve) => {
        const probe = createServer().listen(0, "127.0.0.1", () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// The page served on a free port and a browser with a profile of its own. Audio waits for a
// gesture as a phone's browser has it (the policy that holds the audio context back, not only
// media elements).
export async function openBrowser() {
    const port = await freePort();
    const origin = `http://127.0.0.1:${port}`;
    const server = spawn("python3", [path.join(root, "scripts/web-serve.py"), "--directory", pageDir, "--port", String(port)],
                         { stdio: "inherit" });
    for (let i = 0; i < 50; ++i) {
        try {
            if ((await fetch(origin + "/")).ok) break;
        } catch (e) { /* not yet listening */ }
        await new Promise((r) => setTimeout(r, 100));
    }
    const profile = mkdtempSync(path.join(tmpdir(), "formshift-chromium-"));
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
        headless: "new",
        userDataDir: profile,
        args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
               "--autoplay-policy=document-user-activation-required"],
    });
    const log = [];
    return {
        browser, origin, log,
        async close() {
            await browser.close();
            server.kill();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// A phone-shaped tab on the page, its console gathered in `log`; resolves once the game runs. `where`
// is the browser or one of its private contexts (a store of its own).
export async function openPage(session, query = "", viewport = phone, where = session.browser) {
    const page = await newPhoneTab(session, viewport, where);
    const started = Date.now();
    await page.goto(`${session.origin}/${query}`);
    await waitUntilStarted(page);
    return { page, startMs: Date.now() - started };
}

export async function newPhoneTab(session, viewport = phone, where = session.browser) {
    const page = await where.newPage();
    await page.emulate({ viewport, userAgent: (await session.browser.userAgent()) + " Mobile" });
    page.on("console", (message) => session.log.push(message.text()));
    page.on("pageerror", (error) => session.log.push("pageerror: " + error.message));
    return page;
}

export async function waitUntilStarted(page) {
    await page.waitForFunction(() => ["running", "problem"].includes(document.body.dataset.state), { timeout: 60000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running",
                 `the page shows a problem: ${await problemText(page)}`);
}

export const problemText = (page) => page.evaluate(() => document.getElementById("problem-text").textContent);
export const noticeText = (page) => page.evaluate(() => document.getElementById("notice").hidden ? "" : document.getElementById("notice").textContent);

// Where a widget is, in CSS pixels, or null while it is not on the screen.
export async function widgetRect(page, widget) {
    const text = await page.evaluate((w) => Module.ccall("formshift_widget_rect", "string", ["string"], [w]), widget);
    if (!text) return null;
    const [x, y, width, height] = text.split(" ").map(Number);
    return { x, y, width, height };
}

export async function waitForWidget(page, widget, timeout = 30000) {
    const until = Date.now() + timeout;
    for (;;) {
        const rect = await widgetRect(page, widget);
        if (rect) return rect;
        if (Date.now() > until) throw new Error(`${widget} did not come up`);
        await new Promise((r) => setTimeout(r, 100));
    }
}

export const middle = (rect) => ({ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 });

// A finger on the widget's middle, as a touch screen sends it.
export async function tap(page, widget) {
    const at = middle(await waitForWidget(page, widget));
    await page.touchscreen.tap(at.x, at.y);
    await new Promise((r) => setTimeout(r, 300));
}

export const setting = (page, key) => page.evaluate((k) => Module.ccall("formshift_setting", "number", ["string"], [k]), key);
export const scene = (page) => page.evaluate(() => document.body.dataset.scene);

export async function waitFor(session, what, check, timeout = 60000) {
    const until = Date.now() + timeout;
    while (!(await check())) {
        if (Date.now() > until) throw new Error(`timed out waiting for ${what}; the page said:\n${session.log.slice(-30).join("\n")}`);
        await new Promise((r) => setTimeout(r, 200));
    }
}

// The tab is hidden (closed or switched away from), as a phone's browser tells the page.
export async function hideTab(page) {
    await page.evaluate(() => {
        Object.defineProperty(document, "hidden", { value: true, configurable: true });
        Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
    });
}

// The picture is not one flat colour: count the colours of a grid of its pixels, decoded by the browser.
export async function distinctColours(page, png) {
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
