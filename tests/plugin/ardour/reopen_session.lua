-- The session save_session.lua saved, opened in a new process: Zorvane, the
-- parameter and the line must be back; then exported to EXPORT_DIR/second.wav.
-- Expects SESSION_DIR, SESSION_NAME and EXPORT_DIR, and session_line.lua
-- before this file.
start_engine ()
Session = load_session (SESSION_DIR, SESSION_NAME)
assert (Session, "the session in " .. SESSION_DIR .. " does not open")
assert (Session:nominal_sample_rate () == 48000, "the session reopened at " .. Session:nominal_sample_rate () .. " Hz")

local route = Session:route_by_name (TRACK_NAME)
local insert, plugin, port = zorvane_on (route)
settle ()
local cutoff = value_of (insert, port, "Cutoff")
print (string.format ("reopened: track %s with %s; Cutoff %g Hz, Resonance %g %%", route:name (), plugin:name (),
	cutoff, value_of (insert, port, "Resonance")))
assert (math.abs (cutoff - 1200) < 0.01, string.format ("Cutoff came back as %g Hz, not 1200 Hz", cutoff))

local regions = {}
for r in route:to_track ():playlist ():region_list ():iter () do
	regions[#regions + 1] = r
end
assert (#regions == 1, string.format ("the track holds %d regions, not 1", #regions))
local got = {}
for note in ARDOUR.LuaAPI.note_list (regions[1]:to_midiregion ():model ()):iter () do
	got[#got + 1] = line_text (note)
end
local want = expected_line_texts ()
for i = 1, math.max (#got, #want) do
	print ("note " .. (got[i] or "(none)"))
	assert (got[i] == want[i], string.format ("note %d came back as %s, not %s", i, got[i] or "nothing", want[i] or "nothing"))
end

export_session (EXPORT_DIR, "second")
close_session ()
