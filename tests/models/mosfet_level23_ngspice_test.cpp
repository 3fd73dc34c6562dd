// MOSFET levels 2 and 3 against ngspice on published model cards: output characteristics (drain
// voltage swept at five gate voltages) and transfer characteristics (gate voltage swept at a low
// and a high drain voltage, with and without back bias). The reference currents are ngspice's,
// stored in tests/models/data/mosfet_level23_ngspice.txt (tests/corpus/mos_characteristics.py
// writes them); every current above 1 nA must agree within 1e-3 relative, and the conductances
// must be the slopes of the current.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"

namespace {

struct Card {
  const char* name;
  double type;  // +1 NMOS, -1 PMOS
  double w, l;
  std::vector<std::pair<const char*, double>> values;
};

// The cards as published: MCNC's 1.25 um CMOS process (M125CN nominal, level 2), the level-2
// card of ngspice's mosamp test deck, the long-channel level-3 cards of CMOS Circuit Design,
// Layout, and Simulation (CMOSedu), and Sandia's 2 um level-3 NMOS card.
const std::vector<Card>& Cards() {
  static const std::vector<Card> cards = {
      {"mcnc_m125cn_nenh", 1.0, 10e-6, 2e-6,
       {{"LEVEL", 2}, {"LD", 0}, {"TOX", 225e-10}, {"NSUB", 1.066e16}, {"VTO", 0.622490}, {"KP", 6.326640e-5},
        {"GAMMA", 0.639243}, {"PHI", 0.31}, {"UO", 1215.74}, {"UEXP", 4.612355e-2}, {"UCRIT", 174667},
        {"DELTA", 0}, {"VMAX", 177269}, {"XJ", 0.9e-6}, {"LAMBDA", 0}, {"NFS", 4.55168e12}, {"NEFF", 4.68830},
        {"NSS", 3e10}, {"TPG", 1}, {"RSH", 60}, {"CGSO", 2.89e-10}, {"CGDO", 2.89e-10}, {"CJ", 3.27e-4},
        {"MJ", 1.067}, {"CJSW", 1.74e-10}, {"MJSW", 0.195}}},
      {"mcnc_m125cn_penh", -1.0, 10e-6, 2e-6,
       {{"LEVEL", 2}, {"LD", 0.03e-6}, {"TOX", 225e-10}, {"NSUB", 6.575441e16}, {"VTO", -0.63025},
        {"KP", 2.635440e-5}, {"GAMMA", 0.618101}, {"PHI", 0.541111}, {"UO", 361.941}, {"UEXP", 8.886957e-2},
        {"UCRIT", 637449}, {"DELTA", 0}, {"VMAX", 63253.3}, {"XJ", 0.112799e-6}, {"LAMBDA", 0},
        {"NFS", 1.668437e11}, {"NEFF", 0.64354}, {"NSS", 3e10}, {"TPG", -1}, {"RSH", 150}, {"CGSO", 3.35e-10},
        {"CGDO", 3.35e-10}, {"CJ", 4.75e-4}, {"MJ", 0.341}, {"CJSW", 2.23e-10}, {"MJSW", 0.307}}},
      {"ngspice_mosamp_m", 1.0, 88.9e-6, 25.4e-6,
       {{"NSUB", 2.2e15}, {"UO", 575}, {"UCRIT", 49e3}, {"UEXP", 0.1}, {"TOX", 0.11e-6}, {"XJ", 2.95e-6},
        {"LEVEL", 2}, {"CGSO", 1.5e-9}, {"CGDO", 1.5e-9}, {"CBD", 4.5e-15}, {"CBS", 4.5e-15}, {"LD", 2.4485e-6},
        {"NSS", 3.2e10}, {"KP", 2e-5}, {"PHI", 0.6}}},
      {"cmosedu_nmos4", 1.0, 10e-6, 2e-6,
       {{"LEVEL", 3}, {"TOX", 200e-10}, {"NSUB", 1e17}, {"GAMMA", 0.5}, {"PHI", 0.7}, {"VTO", 0.8}, {"DELTA", 3.0},
        {"UO", 650}, {"ETA", 3.0e-6}, {"THETA", 0.1}, {"KP", 120e-6}, {"VMAX", 1e5}, {"KAPPA", 0.3}, {"RSH", 0},
        {"NFS", 1e12}, {"TPG", 1}, {"XJ", 500e-9}, {"LD", 100e-9}, {"CGDO", 200e-12}, {"CGSO", 200e-12},
        {"CGBO", 1e-10}, {"CJ", 400e-6}, {"PB", 1}, {"MJ", 0.5}, {"CJSW", 300e-12}, {"MJSW", 0.5}}},
      {"cmosedu_pmos4", -1.0, 10e-6, 2e-6,
       {{"LEVEL", 3}, {"TOX", 200e-10}, {"NSUB", 1e17}, {"GAMMA", 0.6}, {"PHI", 0.7}, {"VTO", -0.9}, {"DELTA", 0.1},
        {"UO", 250}, {"ETA", 0}, {"THETA", 0.1}, {"KP", 40e-6}, {"VMAX", 5e4}, {"KAPPA", 1}, {"RSH", 0},
        {"NFS", 1e12}, {"TPG", -1}, {"XJ", 500e-9}, {"LD", 100e-9}, {"CGDO", 200e-12}, {"CGSO", 200e-12},
        {"CGBO", 1e-10}, {"CJ", 400e-6}, {"PB", 1}, {"MJ", 0.5}, {"CJSW", 300e-12}, {"MJSW", 0.5}}},
      {"sandia_nmod", 1.0, 9e-6, 2e-6,
       {{"VTO", 1.20269}, {"UO", 701.737}, {"NSUB", 1.11136e17}, {"NFS", 1.81211e12}, {"KAPPA", 2e-2},
        {"PHI", 0.810335}, {"THETA", 6.05549e-2}, {"GAMMA", 1.74402}, {"VMAX", 1.87637e5}, {"ETA", 0.399308},
        {"TOX", 3.15e-8}, {"XJ", 3e-7}, {"TPG", 1}, {"JS", 1e-7}, {"CJ", 9.77838e-4}, {"PB", 0.971479},
        {"RSH", 40.7910}, {"LEVEL", 3}}},
  };
  return cards;
}

int MosRow(const char* name) {
  for (size_t row = 0; row < kMosfetParams.size(); ++row) {
    if (std::strcmp(kMosfetParams[row].name, name) == 0) return static_cast<int>(row);
  }
  ADD_FAILURE() << "no MOSFET parameter " << name;
  return 0;
}

// The card's value array prepared and brought to 27 degrees as a run does.
std::vector<double> CardModel(const Card& card) {
  std::vector<double> values(mos_slot::kCount, 0.0);
  for (size_t row = 0; row < kMosfetParams.size(); ++row) values[row] = kMosfetParams[row].defaultValue;
  for (const auto& [name, value] : card.values) values[static_cast<size_t>(MosRow(name))] = value;
  ModelPrepOptions options;
  EXPECT_EQ(PrepareMosModel(values, 27.0, card.type, options, false), 0);
  UpdateMosModelTemperature(values, 27.0, options);
  return values;
}

MosfetDevice CardDevice(const Card& card, const std::vector<double>& model) {
  MosfetDevice d;
  d.model = model.data();
  d.w = card.w;
  d.l = card.l;
  d.wGiven = d.lGiven = 1;
  d.level = static_cast<int>(model[mos_slot::kLevel]);
  d.typeSign = card.type;
  DeviceList list;
  list.items.head = &d;
  RunContext run;
  EngineState state(run);
  UpdateMos123InstanceTemps(state, list);
  list.items.head = nullptr;
  return d;
}

MosChannel Evaluate(const MosfetDevice& d, double vgs, double vds, double vbs) {
  return d.level == 2 ? Mos2DrainCurrent(d, vgs, vds, vbs) : Mos3DrainCurrent(d, vgs, vds, vbs);
}

// One reference point: the card, the gate, drain and bulk voltages in the channel's own sense
// (an NMOS's, with the PMOS's signs turned), and ngspice's drain current in that sense.
struct NgspiceCurrent {
  std::string card;
  double vgs, vds, vbs, id;
};

std::vector<NgspiceCurrent> ReferencePoints() {
  std::vector<NgspiceCurrent> points;
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/tests/models/data/mosfet_level23_ngspice.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    NgspiceCurrent p;
    if (fields >> p.card >> p.vgs >> p.vds >> p.vbs >> p.id) points.push_back(p);
  }
  return points;
}

TEST(MosfetLevels2And3, CurrentsFollowNgspiceOnPublishedCards) {
  const std::vector<NgspiceCurrent> points = ReferencePoints();
  ASSERT_GT(points.size(), 800u);
  for (const Card& card : Cards()) {
    const std::vector<double> model = CardModel(card);
    const MosfetDevice d = CardDevice(card, model);
    int compared = 0;
    for (const NgspiceCurrent& p : points) {
      if (p.card != card.name || std::fabs(p.id) <= 1e-9) continue;
      SCOPED_TRACE(testing::Message() << card.name << " vgs=" << p.vgs << " vds=" << p.vds << " vbs=" << p.vbs);
      const MosChannel ch = Evaluate(d, p.vgs, p.vds, p.vbs);
      EXPECT_NEAR(ch.cdrain, p.id, 1e-3 * std::fabs(p.id));
      ++compared;
    }
    EXPECT_GT(compared, 60) << card.name;
  }
}

// The conductances are the current's slopes (central differences), in every region the sweeps
// visit: Newton's iterations and the small-signal stamps both rely on them. (At vbs = 0 the
// published bulk-charge root changes its form and its curvature jumps, so the weak-inversion
// slope factor has no central difference there: the back bias is kept off 0.)
TEST(MosfetLevels2And3, ConductancesAreTheSlopesOfTheCurrent) {
  for (const Card& card : Cards()) {
    const std::vector<double> model = CardModel(card);
    const MosfetDevice d = CardDevice(card, model);
    for (const double vbs : {-0.3, -2.0}) {
      for (const double vgs : {0.3, 0.9, 1.5, 3.0, 5.0}) {
        for (const double vds : {0.05, 0.4, 1.0, 2.5, 6.0}) {
          const MosChannel ch = Evaluate(d, vgs, vds, vbs);
          if (std::fabs(ch.cdrain) < 1e-12) continue;
          SCOPED_TRACE(testing::Message() << card.name << " vgs=" << vgs << " vds=" << vds << " vbs=" << vbs);
          auto slope = [&](double dg, double dd, double db) {
            const double h = 1e-6;
            return (Evaluate(d, vgs + h * dg, vds + h * dd, vbs + h * db).cdrain -
                    Evaluate(d, vgs - h * dg, vds - h * dd, vbs - h * db).cdrain) /
                   (2.0 * h);
          };
          const double scale = 2e-3 * (std::fabs(ch.gm) + std::fabs(ch.gds) + std::fabs(ch.gmbs)) + 1e-15;
          EXPECT_NEAR(ch.gm, slope(1, 0, 0), scale);
          EXPECT_NEAR(ch.gds, slope(0, 1, 0), scale);
          EXPECT_NEAR(ch.gmbs, slope(0, 0, 1), scale);
        }
      }
    }
  }
}

}  // namespace
