-- Plays raw MIDI bytes into a MIDI track's input, as a keyboard would.
-- Usage: local send = dofile(".../midi_input.lua")(track); send(string.char(0x90, 60, 100))
return function(track)
  local mt = track:to_track():to_midi_track()
  local parser = ARDOUR.RawMidiParser()
  return function(bytes)
    for b = 1, #bytes do
      if parser:process_byte(bytes:byte(b)) then
        mt:write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
      end
    end
  end
end
