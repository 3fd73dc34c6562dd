/*
 * Translates between standard attribute ids and their names through one constant table. Ids are
 * stored in the attributes, so a row's position is its meaning: moving a row would rename every
 * attribute that holds its id, and the rows must stay in step with AttributeId.
 */
#include "circuit/attribute_names.h"

#include <array>

#include "core/case_compare.h"

namespace {

// Row k - 1 holds the name of id k, spelled exactly with its blanks.
constexpr std::array<std::string_view, kStandardAttributeCount> kAttributeNames = {
    "PART",               // 1
    "VALUE",              // 2
    "MODEL",              // 3
    "FILE",               // 4
    "NAME",               // 5
    "TIMING MODEL",       // 6
    "I/O MODEL",          // 7
    "MNTYMXDLY",          // 8
    "IO_LEVEL",           // 9
    "POWER NODE",         // 10
    "GROUND NODE",        // 11
    "FORMAT",             // 12
    "COMMAND",            // 13
    "TIMESTEP",           // 14
    "LOGIC",              // 15
    "PINDELAY",           // 16
    "CONSTRAINT",         // 17
    "DATA",               // 18
    "TEXT",               // 19
    "FORMULA",            // 20
    "INDUCTORS",          // 21
    "COUPLING",           // 22
    "TABLE",              // 23
    "LAPLACE",            // 24
    "FREQ",               // 25
    "CHEBYSHEV",          // 26
    "REF",                // 27
    "EXPRESSION",         // 28
    "PARAMS:",            // 29
    "SIGNAMES",           // 30
    "TEXT:",              // 31
    " ISDTOA ",           // 32
    " SPICENAME ",        // 33
    "KEYWORD",            // 34
    "IS",                 // 35
    "CLOCK FREQUENCY",    // 36
    "ZEXP",               // 37
    "INPUT EXPR",         // 38
    "SAMPLE EXPR",        // 39
    "PERIOD",             // 40
    " TEMPPART",          // 41
    "PACKAGE",            // 42
    "GATE",               // 43
    "COMPNAME",           // 44
    "SLIDER_MIN",         // 45
    "SLIDER_MAX",         // 46
    " COMPTEMPNAME",      // 47
    " CURRENT",           // 48
    " CURRENT_GATE",      // 49
    " CURRENT_DRAIN",     // 50
    " CURRENT_SOURCE",    // 51
    " CURRENT_BULK",      // 52
    " CURRENT_BASE",      // 53
    " CURRENT_COLL",      // 54
    " CURRENT_EMIT",      // 55
    " CURRENT_SUBS",      // 56
    " CURRENT_IN",        // 57
    " CURRENT_OUT",       // 58
    "NOISE_EXPRESSION",   // 59
};

}  // namespace

// Scans the rows in id order, so a text that is no standard name costs all 59 comparisons. Blanks
// count: "is" gives 35, but "CURRENT" without its leading blank does not match row 48 and gives
// -1.
int AttributeIdFromName(std::string_view name) {
  for (int id = 1; id <= kStandardAttributeCount; ++id) {
    if (EqualsNoCase(kAttributeNames[id - 1], name)) return id;
  }
  // SetName takes only a positive result as an id and otherwise keeps the text as the attribute's
  // own name.
  return -1;
}

std::string_view AttributeName(int id) {
  // The range check must come before the lookup, as id 0 would index before the first row.
  if (!IsStandardAttributeId(id)) return {};
  // Id 1 reads row 0 and id 59 row 58. The view refers to a string literal, so it stays valid for
  // the whole run.
  return kAttributeNames[id - 1];
}
