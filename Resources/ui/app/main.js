// Wires the page to the plug-in: it announces itself with "velto.ready",
// draws everything from the hello, and follows the controller's messages.
(function () {
  "use strict";
  var V = window.Velto;
  var host = window.veltoHost;
  var send = function (message) { if (host) host.postMessage(message); };

  var svg = document.getElementById("board");
  var caption = document.getElementById("board-caption");
  var controls = new V.Controls(document.getElementById("controls"), send);
  var presets = new V.Presets(send);
  var cc = new V.CcPanel(send);
  var bank = new V.BankPanel(send);
  var diagnostics = new V.Diagnostics();
  var drawn = { family: -1, board: -1 };

  function redrawBoard() {
    var family = Math.round(controls.values["kalimba.family"]);
    var board = Math.round(controls.values["kalimba.layout"]);
    if (family === drawn.family && board === drawn.board) return;
    drawn = { family: family, board: board };
    V.board.drawBoard(svg, caption, family, board);
  }
  controls.onChange = function (path) {
    if (path === "kalimba.family" || path === "kalimba.layout") redrawBoard();
    presets.refresh(controls.values);
  };
  redrawBoard();

  // Tabs, reachable with the arrow keys as well.
  var tabs = Array.prototype.slice.call(document.querySelectorAll("[role=tab]"));
  function select(tab) {
    tabs.forEach(function (t) {
      var on = t === tab;
      t.setAttribute("aria-selected", on ? "true" : "false");
      t.tabIndex = on ? 0 : -1;
      document.getElementById(t.getAttribute("aria-controls")).hidden = !on;
    });
  }
  tabs.forEach(function (tab, i) {
    tab.addEventListener("click", function () { select(tab); });
    tab.addEventListener("keydown", function (event) {
      var delta = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (!delta) return;
      var next = tabs[(i + delta + tabs.length) % tabs.length];
      select(next);
      next.focus();
    });
  });

  // Tells whoever embeds the page that it has drawn itself, two frames after
  // the hello so the pixels are really there.
  function announceDrawn() {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        document.documentElement.setAttribute("data-ready", "true");
        var handlers = window.webkit && window.webkit.messageHandlers;
        if (handlers && handlers.veltoPainted) handlers.veltoPainted.postMessage("painted");
      });
    });
  }

  var handlers = {
    "velto.hello": function (m) {
      (m.params || []).forEach(function (p) { controls.show(p.path, p.value); });
      presets.load(m.factoryPresets, m.presetState);
      presets.refresh(controls.values);
      if (m.ccMap) cc.show(m.ccMap);
      diagnostics.hello(m);
      send({ type: "velto.diag.subscribe", feeds: ["host", "transport", "lifecycle"], hz: 10 });
      if (document.documentElement.getAttribute("data-ready") !== "true") announceDrawn();
    },
    "velto.paramChanged": function (m) { controls.show(m.path, m.value); },
    "velto.ccMapChanged": function (m) { cc.show(m.map); },
    "velto.midiCc": function (m) { cc.activity(m); },
    "velto.bankState": function (m) { bank.state(m); },
    "velto.folderPicked": function (m) { bank.folderPicked(m); },
    "velto.lifecycle": function (m) { diagnostics.events(m); },
    "velto.transport": function (m) { diagnostics.transport(m); },
    "velto.hostChanged": function (m) { diagnostics.host(m); },
    "velto.runtimeDiagnostics": function (m) { diagnostics.health(m.report || m); }
  };

  if (host) {
    host.onMessage(function (message) {
      var handler = message && handlers[message.type];
      if (handler) handler(message);
    });
    send({ type: "velto.ready" });
  }
})();
