-- A MIDI track with Zorvane in a new session, a few knobs turned, saved (for
-- builds without factory programs in the host's list).
-- Expects SESSION_DIR and SESSION_NAME to be set before this file. The track
-- is made without strict I/O: with it, Ardour 7.3 aborts now and then (see
-- session_line.lua).
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0)
Session = create_session (SESSION_DIR, SESSION_NAME, 48000)
assert (Session)
local pi = ARDOUR.LuaAPI.new_plugin_info ("Zorvane", ARDOUR.PluginType.VST3)
assert (not pi:isnil (), "Zorvane is not in Ardour's plug-in list")
local tl = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, pi, nil, nil, 1, "Bass", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local insert = tl:front ():nth_plugin (0):to_insert ()
local plugin = insert:plugin (0)
local port = {}
for i = 0, plugin:parameter_count () - 1 do
	local _, pd = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
	port[pd[2].label] = i
end
for label, v in pairs ({Cutoff = 1200, Resonance = 91, MORPH = 30, Bypass = 1, ["Gator depth"] = 40}) do
	ARDOUR.LuaAPI.set_processor_param (insert, port[label], v)
end
ARDOUR.LuaAPI.usleep (300000)
Session:save_state ("", false, false, false, false, false)
close_session ()
