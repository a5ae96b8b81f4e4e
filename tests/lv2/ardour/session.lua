-- Ardour, headless (ardour7-lua), with the plugin in one format:
-- "save" makes a session with two tracks, each with a ramp source and its
-- own Ritornel (the first loads every preset in turn) with settings of its
-- own in every parameter, plays it, bounces
-- a passage (a.wav) and saves; "load" opens it again, checks every setting,
-- bounces the same passage (b.wav), relocates and plays elsewhere, bounces it
-- once more (c.wav); "phase" opens it and bounces the first track alone from
-- two start positions (d.wav from bar 3, e.wav a bar and a quarter beat
-- later) with the square divisor LFO at one cycle per beat; "tempo" makes a
-- session of its own, a sine through a Ritornel at the factory settings
-- following the tempo map, and bounces 2 to 6 s with the tempo stepping from
-- 90 to 140 bpm at 4 s (f.wav), and with 90 (g.wav) and 140 (h.wav) all
-- through.
-- usage: ardour7-lua session.lua FOLDER save|load|phase|tempo lv2|vst3
local folder, step, format = arg[1], arg[2], arg[3]
local id = format == "lv2" and "urn:ritornel:mono" or "Ritornel"
local kind = format == "lv2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local preset = "5e0c7f1e-6c1b-4d55-9a57-7269746f726e"  -- float WAV, ritornel-float.preset
local rate, beat = 48000, 24000                          -- 120 bpm
local function fail(text) print("FAIL: " .. text) os.exit(1) end

-- every input parameter by its label, and the value of track 1 and 2;
-- the bypass is "Enabled" in LV2 and "Bypass" in VST3
local settings = {
  {"Divisor", 9, 12}, {"Take length", 250, 120}, {"Tempo", 100, 140}, {"Divisor LFO rate", 12, 9},
  {"Divisor LFO depth", 0.5, 0.75}, {"Divisor LFO shape", 6, 1}, {"Take LFO rate", 8, 4},
  {"Take LFO depth", 0.25, 0.5}, {"Take LFO shape", 7, 5}, {"Dry/wet", 80, 60}, {"Output gain", -3, -6},
  {"Follow host tempo", 1, 0}, {"Enabled", 1, 0}, {"Bypass", 0, 1},
}

local function params(proc)
  local plug, found = proc:to_insert():plugin(0), {}
  for n = 0, plug:parameter_count() - 1 do
    local pid = plug:nth_parameter(n, true)
    if plug:parameter_is_input(pid) then found[plug:parameter_label(pid)] = n end
  end
  return found
end

local function ritornel(route)
  for k = 0, 3 do
    local proc = route:nth_plugin(k)
    if proc:isnil() then return nil end
    if proc:to_insert():plugin(0):name() == "Ritornel" then return proc end
  end
end

local function set(proc, label, value)
  local n = params(proc)[label]
  if n == nil then return false end
  if not ARDOUR.LuaAPI.set_processor_param(proc, n, value) then fail("cannot set " .. label) end
  return true
end

-- an exporter for each bounce (one runs once), all kept until the end
local exporters = {}
local function bounce(s, name, from, length)
  local e = s:simple_export()
  exporters[#exporters + 1] = e
  e:set_folder(folder .. "/bounces")
  e:set_name(name)
  e:set_range(from, from + length)
  if not e:set_preset(preset) then fail("no export preset") end
  if not e:run_export() then fail("the bounce " .. name .. " failed") end
  ARDOUR.LuaAPI.usleep(200000)
  -- the preset names every file export.wav
  if not os.rename(folder .. "/bounces/export.wav", folder .. "/bounces/" .. name .. ".wav") then
    fail("no file from the bounce " .. name)
  end
  print("bounced " .. name)
end

local function play(s, from, microseconds)
  s:request_locate(from, false, ARDOUR.LocateTransportDisposition.MustRoll, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(microseconds)
  s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(200000)
end

-- the five presets, as Ardour lists them for the LV2, each loaded in turn
-- (the run's time bound catches a load that hangs) with the divisor, take
-- length and tempo it sets, the bypass left as it was; the VST3 has none
-- (see DistrhoPluginInfo.h)
local presets = {
  {"Factory: light buzz", 27, 81, 120}, {"Subtle stutter", 4, 400, 120}, {"Long take, slow drift", 12, 999, 120},
  {"Fast random haze", 90, 30, 268.5}, {"No repeats", 1.92, 81, 120},
}
-- every menu of the LV2 as Ardour lists it: each row once, by its value
local menus = {["Divisor LFO rate"] = 24, ["Take LFO rate"] = 24, ["Divisor LFO shape"] = 8, ["Take LFO shape"] = 8,
               ["Take in note values"] = 15}
local function check_menus(proc)
  if format ~= "lv2" then return end
  local plug = proc:to_insert():plugin(0)
  for label, n in pairs(menus) do
    local pid = plug:nth_parameter(params(proc)[label], true)
    local _, pd = plug:get_parameter_descriptor(pid, ARDOUR.ParameterDescriptor())
    local rows = {}
    for text, value in pairs(ARDOUR.LuaAPI.desc_scale_points(pd[2])) do rows[#rows + 1] = value .. "=" .. text end
    table.sort(rows, function(a, b) return tonumber(a:match("^[^=]+")) < tonumber(b:match("^[^=]+")) end)
    for k = 0, n - 1 do
      if rows[k + 1] == nil or tonumber(rows[k + 1]:match("^[^=]+")) ~= k then
        fail(string.format("Ardour lists %d of %d values for %s: %s", #rows, n, label, table.concat(rows, ", ")))
      end
    end
    if #rows ~= n then fail(string.format("Ardour lists %d values for %s", #rows, label)) end
  end
  print("ok: every menu value listed")
end

-- the defaults as Ardour reads them, exactly (a VST3 host gets them
-- normalised, and 0 dB came back as 3.6e-07)
local function check_defaults(proc)
  local plug = proc:to_insert():plugin(0)
  for label, value in pairs({["Divisor"] = 27, ["Take length"] = 81, ["Tempo"] = 120, ["Output gain"] = 0}) do
    local _, pd = plug:get_parameter_descriptor(plug:nth_parameter(params(proc)[label], true), ARDOUR.ParameterDescriptor())
    if pd[2].normal ~= value then fail(string.format("%s defaults to %.9g, not %g", label, pd[2].normal, value)) end
  end
  print("ok: the defaults exact")
end

-- a preset saved in Ardour and loaded again (the VST3's hung this Ardour)
local function user_preset(proc)
  local plug = proc:to_insert():plugin(0)
  set(proc, "Divisor", 44)
  ARDOUR.LuaAPI.usleep(200000)
  if not plug:save_preset("mine").valid then fail("cannot save a preset") end
  set(proc, "Divisor", 7)
  ARDOUR.LuaAPI.usleep(200000)
  print("loading mine")
  io.stdout:flush()
  if not plug:load_preset(plug:preset_by_label("mine")) then fail("cannot load the saved preset") end
  local got = ARDOUR.LuaAPI.get_processor_param(proc, params(proc)["Divisor"], true)
  if got ~= 44 then fail("the saved preset gives a divisor of " .. got) end
  print("ok: a saved preset loads")
end

local function load_presets(proc)
  local plug = proc:to_insert():plugin(0)
  local listed = 0
  -- the factory presets alone: a run again after a crash finds the one the
  -- first saved
  for preset in ARDOUR.LuaAPI.new_plugin_info(id, kind):get_presets(false):iter() do
    if not preset.user then listed = listed + 1 end
  end
  user_preset(proc)
  if format ~= "lv2" then
    if listed ~= 0 then fail("Ardour lists " .. listed .. " presets for the VST3") end
    print("ok: no VST3 presets")
    return
  end
  if listed ~= #presets then fail("Ardour lists " .. listed .. " presets") end
  local labels = params(proc)
  set(proc, "Enabled", 0)
  for _, v in ipairs(presets) do
    local preset = plug:preset_by_label(v[1])
    if preset == nil then fail("no preset " .. v[1]) end
    print("loading " .. v[1])
    io.stdout:flush()
    if not plug:load_preset(preset) then fail("cannot load " .. v[1]) end
    for k, label in ipairs({"Divisor", "Take length", "Tempo"}) do
      local got = ARDOUR.LuaAPI.get_processor_param(proc, labels[label], true)
      if math.abs(got - v[k + 1]) > 1e-3 then fail(string.format("%s: %s is %g, not %g", v[1], label, got, v[k + 1])) end
    end
    if ARDOUR.LuaAPI.get_processor_param(proc, labels["Enabled"], true) ~= 0 then fail(v[1] .. " switched the bypass") end
  end
  print("ok: every preset loads")
end

-- a track's test source, the Lua script `source`, and a Ritornel after it
local function source_and_plugin(s, t, source)
  local src = ARDOUR.LuaAPI.new_luaproc(s, source)
  if src:isnil() then fail("no " .. source) end
  t:add_processor_by_index(src, 0, nil, true)
  local p = ARDOUR.LuaAPI.new_plugin(s, id, kind, "")
  if p:isnil() then fail("Ardour cannot make " .. id .. " as " .. format) end
  t:add_processor_by_index(p, 1, nil, true)
  return p
end

AudioEngine:set_backend("None (Dummy)", "", "")
if step == "save" then
  local s = create_session(folder, "ritornel", rate)
  if not s then fail("no session") end
  local tracks = s:new_audio_track(1, 1, nil, 2, "take", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local n = 0
  for t in tracks:iter() do
    n = n + 1
    local p = source_and_plugin(s, t, "Ritornel Test Source")
    if n == 1 then
      check_defaults(p)
      check_menus(p)
      load_presets(p)
    end
    for _, v in ipairs(settings) do set(p, v[1], v[n + 1]) end
  end
  play(s, 0, 1000000)
  bounce(s, "a", 2 * rate, 2 * rate)
  s:save_state("", false, false, false, false, false)
  print("saved " .. n .. " tracks")
  AudioEngine:stop(false)
  os.exit(0)
end

if step == "tempo" then
  local s = create_session(folder .. "-tempo", "tempo", rate)
  if not s then fail("no session") end
  local tracks = s:new_audio_track(1, 1, nil, 1, "sine", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  for t in tracks:iter() do source_and_plugin(s, t, "Ritornel Test Sine") end
  local function tempo_map(first, later)
    local map = Temporal.TempoMap.write_copy()
    map:set_tempo(Temporal.Tempo(first, first, 4), Temporal.timepos_t(0))
    map:set_tempo(Temporal.Tempo(later, later, 4), Temporal.timepos_t(4 * rate))
    Temporal.TempoMap.update(map)
  end
  for _, b in ipairs({{"f", 90, 140}, {"g", 90, 90}, {"h", 140, 140}}) do
    tempo_map(b[2], b[3])
    bounce(s, b[1], 2 * rate, 4 * rate)
  end
  AudioEngine:stop(false)
  os.exit(0)
end

local s = load_session(folder, "ritornel")
if not s then fail("cannot load the session") end
if step == "phase" then
  local first = nil
  for r in s:get_tracks():iter() do
    if first then r:set_active(false, nil) else first = r end
  end
  local proc = ritornel(first)
  for _, v in ipairs({{"Divisor", 8}, {"Take length", 400}, {"Divisor LFO shape", 2}, {"Divisor LFO rate", 7},
                      {"Divisor LFO depth", 1}, {"Take LFO depth", 0}, {"Dry/wet", 100}, {"Output gain", 0},
                      {"Follow host tempo", 1}}) do
    set(proc, v[1], v[2])
  end
  bounce(s, "d", 8 * beat, 6 * beat)
  bounce(s, "e", 12 * beat + beat // 4, 6 * beat)
  AudioEngine:stop(false)
  os.exit(0)
end
local found = 0
for r in s:get_tracks():iter() do
  local proc = ritornel(r)
  if proc then
    found = found + 1
    local labels = params(proc)
    for _, v in ipairs(settings) do
      if labels[v[1]] ~= nil then
        local got = ARDOUR.LuaAPI.get_processor_param(proc, labels[v[1]], true)
        if math.abs(got - v[found + 1]) > 1e-4 then
          fail(string.format("%s: %s is %g, saved as %g", r:name(), v[1], got, v[found + 1]))
        end
      end
    end
  end
end
if found ~= 2 then fail(found .. " plugins after reload, not 2") end
print("ok: two instances, every setting restored")
bounce(s, "b", 2 * rate, 2 * rate)
play(s, 7 * rate, 700000)  -- elsewhere, then the passage again
bounce(s, "c", 2 * rate, 2 * rate)

-- closing a loaded session hangs this Ardour's headless tool: leave at once,
-- but with the engine stopped first, or its process thread may still be
-- running the plugins while the exit frees them
AudioEngine:stop(false)
os.exit(0)
