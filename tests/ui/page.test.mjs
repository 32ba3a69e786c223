// The editor page in a real browser (Debian's chromium) with a fake
// window.veltoHost that records what the page sends and delivers what the
// controller would.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { decodePng } from "./png.mjs";

const uiRoot = process.env.VELTO_UI_ROOT;
const browserPath = process.env.VELTO_CHROMIUM || "/usr/bin/chromium";
if (!uiRoot) throw new Error("VELTO_UI_ROOT must name the built bundle's Resources/ui folder");
const pageUrl = pathToFileURL(path.join(uiRoot, "index.html")).href;

// Installed before the page's scripts, as the helper installs the real one.
function fakeHost() {
  const handlers = [];
  window.__sent = [];
  window.veltoHost = {
    postMessage(message) { window.__sent.push(JSON.parse(JSON.stringify(message))); },
    onMessage(handler) { handlers.push(handler); },
    _deliver(message) { handlers.forEach((h) => h(message)); },
  };
}

const PLAIN = {
  "kalimba.family": 0, "kalimba.layout": 2, "tine.pluck": 0.55, "tine.decay": 1.25, "tine.buzz": 0,
  "box.tick": 0, "body.resonance": 0.45, "body.width": 0.4, "amp.release": 0.5, "master.level": 0.8,
};

function hello(overrides = {}) {
  const values = { ...PLAIN, ...overrides };
  return {
    type: "velto.hello",
    plugin: { id: "com.veltomusic.voradez", name: "Voradez", vendor: "Velto Music", version: "0.1.0" },
    params: Object.entries(values).map(([p, value]) => ({ path: p, value, normalized: 0 })),
    factoryPresets: [
      { id: "factory-1", name: "Warm Kalimba", values: { ...PLAIN } },
      { id: "factory-2", name: "Tiny Box", values: { ...PLAIN, "kalimba.family": 1, "kalimba.layout": 3 } },
    ],
    identity: { moduleId: "com.veltomusic.voradez", name: "Voradez", target: "vst3" },
    host: { hostName: "Velto\nTest\tHost", sampleRate: 48000 },
    diagnostics: { feeds: [], commands: [], maxFeedHz: 0 },
    presetState: { factoryCount: 2, currentId: "factory-1", currentName: "Warm Kalimba", dirty: true,
      userPresetsSupported: false },
  };
}

let browser;
before(async () => {
  browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--allow-file-access-from-files", "--font-render-hinting=none"],
  });
});
after(async () => { await browser?.close(); });

async function openPage(width = 900, height = 700, deviceScaleFactor = 1) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor });
  await page.evaluateOnNewDocument(fakeHost);
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(pageUrl, { waitUntil: "load" });
  await page.waitForFunction(() => window.__sent.some((m) => m.type === "velto.ready"));
  page.errors = errors;
  return page;
}

const deliver = (page, message) => page.evaluate((m) => window.veltoHost._deliver(m), message);
const sent = (page) => page.evaluate(() => window.__sent.filter((m) => !/^velto\.(ready|diag\.)/.test(m.type)));
const clearSent = (page) => page.evaluate(() => { window.__sent.length = 0; });
const shown = (page, p) => page.$eval(`.control[data-path="${p}"] output`, (o) => o.textContent);
const board = (page) => page.$eval("#board", (svg) => ({
  board: svg.getAttribute("data-board"), shape: svg.getAttribute("data-shape"),
  tines: svg.querySelectorAll(".tine").length,
  labels: [...svg.querySelectorAll(".tine-label")].map((t) => t.textContent),
}));

async function readyPage(width, height, scale) {
  const page = await openPage(width, height, scale);
  await deliver(page, hello());
  await page.waitForFunction(() => document.documentElement.getAttribute("data-ready") === "true");
  await clearSent(page);
  return page;
}

test("the hello draws every control with its value and the right board", async () => {
  const page = await readyPage();
  assert.equal(await page.$$eval(".control", (c) => c.length), 10);
  assert.equal(await shown(page, "tine.decay"), "1.25 x");
  assert.equal(await shown(page, "amp.release"), "0.5 s");
  assert.equal(await shown(page, "kalimba.layout"), "Voradez 8");
  assert.deepEqual(await board(page), {
    board: "2", shape: "fan", tines: 8, labels: ["B4", "G4", "E4", "C4", "D4", "F4", "A4", "C5"],
  });
  assert.match(await page.$eval('.control[data-path="box.tick"]', (c) => c.textContent), /no effect on the sound/);
  assert.equal(await page.$eval("#preset-menu", (s) => s.value), "factory-1");
  // The values are the preset's own until one moves.
  assert.equal(await page.$eval("#preset-dirty", (d) => d.hidden), true);
  await deliver(page, { type: "velto.paramChanged", path: "tine.buzz", value: 0.3, normalized: 0.3 });
  assert.equal(await page.$eval("#preset-dirty", (d) => d.hidden), false);
  // Every control can be named by a screen reader.
  const unnamed = await page.$$eval("button, select, input, [role=slider], [role=radiogroup]", (nodes) =>
    nodes.filter((n) => {
      const by = n.getAttribute("aria-labelledby");
      const label = n.getAttribute("aria-label") || (by && document.getElementById(by)?.textContent) ||
        n.textContent.trim() || (n.id && document.querySelector(`label[for="${n.id}"]`)) || n.closest("label");
      return !label;
    }).map((n) => n.outerHTML.slice(0, 80)));
  assert.deepEqual(unnamed, []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a drag sends the edit sequence with plain values", async () => {
  const page = await readyPage();
  const box = await page.$eval('.control[data-path="tine.decay"] [role=slider]', (s) => {
    const r = s.getBoundingClientRect();
    return { x: r.left, y: r.top + r.height / 2, width: r.width };
  });
  await page.mouse.move(box.x + box.width * 0.5, box.y);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.75, box.y, { steps: 4 });
  await page.mouse.move(box.x + box.width + 40, box.y, { steps: 2 });
  await page.mouse.up();
  const messages = await sent(page);
  assert.deepEqual(messages[0], { type: "velto.beginEdit", path: "tine.decay" });
  assert.deepEqual(messages.at(-1), { type: "velto.endEdit", path: "tine.decay" });
  const values = messages.slice(1, -1);
  assert.ok(values.length >= 3);
  for (const m of values) {
    assert.equal(m.type, "velto.setParam");
    assert.equal(m.path, "tine.decay");
    assert.ok(m.value >= 0.2 && m.value <= 2.5, `plain value ${m.value}`);
  }
  assert.equal(values.at(-1).value, 2.5, "dragging past the end gives the maximum");
  assert.equal(await shown(page, "tine.decay"), "2.5 x");
  await page.close();
});

test("wheel, arrow keys and double-click edit in whole steps", async () => {
  const page = await readyPage();
  const slider = await page.$('.control[data-path="body.width"] [role=slider]');
  await slider.focus();
  await page.keyboard.press("ArrowRight");
  const afterKey = await sent(page);
  assert.deepEqual(afterKey.map((m) => m.type), ["velto.beginEdit", "velto.setParam", "velto.endEdit"]);
  assert.ok(Math.abs(afterKey[1].value - 0.41) < 1e-12);
  await clearSent(page);
  const box = await slider.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel({ deltaY: 100 });
  const afterWheel = await sent(page);
  assert.ok(afterWheel.some((m) => m.type === "velto.setParam" && Math.abs(m.value - 0.4) < 1e-12));
  await clearSent(page);
  await page.evaluate(() => window.veltoHost._deliver({ type: "velto.paramChanged", path: "body.width", value: 0.9 }));
  await slider.click({ count: 2 });
  const afterReset = await sent(page);
  assert.ok(afterReset.some((m) => m.type === "velto.setParam" && m.path === "body.width" && m.value === 0.4));
  await page.close();
});

test("host automation moves a control and sends nothing back", async () => {
  const page = await readyPage();
  await deliver(page, { type: "velto.paramChanged", path: "body.resonance", value: 0.9, normalized: 0.9 });
  assert.equal(await shown(page, "body.resonance"), "0.9");
  assert.equal(await page.$eval('.control[data-path="body.resonance"] [role=slider]',
    (s) => s.getAttribute("aria-valuenow")), "0.9");
  // A host that keeps values as 32-bit floats hands back 0.55 like this.
  await deliver(page, { type: "velto.paramChanged", path: "tine.pluck", value: 0.550000011920929, normalized: 0.55 });
  assert.equal(await shown(page, "tine.pluck"), "0.55");
  assert.deepEqual(await sent(page), []);
  await page.close();
});

test("a preset choice sends its message", async () => {
  const page = await readyPage();
  await page.select("#preset-menu", "factory-2");
  assert.deepEqual(await sent(page), [{ type: "velto.loadFactoryPreset", id: "factory-2" }]);
  await page.close();
});

test("switching the board or the family redraws the tines", async () => {
  const page = await readyPage();
  await deliver(page, { type: "velto.paramChanged", path: "kalimba.layout", value: 3, normalized: 1 });
  let drawn = await board(page);
  assert.equal(drawn.shape, "comb");
  assert.equal(drawn.tines, 18);
  assert.equal(drawn.labels[0], "C5");
  await deliver(page, { type: "velto.paramChanged", path: "kalimba.layout", value: 0, normalized: 0 });
  drawn = await board(page);
  assert.equal(drawn.shape, "fan");
  assert.equal(drawn.tines, 61);
  await page.click('.control[data-path="kalimba.family"] [role=radio]:nth-child(2)');
  assert.equal((await board(page)).shape, "comb");
  assert.deepEqual((await sent(page)).map((m) => [m.type, m.value]),
    [["velto.beginEdit", undefined], ["velto.setParam", 1], ["velto.endEdit", undefined]]);
  await page.close();
});

for (const [width, height, scale] of [[480, 360, 1], [1400, 1100, 2]]) {
  test(`at ${width} x ${height} (scale ${scale}) the page is drawn and nothing is cut off`, async () => {
    const page = await readyPage(width, height, scale);
    const layout = await page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      bodyHeight: document.body.scrollHeight,
      lastTab: document.querySelector("#tab-diagnostics").getBoundingClientRect().right,
      board: document.querySelector("#board").getBoundingClientRect().toJSON(),
    }));
    assert.ok(layout.scrollWidth <= width, `the page is ${layout.scrollWidth} wide`);
    assert.ok(layout.bodyHeight <= height, `the page is ${layout.bodyHeight} high`);
    assert.ok(layout.lastTab <= width, "the last tab is cut off");
    assert.ok(layout.board.width > 100 && layout.board.height > 80 && layout.board.right <= width);

    const image = decodePng(await page.screenshot({ type: "png" }));
    assert.equal(image.width, width * scale);
    assert.equal(image.height, height * scale);
    // Each quarter of the window holds a drawing, not one flat colour.
    for (const [qx, qy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
      const colours = new Set();
      for (let y = (qy * image.height) / 2; y < ((qy + 1) * image.height) / 2; y += 3) {
        for (let x = (qx * image.width) / 2; x < ((qx + 1) * image.width) / 2; x += 3) {
          const at = (Math.floor(y) * image.width + Math.floor(x)) * image.channels;
          colours.add((image.pixels[at] << 16) | (image.pixels[at + 1] << 8) | image.pixels[at + 2]);
        }
      }
      assert.ok(colours.size > 8, `quarter ${qx},${qy} has ${colours.size} colours`);
    }
    await page.close();
  });
}
