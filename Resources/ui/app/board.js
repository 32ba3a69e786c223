// Draws the instrument as it is: a kalimba's fan of tines, longest in the
// middle and rising alternately outwards, or a music box's comb, long low
// teeth on the left. Every tine carries its note name.
(function () {
  "use strict";
  var SVG = "http://www.w3.org/2000/svg";
  var f = window.Velto.format;

  function node(tag, attributes, parent) {
    var n = document.createElementNS(SVG, tag);
    Object.keys(attributes).forEach(function (k) { n.setAttribute(k, attributes[k]); });
    if (parent) parent.appendChild(n);
    return n;
  }

  function label(parent, x, y, midi, size) {
    var t = node("text", { x: x.toFixed(1), y: y.toFixed(1), "class": "tine-label" + (f.isSharp(midi) ? " sharp" : ""),
      "font-size": size.toFixed(1) }, parent);
    t.textContent = f.noteName(midi);
    return t;
  }

  // Lowest note in the centre, then right, left, right... as kalimbas are tuned.
  function fanOrder(notes) {
    var slots = new Array(notes.length);
    var centre = Math.floor((notes.length - 1) / 2);
    notes.forEach(function (midi, rank) {
      var offset = Math.ceil(rank / 2) * (rank % 2 === 1 ? 1 : -1);
      slots[centre + offset] = { midi: midi, rank: rank };
    });
    return slots.filter(Boolean);
  }

  function drawFan(svg, notes) {
    var W = 600, H = 360, n = notes.length;
    svg.setAttribute("viewBox", "0 0 " + W + " " + H);
    node("rect", { x: 20, y: 20, width: W - 40, height: H - 40, rx: 40, fill: "#6b4a2e", stroke: "#8a6240",
      "stroke-width": 3 }, svg);
    node("circle", { cx: W / 2, cy: H - 95, r: 34, fill: "#2a1d12" }, svg);
    var bridgeY = H - 140;
    node("rect", { x: 60, y: bridgeY, width: W - 120, height: 12, rx: 4, fill: "#3a2a1c" }, svg);
    var span = W - 150, pitch = span / Math.max(n, 1), width = Math.max(3, Math.min(18, pitch * 0.62));
    var fontSize = Math.max(6, Math.min(12, pitch * 0.55));
    var g = node("g", {}, svg);
    fanOrder(notes).forEach(function (slot, i) {
      var x = 75 + pitch * (i + 0.5);
      var length = 70 + 150 * (1 - slot.rank / Math.max(n - 1, 1));
      var tipY = bridgeY - length + 40;
      var tilt = ((x - W / 2) / (W / 2)) * 6;
      var t = node("rect", { x: (x - width / 2).toFixed(1), y: tipY.toFixed(1), width: width.toFixed(1),
        height: (bridgeY + 30 - tipY).toFixed(1), rx: (width / 2).toFixed(1), fill: "#d9d4cc", "class": "tine",
        "data-midi": slot.midi, transform: "rotate(" + tilt.toFixed(2) + " " + x.toFixed(1) + " " + (bridgeY + 30) + ")" }, g);
      node("title", {}, t).textContent = f.noteName(slot.midi);
      label(g, x, tipY - 6, slot.midi, fontSize);
    });
  }

  function drawComb(svg, notes) {
    var W = 600, H = 360, n = notes.length;
    svg.setAttribute("viewBox", "0 0 " + W + " " + H);
    node("rect", { x: 20, y: 20, width: W - 40, height: H - 40, rx: 10, fill: "#4a3a2a", stroke: "#8a6240",
      "stroke-width": 3 }, svg);
    node("rect", { x: 50, y: 40, width: W - 100, height: 60, rx: 6, fill: "#b8b2a6" }, svg);
    var span = W - 120, pitch = span / Math.max(n, 1), width = Math.max(3, pitch * 0.72);
    var fontSize = Math.max(6, Math.min(12, pitch * 0.5));
    var g = node("g", {}, svg);
    notes.forEach(function (midi, rank) {
      var x = 60 + pitch * (rank + 0.5);
      var length = 90 + 140 * (1 - rank / Math.max(n - 1, 1));
      var t = node("rect", { x: (x - width / 2).toFixed(1), y: 96, width: width.toFixed(1), height: length.toFixed(1),
        rx: 1.5, fill: "#d9d4cc", "class": "tine", "data-midi": midi }, g);
      node("title", {}, t).textContent = f.noteName(midi);
      label(g, x, 96 + length + fontSize + 4, midi, fontSize);
    });
    node("rect", { x: 40, y: H - 66, width: W - 80, height: 24, rx: 12, fill: "#8a6240" }, svg);
  }

  // family: 0 kalimba, 1 music box; board: index into the generated tables.
  function drawBoard(svg, caption, family, board) {
    var table = window.VeltoBoards[board] || window.VeltoBoards[0];
    var comb = family === 1 || /music box/i.test(table.name);
    svg.replaceChildren();
    (comb ? drawComb : drawFan)(svg, table.notes);
    var kind = comb ? "music box comb" : "kalimba";
    var text = table.name + " — " + kind + ", " + table.notes.length + " tines, " +
      f.noteName(table.notes[0]) + " to " + f.noteName(table.notes[table.notes.length - 1]);
    caption.textContent = text;
    svg.setAttribute("data-board", String(table.index));
    svg.setAttribute("data-shape", comb ? "comb" : "fan");
  }

  window.Velto.board = { drawBoard: drawBoard };
})();
