/*
 * Hands out one token array per thread, built on first use.
 */
#include "netlist/statement_tokens.h"

CTokenArray& StatementTokens() {
  static thread_local CTokenArray tokens;
  return tokens;
}
