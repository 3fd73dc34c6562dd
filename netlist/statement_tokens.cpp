#include "netlist/statement_tokens.h"

CTokenArray& StatementTokens() {
  static CTokenArray tokens;
  return tokens;
}
