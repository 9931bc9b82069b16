// The browser build in Debian's chromium (headless, WebGL 2 in software), driven as a player would:
// taps on the phone-shaped page, a recorded win played through the page, the progress kept across a
// reload, and a picture of the page.
//   FORMSHIFT_WEB=build/web node --test tests/web/page.test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { nativeEnd } from "./outcome.mjs";
import * as web from "./browser.mjs";
import { distinctColours, quickPhone, root, scene, setting, tap, widgetRect } from "./browser.mjs";

const shots = process.env.FORMSHIFT_WEB_SHOTS ?? path.resolve(root, process.env.FORMSHIFT_WEB ?? "build/web");

let session, browser;
before(async () => {
    session = await web.openBrowser();
    browser = session.browser;
});
after(async () => session?.close());

const openPage = (query, viewport) => web.openPage(session, query, viewport);
const waitFor = (page, what, check, timeout) => web.waitFor(session, what, check, timeout);
const origin = () => session.origin;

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
    await web.hideTab(page);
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
    await waitFor(page, "the save", async () => session.log.some((line) => line === "[page] progress saved") &&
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
        await page.goto(`${origin()}/?no-offline`);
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
    await page.goto(`${origin()}/?no-offline`);
    await page.waitForFunction(() => ["running", "problem"].includes(document.body.dataset.state), { timeout: 60000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
    assert.match(await page.evaluate(() => document.getElementById("notice").textContent), /progress is not kept/);
    await page.close();
});

test("after one visit the page starts without a network", async () => {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 400 });
    await page.goto(`${origin()}/`);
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
