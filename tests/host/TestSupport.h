#ifndef RITORNEL_TEST_SUPPORT_H
#define RITORNEL_TEST_SUPPORT_H

// Small helpers that many of the in-host tests share.
#include "FloatBits.h"
#include "PdInternals.h"
#include "Rig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pdtest {

// LFOs that change nothing: both depths 0.
inline void steady(const Rig &rig)
{
    rig.set(5, 0);
    rig.set(8, 0);
}

// The settings the nine handlers store, in their own units.
inline std::vector<float> storedOf(const RepeatEngine::State &fx)
{
    return {fx.settings.divisorParam, fx.settings.bufferParam, fx.settings.tempoParam,
            fx.settings.divisorLFO.rateParam, fx.settings.divisorLFO.depthParam, fx.settings.divisorLFO.shapeParam,
            fx.settings.bufferLFO.rateParam, fx.settings.bufferLFO.depthParam, fx.settings.bufferLFO.shapeParam};
}

inline std::vector<float> storedOf(const RepeatEngine &engine) { return storedOf(engine.state()); }

// Every ritornel~ a box is or holds, in an abstraction or a subpatch and in
// theirs in turn, in box order.
inline std::vector<RepeatEngine *> effectsInside(t_object *box)
{
    const std::string kind = class_getname(pd_class(&box->te_pd));
    if (kind == "ritornel~") return {effectOf(box)};
    std::vector<RepeatEngine *> found;
    if (kind != "canvas") return found;
    for (t_gobj *g = subpatchOf(box)->gl_list; g; g = g->g_next) {
        const std::vector<RepeatEngine *> inner = effectsInside(reinterpret_cast<t_object *>(g));
        found.insert(found.end(), inner.begin(), inner.end());
    }
    return found;
}

} // namespace pdtest

#endif
