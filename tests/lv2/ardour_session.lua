-- Ardour, headless (ardour7-lua): "save" makes a session with two tracks,
-- each with its own ritornel mono and settings of its own, plays it for a
-- second and saves it; "load" opens it again and checks every setting.
-- usage: ardour7-lua ardour_session.lua FOLDER save|load
local folder, step = arg[1], arg[2]
local uri = "urn:ritornel:mono"
-- control index and the value of track 1 (divisor, take, tempo, divisor
-- LFO rate, depth and shape, take LFO shape, dry/wet, output gain); track
-- 2 gets the next value of each
local settings = {{0, 9}, {1, 250}, {2, 100}, {3, 12}, {4, 0.5}, {5, 1}, {8, 5}, {9, 25}, {10, -3}}
local function value(setting, track) return setting[2] + (track - 1) * (setting[2] < 1 and setting[2] > 0 and 0.25 or 1) end
local function fail(text) print("FAIL: " .. text) os.exit(1) end

AudioEngine:set_backend("None (Dummy)", "", "")
if step == "save" then
  local s = create_session(folder, "ritornel", 48000)
  if not s then fail("no session") end
  local tracks = s:new_audio_track(1, 1, nil, 2, "take", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local n = 0
  for t in tracks:iter() do
    n = n + 1
    local p = ARDOUR.LuaAPI.new_plugin(s, uri, ARDOUR.PluginType.LV2, "")
    if p:isnil() then fail("Ardour cannot make " .. uri) end
    t:add_processor_by_index(p, 0, nil, true)
    for _, v in ipairs(settings) do
      if not ARDOUR.LuaAPI.set_processor_param(p, v[1], value(v, n)) then fail("cannot set control " .. v[1]) end
    end
  end
  s:request_transport_speed(1.0, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(1000000)
  s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(200000)
  s:save_state("", false, false, false, false, false)
  print("saved " .. n .. " tracks")
  close_session()
  os.exit(0)
end

local s = load_session(folder, "ritornel")
if not s then fail("cannot load the session") end
local found = 0
for r in s:get_routes():iter() do
  local proc = r:nth_plugin(0)
  if not proc:isnil() then
    found = found + 1
    local name = proc:to_insert():plugin(0):unique_id()
    if name ~= uri then fail(r:name() .. " holds " .. name) end
    for _, v in ipairs(settings) do
      local got = ARDOUR.LuaAPI.get_processor_param(proc, v[1], true)
      if math.abs(got - value(v, found)) > 1e-6 then
        fail(string.format("%s: control %d is %g, saved as %g", r:name(), v[1], got, value(v, found)))
      end
    end
  end
end
if found ~= 2 then fail(found .. " plugins after reload, not 2") end
print("ok: two instances, every setting restored")
-- closing a loaded session hangs this Ardour's headless tool: leave at once,
-- but with the engine stopped first, or its process thread may still be
-- running the plugins while the exit frees them (a crash in about 1 of 12
-- runs on a busy machine)
AudioEngine:stop(false)
os.exit(0)
