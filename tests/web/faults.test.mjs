// What a phone's browser does to the page in the middle of play: the graphics taken away, a store
// that is full, a reload while progress is being written, several fingers at once, and audio held
// back until the first touch. Each test plays in a private browser context, a store of its own.
//   FORMSHIFT_WEB=build/web node --test tests/web/faults.test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import * as web from "./browser.mjs";
import { distinctColours, middle, noticeText, problemText, quickPhone, setting, waitForWidget } from "./browser.mjs";

let session;
before(async () => { session = await web.openBrowser(); });
after(async () => session?.close());

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const waitFor = (what, check, timeout) => web.waitFor(session, what, check, timeout);
const savesIn = (from) => session.log.slice(from).filter((line) => line === "[page] progress saved").length;
const problemsIn = (from) => session.log.slice(from).filter((line) => line.startsWith("[page] problem:")).length;

// A store of its own with progress in it: level 2 chosen and written back to the browser's storage.
async function contextWithProgress(context) {
    context ??= await session.browser.createIncognitoBrowserContext();
    const from = session.log.length;
    const { page } = await web.openPage(session, "?no-offline&level=2&scene=Level", quickPhone, context);
    await waitFor("the first save written back", async () => savesIn(from) > 0 && (await setting(page, "CurrLevel")) === 2);
    await pause(500);
    await page.close();
    return context;
}

// The progress a new visit to the main menu reads from the browser's storage.
async function keptProgress(context) {
    const { page } = await web.openPage(session, "?no-offline", quickPhone, context);
    const kept = { level: await setting(page, "CurrLevel"),
                   files: await page.evaluate(() => Module.FS.readdir("/store/formshift")) };
    await page.close();
    return kept;
}

const gameFrame = async (page) => JSON.parse(await page.evaluate(() => Module.ccall("formshift_input", "string", ["string"], [""]))).frame;

test("a lost WebGL context in the middle of a level gives one message, stops the level, and keeps the progress", async () => {
    const context = await contextWithProgress();
    const from = session.log.length;
    const { page } = await web.openPage(session, "?no-offline&scene=Level", quickPhone, context);
    await waitFor("the level", async () => (await web.scene(page)) === "Level");
    await pause(1000);
    await page.evaluate(() => {
        window.lostContext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
        window.lostContext.loseContext();
    });
    await page.waitForFunction(() => document.body.dataset.state === "problem", { timeout: 10000 });
    assert.match(await problemText(page), /graphics/);
    assert.equal(await page.evaluate(() => document.getElementById("problem-heading").textContent), "Formshift stopped");
    // The level must not play on unseen: it is paused (and saved) as a hidden tab is, then stands still.
    assert.ok(await web.widgetRect(page, "Canvas/PausePanel"), "the level plays on behind the message");
    const frame = await gameFrame(page);
    await pause(1000);
    assert.equal(await gameFrame(page), frame, "the game's frames go on behind the message");

    // The page does not claim to recover by itself: the context coming back changes nothing shown.
    await page.evaluate(() => window.lostContext.restoreContext());
    await pause(1000);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "problem");
    assert.equal(problemsIn(from), 1, "more than one message");
    assert.equal(await noticeText(page), "");
    const shot = await page.screenshot();
    assert.ok((await distinctColours(page, shot)) > 2, "the page is blank");

    await page.click("#problem-retry");
    await web.waitUntilStarted(page);
    assert.equal(await setting(page, "CurrLevel"), 2);
    await page.close();
    assert.equal((await keptProgress(context)).level, 2);
    await context.close();
});

test("a full store says once that progress is not kept, the game plays on, and what was saved stays", async () => {
    const context = await contextWithProgress();
    const page = await web.newPhoneTab(session, quickPhone, context);
    // A full store, as the browser refuses it: a transaction that writes aborts as it commits, with a
    // quota error (the browser's quota override does not hold for a private context).
    await page.evaluateOnNewDocument(() => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...args) {
            const request = put.apply(this, args);
            const transaction = this.transaction;
            if (!Object.hasOwn(transaction, "error")) {
                Object.defineProperty(transaction, "error", { value: new DOMException("the store is full", "QuotaExceededError") });
                queueMicrotask(() => transaction.abort());
            }
            return request;
        };
    });
    await page.goto(`${session.origin}/?no-offline&level=3&scene=Level`);
    await web.waitUntilStarted(page);
    await waitFor("the message that the store is full", async () => /storage is full/.test(await noticeText(page)), 20000);
    assert.equal(await page.evaluate(() => document.getElementById("problem").hidden), true);
    const frame = await gameFrame(page);
    await pause(1000);
    assert.ok((await gameFrame(page)) > frame, "the game stopped");
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running");
    await page.close();
    assert.equal((await keptProgress(context)).level, 2);
    await context.close();
});

// The page goes away (reloaded to its main menu) at a point of its first write-back after the start:
// what it asked of the browser's storage until the end of that task is done, nothing after it.
function leaveDuringWriteBack(point) {
    if (sessionStorage.getItem("interrupted")) return;
    let gone = false, reads = 0;
    const goAway = () => {
        sessionStorage.setItem("interrupted", point);
        setTimeout(() => {
            gone = true;
            location.replace(location.pathname + "?no-offline");
        });
    };
    const refuseOnceGone = () => {
        if (gone) throw new DOMException("the page is gone", "InvalidStateError");
    };
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
        refuseOnceGone();
        // The first read is the store's mount; the second starts the first write-back.
        if (mode !== "readwrite" && ++reads === 2 && point === "read") goAway();
        return transaction.call(this, names, mode, ...rest);
    };
    for (const name of ["put", "delete", "clear"]) {
        const request = IDBObjectStore.prototype[name];
        IDBObjectStore.prototype[name] = function (...args) {
            refuseOnceGone();
            if (point === "write" && !sessionStorage.getItem("interrupted")) goAway();
            return request.apply(this, args);
        };
    }
}

for (const point of ["read", "write"]) {
    test(`a reload at the first ${point} of a write-back keeps the store readable with the saves before it`, async () => {
        const context = await contextWithProgress();
        const from = session.log.length;
        const page = await web.newPhoneTab(session, quickPhone, context);
        await page.evaluateOnNewDocument(leaveDuringWriteBack, point);
        await page.goto(`${session.origin}/?no-offline&level=3&scene=Level`);
        await page.waitForFunction(() => !location.search.includes("level"), { timeout: 60000 });
        await web.waitUntilStarted(page);
        assert.equal(await page.evaluate(() => sessionStorage.getItem("interrupted")), point, "no write-back was under way");
        const level = await setting(page, "CurrLevel");
        assert.ok(level === 2 || level === 3, `the current level is ${level}, neither the one saved before nor the new one`);
        const files = await page.evaluate(() => Module.FS.readdir("/store/formshift"));
        assert.ok(!files.some((name) => name.includes("damaged")), `the store was damaged: ${files}`);
        assert.ok(!session.log.slice(from).some((line) => /is damaged/.test(line)), "the store was damaged");
        console.log(`# the page reloaded at the write-back's first ${point}: the store holds level ${level}`);
        await page.close();
        await context.close();
    });
}

test("a tab hidden just after a frame pauses the level at once, with no animation frame after it", async () => {
    const context = await session.browser.createIncognitoBrowserContext();
    const { page } = await web.openPage(session, "?no-offline&level=1&scene=Level", quickPhone, context);
    await waitFor("the level", async () => (await web.scene(page)) === "Level");
    await pause(1000);
    // Animation frames come in order of asking: this one comes right after a game frame, so the
    // next frame is not yet due when the tab hides; a hidden tab gets no animation frames.
    await page.evaluate(() => new Promise((resolve) => {
        const frame = () => JSON.parse(Module.ccall("formshift_input", "string", ["string"], [""])).frame;
        const last = frame();
        const watch = () => {
            if (frame() === last) return requestAnimationFrame(watch);
            window.requestAnimationFrame = () => 0;
            Object.defineProperty(document, "hidden", { value: true, configurable: true });
            Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
            document.dispatchEvent(new Event("visibilitychange"));
            resolve();
        };
        requestAnimationFrame(watch);
    }));
    await pause(500);
    assert.ok(await web.widgetRect(page, "Canvas/PausePanel"), "the hidden tab's level plays on, unpaused and unsaved");
    await page.close();
    await context.close();
});

// Samples the game's input after every animation frame while `act` runs, for the given widgets.
async function sampleInput(page, widgets, act) {
    await page.evaluate((paths) => {
        window.inputSamples = [];
        const sample = () => {
            window.inputSamples.push(JSON.parse(Module.ccall("formshift_input", "string", ["string"], [paths])));
            window.sampling = requestAnimationFrame(sample);
        };
        sample();
    }, widgets.join("\n"));
    await act();
    return page.evaluate(() => {
        cancelAnimationFrame(window.sampling);
        return window.inputSamples;
    });
}

test("two and three fingers at once reach the game in the same frame: walking, firing and the form slider", async () => {
    const context = await session.browser.createIncognitoBrowserContext();
    const { page } = await web.openPage(session, "?no-offline&level=1&scene=Level", quickPhone, context);
    await waitFor("the level", async () => (await web.scene(page)) === "Level");
    const stick = "Canvas/Controls/TouchPanel", slider = "Canvas/Controls/PlayerSlider";
    // The level opens with a word from the captain; the controls come up after it.
    await waitFor("the level's controls", async () => {
        if (await web.widgetRect(page, "DialogueBox/Panel/ContinueButton")) await web.tap(page, "DialogueBox/Panel/ContinueButton");
        return !!(await web.widgetRect(page, stick));
    }, 30000);
    const fireButton = "Canvas/Controls/BeamButton";
    const walkFrom = middle(await waitForWidget(page, stick));
    const fireAt = middle(await waitForWidget(page, fireButton));
    const sliderRect = await waitForWidget(page, slider);
    const sliderFrom = { x: sliderRect.x + sliderRect.width * 0.1, y: sliderRect.y + sliderRect.height / 2 };
    const cdp = await page.createCDPSession();
    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    const walker = (dx) => ({ id: 1, x: walkFrom.x + dx, y: walkFrom.y });
    const firer = { id: 2, ...fireAt };
    const former = (part) => ({ id: 3, x: sliderRect.x + sliderRect.width * part, y: sliderFrom.y });

    const samples = await sampleInput(page, [stick, slider], async () => {
        await touch("touchStart", [walker(0), firer]);
        await pause(400);
        await touch("touchMove", [walker(80), firer]);
        await pause(400);
        await touch("touchStart", [walker(80), firer, former(0.1)]);
        await touch("touchMove", [walker(80), firer, former(0.9)]);
        await pause(400);
        await touch("touchEnd", []);
        await pause(400);
    });
    const held = (s) => s.widgets[stick]?.held;
    const firstTouched = samples.find((s) => held(s) || s.fire);
    assert.ok(firstTouched, "no finger reached the game");
    assert.ok(held(firstTouched) && firstTouched.fire,
              `the two fingers that landed together reached the game apart: ${JSON.stringify(firstTouched)}`);
    assert.ok(samples.some((s) => held(s) && s.horizontal > 0.5 && s.fire), "the stick does not walk while fire is held");
    assert.ok(samples.some((s) => s.horizontal > 0.5 && s.fire && s.widgets[slider]?.dragging && s.widgets[slider].value > 0.5),
              "the slider does not move while the other two fingers hold");
    const last = samples[samples.length - 1];
    assert.ok(!held(last) && !last.fire && last.horizontal === 0, `a finger is still held after all let go: ${JSON.stringify(last)}`);
    await page.close();
    await context.close();
});

test("audio waits for the first touch, then plays", async () => {
    const context = await session.browser.createIncognitoBrowserContext();
    const page = await web.newPhoneTab(session, quickPhone, context);
    const cdp = await page.createCDPSession();
    // puppeteer's own reads count as a gesture; these do not.
    const read = async (expression) => (await cdp.send("Runtime.evaluate", { expression, returnByValue: true, userGesture: false })).result.value;
    const audio = () => read("globalThis.Module?.SDL2?.audioContext?.state ?? ''");
    await page.goto(`${session.origin}/?no-offline`);
    await waitFor("the game's audio", async () => (await read("document.body.dataset.state")) === "running" && (await audio()) !== "");
    assert.equal(await read("navigator.userActivation.hasBeenActive"), false, "the page had a gesture before the touch");
    assert.equal(await audio(), "suspended");
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: 40, y: 40 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await waitFor("the audio after the first touch", async () => (await audio()) === "running", 5000);
    await page.close();
    await context.close();
});
