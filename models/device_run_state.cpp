/*
 * Zeroes the results that earlier loads and AC solves left in the device records. Each public
 * routine hands a lambda naming its kind's result fields to one shared list walk, which casts
 * every node to that kind's record. Only those fields change: connections, model pointers and the
 * solver's working values, such as a diode's vd and gd, stay as they were.
 */
#include "models/device_run_state.h"

#include "models/bipolar_transistor.h"
#include "models/capacitor.h"
#include "models/dependent_source.h"
#include "models/diode.h"
#include "models/function_source.h"
#include "models/gaasfet.h"
#include "models/jfet.h"
#include "models/laplace_source.h"
#include "models/mosfet.h"
#include "models/poly_source.h"
#include "models/table_source.h"

namespace {

// Record must be the type the list really holds, since the static_cast is unchecked. An empty list
// has a null head and nothing is touched.
template <class Record, class Clear>
void ClearEachDevice(DeviceList& list, Clear clear) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    clear(*static_cast<Record*>(node));
  }
}

// Takes references, so the zeros land in the record itself. Both halves go together, because a
// cleared real part beside an old imaginary part would still read as a current.
void ClearCurrentPair(double& real, double& imaginary) { real = imaginary = 0.0; }

}  // namespace

void ResetCapacitorRunState(DeviceList& list) {
  ClearEachDevice<CapacitorDevice>(list, [](CapacitorDevice& c) {
    c.power = 0.0;
    c.acCurrent[0] = c.acCurrent[1] = 0.0;
  });
}

void ResetDependentSourceRunState(DeviceList& list) {
  ClearEachDevice<LinearControlledSource>(list, [](LinearControlledSource& s) {
    s.current = 0.0;
    s.power = 0.0;
    s.acCurrent[0] = s.acCurrent[1] = 0.0;
  });
}

void ResetFunctionSourceRunState(DeviceList& list) {
  ClearEachDevice<FunctionSource>(list, [](FunctionSource& s) {
    s.outputCurrent = 0.0;
    s.generatedPower = 0.0;
    s.acCurrent[0] = s.acCurrent[1] = 0.0;
  });
}

void ResetTableSourceRunState(DeviceList& list) {
  ClearEachDevice<TableSource>(list, [](TableSource& s) {
    s.generatedPower = 0.0;
    s.acCurrent[0] = s.acCurrent[1] = 0.0;
  });
}

void ResetConvolutionSourceRunState(DeviceList& list) {
  ClearEachDevice<ConvolutionSource>(list, [](ConvolutionSource& s) {
    s.generatedPower = 0.0;
    s.acCurrent[0] = s.acCurrent[1] = 0.0;
  });
}

void ResetPolySourceRunState(DeviceList& list) {
  ClearEachDevice<PolySource>(list, [](PolySource& s) {
    s.outputCurrent = 0.0;
    s.generatedPower = 0.0;
    // Value-initialises the whole member at once, where the other sources clear two elements by
    // index.
    s.acCurrent = {};
  });
}

void ResetDiodeRunState(DeviceList& list) {
  // idCopy is not cleared here; a full evaluation in the load rewrites it together with id.
  ClearEachDevice<DiodeDevice>(list, [](DiodeDevice& d) { ClearCurrentPair(d.id, d.idImag); });
}

void ResetBjtRunState(DeviceList& list) {
  ClearEachDevice<BjtDevice>(list, [](BjtDevice& q) {
    ClearCurrentPair(q.ib, q.ibImag);
    ClearCurrentPair(q.ic, q.icImag);
    ClearCurrentPair(q.ie, q.ieImag);
    ClearCurrentPair(q.isub, q.isubImag);
  });
}

void ResetMosfetRunState(DeviceList& list) {
  ClearEachDevice<MosfetDevice>(list, [](MosfetDevice& m) {
    ClearCurrentPair(m.ig, m.igImag);
    ClearCurrentPair(m.id, m.idImag);
    ClearCurrentPair(m.is, m.isImag);
    ClearCurrentPair(m.ib, m.ibImag);
  });
}

void ResetJfetRunState(DeviceList& list) {
  ClearEachDevice<JfetDevice>(list, [](JfetDevice& j) {
    ClearCurrentPair(j.id, j.idImag);
    ClearCurrentPair(j.ig, j.igImag);
    ClearCurrentPair(j.is, j.isImag);
  });
}

void ResetGasfetRunState(DeviceList& list) {
  ClearEachDevice<GasfetDevice>(list, [](GasfetDevice& g) {
    ClearCurrentPair(g.id, g.idImag);
    ClearCurrentPair(g.ig, g.igImag);
    ClearCurrentPair(g.is, g.isImag);
  });
}
