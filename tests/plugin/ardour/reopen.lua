-- Opens a saved session, shows Zorvane's values and saves a copy under
-- SESSION_NAME .. "-reopened".
-- Expects SESSION_DIR and SESSION_NAME to be set before this file.
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0)
Session = load_session (SESSION_DIR, SESSION_NAME)
assert (Session)
local insert = Session:route_by_name ("Bass"):nth_plugin (0):to_insert ()
local plugin = insert:plugin (0)
ARDOUR.LuaAPI.usleep (300000)
local port = {}
for i = 0, plugin:parameter_count () - 1 do
	local _, pd = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
	port[pd[2].label] = i
end
local line = "reopened"
for _, label in ipairs ({"Cutoff", "Resonance", "Glide", "Delay dry/wet", "MORPH", "Spatial width", "Bypass"}) do
	line = line .. string.format (" %s=%g", label, ARDOUR.LuaAPI.get_processor_param (insert, port[label]))
end
local lp = plugin:last_preset ()
print (line .. " | preset: " .. (lp.valid and lp.label or "(none)"))
Session:save_state (SESSION_NAME .. "-reopened", false, false, false, false, false)
close_session ()
