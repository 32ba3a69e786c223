-- Headless Ardour session: Voradez on a MIDI track, its parameters, one note and the meter.
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:set_sample_rate(48000)
AudioEngine:start(false)
-- Let the dummy backend settle: creating tracks while it starts can fail to register ports.
ARDOUR.LuaAPI.usleep(500000)
print("backend running:", AudioEngine:running())
local s = create_session(os.getenv("VELTO_ARDOUR_SESSION"), "probe", 48000)
assert(s, "no session")
print("session", s:name(), "rate", s:nominal_sample_rate())
local tl = s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, ARDOUR.PluginInfo(), nil, nil, 1, "Kalimba", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tl:front()
local p = ARDOUR.LuaAPI.new_plugin(s, "Voradez", ARDOUR.PluginType.VST3, "")
assert(not p:isnil(), "plugin not found")
track:add_processor_by_index(p, 0, nil, true)
local pi = p:to_insert()
local plug = pi:plugin(0)
print("plugin:", plug:name(), "maker:", plug:maker(), "params:", plug:parameter_count())
for i = 0, plug:parameter_count() - 1 do
  local v, ok = ARDOUR.LuaAPI.get_plugin_insert_param(pi, i, true)
  print(" param", i, plug:parameter_label(i), v)
end
local function level()
  return track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)
end
ARDOUR.LuaAPI.usleep(500000)
print("output peak before any note:", level())
local mt = track:to_track():to_midi_track()
local parser = ARDOUR.RawMidiParser()
local function send(bytes)
  for b = 1, #bytes do
    if parser:process_byte(bytes:byte(b)) then
      mt:write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
    end
  end
end
send(string.char(0x90, 60, 100))
ARDOUR.LuaAPI.usleep(300000)
print("output peak after note-on 60:", level())
send(string.char(0x80, 60, 0))
-- run the dummy engine for a moment with the transport rolling
s:request_transport_speed(1.0, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(2000000)
print("transport sample", s:transport_sample())
print("dsp load", AudioEngine:get_dsp_load())
s:save_state("", false, false, false, false, false)
close_session()
print("closed")
