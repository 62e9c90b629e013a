-- A MIDI track with Zorvane in a new session, its step sequencer switched on
-- through the host's "Sequencer" parameter, the session saved. No MIDI region:
-- whatever sounds comes from the sequencer.
-- Expects SESSION_DIR and SESSION_NAME to be set before this file.
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0)
Session = create_session (SESSION_DIR, SESSION_NAME, 48000)
assert (Session)
local pi = ARDOUR.LuaAPI.new_plugin_info ("Zorvane", ARDOUR.PluginType.VST3)
assert (not pi:isnil (), "Zorvane is not in Ardour's plug-in list")
local tl = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, pi, nil, nil, 1, "Bass", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local insert = tl:front ():nth_plugin (0):to_insert ()
local plugin = insert:plugin (0)
for i = 0, plugin:parameter_count () - 1 do
	local _, pd = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
	if pd[2].label == "Sequencer" then
		ARDOUR.LuaAPI.set_processor_param (insert, i, 1)
		print ("Sequencer (parameter " .. i .. ") set to ON")
	end
end
ARDOUR.LuaAPI.usleep (300000)
Session:save_state ("", false, false, false, false, false)
close_session ()
