ardour {
	["type"]    = "dsp",
	name        = "Ritornel Test Sine",
	category    = "Utility",
	license     = "GPL",
	author      = "ritornel developers",
	description = [[Replaces its input with a sine of amplitude 0.5 at 220 Hz at 48 kHz, in song time: each song position sounds the same on every play.]]
}

function dsp_ioconfig () return { { audio_in = 1, audio_out = 1} } end

function dsp_run (ins, outs, n_samples)
	local a = outs[1]:array()
	local p = Session:transport_sample()
	local rolling = Session:transport_rolling()
	local w = 2 * math.pi * 220 / 48000
	for i = 1, n_samples do
		a[i] = rolling and 0.5 * math.sin(w * (p + i - 1)) or 0
	end
end
