// The published BSIM3 version 3.2 model check of one device's size-dependent parameters, and the
// list of model warnings. Fatal findings are all shown before the check fails; PARAMCHK 1 adds
// the warnings about values outside their usual range, some of which clamp the value.
#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_format.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/run_context.h"
#include "models/bsim3.h"
#include "models/bsim3_messages.h"

namespace {

// Findings about an instance are shown at once through this helper with the device's owner,
// whereas AddBsim3ModelWarning collects its texts in a list.
void B3Show(const Bsim3InstanceData& p, int id, double value) { ShowMessage("NE", p.owner, id, value); }

}  // namespace

// A null format is replaced by an empty one, so a call still appends one entry. Repeated calls
// append repeated entries, as nothing looks for duplicates.
void AddBsim3ModelWarning(std::vector<std::string>& warnings, int id, const std::string& model_name) {
  const char* format = FindStringText(id);
  const MessageArg args[] = {MessageArg(model_name)};
  warnings.push_back(FormatMessageText(format != nullptr ? format : "", args));
}

// Runs the fatal table, the perimeter adjustment, the range table and then the optional warnings.
// The result turns to kErrorReported on a finding from either of the first two tables and is not
// reset, and p may be changed even when the check fails.
int CheckBsim3Model(Bsim3InstanceData& p, int paramChk) {
  int result = kOk;
  // Each fatal finding: its condition, message and value.
  struct Finding {
    // Conditions and values are computed while a table is built, so changes made to p afterwards
    // do not affect its rows.
    bool failed;
    int id;
    double value;
  };
  // Several rows protect arithmetic in Evaluate. With leff 1e-7, an nlx of -2e-7 would make 1 +
  // nlx / Leff equal -1 under a square root, and w0 or b1 equal to -weff would give a zero
  // divisor.
  const Finding fatal[] = {
      {p.nlx < -p.leff, kBsim3NlxFatal, p.nlx},
      {p.tox <= 0.0, kBsim3ToxFatal, p.tox},
      {p.toxm <= 0.0, kBsim3ToxmFatal, p.toxm},
      {p.npeak <= 0.0, kBsim3NchFatal, p.npeak},
      {p.nsub <= 0.0, kBsim3NsubFatal, p.nsub},
      {p.ngate < 0.0, kBsim3NgateNotPositive, p.ngate},
      {p.ngate > 1.0e25, kBsim3NgateTooHigh, p.ngate},
      {p.xj <= 0.0, kBsim3XjFatal, p.xj},
      {p.dvt1 < 0.0, kBsim3Dvt1Fatal, p.dvt1},
      {p.dvt1w < 0.0, kBsim3Dvt1wFatal, p.dvt1w},
      {p.w0 == -p.weff, kBsim3W0Fatal, p.w0},
      {p.dsub < 0.0, kBsim3DsubFatal, p.dsub},
      {p.b1 == -p.weff, kBsim3B1Fatal, p.b1},
      {p.u0temp <= 0.0, kBsim3U0Fatal, p.u0temp},
      {p.delta < 0.0, kBsim3DeltaFatal, p.delta},
      {p.vsattemp <= 0.0, kBsim3VsatFatal, p.vsattemp},
      {p.pclm <= 0.0, kBsim3PclmFatal, p.pclm},
      {p.drout < 0.0, kBsim3DroutFatal, p.drout},
  };
  for (const Finding& f : fatal) {
    if (!f.failed) continue;
    B3Show(p, f.id, f.value);
    result = kErrorReported;
  }
  // A drain or source perimeter shorter than the gate edge is taken as the gate edge.
  if (p.cjswTemp > 0.0 || p.cjswgTemp > 0.0) {
    if (p.pd < p.weff) p.pd = p.weff;
    if (p.ps < p.weff) p.ps = p.weff;
  }
  // These rows fail the check whatever paramChk is. The limits themselves pass, so a moin of 5.0
  // or 25.0 is accepted.
  const Finding ranges[] = {
      {p.noff > 4.0, kBsim3NoffTooLarge, p.noff},
      {p.voffcv < -0.5, kBsim3VoffcvTooSmall, p.voffcv},
      {p.voffcv > 0.5, kBsim3VoffcvTooLarge, p.voffcv},
      {p.ijth < 0.0, kBsim3IjthFatal, p.ijth},
      {p.clc < 0.0, kBsim3ClcFatal, p.clc},
      {p.moin < 5.0, kBsim3MoinTooSmall, p.moin},
      {p.moin > 25.0, kBsim3MoinTooLarge, p.moin},
      {p.acde < 0.4, kBsim3AcdeTooSmall, p.acde},
      {p.acde > 1.6, kBsim3AcdeTooLarge, p.acde},
  };
  for (const Finding& f : ranges) {
    if (!f.failed) continue;
    B3Show(p, f.id, f.value);
    result = kErrorReported;
  }
  // Shown without touching the result: noff 0.05 alone gives a message and still returns kOk.
  if (p.noff < 0.1) B3Show(p, kBsim3NoffTooSmall, p.noff);

  if (paramChk == 1) {
    // The w0 and b1 rows fire when the sum with weff is closer to zero than 1e-7; a sum of 5e-8
    // gives 20, above 10.
    const Finding warnings[] = {
        {p.leff <= 5.0e-8, kBsim3LeffWarning, p.leff},
        {p.leffCV <= 5.0e-8, kBsim3LeffCvWarning, p.leffCV},
        {p.weff <= 1.0e-7, kBsim3WeffWarning, p.weff},
        {p.weffCV <= 1.0e-7, kBsim3WeffCvWarning, p.weffCV},
        {p.nlx < 0.0, kBsim3NlxWarning, p.nlx},
        {p.tox < 1.0e-9, kBsim3ToxWarning, p.tox},
        {p.npeak <= 1.0e15, kBsim3NchSmall, p.npeak},
        {p.npeak > 1.0e15 && p.npeak >= 1.0e21, kBsim3NchLarge, p.npeak},
        {p.nsub <= 1.0e14, kBsim3NsubSmall, p.nsub},
        {p.nsub > 1.0e14 && p.nsub >= 1.0e21, kBsim3NsubLarge, p.nsub},
        {p.ngate > 0.0 && p.ngate <= 1.0e18, kBsim3NgateLow, p.ngate},
        {p.dvt0 < 0.0, kBsim3Dvt0Warning, p.dvt0},
        {std::fabs(1.0e-6 / (p.w0 + p.weff)) > 10.0, kBsim3W0Warning, p.w0},
        {p.nfactor < 0.0, kBsim3NfactorWarning, p.nfactor},
        {p.cdsc < 0.0, kBsim3CdscWarning, p.cdsc},
        {p.cdscd < 0.0, kBsim3CdscdWarning, p.cdscd},
        {p.eta0 < 0.0, kBsim3Eta0Warning, p.eta0},
        {std::fabs(1.0e-6 / (p.b1 + p.weff)) > 10.0, kBsim3B1Warning, p.b1},
    };
    for (const Finding& f : warnings) {
      if (f.failed) B3Show(p, f.id, f.value);
    }
    // The message goes first so that it shows the value before the clamp. In the upper case a1 is
    // cleared too, which makes Evaluate use a constant Lambda of 1.
    if (p.a2 < 0.01) {
      B3Show(p, kBsim3A2Small, p.a2);
      p.a2 = 0.01;
    } else if (p.a2 > 1.0) {
      B3Show(p, kBsim3A2Large, p.a2);
      p.a2 = 1.0;
      p.a1 = 0.0;
    }
    // Evaluate reads rds0, not rdsw, so rds0 has to be cleared here as well.
    if (p.rdsw < 0.0) {
      B3Show(p, kBsim3RdswWarning, p.rdsw);
      p.rdsw = 0.0;
      p.rds0 = 0.0;
    } else if (p.rds0 > 0.0 && p.rds0 < 0.001) {
      B3Show(p, kBsim3Rds0Warning, p.rds0);
      p.rds0 = 0.0;
    }
    if (p.vsattemp < 1.0e3) B3Show(p, kBsim3VsatWarning, p.vsattemp);
    if (p.pdibl1 < 0.0) B3Show(p, kBsim3Pdibl1Warning, p.pdibl1);
    if (p.pdibl2 < 0.0) B3Show(p, kBsim3Pdibl2Warning, p.pdibl2);
  }
  return result;
}
