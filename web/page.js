// The page around the game: checks the browser, downloads the game's code and data with a loading
// bar (each file checked against the build's list), mounts the saved progress from the browser's
// storage, starts the game full screen at the device's pixel ratio, and turns every failure into one
// clear message instead of a blank page.
"use strict";

(() => {
    const $ = (id) => document.getElementById(id);
    const canvas = $("canvas");
    const params = new URLSearchParams(location.search);
    const state = (value) => { document.body.dataset.state = value; };
    let problemShown = false;

    // One message, the game stopped, nothing lost: progress is written back after every save.
    function problem(text, canRetry = true) {
        if (problemShown) return;
        problemShown = true;
        // A game that ran and then stopped did start: the card's heading says which it was.
        if (document.body.dataset.state === "running") $("problem-heading").textContent = "Formshift stopped";
        state("problem");
        console.error("[page] problem: " + text);
        $("loading").hidden = true;
        $("problem-text").textContent = text;
        $("problem-retry").hidden = !canRetry;
        $("problem").hidden = false;
    }
    $("problem-retry").addEventListener("click", () => location.reload());

    function notice(text) {
        console.warn("[page] " + text);
        $("notice").textContent = text;
        $("notice").hidden = false;
    }

    function progress(fraction, text) {
        $("loading-bar").style.width = `${Math.round(100 * Math.min(1, fraction))}%`;
        if (text) $("loading-text").textContent = text;
    }

    window.addEventListener("error", (event) => problem(`The game stopped: ${event.message}`));
    window.addEventListener("unhandledrejection", (event) => problem(`The game stopped: ${event.reason}`));

    // --- The browser ----------------------------------------------------------------------------
    function hasWebGL2() {
        try {
            return !!document.createElement("canvas").getContext("webgl2");
        } catch (e) {
            return false;
        }
    }

    // --- Downloads ------------------------------------------------------------------------------
    async function fetchChecked(name, expected, onBytes) {
        let response;
        try {
            response = await fetch(name, { cache: "no-cache" });
        } catch (e) {
            throw new Error(`${name} could not be downloaded (no network?)`);
        }
        if (!response.ok) throw new Error(`${name} could not be downloaded (HTTP ${response.status})`);
        const reader = response.body.getReader();
        const chunks = [];
        let received = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            chunks.push(value);
            received += value.length;
            onBytes(received);
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const chunk of chunks) {
            bytes.set(chunk, at);
            at += chunk.length;
        }
        if (expected) {
            if (bytes.length !== expected.size)
                throw new Error(`${name} is damaged: ${bytes.length} bytes instead of ${expected.size}`);
            if (crypto.subtle) {
                const sum = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)))
                    .map((b) => b.toString(16).padStart(2, "0")).join("");
                if (sum !== expected.sha256) throw new Error(`${name} is damaged: its contents are not this build's`);
            }
        }
        return bytes;
    }

    async function buildInfo() {
        try {
            const response = await fetch("build-info.json", { cache: "no-cache" });
            if (response.ok) return await response.json();
        } catch (e) { /* offline without a cache: the files are still checked by the game's loader */ }
        return { files: {} };
    }

    // --- The saved progress ---------------------------------------------------------------------
    let writing = false;
    let writeAgain = false;
    let storageWorks = true;
    let writeEnded = null;
    function writeBackStore() {
        if (!storageWorks) return;
        if (writing) {
            writeAgain = true;
            return;
        }
        writing = true;
        let ended = false;
        writeEnded = (error) => {
            if (ended) return;
            ended = true;
            writeFinished(error);
        };
        Module.FS.syncfs(false, writeEnded);
    }

    function writeFinished(error) {
        writing = false;
        if (error) {
            const full = String(error.name || error).includes("Quota");
            notice(full ? "The browser's storage is full: progress from now on is not kept."
                        : "Progress cannot be kept in this browser's storage.");
            storageWorks = false;
            return;
        }
        console.log("[page] progress saved");
        if (writeAgain) {
            writeAgain = false;
            writeBackStore();
        }
    }

    // A write the browser refuses as it commits (a full store) aborts the transaction, which the file
    // system layer never reports: the page hears of it from the transaction itself.
    function reportRefusedWrites(db) {
        const transaction = db.transaction;
        db.transaction = function (names, mode, ...rest) {
            const opened = transaction.call(this, names, mode, ...rest);
            if (mode === "readwrite")
                opened.addEventListener("abort", () => writeEnded?.(opened.error ?? new Error("the write was refused")));
            return opened;
        };
    }

    function mountStore() {
        const FS = Module.FS;
        FS.mkdir("/store");
        try {
            FS.mount(Module.IDBFS, {}, "/store");
        } catch (e) {
            storageWorks = false;
            notice("This browser keeps no storage (private mode?): progress is not kept.");
            return;
        }
        Module.addRunDependency("store");
        FS.syncfs(true, (error) => {
            if (error) {
                storageWorks = false;
                notice("This browser keeps no storage (private mode?): progress is not kept.");
            } else {
                reportRefusedWrites(Module.IDBFS.dbs["/store"]);
            }
            Module.removeRunDependency("store");
        });
    }

    // --- Screen ---------------------------------------------------------------------------------
    const probe = document.createElement("div");
    probe.id = "safe-probe";
    document.body.appendChild(probe);
    function safeArea() {
        const style = getComputedStyle(probe);
        return ["left", "top", "right", "bottom"].map((side) => Math.round(parseFloat(style[side]) || 0));
    }
    const portraitPhone = matchMedia("(orientation: portrait) and (pointer: coarse)");
    function showTurnCard() { $("turn").hidden = !portraitPhone.matches || problemShown; }
    portraitPhone.addEventListener("change", showTurnCard);
    function screenChanged() {
        showTurnCard();
        if (Module.calledRun && Module._formshift_set_safe_area) Module._formshift_set_safe_area(...safeArea());
    }
    window.addEventListener("resize", screenChanged);

    // Full screen and the landscape lock need a tap; browsers that refuse them play on as they are.
    function goFullScreen() {
        const root = document.documentElement;
        if (document.fullscreenElement || !root.requestFullscreen || params.has("windowed")) return;
        root.requestFullscreen({ navigationUI: "hide" })
            .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
            .catch(() => {});
    }
    function resumeAudio() {
        const audio = window.Module?.SDL2?.audioContext;
        if (audio && audio.state === "suspended") audio.resume().catch(() => {});
    }
    // Both need a gesture: a finger counts as it lifts (not as it lands), a mouse button or a key as
    // it goes down. Full screen is asked for once; audio on each gesture until it plays.
    let fullScreenAsked = false;
    function gesture() {
        if (!fullScreenAsked) goFullScreen();
        fullScreenAsked = true;
        resumeAudio();
    }
    for (const type of ["pointerup", "touchend", "mousedown", "keydown"]) window.addEventListener(type, gesture, true);
    // No page scroll, zoom or long-press menu: every touch is the game's.
    for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick", "contextmenu"])
        document.addEventListener(type, (event) => { if (event.cancelable) event.preventDefault(); }, { passive: false });

    // The game's pictures cannot be made again on a new context: the level pauses and saves, as on a
    // hidden tab, and stands still behind the message until the player starts again.
    canvas.addEventListener("webglcontextlost", (event) => {
        event.preventDefault();
        if (window.Module?.calledRun) Module._formshift_halt();
        problem("The browser took the game's graphics away (the WebGL context was lost). Your progress is saved: try again to go on.");
    });

    // --- Start ----------------------------------------------------------------------------------
    function gameArguments() {
        // The safe area follows once the game runs (and whenever the page turns): a phone's insets are
        // what they are, never a reason not to start.
        const args = ["--size", `${Math.max(1, innerWidth)}x${Math.max(1, innerHeight)}`];
        const scene = params.get("scene");
        if (scene && /^[A-Za-z0-9 _-]{1,64}$/.test(scene)) args.push("--scene", scene);
        const level = params.get("level");
        if (level && /^[0-9]{1,2}$/.test(level)) args.push("--level", level);
        return args;
    }

    // ?replay=NAME plays one of the recorded wins shipped with the page (replays/NAME.json).
    async function fetchReplay() {
        const name = params.get("replay");
        if (!name) return null;
        if (!/^[a-z0-9_]{1,64}$/.test(name)) throw new Error(`"${name}" is not the name of a recording`);
        const response = await fetch(`replays/${name}.json`);
        if (!response.ok) throw new Error(`there is no recording "${name}"`);
        return new Uint8Array(await response.arrayBuffer());
    }

    async function start() {
        state("loading");
        if (!hasWebGL2()) {
            problem("This browser cannot draw the game: it has no WebGL 2. Try a current Chrome, Firefox or Safari, or turn on hardware acceleration.", false);
            return;
        }
        const info = await buildInfo();
        const wasmInfo = info.files["formshift-web.wasm"];
        const dataInfo = info.files["formshift-web.data"];
        const total = (wasmInfo?.size ?? 0) + (dataInfo?.size ?? 0) || 1;
        let wasmBytes = 0, dataBytes = 0;
        const show = () => progress((wasmBytes + dataBytes) / total,
            `Loading… ${((wasmBytes + dataBytes) / 1048576).toFixed(1)} of ${(total / 1048576).toFixed(1)} MB`);
        let wasm, data, replay;
        try {
            [wasm, data, replay] = await Promise.all([
                fetchChecked("formshift-web.wasm", wasmInfo, (n) => { wasmBytes = n; show(); }),
                fetchChecked("formshift-web.data", dataInfo, (n) => { dataBytes = n; show(); }),
                fetchReplay(),
            ]);
        } catch (e) {
            problem(`The game could not be loaded: ${e.message}.`);
            return;
        }
        progress(1, "Starting…");
        performance.mark("formshift-downloaded");

        window.formshiftPage = {
            firstFrame() {
                $("loading").hidden = true;
                Module._formshift_set_safe_area(...safeArea());
                state("running");
                performance.mark("formshift-first-frame");
                console.log("[page] first frame");
            },
            sceneStarted(name) {
                document.body.dataset.scene = name;
                console.log(`[page] scene ${name}`);
            },
            failed(code) { problem(`The game could not start (code ${code}). Your progress is kept.`); },
            ended(code) {
                state("ended");
                console.log(`[page] the game ended (${code})`);
            },
            writeBackStore,
        };

        window.Module = {
            canvas,
            arguments: gameArguments(),
            print: (text) => console.log(text),
            printErr: (text) => console.warn(text),
            getPreloadedPackage: () => data.buffer,
            instantiateWasm(imports, done) {
                WebAssembly.instantiate(wasm, imports)
                    .then((result) => {
                        performance.mark("formshift-compiled");
                        done(result.instance, result.module);
                    })
                    .catch((e) => problem(`The game could not be loaded: formshift-web.wasm is damaged (${e.message}).`));
                return {};
            },
            preRun: [() => {
                Module.ENV.SDL_VIDEODRIVER = "emscripten";
                Module.ENV.FORMSHIFT_DATA = "/game";
                mountStore();
                if (replay) {
                    Module.FS.writeFile("/replay.json", replay);
                    Module.arguments.push("--replay", "/replay.json");
                }
            }],
            onAbort: (what) => problem(`The game stopped: ${what}`),
        };
        const script = document.createElement("script");
        script.src = "formshift-web.js";
        script.onerror = () => problem("The game could not be loaded: formshift-web.js could not be downloaded.");
        document.body.appendChild(script);
    }

    if ("serviceWorker" in navigator && !params.has("no-offline"))
        navigator.serviceWorker.register("service-worker.js").catch(() => {});
    showTurnCard();
    start();
})();
