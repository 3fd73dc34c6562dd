// The fuse maps of the programmable logic arrays (PLAND to PLNXORC): which inputs each output's
// gate reads. A part takes its map from a JEDEC fuse file (its FILE) or from its DATA text, a
// radix letter (B, O or X) and the program data between two "$" signs, most significant digit
// first. One fuse per byte: 1 connected, 0 open.
//
// The array of a part with n inputs and m outputs is laid out output by output: output k's fuses
// start at k x n x step, one per input in pin order (step 1); the complement kinds (PLANDC to
// PLNXORC) have two fuses per input, the true input's and then the complemented one's (step 2).
// A map read from a JEDEC file may place them otherwise: the UPLD model's OFFSET and COMPOFFSET
// give the first true and complement fuse, INSCALE the step between inputs and OUTSCALE the step
// between outputs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The most fuses a JEDEC file may declare: its map is made before its fuses are read, and a
// count beyond any device's must not make the program ask for gigabytes.
constexpr int32_t kMostPldFuses = 16'777'216;

struct PldFuseMap {
  std::vector<uint8_t> fuses;  // 1 connected, 0 open (any other value: not defined yet)
  bool fromFile = false;       // a JEDEC file: the model's offsets and scales apply
};

// Why a fuse text was refused: the message id with its argument (a text, a character or a
// number, by the message's form) and, for a file, the 1-based line the failing field starts on.
struct PldFuseError {
  int id = 0;
  char letter = 0;       // 13235: the character that is no fuse value
  int32_t number = 0;    // 13241, 13249: the address
  int line = 0;
};

// The fuses of a DATA text for an array of `fuse_count` fuses: all open, then filled from fuse 0
// with the bits of the program data (octal digits give three, hexadecimal ones four, the most
// significant first) up to the count. An empty text leaves them open. 0, or 13234 (no radix
// letter) or 13235 (a character that is no digit of the radix) in `error`.
int ReadPldDataText(std::string_view text, int32_t fuse_count, PldFuseMap& map, PldFuseError& error);

// The fuses of a JEDEC file's text: QF gives the count, F the state of the fuses no L or K field
// sets, L fields fuse states from an address ("0" connected, "1" open), K fields the same as
// hexadecimal digits. 0, or the id of the message in `error` (13235 to 13242, 13249).
int ReadJedecText(std::string_view text, PldFuseMap& map, PldFuseError& error);

// Where the fuses of the first input of the first output lie and how far apart they are.
struct PldFuseLayout {
  int32_t trueOrigin = 0;
  int32_t complementOrigin = 1;
  int32_t inputStep = 1;
  int32_t outputStep = 1;
};

// The layout of an array of `inputs` inputs: the default one of its kind, or for a map from a
// file the one the model's OFFSET, COMPOFFSET, INSCALE and OUTSCALE give (a scale counts when it
// is positive).
PldFuseLayout DefaultPldLayout(int inputs, bool complement);
PldFuseLayout FilePldLayout(int inputs, bool complement, double offset, double complement_offset, double in_scale,
                            double out_scale);

// The inputs each of `outputs` outputs reads: an input's node where its true fuse is connected,
// and for the complement kinds its negated node where only its complement fuse is. 0, or 13250
// when a fuse the layout reads lies beyond the map.
int PldOutputInputs(const PldFuseMap& map, const PldFuseLayout& layout, const std::vector<int32_t>& input_nodes,
                    int outputs, bool complement, std::vector<std::vector<int32_t>>& reads);
