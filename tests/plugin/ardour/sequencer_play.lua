-- Opens the session, plays it, stops, then loops its loop range, printing the
-- step the sequencer reports through its output parameter ("Sequencer step":
-- 0 for none, else the step's number) every 20 ms; saves a copy under
-- SESSION_NAME .. "-reopened".
-- Expects SESSION_DIR and SESSION_NAME to be set before this file.
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0)
Session = load_session (SESSION_DIR, SESSION_NAME)
assert (Session)
local insert = Session:route_by_name ("Bass"):nth_plugin (0):to_insert ()
local plugin = insert:plugin (0)
local sequencer, step
for i = 0, plugin:parameter_count () - 1 do
	local _, pd = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
	if pd[2].label == "Sequencer" then sequencer = i end
	if not plugin:parameter_is_input (i) then step = i end
end
print ("Sequencer", ARDOUR.LuaAPI.get_processor_param (insert, sequencer))
local function watch (what, ms)
	local steps = {}
	for k = 1, ms / 20 do
		ARDOUR.LuaAPI.usleep (20000)
		steps[#steps + 1] = string.format ("%g", ARDOUR.LuaAPI.get_processor_param (insert, step))
	end
	print (string.format ("%-14s (transport at sample %d): %s", what, Session:transport_sample (), table.concat (steps, " ")))
end
watch ("stopped", 400)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
watch ("playing", 2000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (300000)
watch ("stopped again", 400)
local loop = Session:locations ():auto_loop_location ()
assert (loop, "the session has no loop range")
print ("loop from sample", loop:start ():samples (), "to", loop:_end ():samples ())
Session:request_locate (loop:start ():samples (), false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (200000)
Session:request_play_loop (true, true)
watch ("looping", 3000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (300000)
Session:save_state (SESSION_NAME .. "-reopened", false, false, false, false, false)
close_session ()
