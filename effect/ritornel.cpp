// Registration, construction, destruction and the nine parameter handlers.
#include "ritornel.h"

#include "ParameterMappings.h"

#include "../modulation/LFO.h"
#include "../modulation/TempoRateTable.h"

#include <cmath>
#include <cstdlib>
#include <new>

// The one symbol the binary exports; everything else is hidden.
extern "C" __attribute__((visibility("default"))) void ritornel_tilde_setup();

FLEXT_NEW_DSP_V("ritornel~", ritornel)

namespace {

// The owned parts live in flext's memory, like the object itself.
template <class Part>
Part *newOwnedPart()
{
    // Storage and construction are separate steps, so a throwing constructor must have its storage
    // released here before the exception goes on.
    void *storage = flext_root::operator new(sizeof(Part));
    try {
        return new (storage) Part;
    } catch (...) {
        flext_root::operator delete(storage);
        throw;
    }
}

// Undoes newOwnedPart: the destructor is called by hand, then the storage returns to flext. Null
// is accepted and the pointer is cleared, which lets the constructor's catch block pass parts that
// were never made.
template <class Part>
void deleteOwnedPart(Part *&part)
{
    if (!part) return;
    part->~Part();
    flext_root::operator delete(part);
    part = nullptr;
}

// NaN also gives 0, since the comparison is false. There is no upper limit.
float positiveOrZero(float f) { return f > 0.0f ? f : 0.0f; }

float normalisedRate(float row) { return static_cast<float>(static_cast<double>(row) / mapping::rateRows); }

float normalisedShape(float shape)
{
    return shape > 0.0f ? static_cast<float>(static_cast<double>(shape) / mapping::shapeCount) : 0.0f;
}

} // namespace

// The pointers start as null so that a failure among the three allocations can be cleaned up. All
// three parts must exist before suspend and initPresets, which write through the LFO pointers. The
// audio buffer stays null here; the audio path makes it at the first block.
ritornel::ritornel(int, t_atom *)
    : divisorParam(0), bufferParam(0), crossfadeParam(0), mixParam(0), tempoParam(0),
      takeLength(0), audioBuffer(nullptr), writeIndex(0), sliceLength(0), prevSliceLength(0),
      readIndex(0), effectiveDivisor(0), lfoPointsPerSample(0), beatsPerSecond(0),
      rateTable(nullptr), maxBufferLength(252000), sampleRate(0), crossfadeLength(0),
      crossfadeRemaining(0), divisorLFO(nullptr), bufferLFO(nullptr), fadeOldGain(0),
      fadeNewGain(0), fadeRotCos(0), fadeRotSin(0)
{
    try {
        rateTable = newOwnedPart<TempoRateTable>();
        divisorLFO = newOwnedPart<LFO>();
        bufferLFO = newOwnedPart<LFO>();
    } catch (...) {
        // the destructor does not run for a half-built object
        deleteOwnedPart(bufferLFO);
        deleteOwnedPart(divisorLFO);
        deleteOwnedPart(rateTable);
        throw;
    }

    suspend();
    initPresets();
    // Must follow initPresets, which sets the tempo to 0, the bottom of its range.
    tempoParam = 0.148936167f; // 120 bpm
    beatsPerSecond = 2.0f;

    post("_ ____ritornel~ --_ - __ _____");

    sampleRate = std::trunc(Samplerate());

    // The signal inlet is inlet 0, so the float inlets become 1 to 9, the numbers the handlers are
    // bound to below. Another order of inlets would shift them.
    AddInSignal(1);
    AddInFloat(9);
    AddOutSignal(1);

    FLEXT_ADDMETHOD(1, setDivisor);
    FLEXT_ADDMETHOD(2, setBuffer);
    FLEXT_ADDMETHOD(3, setTempo);
    FLEXT_ADDMETHOD(4, setDivisorLFOrate);
    FLEXT_ADDMETHOD(5, setDivisorLFOdepth);
    FLEXT_ADDMETHOD(6, setDivisorLFOshape);
    FLEXT_ADDMETHOD(7, setBufferLFOrate);
    FLEXT_ADDMETHOD(8, setBufferLFOdepth);
    FLEXT_ADDMETHOD(9, setBufferLFOshape);

    // This flext hands the float inlets to the object under selectors of its
    // own, so "ft1" to "ft9" at the left inlet are bound here to reach the
    // same handlers; it also has no help callback of its own.
    FLEXT_ADDMETHOD_F(0, "ft1", setDivisor);
    FLEXT_ADDMETHOD_F(0, "ft2", setBuffer);
    FLEXT_ADDMETHOD_F(0, "ft3", setTempo);
    FLEXT_ADDMETHOD_F(0, "ft4", setDivisorLFOrate);
    FLEXT_ADDMETHOD_F(0, "ft5", setDivisorLFOdepth);
    FLEXT_ADDMETHOD_F(0, "ft6", setDivisorLFOshape);
    FLEXT_ADDMETHOD_F(0, "ft7", setBufferLFOrate);
    FLEXT_ADDMETHOD_F(0, "ft8", setBufferLFOdepth);
    FLEXT_ADDMETHOD_F(0, "ft9", setBufferLFOshape);
    FLEXT_ADDMETHOD_(0, "help", m_help);
    addNamedMessages();

    post("_ ____ ____ _");
}

ritornel::~ritornel()
{
    // The buffer comes from malloc, so it goes back through free, which accepts null if no block
    // ever ran. The other parts belong to flext's memory and need deleteOwnedPart.
    std::free(audioBuffer);
    audioBuffer = nullptr;
    deleteOwnedPart(rateTable);
    deleteOwnedPart(divisorLFO);
    deleteOwnedPart(bufferLFO);
}

void ritornel::m_help() {}

// Sets the indices so that the next sample starts afresh: readIndex 1 has reached sliceLength 1,
// which forces a slice decision, and writeIndex 1 has reached takeLength 1, which makes that
// decision begin a new take. The old slice then counts as covering its whole take (1 against 1),
// so no crossfade reads earlier material. The parameters and the recorded samples stay as they
// are.
void ritornel::suspend()
{
    takeLength = 1;
    readIndex = 1;
    writeIndex = 1;
    sliceLength = 1;
    prevSliceLength = 0;
    crossfadeLength = 0;
    crossfadeRemaining = 0;
    divisorLFO->reset();
    bufferLFO->reset();
}

void ritornel::initPresets()
{
    divisorParam = 0.337577492f;  // divisor 27
    bufferParam = 0.716874003f;   // 81 ms
    // At 44100 Hz and before the LFOs, 81 ms is 3572 samples, divisor 27 makes slices of 132, and
    // this fraction gives a crossfade of 7.
    crossfadeParam = 0.06f;
    mixParam = 1.0f;
    tempoParam = 0.0f;
    divisorLFO->rateParam = 0.286956519f;  // row 6, 3/4 cycle per beat
    divisorLFO->depthParam = 0.333f;
    divisorLFO->shapeParam = 0.0f;         // sine
    bufferLFO->rateParam = 0.0f;           // row 0, 1/6 cycle per beat
    bufferLFO->depthParam = 0.06f;
    bufferLFO->shapeParam = 0.428571433f;  // sawtooth
}

// Inverts the square law of the slice decision, which computes the divisor as the parameter
// squared times the range plus the minimum. A divisor a quarter of the way up the range is stored
// as 0.5, which squares back to 0.25. The minimum, anything below it and NaN give 0.
void ritornel::setDivisor(float f)
{
    divisorParam = f > mapping::divisorMin
        ? static_cast<float>(std::sqrt((static_cast<double>(f) - mapping::divisorMin) / mapping::divisorRange))
        : 0.0f;
}

void ritornel::setBuffer(float f)
{
    // The scale runs backwards: the shortest take is 1 and longer ones fall towards 0. A time
    // beyond the range gives a negative value that still squares back to that time; the slice
    // decision then cuts the take to the buffer's length. A new value takes effect when the next
    // take begins.
    bufferParam = f > mapping::takeMinMs
        ? static_cast<float>(1.0 - std::sqrt((static_cast<double>(f) - mapping::takeMinMs) / mapping::takeRangeMs))
        : 1.0f;
}

// Expects the normalised tempo, not bpm: the audio path scales it by the bpm range and adds the
// minimum, so 0 is the slowest tempo, not a stop.
void ritornel::setTempo(float f) { tempoParam = positiveOrZero(f); }

void ritornel::setDivisorLFOrate(float f) { divisorLFO->rateParam = normalisedRate(f); }

// Depth is used unscaled: the divisor is multiplied by 2 * value * depth - depth + 1, so depth 0
// leaves it unmodulated, and so does an LFO value of 0.5 at any finite depth.
void ritornel::setDivisorLFOdepth(float f) { divisorLFO->depthParam = positiveOrZero(f); }

void ritornel::setDivisorLFOshape(float f) { divisorLFO->shapeParam = normalisedShape(f); }

void ritornel::setBufferLFOrate(float f) { bufferLFO->rateParam = normalisedRate(f); }

void ritornel::setBufferLFOdepth(float f) { bufferLFO->depthParam = positiveOrZero(f); }

void ritornel::setBufferLFOshape(float f) { bufferLFO->shapeParam = normalisedShape(f); }
