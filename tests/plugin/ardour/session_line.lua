-- What the session scripts share: the engine on the dummy backend, the MIDI
-- line the track plays, Zorvane's insert on it and the export of the session.

function start_engine ()
	AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (AudioEngine:start (false) == 0, "the dummy audio backend does not start")
end

TRACK_NAME = "Bass"
-- A bar of sixteenths at the session's 120 BPM from beat 1 (frame 24000 at
-- 48 kHz): start beat, start tick (1920 to the beat), length in ticks, key,
-- velocity. The third note is the accented one (velocity above 0.7).
LINE = {
	{1, 0, 240, 45, 80}, {1, 480, 240, 45, 80}, {1, 960, 360, 57, 120}, {1, 1440, 240, 45, 80},
	{2, 0, 240, 48, 80}, {2, 480, 240, 45, 80}, {2, 960, 240, 52, 80}, {2, 1440, 480, 45, 80},
}
EXPORT_FRAMES = 144000 -- three seconds at 48 kHz: the line and its echoes

function line_text (n)
	return string.format ("%s +%s key %d velocity %d", n:time (), n:length (), n:note (), n:velocity ())
end

function expected_line_texts ()
	local texts = {}
	for _, e in ipairs (LINE) do
		texts[#texts + 1] = string.format ("%s +%s key %d velocity %d", Temporal.Beats (e[1], e[2]),
			Temporal.Beats (0, e[3]), e[4], e[5])
	end
	return texts
end

-- A new MIDI track with Zorvane, returned as a route. Without strict I/O:
-- with it, Ardour 7.3 makes the track's outputs again once the instrument is
-- in, and in about one run in four that collides with the port of the same
-- name ("Port already exists: (:Bass/audio_out 1)") and the process aborts.
-- The track still has Zorvane's two outputs.
function new_zorvane_track ()
	local info = ARDOUR.LuaAPI.new_plugin_info ("Zorvane", ARDOUR.PluginType.VST3)
	assert (not info:isnil (), "Zorvane is not in Ardour's plug-in list")
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, TRACK_NAME,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 1, "no MIDI track with Zorvane")
	return tracks:front (), info
end

-- LINE in a new region on the route's track, from frame 0; returns the notes
-- the region holds, as line_text gives them. Ardour's Lua has no call for a
-- new MIDI region; bouncing the empty track's MIDI, taken before the
-- instrument, gives one.
function add_line (route)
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
	local texts = {}
	for note in ARDOUR.LuaAPI.note_list (model):iter () do
		texts[#texts + 1] = line_text (note)
	end
	assert (#texts == #LINE, string.format ("the region holds %d notes, not %d", #texts, #LINE))
	return texts
end

-- Zorvane's insert on the track and the index of each of its parameters by
-- name, as Ardour lists them.
function zorvane_on (route)
	assert (not route:isnil (), "no track named " .. TRACK_NAME)
	local proc = route:nth_plugin (0)
	assert (not proc:isnil (), TRACK_NAME .. " has no plug-in")
	local insert = proc:to_insert ()
	local plugin = insert:plugin (0)
	assert (plugin:name () == "Zorvane", TRACK_NAME .. "'s plug-in is " .. plugin:name () .. ", not Zorvane")
	local port = {}
	for i = 0, plugin:parameter_count () - 1 do
		local _, pd = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
		port[pd[2].label] = i
	end
	return insert, plugin, port
end

function value_of (insert, port, label)
	assert (port[label], "Ardour lists no parameter \"" .. label .. "\"")
	return ARDOUR.LuaAPI.get_processor_param (insert, port[label])
end

-- Process cycles, so the processor has taken over what was set (a 1024-frame
-- cycle lasts 21 ms): 0.2 s unless told.
function settle (seconds)
	ARDOUR.LuaAPI.usleep (math.floor ((seconds or 0.2) * 1e6))
end

-- The session from frame 0 on, through the float WAV preset, to FOLDER/NAME.wav.
function export_session (folder, name)
	local e = Session:simple_export ()
	e:set_folder (folder)
	e:set_name (name)
	e:set_range (0, EXPORT_FRAMES)
	assert (e:set_preset ("3b7e2c10-5f4d-4a8e-b1c2-7d9e0f1a2b3c"), "Ardour does not know the export preset")
	assert (e:run_export (), "the export failed")
	print ("exported " .. folder .. "/" .. name .. ".wav")
end
