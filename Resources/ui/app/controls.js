// The ten controls, grouped by unit. A drag sends "velto.beginEdit", then
// "velto.setParam" with plain values, then "velto.endEdit"; the wheel and the
// arrow keys step; a double-click returns to the default. Values the host
// reports move the controls without sending anything back.
(function () {
  "use strict";
  var f = window.Velto.format;
  var HINTS = { "box.tick": "Mechanism has no effect on the sound of this instrument." };

  function clamp(param, value) {
    var v = Math.min(param.max, Math.max(param.min, value));
    if (param.kind !== "continuous") v = Math.round(v);
    return v;
  }

  function stepOf(param) {
    if (param.kind !== "continuous") return 1;
    return param.step > 0 ? param.step : (param.max - param.min) / 100;
  }

  function Controls(container, send) {
    this.send = send;
    this.byPath = {};
    this.values = {};
    this.onChange = function () {};
    var groups = {};
    var self = this;
    window.VeltoParams.forEach(function (param) {
      if (!groups[param.group]) {
        groups[param.group] = f.el("section", { className: "group", "aria-label": param.group },
          [f.el("h2", { text: param.group })]);
        container.appendChild(groups[param.group]);
      }
      groups[param.group].appendChild(self.build(param));
    });
  }

  Controls.prototype.build = function (param) {
    var self = this;
    var id = "control-" + param.path.replace(/\./g, "-");
    var output = f.el("output", { id: id + "-value", "for": id });
    var row = f.el("div", { className: "control", "data-path": param.path },
      [f.el("span", { className: "name", id: id + "-name", text: param.name })]);
    var widget = param.kind === "list" ? this.buildOptions(param, id) : this.buildSlider(param, id);
    row.appendChild(widget.element);
    row.appendChild(output);
    if (HINTS[param.path]) row.appendChild(f.el("p", { className: "hint", id: id + "-hint", text: HINTS[param.path] }));
    if (HINTS[param.path]) widget.element.setAttribute("aria-describedby", id + "-hint");
    this.byPath[param.path] = { param: param, widget: widget, output: output };
    this.show(param.path, param.defaultValue);
    widget.element.addEventListener("dblclick", function () { self.commit(param, param.defaultValue); });
    return row;
  };

  Controls.prototype.buildOptions = function (param, id) {
    var self = this;
    var group = f.el("div", { className: "options", role: "radiogroup", "aria-labelledby": id + "-name", id: id });
    var buttons = param.options.map(function (label, index) {
      var b = f.el("button", { type: "button", role: "radio", "aria-checked": "false", text: label });
      b.addEventListener("click", function () { self.commit(param, index); });
      b.addEventListener("keydown", function (event) {
        var delta = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
        if (!delta) return;
        event.preventDefault();
        var next = clamp(param, index + delta);
        self.commit(param, next);
        buttons[next].focus();
      });
      group.appendChild(b);
      return b;
    });
    return {
      element: group,
      show: function (value) {
        buttons.forEach(function (b, i) {
          b.setAttribute("aria-checked", i === Math.round(value) ? "true" : "false");
          b.tabIndex = i === Math.round(value) ? 0 : -1;
        });
      }
    };
  };

  Controls.prototype.buildSlider = function (param, id) {
    var self = this;
    var fill = f.el("div", { className: "fill" });
    var thumb = f.el("div", { className: "thumb" });
    var slider = f.el("div", { className: "slider", role: "slider", tabindex: "0", id: id,
      "aria-labelledby": id + "-name", "aria-valuemin": String(param.min), "aria-valuemax": String(param.max) },
      [f.el("div", { className: "track" }), fill, thumb]);
    var dragging = false;

    function valueAt(clientX) {
      var box = slider.getBoundingClientRect();
      var ratio = box.width > 0 ? (clientX - box.left) / box.width : 0;
      return clamp(param, param.min + Math.min(1, Math.max(0, ratio)) * (param.max - param.min));
    }
    slider.addEventListener("pointerdown", function (event) {
      if (event.button !== 0) return;
      dragging = true;
      slider.setPointerCapture(event.pointerId);
      self.send({ type: "velto.beginEdit", path: param.path });
      self.set(param, valueAt(event.clientX));
      event.preventDefault();
    });
    slider.addEventListener("pointermove", function (event) {
      if (dragging) self.set(param, valueAt(event.clientX));
    });
    function finish() {
      if (!dragging) return;
      dragging = false;
      self.send({ type: "velto.endEdit", path: param.path });
    }
    slider.addEventListener("pointerup", finish);
    slider.addEventListener("pointercancel", finish);
    slider.addEventListener("wheel", function (event) {
      event.preventDefault();
      self.commit(param, self.values[param.path] + (event.deltaY < 0 ? 1 : -1) * stepOf(param));
    }, { passive: false });
    slider.addEventListener("keydown", function (event) {
      var step = stepOf(param);
      var current = self.values[param.path];
      var target = {
        ArrowRight: current + step, ArrowUp: current + step, ArrowLeft: current - step, ArrowDown: current - step,
        PageUp: current + 10 * step, PageDown: current - 10 * step, Home: param.min, End: param.max
      }[event.key];
      if (target === undefined) return;
      event.preventDefault();
      self.commit(param, target);
    });
    return {
      element: slider,
      show: function (value) {
        var ratio = param.max > param.min ? (value - param.min) / (param.max - param.min) : 0;
        var percent = (Math.min(1, Math.max(0, ratio)) * 100).toFixed(2) + "%";
        fill.style.width = percent;
        thumb.style.left = percent;
        slider.setAttribute("aria-valuenow", String(value));
        slider.setAttribute("aria-valuetext", f.valueText(param, value));
      }
    };
  };

  // One value inside an edit the caller has opened.
  Controls.prototype.set = function (param, value) {
    value = clamp(param, value);
    if (value === this.values[param.path]) return;
    this.show(param.path, value);
    this.send({ type: "velto.setParam", path: param.path, value: value });
  };

  // A whole edit: begin, the value, end.
  Controls.prototype.commit = function (param, value) {
    this.send({ type: "velto.beginEdit", path: param.path });
    this.set(param, value);
    this.send({ type: "velto.endEdit", path: param.path });
  };

  // Shows a value without sending anything.
  Controls.prototype.show = function (path, value) {
    var entry = this.byPath[path];
    if (!entry) return;
    this.values[path] = value;
    entry.widget.show(value);
    entry.output.textContent = f.valueText(entry.param, value);
    this.onChange(path, value);
  };

  window.Velto.Controls = Controls;
})();
