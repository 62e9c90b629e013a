-- A new 48 kHz session, a MIDI track with Zorvane, the line in a region on
-- it, one parameter set; saved, then exported to EXPORT_DIR/first.wav.
-- Expects SESSION_DIR, SESSION_NAME and EXPORT_DIR, and session_line.lua
-- before this file.
start_engine ()
Session = create_session (SESSION_DIR, SESSION_NAME, 48000)
assert (Session, "no new session in " .. SESSION_DIR)
assert (Session:nominal_sample_rate () == 48000, "the session runs at " .. Session:nominal_sample_rate () .. " Hz")

local route = new_zorvane_track ()
local insert, plugin, port = zorvane_on (route)
print (string.format ("track %s with %s, %d parameters listed", route:name (), plugin:name (), plugin:parameter_count ()))

-- Ardour's Lua has no call for a new MIDI region; bouncing the empty track's
-- MIDI, taken before the instrument, gives one, which then goes on the track.
local track = route:to_track ()
local region = track:bounce_range (0, EXPORT_FRAMES, ARDOUR.InterThreadInfo (), route:nth_plugin (0), false, "Line")
assert (not region:isnil () and not region:to_midiregion ():isnil (), "no MIDI region for the line")
track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)
local model = region:to_midiregion ():model ()
local diff = model:new_note_diff_command ("line")
for _, e in ipairs (LINE) do
	diff:add (ARDOUR.LuaAPI.new_noteptr (0, Temporal.Beats (e[1], e[2]), Temporal.Beats (0, e[3]), e[4], e[5]))
end
model:apply_command (Session, diff)
local n = 0
for note in ARDOUR.LuaAPI.note_list (model):iter () do
	n = n + 1
	print ("note " .. line_text (note))
end
assert (n == #LINE, string.format ("the region holds %d notes, not %d", n, #LINE))

ARDOUR.LuaAPI.set_processor_param (insert, port["Cutoff"], 1200)
settle ()
print (string.format ("Cutoff %g Hz, Resonance %g %%", value_of (insert, port, "Cutoff"), value_of (insert, port, "Resonance")))
assert (math.abs (value_of (insert, port, "Cutoff") - 1200) < 0.01, "Cutoff did not take 1200 Hz")

Session:save_state ("", false, false, false, false, false)
export_session (EXPORT_DIR, "first")
close_session ()
