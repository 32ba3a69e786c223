-- Headless Ardour session with Voradez: "save" chooses a factory preset,
-- changes parameters, plays a note and saves; "reopen" loads the saved session
-- and prints the same. Lines starting with "param" and "peak" are compared by
-- state_check.sh.
local mode = os.getenv("VELTO_ARDOUR_MODE")
local dir = os.getenv("VELTO_ARDOUR_SESSION")
local function say(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[#parts + 1] = tostring(select(i, ...)) end
  io.stderr:write(table.concat(parts, " ") .. "\n")
end

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(48000)
AudioEngine:start(false)
-- Let the dummy backend settle: creating tracks while it starts can fail to register ports.
ARDOUR.LuaAPI.usleep(1000000)

local s, track
if mode == "save" then
  s = create_session(dir, "voradez-state", 48000)
  assert(s, "no session")
  local tl = s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Tine", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  track = tl:front()
  local p = ARDOUR.LuaAPI.new_plugin(s, "Voradez", ARDOUR.PluginType.VST3, "")
  assert(not p:isnil(), "plugin not found")
  track:add_processor_by_index(p, 0, nil, true)
else
  s = load_session(dir, "voradez-state")
  assert(s, "session did not reopen")
  track = s:route_by_name("Tine")
  assert(not track:isnil(), "track missing")
end

local pi = track:nth_plugin(0):to_insert()
local plug = pi:plugin(0)
if mode == "save" then
  say("choosing preset Toy Ballerina")
  assert(plug:load_preset(plug:preset_by_label("Toy Ballerina")), "preset not loaded")
  say("preset applied, Ardour still responsive")
  -- Decay 1.7 x, Width 0.9 (in the plug-in's own units).
  ARDOUR.LuaAPI.set_plugin_insert_param(pi, 3, 1.7)
  ARDOUR.LuaAPI.set_plugin_insert_param(pi, 7, 0.9)
end
ARDOUR.LuaAPI.usleep(300000)
for i = 0, plug:parameter_count() - 1 do
  local v = ARDOUR.LuaAPI.get_plugin_insert_param(pi, i, true)
  say("param", i, plug:parameter_label(i), string.format("%.4f", v))
end

local send = dofile(os.getenv("VELTO_ARDOUR_TOOLS") .. "/midi_input.lua")(track)
local peak = 0
send(string.char(0x90, 72, 100))
for _ = 1, 10 do
  ARDOUR.LuaAPI.usleep(30000)
  peak = math.max(peak, track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak))
end
send(string.char(0x80, 72, 0))
say("sound", peak > -60 and "audible" or "silent", string.format("(peak %.1f dB)", peak))

if mode == "save" then s:save_state("", false, false, false, false, false) end
close_session()
say("closed")
