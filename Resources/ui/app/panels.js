// The factory preset menu, the CC bindings, the sound bank and the diagnostics.
(function () {
  "use strict";
  var f = window.Velto.format;
  var $ = function (id) { return document.getElementById(id); };

  // --- Presets -------------------------------------------------------------
  function Presets(send) {
    this.menu = $("preset-menu");
    this.dirtyMark = $("preset-dirty");
    this.presets = [];
    this.currentId = "";
    var self = this;
    this.menu.addEventListener("change", function () {
      if (!self.menu.value) return;
      self.currentId = self.menu.value;
      send({ type: "velto.loadFactoryPreset", id: self.menu.value });
    });
  }
  Presets.prototype.load = function (presets, state) {
    this.presets = presets || [];
    this.currentId = (state && state.currentId) || "";
    var menu = this.menu;
    menu.replaceChildren(f.el("option", { value: "", text: "Choose a preset…", disabled: "" }));
    this.presets.forEach(function (p) { menu.appendChild(f.el("option", { value: p.id, text: p.name })); });
    menu.value = this.currentId;
  };
  // Edited means some value differs from the preset that was chosen last.
  Presets.prototype.refresh = function (values) {
    var current = null;
    for (var i = 0; i < this.presets.length; i += 1) if (this.presets[i].id === this.currentId) current = this.presets[i];
    var dirty = !!current && Object.keys(current.values).some(function (path) {
      return values[path] !== undefined && values[path] !== current.values[path];
    });
    this.dirtyMark.hidden = !dirty;
    this.menu.setAttribute("aria-description", dirty ? "edited since loaded" : "");
  };

  // --- CC map --------------------------------------------------------------
  function CcPanel(send) {
    this.send = send;
    this.map = { version: 1, bindings: [] };
    var self = this;
    var params = $("cc-param");
    window.VeltoParams.forEach(function (p) { params.appendChild(f.el("option", { value: p.path, text: p.name })); });
    $("cc-add").addEventListener("submit", function (event) {
      event.preventDefault();
      var binding = { cc: Number($("cc-number").value), path: params.value };
      [["curve", "cc-curve"], ["valueMode", "cc-mode"], ["takeover", "cc-takeover"]].forEach(function (pair) {
        if ($(pair[1]).value) binding[pair[0]] = $(pair[1]).value;
      });
      self.publish(self.map.bindings.concat([binding]));
    });
  }
  CcPanel.prototype.publish = function (bindings) {
    this.show({ version: 1, bindings: bindings });
    this.send({ type: "velto.setCcMap", map: this.map });
  };
  CcPanel.prototype.show = function (map) {
    this.map = map && Array.isArray(map.bindings) ? map : { version: 1, bindings: [] };
    var self = this;
    var rows = this.map.bindings.map(function (b, index) {
      var param = window.VeltoParams.filter(function (p) { return p.path === b.path; })[0];
      var range = (b.min !== undefined ? b.min : param ? param.min : "") + " – " +
        (b.max !== undefined ? b.max : param ? param.max : "");
      var remove = f.el("button", { type: "button", text: "Remove", "aria-label": "Remove CC " + b.cc + " binding" });
      remove.addEventListener("click", function () {
        self.publish(self.map.bindings.filter(function (_, i) { return i !== index; }));
      });
      var row = f.el("tr", { "data-cc": b.cc }, [b.cc, b.channel || "any", param ? param.name : b.path, range,
        b.curve || "linear", b.valueMode || "absolute", b.takeover || "immediate", "—"].map(function (text) {
        return f.el("td", { text: String(text) });
      }).concat([f.el("td", {}, [remove])]));
      if (b.enabled === false) row.classList.add("disabled");
      return row;
    });
    $("cc-rows").replaceChildren.apply($("cc-rows"), rows);
    $("cc-empty").hidden = rows.length > 0;
  };
  CcPanel.prototype.activity = function (message) {
    var list = $("cc-activity");
    list.insertBefore(f.el("li", { text: "CC " + message.cc + " = " + message.value +
      (message.channel ? " (channel " + message.channel + ")" : "") }), list.firstChild);
    while (list.children.length > 30) list.removeChild(list.lastChild);
    Array.prototype.forEach.call(document.querySelectorAll("#cc-rows tr"), function (row) {
      var hit = Number(row.getAttribute("data-cc")) === message.cc;
      row.classList.toggle("active", hit);
      if (hit) row.children[7].textContent = String(message.value);
    });
  };

  // --- Sound bank ----------------------------------------------------------
  function BankPanel(send) {
    var folder = "";
    $("bank-choose").addEventListener("click", function () { send({ type: "velto.pickFolder" }); });
    $("bank-load").addEventListener("click", function () {
      if (folder) send({ type: "velto.loadBank", source: "folder", path: folder });
    });
    this.folderPicked = function (message) {
      if (message.ok && message.path) {
        folder = message.path;
        $("bank-folder").textContent = folder;
      } else {
        $("bank-folder").textContent = message.cancelled ? "No folder chosen." : "Cannot choose a folder: " + (message.error || "unknown error");
      }
      $("bank-load").disabled = !folder;
    };
    this.state = function (message) {
      var facts = Object.assign({}, message);
      delete facts.type;
      f.renderFacts($("bank-state"), facts);
    };
  }

  // --- Diagnostics ---------------------------------------------------------
  function Diagnostics() {
    this.lifecycle = $("diag-lifecycle");
  }
  Diagnostics.prototype.hello = function (hello) {
    f.renderFacts($("diag-identity"), hello.identity || {}, ["ports"]);
    if (hello.host) f.renderFacts($("diag-host"), hello.host);
    if (hello.runtimeHealth) this.health(hello.runtimeHealth);
  };
  Diagnostics.prototype.health = function (report) { f.renderFacts($("diag-health"), report); };
  Diagnostics.prototype.host = function (message) {
    f.renderFacts($("diag-host"), message.current || message.host || message, ["type"]);
  };
  Diagnostics.prototype.transport = function (message) { f.renderFacts($("diag-transport"), message, ["type"]); };
  Diagnostics.prototype.events = function (message) {
    var events = message.events || (message.event ? [message.event] : []);
    var list = this.lifecycle;
    events.forEach(function (event) {
      var detail = event.detail ? " — " + f.shown(event.detail) : "";
      list.insertBefore(f.el("li", { text: (event.kind || event.name || "event") + detail }), list.firstChild);
    });
    while (list.children.length > 100) list.removeChild(list.lastChild);
  };

  window.Velto.Presets = Presets;
  window.Velto.CcPanel = CcPanel;
  window.Velto.BankPanel = BankPanel;
  window.Velto.Diagnostics = Diagnostics;
})();
