/*
 * Swaps runs of compiled ops that equal a plotted graph's expression for single ops naming the
 * waveform. A binder hooks itself into an expression context and, at each call, hands the plot
 * data's current graphs to the free function that does the matching. The per-thread source pointer
 * is separate state, which binding neither sets nor reads.
 */
#include "plots/stored_waveform_binding.h"

#include <cstring>

#include "expr/expr_compiled.h"
#include "expr/expr_name_binding.h"
#include "plots/analysis_data.h"

namespace {

// The plot of the analysis that runs on this thread: two analyses in two threads read their own
// plots.
thread_local const AnalysisData* WaveformSource = nullptr;

// Comparing bytes is stricter than comparing numbers: the constants 0.0 and -0.0 do not match.
bool SameExprOp(const ExprOp& a, const ExprOp& b) {
  if (a.opcode != b.opcode) return false;
  // The operand's 16 bytes: a constant, a bound address or an index.
  return std::memcmp(&a.operand, &b.operand, sizeof(ExprOperand)) == 0;
}

bool OpsMatchAt(const std::vector<ExprOp>& ops, size_t at, const std::vector<ExprOp>& pattern) {
  if (pattern.empty() || at + pattern.size() > ops.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (!SameExprOp(ops[at + i], pattern[i])) return false;
  }
  return true;
}

}  // namespace

int BindStoredWaveforms(CRPNHeader& expr, int opcode, std::span<const PlotGraph> plotted) {
  int replaced = 0;
  std::vector<ExprOp> out;
  out.reserve(expr.ops.size());
  size_t at = 0;
  while (at < expr.ops.size()) {
    // The longest waveform expression that starts here.
    size_t best_length = 0;
    int best_number = -1;
    for (size_t g = 0; g < plotted.size(); ++g) {
      for (int axis = 0; axis < 2; ++axis) {
        const std::vector<ExprOp>& pattern = axis == 0 ? plotted[g].compiledX.ops : plotted[g].compiledY.ops;
        // The strict length test lets the first of equally long matches win: lower graph first, X
        // before Y.
        if (pattern.size() > best_length && OpsMatchAt(expr.ops, at, pattern)) {
          best_length = pattern.size();
          best_number = WaveformNumber(static_cast<int>(g), axis);
        }
      }
    }
    if (best_number < 0) {
      out.push_back(expr.ops[at++]);
      continue;
    }
    ExprOp op;
    op.opcode = static_cast<int16_t>(opcode);
    op.pushesValue = 1;
    op.operand = ExprOperand::Index(best_number);
    out.push_back(op);
    // The scan goes on behind the whole run in the original ops, so runs never overlap and an
    // inserted op is not matched again.
    at += best_length;
    ++replaced;
  }
  expr.ops = std::move(out);
  return replaced;
}

ScopedPlotWaveformBinder::ScopedPlotWaveformBinder(ExprContext& context, const AnalysisData& data)
    : context_(context), data_(data), previous_(context.storedWaveforms) {
  context_.storedWaveforms = this;
}

// Nested binders on one context must end in reverse order of creation, since each puts back the
// pointer it found.
ScopedPlotWaveformBinder::~ScopedPlotWaveformBinder() { context_.storedWaveforms = previous_; }

void ScopedPlotWaveformBinder::BindStoredWaveforms(CRPNHeader& expr, int opcode) const {
  const std::vector<PlotGraph>& graphs = data_.Graphs();
  // A negative count becomes 0 and a count beyond the vector is cut to its size.
  const size_t plotted = std::min(graphs.size(), static_cast<size_t>(std::max(0, data_.PlottedGraphCount())));
  ::BindStoredWaveforms(expr, opcode, std::span<const PlotGraph>(graphs.data(), plotted));
}

void SetStoredWaveformSource(const AnalysisData* data) { WaveformSource = data; }

const AnalysisData* StoredWaveformSource() { return WaveformSource; }
