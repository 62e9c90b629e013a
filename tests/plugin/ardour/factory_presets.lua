-- The factory presets as Ardour's instance of Zorvane knows them: every entry
-- of the bank in its place with its label, and loading each one sets the
-- values the bank holds; then the line played with EXPORTED_PRESET (an index
-- into the bank) exported to EXPORT_DIR/preset.wav. Expects SESSION_DIR,
-- SESSION_NAME, EXPORT_DIR, EXPORTED_PRESET, FACTORY (written by
-- ardour_factory_bank_lua) and session_line.lua before this file.
start_engine ()
Session = create_session (SESSION_DIR, SESSION_NAME, 48000)
assert (Session, "no new session in " .. SESSION_DIR)
local route, info = new_zorvane_track ()
local insert, plugin, port = zorvane_on (route)
add_line (route)

-- Ardour's Lua lists no presets for an instance, but finds each by its URI:
-- VST3-P:<class id>:<index> for the factory programs.
local listed = {}
for j = 0, 127 do
	local p = plugin:preset_by_uri (string.format ("VST3-P:%s:%04d", info.unique_id, j))
	if p and p.valid then listed[#listed + 1] = p end
end
print (string.format ("%d factory presets listed", #listed))
assert (#listed == #FACTORY, string.format ("Ardour lists %d factory presets, the bank holds %d", #listed, #FACTORY))
for k, entry in ipairs (FACTORY) do
	assert (listed[k].label == entry.label,
		string.format ("factory preset %d is \"%s\" in Ardour, \"%s\" in the bank", k, listed[k].label, entry.label))
	assert (not listed[k].user, entry.label .. " is listed as a user preset")
end

-- Each preset chosen in turn from the last to the first, so every one moves
-- values away from those of the one before, with a few process cycles
-- between two choices as a user leaves: Ardour 7.3 hands a plug-in's edits to
-- its processor through a list its audio thread reads and empties without a
-- lock, and of choices made within one cycle only some reach the sound.
for k = #FACTORY, 1, -1 do
	local entry = FACTORY[k]
	assert (plugin:load_preset (listed[k]), "Ardour could not load " .. entry.label)
	settle (0.05)
	local checked, wrong = 0, {}
	for label, want in pairs (entry.values) do
		local got = value_of (insert, port, label)
		checked = checked + 1
		if math.abs (got - want) > 1e-4 * math.max (1, math.abs (want)) then
			wrong[#wrong + 1] = string.format ("%s %g (the bank: %g)", label, got, want)
		end
	end
	local last = plugin:last_preset ()
	print (string.format ("%-28s %d values checked; Ardour shows the preset as \"%s\"", entry.label, checked,
		last.valid and last.label or "(none)"))
	assert (#wrong == 0, entry.label .. " loaded, but " .. table.concat (wrong, ", "))
	assert (last.valid and last.label == entry.label, "Ardour does not show " .. entry.label .. " as chosen")
end

-- What reaches the sound: the processor plays the preset chosen last. It is
-- chosen twice, a few cycles apart, since even one choice can meet Ardour's
-- audio thread emptying that list halfway through; each choice sends every
-- sound parameter.
for _ = 1, 2 do
	assert (plugin:load_preset (listed[EXPORTED_PRESET]), "Ardour could not load " .. FACTORY[EXPORTED_PRESET].label)
	settle ()
end
export_session (EXPORT_DIR, "preset")
close_session ()
