-- A MIDI track with Zorvane in a new session: the factory presets Ardour
-- lists, two of them chosen from that list, a knob turned, the session saved.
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
print ("parameters listed:", plugin:parameter_count ())

-- Ardour's Lua lists no presets for an instance; its factory presets have
-- the URIs VST3-P:<class id>:<index>, so look each one up.
local n = 0
for j = 0, 127 do
	local pset = plugin:preset_by_uri (string.format ("VST3-P:%s:%04d", pi.unique_id, j))
	if pset and pset.valid then
		n = n + 1
		print (string.format ("  %s  %-28s user=%s", pset.uri, pset.label, tostring (pset.user)))
	end
end
print ("factory presets listed:", n)

local port = {}
for i = 0, plugin:parameter_count () - 1 do
	local _, pd = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
	port[pd[2].label] = i
end
local function show (what)
	local line = string.format ("%-8s", what)
	for _, label in ipairs ({"Cutoff", "Resonance", "Glide", "Delay dry/wet", "MORPH", "Spatial width", "Bypass"}) do
		line = line .. string.format (" %s=%g", label, ARDOUR.LuaAPI.get_processor_param (insert, port[label]))
	end
	local lp = plugin:last_preset ()
	print (line .. " | preset: " .. (lp.valid and lp.label or "(none)"))
end
local function settle () ARDOUR.LuaAPI.usleep (300000) end -- a few process cycles
local function choose (label)
	local ps = plugin:preset_by_label (label)
	assert (ps and ps.valid, label)
	print ("load_preset \"" .. label .. "\": " .. tostring (plugin:load_preset (ps)))
	settle ()
end

show ("fresh")
ARDOUR.LuaAPI.set_processor_param (insert, port["Bypass"], 1)
settle ()
choose ("05  Chrome Echo")
show ("chosen")
ARDOUR.LuaAPI.set_processor_param (insert, port["Cutoff"], 1200)
settle ()
show ("turned")
choose ("05  Chrome Echo")
show ("again")
choose ("21  MORPH Warehouse Rise")
show ("other")
ARDOUR.LuaAPI.set_processor_param (insert, port["Bypass"], 0)
ARDOUR.LuaAPI.set_processor_param (insert, port["Cutoff"], 1200)
settle ()
show ("saved")
Session:save_state ("", false, false, false, false, false)
close_session ()
