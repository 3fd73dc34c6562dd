/*
 * Keeps one sampling record per thread and hands out references to it.
 */
#include "engine/transient_dsp_sampling.h"

#include "core/program_state.h"

namespace {

TransientDspSampling& ThreadDspSampling() {
  static thread_local TransientDspSampling sampling;
  return sampling;
}

// Assigns in place, on the calling thread only, so references handed out stay valid.
const ProgramStateJoin kTransientDspSamplingReset([] { ThreadDspSampling() = TransientDspSampling{}; });

}  // namespace

TransientDspSampling& RunDspSampling() { return ThreadDspSampling(); }
