// Small shared helpers: note names, value texts, elements and fact lists.
(function () {
  "use strict";
  var NAMES = ["C", "C♯", "D", "D♯", "E", "F", "F♯", "G", "G♯", "A", "A♯", "B"];

  function noteName(midi) {
    return NAMES[((midi % 12) + 12) % 12] + (Math.floor(midi / 12) - 1);
  }

  function isSharp(midi) {
    return NAMES[((midi % 12) + 12) % 12].length > 1;
  }

  // The controller's value text: the option label, on/off, or the plain
  // number followed by the unit. Numbers keep four significant digits: hosts
  // that store values as 32-bit floats hand back 0.55 as 0.550000011920929.
  function valueText(param, value) {
    if (param.kind === "list") return param.options[Math.round(value)] || String(value);
    if (param.kind === "toggle") return value >= 0.5 ? "on" : "off";
    var text = String(Number(value.toPrecision(4)));
    return param.units ? text + " " + param.units : text;
  }

  function el(tag, attributes, children) {
    var node = document.createElement(tag);
    Object.keys(attributes || {}).forEach(function (key) {
      if (key === "text") node.textContent = attributes[key];
      else if (key === "className") node.className = attributes[key];
      else node.setAttribute(key, attributes[key]);
    });
    (children || []).forEach(function (child) { if (child) node.appendChild(child); });
    return node;
  }

  function words(key) {
    return String(key).replace(/([a-z])([A-Z])/g, "$1 $2").replace(/^./, function (c) { return c.toUpperCase(); });
  }

  function shown(value) {
    if (value === null || value === undefined) return "—";
    if (typeof value === "boolean") return value ? "yes" : "no";
    if (Array.isArray(value)) return value.map(shown).join(", ") || "none";
    if (typeof value === "object") {
      return Object.keys(value).map(function (k) { return words(k) + ": " + shown(value[k]); }).join("; ");
    }
    return String(value);
  }

  // Replaces `container`'s content with the members of `object` as a list a
  // person can read; `skip` names members to leave out.
  function renderFacts(container, object, skip) {
    var list = el("dl");
    Object.keys(object || {}).forEach(function (key) {
      if (skip && skip.indexOf(key) >= 0) return;
      list.appendChild(el("dt", { text: words(key) }));
      list.appendChild(el("dd", { text: shown(object[key]) }));
    });
    container.replaceChildren(list);
  }

  window.Velto = window.Velto || {};
  window.Velto.format = { noteName: noteName, isSharp: isSharp, valueText: valueText, el: el, renderFacts: renderFacts,
    shown: shown, words: words };
})();
