// Schematics described part by part, built by the netlist build as the program builds them and
// run headless on the engine. A test adds parts with their nodes ("R1" between nodes 1 and 2,
// node 0 ground), values and models, puts .MODEL lines in the text area, then calls Build() and
// OperatingPoint() or Transient().
//
// Each part is placed on a grid column of its own with its pins one above the other; a pin on
// node 0 gets a Ground part, any other pin a Tie named after its node, so that pins of one node
// join through their ties whatever the layout.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "engine/transient_run.h"
#include "expr/expr_engine_values.h"
#include "models/model_temperature.h"
#include "models/model_type_table.h"
#include "netlist/run_temperatures.h"
#include "netlist/sim_model.h"
#include "tests/netlist/netlist_build_fixture.h"

class SchematicCircuitTest : public NetlistBuildTest {
 protected:
  void SetUp() override {
    NetlistBuildTest::SetUp();
    DcPathToGroundCheck = true;
    InitDeviceLists(run_.deviceLists);
    ResetRunControl(run_);
  }
  void TearDown() override {
    ClearAllDeviceLists(run_.deviceLists);
    for (ItemList<SimModel>& list : build_.modelObjects) list.FreeAll();
    ResetRunControl(run_);
    NetlistBuildTest::TearDown();
  }

  // (Public, so that tables of cases can place parts.)
 public:
  // A part of the definition code on the nodes (pin 0 first), with its main value and model.
  SchematicItem& Part(int code, const char* name, std::vector<int> nodes, const char* value = nullptr,
                      const char* model = nullptr) {
    const int column = 20 * static_cast<int>(parts_++);
    std::vector<GridPoint> offsets;
    for (size_t i = 0; i < nodes.size(); ++i) offsets.push_back({0, 4 * static_cast<int>(i)});
    LibraryComponent& component = ComponentOf(code, offsets);
    SchematicItem& part = Place(component, column, 0, name);
    if (value != nullptr) SetAttribute(circuit_, part, kAttrValue, value);
    if (model != nullptr) SetAttribute(circuit_, part, kAttrModel, model);
    for (size_t i = 0; i < nodes.size(); ++i) {
      const int y = 4 * static_cast<int>(i);
      if (nodes[i] == 0) {
        Place(Ground(), column, y);
      } else {
        Place(Tie(), column, y, ("N" + std::to_string(nodes[i])).c_str());
      }
      first_pin_.emplace(nodes[i], std::make_pair(&part, static_cast<int>(i)));
    }
    return part;
  }
  SchematicItem& R(const char* name, int a, int b, const char* value) { return Part(2, name, {a, b}, value); }
  SchematicItem& C(const char* name, int a, int b, const char* value) { return Part(4, name, {a, b}, value); }
  SchematicItem& L(const char* name, int a, int b, const char* value) { return Part(3, name, {a, b}, value); }
  SchematicItem& V(const char* name, int plus, int minus, const char* value) { return Part(30, name, {plus, minus}, value); }
  SchematicItem& I(const char* name, int plus, int minus, const char* value) { return Part(11, name, {plus, minus}, value); }
  SchematicItem& D(const char* name, int anode, int cathode, const char* model, const char* value = nullptr) {
    return Part(5, name, {anode, cathode}, value, model);
  }
  // An NPN transistor: collector, base, emitter.
  SchematicItem& Q(const char* name, int c, int b, int e, const char* model) { return Part(6, name, {c, b, e}, nullptr, model); }
  // A K part coupling the named inductors.
  SchematicItem& K(const char* name, const char* inductors, const char* coupling) {
    SchematicItem& part = Place(ComponentOf(123, {}), 20 * static_cast<int>(parts_++), 0, name);
    SetAttribute(circuit_, part, kAttrInductors, inductors);
    SetAttribute(circuit_, part, kAttrCoupling, coupling);
    return part;
  }

  // A grid text on the first pin of a described node that names the node (so that expressions
  // read it as V(name)).
  void NodeLabel(int described, const char* name) {
    const auto& [part, pin] = first_pin_.at(described);
    Text(name, part->x1, part->y1 + 4 * pin);
  }

  // A new build starts a new matrix, as the run driver's start does: the elements of the last
  // circuit's matrix do not fit another circuit.
  int Build() {
    models_prepared_ = false;
    state_.DestroyMatrix();
    return PrepareNetlist(circuit_, 1);
  }

 protected:
  // Removes every part (a table of cases builds one circuit after another).
  void ClearSchematic() {
    ClearAllDeviceLists(run_.deviceLists);
    circuit_.items.FreeAll();
    circuit_.nodes.connectivityChanged = true;
    first_pin_.clear();
  }

  // The ids of the messages shown since the last call, and the text of the last message.
  std::vector<int> NewMessageIds() {
    std::vector<int> ids = MessageIds();
    ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, ids.size())));
    seen_ = sink_.Messages().size();
    return ids;
  }
  std::string LastMessageText() const { return sink_.Messages().empty() ? std::string() : sink_.Messages().back().text; }

  // The netlist node of a described node, once built.
  int Node(int described) const {
    if (described == 0) return 0;
    const auto& [part, pin] = first_pin_.at(described);
    return part->pinNodes[static_cast<size_t>(pin)];
  }

  // An operating point (as the start of a transient run) of the built circuit; the node
  // voltages are read with V() afterwards.
  int OperatingPoint() {
    PrepareRun();
    inputs_.options = kLimitsOperatingPoint | kLimitsOperatingPointOnly;
    inputs_.limits[kTransientTimeRange] = "1m";
    return RunTransientAnalysis(state_, inputs_, results_);
  }
  double V(int described) const { return state_.solution[static_cast<size_t>(Node(described))]; }

  // A transient run from its operating point; the accepted points are in results_.Runs().
  int Transient(const char* time_range, const char* max_step) {
    PrepareRun();
    inputs_.options = kLimitsOperatingPoint;
    inputs_.limits[kTransientTimeRange] = time_range;
    inputs_.limits[kTransientMaxStep] = max_step;
    return RunTransientAnalysis(state_, inputs_, results_);
  }
  // A transient run without an operating point: it starts from zero node voltages (and the
  // devices' initial conditions), as .TRAN ... UIC does.
  int TransientFromZero(const char* time_range, const char* max_step) {
    PrepareRun();
    inputs_.options = 0;
    inputs_.limits[kTransientTimeRange] = time_range;
    inputs_.limits[kTransientMaxStep] = max_step;
    return RunTransientAnalysis(state_, inputs_, results_);
  }
  // The recorded waveform of a described node: (time, voltage) per accepted point.
  std::vector<std::pair<double, double>> Waveform(int described) const {
    std::vector<std::pair<double, double>> points;
    const RecordedRun& run = results_.Runs().back();
    const int node = Node(described);
    for (size_t i = 0; i < run.x.size(); ++i) {
      points.emplace_back(run.x[i], node == 0 ? 0.0 : run.values[i][static_cast<size_t>(node - 1)]);
    }
    return points;
  }
  // The waveform's value at t, linear between the accepted points around it.
  static double At(const std::vector<std::pair<double, double>>& w, double t) {
    for (size_t i = 1; i < w.size(); ++i) {
      if (w[i].first >= t) {
        const double f = (t - w[i - 1].first) / (w[i].first - w[i - 1].first);
        return w[i - 1].second + f * (w[i].second - w[i - 1].second);
      }
    }
    return w.back().second;
  }

  EngineState state_{run_};

 private:
  // What the run driver does before a run: the engine state sized by the build, the junction
  // models prepared and every model and device brought to the run temperature.
  void PrepareRun() {
    const int nodes = CircuitBuild(circuit_).analogNodeCount;
    state_.SizeVectors(nodes, build_.unknownCount - nodes, CountIntegratedStates(run_.deviceLists));
    // The circuit's initial conditions and node sets, as the run driver hands them on.
    state_.nodeConditions = build_.nodeConditions;
    state_.nodeSetPresent = build_.nodesetGiven ? 1 : 0;
    state_.initialConditionsPresent = build_.initialConditionsGiven ? 1 : 0;
    // A model's values are prepared once per build (preparing turns some into reciprocals).
    if (models_prepared_) return;
    models_prepared_ = true;
    const int first_update = UpdateRunTemperatures(build_, state_, 27.0);
    // Junction models that the run temperature update left unprepared (their thermal voltage
    // slot still 0) are prepared here, and the devices follow them in a second update.
    ModelPrepOptions options;
    options.gmin = run_.expr.values.gmin;
    bool prepared_here = false;
    for (SimModel* m = build_.modelObjects[static_cast<size_t>(kModelDiode)].head; m != nullptr; m = m->next) {
      ASSERT_GE(m->values.size(), static_cast<size_t>(diode_slot::kCount));
      if (m->values[diode_slot::kVt] != 0.0) continue;
      PrepareDiodeModel(m->values, options);
      UpdateDiodeModelTemperature(m->values, 27.0, options);
      prepared_here = true;
    }
    for (const int type : {kModelNpn, kModelPnp, kModelLateralPnp}) {
      for (SimModel* m = build_.modelObjects[static_cast<size_t>(type)].head; m != nullptr; m = m->next) {
        ASSERT_GE(m->values.size(), static_cast<size_t>(bjt_slot::kCount));
        if (m->values[bjt_slot::kVt] != 0.0) continue;
        PrepareBipolarModel(m->values, options, false);
        UpdateBipolarModelTemps(m->values, 27.0, options);
        prepared_here = true;
      }
    }
    ASSERT_EQ(prepared_here ? UpdateRunTemperatures(build_, state_, 27.0) : first_update, 0);
  }

  LibraryComponent& ComponentOf(int code, const std::vector<GridPoint>& pins) {
    const auto key = std::make_pair(code, pins.size());
    if (auto found = components_.find(key); found != components_.end()) return *found->second;
    LibraryComponent& component = Component(code, {}, "C");
    component.ResizePins(static_cast<int>(pins.size()));
    for (size_t i = 0; i < pins.size(); ++i) {
      component.pins[i].x = static_cast<int16_t>(pins[i].x);
      component.pins[i].y = static_cast<int16_t>(pins[i].y);
    }
    components_[key] = &component;
    return component;
  }

  size_t parts_ = 0;
  size_t seen_ = 0;
  bool models_prepared_ = false;
  std::map<std::pair<int, size_t>, LibraryComponent*> components_;
  std::map<int, std::pair<SchematicItem*, int>> first_pin_;
};
