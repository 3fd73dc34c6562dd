/*
 * Pins the contents of the model type table and the functions that look things up in it. Each type
 * points to an array of parameter rows, and the row number is also the position of a value in a
 * model entry, so a moved row changes what existing values mean. The tests go from the shape of
 * all tables to chosen types and rows, then to the marker for values not given, and end with name
 * lookup and the texts shown for names, descriptions and values. They only read the tables, so
 * their order doesn't matter.
 */
#include "models/model_type_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "models/model_type_value_text.h"

namespace {

// Checks rules that hold for each type: all rows are stored in libraries, a model has at least as
// many values as rows, and names are unique within a table. Uniqueness matters because library
// files assign values by name.
TEST(ModelTypeTableTest, HoldsThirtyNineTypesWithWholeParameterTables) {
  ASSERT_EQ(ModelTypeTable.size(), 39u);
  for (int type = 0; type < kModelTypeCount; ++type) {
    const ModelTypeInfo& info = ModelTypeOf(type);
    EXPECT_EQ(info.libraryCount, info.rowCount) << info.spiceName;
    EXPECT_LE(info.rowCount, info.valueCount) << info.spiceName;
    std::set<std::string> names;
    for (int row = 0; row < info.rowCount; ++row) {
      // A table shorter than its declared size leaves rows without a name.
      ASSERT_NE(info.params[row].name, nullptr) << info.spiceName << " row " << row;
      // A set refuses a second equal name, which insert reports as false. The null check above
      // must come first, since a std::string can't be built from a null pointer.
      EXPECT_TRUE(names.insert(info.params[row].name).second) << info.spiceName << " repeats " << info.params[row].name;
    }
    // 0 means that the type has no temperature rows, so such a group can't start at row 0.
    // Otherwise four consecutive rows belong together, with T_REL_LOCAL three after T_MEASURED.
    if (info.tempRow != 0) {
      EXPECT_STREQ(info.params[info.tempRow].name, "T_MEASURED") << info.spiceName;
      EXPECT_STREQ(info.params[info.tempRow + 3].name, "T_REL_LOCAL") << info.spiceName;
    }
  }
}

TEST(ModelTypeTableTest, RowsOfTheTypeTable) {
  struct Case {
    int type;
    const char* spiceName;
    int rows;
    int values;
    int componentCode;
    int domain;
    int descriptionBase;
    int unsetAsMinusOne;
  };
  // Description numbers run on from table to table: opamp starts at 4000 and has 24 rows, so diode
  // starts at 4024, and its 31 rows lead to 4055 for the bipolar table. UBGT has no rows and uses
  // up no numbers, which is why UIO has the same base, 4603. Adding a row shifts the bases behind
  // it.
  const Case cases[] = {
      {kModelOpamp, "OPA", 24, 24, 19, 0, 4000, 0},
      {kModelDiode, "D", 31, 38, 5, 0, 4024, 0},
      {kModelTransmissionLine, "TRN", 9, 69, 15, 0, 4202, 0},
      {kModelDigitalOutput, "DOUTPUT", 64, 67, 55, 2, 4291, 0},
      {kModelAdcTiming, "UADC", 9, 10, 56, 2, 4437, 1},
      {kModelBidirectionalGateTiming, "UBGT", 0, 0, 118, 1, 4603, 1},
      {kModelDigitalIo, "UIO", 21, 21, 0, 1, 4603, 0},
      {kModelBsim3P, "PMOS", 426, 426, 8, 0, 4877, 0},
      {kModelLateralPnp, "LPNP", 55, 67, 38, 0, 4055, 0},
  };
  for (const Case& c : cases) {
    const ModelTypeInfo& info = ModelTypeOf(c.type);
    EXPECT_STREQ(info.spiceName, c.spiceName) << c.type;
    EXPECT_EQ(info.rowCount, c.rows) << c.spiceName;
    EXPECT_EQ(info.valueCount, c.values) << c.spiceName;
    EXPECT_EQ(info.componentCode, c.componentCode) << c.spiceName;
    EXPECT_EQ(info.domain, c.domain) << c.spiceName;
    EXPECT_EQ(info.descriptionBase, c.descriptionBase) << c.spiceName;
    EXPECT_EQ(info.unsetAsMinusOne, c.unsetAsMinusOne) << c.spiceName;
  }
  // The second channel types and LPNP read the tables of the first.
  EXPECT_EQ(ModelTypeOf(kModelPnp).params, ModelTypeOf(kModelNpn).params);
  // Compares addresses, not contents: an edit to a row of the NPN table reaches PNP and LPNP as
  // well. The BSIM3 pair isn't listed because its two tables have different defaults.
  EXPECT_EQ(ModelTypeOf(kModelLateralPnp).params, ModelTypeOf(kModelNpn).params);
  EXPECT_EQ(ModelTypeOf(kModelPmos).params, ModelTypeOf(kModelNmos).params);
  EXPECT_EQ(ModelTypeOf(kModelBsim2P).params, ModelTypeOf(kModelBsim2N).params);
}

TEST(ModelTypeTableTest, ParameterRowsByTable) {
  struct Case {
    int type;
    int row;
    const char* name;
    double defaultValue;
    char check;
    int flags;
    int listClass;
  };
  // A sample of rows from the start, middle and end of tables. Late rows such as GDSNOI in row
  // 425, the last of 426, also catch an insertion or removal anywhere before them.
  const Case cases[] = {
      // opamp
      {kModelOpamp, 0, "LEVEL", 1, 'L', 1, 2},
      {kModelOpamp, 3, "A", 200000, '+', 1, 1},
      {kModelOpamp, 11, "VEE", -15, 'A', 1, 0},
      {kModelOpamp, 20, "T_MEASURED", NotGivenValue, 'A', 1, 2},
      // diode
      {kModelDiode, 1, "IS", 1e-14, '+', 15, 1},
      {kModelDiode, 6, "BV", 0, 'G', 15, 0},
      {kModelDiode, 7, "IBV", 1e-10, '+', 15, 0},
      {kModelDiode, 17, "EG", 1.11, '+', 15, 0},
      {kModelDiode, 26, "RL", 0, 'A', 1, 0},
      // bipolar
      {kModelNpn, 1, "BF", 100, '+', 15, 1},
      {kModelNpn, 3, "VAF", 0, 'G', 47, 1},
      {kModelNpn, 14, "ISS", 0, kNoCheck, 5, 0},
      {kModelNpn, 27, "XCJC", 1, '1', 15, 2},
      {kModelNpn, 23, "MJE", 0.33, 'G', 15, 0},
      // MOSFET levels 1 to 3
      {kModelNmos, 0, "LEVEL", NotGivenValue, 'A', 15, 2},
      {kModelNmos, 2, "KP", NotGivenValue, '+', 15, 1},
      {kModelNmos, 12, "IS", 1e-14, 'G', 15, 1},
      {kModelNmos, 32, "UCRIT", 10000, 'G', 15, 0},
      {kModelNmos, 52, "NLEV", 0, 'G', 5, 2},
      // others
      {kModelPulseSource, 6, "P5", 1e-6, 'G', 1, 2},
      {kModelGasfet, 22, "VMAX", 0.5, 'A', 5, 0},
      {kModelResistor, 0, "R", 1, 'A', 15, 1},
      {kModelDigitalIo, 2, "DRVH", 50, 'A', 5, 2},
      {kModelProgrammableLogicTiming, 7, "COMPOFFSET", 1, 'G', 5, 2},
      // BSIM
      {kModelBsim1N, 0, "LEVEL", 4, 'A', 31, 2},
      {kModelBsim1N, 38, "PHI", NotGivenValue, '+', 5, 0},
      {kModelBsim1N, 97, "GDSNOI", 0, 'G', 5, 2},
      {kModelBsim2N, 38, "PHI", 0.75, '+', 5, 0},
      {kModelBsim2N, 153, "GDSNOI", 0, 'G', 5, 2},
      {kModelBsim3N, 11, "JSSW", 0, 'G', 5, 0},
      {kModelBsim3N, 13, "NJ", 1, 'G', 9, 0},
      {kModelBsim3N, 39, "T_MEASURED", NotGivenValue, 'A', 5, 2},
      {kModelBsim3N, 54, "VTH0", NotGivenValue, 'A', 5, 0},
      {kModelBsim3N, 55, "LVTH0", 0, 'A', 5, 0},
      {kModelBsim3N, 425, "GDSNOI", 0, 'G', 5, 2},
      {kModelBsim3P, 418, "TYPE", -1, 'A', 5, 2},
  };
  for (const Case& c : cases) {
    const ModelParamInfo& row = ModelTypeOf(c.type).params[c.row];
    const std::string where = std::string(ModelTypeOf(c.type).spiceName) + " row " + std::to_string(c.row);
    EXPECT_STREQ(row.name, c.name) << where;
    // Compares bits because the not-given marker is defined by its exact pattern. This also tells
    // 0 from -0, which == would treat as equal.
    EXPECT_EQ(std::bit_cast<uint64_t>(row.defaultValue), std::bit_cast<uint64_t>(c.defaultValue)) << where;
    EXPECT_EQ(row.check, c.check) << where;
    EXPECT_EQ(row.flags, c.flags) << where;
    EXPECT_EQ(row.listClass, c.listClass) << where;
  }
}

// Walks both tables in step, so the names must agree row by row, and collects the names whose
// defaults differ. Rows where both defaults are the not-given marker count as equal, since it is a
// finite number that compares equal to itself.
TEST(ModelTypeTableTest, BsimChannelTablesDifferOnlyInNoiseAndType) {
  const ModelParamInfo* n = ModelTypeOf(kModelBsim3N).params;
  const ModelParamInfo* p = ModelTypeOf(kModelBsim3P).params;
  std::set<std::string> differing;
  for (int row = 0; row < ModelTypeOf(kModelBsim3N).rowCount; ++row) {
    EXPECT_STREQ(n[row].name, p[row].name);
    if (n[row].defaultValue != p[row].defaultValue) differing.insert(n[row].name);
  }
  // The whole set is compared, so the test fails both when a further default differs and when one
  // of these four becomes the same in both tables.
  EXPECT_EQ(differing, (std::set<std::string>{"NOIA", "NOIB", "NOIC", "TYPE"}));
}

TEST(ModelTypeTableTest, NotGivenIsKnownByItsBitPatternOnly) {
  EXPECT_EQ(std::bit_cast<uint64_t>(NotGivenValue) >> 32, 0x43B11A29u);
  EXPECT_EQ(std::bit_cast<uint64_t>(NotGivenValue) & 0xFFFFFFFFu, 0x6DE47070u);
  // The decimal literal must convert to exactly the bits checked above.
  EXPECT_TRUE(IsNotGivenValue(1.232343e18));
  // The next double towards zero is only 256 smaller at this size, yet it has to count as a given
  // value. A comparison with a tolerance would fail here.
  EXPECT_FALSE(IsNotGivenValue(std::nextafter(NotGivenValue, 0.0)));
  EXPECT_FALSE(IsNotGivenValue(0.0));
}

// Several types share a name, for example PMOS for the level 1 to 3 type and for BSIM3, and the
// search returns the first. A name therefore doesn't always lead back to the type it was taken
// from. Case and length must match exactly, and -1 means not found.
TEST(ModelTypeTableTest, TypeNamesFindTheFirstTypeExactly) {
  EXPECT_EQ(FindModelTypeByName("NMOS"), kModelNmos);  // not one of the BSIM types
  EXPECT_EQ(FindModelTypeByName("PMOS"), kModelPmos);
  EXPECT_EQ(FindModelTypeByName("LPNP"), kModelLateralPnp);
  EXPECT_EQ(FindModelTypeByName("UBGT"), kModelBidirectionalGateTiming);
  EXPECT_EQ(FindModelTypeByName("nmos"), -1);
  EXPECT_EQ(FindModelTypeByName("NMOSX"), -1);
  EXPECT_EQ(FindModelTypeByName(""), -1);
}

// Text parameters keep their default in defaultText and are told apart by kind. S0NAME in row 3
// and S2NAME in row 9 fit a step of three rows for each state, and SXNAME is the last of the 64
// rows.
TEST(ModelTypeTableTest, StateAndTextDefaults) {
  const ModelParamInfo* output = ModelTypeOf(kModelDigitalOutput).params;
  EXPECT_EQ(output[3].kind, kParamStateText);
  EXPECT_STREQ(output[3].name, "S0NAME");
  EXPECT_STREQ(output[3].defaultText, "0");
  EXPECT_STREQ(output[9].name, "S2NAME");
  EXPECT_STREQ(output[9].defaultText, "");
  EXPECT_STREQ(output[63].name, "SXNAME");
  const ModelParamInfo* io = ModelTypeOf(kModelDigitalIo).params;
  EXPECT_EQ(io[4].kind, kParamText);
  EXPECT_STREQ(io[4].defaultText, "AtoDDefault");
  EXPECT_STREQ(io[11].defaultText, "DtoADefault");
  EXPECT_STREQ(io[20].defaultText, "DIGIFPWR");
}

TEST(ModelTypeTableTest, NamesAndDescriptionsOfRows) {
  EXPECT_EQ(GetModelParamName(kModelNpn, 3), "VAF");
  // The NPN table has 55 rows, 0 to 54, so this is the first row past the end; it gives an empty
  // name.
  EXPECT_EQ(GetModelParamName(kModelNpn, 55), "");
  EXPECT_EQ(ModelParamDescription(kModelDiode, 5), "High-injection \"knee\" current");
  EXPECT_EQ(ModelParamDescription(kModelPnp, 1), "Forward beta");  // shared with NPN
  EXPECT_EQ(ModelParamDescription(kModelResistor, 8), "Relative to AKO model temperature");
  // An existing row may lack a description, so an empty text here doesn't mean that the row is out
  // of range.
  EXPECT_EQ(ModelParamDescription(kModelNmos, 52), "");  // NLEV has none
  EXPECT_EQ(ModelTypeDisplayName(kModelDigitalInput), "");
}

// The model library window lists the analog types by these names; a type whose text changed
// would no longer be found under the name users know it by.
TEST(ModelTypeTableTest, DisplayNamesOfTheOfferedTypes) {
  // These names differ from the SPICE names where those are ambiguous: the BSIM types get their
  // level added, so that each entry of the list can be told from the others.
  const std::pair<int, const char*> cases[] = {
      {kModelOpamp, "Opamp"},        {kModelDiode, "Diode"},         {kModelNpn, "NPN"},
      {kModelNmos, "NMOS"},          {kModelNjf, "NJF"},             {kModelPulseSource, "Pulse"},
      {kModelSineSource, "Sinusoidal"}, {kModelTransmissionLine, "TRN"}, {kModelCore, "CORE"},
      {kModelGasfet, "GaAsFET"},     {kModelVoltageSwitch, "S"},     {kModelCurrentSwitch, "W"},
      {kModelCapacitor, "Capacitor"}, {kModelInductor, "Inductor"},  {kModelResistor, "Resistor"},
      {kModelPnp, "PNP"},            {kModelPmos, "PMOS"},           {kModelPjf, "PJF"},
      {kModelBsim1N, "NMOS level 4"}, {kModelBsim1P, "PMOS level 4"}, {kModelBsim2N, "NMOS level 5"},
      {kModelBsim2P, "PMOS level 5"}, {kModelBsim3N, "NMOS level 8"}, {kModelBsim3P, "PMOS level 8"},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(ModelTypeDisplayName(type), name) << type;
}

TEST(ModelTypeTableTest, ValueTexts) {
  EXPECT_EQ(FormatModelValue(NotGivenValue), "undefined");
  // 1e-14 is 10 times 1e-15, hence the suffix F; 200000 becomes 200K in the same way.
  EXPECT_EQ(FormatModelValue(1e-14), "10F");
  EXPECT_EQ(FormatModelValue(200000), "200K");
  EXPECT_EQ(FormatModelValue(1.5), "1.5");
  EXPECT_EQ(FormatParamValue(kModelDiode, 1, NotGivenValue, ""), "undefined");
  // For text rows the number passed is ignored and the text is shown in quotes, even when it is
  // empty.
  EXPECT_EQ(FormatParamValue(kModelDigitalOutput, 3, 0, "1"), "\"1\"");
  EXPECT_EQ(FormatParamValue(kModelDigitalOutput, 9, 0, ""), "\"\"");
  // The text is cut to 32 characters before the quotes are added, so 40 letters give 34 characters
  // in all.
  EXPECT_EQ(FormatParamValue(kModelDigitalIo, 4, 0, std::string(40, 'A')), "\"" + std::string(32, 'A') + "\"");
}

}  // namespace
