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

for _, text in ipairs (add_line (route)) do
	print ("note " .. text)
end

ARDOUR.LuaAPI.set_processor_param (insert, port["Cutoff"], 1200)
settle ()
print (string.format ("Cutoff %g Hz, Resonance %g %%", value_of (insert, port, "Cutoff"), value_of (insert, port, "Resonance")))
assert (math.abs (value_of (insert, port, "Cutoff") - 1200) < 0.01, "Cutoff did not take 1200 Hz")

Session:save_state ("", false, false, false, false, false)
export_session (EXPORT_DIR, "first")
close_session ()
