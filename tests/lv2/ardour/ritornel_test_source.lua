ardour {
	["type"]    = "dsp",
	name        = "Ritornel Test Source",
	category    = "Utility",
	license     = "GPL",
	author      = "ritornel developers",
	description = [[Replaces its input with a ramp that names the song position: sample p of the song holds p + 1.]]
}

function dsp_ioconfig () return { { audio_in = 1, audio_out = 1} } end

function dsp_run (ins, outs, n_samples)
	local a = outs[1]:array()
	local p = Session:transport_sample()
	local rolling = Session:transport_rolling()
	for i = 1, n_samples do
		a[i] = rolling and (p + i) or 0
	end
end
